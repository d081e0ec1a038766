// Desktop entries: quoting of the program path, the entries' keys and the
// per-install names.
#include <gtest/gtest.h>

#include "installer/shortcuts.h"

// Quotes the whole path, so a space needs nothing more, while a double quote, dollar sign,
// backtick or backslash inside gets a backslash in front. A percent sign is doubled, because a
// single one starts a field code in an Exec value, and that command also runs through env.
TEST(DesktopExec, QuotesReservedCharacters) {
  const struct {
    const char *program, *command;
  } cases[] = {
      {"/home/ann/Games/Kalmio/bin/kalmio", "\"/home/ann/Games/Kalmio/bin/kalmio\""},
      {"/home/ann/My Games/bin/kalmio", "\"/home/ann/My Games/bin/kalmio\""},
      {"/g/\"q\"/$HOME/`x`/k", "\"/g/\\\"q\\\"/\\$HOME/\\`x\\`/k\""},
      {"/g/back\\slash/k", "\"/g/back\\\\slash/k\""},
      {"/g/100%/k", "env \"/g/100%%/k\""},
  };
  for (const auto &c : cases) EXPECT_EQ(desktop_exec_command(c.program), c.command) << c.program;
}

TEST(DesktopEntry, GameEntryRunsTheProgramFromItsFolderWithAReportAction) {
  std::string text = game_entry_text("/g/a\\b");
  // Searching backwards from position 0 can match only at the very start, so nothing may come
  // before the group header.
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
  // The Exec value is a string too, so the argument's backslashes double again.
  EXPECT_NE(text.find("\nExec=\"/g/a\\\\\\\\b/bin/kalmio\"\n"), std::string::npos) << text;
  // Path is a plain string rather than a command line, so its backslash is escaped once: one
  // becomes two here, against four in Exec.
  EXPECT_NE(text.find("\nPath=/g/a\\\\b/bin\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=/g/a\\\\b/res/kalmio-256.png\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nStartupWMClass=kalmio\n"), std::string::npos);
  EXPECT_NE(text.find("\nActions=report;\n\n[Desktop Action report]\nName=Progress report\n"
                      "Exec=\"/g/a\\\\\\\\b/bin/kalmio\" --open-report\n"),
            std::string::npos)
      << text;
  EXPECT_NE(uninstall_entry_text("/g").find("\nCategories=Settings;PackageManager;\n"), std::string::npos);
}

TEST(DesktopEntry, NamesCarryAStableIdOfTheInstallFolder) {
  const std::string a = install_id("/home/ann/Games/Kalmio");
  EXPECT_EQ(a.size(), 8u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(install_id("/home/ann/Games/Kalmio"), a);
  // Folders one character apart must get different ids, or the entries of two installs would share
  // file names.
  EXPECT_NE(install_id("/home/ann/Games/Kalmio2"), a);
  EXPECT_EQ(game_entry_name(a), "kalmio-" + a + ".desktop");
  EXPECT_EQ(uninstall_entry_name(a), "kalmio-" + a + "-uninstall.desktop");
}
