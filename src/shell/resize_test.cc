// Whatever is open when the terminal changes its size is drawn again at once over the page laid
// out anew, and closing it leaves the page as the new size shows it.

#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <string>

#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "testing/fixture_document.h"
#include "testing/screen_text.h"
#include "testing/scripted_run.h"

namespace velmorax {
namespace {

using testing::TrimmedRow;

constexpr std::uint8_t kAltX = scan::AltLetter('x');
using Script = std::function<void(ScriptedTerminal&)>;

class ResizeTest : public ::testing::Test {
 protected:
  ResizeTest() { run_.WriteDocument(testing::NumberedLines(500)); }

  // The page at 35 rows with nothing open.
  Screen PageAt35() {
    run_.keys().ResizeTo(35).Press(kAltX).Type("k");
    EXPECT_EQ(run_.RunDocument().exit_code, 0);
    return run_.Frame(1);
  }

  testing::ScriptedRun run_;
};

TEST_F(ResizeTest, WhatIsOpenIsDrawnWholeOverThePageOfTheNewSizeAndClosesOntoIt) {
  struct Case {
    const char* name;
    Script open;
    Script close;  // back to the page
    int row;           // at 35 rows, a row of the box ...
    std::string text;  // ... and what it says there
  };
  const Case cases[] = {
      {"menu bar", [](ScriptedTerminal& k) { k.Type("\x1b"); },
       [](ScriptedTerminal& k) { k.Type("\x1b"); }, 1, " VELMORAX:    Go   Chapter"},
      {"help", [](ScriptedTerminal& k) { k.Press(scan::F(1)); },
       [](ScriptedTerminal& k) { k.Type("x"); }, 3, "         VELMORAX HELP"},
      {"F/P question", [](ScriptedTerminal& k) { k.Type("\x1b" "ds"); },
       // A file without a name cannot be opened: the error box, then back out of the menus.
       [](ScriptedTerminal& k) { k.Type("f\rx\x1b\x1b"); }, 18, "Output to file or printer? F/P:"},
      {"pull-down", [](ScriptedTerminal& k) { k.Type("\x1bg"); },
       [](ScriptedTerminal& k) { k.Type("\x1b\x1b"); }, 3, "Top    ^Home"},
      {"pick list", [](ScriptedTerminal& k) { k.Press(scan::F(7)).Press(scan::F(2)); },
       [](ScriptedTerminal& k) { k.Type("\x1b"); }, 3, "LINE 1"},
      // What was typed stays in the question: Esc clears it, and an empty line is no line.
      {"line input", [](ScriptedTerminal& k) { k.Type("\x1b" "gl12"); },
       [](ScriptedTerminal& k) { k.Type("\x1b\rx\x1b\x1b"); }, 18, "Line Number: 12"},
      {"line editor", [](ScriptedTerminal& k) { k.Type("\x1b" "cay"); },
       [](ScriptedTerminal& k) { k.Type("\x1b\x1b\x1b"); }, 18, "Text for chapter stop: LINE 1"},
  };
  const Screen page = PageAt35();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open(run_.keys());
    run_.keys().ResizeTo(35).ResizeTo(12).ResizeTo(35);
    c.close(run_.keys());
    run_.keys().Press(kAltX).Type("k");
    ASSERT_EQ(run_.RunDocument().exit_code, 0);
    const std::vector<ScriptedTerminal::Frame>& frames = run_.terminal().frames();
    // Each frame is the screen as the next event is read: after the first resize, at 12 rows,
    // after the second; the one before the last is the page after closing.
    std::size_t first = 0;
    while (first < frames.size() && frames[first].screen.rows() != 35) {
      ++first;
    }
    ASSERT_LT(first + 2, frames.size());
    for (const std::size_t shown : {first, first + 2}) {
      const Screen& screen = frames[shown].screen;
      ASSERT_EQ(screen.rows(), 35);
      EXPECT_EQ(TrimmedRow(screen, 35).substr(0, 12), "  LINE = 1  ") << shown;
      EXPECT_NE(TrimmedRow(screen, c.row).find(c.text), std::string::npos)
          << shown << ": " << TrimmedRow(screen, c.row);
    }
    EXPECT_EQ(frames[first + 1].screen.rows(), 12);
    EXPECT_EQ(TrimmedRow(frames[first + 1].screen, 12).substr(0, 12), "  LINE = 1  ");
    const Screen& after = frames[frames.size() - 2].screen;
    for (int row = 1; row <= 35; ++row) {
      EXPECT_EQ(TrimmedRow(after, row), TrimmedRow(page, row)) << row;
    }
  }
}

}  // namespace
}  // namespace velmorax
