// Install folder rules: what a typed folder means, the Browse rule, the
// creation of nested folders and the folders setup refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include "installer/paths.h"
#include "tests/setup/fixture.h"

// An empty result means the text is no usable folder. "~" counts only alone or before a slash, so
// "~ann" is refused, as are relative paths and control characters. Dots and doubled slashes are
// resolved although none of these folders need exist.
TEST(FolderFromText, AbsoluteAndHomePathsOnly) {
  const std::string home = "/home/ann";
  const struct {
    const char *text, *folder;
  } cases[] = {
      {"~/Games/Kalmio", "/home/ann/Games/Kalmio"},
      {"~", "/home/ann"},
      {"/opt/My Games/Kalmio/", "/opt/My Games/Kalmio"},
      {"/a//b/./c", "/a/b/c"},
      {"/a/b/../c", "/a/c"},
      {"/Games/KALMIO", "/Games/KALMIO"},
      {"Games/Kalmio", ""},
      {"./Kalmio", ""},
      {"~ann/Games", ""},
      {"", ""},
      {"/a/b\tc", ""},
      {"/a/b\nc", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(folder_from_text(c.text, home), c.folder) << c.text;
}

TEST(FolderAfterBrowse, AppendsKalmioAndKeepsCase) {
  EXPECT_EQ(folder_after_browse("/home/Ann/Games"), "/home/Ann/Games/Kalmio");
  // The root and a trailing slash must not lead to a doubled slash before Kalmio.
  EXPECT_EQ(folder_after_browse("/"), "/Kalmio");
  EXPECT_EQ(folder_after_browse("/media/USB/"), "/media/USB/Kalmio");
}

TEST(FolderCreate, MakesEveryMissingLevel) {
  TempDir tmp;
  ASSERT_TRUE(folder_create(tmp / "a/b/c"));
  EXPECT_TRUE(path_is_directory(tmp / "a/b/c"));
  EXPECT_TRUE(folder_create(tmp / "a/b/c")) << "an existing folder is fine";
  write_text(tmp / "file", "x");
  EXPECT_FALSE(folder_create(tmp / "file/sub")) << "a file in the way";
}

TEST(FolderRefusal, RootHomeAboveHomeAndTheMedium) {
  TempDir tmp;
  const std::string home = tmp / "home/ann", medium = tmp / "medium";
  folder_create(home);
  folder_create(medium);
  // The same folder as home under another name, so comparing the text alone would let it through.
  ASSERT_EQ(symlink(home.c_str(), (tmp / "home-link").c_str()), 0);
  // The last one does not exist yet; a folder inside the medium is refused all the same.
  for (const std::string &refused : {std::string("/"), home, tmp / "home", tmp.path(), tmp / "home-link", medium,
                                     medium + "/sub/Kalmio"})
    EXPECT_NE(folder_refusal(refused, home, medium), "") << refused;
  // Home itself is refused, but a folder directly below it is fine.
  for (const std::string &fine : {home + "/Games/Kalmio", tmp / "games/Kalmio", home + "/Kalmio"})
    EXPECT_EQ(folder_refusal(fine, home, medium), "") << fine;
}
