#include "ui/line_edit.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/keys.h"
#include "platform/scripted_terminal.h"

namespace velmorax {
namespace {

constexpr int kColumn = 5;
constexpr int kRow = 3;

using Script = std::function<void(ScriptedTerminal&)>;

// One edit of start_text (cursor at 0) in a row of dots; the script ends the edit.
struct EditRun {
  EditRun(std::string_view start_text, int max_length, const Script& script) : text(start_text) {
    console.GotoXY(1, kRow);
    console.Write(std::string(80, '.'));
    script(terminal);
    last_key = LineEdit(console, kColumn, kRow, position, max_length, text);
    EXPECT_EQ(terminal.keys_left(), 0u);
  }
  std::string Field(std::size_t width) const {
    return console.screen().RowText(kRow).substr(kColumn - 1, width);
  }

  ScriptedTerminal terminal;
  Console console{terminal};
  ShortString<80> text;
  int position = 0;
  DosKey last_key;
};

TEST(LineEditTest, KeysActOnTextAndPosition) {
  struct Case {
    const char* name;
    std::string start;
    Script script;
    std::string text;
    int position;
    int bells;
  };
  const Case cases[] = {
      {"typing inserts before the cursor", "abc",
       [](ScriptedTerminal& t) { t.Press(scan::kRight).Press(scan::kRight).Type("XY\r"); }, "abXYc",
       4, 0},
      {"home then a character", "abc",
       [](ScriptedTerminal& t) { t.Press(scan::kHome).Type("X\r"); }, "Xabc", 1, 0},
      {"end then backspace", "abc", [](ScriptedTerminal& t) { t.Press(scan::kEnd).Type("\b\r"); },
       "ab", 2, 0},
      {"backspace at the start", "abc", [](ScriptedTerminal& t) { t.Type("\b\r"); }, "abc", 0, 0},
      {"del under the cursor", "abc",
       [](ScriptedTerminal& t) { t.Press(scan::kRight).Press(scan::kDel).Type("\r"); }, "ac", 1, 0},
      {"del after the last character", "abc",
       [](ScriptedTerminal& t) { t.Press(scan::kEnd).Press(scan::kDel).Type("\r"); }, "abc", 3, 0},
      {"left stops at the start, right at the end", "ab",
       [](ScriptedTerminal& t) {
         t.Press(scan::kLeft)
             .Press(scan::kRight)
             .Press(scan::kRight)
             .Press(scan::kRight)
             .Type("\r");
       },
       "ab", 2, 0},
      {"tab, ctrl-a and other extended keys ring", "abc",
       [](ScriptedTerminal& t) {
         t.Type("\t").Type(std::string(1, key::Ctrl('A')));
         t.Press(scan::kIns).Press(scan::kPgUp).Press(scan::kCtrlHome).Press(scan::AltF(1));
         t.Type("\r");
       },
       "abc", 0, 6},
      {"bytes from 80h up are text", "", [](ScriptedTerminal& t) { t.Type("\x81\xFF\r"); },
       "\x81\xFF", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditRun run(c.start, 39, c.script);
    EXPECT_EQ(run.text, c.text);
    EXPECT_EQ(run.position, c.position);
    EXPECT_EQ(run.last_key, Plain(key::kEnter));
    EXPECT_EQ(run.terminal.bells(), c.bells);
    EXPECT_EQ(run.Field(c.text.size()), c.text);
    EXPECT_EQ(run.terminal.last_cursor().column, kColumn + c.position);
  }
}

TEST(LineEditTest, DeletionsBlankTheOldLastCell) {
  EditRun run("abcd", 39,
              [](ScriptedTerminal& t) { t.Press(scan::kDel).Press(scan::kEnd).Type("\b\r"); });
  EXPECT_EQ(run.text, "bc");
  EXPECT_EQ(run.Field(5), "bc  .");
}

TEST(LineEditTest, AFullFieldIgnoresTypingSilently) {
  EditRun run("", 39, [](ScriptedTerminal& t) { t.Type(std::string(40, 'q') + "\r"); });
  EXPECT_EQ(run.text, std::string(39, 'q'));
  EXPECT_EQ(run.position, 39);
  EXPECT_EQ(run.terminal.bells(), 0);
}

TEST(LineEditTest, CtrlYBlanksTheWholeField) {
  EditRun run("0123456789", 39,
              [](ScriptedTerminal& t) { t.Type(std::string(1, key::Ctrl('Y')) + "\r"); });
  EXPECT_EQ(run.text, "");
  EXPECT_EQ(run.position, 0);
  EXPECT_EQ(run.Field(40), std::string(39, ' ') + ".");
}

TEST(LineEditTest, EndingKeysKeepTheTextAsEdited) {
  for (DosKey ending : {Plain(key::kEsc), Plain(key::kEnter), Extended(scan::F(5)),
                        Extended(scan::kF1), Extended(scan::kF10), Extended(scan::kUp),
                        Extended(scan::kDown)}) {
    EditRun run("ab", 39, [&](ScriptedTerminal& t) { t.Type("x").Press(ending); });
    EXPECT_EQ(run.last_key, ending);
    EXPECT_EQ(run.text, "xab");
    EXPECT_EQ(run.position, 1);
  }
}

}  // namespace
}  // namespace velmorax
