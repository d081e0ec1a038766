// The score screen: the reveal of one puzzle's score table.
#include "game/screens/score.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/audio/sound.h"
#include "game/base/list.h"
#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/video.h"
#include "game/images/font.h"
#include "game/images/image.h"
#include "game/input/cursor.h"
#include "game/input/input.h"
#include "game/puzzle/puzzle_table.h"
#include "game/records/scores.h"
#include "game/screens/title.h"
#include "game/shell/screen.h"

namespace {

constexpr int SLIDE_STEPS = 20;
constexpr int STEP_FAST_FORWARD = 99;
constexpr int REVEAL_ALL = 599;

// Where the title screen shows the preview and the name; the flight starts
// and ends there.
constexpr int PREVIEW_X = 400, PREVIEW_CENTRE_Y = 192, NAME_CENTRE_Y = 182;

// Rows 20 pixels apart, tighter than the font's line: the tallest glyph's top
// stays two rows below the descenders of the row above. Times end at TIME_RIGHT.
constexpr int LABEL_X = 375, PLACE_NAME_X = 520, TIME_RIGHT = 792;
constexpr int LOG_TOP = 175, LINE_HEIGHT = 20;
constexpr int DAY_LENGTH = 10;  // the date part of a log entry's stamp

constexpr uint8_t GREY[3] = {200, 200, 200};
constexpr uint8_t GOLD[3] = {230, 190, 0};
constexpr uint8_t WHITE[3] = {255, 255, 255};

// The mark of the entry just made: a dark band with a white rim, which stands
// out from the blue sky at better than 4.5:1 (the rim) and keeps the row's
// text as readable as elsewhere (the band).
constexpr uint8_t MARK_BAND[4] = {12, 20, 48, 0};
constexpr uint8_t MARK_RIM[4] = {255, 255, 255, 0};
constexpr int MARK_X = LABEL_X - 6, MARK_W = 800 - 4 - MARK_X;

// The way back, always in sight once a click is taken.
constexpr const char *GO_ON_TEXT = "Click to go on";
constexpr int GO_ON_Y = 590;

enum : uint32_t {
  FLAG_REDRAW = 0x01,
  FLAG_FINISHED = 0x02,
  FLAG_LEAVING = 0x04,
};

struct BarWindow {
  int x, y, w, h;  // a height of 0 or less shows nothing
};

struct ScoreState {
  Image *bar;
  int puzzle;
  ImageSlide preview;
  ImageSlide name;  // carries the preview only for its position
  int step;
  int timer;
  uint32_t flags;
  BarWindow window;
  int reveal;  // the bar's y; lines show once it has reached them
  bool mark_newest;  // set up by a completion: mark the newest log line
};

ScoreState score = {nullptr, -1, {}, {}, 0, 0, 0, {}, 0, false};

struct Flight {
  int preview_x, preview_y, name_x, name_y;
};

// The title screen's positions of the preview and the name.
Flight title_places(const Image *preview, int name_width) {
  return {PREVIEW_X, PREVIEW_CENTRE_Y - preview->height / 2, PREVIEW_X + preview->width / 2 - name_width / 2,
          NAME_CENTRE_Y - preview->height / 2};
}

int name_width(int puzzle) {
  int width = 0;
  text_measure(puzzle_name(puzzle), &width, nullptr, nullptr);
  return width;
}

int log_count() {
  const ScoreTable *table = scores_table(score.puzzle);
  return table && table->log ? table->log->count : 0;
}

void leave() {
  if (score.flags & FLAG_LEAVING) return;
  Image *preview = title_preview(score.puzzle);
  if (preview) {
    Flight home = title_places(preview, name_width(score.puzzle));
    slide_start(&score.preview, preview, score.preview.x, score.preview.y, home.preview_x, home.preview_y, SLIDE_STEPS);
    slide_start(&score.name, preview, score.name.x, score.name.y, home.name_x, home.name_y, SLIDE_STEPS);
  }
  score.flags |= FLAG_LEAVING;
  sound_play(SOUND_SCORE_LOG);
}

void start_bar(int x, int y, int width) {
  score.window = {x, y, width, 0};
  score.reveal = y;
  sound_play(SOUND_SCORE_SHOW);
}

// One tick of the reveal: the step's own motion, then what its expiry does.
void advance() {
  BarWindow &bar = score.window;
  int s = score.step;
  if (s == 7 || s == 13) bar.h += 2;
  if ((s >= 8 && s <= 10) || s == 14) {
    bar.y += 2;
    score.reveal += 2;
  }
  if (s == 11 || s == 15) {
    bar.y += 2;
    bar.h -= 2;
  }
  if (s >= 16) {
    score.flags |= FLAG_FINISHED;
    return;
  }
  if (--score.timer > 0) return;
  if (s <= 1) {
    score.timer = 20;
    ++score.step;
  } else if (s <= 5) {
    score.timer = 10;
    ++score.step;
  } else if (s == 6) {
    score.timer = 10;
    start_bar(520, 45, 260);
    score.step = 7;
  } else if (s == 7) {
    score.timer = 10;
    score.step = 8;
  } else if (s <= 10) {
    score.timer = 10;
    ++score.step;
  } else if (s == 11) {
    score.timer = 40;
    score.step = log_count() > 0 ? 12 : 17;
  } else if (s == 12) {
    score.timer = 10;
    start_bar(370, 155, 410);
    score.step = 13;
  } else if (s == 13) {
    score.timer = 10 * log_count() - 10;
    score.step = 14;
  } else if (s == 14) {
    score.timer = 10;
    score.step = 15;
  } else if (s == 15) {
    score.step = 16;
  }
}

void format_time(char *out, size_t size, int seconds) {
  snprintf(out, size, "%i:%.2i", seconds / 60, seconds % 60);
}

void draw_time(int seconds, int y) {
  char text[32];
  format_time(text, sizeof text, seconds);
  int width = 0;
  text_measure(text, &width, nullptr, nullptr);
  text_draw(text, TIME_RIGHT - width, y, WHITE, TEXT_ERASE_NEXT);
}

void draw_places(const ScoreTable *table) {
  for (int k = 0; k < SCORE_PLACES; ++k) {
    if (score.reveal < 40 + LINE_HEIGHT * k) continue;
    int y = 60 + LINE_HEIGHT * k;
    text_draw(table->place_name[k], PLACE_NAME_X, y, GOLD, TEXT_ERASE_NEXT);
    if (table->place_time[k] > 0) draw_time(table->place_time[k], y);
  }
  if (score.reveal >= 100) draw_time(puzzle_time_limit(score.puzzle, 3), 120);
}

// The band and rim behind the log line at y, wiped again next frame: from the
// row above the tallest glyph's top to the row below the descenders, so the
// rim touches no letter.
void draw_mark(int y) {
  const int top = y - LINE_HEIGHT, height = LINE_HEIGHT + 2;
  FillCommand band = {MARK_X, top, MARK_W, height, {MARK_BAND[0], MARK_BAND[1], MARK_BAND[2], 0}, 1};
  render_queue_add(CMD_FILL, &band);
  for (int ring = 0; ring < 2; ++ring) {
    FillCommand rim = {MARK_X + ring, top + ring, MARK_W - 2 * ring, height - 2 * ring,
                       {MARK_RIM[0], MARK_RIM[1], MARK_RIM[2], 0}, 1};
    render_queue_add(CMD_FRAME, &rim);
  }
  RectCommand wipe = {MARK_X, top, MARK_W, height};
  render_queue_add_next(CMD_RESTORE, &wipe);
}

void draw_log(const ScoreTable *table) {
  if (!table->log) return;
  for (int j = 0; j < table->log->count; ++j) {
    int y = LOG_TOP + LINE_HEIGHT * j;
    if (y >= SCREEN_HEIGHT + FONT_LINE_HEIGHT) break;  // a file may carry more than fit
    if (score.reveal < y - LINE_HEIGHT) break;
    const ScoreEntry *entry = static_cast<const ScoreEntry *>(table->log->items[j]);
    if (!entry) continue;
    if (j == 0 && score.mark_newest) draw_mark(y);
    // The day only ("2026-12-16"): with the hour it would run into the name.
    char day[DAY_LENGTH + 1] = {};
    if (entry->date) std::strncpy(day, entry->date, DAY_LENGTH);
    text_draw(day, LABEL_X, y, GREY, TEXT_ERASE_NEXT);
    text_draw(entry->name, PLACE_NAME_X, y, GOLD, TEXT_ERASE_NEXT);
    draw_time(entry->seconds, y);
  }
}

}  // namespace

int score_load() { return imageset_load(&score.bar, 1, "score/"); }

void score_unload() { imageset_free(&score.bar, 1); }

void score_screen_setup(int puzzle) {
  Image *preview = title_preview(puzzle);
  if (!preview) return;
  score.puzzle = puzzle;
  score.mark_newest = false;
  int w = preview->width, h = preview->height;
  int tw = name_width(puzzle);
  Flight from = title_places(preview, tw);
  slide_start(&score.preview, preview, from.preview_x, from.preview_y, 10, center_y(h) - 40, SLIDE_STEPS);
  slide_start(&score.name, preview, from.name_x, from.name_y, 10 + w / 2 - tw / 2, center_y(h) + h - 20, SLIDE_STEPS);
}

void score_mark_newest() { score.mark_newest = true; }

void score_enter() {
  cursor_select(CURSOR_NORMAL);
  score.flags = FLAG_REDRAW;
  score.step = 0;
  score.timer = 20;
}

void score_input() {
  if (score.step > 1 && (mouse_clicked(1) || any_key_pressed())) {
    if (score.flags & FLAG_FINISHED) {
      leave();
    } else {
      score.step = STEP_FAST_FORWARD;
      score.reveal = REVEAL_ALL;
      score.window.h = 0;
      score.flags |= FLAG_FINISHED;
    }
  }
  slide_step(&score.preview);
  slide_step(&score.name);
  // Without a preview there is nothing to wait for.
  bool home = !score.preview.image || (score_preview_arrived() && (score.name.flags & SLIDE_ARRIVED));
  if ((score.flags & FLAG_LEAVING) && home) screen_request(SCREEN_TITLE);
  if (score.flags & FLAG_FINISHED) return;
  advance();
}

void score_draw() {
  if (score.flags & FLAG_REDRAW) {
    if (Image *background = title_background()) image_draw_background(background, 0, 0);
    RectCommand all = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    render_queue_add(CMD_RESTORE, &all);
    score.flags &= ~FLAG_REDRAW;
  }
  const ScoreTable *table = scores_table(score.puzzle);
  if (!table) return;
  if (score.preview.image) image_draw(score.preview.image, score.preview.x, score.preview.y, true);
  text_draw(puzzle_name(score.puzzle), score.name.x, score.name.y, GREY, TEXT_ERASE_NEXT);
  if (score.flags & FLAG_LEAVING) return;

  const struct {
    const char *text;
    int y;
  } labels[] = {{"Score Log", 30}, {"1st Place", 60}, {"2nd Place", 80}, {"3rd Place", 100}, {"Master Time", 120}};
  for (int i = 0; i < 5; ++i)
    if (score.step >= 2 + i) text_draw(labels[i].text, LABEL_X, labels[i].y, GREY, TEXT_ERASE_NEXT);

  if (score.step >= 7) {
    const BarWindow &bar = score.window;
    if (bar.h > 0 && score.bar) {
      ClippedCommand draw = {score.bar, bar.x, score.reveal, bar.x, bar.y, bar.w, bar.h};
      render_queue_add(CMD_DRAW_CLIPPED, &draw);
      RectCommand wipe = {bar.x, bar.y, bar.w, bar.h};
      render_queue_add_next(CMD_RESTORE, &wipe);
    }
    draw_places(table);
  }
  if (score.step >= 14) draw_log(table);
  if (score.step > 1) text_draw(GO_ON_TEXT, 0, GO_ON_Y, WHITE, TEXT_CENTER | TEXT_ERASE_NEXT);
}

int score_puzzle() { return score.puzzle; }
int score_step() { return score.step; }
int score_reveal_line() { return score.reveal; }
int score_bar_height() { return score.window.h; }
bool score_finished() { return score.flags & FLAG_FINISHED; }
bool score_leaving() { return score.flags & FLAG_LEAVING; }
bool score_preview_arrived() { return score.preview.flags & SLIDE_ARRIVED; }
