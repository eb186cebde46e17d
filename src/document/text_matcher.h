#pragma once

#include <cstddef>
#include <string_view>

#include "platform/short_string.h"

namespace velmorax {

// Only this many characters of a search text take part.
inline constexpr std::size_t kSearchTextLength = 40;

// Looks for the first 40 characters of a text in document lines, which runs once per line of a
// long scan. Without exact case, a..z count as A..Z on both sides and no other byte is folded.
class TextMatcher {
 public:
  TextMatcher(std::string_view text, bool exact_case);

  // Whether the text occurs in line. An empty text occurs in every line but the empty one.
  bool FoundIn(std::string_view line) const;

 private:
  bool OccursAt(const char* bytes) const;

  ShortString<kSearchTextLength> text_;  // folded unless exact_case_
  bool exact_case_;
};

}  // namespace velmorax
