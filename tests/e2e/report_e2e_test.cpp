// The game history and the progress report in the real program: two players
// finish a puzzle with real input (developer mode's keys finish it fast), the
// history holds their games, `kalmio --report` makes a page without a display
// that headless Chromium renders with its charts, a hand-edited name stays
// text, and `kalmio --open-report` hands the page in the documents folder to
// xdg-open.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/puzzle/puzzle_table.h"
#include "tests/e2e/puzzle_flow.h"

namespace {

// Single-quotes a word for /bin/sh.
std::string quote(const std::string &s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

void write_file(const std::string &path, const std::string &text) {
  FILE *file = fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr) << path;
  EXPECT_EQ(fwrite(text.data(), 1, text.size(), file), text.size());
  EXPECT_EQ(fclose(file), 0);
}

int count_of(const std::string &text, const std::string &part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Runs a command with no display at all; its exit status.
int run_without_display(const std::string &command) {
  int status = system(("env -u DISPLAY -u WAYLAND_DISPLAY " + command).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string shots_folder() {
  const char *shots = getenv("KALMIO_E2E_SHOTS");
  return shots ? shots : ".";
}

class ReportE2E : public e2e::PuzzleTest {
 protected:
  // Finishes the box puzzle 0 as the player: developer mode's Ctrl+D and
  // Ctrl+W fill the board, OK enters the game, the score table goes back to
  // the title. Developer mode stays on for the rest of the run.
  void finish_puzzle(e2e::PuzzleRun &run, const std::string &name, bool enter_developer_mode) {
    run.play(0, name);
    e2e::sleep_ms(300);
    for (int i = 0; i < 8; ++i) run.key("m");  // the help captions
    e2e::sleep_ms(200);
    if (enter_developer_mode)
      for (const char *k : {"t", "q", "z", "v", "k", "r", "o", "w", "d", "n", "x"}) run.key(k);
    run.key("ctrl+d");
    e2e::sleep_ms(300);
    for (int i = 0; i < 3; ++i) {
      run.key("ctrl+w");
      e2e::sleep_ms(200);
    }
    e2e::sleep_ms(1500);  // the message drops in and settles
    run.key("Return");
    e2e::sleep_ms(800);
    run.click(400, 300);  // the whole table at once
    e2e::sleep_ms(400);
    run.click(400, 300);
    EXPECT_TRUE(e2e::wait_until([&] { return run.title_shown(); }, 5000)) << name;
  }
};

TEST_F(ReportE2E, TwoPlayersGamesGoToTheHistoryAndTheReportRendersTheirCharts) {
  {
    e2e::PuzzleRun run(medium);
    ASSERT_TRUE(run.reach_title()) << run.game().output();
    finish_puzzle(run, "Zed", true);
    finish_puzzle(run, "Amy", false);
    run.quit_from_title();
    EXPECT_EQ(run.game().wait_exit(5000), 0);
    EXPECT_FALSE(e2e::file_exists(medium.bin("errorlog.log"))) << e2e::read_file(medium.bin("errorlog.log"));
  }
  const std::string history_path = medium.data("history.csv");
  std::string history = e2e::read_file(history_path);
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = history.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(history.substr(at, end - at));
  ASSERT_EQ(lines.size(), 3u) << history;
  EXPECT_EQ(lines[0], "finished_at,player,puzzle,seconds,master,placed,wrong_drops,keypad_errors");
  const std::string title = puzzle_name(0);
  const int pieces = PUZZLE_GEOMETRY[0].columns * PUZZLE_GEOMETRY[0].rows;
  for (size_t i = 1; i < 3; ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(lines[i].find(i == 1 ? ",Zed," : ",Amy,"), 25u) << "after the 25-character time";
    EXPECT_NE(lines[i].find("," + title + ","), std::string::npos);
    EXPECT_NE(lines[i].find(",1," + std::to_string(pieces) + ",0,0"), std::string::npos)
        << "a fast finish is a master game with every piece placed and no mistake";
  }

  // A line written by hand (or by another program): its name must stay text.
  write_file(history_path,
                  history + "2026-01-05T10:00:00+01:00,<script>alert(1)</script>," + title + ",95,1,20,4,2\n");
  const std::string page_path = medium.root() + "/kalmio-report.html";
  ASSERT_EQ(run_without_display("sh -c " + quote("cd " + quote(medium.root()) + " && " +
                                                 quote(medium.bin("kalmio")) + " --report >/dev/null")),
            0);
  std::string page = e2e::read_file(page_path);
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(count_of(page, "<section class=\"player\""), 3);
  EXPECT_EQ(count_of(page, "<svg"), 3) << "one chart per player and puzzle";
  EXPECT_EQ(count_of(page, "<path"), count_of(page, "<svg")) << "each chart draws its times";
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_NE(page.find("<h2>&lt;script&gt;alert(1)&lt;/script&gt;</h2>"), std::string::npos);
  for (const char *name : {"<h2>Zed</h2>", "<h2>Amy</h2>"}) EXPECT_NE(page.find(name), std::string::npos) << name;

  // "-" writes the same page to standard output.
  const std::string piped = medium.root() + "/piped.html";
  ASSERT_EQ(run_without_display(quote(medium.bin("kalmio")) + " --report - >" + quote(piped)), 0);
  EXPECT_EQ(e2e::read_file(piped).substr(0, 200), page.substr(0, 200));

  // Headless Chromium draws the page: the charts' blue lines show.
  const std::string shot = shots_folder() + "/report_page.png";
  const std::string profile = medium.root() + "/chromium-profile";
  std::string chromium = "timeout 90 chromium --headless --no-sandbox --disable-gpu --disable-background-networking"
                         " --disable-component-update --disable-sync --no-first-run --hide-scrollbars"
                         " --user-data-dir=" + quote(profile) + " --window-size=900,1800 --screenshot=" +
                         quote(shot) + " " + quote("file://" + page_path) + " >/dev/null 2>&1";
  ASSERT_EQ(run_without_display(chromium), 0);
  std::string rgb_path = medium.root() + "/report_page.rgb";
  ASSERT_EQ(system(("/usr/bin/convert " + quote(shot) + " -depth 8 rgb:" + quote(rgb_path)).c_str()), 0);
  std::string rgb = e2e::read_file(rgb_path);
  ASSERT_EQ(rgb.size(), size_t(900) * 1800 * 3);
  int line_pixels = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    int r = uint8_t(rgb[i]), g = uint8_t(rgb[i + 1]), b = uint8_t(rgb[i + 2]);
    line_pixels += std::abs(r - 0x1d) < 40 && std::abs(g - 0x4e) < 40 && std::abs(b - 0x89) < 40;
  }
  EXPECT_GT(line_pixels, 2000) << "headings and the charts' lines and dots in the report's blue";
}

// The desktop action: the page goes into the documents folder that
// user-dirs.dirs names, and xdg-open gets its path as one argument.
TEST_F(ReportE2E, OpenReportWritesIntoTheDocumentsFolderAndCallsXdgOpen) {
  const std::string home = medium.root() + "/home dir";
  const std::string tools = medium.root() + "/tools";
  ASSERT_EQ(system(("mkdir -p " + quote(home + "/.config") + " " + quote(home + "/My Documents") + " " +
                    quote(tools)).c_str()),
            0);
  write_file(home + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/My Documents\"\n");
  // A stand-in for xdg-open that records its arguments.
  write_file(tools + "/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done >\"$HOME/opened\"\n");
  ASSERT_EQ(chmod((tools + "/xdg-open").c_str(), 0755), 0);
  std::string command = "env -u XDG_CONFIG_HOME HOME=" + quote(home) + " PATH=" + quote(tools) + ":/usr/bin:/bin " +
                        quote(medium.bin("kalmio")) + " --open-report >/dev/null";
  ASSERT_EQ(run_without_display(command), 0);
  const std::string page_path = home + "/My Documents/kalmio-report.html";
  EXPECT_NE(e2e::read_file(page_path).find("Kalmio progress report"), std::string::npos);
  EXPECT_EQ(e2e::read_file(home + "/opened"), "[" + page_path + "]\n");
}

}  // namespace
