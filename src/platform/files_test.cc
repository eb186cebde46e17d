#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/temp_dir.h"

namespace velmorax {
namespace {

using Point = FileFaults::Point;

TEST(AtomicFileTest, CommitReplacesTheTarget) {
  testing::TempDir dir;
  dir.Write("a.ard", "old");
  AtomicFile file((dir.path() / "a.ard").string());
  ASSERT_TRUE(file.Create());
  ASSERT_TRUE(file.Write("new "));
  ASSERT_TRUE(file.Write("contents"));
  EXPECT_EQ(dir.Read("a.ard"), "old");  // not visible before the commit
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(dir.Read("a.ard"), "new contents");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicFileTest, EveryFaultKeepsTheOldFileAndLeavesNoTemporary) {
  struct Case {
    FileFaults faults;
    const char* name;
  } cases[] = {
      {{Point::kCreate, -1}, "create"}, {{Point::kWrite, -1}, "write"},
      {{Point::kSync, -1}, "fsync"},    {{Point::kRename, -1}, "rename"},
      {{Point::kNone, 5}, "full disk"},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    dir.Write("a.ard", "old");
    {
      AtomicFile file((dir.path() / "a.ard").string(), c.faults);
      bool ok = file.Create() && file.Write("new contents") && file.Commit();
      EXPECT_FALSE(ok) << c.name;
    }
    EXPECT_EQ(dir.Read("a.ard"), "old") << c.name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << c.name;
  }
}

TEST(AtomicFileTest, ReplacesTheFileALinkPointsAtAndKeepsItsPermissions) {
  testing::TempDir dir;
  std::filesystem::path real = dir.Write("real.ard", "old");
  std::filesystem::permissions(real, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write);
  std::filesystem::create_symlink(real, dir.path() / "link.ard");
  AtomicFile file((dir.path() / "link.ard").string());
  ASSERT_TRUE(file.Create() && file.Write("new") && file.Commit());
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.ard"));
  EXPECT_EQ(dir.Read("real.ard"), "new");
  EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(AtomicFileTest, UnwritableDirectoryFailsToCreate) {
  testing::TempDir dir;
  AtomicFile file((dir.path() / "missing" / "a.ard").string());
  EXPECT_FALSE(file.Create());
  EXPECT_FALSE(file.Commit());
}

}  // namespace
}  // namespace velmorax
