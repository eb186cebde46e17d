// The built program killed at random moments while it writes its files, and two of it reading
// one document at once: whatever happens, each file the program keeps is whole.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "document/line_access_check.h"
#include "terminal_checks.h"
#include "testing/temp_dir.h"
#include "tmux_session.h"

namespace velmorax::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKillRuns = 30;
// The status line of the viewer, shown once the document is open.
constexpr const char* kViewerShown = "LINE =";
constexpr const char* kCautionShown = "IMPORTANT CAUTION";

// Whether a process has ended: gone, or a zombie that nobody has waited for yet.
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) {
    return true;
  }
  const std::size_t state = line.rfind(") ");
  return state != std::string::npos && state + 2 < line.size() && line[state + 2] == 'Z';
}

// The command name of a process, empty when it is gone.
std::string NameOf(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// About size bytes of lines of every length up to 99, with CR LF, LF and CR line ends.
std::string GeneratedDocument(std::size_t size) {
  std::string block;
  const char* const ends[] = {"\r\n", "\n", "\r\n", "\r"};
  for (int n = 0; block.size() < (std::size_t{1} << 20); ++n) {
    block += "Line " + std::to_string(n) + " " +
             std::string(n % 90, static_cast<char>('a' + n % 26)) + ends[n % 4];
  }
  std::string text;
  text.reserve(size + block.size());
  while (text.size() < size) {
    text += block;
  }
  return text;
}

class KillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (VelmoraxBinary().empty() || !TmuxSession::Available()) {
      GTEST_SKIP() << "needs VELMORAX_BINARY and tmux";
    }
  }

  std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }

  // The temporary files in the directory. A kill in mid-write leaves the writer's; the next
  // write of that file removes them, so they never pile up.
  int Temporaries() const {
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path())) {
      count += entry.path().filename().string().starts_with(".") ? 1 : 0;
    }
    return count;
  }

  // A moment, uniformly drawn, up to limit from now.
  void SleepUpTo(Clock::duration limit) {
    std::uniform_int_distribution<std::int64_t> moment(0, limit.count());
    std::this_thread::sleep_for(Clock::duration(moment(random_)));
  }

  TempDir dir_;
  std::mt19937 random_{std::random_device{}()};
};

TEST_F(KillTest, KilledWhileIndexingLeavesNoIndexTheOldOneOrAWholeOne) {
  dir_.Write("BIG.TXT", GeneratedDocument(std::size_t{100} << 20));
  // A fresh build, timed from the start to the viewer: the shorter of two, since the first
  // also pays for a cold start, and kills drawn from a span much longer than the build would
  // mostly come after it.
  std::string whole;
  Clock::duration build_time = Clock::duration::max();
  for (int timing = 0; timing < 2; ++timing) {
    fs::remove(Path("BIG.ARI"));
    const Clock::time_point start = Clock::now();
    TmuxSession session(dir_.path(), {VelmoraxBinary(), "BIG.TXT"});
    ASSERT_TRUE(
        session.WaitUntil([&] { return session.Shows(kViewerShown); }, std::chrono::seconds(60)));
    build_time = std::min(build_time, Clock::now() - start);
    session.SendKeys({"C-p", "Y", "x"});  // leave without saving
    ASSERT_EQ(session.WaitForExit(), 0);
    whole = dir_.Read("BIG.ARI");
  }
  ASSERT_GT(whole.size(), 4u);
  // An index of other lines, older than the document, which a start must rebuild.
  const std::string old_index = whole.substr(0, 4000);
  std::map<std::string, int> found;
  int left_behind = 0;
  for (int run = 0; run < kKillRuns; ++run) {
    fs::remove(Path("BIG.ARI"));
    const bool had_index = run % 2 == 1;
    if (had_index) {
      dir_.Write("BIG.ARI", old_index);
      fs::last_write_time(Path("BIG.ARI"),
                          fs::last_write_time(Path("BIG.TXT")) - std::chrono::hours(1));
    }
    TmuxSession session(dir_.path(), {VelmoraxBinary(), "BIG.TXT"});
    // Kills come at moments drawn from the build; the last once the viewer shows, so that a
    // whole index is tried however much slower than the timed build the machine runs now.
    if (run == kKillRuns - 1) {
      ASSERT_TRUE(
          session.WaitUntil([&] { return session.Shows(kViewerShown); }, std::chrono::seconds(60)));
    } else {
      SleepUpTo(build_time * 13 / 10);
    }
    // Under load the kill may come before the shell around the program has started it, and
    // would then end the shell, which records no exit status.
    ASSERT_TRUE(session.WaitUntil([&] { return NameOf(session.ProgramPid()) == "velmorax"; }));
    session.SignalProgram(SIGKILL);
    ASSERT_TRUE(session.WaitForExit().has_value());
    const bool exists = fs::exists(Path("BIG.ARI"));
    const std::string index = exists ? dir_.Read("BIG.ARI") : "";
    const std::string kind = !exists              ? "absent"
                             : index == whole     ? "whole"
                             : index == old_index ? "old"
                                                  : "damaged";
    EXPECT_NE(kind, "damaged") << "run " << run << ": an index of " << index.size() << " bytes";
    EXPECT_TRUE(had_index || kind != "old");
    ++found[kind];
    // A temporary index, and the old one stepped aside for it.
    EXPECT_LE(Temporaries(), 2);
    left_behind += Temporaries() > 0 ? 1 : 0;
  }
  std::cout << "index after " << kKillRuns << " kills: " << found["whole"] << " whole, "
            << found["old"] << " old, " << found["absent"] << " absent; temporary files after "
            << left_behind << " of them\n";
  // The moments fell in the build and after it.
  EXPECT_GT(found["whole"], 0);
  EXPECT_GT(found["old"] + found["absent"], 0);
  // Whatever a kill left, the next start reads the document; a build clears what is left.
  fs::remove(Path("BIG.ARI"));
  TmuxSession session(dir_.path(), {VelmoraxBinary(), "BIG.TXT"});
  ASSERT_TRUE(
      session.WaitUntil([&] { return session.Shows(kViewerShown); }, std::chrono::seconds(60)));
  session.SendKeys({"C-p", "Y", "x"});
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(dir_.Read("BIG.ARI") == whole);
  EXPECT_EQ(Temporaries(), 0);
  fs::remove(Path("BIG.TXT"));
}

// The largest annotation file: 500 chapter stops and 500 keywords.
std::string FullAnnotations() {
  std::string text = "500/500/1/15/1/14\r\n";
  for (int k = 1; k <= 500; ++k) {
    text += "CHAPTER " + std::to_string(k) + std::string(28, 'T') + "/" + std::to_string(k * 9) +
            "\r\n";
  }
  for (int k = 1; k <= 500; ++k) {
    text += "KEYWORD " + std::to_string(1000 + k) + std::string(28, 'K') + "\r\n";
  }
  return text + "Page/70\r\n/-1\r\n";
}

// Tells when files appear in a directory: created, or renamed into it.
class DirectoryWatch {
 public:
  explicit DirectoryWatch(const fs::path& dir) : fd_(inotify_init1(IN_CLOEXEC)) {
    inotify_add_watch(fd_, dir.c_str(), IN_CREATE | IN_MOVED_TO);
  }
  ~DirectoryWatch() { close(fd_); }
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  // Waits for a file whose name starts with prefix; false when none came in time.
  bool WaitFor(std::string_view prefix, std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
      for (; next_ < end_; next_ += sizeof(inotify_event) + Event().len) {
        const std::string_view name = Event().len > 0 ? Event().name : "";
        if (name.starts_with(prefix)) {
          next_ += sizeof(inotify_event) + Event().len;
          return true;
        }
      }
      pollfd ready{fd_, POLLIN, 0};
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
        return false;
      }
      const ssize_t n = read(fd_, buffer_, sizeof buffer_);
      next_ = 0;
      end_ = n > 0 ? static_cast<std::size_t>(n) : 0;
    }
  }

 private:
  const inotify_event& Event() const {
    return *reinterpret_cast<const inotify_event*>(buffer_ + next_);
  }

  int fd_;
  alignas(inotify_event) char buffer_[4096];
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

TEST_F(KillTest, KilledWhileSavingLeavesTheOldOrTheNewAnnotations) {
  dir_.Write("GUIDE.TXT", GeneratedDocument(std::size_t{1} << 20));
  const std::string old_file = FullAnnotations();
  auto start_and_move = [&](TmuxSession& session) {
    ASSERT_TRUE(session.WaitForText(kViewerShown));
    session.SendKeys({"Down", "Down", "Down"});
    ASSERT_TRUE(session.WaitForText("LINE = 4 "));
  };
  // A whole run, timed from the temporary file's creation to its rename over the old file.
  std::string new_file;
  Clock::duration save_time;
  {
    dir_.Write("GUIDE.ARD", old_file);
    TmuxSession session(dir_.path(), {VelmoraxBinary(), "GUIDE.TXT"});
    start_and_move(session);
    DirectoryWatch watch(dir_.path());
    session.SendKeys({"M-x"});
    ASSERT_TRUE(watch.WaitFor(".GUIDE.ARD.tmp", TmuxSession::kPatience));
    const Clock::time_point created = Clock::now();
    ASSERT_TRUE(watch.WaitFor("GUIDE.ARD", TmuxSession::kPatience));
    save_time = Clock::now() - created;
    ASSERT_TRUE(session.WaitForText(kCautionShown));
    session.SendKeys({"x"});
    ASSERT_EQ(session.WaitForExit(), 0);
    new_file = dir_.Read("GUIDE.ARD");
  }
  ASSERT_NE(new_file, old_file);
  ASSERT_EQ(new_file.substr(0, 12), "500/500/4/15");
  // Each kill comes at a moment drawn from the save and as long again after it.
  std::map<std::string, int> found;
  int left_behind = 0;
  for (int run = 0; run < kKillRuns; ++run) {
    dir_.Write("GUIDE.ARD", old_file);
    TmuxSession session(dir_.path(), {VelmoraxBinary(), "GUIDE.TXT"});
    start_and_move(session);
    const pid_t program = session.ProgramPid();
    DirectoryWatch watch(dir_.path());
    std::thread quit([&session] { session.SendKeys({"M-x"}); });
    const bool saving = watch.WaitFor(".GUIDE.ARD.tmp", TmuxSession::kPatience);
    SleepUpTo(save_time * 2);
    kill(program, SIGKILL);
    quit.join();
    ASSERT_TRUE(saving);
    ASSERT_TRUE(session.WaitForExit().has_value());
    const std::string saved = dir_.Read("GUIDE.ARD");
    const std::string kind = saved == new_file ? "new" : saved == old_file ? "old" : "damaged";
    EXPECT_NE(kind, "damaged") << "run " << run << ": a file of " << saved.size() << " bytes";
    ++found[kind];
    EXPECT_LE(Temporaries(), 1);
    left_behind += Temporaries();
  }
  std::cout << "annotations after " << kKillRuns << " kills in a save of "
            << std::chrono::duration<double, std::milli>(save_time).count()
            << " ms: " << found["new"] << " new, " << found["old"] << " old; temporary files after "
            << left_behind << " of them\n";
  // The next save clears what is left.
  TmuxSession session(dir_.path(), {VelmoraxBinary(), "GUIDE.TXT"});
  ASSERT_TRUE(session.WaitForText(kViewerShown));
  session.SendKeys({"M-x", "x"});
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(Temporaries(), 0);
}

TEST_F(KillTest, ClosedTerminalSavesLikeAQuit) {
  dir_.Write("GUIDE.TXT", GeneratedDocument(std::size_t{1} << 20));
  TmuxSession session(dir_.path(), {VelmoraxBinary(), "GUIDE.TXT"});
  ASSERT_TRUE(session.WaitForText(kViewerShown));
  session.SendKeys({"Down", "Down", "Down"});
  ASSERT_TRUE(session.WaitForText("LINE = 4 "));
  const pid_t program = session.ProgramPid();
  session.Close();
  EXPECT_TRUE(session.WaitUntil([program] { return Ended(program); }));
  EXPECT_EQ(dir_.Read("GUIDE.ARD"), "0/0/4/15/1/14\r\n/-1\r\n/-1\r\n");
  EXPECT_EQ(Temporaries(), 0);
}

// Two readers start on a document without an index, build it at the same time, move to lines of
// their own and quit together.
TEST_F(KillTest, TwoReadersAtOnceKeepOneWholeAnnotationFileAndAWholeIndex) {
  const std::string text = GeneratedDocument(std::size_t{32} << 20);
  dir_.Write("GUIDE.TXT", text);
  const std::string whole = IndexOfText(text);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    fs::remove(Path("GUIDE.ARI"));
    fs::remove(Path("GUIDE.ARD"));
    TmuxSession first(dir_.path(), {VelmoraxBinary(), "GUIDE.TXT"});
    TmuxSession second(dir_.path(), {VelmoraxBinary(), "GUIDE.TXT"});
    ASSERT_TRUE(
        first.WaitUntil([&] { return first.Shows(kViewerShown); }, std::chrono::seconds(60)));
    ASSERT_TRUE(
        second.WaitUntil([&] { return second.Shows(kViewerShown); }, std::chrono::seconds(60)));
    first.SendKeys({"Down", "Down"});
    second.SendKeys({"Down", "Down", "Down", "Down", "Down"});
    ASSERT_TRUE(first.WaitForText("LINE = 3 "));
    ASSERT_TRUE(second.WaitForText("LINE = 6 "));
    first.SendKeys({"M-x", "x"});
    second.SendKeys({"M-x", "x"});
    EXPECT_EQ(first.WaitForExit(), 0);
    EXPECT_EQ(second.WaitForExit(), 0);
    const std::string saved = dir_.Read("GUIDE.ARD");
    EXPECT_TRUE(saved == "0/0/3/15/1/14\r\n/-1\r\n/-1\r\n" ||
                saved == "0/0/6/15/1/14\r\n/-1\r\n/-1\r\n")
        << saved;
    EXPECT_TRUE(dir_.Read("GUIDE.ARI") == whole);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), {}), 3);
  }
}

}  // namespace
}  // namespace velmorax::testing
