// The progress report page: games gathered per player and puzzle, then written
// out as HTML with one SVG chart per puzzle a player has finished.
#include "game/report/report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "game/records/history.h"

namespace {

// One finished game on a chart.
struct ReportPoint {
  long long at;   // seconds since 1970 (UTC)
  // Taken from the date as written in finished_at, before the UTC offset is removed. A game at
  // 00:30 on 2 March with offset +02:00 has its day on 2 March although at falls on 1 March, 22:30
  // UTC.
  long long day;  // the player's calendar day, days since 1970
  int seconds;
  bool master;
};

// Running totals of one player on one puzzle. games == 0 marks a slot the player has not played,
// and best and latest mean nothing until it is above 0. points keeps the order in which games were
// added, so a reader that needs time order must sort.
struct PuzzleStats {
  long games = 0;
  int best = 0;
  int latest = 0;
  long long latest_at = 0;
  long master_games = 0;
  long placed = 0, wrong_drops = 0, keypad_errors = 0;
  std::vector<ReportPoint> points;
};

// puzzles uses the same indexes as Report::slots but may be shorter, since it grows just far
// enough for the slots this player has reached. Loop to puzzles.size(), not to slots.size().
struct ReportPlayer {
  std::string name;  // as first seen
  std::string key;   // the name as players are told apart, for the order
  long games = 0;
  long long first_at = 0, last_at = 0;
  std::string first_date, last_date;   // "2026-03-01", local to the game
  std::vector<PuzzleStats> puzzles;    // by puzzle slot, grown as needed
};

// master_seconds is 0 for a puzzle that turned up in a game but not in the table given to
// report_create. The page then shows a dash and the chart draws no master line.
struct PuzzleSlot {
  std::string title;
  int master_seconds;
};

// A chart's drawing area inside its SVG picture.
constexpr int CHART_W = 340, CHART_H = 180;
// SVG y grows downwards, so PLOT_BOTTOM is time zero and faster games lie lower. The margins hold
// text: tick labels end at x 40, the dates stand at y 164 and the game count at y 176.
constexpr int PLOT_LEFT = 44, PLOT_RIGHT = 330, PLOT_TOP = 12, PLOT_BOTTOM = 150;
// Above this many games a chart joins each day's best time, without dots:
// a line through hundreds of single games would be a solid block.
constexpr size_t CHART_GAMES_MAX = 80;

// Serves as both the shown name and the source of the key, so a game without a name and one typed
// as "anonymous" land on the same player.
const char *const ANONYMOUS = "Anonymous";

// The name as the score tables compare names: spaces left out, a to z upper-cased.
std::string player_key(const char *name) {
  if (!*name) name = ANONYMOUS;
  std::string key;
  // "Ann Lee" and "annlee" both become "ANNLEE". Bytes outside a to z pass unchanged, so accented
  // letters still differ by case.
  for (const char *c = name; *c; ++c)
    if (*c != ' ') key += (*c >= 'a' && *c <= 'z') ? char(*c - 'a' + 'A') : *c;
  return key;
}

// Days from 1970-01-01 to a Gregorian date, by arithmetic alone, so no time zone setting can
// affect it. For 1970-01-01 the year becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
// 146097 + 135080 - 719468 gives 0.
long long days_from_civil(long long y, unsigned m, unsigned d) {
  // Counts years from 1 March, so that a leap day is the last day of its year and does not shift
  // the months after it. January and February belong to the year before.
  y -= m <= 2;
  // Division rounds towards zero, so a negative year is first moved down by 399 to get the floor.
  long long era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = unsigned(y - era * 400);
  // Months count from March as 0, and (153 * month + 2) / 5 gives the days before each: 0 for
  // March, 31 for April, 61 for May.
  unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Does not check its input: the caller must know that n decimal digits stand at t.
int digits(const char *t, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) v = v * 10 + (t[i] - '0');
  return v;
}

// finished_at (checked by the history reader) in seconds since 1970, UTC.
long long instant(const char *t) {
  // Reads by fixed positions, as in "2026-03-01T18:17:05+02:00": date at 0, hour at 11, minute at
  // 14, second at 17, offset sign at 19.
  long long days = days_from_civil(digits(t, 4), unsigned(digits(t + 5, 2)), unsigned(digits(t + 8, 2)));
  long long at = days * 86400 + digits(t + 11, 2) * 3600 + digits(t + 14, 2) * 60 + digits(t + 17, 2);
  // Without a sign here the time is taken as UTC already. A clock ahead of UTC has its offset
  // subtracted: 18:17 at +02:00 is 16:17 UTC.
  if (t[19] == '+' || t[19] == '-') {
    long long offset = digits(t + 20, 2) * 3600 + digits(t + 23, 2) * 60;
    at += t[19] == '+' ? -offset : offset;
  }
  return at;
}

std::string clock_text(long seconds) {
  char text[32];
  // Hours appear from 3600 on: 65 gives "1:05", 3599 gives "59:59" and 3661 gives "1:01:01".
  if (seconds >= 3600)
    snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  else
    snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
  return text;
}

// format must hold exactly one conversion for a double, such as "%.1f", and the result is cut to
// 47 characters.
std::string number(double value, const char *format) {
  char text[48];
  snprintf(text, sizeof text, format, value);
  return text;
}

// "100000" as "100,000".
std::string grouped(long n) {
  std::string text = std::to_string(n);
  // Works from the right, so an inserted comma does not move the places still to come: 1234567
  // becomes "1234,567", then "1,234,567". Stopping at 0 keeps "100" free of a leading comma.
  for (int at = int(text.size()) - 3; at > 0; at -= 3) text.insert(size_t(at), ",");
  return text;
}

// "1 game", "100,000 games".
std::string count_text(long n, const char *thing) { return grouped(n) + " " + thing + (n == 1 ? "" : "s"); }

// Formats in UTC on purpose: given a day number times 86400 it returns that same calendar day,
// whatever the machine's time zone. The text is empty if the conversion fails.
std::string date_of(long long at) {
  time_t t = time_t(at);
  struct tm utc;
  char text[16] = "";
  if (gmtime_r(&t, &utc)) strftime(text, sizeof text, "%Y-%m-%d", &utc);
  return text;
}

}  // namespace

// The two maps hold indexes into the vectors, not pointers, so the vectors may move their elements
// as they grow. Slots and players are only appended, which keeps the stored indexes valid.
struct Report {
  std::vector<PuzzleSlot> slots;
  std::unordered_map<std::string, size_t> slot_by_title;
  std::vector<ReportPlayer> players;
  std::unordered_map<std::string, size_t> player_by_key;
  long games = 0;
};

// The given puzzles take the first slots in their order, and that order is the row and chart order
// of each player's section. The caller owns the result and releases it with report_free.
Report *report_create(const ReportPuzzle *puzzles, int puzzle_count) {
  Report *report = new Report;
  for (int p = 0; p < puzzle_count; ++p) {
    report->slot_by_title.emplace(puzzles[p].title, report->slots.size());
    report->slots.push_back({puzzles[p].title, puzzles[p].master_seconds});
  }
  return report;
}

void report_free(Report *report) { delete report; }

// Games may arrive in any time order, since first, last, best and latest are decided by
// comparison. finished_at must already have the layout that instant and digits read by position.
void report_add_game(Report *report, const HistoryGame *game) {
  // emplace leaves an existing title alone and returns its index. For a new title the index is the
  // current slot count, so the push_back must follow before anything else is added.
  auto slot = report->slot_by_title.emplace(game->puzzle, report->slots.size());
  if (slot.second) report->slots.push_back({game->puzzle, 0});
  std::string key = player_key(game->player);
  // The map copies the key; the player record may take the original by move only after this.
  auto found = report->player_by_key.emplace(key, report->players.size());
  if (found.second) {
    report->players.emplace_back();
    report->players.back().name = *game->player ? game->player : ANONYMOUS;
    report->players.back().key = std::move(key);
  }
  // Taken after emplace_back, which may move the players; an earlier reference could dangle.
  ReportPlayer &player = report->players[found.first->second];
  long long at = instant(game->finished_at);
  std::string date(game->finished_at, 10);
  // The games == 0 test makes the first game set both ends, so it has to run before games++. On
  // equal instants the first date stays with the earlier added game, and the last date goes to the
  // later one.
  if (player.games == 0 || at < player.first_at) player.first_at = at, player.first_date = date;
  if (player.games == 0 || at >= player.last_at) player.last_at = at, player.last_date = date;
  player.games++;
  // Slots skipped over by the growth are filled with empty stats. The reference to this slot is
  // taken afterwards because resize may move the elements.
  if (player.puzzles.size() <= slot.first->second) player.puzzles.resize(slot.first->second + 1);
  PuzzleStats &stats = player.puzzles[slot.first->second];
  if (stats.games == 0 || game->seconds < stats.best) stats.best = game->seconds;
  if (stats.games == 0 || at >= stats.latest_at) stats.latest = game->seconds, stats.latest_at = at;
  stats.games++;
  stats.master_games += game->master;
  stats.placed += game->placed;
  stats.wrong_drops += game->wrong_drops;
  stats.keypad_errors += game->keypad_errors;
  // Computed from the written date, not from at, which could fall on a neighbouring day near
  // midnight.
  long long day = days_from_civil(digits(game->finished_at, 4), unsigned(digits(game->finished_at + 5, 2)),
                                  unsigned(digits(game->finished_at + 8, 2)));
  stats.points.push_back({at, day, game->seconds, game->master});
  report->games++;
}

// The report travels through the context pointer, and the result of history_read_file is passed on
// unchanged. Games add to those already in the report, so several files can be gathered by
// repeated calls.
long report_read_history(Report *report, const char *path) {
  return history_read_file(
      path, [](const HistoryGame *game, void *context) { report_add_game(static_cast<Report *>(context), game); },
      report);
}

// One pass over the input, so the & of a replacement is not escaped again; escaping a text twice
// would show the codes on the page. Both kinds of quote are covered, so the result also fits
// inside an attribute.
std::string report_escape(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

// The class names must match those written by the functions below. In print, the link list
// disappears and each player after the first starts on a new page.
const char STYLE[] = R"(<style>
@page { size: A4; margin: 14mm; }
* { box-sizing: border-box; }
body { font-family: "DejaVu Sans", Verdana, Arial, sans-serif; color: #222; margin: 24px auto; max-width: 760px;
  line-height: 1.4; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
h1 { color: #1d4e89; margin-bottom: 0.2em; }
h2 { color: #1d4e89; border-bottom: 2px solid #1d4e89; padding-bottom: 2px; margin-top: 1.6em; }
h3 { margin: 1.2em 0 0.4em; font-size: 1.05em; }
.lead { color: #555; margin-top: 0; }
table { border-collapse: collapse; width: 100%; margin: 0.5em 0; font-size: 0.92em; }
th, td { padding: 4px 8px; border-bottom: 1px solid #ddd; text-align: right; }
th:first-child, td:first-child { text-align: left; }
th { background: #eef3f9; }
.star { color: #d9a400; }
.none { color: #aaa; }
.bar { display: inline-block; height: 10px; background: #e07a2f; vertical-align: middle; }
.charts { display: flex; flex-wrap: wrap; gap: 10px 16px; }
figure { margin: 0; break-inside: avoid; page-break-inside: avoid; }
figcaption { font-weight: bold; font-size: 0.9em; }
svg text { font-family: "DejaVu Sans", Verdana, Arial, sans-serif; font-size: 10px; fill: #444; }
.legend { font-size: 0.85em; color: #555; }
nav ul { columns: 3; padding-left: 1.2em; }
footer { margin-top: 2em; font-size: 0.8em; color: #888; }
@media print {
  body { margin: 0; max-width: none; }
  section.player + section.player { break-before: page; page-break-before: always; }
  section.player h2 { margin-top: 0.4em; }
  nav { display: none; }
  a { color: inherit; text-decoration: none; }
}
</style>
)";

// Tick distance of a time axis reaching top seconds: at most five ticks.
int tick_step(int top) {
  // Must stay in rising order, as the first step that fits wins. For top 340, 30 gives 11 whole
  // steps and is passed over, while 60 gives 5 and is returned.
  static const int steps[] = {5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 18000, 36000};
  for (int step : steps)
    if (top / step <= 5) return step;
  return 86400;
}

// points must not be empty, because its first and last elements are read. It comes by value since
// it is sorted and perhaps replaced here, while the player's own list stays as it was. title is
// passed unescaped.
void write_chart(std::string *out, const std::string &title, int master_seconds, std::vector<ReportPoint> points) {
  std::stable_sort(points.begin(), points.end(),
                   [](const ReportPoint &a, const ReportPoint &b) { return a.at < b.at; });
  // Counted before the points are reduced to one per day, so the caption still gives the full
  // number of games.
  const size_t games = points.size();
  const bool daily = games > CHART_GAMES_MAX;
  if (daily) {
    std::vector<ReportPoint> best;
    for (const ReportPoint &p : points) {
      // Relies on the sort above, as it compares with the latest day alone. The day's point sits
      // at noon (43200 seconds), whatever hour the best game was played.
      if (best.empty() || best.back().day != p.day) best.push_back({p.day * 86400 + 43200, p.day, p.seconds, p.master});
      else if (p.seconds < best.back().seconds) best.back().seconds = p.seconds, best.back().master = p.master;
    }
    points.swap(best);
  }
  // Starting from the master time keeps its dashed line inside the plot even when each game was
  // faster.
  int highest = master_seconds;
  for (const ReportPoint &p : points) highest = std::max(highest, p.seconds);
  int step = tick_step(std::max(highest, 1));
  // The next multiple of step strictly above the highest time: 340 with step 60 gives 360, and so
  // does 300. It is therefore above 0, which y_of needs as it divides by top.
  int top = (highest / step + 1) * step;
  long long first = points.front().at, last = points.back().at;
  auto x_of = [&](long long at) {
    // With a single instant there is no time span to divide by, so the point goes to the middle, x
    // 187.
    if (last == first) return (PLOT_LEFT + PLOT_RIGHT) / 2.0;
    return PLOT_LEFT + double(at - first) * (PLOT_RIGHT - PLOT_LEFT) / double(last - first);
  };
  // Time 0 lies on PLOT_BOTTOM and top on PLOT_TOP. With top 360, a game of 180 seconds gets 150 -
  // 180 * 138 / 360 = 81.
  auto y_of = [&](int seconds) { return PLOT_BOTTOM - double(seconds) * (PLOT_BOTTOM - PLOT_TOP) / top; };
  std::string name = report_escape(title);
  *out += "<figure class=\"chart\"><figcaption>" + name + "</figcaption>\n";
  *out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(CHART_W) + "\" height=\"" +
          std::to_string(CHART_H) + "\" viewBox=\"0 0 " + std::to_string(CHART_W) + " " + std::to_string(CHART_H) +
          "\" role=\"img\" aria-label=\"Time of each " + name + " game\">\n";
  *out += "<rect x=\"" + std::to_string(PLOT_LEFT) + "\" y=\"" + std::to_string(PLOT_TOP) + "\" width=\"" +
          std::to_string(PLOT_RIGHT - PLOT_LEFT) + "\" height=\"" + std::to_string(PLOT_BOTTOM - PLOT_TOP) +
          "\" fill=\"#fafbfd\" stroke=\"#ccc\"/>\n";
  for (int tick = 0; tick <= top; tick += step) {
    std::string y = number(y_of(tick), "%.1f");
    *out += "<line x1=\"" + std::to_string(PLOT_LEFT) + "\" y1=\"" + y + "\" x2=\"" + std::to_string(PLOT_RIGHT) +
            "\" y2=\"" + y + "\" stroke=\"#e4e4e4\"/><text x=\"" + std::to_string(PLOT_LEFT - 4) + "\" y=\"" +
            number(y_of(tick) + 3.5, "%.1f") + "\" text-anchor=\"end\">" + clock_text(tick) + "</text>\n";
  }
  std::string path = "<path fill=\"none\" stroke=\"#1d4e89\" stroke-width=\"1.5\" stroke-linejoin=\"round\" d=\"";
  char move[64];
  for (size_t i = 0; i < points.size(); ++i) {
    snprintf(move, sizeof move, "%s%.1f %.1f", i == 0 ? "M" : " L", x_of(points[i].at), y_of(points[i].seconds));
    path += move;
  }
  // One game draws a dot, not a line.
  if (points.size() == 1) path += " h0.01";
  *out += path + "\"/>\n";
  // Over the times, so that a busy chart never hides it.
  if (master_seconds > 0) {
    std::string y = number(y_of(master_seconds), "%.1f");
    *out += "<line x1=\"" + std::to_string(PLOT_LEFT) + "\" y1=\"" + y + "\" x2=\"" + std::to_string(PLOT_RIGHT) +
            "\" y2=\"" + y + "\" stroke=\"#d9a400\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"/>";
    *out += "<text x=\"" + std::to_string(PLOT_RIGHT - 2) + "\" y=\"" + number(y_of(master_seconds) - 3, "%.1f") +
            "\" text-anchor=\"end\" style=\"fill:#a67c00\">Master " + clock_text(master_seconds) + "</text>\n";
  }
  if (!daily) {
    for (const ReportPoint &p : points) {
      snprintf(move, sizeof move, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"3\" ", x_of(p.at), y_of(p.seconds));
      *out += move;
      *out += p.master ? "fill=\"#f2c200\" stroke=\"#a67c00\"/>" : "fill=\"#1d4e89\" stroke=\"#fff\"/>";
    }
    *out += "\n";
  }
  // Uses the players' calendar days rather than at, so the labels agree with the dates in the
  // history.
  std::string first_date = date_of(points.front().day * 86400), last_date = date_of(points.back().day * 86400);
  std::string label_y = std::to_string(PLOT_BOTTOM + 14);
  if (first_date == last_date) {
    *out += "<text x=\"" + std::to_string((PLOT_LEFT + PLOT_RIGHT) / 2) + "\" y=\"" + label_y +
            "\" text-anchor=\"middle\">" + first_date + "</text>\n";
  } else {
    *out += "<text x=\"" + std::to_string(PLOT_LEFT) + "\" y=\"" + label_y + "\" text-anchor=\"start\">" +
            first_date + "</text><text x=\"" + std::to_string(PLOT_RIGHT) + "\" y=\"" + label_y +
            "\" text-anchor=\"end\">" + last_date + "</text>\n";
  }
  *out += "<text x=\"" + std::to_string((PLOT_LEFT + PLOT_RIGHT) / 2) + "\" y=\"" + std::to_string(CHART_H - 4) +
          "\" text-anchor=\"middle\">" + count_text(long(games), "game") + (daily ? ", best of each day" : "") +
          "</text>\n";
  *out += "</svg></figure>\n";
}

// Mistakes (wrong drops and wrong keypad answers) for each piece placed.
double mistakes_per_piece(const PuzzleStats &stats) {
  // Example: 3 wrong drops and 2 wrong answers over 50 pieces give 0.10. With no piece placed the
  // rate is 0, which also keeps the puzzle out of the stalls table.
  return stats.placed > 0 ? double(stats.wrong_drops + stats.keypad_errors) / double(stats.placed) : 0.0;
}

// name must already be escaped, as it goes into the heading unchanged; puzzle titles are escaped
// here.
void write_stalls(std::string *out, const Report *report, const ReportPlayer &player, const std::string &name) {
  std::vector<size_t> order;
  for (size_t s = 0; s < player.puzzles.size(); ++s)
    if (player.puzzles[s].games > 0 && mistakes_per_piece(player.puzzles[s]) > 0) order.push_back(s);
  // Sorts slot indexes, highest rate first; the stable sort leaves puzzles with equal rates in
  // slot order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return mistakes_per_piece(player.puzzles[a]) > mistakes_per_piece(player.puzzles[b]);
  });
  *out += "<h3>Where " + name + " stalls</h3>\n";
  if (order.empty()) {
    *out += "<p>No piece dropped on a wrong place and no wrong answer typed so far.</p>\n";
    return;
  }
  *out += "<p class=\"legend\">Mistakes for each piece placed: pieces dropped on a wrong place and wrong answers "
          "typed on the keypad. The puzzles with the most come first.</p>\n";
  *out += "<table><tr><th>Puzzle</th><th>Wrong drops</th><th>Wrong answers</th><th>Pieces placed</th>"
          "<th>Mistakes per piece</th></tr>\n";
  // The order is not empty here and holds only rates above 0, so this is a valid divisor. The
  // worst puzzle gets a bar of 60 pixels, and one with half its rate gets 30.
  double most = mistakes_per_piece(player.puzzles[order.front()]);
  for (size_t s : order) {
    const PuzzleStats &stats = player.puzzles[s];
    double rate = mistakes_per_piece(stats);
    *out += "<tr><td>" + report_escape(report->slots[s].title) + "</td><td>" + grouped(stats.wrong_drops) +
            "</td><td>" + grouped(stats.keypad_errors) + "</td><td>" + grouped(stats.placed) +
            "</td><td>" + number(rate, "%.2f") + " <span class=\"bar\" style=\"width:" +
            number(60.0 * rate / most, "%.0f") + "px\"></span></td></tr>\n";
  }
  *out += "</table>\n";
}

// index is the player's place in the sorted list, not in report->players. The section id built
// from it must equal the link target that report_html writes.
void write_player(std::string *out, const Report *report, const ReportPlayer &player, size_t index) {
  std::string name = report_escape(player.name);
  int puzzles_played = 0, stars = 0;
  // Counts puzzles, not games: three master games on one puzzle add a single star.
  for (const PuzzleStats &stats : player.puzzles) {
    puzzles_played += stats.games > 0;
    stars += stats.master_games > 0;
  }
  *out += "<section class=\"player\" id=\"player-" + std::to_string(index + 1) + "\">\n<h2>" + name + "</h2>\n";
  *out += "<p class=\"lead\">" + count_text(player.games, "game") +
          (player.first_date == player.last_date ? " on " + player.first_date
                                                 : " from " + player.first_date + " to " + player.last_date) +
          "; " + std::to_string(puzzles_played) + (puzzles_played == 1 ? " puzzle" : " puzzles") + " played; " + std::to_string(stars) + (stars == 1 ? " master star" : " master stars") + ".</p>\n";
  *out += "<table><tr><th>Puzzle</th><th>Games</th><th>Best time</th><th>Latest time</th><th>Master time</th>"
          "<th>Master</th></tr>\n";
  for (size_t s = 0; s < player.puzzles.size(); ++s) {
    const PuzzleStats &stats = player.puzzles[s];
    if (stats.games == 0) continue;
    const PuzzleSlot &slot = report->slots[s];
    *out += "<tr><td>" + report_escape(slot.title) + "</td><td>" + grouped(stats.games) + "</td><td>" +
            clock_text(stats.best) + "</td><td>" + clock_text(stats.latest) + "</td><td>" +
            (slot.master_seconds > 0 ? clock_text(slot.master_seconds) : std::string("<span class=\"none\">-</span>")) +
            "</td><td>" +
            (stats.master_games > 0 ? "<span class=\"star\" title=\"finished within the master time\">&#9733;</span> " +
                                          grouped(stats.master_games)
                                    : std::string("<span class=\"none\">-</span>")) +
            "</td></tr>\n";
  }
  *out += "</table>\n";
  write_stalls(out, report, player, name);
  *out += "<h3>Time of each game</h3>\n<p class=\"legend\">One dot per game, oldest on the left; lower is faster. "
          "<span class=\"star\">Gold</span> dots were finished within the master time, the dashed gold line. "
          "Over " + std::to_string(CHART_GAMES_MAX) + " games, the line joins each day's best time.</p>\n"
          "<div class=\"charts\">\n";
  // games > 0 guarantees at least one point, which write_chart requires.
  for (size_t s = 0; s < player.puzzles.size(); ++s)
    if (player.puzzles[s].games > 0)
      write_chart(out, report->slots[s].title, report->slots[s].master_seconds, player.puzzles[s].points);
  *out += "</div>\n</section>\n";
}

}  // namespace

// Leaves the report unchanged, so more games can be added and the page made again.
std::string report_html(const Report *report, time_t made_at) {
  std::string out;
  // A rough size to save reallocations; the string still grows if the page turns out longer.
  out.reserve(size_t(report->games) * 40 + 8192);
  char made[32] = "";
  struct tm local;
  if (localtime_r(&made_at, &local)) strftime(made, sizeof made, "%Y-%m-%d %H:%M", &local);
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>Kalmio progress report</title>\n";
  out += STYLE;
  out += "</head>\n<body>\n<header>\n<h1>Kalmio progress report</h1>\n<p class=\"lead\">Made on ";
  out += made;
  out += " from " + count_text(report->games, "finished game") + " of " +
         count_text(long(report->players.size()), "player") + ".</p>\n</header>\n";
  if (report->players.empty()) {
    out += "<p>No game has been finished yet. Each finished puzzle adds a game to this report.</p>\n";
  } else {
    // Players in the order of their names, so a class list is easy to scan.
    std::vector<const ReportPlayer *> order;
    // These pointers stay valid because no player is added while the page is written.
    for (const ReportPlayer &player : report->players) order.push_back(&player);
    // No two players share a key, so the order is fully determined. Keys compare byte by byte,
    // which puts names starting with a non-ASCII letter after Z.
    std::sort(order.begin(), order.end(), [](const ReportPlayer *a, const ReportPlayer *b) { return a->key < b->key; });
    out += "<nav><ul>\n";
    for (size_t i = 0; i < order.size(); ++i)
      out += "<li><a href=\"#player-" + std::to_string(i + 1) + "\">" + report_escape(order[i]->name) + "</a></li>\n";
    out += "</ul></nav>\n";
    // Must walk the same order with the same i as the link list above, or links would lead to the
    // wrong player.
    for (size_t i = 0; i < order.size(); ++i) write_player(&out, report, *order[i], i);
  }
  out += "<footer>Times are minutes:seconds. Made by Kalmio from its game history (history.csv).</footer>\n"
         "</body>\n</html>\n";
  return out;
}
