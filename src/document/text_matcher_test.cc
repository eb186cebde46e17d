#include "document/text_matcher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "document/line_access.h"
#include "platform/string_utils.h"

namespace velmorax {
namespace {

constexpr TextEncoding kCp437 = TextEncoding::kCp437;
constexpr TextEncoding kUtf8 = TextEncoding::kUtf8;

// The rule in its plainest form.
bool Contains(std::string line, std::string text, bool exact_case) {
  text = text.substr(0, kSearchTextLength);
  if (!exact_case) {
    line = UpperCase(line);
    text = UpperCase(text);
  }
  return !line.empty() && line.find(text) != std::string::npos;
}

TEST(TextMatcherTest, EveryPlaceInTheLongestLine) {
  const std::string dots(kLineWidth, '.');
  for (std::size_t m : {1u, 2u, 15u, 16u, 17u, 40u}) {
    const std::string text = "h" + std::string(m - 1, 'E');
    const std::string written = "H" + std::string(m - 1, 'e');
    for (std::size_t at = 0; at + m <= dots.size(); ++at) {
      const std::string line = dots.substr(0, at) + written + dots.substr(at + m);
      EXPECT_TRUE(TextMatcher(text, false, kCp437).FoundIn(line)) << m << " at " << at;
      EXPECT_FALSE(TextMatcher(text, true, kCp437).FoundIn(line)) << m << " at " << at;
    }
    // All but its last character at the end of the line.
    const std::string cut = dots.substr(m - 1) + written.substr(0, m - 1);
    EXPECT_FALSE(TextMatcher(text, false, kCp437).FoundIn(cut)) << m;
  }
}

TEST(TextMatcherTest, AgreesWithThePlainRuleOnRandomLines) {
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
      text = block.substr(random() % (block.size() - 4), 1 + random() % 4);
    }
    const bool exact = random() % 2 == 0;
    const std::string folded_block = exact ? block : UpperCase(block);
    const std::string folded_text = exact ? text : UpperCase(text);
    const std::size_t from = random() % (block.size() + 2);
    const std::size_t before = random() % (block.size() + 2);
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

}  // namespace
}  // namespace velmorax
