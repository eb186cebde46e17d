// Whole runs in which writing a file fails at each point the file layer can fail: whatever
// happens, the old file stays whole, no temporary is left behind, and the reader is told what the
// program says about that file (or nothing, where it says nothing).

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "document/index_fixture.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "testing/fixture_document.h"
#include "testing/scripted_run.h"

namespace velmorax {
namespace {

namespace fs = std::filesystem;
using Point = FileFaults::Point;
using Names = std::set<std::string>;

constexpr std::uint8_t kAltX = scan::AltLetter('x');
constexpr std::uint8_t kDown = 0x50;

struct Fault {
  FileFaults faults;
  bool fails;  // false for a byte limit the file fits in
};

std::string Describe(const FileFaults& faults) {
  static const char* const kPoints[] = {"none", "create", "write", "fsync", "rename"};
  return std::string(kPoints[static_cast<int>(faults.fail_at)]) + " limit " +
         std::to_string(faults.byte_limit);
}

// Every point, and a full disk after n bytes for the given n (a file of size bytes fits in
// size, not in size - 1).
std::vector<Fault> EveryFault(std::int64_t size, std::vector<std::int64_t> limits) {
  std::vector<Fault> all = {{{Point::kCreate, -1}, true},
                            {{Point::kWrite, -1}, true},
                            {{Point::kSync, -1}, true},
                            {{Point::kRename, -1}, true}};
  limits.insert(limits.end(), {0, 1, size - 1, size, size + 1});
  for (std::int64_t n : limits) {
    all.push_back({{Point::kNone, n}, n < size});
  }
  return all;
}

class FaultInjectionTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return run_.Path(name); }
  Names Entries() const { return run_.Files(); }

  testing::ScriptedRun run_;
};

// A document with so many line ends that its index goes out in more than one write.
std::string DenseDocument(std::vector<std::uint32_t>& offsets) {
  static const char* const kLines[] = {"\n", "\r\n", "\n", "x\r", "ab\n"};
  std::string text;
  offsets = {0};
  for (int n = 0; text.size() < (std::size_t{3} << 19); ++n) {
    text += kLines[n % 5];
    offsets.push_back(static_cast<std::uint32_t>(text.size()));
  }
  return text;
}

TEST_F(FaultInjectionTest, IndexBuildKeepsTheOldIndexOrWritesItWhole) {
  std::vector<std::uint32_t> offsets;
  const std::string text = DenseDocument(offsets);
  const std::string whole_index = IndexBytes(offsets);
  const auto size = static_cast<std::int64_t>(whole_index.size());
  const std::string old_index = IndexBytes({0, 5});
  for (bool had_index : {false, true}) {
    for (const Fault& f : EveryFault(size, {4, 4096, size / 2})) {
      SCOPED_TRACE(Describe(f.faults) + (had_index ? " over an old index" : ""));
      run_.WriteDocument(text);
      fs::remove(Path("GUIDE.ARI"));
      if (had_index) {
        run_.dir().Write("GUIDE.ARI", old_index);
        fs::last_write_time(Path("GUIDE.ARI"),
                            fs::last_write_time(Path("GUIDE.TXT")) - std::chrono::hours(1));
      }
      if (f.fails) {
        run_.keys().Type("ab");  // the two error boxes
      } else {
        run_.keys().Press(kAltX).Type("k");
      }
      run_.set_faults(f.faults);
      const int code = run_.RunDocument().exit_code;
      const std::string shown = run_.Shown();
      const std::size_t cannot_create = shown.find("Could not create index!");
      if (f.fails) {
        EXPECT_EQ(code, 1);
        ASSERT_NE(cannot_create, std::string::npos);
        EXPECT_NE(shown.find("Could not open text file or index file!", cannot_create),
                  std::string::npos);
        // A create that fails is also told in the progress box, with a bell.
        EXPECT_EQ(run_.terminal().bells(), f.faults.fail_at == Point::kCreate ? 3 : 2);
        EXPECT_EQ(run_.Read("GUIDE.ARI"), had_index ? old_index : "");
        EXPECT_EQ(Entries(), (had_index ? Names{"GUIDE.TXT", "GUIDE.ARI"} : Names{"GUIDE.TXT"}));
      } else {
        EXPECT_EQ(code, 0);
        EXPECT_EQ(cannot_create, std::string::npos);
        EXPECT_EQ(run_.terminal().bells(), 0);
        EXPECT_TRUE(run_.Read("GUIDE.ARI") == whole_index);
        EXPECT_EQ(Entries(), (Names{"GUIDE.TXT", "GUIDE.ARI", "GUIDE.ARD"}));
      }
      fs::remove(Path("GUIDE.ARD"));
    }
  }
}

TEST_F(FaultInjectionTest, FailedSaveKeepsTheOldAnnotationsAndSaysSoOnlyAfterwards) {
  run_.WriteDocument(testing::NumberedLines(100));
  run_.keys().Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument().exit_code, 0);  // builds the index
  const std::string index = run_.Read("GUIDE.ARI");
  const std::string old_file = "2/1/1/15/1/14\r\nTwo/2\r\nOne/1\r\nkey/word\r\nPage/5\r\n/-1\r\n";
  for (bool had_file : {false, true}) {
    // One line down from the saved line, or from line 1 without a file.
    const std::string new_file =
        had_file ? "2/1/2/15/1/14\r\nOne/1\r\nTwo/2\r\nkey/word\r\nPage/5\r\n/-1\r\n"
                 : "0/0/2/15/1/14\r\n/-1\r\n/-1\r\n";
    const auto size = static_cast<std::int64_t>(new_file.size());
    for (bool hangup : {false, true}) {
      for (const Fault& f : EveryFault(size, {15, size / 2})) {
        SCOPED_TRACE(Describe(f.faults) + (had_file ? " over an old file" : "") +
                     (hangup ? " at a hangup" : ""));
        fs::remove(Path("GUIDE.ARD"));
        if (had_file) {
          run_.dir().Write("GUIDE.ARD", old_file);
        }
        run_.keys().Press(kDown);
        if (hangup) {
          run_.keys().Hangup(SIGHUP);
        } else {
          run_.keys().Press(kAltX).Type("k");
        }
        run_.set_faults(f.faults);
        const RunResult result = run_.RunDocument();
        EXPECT_EQ(result.exit_code, hangup ? 128 + SIGHUP : (f.fails ? 1 : 0));
        EXPECT_EQ(result.message.empty(), !f.fails);
        EXPECT_EQ(run_.terminal().bells(), 0);
        EXPECT_EQ(run_.Shown().find("Could not"), std::string::npos);
        if (!hangup) {
          EXPECT_NE(run_.Shown().find("CAUTION"), std::string::npos);
        }
        if (f.fails) {
          EXPECT_EQ(run_.Read("GUIDE.ARD"), had_file ? old_file : "");
          EXPECT_EQ(Entries(), (had_file ? Names{"GUIDE.TXT", "GUIDE.ARI", "GUIDE.ARD"}
                                         : Names{"GUIDE.TXT", "GUIDE.ARI"}));
        } else {
          EXPECT_EQ(run_.Read("GUIDE.ARD"), new_file);
          EXPECT_EQ(Entries(), (Names{"GUIDE.TXT", "GUIDE.ARI", "GUIDE.ARD"}));
        }
        EXPECT_TRUE(run_.Read("GUIDE.ARI") == index);
      }
    }
  }
}

// A dump writes in place: the file is created, emptied or appended to as the reader chose, so a
// failure after the opening keeps what was written, and says so.
TEST_F(FaultInjectionTest, FailedDumpKeepsWhatWasThereAndWrittenAndSaysSo) {
  const std::string text = testing::NumberedLines(20000);
  run_.WriteDocument(text);
  run_.keys().Type("\x10Yk");                  // exit without save
  ASSERT_EQ(run_.RunDocument().exit_code, 0);  // builds the index
  const std::string old_dump = "old text\r\n";
  const auto size = static_cast<std::int64_t>(text.size());
  const std::vector<Fault> faults = {
      {{Point::kCreate, -1}, true},     {{Point::kWrite, -1}, true},
      {{Point::kNone, 0}, true},        {{Point::kNone, 1}, true},
      {{Point::kNone, 65536}, true},    {{Point::kNone, size / 2}, true},
      {{Point::kNone, size - 1}, true}, {{Point::kNone, size}, false},
      {{Point::kNone, size + 1}, false}};
  enum class Old { kNone, kAppended, kOverwritten };
  for (Old old : {Old::kNone, Old::kAppended, Old::kOverwritten}) {
    for (const Fault& f : faults) {
      SCOPED_TRACE(Describe(f.faults) + " old file " + std::to_string(static_cast<int>(old)));
      fs::remove(Path("OUT.TXT"));
      if (old != Old::kNone) {
        run_.dir().Write("OUT.TXT", old_dump);
      }
      // All lines to a file: Esc for the bar, Dump, Lines, File, the name, append or overwrite.
      ScriptedTerminal& keys = run_.keys();
      keys.Type(
              "\x1b"
              "dlf")
          .Type(Path("OUT.TXT") + "\r");
      keys.Type(old == Old::kAppended ? "a" : old == Old::kOverwritten ? "o" : "");
      const bool opens = f.faults.fail_at != Point::kCreate;
      if (opens) {
        keys.Type("1\r20000\r").Type(f.fails ? "x" : "");
      } else {
        keys.Type("x\x1b\x1b");  // the error box, then out of the pull-down and the bar
      }
      keys.Type("\x10Yk");
      run_.set_faults(f.faults);
      EXPECT_EQ(run_.RunDocument().exit_code, 0);
      EXPECT_EQ(run_.terminal().keys_left(), 0u);
      const std::string shown = run_.Shown();
      EXPECT_EQ(shown.find("Could not open file!") != std::string::npos, !opens);
      EXPECT_EQ(shown.find("Could not write file!") != std::string::npos, opens && f.fails);
      const std::size_t written = !f.fails ? text.size()
                                  : f.faults.byte_limit >= 0
                                      ? static_cast<std::size_t>(f.faults.byte_limit)
                                      : 0;
      const std::string before = old == Old::kAppended ? old_dump : "";
      if (!opens) {
        EXPECT_EQ(run_.Read("OUT.TXT"), old == Old::kNone ? "" : old_dump);
      } else {
        EXPECT_TRUE(run_.Read("OUT.TXT") == before + text.substr(0, written));
      }
      EXPECT_EQ(Entries(), (opens || old != Old::kNone ? Names{"GUIDE.TXT", "GUIDE.ARI", "OUT.TXT"}
                                                       : Names{"GUIDE.TXT", "GUIDE.ARI"}));
    }
  }
}

}  // namespace
}  // namespace velmorax
