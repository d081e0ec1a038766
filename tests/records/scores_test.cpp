// Score tables, player records and the scores file: ranking with ties, the
// log limit, name matching, exact round trips, a save that fails without
// harming the old file, and damaged files that load safely.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game/base/buffer.h"
#include "game/base/list.h"
#include "game/puzzle/puzzle_table.h"
#include "game/records/scores.h"
#include "tests/base/test_support.h"
#include "tests/records/stored_bytes.h"

namespace {

struct Place {
  int seconds;
  std::string name;  // "" for none
};

std::vector<Place> places(int puzzle) {
  std::vector<Place> out;
  ScoreTable *table = scores_table(puzzle);
  for (int k = 0; k < SCORE_PLACES; ++k)
    out.push_back({table->place_time[k], table->place_name[k] ? table->place_name[k] : ""});
  return out;
}

bool operator==(const Place &a, const Place &b) { return a.seconds == b.seconds && a.name == b.name; }
std::ostream &operator<<(std::ostream &out, const Place &p) { return out << p.name << " " << p.seconds; }

ScoreEntry *log_entry(int puzzle, int i) { return static_cast<ScoreEntry *>(scores_table(puzzle)->log->items[i]); }
int log_count(int puzzle) { return scores_table(puzzle)->log->count; }

std::string encoded() {
  ByteBuffer *buffer = buffer_create();
  EXPECT_EQ(scores_encode(buffer), 1);
  int count = 0;
  const unsigned char *bytes = buffer_data(buffer, &count);
  std::string out(reinterpret_cast<const char *>(bytes), size_t(count));
  buffer_free(buffer);
  return out;
}

std::vector<std::string> folder_entries(const std::string &path) {
  std::vector<std::string> names;
  if (DIR *dir = opendir(path.c_str())) {
    while (dirent *e = readdir(dir))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(dir);
  }
  return names;
}

// One table block with empty names and no log, as a damaged-file base.
std::string plain_table(int t0, int t1, int t2) {
  return stored_u32(t0) + stored_text("") + stored_u32(t1) + stored_text("") + stored_u32(t2) + stored_text("") +
         stored_u32(0);
}

std::string all_plain_tables(int t0, int t1, int t2) {
  std::string out;
  for (int p = 0; p < SCORE_TABLE_COUNT; ++p) out += plain_table(t0, t1, t2);
  return out;
}

// Table 0 with one log entry of the given time, the other tables plain, no players.
std::string timed_log(uint32_t seconds) {
  std::string out = plain_table(1, 2, 3).substr(0, 24) + stored_u32(1) + stored_text("2004-10-15 18:17") +
                    stored_u32(seconds) + stored_text("Ann");
  for (int p = 1; p < SCORE_TABLE_COUNT; ++p) out += plain_table(1, 2, 3);
  return out + stored_u32(0);
}

class ScoresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scores_init(puzzle_time_limit);
    ASSERT_EQ(scores_load_file(dir_.file("none").c_str()), -1);  // a fresh installation
  }
  void TearDown() override { scores_free(); }
  void reload(const std::string &bytes) {
    write_whole_file(dir_.file("scores"), bytes);
    scores_free();
    scores_init(puzzle_time_limit);
    ASSERT_EQ(scores_load_file(dir_.file("scores").c_str()), 1);
  }
  TempDir dir_;
};

TEST_F(ScoresTest, FreshInstallationHasTheMastersAndEmptyLogs) {
  EXPECT_EQ(places(0), (std::vector<Place>{{150, "The Master"}, {240, "Master 2"}, {330, "Master 3"}}));
  for (int p = 0; p < SCORE_TABLE_COUNT; ++p) {
    for (int k = 0; k < SCORE_PLACES; ++k) EXPECT_EQ(scores_table(p)->place_time[k], puzzle_time_limit(p, k)) << p;
    EXPECT_EQ(log_count(p), 0);
  }
  EXPECT_EQ(scores_players()->count, 0);
  EXPECT_EQ(scores_table(-1), nullptr);
  EXPECT_EQ(scores_table(11), nullptr);
}

TEST_F(ScoresTest, TimesTakeTheirPlaceAndTiesGoBelowEarlierHolders) {
  struct Case {
    int seconds;
    std::vector<Place> expected;
  };
  const Case cases[] = {
      {100, {{100, "Ann"}, {150, "The Master"}, {240, "Master 2"}}},
      {150, {{150, "The Master"}, {150, "Ann"}, {240, "Master 2"}}},
      {239, {{150, "The Master"}, {239, "Ann"}, {240, "Master 2"}}},
      {240, {{150, "The Master"}, {240, "Master 2"}, {240, "Ann"}}},
      {329, {{150, "The Master"}, {240, "Master 2"}, {329, "Ann"}}},
      {330, {{150, "The Master"}, {240, "Master 2"}, {330, "Master 3"}}},
      {400, {{150, "The Master"}, {240, "Master 2"}, {330, "Master 3"}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.seconds);
    scores_set_defaults();
    scores_record(0, "Ann", c.seconds);
    EXPECT_EQ(places(0), c.expected);
    ASSERT_EQ(log_count(0), 1);
    EXPECT_EQ(log_entry(0, 0)->seconds, c.seconds);
    EXPECT_STREQ(log_entry(0, 0)->name, "Ann");
    EXPECT_EQ(std::strlen(log_entry(0, 0)->date), 16u);  // "2026-12-15 11:08"
  }
  // Empty places fill from the top; other tables are untouched.
  reload(all_plain_tables(0, 0, 0) + stored_u32(0));
  scores_record(0, "Bo", 500);
  scores_record(0, "Cy", 400);
  EXPECT_EQ(places(0), (std::vector<Place>{{400, "Cy"}, {500, "Bo"}, {0, ""}}));
  EXPECT_EQ(places(1), (std::vector<Place>{{0, ""}, {0, ""}, {0, ""}}));
  scores_record(11, "Ann", 10);
  scores_record(-1, "Ann", 10);
  EXPECT_EQ(scores_master_mask("Ann"), 0u);
}

TEST_F(ScoresTest, MasterAndSeenBitsFollowTheMasterTime) {
  scores_record(0, "Ann", 400);  // master time of puzzle 0 is 360
  PlayerRecord *ann = scores_find_player("Ann", false);
  ASSERT_NE(ann, nullptr);
  EXPECT_EQ(ann->master_mask, 0u);
  EXPECT_EQ(ann->seen_mask, 1u);

  scores_record(8, "Ann", 810);  // exactly the master time of puzzle 8
  scores_record(4, "Ann", 361);  // one over the master time of puzzle 4
  EXPECT_EQ(scores_master_mask("Ann"), 1u << 8);
  EXPECT_EQ(ann->seen_mask, (1u << 0) | (1u << 4) | (1u << 8));
  EXPECT_EQ(scores_master_mask("Nobody"), 0u);
  EXPECT_EQ(scores_players()->count, 1) << "asking for a mask creates no player";
}

TEST_F(ScoresTest, PlayerNamesMatchWithoutSpacesAndCase) {
  PlayerRecord *first = scores_find_player("Ann Lee", true);
  ASSERT_NE(first, nullptr);
  for (const char *same : {"annlee", "ANN LEE", " a n n l e e ", "AnnLee"}) EXPECT_EQ(scores_find_player(same, false), first) << same;
  for (const char *other : {"Anne", "Ann Le", "Ann-Lee", ""}) EXPECT_EQ(scores_find_player(other, false), nullptr) << other;
  EXPECT_STREQ(first->name, "Ann Lee") << "the first form given is kept";

  scores_record(0, "annlee", 100);
  EXPECT_EQ(scores_players()->count, 1);
  PlayerRecord *anne = scores_find_player("Anne", true);
  ASSERT_EQ(scores_players()->count, 2);
  EXPECT_EQ(anne, scores_players()->items[1]);
}

TEST_F(ScoresTest, LogKeepsTheNewestTwentyButKeepsLongerLogsFromFiles) {
  for (int i = 1; i <= 21; ++i) scores_record(2, "Ann", 1000 + i);
  ASSERT_EQ(log_count(2), SCORE_LOG_LIMIT);
  EXPECT_EQ(log_entry(2, 0)->seconds, 1021);
  EXPECT_EQ(log_entry(2, 19)->seconds, 1002) << "the oldest dropped out";

  // A file may carry more than 20; each later completion removes one and adds one.
  std::string file;
  for (int p = 0; p < 11; ++p) {
    file += stored_u32(150) + stored_text("A") + stored_u32(240) + stored_text("B") + stored_u32(330) + stored_text("C");
    int count = p == 0 ? 25 : 0;
    file += stored_u32(count);
    for (int i = 0; i < count; ++i) file += stored_text("2004-10-15 18:17") + stored_u32(500 + i) + stored_text("Old");
  }
  reload(file + stored_u32(0));
  ASSERT_EQ(log_count(0), 25);
  EXPECT_EQ(log_entry(0, 0)->seconds, 500) << "file order is newest first";
  scores_record(0, "Ann", 600);
  ASSERT_EQ(log_count(0), 25);
  EXPECT_EQ(log_entry(0, 0)->seconds, 600);
  EXPECT_EQ(log_entry(0, 24)->seconds, 523);
}

TEST_F(ScoresTest, SaveThenLoadRestoresEverythingByteForByte) {
  const char *typable = "a'*+,-./;=[\\]`Z9";  // every kind of character the name entry accepts
  scores_record(0, "Ann Lee", 120);
  scores_record(0, typable, 200);
  scores_record(5, "annlee", 999);
  scores_record(10, "Bo", 300);
  scores_find_player("Cy", true)->seen_mask |= SEEN_STUDY_HELP;
  free(scores_table(7)->place_name[1]);
  scores_table(7)->place_name[1] = nullptr;  // an unnamed place stays unnamed

  // Through the real path: the data folder beside the working folder.
  TempDir install;
  ASSERT_EQ(mkdir(install.file("bin").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(install.file("data").c_str(), 0700), 0);
  char old_cwd[4096];
  ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
  ASSERT_EQ(chdir(install.file("bin").c_str()), 0);
  EXPECT_EQ(scores_save(), 1);
  std::string before = encoded();
  scores_free();
  scores_init(puzzle_time_limit);
  EXPECT_EQ(scores_load(), 1);
  ASSERT_EQ(chdir(old_cwd), 0);

  std::string file = read_whole_file(install.file("data/scores"));
  EXPECT_EQ(file, before);
  EXPECT_EQ(encoded(), before);
  EXPECT_EQ(file.find("Ann Lee"), std::string::npos) << "names are never stored plain";
  EXPECT_EQ(folder_entries(install.file("data")), std::vector<std::string>{"scores"});

  EXPECT_EQ(places(0)[0], (Place{120, "Ann Lee"}));
  EXPECT_EQ(places(0)[1], (Place{150, "The Master"}));
  EXPECT_EQ(places(0)[2], (Place{200, typable}));
  EXPECT_STREQ(log_entry(0, 0)->name, typable);
  EXPECT_EQ(places(7)[1].name, "");
  EXPECT_EQ(scores_players()->count, 4);
  EXPECT_EQ(scores_master_mask("ANN LEE"), 1u);
  EXPECT_EQ(scores_find_player("Cy", false)->seen_mask, SEEN_STUDY_HELP);
}

TEST_F(ScoresTest, FailedSaveLeavesTheOldFileWhole) {
  scores_record(3, "Ann", 200);
  std::string path = dir_.file("scores");
  ASSERT_EQ(scores_save_file(path.c_str()), 1);
  std::string old_file = read_whole_file(path);

  for (int i = 0; i < 40; ++i) scores_record(3, "A much longer name", 300 + i);
  LogCapture log;
  {
    FileSizeLimit full_disk(old_file.size() + 10);
    EXPECT_EQ(scores_save_file(path.c_str()), -1);
  }
  EXPECT_EQ(read_whole_file(path), old_file);
  EXPECT_EQ(folder_entries(dir_.path()), std::vector<std::string>{"scores"}) << "no temporary file left behind";
  EXPECT_NE(log.text().find("Could not write file " + path), std::string::npos);

  EXPECT_EQ(scores_save_file(dir_.file("missing/scores").c_str()), -1);
  EXPECT_NE(log.text().find("Could not open file " + dir_.file("missing/scores") + " for writing"), std::string::npos);
}

TEST_F(ScoresTest, DamagedFilesLoadWhatIsWholeAndNeverMore) {
  scores_record(0, "Ann", 100);
  scores_record(4, "Bo", 100);
  scores_find_player("Cy", true);
  std::string good = encoded();
  // Where table 3 starts in the good file: three tables of places and empty logs follow table 0.
  size_t table0 = 3 * 4 + stored_text("Ann").size() + stored_text("The Master").size() + stored_text("Master 2").size() +
                  4 + stored_text("2004-10-15 18:17").size() + 4 + stored_text("Ann").size();
  size_t defaults = 3 * 4 + stored_text("The Master").size() + stored_text("Master 2").size() +
                    stored_text("Master 3").size() + 4;
  size_t table3 = table0 + 2 * defaults;

  struct Case {
    const char *what;
    std::string bytes;
    int whole_tables;  // tables read from the file; the rest hold defaults
    int players;
  };
  std::string tables_only = all_plain_tables(1, 2, 3);
  std::string negative_name = stored_u32(1) + stored_u32(0x80000005) + plain_table(1, 2, 3).substr(8);
  const Case cases[] = {
      {"empty", "", 0, 0},
      {"cut inside table 3", good.substr(0, table3 + 6), 3, 0},
      {"cut inside the players", good.substr(0, good.size() - 3), 11, 2},
      {"huge name length", stored_u32(100) + stored_u32(0x7FFFFFFF) + "x", 0, 0},
      {"negative name length", negative_name + tables_only.substr(plain_table(1, 2, 3).size()) + stored_u32(0), 11, 0},
      {"huge log count", plain_table(1, 2, 3).substr(0, 24) + stored_u32(0x7FFFFFFF) + std::string(40, 'x'), 0, 0},
      {"negative log count", [&] { std::string t; for (int p = 0; p < 11; ++p) t += plain_table(1, 2, 3).substr(0, 24) + stored_u32(0xFFFFFFFF); return t + stored_u32(0); }(), 11, 0},
      {"huge player count", tables_only + stored_u32(0x40000000) + std::string(30, 'x'), 11, 0},
      {"negative player count", tables_only + stored_u32(0x80000000) + stored_text("Zed") + stored_u32(0) + stored_u32(0), 11, 0},
      {"bytes after the players", good + "trailing", 11, 3},
      // Times a clock cannot show (99:59 at most) are damage like any other.
      {"a log time of 5999", timed_log(5999), 11, 0},
      {"a log time of 6000", timed_log(6000), 0, 0},
      {"a negative log time", timed_log(0xFFFFFFFF), 0, 0},
      {"a place time of 6000", plain_table(1, 2, 6000) + tables_only, 0, 0},
      {"a negative place time", plain_table(-35, 2, 3) + tables_only, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    reload(c.bytes);
    for (int p = c.whole_tables; p < 11; ++p) {
      for (int k = 0; k < SCORE_PLACES; ++k) EXPECT_EQ(scores_table(p)->place_time[k], puzzle_time_limit(p, k)) << p;
      EXPECT_EQ(log_count(p), 0) << p;
    }
    EXPECT_EQ(scores_players()->count, c.players);
    // Whatever was read saves and reads back the same.
    std::string now = encoded();
    reload(now);
    EXPECT_EQ(encoded(), now);
  }
  reload(good.substr(0, table3 + 6));
  EXPECT_EQ(places(0)[0], (Place{100, "Ann"}));
  EXPECT_EQ(log_count(0), 1);
}

TEST_F(ScoresTest, StoredNamesKeepOnlyTypableCharactersAndRandomBytesAreSafe) {
  std::string file = stored_u32(90) + stored_text(std::string("\x01" "A\x7Fn\xFFn\n\t:") ) + stored_u32(95) +
                     stored_text("\x02\x03") + stored_u32(99) + stored_text("Cy") + stored_u32(1) +
                     stored_text(std::string("2004-10-15 18:17\x01\x80", 18)) + stored_u32(90) + stored_text("Ann");
  for (int p = 1; p < 11; ++p) file += plain_table(1, 2, 3);
  reload(file + stored_u32(1) + stored_text(std::string("Z\0ed", 4)) + stored_u32(1) + stored_u32(2));
  EXPECT_EQ(places(0), (std::vector<Place>{{90, "Ann"}, {95, ""}, {99, "Cy"}}));
  EXPECT_STREQ(log_entry(0, 0)->date, "2004-10-15 18:17");
  ASSERT_EQ(scores_players()->count, 1);
  EXPECT_STREQ(static_cast<PlayerRecord *>(scores_players()->items[0])->name, "Z") << "a name ends at its first 0";

  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(random() % 600, 0);
    for (char &b : bytes) b = char(random() % 4 ? random() % 4 : random());  // mostly small numbers, some noise
    reload(bytes);
    std::string now = encoded();
    reload(now);
    ASSERT_EQ(encoded(), now) << "round " << round;
  }
}

}  // namespace
