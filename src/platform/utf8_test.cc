#include "platform/utf8.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cstdio>
#include <string>
#include <vector>

namespace velmorax {
namespace {

// Accented Latin, a tab, Greek with a final sigma, Cyrillic, two wide CJK ideographs, an emoji,
// e with a combining acute accent, control bytes, a lead byte without its continuation, a byte
// that begins nothing.
constexpr std::string_view kFixture =
    "Caf\u00E9\t\u03A3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C2 \u0416\u0443\u043A "
    "\u4E2D\u6587\U0001F600 e\u0301\x01\xC3(\xFF\x7F";
// What its row draws: blanks for the tab, code-page-437 glyphs for the control bytes, U+FFFD for
// the broken bytes.
constexpr std::string_view kFixtureDrawn =
    "Caf\u00E9    \u03A3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C2 \u0416\u0443\u043A "
    "\u4E2D\u6587\U0001F600 e\u0301\u263A\uFFFD(\uFFFD\u2302";

// U+XXXX, for the messages of failed checks.
std::string Named(char32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

std::vector<Utf8Char> DecodeAll(std::string_view text) {
  std::vector<Utf8Char> chars;
  for (std::size_t position = 0; position < text.size(); position += chars.back().length) {
    chars.push_back(DecodeUtf8At(text, position));
  }
  return chars;
}

std::u32string CodePoints(std::string_view text) {
  std::u32string code_points;
  for (const Utf8Char& ch : DecodeAll(text)) {
    code_points.push_back(ch.code_point);
  }
  return code_points;
}

// What a cut row draws, as UTF-8: each character with its marks, the right halves left out.
std::string Drawn(const std::vector<RowColumn>& columns) {
  std::string text;
  for (const RowColumn& column : columns) {
    if (column.shown == kWideRightHalf) {
      continue;
    }
    AppendUtf8(column.shown, text);
    for (const char32_t mark : column.marks) {
      if (mark != 0) {
        AppendUtf8(mark, text);
      }
    }
  }
  return text;
}

// Runs the calling thread in the C locale, as a program in a locale that is not UTF-8 does.
class CLocaleThread {
 public:
  CLocaleThread() : c_(newlocale(LC_ALL_MASK, "C", locale_t{})), previous_(uselocale(c_)) {}
  ~CLocaleThread() {
    uselocale(previous_);
    freelocale(c_);
  }
  CLocaleThread(const CLocaleThread&) = delete;
  CLocaleThread& operator=(const CLocaleThread&) = delete;
  locale_t locale() const { return c_; }

 private:
  locale_t c_;
  locale_t previous_;
};

TEST(Utf8Test, DecodesEveryLengthUpToItsLimits) {
  struct Case {
    std::string_view bytes;
    char32_t code_point;
  };
  const Case cases[] = {
      {{"\0", 1}, 0},
      {"\x7F", 0x7F},
      {"\xC2\x80", 0x80},
      {"\xDF\xBF", 0x7FF},
      {"\xE0\xA0\x80", 0x800},
      {"\xED\x9F\xBF", 0xD7FF},
      {"\xEE\x80\x80", 0xE000},
      {"\xEF\xBF\xBD", kReplacementCharacter},  // a valid one is no broken byte
      {"\xEF\xBF\xBF", 0xFFFF},
      {"\xF0\x90\x80\x80", 0x10000},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF},
  };
  for (const Case& c : cases) {
    const Utf8Char ch = DecodeUtf8At(c.bytes, 0);
    EXPECT_EQ(ch, (Utf8Char{0, c.bytes.size(), c.code_point, true})) << Named(c.code_point);
    std::string encoded;
    AppendUtf8(c.code_point, encoded);
    EXPECT_EQ(encoded, c.bytes) << Named(c.code_point);
  }
}

TEST(Utf8Test, EveryByteOfABrokenSequenceIsAReplacementOfItsOwn) {
  const char32_t r = kReplacementCharacter;
  struct Case {
    std::string_view bytes;
    std::u32string code_points;
  };
  const Case cases[] = {
      {"\xC0\x80", {r, r}},                       // overlong NUL
      {"\xC1\xBF", {r, r}},                       // overlong 7Fh
      {"\xE0\x9F\xBF", {r, r, r}},                // overlong 7FFh
      {"\xF0\x8F\xBF\xBF", {r, r, r, r}},         // overlong FFFFh
      {"\xED\xA0\x80", {r, r, r}},                // surrogate D800h
      {"\xED\xBF\xBF", {r, r, r}},                // surrogate DFFFh
      {"\xF4\x90\x80\x80", {r, r, r, r}},         // 110000h
      {"\xF8\x88\x80\x80\x80", {r, r, r, r, r}},  // a five-byte form
      {"a\x80z", {U'a', r, U'z'}},                // a stray continuation byte
      {"\xE2\x82", {r, r}},                       // cut short by the end
      {"\xE2\x82z", {r, r, U'z'}},                // cut short by a character
      {"\xC3(", {r, U'('}},
      {"\xFE\xFF", {r, r}},
      {"\xC3\xC3\xA9", {r, U'\u00E9'}},  // a lead byte, then a whole character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodePoints(c.bytes), c.code_points) << ::testing::PrintToString(c.bytes);
    for (const Utf8Char& ch : DecodeAll(c.bytes)) {
      EXPECT_EQ(ch.valid, ch.code_point != r);
    }
  }
}

TEST(Utf8Test, StepsBackOverAndFindsTheCharactersItStepsForwardOver) {
  const std::string_view texts[] = {
      kFixture,       "\xE2\x82\x82\xAC",      "\xF0\xE2\x82\xAC", "\x80\x80\x80\x80\x80",
      "\xF0\x9F\x98", "a\xF0\x9F\x98\x80\xBF", "\xED\xA0\x80z",    "\xC3\xC3\xA9\xA9",
  };
  for (const std::string_view text : texts) {
    const std::vector<Utf8Char> chars = DecodeAll(text);
    std::vector<bool> begins(text.size() + 1, false);
    begins.back() = true;
    for (const Utf8Char& ch : chars) {
      EXPECT_EQ(PreviousCharStart(text, ch.position + ch.length), ch.position)
          << ::testing::PrintToString(std::string(text)) << " at " << ch.position;
      begins[ch.position] = true;
    }
    for (std::size_t p = 0; p <= text.size(); ++p) {
      EXPECT_EQ(BeginsCharAt(text, p), begins[p])
          << ::testing::PrintToString(std::string(text)) << " at " << p;
    }
  }
}

TEST(Utf8Test, CodePointsThatAreNoCharactersEncodeAsReplacements) {
  for (const char32_t c : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
    std::string encoded;
    AppendUtf8(c, encoded);
    EXPECT_EQ(encoded, "\uFFFD") << Named(c);
  }
}

TEST(Utf8Test, WidthsOfCodePoints) {
  struct Case {
    char32_t c;
    int width;
  };
  const Case cases[] = {
      {U'A', 1},          {U'\u00E9', 1}, {U'\u0416', 1}, {U'\u03A3', 1},      // letters
      {U'\u0301', 0},     {U'\u20DD', 0}, {U'\u200B', 0}, {U'\uFE0F', 0},      // no width
      {U'\u4E2D', 2},     {U'\uAC00', 2}, {U'\u3000', 2}, {U'\uFF21', 2},      // East Asian wide
      {U'\U0001F600', 2},                                                      // emoji
      {U'\x01', 1},       {U'\t', 1},     {U'\x1B', 1},   {U'\x7F', 1},        // code-page glyphs
      {U'\u0080', 1},     {U'\u009B', 1}, {U'\u2028', 1}, {U'\U0010FFFF', 1},  // as U+FFFD
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodePointWidth(c.c), c.width) << Named(c.c);
  }
}

TEST(Utf8Test, NeitherWidthNorCaseDependsOnTheLocaleOfTheProgram) {
  const CLocaleThread c_locale;
  EXPECT_EQ(CodePointWidth(U'\u00E9'), 1);
  EXPECT_EQ(CodePointWidth(U'\u4E2D'), 2);
  EXPECT_EQ(FoldCase(U'\u00C9'), U'\u00E9');
  EXPECT_TRUE(IsUpperCaseLetter(U'\u00C9'));
  EXPECT_EQ(Drawn(CutToColumns(kFixture, 79)), kFixtureDrawn);
  // The thread has its own locale back after measuring.
  EXPECT_EQ(uselocale(locale_t{}), c_locale.locale());
}

TEST(Utf8Test, TheFixtureLineCutIntoColumns) {
  const std::vector<RowColumn> columns = CutToColumns(kFixture, 79);
  EXPECT_EQ(Drawn(columns), kFixtureDrawn);
  ASSERT_EQ(columns.size(), 33u);
  struct Case {
    std::size_t column;
    RowColumn expected;
  };
  const Case cases[] = {
      {0, {0, 1, U'C', {}}},
      {3, {3, 5, U'\u00E9', {}}},
      {4, {5, 6, U' ', {}}},  // the tab reaches column 8
      {7, {5, 6, U' ', {}}},
      {8, {6, 8, U'\u03A3', {}}},
      {14, {18, 20, U'\u03C2', {}}},
      {20, {28, 31, U'\u4E2D', {}}},
      {21, {28, 31, kWideRightHalf, {}}},
      {24, {34, 38, U'\U0001F600', {}}},
      {25, {34, 38, kWideRightHalf, {}}},
      {27, {39, 42, U'e', {U'\u0301'}}},
      {28, {42, 43, U'\u263A', {}}},  // 01h
      {29, {43, 44, kReplacementCharacter, {}}},
      {30, {44, 45, U'(', {}}},
      {31, {45, 46, kReplacementCharacter, {}}},
      {32, {46, 47, U'\u2302', {}}},  // 7Fh
  };
  for (const Case& c : cases) {
    EXPECT_EQ(columns[c.column], c.expected) << "column " << c.column;
  }
}

TEST(Utf8Test, RowsAreCutOnCharacterBoundaries) {
  const std::string x78(78, 'x');
  struct Case {
    std::string line;
    int max_columns;
    std::size_t columns;
    std::size_t shown_bytes;  // the end of the last column
  };
  const Case cases[] = {
      // The fixture takes 33 columns: a wide character that would take columns 79 and 80 is
      // left out, not shown half.
      {std::string(kFixture) + std::string(45, 'x') + "\u4E2D", 79, 78, kFixture.size() + 45},
      {std::string(kFixture) + std::string(44, 'x') + "\u4E2D", 79, 79, kFixture.size() + 47},
      {x78 + "\u4E2D", 80, 80, 81},
      {x78 + "xy", 79, 79, 79},
      {x78 + "x\u0301\u0302z", 79, 79, 83},  // marks stay with the last character shown
      {x78 + "\t", 79, 79, 79},              // a tab at the edge takes what is left
      {x78 + "x\t", 79, 79, 79},
      {"\t\t", 12, 12, 2},
      {"ab\tc", 79, 9, 4},
      {"\u0301bc", 79, 3, 4},  // a mark that starts the row gets a blank of its own
      {"\u0301", 0, 0, 0},
      {"abc", 0, 0, 0},
      {"", 79, 0, 0},
  };
  for (const Case& c : cases) {
    const std::vector<RowColumn> columns = CutToColumns(c.line, c.max_columns);
    EXPECT_EQ(columns.size(), c.columns) << ::testing::PrintToString(c.line);
    EXPECT_EQ(columns.empty() ? 0 : columns.back().end, c.shown_bytes)
        << ::testing::PrintToString(c.line);
  }
}

// As man writes a manual page: bold, underlined, both; an underscore under itself is bold.
TEST(Utf8Test, OverstruckCharactersShowInOneColumnWithTheirEmphasis) {
  struct Case {
    std::string line;
    std::u32string shown;
    std::vector<std::uint8_t> emphasis;
    std::string plain;
  };
  const std::uint8_t kBoth = kBold | kUnderline;
  const Case cases[] = {
      {"N\bNA\bAM\bME\bE", U"NAME", {kBold, kBold, kBold, kBold}, "NAME"},
      {"_\bl_\bs", U"ls", {kUnderline, kUnderline}, "ls"},
      {"_\bx\bx", U"x", {kBoth}, "x"},
      {"x\b_", U"x", {kUnderline}, "x"},
      {"_\b_", U"_", {kBold}, "_"},
      {"+\bo", U"o", {0}, "o"},                              // the later one shows
      {"\u00E9\b\u00E9!", U"\u00E9!", {kBold, 0}, "\u00E9!"},  // any character, in its bytes
      {"_\b\u4E2D", U"\u4E2D", {kUnderline, kUnderline}, "\u4E2D"},  // both halves of a wide one
      // Backspaces that join no two characters show as their glyph.
      {"\bx", U"\u25D8x", {0, 0}, "\bx"},
      {"x\b", U"x\u25D8", {0, 0}, "x\b"},
      {"\t\bx", U"        \u25D8x", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "\t\bx"},
      {"x\b\xFF", U"x\u25D8\uFFFD", {0, 0, 0}, "x\b\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.line));
    const std::vector<RowColumn> columns = CutToColumns(c.line, 79);
    std::u32string shown;
    std::vector<std::uint8_t> emphasis;
    for (const RowColumn& column : columns) {
      shown += column.shown == kWideRightHalf ? U"" : std::u32string(1, column.shown);
      emphasis.push_back(column.emphasis);
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(emphasis, c.emphasis);
    EXPECT_EQ(columns.back().end, c.line.size());
    std::string plain;
    AppendPlainText(c.line, plain);
    EXPECT_EQ(plain, c.plain);
    // A walk over the line takes the columns the row does.
    EXPECT_EQ(WalkColumns(c.line, 0, INT64_MAX, c.line.size() + 1, true).column,
              static_cast<std::int64_t>(columns.size()));
  }
  // Text from outside shows every backspace.
  EXPECT_EQ(CutToColumns("N\bN", 79, 0, Backspaces::kGlyphs).size(), 3u);
}

TEST(Utf8Test, APlainTextMapsBackToTheBytesThatShowIt) {
  std::string plain;
  std::vector<std::size_t> starts;
  AppendPlainText("a_\bb\u00E9c\bc", plain, &starts);
  EXPECT_EQ(plain, "ab\u00E9c");
  EXPECT_EQ(starts, (std::vector<std::size_t>{0, 1, 4, 5, 6, 9}));
}

TEST(Utf8Test, AWalkLeavesAnOverstruckCharacterThatMayGoOnForTheNextRead) {
  // More text may follow: the walk stops before the character, to take it whole next time.
  EXPECT_EQ(WalkColumns("abcd_\bx\bx", 0, INT64_MAX, 100, false).position, 4u);
  EXPECT_EQ(WalkColumns("abcd_\bx\bxefgh", 0, INT64_MAX, 100, false).position, 10u);
  // A chain of strikes ends after a few, so that a walk goes on over it.
  std::string chain;
  for (int i = 0; i < 1000; ++i) {
    chain += "a\b";
  }
  EXPECT_GE(WalkColumns(chain + "abcd", 0, INT64_MAX, SIZE_MAX, false).position, chain.size());
}

TEST(Utf8Test, MarksJoinTheWholeOfTheCharacterBeforeThem) {
  // Both halves of a wide character show its marks' bytes; the first half draws them.
  const std::vector<RowColumn> wide = CutToColumns("\u4E2D\u0301\u0302a", 79);
  ASSERT_EQ(wide.size(), 3u);
  EXPECT_EQ(wide[0], (RowColumn{0, 7, U'\u4E2D', {U'\u0301', U'\u0302'}}));
  EXPECT_EQ(wide[1], (RowColumn{0, 7, kWideRightHalf, {}}));
  // Every mark's bytes are shown; the first four are drawn.
  std::string many = "e";
  for (int i = 0; i < 6; ++i) {
    many += "\u0300";
  }
  EXPECT_EQ(CutToColumns(many, 79),
            (std::vector<RowColumn>{{0, 13, U'e', {U'\u0300', U'\u0300', U'\u0300', U'\u0300'}}}));
  // A mark after a tab is drawn in its last column, and all of the tab shows it.
  const std::vector<RowColumn> tab = CutToColumns("a\t\u0301", 79);
  ASSERT_EQ(tab.size(), 8u);
  EXPECT_EQ(tab[1], (RowColumn{1, 4, U' ', {}}));
  EXPECT_EQ(tab[7], (RowColumn{1, 4, U' ', {U'\u0301'}}));
}

TEST(Utf8Test, CaseFoldingMatchesEveryCaseOfALetter) {
  const std::u32string classes[] = {
      U"\u00C9\u00E9",          // É é
      U"\u03A3\u03C3\u03C2",    // Σ σ ς
      U"\u0416\u0436",          // Ж ж
      U"\u0401\u0451",          // Ё ё
      U"K\u212Ak",              // Kelvin sign
      U"S\u017Fs",              // long s
      U"\u00DF\u1E9E",          // ß and its capital
      U"\u00B5\u039C\u03BC",    // micro sign, Greek mu
      U"\u0392\u03B2\u03D0",    // Β β ϐ
      U"\u01C4\u01C5\u01C6",    // Ǆ ǅ ǆ
      U"\u10A0\u2D00",          // Georgian
      U"\u13A0\uAB70",          // Cherokee
      U"\U00010400\U00010428",  // Deseret
  };
  for (const std::u32string& letters : classes) {
    for (const char32_t c : letters) {
      EXPECT_EQ(FoldCase(c), FoldCase(letters[0])) << Named(c);
    }
  }
  struct Apart {
    char32_t a, b;
  };
  const Apart apart[] = {
      {U'\u00DF', U's'}, {U'\u00E9', U'e'}, {U'\u0130', U'i'},
      {U'\u0131', U'i'}, {U'\u0131', U'I'}, {U'\u03C3', U's'},
  };
  for (const Apart& p : apart) {
    EXPECT_NE(FoldCase(p.a), FoldCase(p.b)) << Named(p.a) << " " << Named(p.b);
  }
  EXPECT_EQ(FoldCase(U'\u00DF'), U'\u00DF');
  EXPECT_EQ(FoldCase(U'\u4E2D'), U'\u4E2D');
}

TEST(Utf8Test, TextsFoldAndTakeCapitalsCharacterByCharacter) {
  struct Case {
    std::string_view text, folded, upper;
  };
  const Case cases[] = {
      {kFixture,
       "caf\u00E9\t\u03C3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C3 \u0436\u0443\u043A "
       "\u4E2D\u6587\U0001F600 e\u0301\x01\xC3(\xFF\x7F",
       "CAF\u00C9\t\u03A3\u038A\u03A3\u03A5\u03A6\u039F\u03A3 \u0416\u0423\u041A "
       "\u4E2D\u6587\U0001F600 E\u0301\x01\xC3(\xFF\x7F"},
      {"Stra\u00DFe", "stra\u00DFe", "STRA\u00DFE"},
      {"\u212A", "k", "\u212A"},       // 3 bytes fold to 1
      {"\u023A", "\u2C65", "\u023A"},  // 2 bytes fold to 3
  };
  for (const Case& c : cases) {
    std::string folded = "[";
    AppendFoldedCase(c.text, folded);
    EXPECT_EQ(folded, "[" + std::string(c.folded));
    std::string upper;
    AppendUpperCase(c.text, upper);
    EXPECT_EQ(upper, c.upper);
    EXPECT_EQ(CodePoints(folded).size(), CodePoints(c.text).size() + 1);
  }
}

TEST(Utf8Test, LettersWithCase) {
  for (const char32_t c : {U'A', U'Z', U'\u00C9', U'\u00C0', U'\u03A3', U'\u0416', U'\u1E9E'}) {
    EXPECT_TRUE(IsUpperCaseLetter(c)) << Named(c);
    EXPECT_FALSE(IsLowerCaseLetter(c)) << Named(c);
  }
  for (const char32_t c : {U'a', U'z', U'\u00E9', U'\u00DF', U'\u03C2', U'\u0436'}) {
    EXPECT_TRUE(IsLowerCaseLetter(c)) << Named(c);
    EXPECT_FALSE(IsUpperCaseLetter(c)) << Named(c);
  }
  for (const char32_t c : {U'1', U' ', U'.', U'\u4E2D', U'\u0301', U'\u00D7'}) {
    EXPECT_FALSE(IsUpperCaseLetter(c) || IsLowerCaseLetter(c)) << Named(c);
  }
}

TEST(Utf8Test, CutsKeepWholeCharacters) {
  struct Case {
    std::string_view text;
    std::size_t max_bytes;
    std::size_t kept;
  };
  const Case cases[] = {
      {"abc", 5, 3},
      {"abc", 2, 2},
      {"a\xC3\xA9", 2, 1},  // é would be cut in half
      {"a\xC3\xA9", 3, 3},
      {"\xE4\xB8\xAD\xE4\xB8\xAD", 5, 3},  // 中中
      {"\xF0\x9F\x98\x80", 3, 0},          // an emoji does not fit at all
      {"a\x80\x80", 2, 2},                 // stray continuation bytes are characters of their own
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CharBoundaryWithin(c.text, c.max_bytes), c.kept) << c.text << " " << c.max_bytes;
  }
  // A read that stopped inside a character ends before it; broken bytes stay as they are.
  const std::pair<std::string_view, std::size_t> ends[] = {
      {"ab", 2},           {"a\xC3", 1},     {"a\xE4\xB8", 1}, {"a\xE4\xB8\xAD", 4},
      {"\xF0\x9F\x98", 0}, {"a\x80\x80", 3}, {"a\xFF", 2},     {"", 0},
  };
  for (const auto& [text, end] : ends) {
    EXPECT_EQ(EndOfWholeCharacters(text), end) << text;
  }
}

TEST(Utf8Test, CaseVariantsAreEveryCharacterOfAFold) {
  EXPECT_EQ(CaseVariantsOf(U'\u03C3'), (std::vector<char32_t>{U'\u03C3', U'\u03A3', U'\u03C2'}));
  EXPECT_EQ(CaseVariantsOf(U'\u00DF'), (std::vector<char32_t>{U'\u00DF', U'\u1E9E'}));
  EXPECT_EQ(CaseVariantsOf(U'\u4E2D'), std::vector<char32_t>{U'\u4E2D'});
  EXPECT_EQ(CaseVariantsOf(U'E'), std::vector<char32_t>{U'E'});  // not a fold
  // Every character that folds to another is among the variants of its fold; ASCII takes a
  // short way, which this holds to the fold of every code point.
  for (char32_t c = 0; c < 0x20000; ++c) {
    if (const char32_t folded = FoldCase(c); folded != c) {
      const std::vector<char32_t> variants = CaseVariantsOf(folded);
      EXPECT_NE(std::find(variants.begin(), variants.end(), c), variants.end())
          << static_cast<int>(c);
    }
  }
  EXPECT_EQ(CaseVariantsOf(U'k'), (std::vector<char32_t>{U'k', U'K', U'\u212A'}));
  EXPECT_EQ(CaseVariantsOf(U'e'), (std::vector<char32_t>{U'e', U'E'}));
  EXPECT_EQ(CaseVariantsOf(U'1'), std::vector<char32_t>{U'1'});
}

}  // namespace
}  // namespace velmorax
