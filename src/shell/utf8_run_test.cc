// Whole runs on a UTF-8 document and on a code-page-437 one: what the reader sees, types and
// keeps.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/text_encoding.h"
#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "testing/scoped_env.h"
#include "testing/screen_text.h"
#include "testing/scripted_run.h"

namespace velmorax {
namespace {

constexpr std::uint8_t kAltX = scan::AltLetter('x');
using testing::Repeated;

// Accented Latin, Greek, Cyrillic, wide CJK, an emoji, a combining accent, a tab, control bytes,
// a broken sequence and a line longer than a row.
const std::string kBrokenLine = "bad \xff\xc3 x";
const std::string kLongLine = Repeated("é", 100);
const std::vector<std::string> kLines = {"ÉTÉ CHAUD",        "Café crème — naïve résumé",
                                         "Ελλάδα кириллица", "中文 😀 e\u0301 find me",
                                         "a\tb\x01\x7f|",    kBrokenLine,
                                         kLongLine,          "the end"};

class Utf8RunTest : public ::testing::Test {
 protected:
  Utf8RunTest() {
    std::filesystem::create_directory(run_.dir().path() / "données");
    std::string text;
    for (const std::string& line : kLines) {
      text += line + "\r\n";
    }
    run_.WriteDocument(text, "données/résumé.txt");
  }
  // The next run's script, in a UTF-8 locale.
  ScriptedTerminal& Keys() {
    run_.keys().set_names_utf8(true);
    return run_.keys();
  }
  std::string Read(const std::string& name) const { return run_.Read("données/" + name); }

  // The broken line would make the document code page 437.
  testing::ScopedEnv forced_{kEncodingVariable, "utf-8"};
  testing::ScriptedRun run_;
};

TEST_F(Utf8RunTest, RowsHighlightChapterKeywordAndDumpInUtf8) {
  const std::string dump = run_.Path("out.txt");
  ScriptedTerminal& keys = Keys();
  keys.Press(scan::F(5)).Type("find\r");
  keys.Type(
          "\x1b"
          "cmu")
      .Type("\x1b\x1b");
  keys.Type(
          "\x1b"
          "ka")
      .TypeUtf8("Crème brûlée\r")
      .Type("\x1b\x1b");
  keys.Press(scan::kCtrlHome)
      .Type(
          "\x1b"
          "dsf" +
          dump + "\r");
  keys.Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument().exit_code, 0);

  // Rows of characters in their columns, the long line cut at 79 columns, the name in UTF-8.
  const std::vector<std::string> rows = {
      "ÉTÉ CHAUD",    "Café crème — naïve résumé", "Ελλάδα кириллица", "中文 😀 e\u0301 find me",
      "a       b☺⌂|", "bad \uFFFD\uFFFD x",        Repeated("é", 79),  "the end"};
  for (int row = 2; row <= 9; ++row) {
    EXPECT_EQ(run_.TextRow(0, row), rows[static_cast<std::size_t>(row - 2)]) << row;
  }
  EXPECT_TRUE(run_.Row(0, 25).ends_with("/données/résumé.txt")) << run_.Row(0, 25);

  // The hit on line 4 is highlighted in columns 11..14: 中, 文 and 😀 take two columns each.
  std::size_t found_frame = 0;
  while (found_frame < run_.terminal().frames().size() && run_.TextRow(found_frame, 2) != rows[3]) {
    ++found_frame;
  }
  ASSERT_LT(found_frame, run_.terminal().frames().size());
  const Screen& found = run_.Frame(found_frame);
  const Attr text = found.at(10, 2).attr;
  for (int column = 11; column <= 14; ++column) {
    EXPECT_NE(found.at(column, 2).attr, text) << column;
  }
  EXPECT_EQ(found.at(15, 2).attr, text);

  // The heading in accented capitals is a chapter stop; the keyword is kept as typed, in UTF-8.
  EXPECT_EQ(Read("résumé.ARD"), "1/1/1/15/1/14\r\nÉTÉ CHAUD/1\r\nCrème brûlée\r\n/-1\r\n/-1\r\n");
  // The screen dump holds the document's bytes of each line, the long one whole.
  std::string lines;
  for (const std::string& line : kLines) {
    lines += line + "\r\n";
  }
  EXPECT_EQ(run_.Read("out.txt").substr(0, lines.size()), lines);

  // Read back: both lists show them as characters (leaving the keyword list says none was found).
  Keys().Press(scan::F(2)).Type("\x1b").Press(scan::F(3)).Type("\x1bx");
  Keys().Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument().exit_code, 0);
  EXPECT_NE(run_.Shown().find("│ ÉTÉ CHAUD "), std::string::npos);
  EXPECT_NE(run_.Shown().find("│ Crème brûlée "), std::string::npos);
}

// A keyword of 40 bytes and more is cut at 40 on a character boundary: 13 characters of three
// bytes, not 13 and a part.
TEST_F(Utf8RunTest, AKeywordIsCutAtItsByteLimitOnACharacterBoundary) {
  Keys()
      .Type(
          "\x1b"
          "ka")
      .TypeUtf8("a" + Repeated("中", 14) + "\r")
      .Type("\x1b\x1b");
  Keys().Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument().exit_code, 0);
  EXPECT_EQ(Read("résumé.ARD"), "0/1/1/15/1/14\r\na" + Repeated("中", 13) + "\r\n/-1\r\n/-1\r\n");
}

// A document that is not UTF-8 shows one code-page-437 glyph a byte and keeps typed bytes as
// they come, and in a locale that is not UTF-8 its name shows byte by byte too.
TEST(Cp437RunTest, BytesShowAsTheirGlyphsAsBefore) {
  testing::ScriptedRun run;
  run.WriteDocument("\xda\xc4\xc4\xbf\r\n\xb3 Caf\x82 \xb3\r\n", "bo\xc3\xaete.txt");
  run.keys()
      .Type(
          "\x1b"
          "ka")
      .Type("Caf\x82\r")
      .Type("\x1b\x1b")
      .Press(kAltX)
      .Type("k");
  ASSERT_EQ(run.RunDocument().exit_code, 0);
  const Screen& first = run.Frame(0);
  EXPECT_EQ(first.RowText(2).substr(0, 4), "\xda\xc4\xc4\xbf");
  EXPECT_EQ(first.RowUtf8(2).substr(0, 12), "┌──┐");
  EXPECT_EQ(first.RowUtf8(3).substr(0, 13), "│ Café │");
  EXPECT_NE(first.RowUtf8(25).find("bo├«te.txt"), std::string::npos) << first.RowUtf8(25);
  EXPECT_EQ(run.Read("bo\xc3\xaete.ARD"), "0/1/1/15/1/14\r\nCaf\x82\r\n/-1\r\n/-1\r\n");
}

// A character with 512 combining marks: it keeps the first kMaxMarks on screen, the rest are
// skipped, and the text after them shows; a dump copies the line whole.
TEST(Utf8MarksRunTest, ManyMarksOnOneCharacterLeaveTheTextAfterThemInView) {
  const testing::ScopedEnv forced(kEncodingVariable, "utf-8");
  testing::ScriptedRun run;
  const std::string mark = "\xcc\x81";  // U+0301
  run.WriteDocument("a" + Repeated(mark, 512) + " end X\r\nnext\r\n");
  const std::string dump = run.Path("out.txt");
  run.keys().Type("\x1b").Type("dlf").Type(dump).Type("\r").Type("1\r1\r");
  run.keys().Press(kAltX).Type("k");
  EXPECT_EQ(run.RunDocument({"-Q"}).exit_code, 0);
  EXPECT_EQ(run.TextRow(0, 2), "a" + Repeated(mark, 4) + " end X");
  EXPECT_EQ(run.Read("out.txt"), "a" + Repeated(mark, 512) + " end X\r\n");
}

}  // namespace
}  // namespace velmorax
