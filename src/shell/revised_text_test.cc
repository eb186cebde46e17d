#include "shell/revised_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "document/companion_store.h"
#include "document/line_access_check.h"
#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "testing/fixture_document.h"
#include "testing/guarded_run.h"
#include "testing/scripted_run.h"

namespace velmorax {
namespace {

constexpr std::uint8_t kAltX = scan::AltLetter('x');
constexpr std::uint8_t kAltE = scan::AltLetter('e');

// Changes files just before the program reads a given key (counted from 1).
class ChangingTerminal : public ScriptedTerminal {
 public:
  ChangingTerminal& At(int key, std::function<void()> change) {
    changes_[key] = std::move(change);
    return *this;
  }

  Event ReadEvent() override {
    if (const auto change = changes_.find(++keys_read_); change != changes_.end()) {
      change->second();
    }
    return ScriptedTerminal::ReadEvent();
  }

 private:
  std::map<int, std::function<void()>> changes_;
  int keys_read_ = 0;
};

// "Line from" to "Line to", each ended by CR LF.
std::string Lines(int from, int to) {
  std::string text;
  for (int n = from; n <= to; ++n) {
    text += "Line " + std::to_string(n) + "\r\n";
  }
  return text;
}

class RevisedTextTest : public ::testing::Test {
 protected:
  void Append(const std::string& text) const {
    std::ofstream(run_.document(), std::ios::binary | std::ios::app) << text;
  }
  // What frame n showed in its bottom status line, up to the search field.
  std::string Status(const ScriptedTerminal& terminal, std::size_t n) const {
    return terminal.frames().at(n).screen.RowUtf8(25, 1, 12);
  }
  static bool FrameShows(const ScriptedTerminal& terminal, std::size_t n, std::string_view text) {
    const Screen& screen = terminal.frames().at(n).screen;
    for (int row = 1; row <= screen.rows(); ++row) {
      if (screen.RowUtf8(row).find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
  std::string BottomRow(const ScriptedTerminal& terminal, std::size_t n) const {
    std::string row = terminal.frames().at(n).screen.RowUtf8(24, 1, 79);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }

  testing::ScriptedRun run_;
};

TEST_F(RevisedTextTest, LinesAppendedWhileOpenShowAtTheEndAndTheIndexFollowsAtExit) {
  run_.WriteDocument(Lines(1, 100));
  ChangingTerminal terminal;
  terminal.At(1, [&] { Append(Lines(101, 130)); });
  terminal.Press(scan::kEnd).Press(scan::kDown).Press(scan::kDown).Press(kAltX).Type("k");
  ASSERT_EQ(RunProgram(terminal, {run_.document(), "-L50"}).exit_code, 0);
  EXPECT_EQ(Status(terminal, 0), "  LINE = 50 ");
  EXPECT_EQ(Status(terminal, 1), "  LINE = 107");
  EXPECT_EQ(BottomRow(terminal, 1), "Line 129");
  EXPECT_EQ(BottomRow(terminal, 2), "Line 130");
  EXPECT_EQ(BottomRow(terminal, 3), "Line 130");  // and no further
  EXPECT_EQ(run_.Read("GUIDE.ARI"), IndexOfText(Lines(1, 130)));
  EXPECT_EQ(run_.Read("GUIDE.ARD").substr(0, 9), "0/0/108/1");
}

TEST_F(RevisedTextTest, DownAtTheLastLineAndSteadyScrollingReachAppendedLines) {
  run_.WriteDocument(Lines(1, 30));
  ChangingTerminal terminal;
  terminal.At(3, [&] { Append(Lines(31, 32)); });
  // End, Down to the last line, then Down past it once it grew; then steady scrolling, which
  // stops at the end only after looking again.
  terminal.Press(scan::kEnd).Press(scan::kDown).Press(scan::kDown).Press(scan::kDown);
  terminal.At(5, [&] { Append(Lines(33, 35)); }).Type("9").Press(kAltX).Type("k");
  ASSERT_EQ(RunProgram(terminal, {run_.document()}).exit_code, 0);
  EXPECT_EQ(BottomRow(terminal, 1), "Line 29");
  EXPECT_EQ(BottomRow(terminal, 2), "Line 30");
  EXPECT_EQ(BottomRow(terminal, 3), "Line 31");
  EXPECT_EQ(BottomRow(terminal, 4), "Line 32");
  // Where End would be: the last line one Down away.
  const std::size_t at_quit = terminal.frames().size() - 2;
  EXPECT_EQ(BottomRow(terminal, at_quit), "Line 34");
  EXPECT_EQ(Status(terminal, at_quit), "  LINE = 12 ");
}

TEST_F(RevisedTextTest, ASearchFindsAppendedLines) {
  run_.WriteDocument(Lines(1, 40));
  ChangingTerminal terminal;
  terminal.At(1, [&] { Append("a new entry\r\n" + Lines(42, 50)); });
  terminal.Press(scan::F(5)).Type("new entry\r").Press(kAltX).Type("k");
  ASSERT_EQ(RunProgram(terminal, {run_.document()}).exit_code, 0);
  EXPECT_EQ(Status(terminal, terminal.frames().size() - 2), "  LINE = 41 ");
}

TEST_F(RevisedTextTest, CtrlRReadsATruncatedDocumentAgainAndAltEDoesNot) {
  run_.WriteDocument(Lines(1, 100));
  ChangingTerminal terminal;
  terminal.At(1, [&] { ASSERT_EQ(truncate(run_.document().c_str(), Lines(1, 40).size()), 0); });
  // Alt-E, then Ctrl-R, a key for the box, End.
  terminal.Press(kAltE).Type("\x12").Type(" ").Press(scan::kEnd).Press(kAltX).Type("k");
  ASSERT_EQ(RunProgram(terminal, {run_.document(), "-L90"}).exit_code, 0);
  EXPECT_EQ(Status(terminal, 1), "  LINE = 90 ");  // Alt-E: nothing
  // The position's line is gone: it keeps its number, cut to the document.
  EXPECT_TRUE(FrameShows(terminal, 2, "0 annotations moved, 1 not found"));
  EXPECT_EQ(Status(terminal, 3), "  LINE = 40 ");
  EXPECT_EQ(terminal.frames().at(3).screen.RowUtf8(2, 1, 7), "Line 40");
  EXPECT_EQ(Status(terminal, 4), "  LINE = 17 ");
  EXPECT_EQ(BottomRow(terminal, 4), "Line 39");
  EXPECT_EQ(run_.Read("GUIDE.ARI"), IndexOfText(Lines(1, 40)));
}

TEST_F(RevisedTextTest, ADocumentReplacedWhileOpenIsReadAgainAtTheEndWithItsMarks) {
  run_.WriteDocument(Lines(1, 100));
  ChangingTerminal terminal;
  terminal.At(4, [&] {
    run_.dir().Write("NEW.TXT", "inserted\r\n" + Lines(1, 100));
    std::filesystem::rename(run_.Path("NEW.TXT"), run_.document());
  });
  // Bookmark 1 and a chapter stop at line 60; the document replaced; End reads it again.
  terminal.Press(scan::ShiftF(1)).Press(scan::F(7)).Press(scan::kHome).Press(scan::kEnd);
  terminal.Type("k").Press(scan::AltF(1)).Press(scan::F(2)).Type("\r").Press(kAltX).Type("k");
  ASSERT_EQ(RunProgram(terminal, {run_.document(), "-L60"}).exit_code, 0);
  // The bookmark, the stop and the current line (1, after Home).
  EXPECT_TRUE(FrameShows(terminal, 4, "3 annotations moved, 0 not found"));
  EXPECT_EQ(Status(terminal, 5), "  LINE = 78 ");
  EXPECT_EQ(Status(terminal, 6), "  LINE = 61 ");
  EXPECT_EQ(run_.Read("GUIDE.ARD"), "1/0/61/15/1/14\r\nLINE 60/61\r\n/-1\r\n/-1\r\n");
}

TEST_F(RevisedTextTest, APipeInTheDocumentsPlaceLeavesTheTextAsRead) {
  run_.WriteDocument(Lines(1, 100));
  ChangingTerminal terminal;
  terminal.At(1, [&] {
    std::filesystem::remove(run_.document());
    ASSERT_EQ(mkfifo(run_.document().c_str(), 0600), 0);
  });
  terminal.Type("\x12").Press(scan::kEnd).Press(kAltX).Type("k");
  Program program(terminal, {run_.document()});
  const testing::Outcome outcome = testing::RunGuarded(terminal, program);
  ASSERT_FALSE(outcome.hung);
  EXPECT_EQ(outcome.code, 0);
  EXPECT_TRUE(outcome.Shows("LINE = 77"));
  EXPECT_TRUE(outcome.Shows("Line 99"));
}

class BetweenRunsTest : public RevisedTextTest {
 protected:
  // The document of 500 lines with a stop added at line 300, the run left there.
  void AddStopAt300() {
    run_.WriteDocument(Lines(1, 500));
    run_.keys().Press(scan::F(7)).Press(kAltX).Type("k");
    ASSERT_EQ(run_.RunDocument({"-L300"}).exit_code, 0);
    ASSERT_EQ(run_.Read("GUIDE.ARD"), "1/0/300/15/1/14\r\nLINE 300/300\r\n/-1\r\n/-1\r\n");
  }
  // 37 lines put in front, 5 taken out before line 300.
  static std::string Revised() {
    std::string front;
    for (int k = 1; k <= 37; ++k) {
      front += "new " + std::to_string(k) + "\r\n";
    }
    return front + Lines(1, 99) + Lines(105, 500);
  }
};

TEST_F(BetweenRunsTest, TheStopAndThePositionFollowTheRevisedText) {
  AddStopAt300();
  // The anchors live in the store, their use recorded there, so that they go with the entry.
  const std::string anchors =
      StoredCompanionName(StorePlace::kState, StoreKey(run_.document()), ".anchors");
  EXPECT_TRUE(std::filesystem::exists(anchors));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(anchors).replace_extension(".path")));
  run_.WriteDocument(Revised());
  run_.keys().Type("k").Press(scan::F(2)).Type("\r").Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument().exit_code, 0);
  EXPECT_NE(run_.Shown().find("2 annotations moved, 0 not found"), std::string::npos);
  const ScriptedTerminal& shown = run_.terminal();
  EXPECT_EQ(Status(shown, 1), "  LINE = 332");
  EXPECT_EQ(Status(shown, 3), "  LINE = 332");
  EXPECT_EQ(run_.Read("GUIDE.ARD"), "1/0/332/15/1/14\r\nLINE 300/332\r\n/-1\r\n/-1\r\n");
  // Nothing to say the next time.
  run_.keys().Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument().exit_code, 0);
  EXPECT_EQ(run_.Shown().find("annotations moved"), std::string::npos);
}

TEST_F(BetweenRunsTest, OptionLAppliesAfterwardsAndARebuiltIndexMovesNothing) {
  AddStopAt300();
  std::filesystem::remove(run_.Path("GUIDE.ARI"));
  run_.keys().Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument({"-Q"}).exit_code, 0);
  EXPECT_EQ(run_.Shown().find("annotations moved"), std::string::npos);
  run_.WriteDocument(Revised());
  run_.keys().Type("k").Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument({"-L100"}).exit_code, 0);
  EXPECT_EQ(run_.Read("GUIDE.ARD"), "1/0/100/15/1/14\r\nLINE 300/332\r\n/-1\r\n/-1\r\n");
}

TEST_F(BetweenRunsTest, AnAnnotationFileWrittenElsewhereLoadsAsItStands) {
  AddStopAt300();
  // Edited by hand: another title at 300 and a stop at 200, the position at 250.
  run_.dir().Write("GUIDE.ARD", "2/0/250/15/1/14\r\nHEART/200\r\nLUNGS/300\r\n/-1\r\n/-1\r\n");
  run_.WriteDocument(Revised());
  run_.keys().Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument().exit_code, 0);
  EXPECT_EQ(run_.Shown().find("annotations moved"), std::string::npos);
  EXPECT_EQ(run_.Read("GUIDE.ARD"), "2/0/250/15/1/14\r\nHEART/200\r\nLUNGS/300\r\n/-1\r\n/-1\r\n");
  // An annotation file alone, without any anchors, loads too.
  run_.WriteDocument(Lines(1, 20), "OTHER.TXT");
  run_.dir().Write("OTHER.ARD", "1/0/7/15/1/14\r\nX/5\r\n/-1\r\n/-1\r\n");
  run_.keys().Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument().exit_code, 0);
  EXPECT_EQ(run_.Read("OTHER.ARD"), "1/0/7/15/1/14\r\nX/5\r\n/-1\r\n/-1\r\n");
}

TEST_F(BetweenRunsTest, TwoReadersOneReanchoredMergeToOneStop) {
  AddStopAt300();
  run_.WriteDocument(Revised());
  // While this reader reads the revised text, another reader of the old text saves: its stop at
  // 300 and one of its own.
  ChangingTerminal terminal;
  terminal.At(2, [&] {
    run_.dir().Write("GUIDE.ARD", "2/0/10/15/1/14\r\nLINE 10/10\r\nLINE 300/300\r\n/-1\r\n/-1\r\n");
  });
  terminal.Type("k").Press(kAltX).Type("k");
  ASSERT_EQ(RunProgram(terminal, {run_.document()}).exit_code, 0);
  EXPECT_EQ(run_.Read("GUIDE.ARD"),
            "2/0/332/15/1/14\r\nLINE 10/10\r\nLINE 300/332\r\n/-1\r\n/-1\r\n");
}

}  // namespace
}  // namespace velmorax
