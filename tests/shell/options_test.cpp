// The game program's command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/options.h"

namespace {

// The result may point into args (Options::wrong): the caller keeps args alive.
Options parse(std::vector<std::string> &args) {
  // The program name takes slot 0, as in a real argv. The caller's own vector grows by it, and it
  // goes in before any pointer is taken because inserting can move the strings.
  args.insert(args.begin(), "kalmio");
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  return options_parse(static_cast<int>(argv.size()), argv.data());
}

// The last mode option wins, and help or a wrong word keeps the mode chosen so far. Reading stops
// at the first wrong word: "--window extra --help" reports "extra" with the window mode set and
// never reaches the help.
TEST(Options, ChooseTheScreenModeOrHelp) {
  struct Case {
    std::vector<std::string> args;
    OptionsAction action;
    bool fullscreen;
    std::string wrong;
  } cases[] = {
      {{}, OPTIONS_RUN, true, ""},
      {{"--window"}, OPTIONS_RUN, false, ""},
      {{"--fullscreen"}, OPTIONS_RUN, true, ""},
      {{"--window", "--fullscreen"}, OPTIONS_RUN, true, ""},
      {{"--fullscreen", "--window"}, OPTIONS_RUN, false, ""},
      {{"--help"}, OPTIONS_HELP, true, ""},
      {{"--window", "-h"}, OPTIONS_HELP, false, ""},
      {{"--windowed"}, OPTIONS_WRONG, true, "--windowed"},
      {{"--window", "extra", "--help"}, OPTIONS_WRONG, false, "extra"},
  };
  for (const Case &c : cases) {
    // A fresh copy, because parse adds the program name to it while the failure messages print the
    // case as written. It must outlive the checks below, since o.wrong may point into it.
    std::vector<std::string> args = c.args;
    Options o = parse(args);
    EXPECT_EQ(o.action, c.action) << testing::PrintToString(c.args);
    EXPECT_EQ(o.fullscreen, c.fullscreen) << testing::PrintToString(c.args);
    // A null pointer stands for no wrong word, so it is turned into an empty string before
    // comparing.
    EXPECT_EQ(o.wrong ? o.wrong : "", c.wrong) << testing::PrintToString(c.args);
  }
}

// Values must match exactly, including case, and a bare "--scale" is wrong too. A wrong value
// leaves the earlier choice alone: after "--scale=nearest", "--scale=Sharp" fails with nearest
// still set.
TEST(Options, ChooseHowAFullScreenIsScaled) {
  struct Case {
    std::vector<std::string> args;
    OptionsAction action;
    ScaleMethod scale;
  } cases[] = {
      {{}, OPTIONS_RUN, SCALE_SHARP},
      {{"--scale=nearest"}, OPTIONS_RUN, SCALE_NEAREST},
      {{"--scale=nearest", "--window", "--scale=sharp"}, OPTIONS_RUN, SCALE_SHARP},
      {{"--scale=bilinear"}, OPTIONS_WRONG, SCALE_SHARP},
      {{"--scale"}, OPTIONS_WRONG, SCALE_SHARP},
      {{"--scale=nearest", "--scale=Sharp"}, OPTIONS_WRONG, SCALE_NEAREST},
  };
  for (const Case &c : cases) {
    std::vector<std::string> args = c.args;
    Options o = parse(args);
    EXPECT_EQ(o.action, c.action) << testing::PrintToString(c.args);
    EXPECT_EQ(o.scale, c.scale) << testing::PrintToString(c.args);
  }
}

TEST(Options, HelpListsEveryOption) {
  std::string usage = OPTIONS_USAGE;
  for (const char *option : {"--fullscreen", "--window", "--scale=sharp|nearest", "--help", "F11", "Alt+Enter"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// The word after "--report" is taken as the file unless it is another option, so "--report --help"
// keeps the default name and ends as help. A lone "-" counts as a file although it starts with a
// dash, and a second plain word is wrong.
TEST(Options, ReportTakesAnOptionalFile) {
  struct Case {
    std::vector<std::string> args;
    OptionsAction action;
    std::string file;
  } cases[] = {
      {{"--report"}, OPTIONS_REPORT, "kalmio-report.html"},
      {{"--report", "week.html"}, OPTIONS_REPORT, "week.html"},
      {{"--report", "-"}, OPTIONS_REPORT, "-"},
      {{"--window", "--report", "--help"}, OPTIONS_HELP, "kalmio-report.html"},
      {{"--report", "week.html", "extra"}, OPTIONS_WRONG, "week.html"},
      {{"--open-report"}, OPTIONS_OPEN_REPORT, ""},
  };
  for (const Case &c : cases) {
    std::vector<std::string> args = c.args;
    Options o = parse(args);
    EXPECT_EQ(o.action, c.action) << testing::PrintToString(c.args);
    EXPECT_EQ(o.report_file ? o.report_file : "", c.file) << testing::PrintToString(c.args);
  }
  std::string usage = OPTIONS_USAGE;
  for (const char *option : {"--report", "--open-report"}) EXPECT_NE(usage.find(option), std::string::npos);
}

}  // namespace
