#include "search/text_matcher.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/string_utils.h"

namespace velmorax {
namespace {

// Sixteen bytes compared at once; GCC and Clang provide these vectors on every target.
using Bytes = signed char __attribute__((vector_size(16)));
constexpr std::size_t kBlock = sizeof(Bytes);

// c in every lane.
Bytes Splat(char c) {
  Bytes v;
  std::memset(&v, c, kBlock);
  return v;
}

// One character of the text in each of its two forms (the same twice where case counts or it
// is no letter), in every lane.
struct BothCases {
  BothCases(char c, bool exact_case)
      : upper(Splat(c)),
        lower(Splat(!exact_case && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c)) {}
  // Lanes of v that hold the character: all bits set.
  Bytes In(Bytes v) const { return (v == upper) | (v == lower); }

  Bytes upper;
  Bytes lower;
};

Bytes Load(const char* bytes) {
  Bytes v;
  std::memcpy(&v, bytes, kBlock);
  return v;
}

bool Any(Bytes v) {
  std::uint64_t halves[2];
  std::memcpy(halves, &v, kBlock);
  return (halves[0] | halves[1]) != 0;
}

}  // namespace

TextMatcher::TextMatcher(std::string_view text, bool exact_case)
    : text_(exact_case ? std::string(text) : UpperCase(text)), exact_case_(exact_case) {}

bool TextMatcher::OccursAt(const char* bytes) const {
  for (std::size_t k = 0; k < text_.size(); ++k) {
    if ((exact_case_ ? bytes[k] : UpperChar(bytes[k])) != text_[k]) {
      return false;
    }
  }
  return true;
}

bool TextMatcher::FoundIn(std::string_view line) const {
  const std::size_t m = text_.size();
  if (line.empty() || m > line.size()) {
    return false;
  }
  if (m == 0) {
    return true;
  }
  const char* bytes = line.data();
  const std::size_t starts = line.size() - m + 1;  // places where the text may begin
  if (starts < kBlock) {
    for (std::size_t j = 0; j < starts; ++j) {
      if (OccursAt(bytes + j)) {
        return true;
      }
    }
    return false;
  }
  // Sixteen places at a time are tested on the text's first and last characters; only where
  // both agree is the whole text compared. The last block overlaps the one before it, so that
  // no block reads past the line.
  const BothCases first(text_[0], exact_case_);
  const BothCases last(text_[m - 1], exact_case_);
  for (std::size_t i = 0;; i += kBlock) {
    i = std::min(i, starts - kBlock);
    const Bytes candidates = first.In(Load(bytes + i)) & last.In(Load(bytes + i + m - 1));
    if (Any(candidates)) {
      for (std::size_t j = 0; j < kBlock; ++j) {
        if (candidates[j] != 0 && OccursAt(bytes + i + j)) {
          return true;
        }
      }
    }
    if (i + kBlock == starts) {
      return false;
    }
  }
}

}  // namespace velmorax
