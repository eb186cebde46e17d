// The built program as a hostile local user, or a careless one, would try it: links planted in
// root's way, signals that end it outright during a copy of standard input, a print spooler that
// never reads.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "terminal_checks.h"
#include "testing/guarded_run.h"
#include "testing/temp_dir.h"
#include "tmux_session.h"

namespace velmorax::testing {
namespace {

namespace fs = std::filesystem;

class HostileUseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (VelmoraxBinary().empty() || !TmuxSession::Available()) {
      GTEST_SKIP() << "needs VELMORAX_BINARY and tmux";
    }
  }

  // The program's process below the pane's shell, found by its name: in a pipeline it is one of
  // several children.
  static pid_t ProgramIn(TmuxSession& session) {
    std::vector<pid_t> line = {std::stoi(session.Format("#{pane_pid}"))};
    while (!line.empty()) {
      const pid_t pid = line.back();
      line.pop_back();
      std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
      std::string name;
      if (std::getline(comm, name) && name == "velmorax") {
        return pid;
      }
      std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                             "/children");
      for (pid_t child; children >> child;) {
        line.push_back(child);
      }
    }
    return -1;
  }

  static std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  TempDir dir_;
};

// Signals that end the program at once, while it copies an endless pipe: the copy goes with it.
TEST_F(HostileUseTest, ASignalDuringTheCopyOfStandardInputLeavesNoCopy) {
  const fs::path cache = dir_.path() / "cache";
  for (const int s : {SIGUSR1, SIGUSR2, SIGALRM, SIGQUIT}) {
    SCOPED_TRACE(strsignal(s));
    TmuxSession session(dir_.path(), {"/bin/sh", "-c", "yes | XDG_CACHE_HOME=\"$1\" \"$2\"", "sh",
                                      cache.string(), VelmoraxBinary()});
    ASSERT_TRUE(session.WaitForText("Please wait... reading standard input"));
    ASSERT_TRUE(session.WaitUntil([&] { return Entries(cache / "velmorax").size() == 1; }));
    const pid_t program = ProgramIn(session);
    ASSERT_GT(program, 0);
    ASSERT_EQ(kill(program, s), 0);
    EXPECT_EQ(session.WaitForExit(), 128 + s);
    EXPECT_EQ(Entries(cache / "velmorax"), std::vector<std::string>{});
  }
}

// Root reads a document in a folder another user owns, who has put links to root's files at the
// companions' names: root's files stay as they were, the companions go to root's store.
TEST_F(HostileUseTest, AnotherUsersLinksDoNotLeadRootsWrites) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root, to be another user's victim";
  }
  const fs::path shared = dir_.path() / "shared";
  fs::permissions(dir_.path(), fs::perms(0755));
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms(0755));
  ASSERT_EQ(chown(shared.c_str(), kOtherUserId, kOtherUserId), 0);
  dir_.Write("shared/HEALTH.TXT", "First line\nSecond line\nThird line\n");
  const std::string file = "root's file\n";
  const std::string file2 = "root's second file\n";
  dir_.Write("file", file);
  dir_.Write("file2", file2);
  ASSERT_TRUE(AsOtherUser([&] {
    return symlink((dir_.path() / "file").c_str(), (shared / "HEALTH.ARD").c_str()) == 0 &&
           symlink((dir_.path() / "file2").c_str(), (shared / "HEALTH.ARI").c_str()) == 0;
  }));
  const fs::path state = dir_.path() / "state";
  TmuxSession session(shared, {"/usr/bin/env", "XDG_CACHE_HOME=" + (dir_.path() / "cache").string(),
                               "XDG_STATE_HOME=" + state.string(), VelmoraxBinary(), "HEALTH.TXT"});
  ASSERT_TRUE(session.WaitForText("LINE = 1"));
  session.SendKeys({"Down", "M-x"});
  ASSERT_TRUE(session.WaitForText("PRESS ANY KEY"));
  session.SendKeys({"Enter"});
  EXPECT_EQ(session.WaitForExit(), 0);
  ExpectTerminalRestored(session);
  EXPECT_EQ(dir_.Read("file"), file);
  EXPECT_EQ(dir_.Read("file2"), file2);
  EXPECT_TRUE(fs::is_symlink(shared / "HEALTH.ARD"));
  EXPECT_TRUE(fs::is_symlink(shared / "HEALTH.ARI"));
  const std::vector<std::string> stored = Entries(state / "velmorax");
  EXPECT_EQ(std::count_if(stored.begin(), stored.end(),
                          [](const std::string& name) {
                            return name.starts_with("HEALTH-") && name.ends_with(".ARD");
                          }),
            1);
}

// A print spooler that never reads holds the dump's writes: Esc, Ctrl-C and SIGTERM end the dump
// all the same, and the spooler gets SIGTERM and is reaped.
TEST_F(HostileUseTest, AStopEndsADumpToASpoolerThatNeverReads) {
  std::string text;
  for (int n = 1; n <= 100000; ++n) {
    text += "Line " + std::to_string(n) + std::string(70, '.') + "\r\n";
  }
  dir_.Write("BIG.TXT", text);
  fs::create_directory(dir_.path() / "bin");
  const fs::path lp =
      dir_.Write("bin/lp",
                 "#!/bin/sh\ntrap 'kill $!; echo TERM >> \"$(dirname \"$0\")/../ended\"; exit 143' "
                 "TERM\nsleep 1000 & wait\n");
  fs::permissions(lp, fs::perms::owner_all);
  struct Case {
    const char* what;
    std::function<void(TmuxSession&)> stop;
    std::optional<int> status;  // the program's, when the stop ends it
  } cases[] = {
      {"Esc", [](TmuxSession& s) { s.SendKeys({"Escape"}); }, std::nullopt},
      {"Ctrl-C", [](TmuxSession& s) { s.SendKeys({"C-c"}); }, 130},
      {"SIGTERM", [](TmuxSession& s) { kill(ProgramIn(s), SIGTERM); }, 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_.path() / "ended");
    TmuxSession session(
        dir_.path(), {"/usr/bin/env", "PATH=" + (dir_.path() / "bin").string() + ":/usr/bin:/bin",
                      VelmoraxBinary(), "BIG.TXT", "-Q"});
    ASSERT_TRUE(session.WaitForText("LINE = 1"));
    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitForText("VELMORAX:    Go"));
    session.SendKeys({"d", "l", "p"});
    ASSERT_TRUE(session.WaitForText("Please turn on printer"));
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForText("Starting line"));
    session.SendKeys({"1", "Enter"});
    ASSERT_TRUE(session.WaitForText("Finishing line"));
    session.SendKeys({"100000", "Enter"});
    ASSERT_TRUE(session.WaitForText("Writing line"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the pipe is full by now
    ASSERT_TRUE(session.Shows("Writing line"));
    const auto start = std::chrono::steady_clock::now();
    c.stop(session);
    ASSERT_TRUE(session.WaitUntil(
        [&] {
          return c.status ? session.ExitStatus().has_value() : !session.Shows("Writing line");
        },
        std::chrono::seconds(5)));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::cout << c.what << " ended the dump " << took.count() << " ms after it was sent\n";
    // Generous for a loaded machine; the point is that the spooler did not hold the program.
    EXPECT_LT(took.count(), 2000);
    if (!c.status) {
      session.SendKeys({"M-x"});
      ASSERT_TRUE(session.WaitForText("PRESS ANY KEY"));
      session.SendKeys({"Enter"});
    }
    EXPECT_EQ(session.WaitForExit(), c.status.value_or(0));
    ExpectTerminalRestored(session);
    EXPECT_EQ(dir_.Read("ended"), "TERM\n");
  }
}

}  // namespace
}  // namespace velmorax::testing
