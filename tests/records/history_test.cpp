// The game history file: each field comes back as written whatever it holds,
// a spreadsheet never sees a formula, the file is rotated at its limit without
// losing a game, and a damaged line costs that line only.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/records/history.h"
#include "tests/base/test_support.h"

namespace {

// A game read back, with its own copies of the texts.
struct ReadGame {
  std::string finished_at, player, puzzle;
  int seconds, master, placed, wrong_drops, keypad_errors;
};

void collect(const HistoryGame *game, void *context) {
  static_cast<std::vector<ReadGame> *>(context)->push_back({game->finished_at, game->player, game->puzzle,
                                                            game->seconds, game->master ? 1 : 0, game->placed,
                                                            game->wrong_drops, game->keypad_errors});
}

std::vector<ReadGame> read_games(const std::string &path, long *count = nullptr) {
  std::vector<ReadGame> games;
  long n = history_read_file(path.c_str(), collect, &games);
  if (count) *count = n;
  return games;
}

HistoryGame game_of(const char *player, int seconds = 75) {
  return {"2026-03-01T17:05:09+01:00", player, "Division", seconds, true, 24, 3, 1};
}

long lines_in(const std::string &path) {
  std::string text = read_whole_file(path);
  long n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

class HistoryTest : public ::testing::Test {
 protected:
  TempDir dir_;
  LogCapture log_;
  std::string path_ = dir_.file("history.csv");
  std::string earlier_ = dir_.file("history.1.csv");
};

TEST(HistoryFormat, FieldsAreQuotedAndGuardedAndReadBackAsWritten) {
  struct Case {
    const char *name;
    const char *field;  // as the file holds it
  } cases[] = {
      {"Anna", "Anna"},
      {"Smith, Jo", "\"Smith, Jo\""},
      {"Jo \"JJ\" Lee", "\"Jo \"\"JJ\"\" Lee\""},
      {"two\nlines", "\"two\nlines\""},
      {"=SUM(A1)", "'=SUM(A1)"},
      {"+1", "'+1"},
      {"-2", "'-2"},
      {"@cmd", "'@cmd"},
      {"\tTab", "'\tTab"},
      {"\rCR", "\"'\rCR\""},
      {"=A1,B1", "\"'=A1,B1\""},
      {"Zoë Łucja 翔", "Zoë Łucja 翔"},
      {"a=b", "a=b"},
      {"", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HistoryGame game = game_of(c.name);
    std::string line = history_format_line(&game);
    EXPECT_EQ(line, std::string("2026-03-01T17:05:09+01:00,") + c.field + ",Division,75,1,24,3,1\n");
    std::vector<ReadGame> games;
    EXPECT_EQ(history_read_text(std::string(HISTORY_HEADER) + "\n" + line, "t", collect, &games), 1);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].player, c.name);
    EXPECT_EQ(games[0].puzzle, "Division");
    EXPECT_EQ(games[0].seconds, 75);
    EXPECT_EQ(games[0].master, 1);
    EXPECT_EQ(games[0].placed, 24);
    EXPECT_EQ(games[0].wrong_drops, 3);
    EXPECT_EQ(games[0].keypad_errors, 1);
  }
}

TEST(HistoryFormat, NowIsLocalTimeWithAnOffset) {
  std::string now = history_now();
  ASSERT_EQ(now.size(), 25u) << now;
  EXPECT_EQ(now[10], 'T');
  EXPECT_TRUE(now[19] == '+' || now[19] == '-') << now;
  EXPECT_EQ(now[22], ':') << now;
}

TEST_F(HistoryTest, ANewFileStartsWithTheHeaderAndEachGameAddsOneLine) {
  HistoryGame anna = game_of("Anna"), ben = game_of("Ben, B.");
  ASSERT_EQ(history_append_file(path_.c_str(), earlier_.c_str(), &anna, HISTORY_ROTATE_LINES), 1);
  ASSERT_EQ(history_append_file(path_.c_str(), earlier_.c_str(), &ben, HISTORY_ROTATE_LINES), 1);
  EXPECT_EQ(read_whole_file(path_),
            std::string(HISTORY_HEADER) + "\n" + history_format_line(&anna) + history_format_line(&ben));
  std::vector<ReadGame> games = read_games(path_);
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[1].player, "Ben, B.");
  EXPECT_EQ(log_.text(), "");
}

// The game appends to the data folder ("../data" from the program's folder).
// A history that cannot be opened (here a folder in its place) is logged once
// however many games fail; once it can, the next game is kept.
TEST_F(HistoryTest, AHistoryThatCannotBeWrittenIsLoggedOnceAndLaterGamesAreTriedAgain) {
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  for (const char *folder : {"bin", "data", "data/history.csv"}) ASSERT_EQ(mkdir(dir_.file(folder).c_str(), 0755), 0);
  ASSERT_EQ(chdir(dir_.file("bin").c_str()), 0);
  HistoryGame anna = game_of("Anna");
  history_append(&anna);
  history_append(&anna);
  std::string log = log_.text();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("Could not add the game to ../data/history.csv"), std::string::npos) << log;
  EXPECT_EQ(rmdir(dir_.file("data/history.csv").c_str()), 0);
  history_append(&anna);
  EXPECT_EQ(chdir(here), 0);
  std::vector<ReadGame> games = read_games(dir_.file("data/history.csv"));
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].player, "Anna");
  EXPECT_NE(games[0].finished_at, anna.finished_at) << "dated now";
  EXPECT_EQ(log_.text(), log) << "nothing more logged";
}

// At the limit the oldest half moves to the earlier file (replacing an older
// one), both with their header; every game stays in one file or the other.
TEST_F(HistoryTest, RotationMovesTheOldestHalfAndKeepsOneEarlierFile) {
  const long limit = 20;  // lines are about 60 bytes, so the size check lets the count run
  write_whole_file(earlier_, std::string(HISTORY_HEADER) + "\nan even older file\n");
  std::vector<std::string> names;
  for (int i = 0; i < limit - 1; ++i) {
    names.push_back("Player " + std::to_string(i));
    HistoryGame game = game_of(names.back().c_str(), i);
    ASSERT_EQ(history_append_file(path_.c_str(), earlier_.c_str(), &game, limit), 1);
  }
  EXPECT_EQ(lines_in(path_), limit) << "header and limit - 1 games: not rotated yet";
  // A name with a line end makes a game of two lines: halves are split by game, not by line.
  names.push_back("Last\nline");
  HistoryGame last = game_of(names.back().c_str(), 99);
  ASSERT_EQ(history_append_file(path_.c_str(), earlier_.c_str(), &last, limit), 1);

  std::vector<ReadGame> older = read_games(earlier_), newer = read_games(path_);
  ASSERT_EQ(older.size(), size_t(limit / 2));
  ASSERT_EQ(newer.size(), size_t(limit / 2));
  for (size_t i = 0; i < older.size(); ++i) EXPECT_EQ(older[i].player, names[i]);
  for (size_t i = 0; i < newer.size(); ++i) EXPECT_EQ(newer[i].player, names[older.size() + i]);
  EXPECT_EQ(read_whole_file(earlier_).find(HISTORY_HEADER), 0u);
  EXPECT_EQ(read_whole_file(path_).find(HISTORY_HEADER), 0u);
  EXPECT_EQ(read_whole_file(earlier_).find("an even older file"), std::string::npos);
  EXPECT_NE(access((path_ + ".tmp").c_str(), F_OK), 0) << "no temporary file left";
  EXPECT_EQ(log_.text(), "");

  // The next game goes on the newer half.
  HistoryGame next = game_of("Next");
  ASSERT_EQ(history_append_file(path_.c_str(), earlier_.c_str(), &next, limit), 1);
  EXPECT_EQ(read_games(path_).back().player, "Next");
}

// Damaged lines (a cut line, a word for a number, an open quote, a bad date)
// are skipped with one log line for the file; every good game is read,
// including the ones after an open quote.
TEST_F(HistoryTest, DamagedLinesAreSkippedWithOneLogLineAndTheRestRead) {
  HistoryGame anna = game_of("Anna"), ben = game_of("Ben"), cleo = game_of("Cleo");
  write_whole_file(path_, std::string(HISTORY_HEADER) + "\n" + history_format_line(&anna) +
                              "2026-03-01T17:05:09+01:00,Kim,Division,7\n" +
                              "2026-03-01T17:05:09+01:00,Kim,Division,fast,1,24,3,1\n" +
                              history_format_line(&ben) + "2026-03-01T17:05:09+01:00,\"Kim,Division,75,1,24,3,1\n" +
                              history_format_line(&cleo) + "yesterday,Kim,Division,75,1,24,3,1\n\n");
  long count = 0;
  std::vector<ReadGame> games = read_games(path_, &count);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(games.size(), 3u);
  EXPECT_EQ(games[0].player, "Anna");
  EXPECT_EQ(games[1].player, "Ben");
  EXPECT_EQ(games[2].player, "Cleo");
  std::string log = log_.text();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("skipped 4 damaged lines, the first at line 3"), std::string::npos) << log;
}

TEST_F(HistoryTest, AMissingFileHasNoGamesAndIsNotLogged) {
  long count = -1;
  EXPECT_TRUE(read_games(path_, &count).empty());
  EXPECT_EQ(count, 0);
  EXPECT_EQ(log_.text(), "");
}

}  // namespace
