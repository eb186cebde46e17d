// Whole runs of start-up: text piped in as the document, and every error of start-up, each said
// in its box and again in the line left for standard error.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "shell/program.h"
#include "testing/fixture_document.h"
#include "testing/guarded_run.h"
#include "testing/piped_text.h"
#include "testing/scoped_env.h"
#include "testing/screen_text.h"
#include "testing/scripted_run.h"
#include "testing/temp_dir.h"

namespace velmorax {
namespace {

namespace fs = std::filesystem;
using testing::PipedText;

constexpr std::uint8_t kAltX = scan::AltLetter('x');

// The three variables point into run_'s directory, so a copy left in the cache, state or temporary
// directory shows up in FilesLeft. run_ must stay the first member: the variables take their
// values from it, its own directory is made before TMPDIR changes, and since members are destroyed
// in reverse, the environment is restored before the directory is removed.
class PipedTextTest : public ::testing::Test {
 protected:
  PipedTextTest()
      : cache_("XDG_CACHE_HOME", run_.Path("cache")),
        state_("XDG_STATE_HOME", run_.Path("state")),
        temporary_("TMPDIR", run_.Path("tmp")) {}

  // The pipe outlives the run because piped is destroyed only after Run has returned. Its thread
  // writes while the program reads, so text larger than the pipe's buffer does not block the test.
  RunResult RunPiped(const std::string& text, std::vector<std::string> args = {}) {
    const PipedText piped(text);
    return run_.Run(std::move(args), piped.read_end());
  }
  // Every file left under the test's directory, which holds the cache, the state and the
  // temporary directory.
  std::vector<std::string> FilesLeft() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(run_.dir().path())) {
      if (!entry.is_directory()) {
        files.push_back(entry.path().string());
      }
    }
    return files;
  }
  // A row of the screen shown at a key read, without the current-line marker at its end.
  std::string Row(std::size_t frame, int row) const { return run_.TextRow(frame, row); }

  testing::ScriptedRun run_;
  testing::ScopedEnv cache_;
  testing::ScopedEnv state_;
  testing::ScopedEnv temporary_;
};

TEST_F(PipedTextTest, IsViewedAsStandardInputAndNothingOfItIsKept) {
  run_.keys().Press(scan::kEnd).Press(kAltX).Type("k");
  // About 1.2 MB, more than a pipe holds by default, so the program has to read while the thread
  // is still writing.
  const RunResult result = RunPiped(testing::NumberedLines(100000));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.message, "");
  EXPECT_EQ(Row(0, 2), "Line 1");
  EXPECT_EQ(Row(0, 25), "  LINE = 1     SEARCH = DOWN       FILE = standard input");
  EXPECT_EQ(Row(1, 24), "Line 99999");  // all of it came: the end is where the copy's end is
  // Rows 2 to 24 hold 23 lines, so 99977 at the top puts 99977 + 22 = 99999 on row 24. The first
  // 14 characters end just after that number.
  EXPECT_EQ(Row(1, 25).substr(0, 14), "  LINE = 99977");
  EXPECT_EQ(FilesLeft(), std::vector<std::string>{});
}

TEST_F(PipedTextTest, OptionsFollowTheDashAndTheDumpReadsTheCopy) {
  const fs::path out = run_.Path("out.txt");
  run_.keys().Type("\x1b").Type("d").Type("l").Type("f").Type(out.string() + "\r");
  run_.keys().Type("2\r").Type("3\r").Press(kAltX).Type("k");
  const RunResult result = RunPiped("one\ntwo\nthree\nfour\n", {"-", "-L3"});
  EXPECT_EQ(result.exit_code, 0) << result.message;
  EXPECT_EQ(Row(0, 25), "  LINE = 3     SEARCH = DOWN       FILE = standard input");
  EXPECT_EQ(run_.Read("out.txt"), "two\r\nthree\r\n");
  // The dump lies in the folder that FilesLeft searches and has to go before the check.
  fs::remove(out);
  EXPECT_EQ(FilesLeft(), std::vector<std::string>{});
}

TEST_F(PipedTextTest, TheCopyIsGoneAfterEveryWayOut) {
  struct WayOut {
    const char* name;
    std::function<void(ScriptedTerminal&)> script;
    int exit_code;
  };
  // A run ended by a signal exits with 128 plus its number, and Ctrl-C counts as SIGINT: 128 + 2 =
  // 130.
  const WayOut kWaysOut[] = {
      {"Ctrl-C in the viewer", [](ScriptedTerminal& t) { t.Type("\x03"); }, 130},
      {"SIGTERM in the viewer", [](ScriptedTerminal& t) { t.Press(scan::kDown).Hangup(SIGTERM); },
       128 + SIGTERM},
      {"SIGHUP while copying", [](ScriptedTerminal& t) { t.Hangup(SIGHUP); }, 128 + SIGHUP},
      {"Ctrl-C while copying", [](ScriptedTerminal& t) { t.TypeWhileBusy("\x03"); }, 130},
  };
  for (const WayOut& way : kWaysOut) {
    SCOPED_TRACE(way.name);
    // Run swaps in an empty script each time, so every pass has to fill keys() again before it
    // starts.
    way.script(run_.keys());
    EXPECT_EQ(RunPiped(testing::NumberedLines(50)).exit_code, way.exit_code);
    EXPECT_EQ(FilesLeft(), std::vector<std::string>{});
  }
}

TEST_F(PipedTextTest, AKeyWhileCopyingShowsWhatCameUntilThen) {
  // With the write end kept open the program sees no end of file, so it is the key that ends the
  // copying. The wait makes sure the line is in the pipe first; it works without a reader because
  // 11 bytes fit in the pipe's buffer.
  PipedText piped("early line\n", PipedText::End::kKeptOpen);
  piped.WaitUntilWritten();
  run_.keys().TypeWhileBusy(" ").Press(kAltX).Type("k");
  EXPECT_EQ(run_.Run({}, piped.read_end()).exit_code, 0);
  EXPECT_EQ(testing::BoxText(run_.Frame(0), 13), "Please wait... reading standard input");
  EXPECT_EQ(Row(1, 2), "early line");
  EXPECT_EQ(Row(1, 3), "");
}

// A failed start-up: the boxes it shows and the line it leaves for standard error.
struct StartUpError {
  // Entries name their fields with designated initializers, which must follow the declaration
  // order here; the fields left out keep their defaults.
  const char* name;
  std::vector<std::string> args{};  // names in the test's folder
  std::function<void(const testing::TempDir&)> prepare{};
  FileFaults faults{};
  testing::RunAs as = testing::RunAs::kSelf;
  std::vector<std::string> boxes{};
  std::string message{};  // DIR stands for the test's folder
};

TEST(StartUpErrorTest, EveryErrorBoxIsFollowedByItsLineForStandardError) {
  const auto guide = [](const testing::TempDir& dir) { dir.Write("GUIDE.TXT", "text\r\n"); };
  const StartUpError kErrors[] = {
      {.name = "missing",
       .args = {"NOSUCH"},
       .boxes = {"Could not find text file!"},
       .message = "could not find text file DIR/NOSUCH"},
      {.name = "unreadable",
       .args = {"GUIDE.TXT"},
       .prepare =
           [&](const testing::TempDir& dir) {
             guide(dir);
             // Replaces all permissions with write for the owner, so neither the owner nor anyone
             // else may read. Root could still read it, which is why this run goes through
             // kOtherUser.
             fs::permissions(dir.path() / "GUIDE.TXT", fs::perms::owner_write);
           },
       .as = testing::RunAs::kOtherUser,
       .boxes = {"Could not open text file!"},
       .message = "could not open text file DIR/GUIDE.TXT: Permission denied"},
      {.name = "too large",
       .args = {"BIG.TXT"},
       .prepare =
           [](const testing::TempDir& dir) {
             // 2^31 = 2147483648 bytes is the smallest size the message calls too large; the 1 is
             // widened first because a 32-bit int cannot hold the result.
             fs::resize_file(dir.Write("BIG.TXT", ""), std::uintmax_t{1} << 31);  // sparse
           },
       .boxes = {"Text file is too large (2 GiB or more)!"},
       .message = "text file DIR/BIG.TXT is too large (2 GiB or more)"},
      {.name = "index not created",
       .args = {"GUIDE.TXT"},
       .prepare = guide,
       .faults = {FileFaults::Point::kCreate, -1},
       .boxes = {"Could not create index!", "Could not open text file or index file!"},
       .message = "could not create index DIR/GUIDE.ARI: Input/output error"},
      {.name = "an index named as the document",
       .args = {"NOTES.ARI"},
       .prepare = [](const testing::TempDir& dir) { dir.Write("NOTES.ARI", std::string(4, '\0')); },
       .boxes = {"Could not find text file!"},
       .message = "could not find text file DIR/NOTES.ARI: it is a line index, not a document"},
      {.name = "an annotation file named as the document",
       .args = {"notes.ard"},
       .prepare = [](const testing::TempDir& dir) { dir.Write("notes.ard", "0/0/1/15/1/14\r\n"); },
       .boxes = {"Could not find text file!"},
       .message =
           "could not find text file DIR/notes.ard: it is an annotation file, not a document"},
      {.name = "no file matches",
       .args = {"*.XYZ"},
       .prepare = guide,
       .boxes = {"No matching files!", "Could not find text file!"},
       .message = "could not find text file DIR/*.XYZ"},
  };
  for (const StartUpError& error : kErrors) {
    SCOPED_TRACE(error.name);
    testing::ScriptedRun run;
    // The other user may look into the folder.
    fs::permissions(run.dir().path(), fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    if (error.prepare) {
      error.prepare(run.dir());
    }
    std::vector<std::string> args;
    for (const std::string& arg : error.args) {
      args.push_back(run.Path(arg));
    }
    // One key for each box. An unexpected further box finds the script empty, and the run then
    // ends with kScriptRanOut, 200, instead of 1.
    for (std::size_t n = 0; n < error.boxes.size(); ++n) {
      run.keys().Type("x");
    }
    // Has to come before RunGuarded, which copies the faults into the program as it makes it.
    run.set_faults(error.faults);
    const testing::Outcome outcome = run.RunGuarded(args, error.as);
    EXPECT_EQ(outcome.code, 1);
    std::string message = error.message;
    // Only the first DIR is replaced, so a message holds the placeholder once. It must be there:
    // without it find gives npos and replace throws. "DIR/NOSUCH" becomes the folder's path
    // followed by "/NOSUCH".
    message.replace(message.find("DIR"), 3, run.dir().path().string());
    EXPECT_EQ(outcome.message, message);
    for (const std::string& box : error.boxes) {
      EXPECT_TRUE(outcome.Shows(box)) << box;
    }
  }
}

}  // namespace
}  // namespace velmorax
