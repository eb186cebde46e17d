// Whole runs on a UTF-8 document and on a code-page-437 one: what the reader sees, types and
// keeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "document/text_encoding.h"
#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "shell/program.h"
#include "testing/scoped_env.h"
#include "testing/temp_dir.h"

namespace velmorax {
namespace {

constexpr std::uint8_t kAltX = 0x2D;

std::string Repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    out += text;
  }
  return out;
}

// Accented Latin, Greek, Cyrillic, wide CJK, an emoji, a combining accent, a tab, control bytes,
// a broken sequence and a line longer than a row.
const std::string kBrokenLine = "bad \xff\xc3 x";
const std::string kLongLine = Repeat("é", 100);
const std::vector<std::string> kLines = {"ÉTÉ CHAUD",        "Café crème — naïve résumé",
                                         "Ελλάδα кириллица", "中文 😀 e\u0301 find me",
                                         "a\tb\x01\x7f|",    kBrokenLine,
                                         kLongLine,          "the end"};

// A row of a screen as UTF-8, the blanks at its end left out.
std::string Row(const Screen& screen, int row) {
  std::string text = screen.RowUtf8(row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Rows 2..9 show lines 1..8 with the current-line marker in the last column of row 2.
std::string TextRow(const Screen& screen, int row) {
  std::string text = screen.RowUtf8(row);
  text.resize(text.size() - std::string(screen.at(80, row).ch == U' ' ? " " : "◄").size());
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

class Utf8RunTest : public ::testing::Test {
 protected:
  Utf8RunTest() {
    std::filesystem::create_directory(dir_.path() / "données");
    std::string text;
    for (const std::string& line : kLines) {
      text += line + "\r\n";
    }
    document_ = dir_.Write("données/résumé.txt", text).string();
    terminal_.set_names_utf8(true);
  }
  int Run() { return RunProgram(terminal_, {document_}).exit_code; }
  std::string Read(const std::string& name) const { return dir_.Read("données/" + name); }

  // The broken line would make the document code page 437.
  testing::ScopedEnv forced_{kEncodingVariable, "utf-8"};
  testing::TempDir dir_;
  std::string document_;
  ScriptedTerminal terminal_;
};

TEST_F(Utf8RunTest, RowsHighlightChapterKeywordAndDumpInUtf8) {
  const std::string dump = (dir_.path() / "out.txt").string();
  terminal_.Press(scan::F(5)).Type("find\r");
  terminal_
      .Type(
          "\x1b"
          "cmu")
      .Type("\x1b\x1b");
  terminal_
      .Type(
          "\x1b"
          "ka")
      .TypeUtf8("Crème brûlée\r")
      .Type("\x1b\x1b");
  terminal_.Press(scan::kCtrlHome)
      .Type(
          "\x1b"
          "dsf" +
          dump + "\r");
  terminal_.Press(kAltX).Type("k");
  ASSERT_EQ(Run(), 0);
  const std::vector<ScriptedTerminal::Frame>& frames = terminal_.frames();

  // Rows of characters in their columns, the long line cut at 79 columns, the name in UTF-8.
  const Screen& first = frames.front().screen;
  const std::vector<std::string> rows = {
      "ÉTÉ CHAUD",    "Café crème — naïve résumé", "Ελλάδα кириллица", "中文 😀 e\u0301 find me",
      "a       b☺⌂|", "bad \uFFFD\uFFFD x",        Repeat("é", 79),    "the end"};
  for (int row = 2; row <= 9; ++row) {
    EXPECT_EQ(TextRow(first, row), rows[static_cast<std::size_t>(row - 2)]) << row;
  }
  EXPECT_TRUE(Row(first, 25).ends_with("/données/résumé.txt")) << Row(first, 25);

  // The hit on line 4 is highlighted in columns 11..14: 中, 文 and 😀 take two columns each.
  const auto found_frame = std::find_if(frames.begin(), frames.end(), [&](const auto& frame) {
    return TextRow(frame.screen, 2) == rows[3];
  });
  ASSERT_NE(found_frame, frames.end());
  const Screen& found = found_frame->screen;
  const Attr text = found.at(10, 2).attr;
  for (int column = 11; column <= 14; ++column) {
    EXPECT_NE(found.at(column, 2).attr, text) << column;
  }
  EXPECT_EQ(found.at(15, 2).attr, text);

  // The heading in accented capitals is a chapter stop; the keyword is kept as typed, in UTF-8.
  EXPECT_EQ(Read("résumé.ARD"), "1/1/1/15/1/14\r\nÉTÉ CHAUD/1\r\nCrème brûlée\r\n/-1\r\n/-1\r\n");
  // The screen dump holds the document's bytes of what each row shows.
  std::string shown;
  for (const std::string& line : kLines) {
    shown += (line == kLongLine ? Repeat("é", 79) : line) + "\r\n";
  }
  EXPECT_EQ(dir_.Read("out.txt").substr(0, shown.size()), shown);

  // Read back: both lists show them as characters (leaving the keyword list says none was found).
  terminal_.Press(scan::F(2)).Type("\x1b").Press(scan::F(3)).Type("\x1bx");
  terminal_.Press(kAltX).Type("k");
  ASSERT_EQ(Run(), 0);
  bool chapter_listed = false;
  bool keyword_listed = false;
  for (const ScriptedTerminal::Frame& frame : terminal_.frames()) {
    for (int row = 1; row <= frame.screen.rows(); ++row) {
      chapter_listed =
          chapter_listed || Row(frame.screen, row).find("│ ÉTÉ CHAUD ") != std::string::npos;
      keyword_listed =
          keyword_listed || Row(frame.screen, row).find("│ Crème brûlée ") != std::string::npos;
    }
  }
  EXPECT_TRUE(chapter_listed);
  EXPECT_TRUE(keyword_listed);
}

// A keyword of 40 bytes and more is cut at 40 on a character boundary: 13 characters of three
// bytes, not 13 and a part.
TEST_F(Utf8RunTest, AKeywordIsCutAtItsByteLimitOnACharacterBoundary) {
  terminal_
      .Type(
          "\x1b"
          "ka")
      .TypeUtf8("a" + Repeat("中", 14) + "\r")
      .Type("\x1b\x1b");
  terminal_.Press(kAltX).Type("k");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Read("résumé.ARD"), "0/1/1/15/1/14\r\na" + Repeat("中", 13) + "\r\n/-1\r\n/-1\r\n");
}

// A document that is not UTF-8 shows one code-page-437 glyph a byte and keeps typed bytes as
// they come, and in a locale that is not UTF-8 its name shows byte by byte too.
TEST(Cp437RunTest, BytesShowAsTheirGlyphsAsBefore) {
  testing::TempDir dir;
  const std::string document =
      dir.Write("bo\xc3\xaete.txt", "\xda\xc4\xc4\xbf\r\n\xb3 Caf\x82 \xb3\r\n").string();
  ScriptedTerminal terminal;
  terminal
      .Type(
          "\x1b"
          "ka")
      .Type("Caf\x82\r")
      .Type("\x1b\x1b")
      .Press(kAltX)
      .Type("k");
  ASSERT_EQ(RunProgram(terminal, {document}).exit_code, 0);
  const Screen& first = terminal.frames().front().screen;
  EXPECT_EQ(first.RowText(2).substr(0, 4), "\xda\xc4\xc4\xbf");
  EXPECT_EQ(first.RowUtf8(2).substr(0, 12), "┌──┐");
  EXPECT_EQ(first.RowUtf8(3).substr(0, 13), "│ Café │");
  EXPECT_NE(first.RowUtf8(25).find("bo├«te.txt"), std::string::npos) << first.RowUtf8(25);
  EXPECT_EQ(dir.Read("bo\xc3\xaete.ARD"), "0/1/1/15/1/14\r\nCaf\x82\r\n/-1\r\n/-1\r\n");
}

}  // namespace
}  // namespace velmorax
