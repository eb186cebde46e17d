/*
 * These tests drive CopyStandardInput with pipes, an ordinary file and a directory as input, then
 * check the file it leaves behind, the box on the scripted screen and the way it ends. The fixture
 * points XDG_CACHE_HOME and TMPDIR into a temporary directory of its own, so that both places a
 * copy can go are seen by the tests alone. A StandardInputCopy ties the file to a scope: its path
 * and contents have to be checked while the object lives, its removal afterwards. Failures arrive
 * as a ProgramExit, which the fixture catches and hands back as a value.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "document/index_record.h"
#include "platform/program_exit.h"
#include "platform/scripted_terminal.h"
#include "shell/document_start.h"
#include "testing/piped_text.h"
#include "testing/scoped_env.h"
#include "testing/screen_text.h"
#include "testing/temp_dir.h"

namespace velmorax {
namespace {

namespace fs = std::filesystem;
using testing::PipedText;

// A file that cannot be opened reads as an empty string, so a missing copy shows up as a mismatch
// with the expected text.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Bytes of every value, line ends of every kind, and more than one block of the copy.
std::string AwkwardText() {
  std::string text;
  for (int i = 0; text.size() < (std::size_t{3} << 20); ++i) {
    text += "line " + std::to_string(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    text += static_cast<char>(i % 256);
  }
  return text;
}

class StandardInputTest : public ::testing::Test {
 protected:
  StandardInputTest()
      : cache_("XDG_CACHE_HOME", (dir_.path() / "cache").string()),
        temporary_("TMPDIR", (dir_.path() / "tmp").string()) {
    // Only tmp is made here; the cache directory is left for the copy to create.
    fs::create_directory(dir_.path() / "tmp");
  }

  // Whatever the copy ended the program with; the code is 0 when it did not.
  ProgramExit CopyExpectingExit(int input) {
    terminal_.Type("x");  // for the error box
    // The copy is declared inside the try block, so it is destroyed before the handler returns and
    // callers can count what is left on disk.
    try {
      StandardInputCopy copy;
      CopyStandardInput(ui_, copy, input);
    } catch (const ProgramExit& exit) {
      return exit;
    }
    return ProgramExit{0};
  }
  std::size_t EntriesOf(const char* name) const {
    // With an error code, a directory that cannot be opened yields the end iterator, so a missing
    // one counts as 0 entries instead of throwing.
    std::error_code error;
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir_.path() / name, error), {}));
  }

  // The order of these members matters: the two variables are set from the path of dir_, and
  // console_ and ui_ are each built on the member before.
  testing::TempDir dir_;
  testing::ScopedEnv cache_;
  testing::ScopedEnv temporary_;
  ScriptedTerminal terminal_;
  Console console_{terminal_};
  UiKit ui_{console_};
};

TEST_F(StandardInputTest, CopiesEveryByteIntoTheCacheBehindTheBoxAndRemovesItAfter) {
  const std::string text = AwkwardText();
  const fs::path file = dir_.Write("given", text);
  for (const bool from_pipe : {true, false}) {
    SCOPED_TRACE(from_pipe ? "pipe" : "file");
    // Kept outside the inner scope, since the path is still needed once the copy is gone.
    std::string path;
    {
      StandardInputCopy copy;
      if (from_pipe) {
        const PipedText piped(text);
        CopyStandardInput(ui_, copy, piped.read_end());
      } else {
        const int fd = open(file.c_str(), O_RDONLY);
        CopyStandardInput(ui_, copy, fd);
        close(fd);
      }
      path = copy.path();
      EXPECT_EQ(fs::path(path).parent_path(), dir_.path() / "cache" / "velmorax");
      EXPECT_EQ(ReadFile(path), text);
      struct stat st {};
      ASSERT_EQ(stat(path.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u);
      EXPECT_EQ(testing::BoxText(terminal_.last_screen(), 13),
                "Please wait... reading standard input");
    }
    EXPECT_FALSE(fs::exists(path));
  }
}

TEST_F(StandardInputTest, AKeyStopsTheCopyWithWhatCameUntilThen) {
  // The writing end stays open, so the input never reports its end and only the key can finish the
  // copy.
  PipedText piped("first line\r\n", PipedText::End::kKeptOpen);
  // Without this wait the key could stop the copy before the line had reached the pipe.
  piped.WaitUntilWritten();
  terminal_.TypeWhileBusy("x");
  StandardInputCopy copy;
  CopyStandardInput(ui_, copy, piped.read_end());
  EXPECT_EQ(ReadFile(copy.path()), "first line\r\n");
  EXPECT_EQ(terminal_.keys_left(), 0u);
  EXPECT_EQ(testing::BoxText(terminal_.frames().back().screen, 13),
            "Please wait... reading standard input");
}

TEST_F(StandardInputTest, AResizeOrTheMouseDuringTheCopyLetsItGoOnBehindTheBoxDrawnAnew) {
  const std::string text = AwkwardText();
  const PipedText piped(text);
  terminal_.ResizeTo(35, true).Send(Event::Mouse({MouseEvent::Action::kPress, 40, 18}), true);
  StandardInputCopy copy;
  CopyStandardInput(ui_, copy, piped.read_end());
  EXPECT_EQ(ReadFile(copy.path()), text);
  EXPECT_EQ(terminal_.keys_left(), 0u);
  // The box moves with the screen's middle: row 13 of 25, row 18 of 35.
  EXPECT_EQ(testing::BoxText(terminal_.frames().back().screen, 18),
            "Please wait... reading standard input");
}

TEST_F(StandardInputTest, WithoutACacheTheCopyGoesToTheTemporaryDirectory) {
  dir_.Write("file", "");
  // An ordinary file stands where the cache directory should be, so nothing can be created below
  // it.
  testing::ScopedEnv no_cache("XDG_CACHE_HOME", (dir_.path() / "file").string());
  const PipedText piped("text\n");
  StandardInputCopy copy;
  CopyStandardInput(ui_, copy, piped.read_end());
  EXPECT_EQ(fs::path(copy.path()).parent_path(), dir_.path() / "tmp");
  EXPECT_EQ(ReadFile(copy.path()), "text\n");
}

TEST_F(StandardInputTest, RemovesCopiesLeftByKilledReadersAndNothingElse) {
  const pid_t gone = fork();
  if (gone == 0) {
    _exit(0);
  }
  ASSERT_GT(gone, 0);
  // Until it is waited for, an ended child still holds its process number and could pass for a
  // live reader.
  waitpid(gone, nullptr, 0);
  const fs::path store = dir_.path() / "cache" / "velmorax";
  // A directory with a dead reader's number in its name has to survive; this call also creates the
  // store itself.
  fs::create_directories(store / ("standard-input-" + std::to_string(gone) + "-folder"));
  const std::string left = "velmorax/standard-input-" + std::to_string(gone) + "-Ab12Cd";
  const std::string kept[] = {
      "velmorax/standard-input-" + std::to_string(getpid()) + "-Ab12Cd",  // its reader is alive
      "velmorax/standard-input-Ab12Cd",                                   // not a copy's name
      "velmorax/notes",
  };
  dir_.Write("cache/" + left, "left");
  for (const std::string& name : kept) {
    dir_.Write("cache/" + name, "kept");
  }
  const PipedText piped("text\n");
  StandardInputCopy copy;
  CopyStandardInput(ui_, copy, piped.read_end());
  EXPECT_FALSE(fs::exists(dir_.path() / "cache" / left));
  for (const std::string& name : kept) {
    EXPECT_TRUE(fs::exists(dir_.path() / "cache" / name)) << name;
  }
  EXPECT_TRUE(fs::is_directory(store / ("standard-input-" + std::to_string(gone) + "-folder")));
}

TEST_F(StandardInputTest, FailuresEndTheProgramWithTheBoxAndTheirReasonAndLeaveNothing) {
  const fs::path too_large = dir_.Write("large", "");
  // One byte over the limit is the smallest size that is refused.
  fs::resize_file(too_large, kMaxDocumentSize + 1);  // sparse: no disk taken
  const int too_large_fd = open(too_large.c_str(), O_RDONLY);
  // Opening a directory for reading succeeds; it is the read that fails, which brings out the
  // reading error.
  const int directory_fd = open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY);
  {
    const ProgramExit exit = CopyExpectingExit(too_large_fd);
    EXPECT_EQ(exit.code, 1);
    EXPECT_EQ(exit.message, "standard input is too large (2 GiB or more)");
    EXPECT_EQ(testing::BoxText(terminal_.frames().back().screen, 13),
              "Text file is too large (2 GiB or more)!");
  }
  {
    const ProgramExit exit = CopyExpectingExit(directory_fd);
    EXPECT_EQ(exit.code, 1);
    EXPECT_EQ(exit.message, "could not read standard input: Is a directory");
    EXPECT_EQ(testing::BoxText(terminal_.frames().back().screen, 13),
              "Could not copy standard input!");
  }
  {
    dir_.Write("file", "");
    const std::string nowhere = (dir_.path() / "file").string();
    testing::ScopedEnv no_cache("XDG_CACHE_HOME", nowhere);
    testing::ScopedEnv no_temporary("TMPDIR", nowhere);
    const PipedText piped("text\n");
    const ProgramExit exit = CopyExpectingExit(piped.read_end());
    EXPECT_EQ(exit.code, 1);
    EXPECT_EQ(exit.message, "could not create a file in " + nowhere + ": Not a directory");
    EXPECT_EQ(testing::BoxText(terminal_.frames().back().screen, 13),
              "Could not copy standard input!");
  }
  close(too_large_fd);
  close(directory_fd);
  // Counted after all three failures; tmp exists from the constructor, so 0 there means that no
  // partial copy stayed behind.
  EXPECT_EQ(EntriesOf("tmp"), 0u);
  EXPECT_EQ(EntriesOf("cache/velmorax"), 0u);
}

}  // namespace
}  // namespace velmorax
