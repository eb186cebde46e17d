// The built program over a document that changes under it: appended to while open, cut short
// while open, revised between two runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "terminal_checks.h"
#include "testing/temp_dir.h"
#include "tmux_session.h"

namespace velmorax::testing {
namespace {

namespace fs = std::filesystem;

// "Line from" to "Line to", each ended by CR LF.
std::string Lines(int from, int to) {
  std::string text;
  for (int n = from; n <= to; ++n) {
    text += "Line " + std::to_string(n) + "\r\n";
  }
  return text;
}

class ChangingDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (VelmoraxBinary().empty() || !TmuxSession::Available()) {
      GTEST_SKIP() << "needs VELMORAX_BINARY and tmux";
    }
  }

  std::string Document() const { return (dir_.path() / "GUIDE.TXT").string(); }

  // The program on the document with its store in the test's folder.
  std::vector<std::string> Command(const std::vector<std::string>& options = {}) const {
    std::vector<std::string> command = {
        "/usr/bin/env", "XDG_CACHE_HOME=" + (dir_.path() / "cache").string(),
        "XDG_STATE_HOME=" + (dir_.path() / "state").string(), VelmoraxBinary(), "GUIDE.TXT"};
    command.insert(command.end(), options.begin(), options.end());
    return command;
  }

  // The text row of the screen's row (1-based) without its trailing blanks and the marker.
  static std::string TextRow(TmuxSession& session, int row) {
    std::string text = session.Rows().at(static_cast<std::size_t>(row - 1));
    text = text.substr(0, text.find_last_not_of(" \xe2\x97\x84") + 1);  // the marker is U+25C4
    return text;
  }

  static void Quit(TmuxSession& session) {
    session.SendKeys({"M-x"});
    ASSERT_TRUE(session.WaitForText("PRESS ANY KEY"));
    session.SendKeys({"Enter"});
    EXPECT_EQ(session.WaitForExit(), 0);
    ExpectTerminalRestored(session);
  }

  TempDir dir_;
};

TEST_F(ChangingDocumentTest, LinesAppendedFromOutsideShowAtEnd) {
  dir_.Write("GUIDE.TXT", Lines(1, 100));
  TmuxSession session(dir_.path(), Command({"-L50"}));
  ASSERT_TRUE(session.WaitForText("LINE = 50 "));
  std::ofstream(Document(), std::ios::binary | std::ios::app) << Lines(101, 130);
  session.SendKeys({"End"});
  ASSERT_TRUE(session.WaitForText("LINE = 107 "));
  EXPECT_EQ(TextRow(session, 24), "Line 129");
  session.SendKeys({"Down"});
  ASSERT_TRUE(session.WaitUntil([&] { return TextRow(session, 24) == "Line 130"; }))
      << TextRow(session, 24);
  Quit(session);
}

TEST_F(ChangingDocumentTest, CtrlRShowsADocumentCutShort) {
  dir_.Write("GUIDE.TXT", Lines(1, 100));
  TmuxSession session(dir_.path(), Command({"-L50"}));
  ASSERT_TRUE(session.WaitForText("LINE = 50 "));
  ASSERT_EQ(truncate(Document().c_str(), static_cast<off_t>(Lines(1, 40).size())), 0);
  session.SendKeys({"C-r"});
  // Line 50 is gone: the position keeps its number, cut to the document.
  ASSERT_TRUE(session.WaitForText("0 annotations moved, 1 not found"));
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("LINE = 40 "));
  EXPECT_EQ(TextRow(session, 2), "Line 40");
  EXPECT_EQ(TextRow(session, 3), "");
  session.SendKeys({"Home"});
  ASSERT_TRUE(session.WaitForText("LINE = 1 "));
  EXPECT_EQ(TextRow(session, 24), "Line 23");
  Quit(session);
}

TEST_F(ChangingDocumentTest, AChapterStopFollowsTheTextRevisedBetweenRuns) {
  dir_.Write("GUIDE.TXT", Lines(1, 500));
  {
    TmuxSession session(dir_.path(), Command({"-L300"}));
    ASSERT_TRUE(session.WaitForText("LINE = 300 "));
    session.SendKeys({"F7"});
    Quit(session);
  }
  ASSERT_EQ(dir_.Read("GUIDE.ARD"), "1/0/300/15/1/14\r\nLINE 300/300\r\n/-1\r\n/-1\r\n");
  // 37 lines put in front, 5 taken out before line 300.
  std::string revised;
  for (int k = 1; k <= 37; ++k) {
    revised += "A new line " + std::to_string(k) + "\r\n";
  }
  dir_.Write("GUIDE.TXT", revised + Lines(1, 99) + Lines(105, 500));
  TmuxSession session(dir_.path(), Command());
  ASSERT_TRUE(session.WaitForText("2 annotations moved, 0 not found"));
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("LINE = 332 "));
  EXPECT_EQ(TextRow(session, 2), "Line 300");
  session.SendKeys({"Home", "F2"});
  ASSERT_TRUE(session.WaitForText("LINE 300"));
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("LINE = 332 "));
  Quit(session);
  EXPECT_EQ(dir_.Read("GUIDE.ARD"), "1/0/332/15/1/14\r\nLINE 300/332\r\n/-1\r\n/-1\r\n");
}

}  // namespace
}  // namespace velmorax::testing
