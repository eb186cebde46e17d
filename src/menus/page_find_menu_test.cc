/*
 * Drives both page prompts with scripted keys against small documents held in the test, then
 * checks the setting or line that results, the message row and the bells. Keys are queued before
 * the call, because the prompts read them while it runs. A call expected to fail needs one more
 * key, the space that dismisses the error message.
 */
#include "menus/page_find_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/scripted_terminal.h"
#include "testing/fixture_document.h"
#include "testing/screen_text.h"

namespace velmorax {
namespace {

using testing::FixtureDocument;
using ::testing::HasSubstr;
using testing::TrimmedRow;

class PageFindTest : public ::testing::Test {
 protected:
  explicit PageFindTest(const std::string& text) : fixture_(text) {}
  // Prompts and error messages are both read from row 13 of the screen kept for that frame.
  std::string PromptRow(std::size_t frame) const {
    return TrimmedRow(terminal_.frames().at(frame).screen, 13);
  }

  FixtureDocument fixture_;
  // The order of these members matters: the console is built on the terminal and the kit on the
  // console, so each must be declared after the one it uses.
  ScriptedTerminal terminal_;
  Console console_{terminal_};
  UiKit ui_{console_};
  SearchMode search_mode_ = SearchMode::Down;
  Annotations notes_;
};

class SetPageFindTest : public PageFindTest {
 protected:
  SetPageFindTest()
      : PageFindTest(
            "GUIDE  -  Page 12  -  TO HEALTH AND HOME\r\n"  // both sides cut to 12: a tie
            "Page 12 Foot\r\n"                              // a tie keeps the left side
            "A 12 LONGER\r\n"                               // the right side is longer
            "                                     12\r\n"   // alone after blanks: one blank
            "12\r\n"                                        // alone: no marker
            "Page 3\r\n"
            "end\r\n" +
            std::string(100, '.') + " Page 44\r\n") {}  // past the 80th column
};

TEST_F(SetPageFindTest, TakesTheColumnAndTheLongerSide) {
  const struct {
    LineNumber line;
    const char* typed;
    const char* marker;
    int column;
  } cases[] = {
      {1_line, "12", "GUIDE  -  Pa", 16},
      {2_line, "12", "Page", 6},
      {3_line, "12", "LONGER", 3},
      {4_line, "12", " ", 38},
      {5_line, "12", "", 1},
      {2_line, "Foot", "Page 12", 9},
      {8_line, "44", "............", 107},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    PageFindSetting setting;
    terminal_.Type(c.typed).Type("\r");
    SetPageFind(ui_, fixture_.document(), c.line, setting);
    EXPECT_EQ(setting.marker_text, c.marker);
    EXPECT_EQ(setting.column, c.column);
    EXPECT_FALSE(setting.unset());
  }
  EXPECT_EQ(terminal_.bells(), 0);
}

// The line reads "Page 3", so "page 3" shows that case counts, and an empty entry is refused as
// well. The setting starts as "OLD" and 5 to prove that both parts are overwritten. Each of the
// three cases rings once.
TEST_F(SetPageFindTest, APageNumberNotInTheLineLeavesColumnZero) {
  for (const char* typed : {"7", "page 3", ""}) {
    SCOPED_TRACE(typed);
    PageFindSetting setting{"OLD", 5};
    terminal_.Type(typed).Type("\r ");
    SetPageFind(ui_, fixture_.document(), 6_line, setting);
    EXPECT_EQ(setting.marker_text, "");
    EXPECT_EQ(setting.column, 0);
    EXPECT_FALSE(setting.unset());
    EXPECT_THAT(PromptRow(terminal_.frames().size() - 1),
                HasSubstr("Could not find page number in line!"));
  }
  EXPECT_EQ(terminal_.bells(), 3);
}

class FindPageTest : public PageFindTest {
 protected:
  // Page 5 is printed on line 4 and line 8; lines 2 and 6 mention it in the text.
  FindPageTest()
      : PageFindTest(
            "start\r\n"
            "see page 5\r\n"
            "text\r\n"
            "FOOT  5\r\n"
            "text\r\n"
            "page 5 again\r\n"
            "text\r\n"
            "FOOT  5\r\n"
            "end\r\n" +
            std::string(90, 'x') + "FOOT  7\r\n" +  // 10: page 7, past the 80th column
            "end\r\n") {
    notes_.odd_page_find = {"FOOT", 7};
  }
  // Keeps current when nothing is found, so a failed search shows as an unchanged line. The check
  // for leftover keys proves that the prompt and any message took exactly the keys typed.
  void Find(std::string_view keys, LineNumber& current) {
    terminal_.Type(keys);
    current = PageFind(ui_, search_mode_, notes_, fixture_.document(), current).value_or(current);
    EXPECT_EQ(terminal_.keys_left(), 0u);
  }
};

TEST_F(FindPageTest, EachSearchModeGoesOnPastARejectedHit) {
  const struct {
    SearchMode mode;
    LineNumber from;
    LineNumber found;
  } cases[] = {{SearchMode::Global, 6_line, 4_line}, {SearchMode::Global, 9_line, 4_line},
               {SearchMode::Down, 1_line, 4_line},   {SearchMode::Down, 4_line, 8_line},
               {SearchMode::Up, 9_line, 8_line},     {SearchMode::Up, 8_line, 4_line},
               {SearchMode::Up, 7_line, 4_line}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(NameIndex(c.mode)) + " from " + std::to_string(c.from.value()));
    search_mode_ = c.mode;
    LineNumber current = c.from;
    Find("5\r", current);
    EXPECT_EQ(current, c.found);
  }
  EXPECT_THAT(PromptRow(0), HasSubstr("Page number to find?: "));
}

TEST_F(FindPageTest, APageNumberPastThe80thColumnIsFound) {
  notes_.odd_page_find = {"FOOT", 97};
  LineNumber current = kFirstLine;
  Find("7\r", current);
  EXPECT_EQ(current, 10_line);
}

TEST_F(FindPageTest, NotFoundOrStoppedByAKeyLeavesTheLine) {
  const struct {
    const char* name;
    SearchMode mode;
    LineNumber from;
    bool key;
  } cases[] = {{"no line shows the page below", SearchMode::Down, 8_line, false},
               {"no line shows the page above", SearchMode::Up, 4_line, false},
               {"a key stops the scan", SearchMode::Down, 1_line, true},
               {"a key stops a global scan", SearchMode::Global, 1_line, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    search_mode_ = c.mode;
    LineNumber current = c.from;
    terminal_.Type("5\r");
    if (c.key) {
      terminal_.TypeWhileBusy("x");
    }
    Find(" ", current);
    EXPECT_EQ(current, c.from);
    EXPECT_THAT(PromptRow(terminal_.frames().size() - 1), HasSubstr("Could not find page 5"));
  }
}

// Page 6 is even, so the odd setting made by the fixture does not help it. Frames 0 and 1 belong
// to the keys "6" and Enter; frame 2 shows the message waiting for the space.
TEST_F(FindPageTest, AnUnsetSettingIsReported) {
  notes_.even_page_find = {};
  LineNumber current{3};
  Find("6\r ", current);
  EXPECT_EQ(current, 3_line);
  EXPECT_THAT(PromptRow(2), HasSubstr("Page find data not set!"));
  EXPECT_EQ(terminal_.bells(), 1);
}

}  // namespace
}  // namespace velmorax
