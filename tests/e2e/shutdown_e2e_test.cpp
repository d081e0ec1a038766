// How the real program ends and what it leaves on disk when things go wrong
// around it: quit signals, kills in the middle of a save, named pipes and
// files of zeros in place of its files, and no graphical display at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

constexpr unsigned char SCRAMBLE = 0x4B;

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

std::string stored_prefs(const std::string &name) {
  std::string bytes = {0, 0, 0, 1, 0, 0, 0, static_cast<char>(name.size())};
  for (char c : name) bytes += static_cast<char>(static_cast<unsigned char>(c) + SCRAMBLE);
  return bytes + std::string("\0\0\0\0", 4) + std::string("\0\0\0\0", 4);  // not completed, sound on
}

void write_file(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool regular_file(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Starts the game and waits until its loop runs (the window, then the splash's first ticks).
bool start_and_settle(e2e::Game &game) {
  if (!game.wait_window()) return false;
  e2e::sleep_ms(800);
  return game.running();
}

// A name with a byte the name entry cannot type: the save writes it without.
const std::string STORED_NAME = "Ann\x01";

TEST(QuitSignals, EachEndsTheGameTheNormalWayAndSaves) {
  e2e::XServer x;
  ASSERT_TRUE(x.ok());
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(number));
    e2e::Medium medium;
    ASSERT_TRUE(medium.ok());
    write_file(medium.data("prefs"), stored_prefs(STORED_NAME));
    e2e::Game game(x, medium.bin("kalmio"));
    ASSERT_TRUE(start_and_settle(game)) << game.output();
    ASSERT_TRUE(game.signal(number));
    EXPECT_EQ(game.wait_exit(5000), 0) << game.output();
    EXPECT_EQ(e2e::read_file(medium.data("prefs")), stored_prefs("Ann")) << "the session's name is saved";
    EXPECT_TRUE(regular_file(medium.data("scores"))) << "the scores are saved";
    EXPECT_EQ(e2e::read_file(medium.bin("errorlog.log")), "");
  }
}

// A save that is renamed over the old file before its bytes reach the disk
// leaves an empty file after a power cut. Traced for real: each rename onto
// "prefs" or "scores" must come after an fsync (or fdatasync) of the file it
// renames.
TEST(Saves, ReachTheDiskBeforeTheyReplaceTheOldFile) {
  e2e::XServer x;
  ASSERT_TRUE(x.ok());
  e2e::Medium medium;
  ASSERT_TRUE(medium.ok());
  const std::string trace = medium.root() + "/saves.trace";
  // LeakSanitizer cannot work under a tracer; the leak check is not what this test is for.
  e2e::Game tracer(x, "/usr/bin/strace", {"ASAN_OPTIONS=detect_leaks=0"},
                   {"-f", "-y", "-o", trace, "-e", "trace=openat,fsync,fdatasync,rename,renameat,renameat2",
                    medium.bin("kalmio")});
  ASSERT_TRUE(start_and_settle(tracer)) << tracer.output();
  // The game is strace's child: the quit signal goes to it, not to the tracer.
  std::string children = e2e::read_file("/proc/" + std::to_string(tracer.pid()) + "/task/" +
                                        std::to_string(tracer.pid()) + "/children");
  ASSERT_FALSE(children.empty());
  ASSERT_EQ(kill(std::stoi(children), SIGTERM), 0);
  ASSERT_EQ(tracer.wait_exit(10000), 0) << tracer.output();

  std::ifstream lines(trace);
  std::vector<std::string> synced;  // paths of the files synced so far
  int renames = 0;
  for (std::string line; std::getline(lines, line);) {
    size_t open = line.find('(');
    if (open == std::string::npos) continue;
    if (contains(line, " fsync(") || contains(line, " fdatasync(")) {
      size_t from = line.find('<', open), to = line.find('>', from);
      if (from != std::string::npos && to != std::string::npos) synced.push_back(line.substr(from + 1, to - from - 1));
    } else if (contains(line, " rename")) {
      size_t first = line.find('"', open), end = line.find('"', first + 1);
      size_t second = line.find('"', end + 1), second_end = line.find('"', second + 1);
      ASSERT_NE(second_end, std::string::npos) << line;
      std::string from = line.substr(first + 1, end - first - 1), onto = line.substr(second + 1, second_end - second - 1);
      if (!contains(onto, "prefs") && !contains(onto, "scores")) continue;
      std::string name = from.substr(from.rfind('/') + 1);
      bool was_synced = false;
      for (const std::string &path : synced) was_synced |= path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0;
      EXPECT_TRUE(was_synced) << "renamed onto " << onto << " without an fsync first: " << line;
      ++renames;
    }
  }
  EXPECT_EQ(renames, 2) << "the quit saves prefs and scores";
}

// A game's save around which signals arrive. Two versions of the scores
// file: an old, valid one whose player name loses a byte when the game saves
// it again, and the new one that save writes.
class SaveUnderSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(medium.ok());
    scores = medium.data("scores");
    {
      e2e::Game game(x, medium.bin("kalmio"));
      ASSERT_TRUE(start_and_settle(game)) << game.output();
      ASSERT_TRUE(game.signal(SIGTERM));
      ASSERT_EQ(game.wait_exit(5000), 0) << game.output();
      old_file = e2e::read_file(scores);
      ASSERT_FALSE(old_file.empty());
      // The first place of table 0: its time, then its name's length and bytes.
      const std::string master = "The Master";
      std::string scrambled;
      for (char c : master) scrambled += char(static_cast<unsigned char>(c) + SCRAMBLE);
      size_t at = old_file.find(scrambled);
      ASSERT_NE(at, std::string::npos);
      old_file.insert(at + master.size(), 1, char(1 + SCRAMBLE));
      old_file[at - 1] = char(master.size() + 1);
    }
    write_file(scores, old_file);
    e2e::Game game(x, medium.bin("kalmio"));
    ASSERT_TRUE(start_and_settle(game)) << game.output();
    ASSERT_TRUE(game.signal(SIGTERM));
    ASSERT_EQ(game.wait_exit(5000), 0) << game.output();
    new_file = e2e::read_file(scores);
    ASSERT_EQ(new_file.size() + 1, old_file.size());
  }

  e2e::XServer x;
  e2e::Medium medium;
  std::string scores, old_file, new_file;
};

// SIGTERM starts a save, SIGKILL follows at a random moment around it: the
// scores file is always the old one or the new one, byte for byte. Fifty
// kills in five runs side by side, each with its own random moments.
class KillsAroundASave : public SaveUnderSignals, public ::testing::WithParamInterface<int> {};

TEST_P(KillsAroundASave, LeaveTheOldOrTheNewFile) {
  std::mt19937 random(2024 + GetParam());
  int old_seen = 0, new_seen = 0;
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    write_file(scores, old_file);
    e2e::Game game(x, medium.bin("kalmio"));
    ASSERT_TRUE(start_and_settle(game)) << game.output();
    ASSERT_TRUE(game.signal(SIGTERM));
    e2e::sleep_ms(int(random() % 60));
    game.kill();
    std::string now = e2e::read_file(scores);
    ASSERT_TRUE(now == old_file || now == new_file) << now.size() << " bytes";
    (now == old_file ? old_seen : new_seen)++;
  }
  std::printf("after 10 kills: %d old files, %d new files\n", old_seen, new_seen);
}
INSTANTIATE_TEST_SUITE_P(Runs, KillsAroundASave, ::testing::Range(0, 5));

// A player who presses Ctrl+C again and again while the game saves: the
// signals after the first change nothing, the save completes and the game
// still ends with status 0.
TEST_F(SaveUnderSignals, MoreSignalsDoNotCutItShort) {
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    write_file(scores, old_file);
    e2e::Game game(x, medium.bin("kalmio"));
    ASSERT_TRUE(start_and_settle(game)) << game.output();
    ASSERT_TRUE(game.signal(SIGINT));
    // One signal every millisecond for a while, starting at a different moment each round.
    e2e::sleep_ms(round * 5);
    for (int i = 0; i < 150 && game.signal(signals[i % 3]); ++i) e2e::sleep_ms(1);
    EXPECT_EQ(game.wait_exit(5000), 0) << game.output();
    EXPECT_EQ(e2e::read_file(scores), new_file);
  }
}

TEST(BadFiles, AnArchiveThatIsNotAFileOfTheGameEndsStartUpNamingIt) {
  e2e::XServer x;
  ASSERT_TRUE(x.ok());
  struct Case {
    const char *what;
    void (*make)(const std::string &path);
    const char *logged;
  } cases[] = {
      {"a named pipe", [](const std::string &p) { mkfifo(p.c_str(), 0644); }, "is not a regular file"},
      {"a folder", [](const std::string &p) { mkdir(p.c_str(), 0755); }, "is not a regular file"},
      {"zeros", [](const std::string &p) { write_file(p, std::string(65536, '\0')); }, "its directory size is 0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    e2e::Medium medium;
    ASSERT_TRUE(medium.ok());
    const std::string archive = medium.data("data.dar");
    ASSERT_EQ(unlink(archive.c_str()), 0);
    c.make(archive);
    e2e::Game game(x, medium.bin("kalmio"));
    EXPECT_EQ(game.wait_exit(10000), 255) << game.output();
    std::string log = e2e::read_file(medium.bin("errorlog.log"));
    EXPECT_TRUE(contains(log, "../data/data.dar is not a data archive: ")) << log;
    EXPECT_TRUE(contains(log, c.logged)) << log;
  }
}

TEST(BadFiles, PipesInPlaceOfTheSavedFilesNeitherBlockNorSurviveASave) {
  e2e::XServer x;
  ASSERT_TRUE(x.ok());
  e2e::Medium medium;
  ASSERT_TRUE(medium.ok());
  for (const char *file : {"prefs", "scores"}) ASSERT_EQ(mkfifo(medium.data(file).c_str(), 0644), 0);
  e2e::Game game(x, medium.bin("kalmio"));
  ASSERT_TRUE(start_and_settle(game)) << game.output();
  ASSERT_TRUE(game.signal(SIGTERM));
  EXPECT_EQ(game.wait_exit(5000), 0) << game.output();
  EXPECT_TRUE(regular_file(medium.data("prefs")));
  EXPECT_TRUE(regular_file(medium.data("scores")));
}

// On both SDL 1.2 runtimes: classic SDL falls back on a text-mode driver,
// SDL 2 under sdl12-compat on an invisible one.
TEST(NoDisplay, EndsAtOnceWithAFatalErrorInsteadOfRunningWhereNobodySeesIt) {
  e2e::XServer x;
  ASSERT_TRUE(x.ok());
  for (const char *runtime : {"LD_LIBRARY_PATH", "LD_LIBRARY_PATH=" SDL12_COMPAT_DIR}) {
    for (const char *display : {"DISPLAY", "DISPLAY=:1999"}) {
      SCOPED_TRACE(std::string(runtime) + " " + display);
      e2e::Medium medium;
      ASSERT_TRUE(medium.ok());
      e2e::Game game(x, medium.bin("kalmio"), {runtime, display, "WAYLAND_DISPLAY", "TERM=xterm"});
      EXPECT_EQ(game.wait_exit(10000), 1) << game.output();
      EXPECT_TRUE(contains(game.output(), "Fatal Error: no graphical display could be opened")) << game.output();
    }
  }
}

}  // namespace
