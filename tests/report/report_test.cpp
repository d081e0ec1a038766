// The progress report page: the figures per player and puzzle, one chart per
// puzzle played with its master line, the stalls in order, and every text
// from the history escaped.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/records/history.h"
#include "game/report/report.h"

namespace {

// Each row is a title and its master time in seconds, where 0 stands for no known master time. The
// page shows these as minutes and seconds, 150 as 2:30 and 300 as 5:00. SetUp passes the length 3
// as a plain number, so a row added here needs that number raised as well.
const ReportPuzzle PUZZLES[] = {{"Division", 150}, {"Factors", 300}, {"Telling Time", 0}};

int count_of(const std::string &text, const std::string &part) {
  int n = 0;
  // The search resumes one character after the start of the last match, not after its end, so
  // overlapping matches count too.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The text of the page from the player's heading to the next section.
std::string section_of(const std::string &page, const std::string &heading) {
  // The heading is compared with the finished page, so a name with markup characters has to be
  // passed in its escaped form. A player without a section gives an empty string.
  size_t begin = page.find("<h2>" + heading + "</h2>");
  if (begin == std::string::npos) return "";
  // If no closing tag follows, find returns npos and the huge length makes substr take the rest of
  // the page.
  return page.substr(begin, page.find("</section>", begin) - begin);
}

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override { report_ = report_create(PUZZLES, 3); }
  void TearDown() override { report_free(report_); }
  // The defaults describe a game of 20 pieces without mistakes, so a test about stalls has to pass
  // the last three figures itself.
  void add(const char *when, const char *player, const char *puzzle, int seconds, bool master, int placed = 20,
           int wrong = 0, int keypad = 0) {
    HistoryGame game = {when, player, puzzle, seconds, master, placed, wrong, keypad};
    report_add_game(report_, &game);
  }
  Report *report_ = nullptr;
};

TEST(ReportEscape, MarkupCharactersBecomeReferences) {
  // An ampersand that begins a reference must not be escaped again: "<" has to give "&lt;" and not
  // "&amp;lt;".
  EXPECT_EQ(report_escape("<script>alert('x' & \"y\")</script>"),
            "&lt;script&gt;alert(&#39;x&#39; &amp; &quot;y&quot;)&lt;/script&gt;");
  EXPECT_EQ(report_escape("Zoë 翔"), "Zoë 翔");
}

TEST_F(ReportTest, FiguresPerPuzzleChartsAndPlayersToldApartAsTheScoreTablesDo) {
  add("2026-03-01T17:00:00+01:00", "Anna", "Division", 200, false);
  // This game is added second but has the latest date, so best and latest are both 120 seconds, or
  // 2:00. Going by the order of adding, the latest would be the 140 seconds below, or 2:20.
  add("2026-03-03T09:00:00+01:00", "ANNA ", "Division", 120, true);
  add("2026-03-02T10:00:00Z", "anna", "Division", 140, true);
  add("2026-03-02T10:00:00+01:00", "Anna", "Factors", 400, false);
  add("2026-03-04T10:00:00+01:00", "Ben", "Telling Time", 65, false);
  std::string page = report_html(report_, 0);
  EXPECT_EQ(count_of(page, "<section class=\"player\""), 2) << "Anna in three spellings is one player";

  std::string anna = section_of(page, "Anna");
  ASSERT_FALSE(anna.empty());
  EXPECT_NE(anna.find("4 games from 2026-03-01 to 2026-03-03"), std::string::npos);
  // Games, best, latest (by date, not by file order), master time, stars.
  EXPECT_NE(anna.find("<td>Division</td><td>3</td><td>2:00</td><td>2:00</td><td>2:30</td>"), std::string::npos);
  // Two of the three Division games were added with the master flag, hence the 2 after the star.
  EXPECT_NE(anna.find("&#9733;</span> 2"), std::string::npos);
  EXPECT_NE(anna.find("<td>Factors</td><td>1</td><td>6:40</td><td>6:40</td><td>5:00</td>"), std::string::npos);
  EXPECT_EQ(anna.find("Telling Time"), std::string::npos) << "puzzles not played are left out";
  EXPECT_EQ(count_of(anna, "<svg"), 2);
  EXPECT_EQ(count_of(anna, "<path"), 2);
  EXPECT_EQ(count_of(anna, "stroke-dasharray"), 2) << "both puzzles have a master line";
  EXPECT_NE(anna.find(">Master 2:30<"), std::string::npos);

  std::string ben = section_of(page, "Ben");
  EXPECT_EQ(count_of(ben, "<path"), 1);
  EXPECT_EQ(count_of(ben, "stroke-dasharray"), 0) << "no master time known, no line";
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("http://"), page.find("http://www.w3.org/2000/svg")) << "no link leaves the page";
}

TEST_F(ReportTest, StallsListThePuzzlesWithTheMostMistakesPerPieceFirst) {
  // The ratio is the wrong and keypad figures added together and divided by the pieces placed: (3
  // + 2) / 10 = 0.50 for Factors. The puzzle with the lower ratio is added first, so the expected
  // order cannot come from the order of adding.
  add("2026-03-01T17:00:00+01:00", "Cleo", "Division", 100, false, 20, 2, 0);       // 0.1 per piece
  add("2026-03-01T18:00:00+01:00", "Cleo", "Factors", 100, false, 10, 3, 2);        // 0.5 per piece
  add("2026-03-01T19:00:00+01:00", "Cleo", "Telling Time", 100, false, 12, 0, 0);   // none
  std::string cleo = section_of(report_html(report_, 0), "Cleo");
  size_t stalls = cleo.find("Where Cleo stalls");
  ASSERT_NE(stalls, std::string::npos);
  // The search starts at the stalls heading, so that a row earlier in the player's section cannot
  // match.
  size_t factors = cleo.find("<td>Factors</td><td>3</td><td>2</td><td>10</td><td>0.50", stalls);
  size_t division = cleo.find("<td>Division</td><td>2</td><td>0</td><td>20</td><td>0.10", stalls);
  EXPECT_NE(factors, std::string::npos);
  EXPECT_NE(division, std::string::npos);
  EXPECT_LT(factors, division);
  EXPECT_EQ(cleo.find("<td>Telling Time</td><td>0</td>", stalls), std::string::npos);
}

TEST_F(ReportTest, NamesAndTitlesFromTheHistoryAreEscapedEverywhere) {
  // The title is not in PUZZLES, yet the game must still be reported. One wrong placement in five
  // pieces brings it into the stalls as well, so the escaping is tested there too.
  add("2026-03-01T17:00:00+01:00", "<script>alert(1)</script>", "<b>New & odd</b>", 30, false, 5, 1, 0);
  add("2026-03-01T17:00:00+01:00", "", "Division", 30, false);
  std::string page = report_html(report_, 0);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_GE(count_of(page, "&lt;script&gt;alert(1)&lt;/script&gt;"), 3) << "contents, heading, stalls";
  EXPECT_GE(count_of(page, "&lt;b&gt;New &amp; odd&lt;/b&gt;"), 3) << "table, stalls, chart";
  EXPECT_NE(page.find("<h2>Anonymous</h2>"), std::string::npos) << "an empty name is an anonymous game";
}

// Many games make a line through each day's best time, with the day taken
// from the player's own clock (23:30 at +01:00 is still that day).
TEST_F(ReportTest, ManyGamesAreDrawnAsEachDaysBestTime) {
  for (int g = 0; g < 100; ++g) {
    char when[40];
    // g / 10 picks the day, giving ten games on each of ten days. With times of 100 + g % 10
    // seconds, each day's best is 100.
    snprintf(when, sizeof when, "2026-03-%02dT23:30:%02d+01:00", 1 + g / 10, g % 60);
    add(when, "Dan", "Division", 100 + g % 10, false);
  }
  std::string dan = section_of(report_html(report_, 0), "Dan");
  EXPECT_NE(dan.find(">100 games, best of each day<"), std::string::npos);
  EXPECT_EQ(count_of(dan, "<circle"), 0);
  size_t path = dan.find(" d=\"M");
  ASSERT_NE(path, std::string::npos);
  // The match is a space, d, = and a quote before the M, so path + 4 lies past the opening quote
  // and the find stops at the closing one.
  std::string d = dan.substr(path, dan.find('"', path + 4) - path);
  // The first point is the M, so ten points leave nine L steps.
  EXPECT_EQ(count_of(d, " L"), 9) << "ten days: " << d;
  EXPECT_NE(dan.find(">2026-03-01<"), std::string::npos);
  EXPECT_NE(dan.find(">2026-03-10<"), std::string::npos);
}

TEST_F(ReportTest, AnEmptyHistoryStillMakesAPage) {
  std::string page = report_html(report_, 0);
  EXPECT_NE(page.find("No game has been finished yet"), std::string::npos);
  EXPECT_NE(page.find("</html>"), std::string::npos);
}

}  // namespace
