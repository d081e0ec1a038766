// The uninstall: the guard against hostile list lines, removal without
// following links, and the flow's messages.
#include <gtest/gtest.h>
#include <unistd.h>

#include "installer/paths.h"
#include "installer/uninstall.h"
#include "tests/setup/fixture.h"

namespace {

class Uninstall : public ::testing::Test {
 protected:
  void SetUp() override {
    home = tmp / "home";
    install = home + "/Games/Kalmio";
    places = {install, home, home + "/Desktop"};
    menu = home + "/.local/share/applications/kalmio";
    write_text(install + "/bin/kalmio", "k", 0755);
    write_text(install + "/res/kalmio-48.png", "png");
    write_text(install + "/data/data.dar", "dar");
    write_text(install + "/data/scores", "scores");
    write_text(install + "/uninstall", "u", 0755);
    write_text(places.desktop + "/Kalmio.desktop", "entry");
    write_text(menu + "/Kalmio.desktop", "entry");
    write_text(home + "/.bashrc", "mine");
    write_text(home + "/Kalmio.desktop", "not on the desktop");
    write_text(tmp / "elsewhere/file", "not ours");
    symlink(home.c_str(), (install + "/homelink").c_str());
  }

  void write_list(const std::string &text) { write_text(install + "/uninstall.txt", text); }

  TempDir tmp;
  std::string home, install, menu;
  RemovalPlaces places;
  RecordingUi ui;
};

}  // namespace

TEST_F(Uninstall, GuardRefusesHostileLines) {
  const std::string refused[] = {
      "/",
      home,
      home + "/",
      tmp.path(),
      "/home",
      "../x",
      "bin",
      install + "/../../../.bashrc",
      install + "/./bin",
      install + "/homelink/.bashrc",
      tmp / "elsewhere/file",
      tmp / "elsewhere",
      install,
      install + "/" + std::string(5000, 'a'),
      install + "/bin\x01",
      home + "/Kalmio.desktop",
      places.desktop + "/Other.desktop",
      home + "/.local/share/kalmio",
  };
  for (const std::string &line : refused) EXPECT_EQ(removal_target(line, places), "") << line.substr(0, 200);
  const std::string allowed[] = {install + "/res", install + "/data/data.dar", install + "/bin",
                                 install + "/homelink", places.desktop + "/Kalmio.desktop", menu,
                                 install + "//bin/"};
  for (const std::string &line : allowed) EXPECT_NE(removal_target(line, places), "") << line;
  EXPECT_EQ(removal_target(install + "//bin/", places), install + "/bin");
}

TEST_F(Uninstall, NothingWhenTheInstallFolderIsHomeOrAbove) {
  for (const std::string &folder : {home, tmp.path(), std::string("/")}) {
    RemovalPlaces wide{folder, home, places.desktop};
    EXPECT_EQ(removal_target(install + "/bin", wide), "") << folder;
  }
}

TEST_F(Uninstall, RemovesWholeFoldersWithoutFollowingLinks) {
  write_text(install + "/bin/deeper/still/file", "x");
  symlink(home.c_str(), (install + "/bin/deeper/home").c_str());
  remove_tree(install + "/bin");
  remove_tree(install + "/homelink");
  EXPECT_FALSE(exists(install + "/bin"));
  EXPECT_FALSE(exists(install + "/homelink"));
  EXPECT_EQ(read_text(home + "/.bashrc"), "mine");
}

TEST_F(Uninstall, RemovesTheListedItemsAndNamesRefusedLines) {
  write_list(install + "/res\n" + install + "/data/data.dar\n" + install + "/bin\n" + places.desktop +
             "/Kalmio.desktop\n" + menu + "\n" + home + "\n" + install + "/homelink/.bashrc\n");
  uninstall_run(places, ui);
  for (const char *gone : {"/res", "/data/data.dar", "/bin"}) EXPECT_FALSE(exists(install + gone)) << gone;
  EXPECT_FALSE(exists(places.desktop + "/Kalmio.desktop"));
  EXPECT_FALSE(exists(menu));
  for (const char *kept : {"/data/scores", "/uninstall", "/uninstall.txt"}) EXPECT_TRUE(exists(install + kept));
  EXPECT_EQ(read_text(home + "/.bashrc"), "mine");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0], uninstall_closing_message({home, install + "/homelink/.bashrc"}));
  EXPECT_EQ(ui.messages[0].rfind(UNINSTALL_COMPLETE_MESSAGE, 0), 0u);
  EXPECT_NE(ui.messages[0].find("\n" + home + "\n"), std::string::npos);

  // A second run finds nothing left to remove and still completes.
  ui.messages.clear();
  write_list(install + "/res\n" + install + "/data/data.dar\n" + install + "/bin\n");
  uninstall_run(places, ui);
  EXPECT_EQ(ui.messages, std::vector<std::string>{UNINSTALL_COMPLETE_MESSAGE});
  EXPECT_TRUE(exists(install + "/data/scores"));
}

TEST_F(Uninstall, NoListRemovesNothing) {
  uninstall_run(places, ui);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Couldn't open uninstall info file."});
  EXPECT_TRUE(exists(install + "/bin/kalmio"));
  write_list("");
  ui.messages.clear();
  uninstall_run(places, ui);
  EXPECT_EQ(ui.messages, std::vector<std::string>{UNINSTALL_COMPLETE_MESSAGE});
}
