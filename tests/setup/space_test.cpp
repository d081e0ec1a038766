// The free-space line and its rule.
#include <gtest/gtest.h>

#include "installer/install.h"
#include "installer/space.h"

TEST(SpaceLine, ExactlyTheNeededMegabytesIsEnough) {
  SpaceCheck enough = space_line("/home", 40, 40);
  EXPECT_TRUE(enough.ok);
  EXPECT_EQ(enough.line, "Disk /home 40MB Free (OK)");
  SpaceCheck short_one = space_line("/home", 39, 40);
  EXPECT_FALSE(short_one.ok);
  EXPECT_EQ(short_one.line, "Disk /home 39MB Free (Not enough space - 40 MB needed)");
  // With nothing free the text is empty rather than "0MB Free", so callers must look at ok and not
  // only at the line.
  SpaceCheck none = space_line("/home", 0, 40);
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.line, "");
}

TEST(SpaceLine, NeededMegabytesRoundUp) {
  EXPECT_EQ(megabytes_needed(0), 0u);
  EXPECT_EQ(megabytes_needed(1), 1u);
  EXPECT_EQ(megabytes_needed(1 << 20), 1u);
  // One byte over a megabyte, 1048577 bytes, already needs 2 MB; rounding down would accept a disk
  // that is one byte short.
  EXPECT_EQ(megabytes_needed((1 << 20) + 1), 2u);
}

TEST(SpaceCheck, RelativeOrHomePathsAndMissingFolders) {
  InstallSource source{"", 1 << 20, {"/tmp", "/tmp/Desktop", "/tmp/menu"}};
  EXPECT_EQ(install_space_check("Games/Kalmio", source).line, "");
  EXPECT_FALSE(install_space_check("Games/Kalmio", source).ok);
  EXPECT_EQ(install_space_check("", source).line, "");
  // A folder that does not exist yet is measured on its nearest existing ancestor.
  SpaceCheck missing = install_space_check("~/no/such/folder/Kalmio", source);
  SpaceCheck tmp = install_space_check("/tmp", source);
  EXPECT_EQ(missing.line.substr(0, 5), "Disk ");
  // Searching from index 5 skips the space in "Disk ", so the cut falls after the mount point. The
  // free amounts are left out because they can change between the two calls.
  EXPECT_EQ(missing.line.substr(0, missing.line.find(' ', 5)), tmp.line.substr(0, tmp.line.find(' ', 5)));
  EXPECT_EQ(mount_point_of("/proc/self"), "/proc");
}
