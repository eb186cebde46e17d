/*
 * Holds the matcher against answers worked out another way. For code page 437 these are plain
 * string searches over upper-cased copies; for UTF-8 with folding they are a table of byte spans
 * and a slow walk that folds one character at a time. The random tests start from fixed seeds and
 * print their inputs when they fail. Block searches run with both vector widths, and each width
 * must give the same expected place.
 */
#include "document/text_matcher.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "document/line_access.h"
#include "platform/string_utils.h"
#include "platform/utf8.h"

namespace velmorax {
namespace {

constexpr TextEncoding kCp437 = TextEncoding::kCp437;
constexpr TextEncoding kUtf8 = TextEncoding::kUtf8;

// The rule in its plainest form.
bool Contains(std::string line, std::string text, bool exact_case) {
  // The cut comes before the search, so a longer text counts as found by its first 40 bytes, which
  // in code page 437 are 40 characters.
  text = text.substr(0, kSearchTextLength);
  if (!exact_case) {
    line = UpperCase(line);
    text = UpperCase(text);
  }
  // find places an empty text at 0 even in an empty line, so the empty line has to be ruled out
  // separately.
  return !line.empty() && line.find(text) != std::string::npos;
}

TEST(TextMatcherTest, EveryPlaceInTheLongestLine) {
  const std::string dots(kLineWidth, '.');
  for (std::size_t m : {1u, 2u, 15u, 16u, 17u, 40u}) {
    // Text and line differ in case at every letter, so one line must match without exact case and
    // fail with it, even for m = 1, where only h against H is left.
    const std::string text = "h" + std::string(m - 1, 'E');
    const std::string written = "H" + std::string(m - 1, 'e');
    for (std::size_t at = 0; at + m <= dots.size(); ++at) {
      const std::string line = dots.substr(0, at) + written + dots.substr(at + m);
      EXPECT_TRUE(TextMatcher(text, false, kCp437).FoundIn(line)) << m << " at " << at;
      EXPECT_FALSE(TextMatcher(text, true, kCp437).FoundIn(line)) << m << " at " << at;
    }
    // All but its last character at the end of the line.
    const std::string cut = dots.substr(m - 1) + written.substr(0, m - 1);
    // For m = 17 the line ends in H and fifteen e's, so a match would have to count a character
    // beyond the line's end.
    EXPECT_FALSE(TextMatcher(text, false, kCp437).FoundIn(cut)) << m;
  }
}

TEST(TextMatcherTest, AgreesWithThePlainRuleOnRandomLines) {
  // [ and { differ by the bit 0x20 just as A and a do but are no letters, and \x82 and \x90 are é
  // and É in code page 437. A fold that reaches too far would make either pair equal.
  const std::string alphabet = std::string("aAbB[{ \x82\x90") + '\0';
  std::mt19937 random(5);
  auto text_of = [&](std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      text += alphabet[random() % alphabet.size()];
    }
    return text;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string line = text_of(random() % (kLineReadSize + 20));
    std::string text = text_of(random() % 4);
    if (round % 3 == 0 && !line.empty()) {  // a piece of the line, letters in either case
      const std::size_t at = random() % line.size();
      text = line.substr(at, 1 + random() % 45);
      for (char& c : text) {
        // Setting 0x20 maps A and B to a and b. Only those letters are flipped, as flipping [
        // would give {, a different character rather than another case.
        const bool letter = (c | 0x20) == 'a' || (c | 0x20) == 'b';
        if (letter && random() % 2 == 0) {
          c = static_cast<char>(c ^ 0x20);
        }
      }
      text += round % 2 == 0 ? "" : text_of(random() % 3);
    }
    const bool exact = random() % 2 == 0;
    ASSERT_EQ(TextMatcher(text, exact, kCp437).FoundIn(line), Contains(line, text, exact))
        << "line '" << line << "' text '" << text << "' exact " << exact;
  }
}

// Blocks of the document as the block search hands them over: every start and end, both widths.
TEST(TextMatcherTest, FindsTheFirstAndLastPlaceInABlock) {
  const std::string alphabet = std::string("aAbBzZ\r\n .") + '\0';
  std::mt19937 random(9);
  auto text_of = [&](std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      text += alphabet[random() % alphabet.size()];
    }
    return text;
  };
  for (int round = 0; round < 3000; ++round) {
    const std::string block = text_of(random() % 300);
    std::string text = text_of(random() % 4);
    if (round % 2 == 0 && block.size() > 5) {
      // The start is at most size - 5 and the length at most 4, so the piece is never clipped by
      // the block's end.
      text = block.substr(random() % (block.size() - 4), 1 + random() % 4);
    }
    const bool exact = random() % 2 == 0;
    const std::string folded_block = exact ? block : UpperCase(block);
    const std::string folded_text = exact ? text : UpperCase(text);
    const std::size_t from = random() % (block.size() + 2);
    const std::size_t before = random() % (block.size() + 2);
    // rfind takes the last start it may use, while before itself is excluded, hence before - 1.
    // For before = 0 that would wrap round to npos and search the whole block, so no place is
    // given directly.
    const std::size_t last =
        before == 0 ? std::string::npos : folded_block.rfind(folded_text, before - 1);
    for (bool wide : {true, false}) {
      const TextMatcher matcher(text, exact, kCp437, wide);
      ASSERT_EQ(matcher.FindIn(block, from, std::string::npos),
                folded_block.find(folded_text, from))
          << "'" << block << "' '" << text << "' from " << from << " wide " << wide;
      ASSERT_EQ(matcher.FindLastIn(block, before), last)
          << "'" << block << "' '" << text << "' before " << before << " wide " << wide;
    }
  }
}

// UTF-8 documents without exact case: the simple case fold of every character on both sides.
TEST(TextMatcherTest, FoldsUtf8ByUnicodeSimpleFolding) {
  // Spans count bytes, not characters: in "UN CAFÉ NOIR" the match starts at 3 and takes 3 + 2
  // bytes, ending at 8. The Kelvin sign line starts at 2 and takes 3 + 5, ending at 10.
  struct Case {
    std::string_view text;
    std::string_view line;
    std::optional<TextSpan> match;
  };
  const Case cases[] = {
      {"café", "UN CAFÉ NOIR", TextSpan{3, 8}},
      {"CAFÉ", "un café", TextSpan{3, 8}},
      {"σοφός", "Ο ΣΟΦΌΣ", TextSpan{3, 13}},         // accented capital, final sigma
      {"ς", "ΑΣ", TextSpan{2, 4}},                   // final, capital and small sigma are one
      {"жизнь", "ЖИЗНЬ И", TextSpan{0, 10}},         // Cyrillic
      {"漢字", "日本の漢字", TextSpan{9, 15}},       // no case; wide
      {"字", "漢子", std::nullopt},                  //
      {"straße", "STRAẞE", TextSpan{0, 8}},          // the capital sharp s folds to ß ...
      {"straße", "STRASSE", std::nullopt},           // ... which stays one character
      {"kelvin", "0 \u212Aelvin", TextSpan{2, 10}},  // the Kelvin sign: 3 bytes for k
      {"\u212A", "ok", TextSpan{1, 2}},
      {"mass", "MAſS", TextSpan{0, 5}},              // the long s
      {"sé", "xſÉ", TextSpan{1, 5}},                 // a longer first character
      {"in", "IN", TextSpan{0, 2}},                  // ASCII only, byte by byte
      {"\xE9t\xE9", "L'\xE9T\xE9", TextSpan{2, 5}},  // broken bytes match themselves ...
      {"\xE9t\xE9", "L'\xC9T\xC9", std::nullopt},    // ... and are not folded
      {"\xA9", "café", std::nullopt},                // never a part of a character
      {"\xA9", "caf\xA9", TextSpan{3, 4}},
  };
  for (const Case& c : cases) {
    const TextMatcher matcher(c.text, false, kUtf8);
    EXPECT_EQ(matcher.MatchIn(c.line), c.match) << c.text << " in " << c.line;
    EXPECT_EQ(matcher.FoundIn(c.line), c.match.has_value()) << c.text << " in " << c.line;
  }
  // Exact case and code page 437 fold nothing past ASCII.
  EXPECT_FALSE(TextMatcher("café", true, kUtf8).FoundIn("CAFÉ"));
  EXPECT_FALSE(TextMatcher("café", false, kCp437).FoundIn("CAFÉ"));
  EXPECT_TRUE(TextMatcher("café", false, kCp437).FoundIn("CAFé"));
  // The first 40 characters take part, not 40 bytes.
  const std::string forty = "é" + std::string(39, 'x');
  EXPECT_TRUE(TextMatcher(forty + "y", false, kUtf8).FoundIn("É" + std::string(39, 'X')));
  // This line has 39 characters in 40 bytes. A text cut after 40 bytes would lose its last x and
  // wrongly match it.
  EXPECT_FALSE(TextMatcher(forty, false, kUtf8).FoundIn("É" + std::string(38, 'X')));
}

// The same rule written plainly: characters folded one by one from a place, compared in turn.
std::size_t PlainFoldedAt(std::string_view bytes, std::string_view text, std::size_t p) {
  // The two positions advance separately: k against the Kelvin sign moves t by 1 and q by 3. Since
  // 0 means no match, the text must not be empty.
  std::size_t q = p;
  for (std::size_t t = 0; t < text.size();) {
    if (q >= bytes.size()) {
      return 0;
    }
    const Utf8Char want = DecodeUtf8At(text, t);
    const Utf8Char have = DecodeUtf8At(bytes, q);
    // A broken byte has no code point to fold, so it matches only the same byte where decoding
    // fails too. Decoding starts at p, so \xA9 does match at the second byte of é.
    const bool same = want.valid
                          ? have.valid && FoldCase(have.code_point) == FoldCase(want.code_point)
                          : !have.valid && bytes[q] == text[t];
    if (!same) {
      return 0;
    }
    t += want.length;
    q += have.length;
  }
  return q - p;
}

TEST(TextMatcherTest, FoldedBlocksAgreeWithThePlainRule) {
  // Several pairs fold alike but differ in length, such as ß with 2 bytes and ẞ with 3. The lone
  // \xC3 followed by \xA9 joins into a valid é, so whole characters also arise from broken pieces.
  const std::string_view pieces[] = {"a", "A", "k", "K",  "\u212A", "s",    "S",
                                     "ſ", "é", "É", "σ",  "ς",      "Σ",    "ß",
                                     "ẞ", "Ⱥ", "ⱥ", "漢", " ",      "\xA9", "\xC3"};
  std::mt19937 random(11);
  auto text_of = [&](std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      text += pieces[random() % std::size(pieces)];
    }
    return text;
  };
  for (int round = 0; round < 4000; ++round) {
    const std::string block = text_of(random() % 90);
    std::string text = text_of(1 + random() % 3);
    if (round % 2 == 0 && block.size() > 6) {
      const std::size_t at = random() % (block.size() - 5);
      // Cutting by bytes can start or end inside a character, which gives texts with broken bytes
      // at their edges.
      text = block.substr(at, 1 + random() % 5);
    }
    std::size_t first = std::string::npos;
    std::size_t last = std::string::npos;
    const std::size_t from = random() % (block.size() + 2);
    const std::size_t before = random() % (block.size() + 2);
    for (std::size_t p = 0; p < block.size(); ++p) {
      if (PlainFoldedAt(block, text, p) != 0) {
        first = p >= from && first == std::string::npos ? p : first;
        last = p < before ? p : last;
      }
    }
    for (bool wide : {true, false}) {
      const TextMatcher matcher(text, false, kUtf8, wide);
      ASSERT_EQ(matcher.FindIn(block, from, std::string::npos), first)
          << "'" << block << "' '" << text << "' from " << from << " wide " << wide;
      ASSERT_EQ(matcher.FindLastIn(block, before), last)
          << "'" << block << "' '" << text << "' before " << before << " wide " << wide;
    }
  }
}
}  // namespace
}  // namespace velmorax
