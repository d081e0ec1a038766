// Desktop entries: quoting of the program path and the entry's keys.
#include <gtest/gtest.h>

#include "installer/shortcuts.h"

TEST(DesktopExec, QuotesReservedCharacters) {
  const struct {
    const char *program, *argument;
  } cases[] = {
      {"/home/ann/Games/Kalmio/bin/kalmio", "\"/home/ann/Games/Kalmio/bin/kalmio\""},
      {"/home/ann/My Games/bin/kalmio", "\"/home/ann/My Games/bin/kalmio\""},
      {"/g/\"q\"/$HOME/`x`/k", "\"/g/\\\"q\\\"/\\$HOME/\\`x\\`/k\""},
      {"/g/back\\slash/k", "\"/g/back\\\\slash/k\""},
      {"/g/100%/k", "\"/g/100%%/k\""},
  };
  for (const auto &c : cases) EXPECT_EQ(desktop_exec_argument(c.program), c.argument) << c.program;
}

TEST(DesktopEntry, RunsTheProgramFromItsFolder) {
  std::string text = desktop_entry_text({"Kalmio", "Arithmetic puzzles", "/g/a\\b/bin/kalmio", "/g/a\\b/bin",
                                         "/g/a\\b/res/kalmio-256.png"});
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
  // The Exec value is a string too, so the argument's backslashes double again.
  EXPECT_NE(text.find("\nExec=\"/g/a\\\\\\\\b/bin/kalmio\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nPath=/g/a\\\\b/bin\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=/g/a\\\\b/res/kalmio-256.png\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nCategories=Education;Math;Game;KidsGame;LogicGame;\n"), std::string::npos);
}
