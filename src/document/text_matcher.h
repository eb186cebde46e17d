#pragma once

#include <cstddef>
#include <string_view>

#include "platform/short_string.h"

namespace velmorax {

// Only this many characters of a search text take part.
inline constexpr std::size_t kSearchTextLength = 40;

// Looks for the first 40 characters of a text in document lines, once per line of a long scan,
// or in whole blocks of a document. Without exact case, a..z count as A..Z on both sides and no
// other byte is folded.
class TextMatcher {
 public:
  // wide_vectors: test 32 places at a time where the processor can (AVX2), else 16 (SSE2).
  TextMatcher(std::string_view text, bool exact_case, bool wide_vectors = true);

  // Whether the text occurs in line. An empty text occurs in every line but the empty one.
  bool FoundIn(std::string_view line) const;
  // Where the text first begins in bytes, at from or after; npos when nowhere.
  std::size_t FindIn(std::string_view bytes, std::size_t from = 0) const;
  // Where it last begins in bytes before the place before; npos when nowhere.
  std::size_t FindLastIn(std::string_view bytes, std::size_t before) const;
  // The bytes of the text that take part.
  std::size_t size() const { return text_.size(); }

 private:
  ShortString<kSearchTextLength> text_;  // folded unless exact_case_
  bool exact_case_;
  bool wide_vectors_;
  // The places in the text of its two least common characters, which are compared for many
  // places at once before the whole text is.
  std::size_t rare_ = 0;
  std::size_t other_ = 0;
};

}  // namespace velmorax
