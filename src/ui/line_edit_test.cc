/*
 * Checks LineEdit from the outside: scripted keys go in, and the resulting text, cursor position,
 * ending key, bells and screen row are compared. An EditRun performs a complete edit while it is
 * constructed, so a test builds one and then reads its members. The row is filled with dots
 * beforehand, which makes visible both what the field blanked and what it left alone. The first
 * five tests run with one byte per character; the last two switch typing to UTF-8, where bytes,
 * characters and columns differ.
 */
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
  // The script runs before LineEdit, so it has to queue the whole edit, including the key that
  // ends it. The check on keys_left catches an edit that ended before it had read them all.
  EditRun(std::string_view start_text, int max_length, const Script& script, bool utf8 = false)
      : text(start_text) {
    console.set_typing_utf8(utf8);
    console.GotoXY(1, kRow);
    console.Write(std::string(80, '.'));
    script(terminal);
    last_key = LineEdit(ui, kColumn, kRow, position, max_length, text);
    EXPECT_EQ(terminal.keys_left(), 0u);
  }
  // Columns count from 1 and the string from 0, so the field begins at index 4.
  std::string Field(std::size_t width) const {
    return console.screen().RowText(kRow).substr(kColumn - 1, width);
  }

  // Members are initialised in declaration order, and console takes terminal and ui takes console,
  // so these three must stay in this order.
  ScriptedTerminal terminal;
  Console console{terminal};
  UiKit ui{console};
  ShortString<80> text;
  // LineEdit takes this and text by reference: they are its starting state and, afterwards, its
  // result.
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
         // Six bells: Tab and Ctrl-A here, then Ins, PgUp, Ctrl-Home and Alt-F1.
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
    // With one byte to a column the position is also the column offset: position 4 puts the cursor
    // at column 9.
    EXPECT_EQ(run.terminal.last_cursor().column, kColumn + c.position);
  }
}

TEST(LineEditTest, DeletionsBlankTheOldLastCell) {
  // Del leaves "bcd", End moves behind the d and Backspace leaves "bc". The third and fourth
  // columns must then be blank, while the fifth still has its dot.
  EditRun run("abcd", 39,
              [](ScriptedTerminal& t) { t.Press(scan::kDel).Press(scan::kEnd).Type("\b\r"); });
  EXPECT_EQ(run.text, "bc");
  EXPECT_EQ(run.Field(5), "bc  .");
}

TEST(LineEditTest, AFullFieldIgnoresTypingSilently) {
  // Of the 40 characters the last finds no room and is dropped, yet Enter still ends the edit.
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
  // The text covered only 10 columns, but all 39 of the field are blanked; the dot in the 40th
  // shows that the blanking stops there.
  EXPECT_EQ(run.Field(40), std::string(39, ' ') + ".");
}

TEST(LineEditTest, EndingKeysKeepTheTextAsEdited) {
  for (DosKey ending :
       {Plain(key::kEsc), Plain(key::kEnter), Extended(scan::F(5)), Extended(scan::kF1),
        Extended(scan::kF10), Extended(scan::kUp), Extended(scan::kDown)}) {
    // The typed x comes first to show that Esc, too, keeps the change instead of restoring "ab".
    EditRun run("ab", 39, [&](ScriptedTerminal& t) { t.Type("x").Press(ending); });
    EXPECT_EQ(run.last_key, ending);
    EXPECT_EQ(run.text, "xab");
    EXPECT_EQ(run.position, 1);
  }
}

// Typing for a UTF-8 document: the cursor steps over characters (a mark with its letter), a wide
// one takes two columns, and a field is full at max_length bytes or columns.
TEST(LineEditTest, Utf8TextIsEditedByCharacter) {
  struct Case {
    const char* name;
    std::string start;
    int max_length;
    Script script;
    std::string text;
    int position;
    int cursor_column;  // from the field's first
  };
  // Two code points in three bytes, but one step of the cursor and one column.
  const std::string e_acute = "e\u0301";
  // position counts characters and cursor_column counts columns: "é中b" gives 3 and 1 + 2 + 1 = 4.
  // In the byte limit case two é take 4 of 5 bytes, so a third does not fit. In the tab case the
  // tab takes 8 columns and the a the ninth, so the b is refused although bytes remain.
  const Case cases[] = {
      {"typed characters go in whole", "", 10, [](ScriptedTerminal& t) { t.TypeUtf8("é中b\r"); },
       "é中b", 3, 4},
      {"right steps over a wide character", "a中b", 10,
       [](ScriptedTerminal& t) { t.Press(scan::kRight).Press(scan::kRight).Type("\r"); }, "a中b", 2,
       3},
      {"backspace takes the wide character", "a中b", 10,
       [](ScriptedTerminal& t) { t.Press(scan::kRight).Press(scan::kRight).Type("\b\r"); }, "ab", 1,
       1},
      {"a mark goes with its letter", e_acute + "x", 10,
       [](ScriptedTerminal& t) { t.Press(scan::kRight).Press(scan::kDel).Type("\r"); }, e_acute, 1,
       1},
      {"backspace takes the letter and its mark", e_acute + "x", 10,
       [](ScriptedTerminal& t) { t.Press(scan::kRight).Type("\b\r"); }, "x", 0, 0},
      {"a typed mark joins the letter before it", "", 10,
       [](ScriptedTerminal& t) { t.TypeUtf8("e\u0301x\r"); }, e_acute + "x", 2, 2},
      {"end is after the last character", "中中", 10,
       [](ScriptedTerminal& t) { t.Press(scan::kEnd).Type("\r"); }, "中中", 2, 4},
      {"home then a character", "Ωμ", 10,
       [](ScriptedTerminal& t) { t.Press(scan::kEnd).Press(scan::kHome).TypeUtf8("Ж\r"); }, "ЖΩμ",
       1, 1},
      {"full at max_length bytes", "", 5, [](ScriptedTerminal& t) { t.TypeUtf8("ééé\r"); }, "éé", 2,
       2},
      {"full at max_length columns, which a tab fills faster", "\t", 9,
       [](ScriptedTerminal& t) { t.Press(scan::kEnd).Type("ab\r"); }, "\ta", 2, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditRun run(c.start, c.max_length, c.script, true);
    EXPECT_EQ(run.text, c.text);
    EXPECT_EQ(run.position, c.position);
    EXPECT_EQ(run.terminal.bells(), 0);
    std::string shown = c.text;  // a tab in the field reaches its stop (the field starts at one)
    if (shown.starts_with('\t')) {
      shown.replace(0, 1, std::string(kTabStop, ' '));
    }
    // The length is in bytes, as RowUtf8 returns them; the four dots before the field take one
    // byte each.
    EXPECT_EQ(run.console.screen().RowUtf8(kRow).substr(0, kColumn - 1 + shown.size()),
              "...." + shown);
    EXPECT_EQ(run.terminal.last_cursor().column, kColumn + c.cursor_column);
  }
}

// A deletion blanks every column the text no longer takes, both halves of a wide character.
TEST(LineEditTest, Utf8DeletionsBlankTheColumnsLeft) {
  EditRun run(
      "中x", 10, [](ScriptedTerminal& t) { t.Press(scan::kDel).Press(scan::kDel).Type("\r"); },
      true);
  EXPECT_EQ(run.text, "");
  // 中 took two columns and x one, so three blanks follow the four dots, and 73 untouched dots
  // complete the 80 columns.
  EXPECT_EQ(run.console.screen().RowUtf8(kRow), "....   " + std::string(73, '.'));
}

}  // namespace
}  // namespace velmorax
