#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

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
  std::filesystem::permissions(
      real, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::create_symlink(real, dir.path() / "link.ard");
  AtomicFile file((dir.path() / "link.ard").string());
  ASSERT_TRUE(file.Create() && file.Write("new") && file.Commit());
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.ard"));
  EXPECT_EQ(dir.Read("real.ard"), "new");
  EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(AtomicFileTest, TemporariesOfKilledWritersGoAtTheNextWrite) {
  testing::TempDir dir;
  const pid_t gone = fork();
  if (gone == 0) {
    _exit(0);
  }
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const std::string dead = ".a.ard.tmp" + std::to_string(gone);
  const std::set<std::string> kept = {
      ".a.ard.tmp" + std::to_string(getpid()) + "-9",  // a writer that still runs
      ".b.ard.tmp" + std::to_string(gone) + "-0",      // another file's
      dead,
      ".a.ard.tmpx-0",
      dead.substr(1) + "-0",
  };
  for (const std::string& name : kept) {
    dir.Write(name, "left");
  }
  dir.Write(dead + "-0", "left");
  dir.Write(dead + "-3.old", "left");
  AtomicFile file((dir.path() / "a.ard").string());
  ASSERT_TRUE(file.Create() && file.Write("new") && file.Commit());
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  names.erase("a.ard");
  EXPECT_EQ(names, kept);
}

TEST(AtomicFileTest, UnwritableDirectoryFailsToCreate) {
  testing::TempDir dir;
  AtomicFile file((dir.path() / "missing" / "a.ard").string());
  EXPECT_FALSE(file.Create());
  EXPECT_FALSE(file.Commit());
}

using Mode = OutputFile::Mode;

TEST(OutputFileTest, CreatesEmptiesAndAppends) {
  testing::TempDir dir;
  const std::string name = (dir.path() / "dump.txt").string();
  OutputFile created;
  ASSERT_TRUE(created.Open(name, Mode::kOverwrite) && created.Write("one\r\n"));
  ASSERT_TRUE(created.Close());
  OutputFile appended;
  ASSERT_TRUE(appended.Open(name, Mode::kAppend) && appended.Write("two\r\n"));
  ASSERT_TRUE(appended.Close());
  EXPECT_EQ(dir.Read("dump.txt"), "one\r\ntwo\r\n");
  OutputFile emptied;
  ASSERT_TRUE(emptied.Open(name, Mode::kOverwrite) && emptied.Close());
  EXPECT_EQ(dir.Read("dump.txt"), "");
  EXPECT_FALSE(emptied.Close());  // nothing open
  OutputFile nowhere;
  EXPECT_FALSE(nowhere.Open((dir.path() / "missing" / "dump.txt").string(), Mode::kOverwrite));
  EXPECT_FALSE(nowhere.Write("x"));
}

TEST(OutputFileTest, AppendingCutsAtTheFirstEndMarkOfTheLast128Bytes) {
  const std::string far(200, 'a');
  struct Case {
    std::string old_text, expected;
  } cases[] = {
      {"old\x1a", "old"},
      {"old\x1a\x1a junk\x1a", "old"},
      {"\x1a" + far, "\x1a" + far},                 // too far from the end
      {far + "\x1a" + std::string(127, 'b'), far},  // the first of the last 128 bytes
      {far + "\x1a" + std::string(128, 'b'), far + "\x1a" + std::string(128, 'b')},
      {"", ""},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    dir.Write("dump.txt", c.old_text);
    OutputFile file;
    ASSERT_TRUE(file.Open((dir.path() / "dump.txt").string(), Mode::kAppend));
    ASSERT_TRUE(file.Write("new") && file.Close());
    EXPECT_EQ(dir.Read("dump.txt"), c.expected + "new") << c.old_text.size();
  }
}

TEST(OutputFileTest, FaultsFailTheOpeningOrKeepWhatWasWritten) {
  testing::TempDir dir;
  const std::string name = (dir.path() / "dump.txt").string();
  OutputFile refused({Point::kCreate, -1});
  EXPECT_FALSE(refused.Open(name, Mode::kOverwrite));
  EXPECT_FALSE(refused.OpenPipe({"true"}));
  EXPECT_FALSE(std::filesystem::exists(name));
  OutputFile broken({Point::kWrite, -1});
  ASSERT_TRUE(broken.Open(name, Mode::kOverwrite));
  EXPECT_FALSE(broken.Write("x"));
  OutputFile full({Point::kNone, 5});
  ASSERT_TRUE(full.Open(name, Mode::kOverwrite));
  EXPECT_TRUE(full.Write("abc"));
  EXPECT_FALSE(full.Write("defg"));
  EXPECT_FALSE(full.Write("h"));
  EXPECT_TRUE(full.Close());
  EXPECT_EQ(dir.Read("dump.txt"), "abcde");
}

TEST(OutputFileTest, APipeFeedsTheProgramWithoutAShell) {
  testing::TempDir dir;
  const std::string received = (dir.path() / "received file").string();
  OutputFile pipe;
  // Each word reaches the program as it is, the blank in the name included.
  ASSERT_TRUE(pipe.OpenPipe({"sh", "-c", "cat > \"$0\"", received}));
  ASSERT_TRUE(pipe.Write("line 1\r\n") && pipe.Write("line 2\r\n"));
  EXPECT_TRUE(pipe.Close());
  EXPECT_EQ(dir.Read("received file"), "line 1\r\nline 2\r\n");

  OutputFile missing;
  EXPECT_FALSE(missing.OpenPipe({"velmorax-no-such-program"}));
}

TEST(OutputFileTest, AProgramThatEndsEarlyFailsTheWriteOrTheClose) {
  OutputFile failing;
  ASSERT_TRUE(failing.OpenPipe({"false"}));
  EXPECT_FALSE(failing.Close());
  // Far more than a pipe holds, so the writes meet the ended program; no SIGPIPE ends the test.
  OutputFile ended;
  ASSERT_TRUE(ended.OpenPipe({"true"}));
  const std::string block(1 << 16, 'x');
  bool written = true;
  for (int i = 0; i < 64 && written; ++i) {
    written = ended.Write(block);
  }
  EXPECT_FALSE(written);
  ended.Close();
}

}  // namespace
}  // namespace velmorax
