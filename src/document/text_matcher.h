#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/text_encoding.h"

namespace velmorax {

// Only this many characters of a search text take part.
inline constexpr std::size_t kSearchTextLength = 40;

// Where a text occurs in a line: its bytes [begin, end).
struct TextSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// Looks for the first 40 characters of a text in document lines, once per line of a long scan,
// or in whole blocks of a document. Without exact case, in code page 437 a..z count as A..Z on
// both sides and no other byte is folded; in UTF-8 every character counts as its simple case
// fold (FoldCase), so a match may take more or fewer bytes than the text (K, the Kelvin sign,
// is 3 bytes; k is 1). With exact case bytes are compared as they are.
class TextMatcher {
 public:
  // wide_vectors: test 32 places at a time where the processor can (AVX2), else 16 (SSE2).
  TextMatcher(std::string_view text, bool exact_case, TextEncoding encoding,
              bool wide_vectors = true);

  // Whether the text occurs in line. An empty text occurs in every line but the empty one.
  bool FoundIn(std::string_view line) const;
  // Where the text first occurs in line, on character boundaries in UTF-8; nullopt when nowhere
  // or when the text is empty.
  std::optional<TextSpan> MatchIn(std::string_view line) const;
  // The occurrence at place of bytes, a place that FindIn or FindLastIn gave, if it stands as
  // one: folded, place begins a character (bytes should hold the three bytes before it), and it
  // holds no CR or LF, so that no occurrence spans two lines; nullopt when it does not.
  std::optional<TextSpan> MatchAt(std::string_view bytes, std::size_t place) const;
  // The first place of [from, to) where the text begins in bytes, which hold the longest() - 1
  // bytes after to - 1 or end before them; npos when nowhere. In UTF-8 with folding a place is
  // counted from itself, not from the start of a line: where a text begins with a broken byte,
  // it may be inside a character (MatchIn says).
  std::size_t FindIn(std::string_view bytes, std::size_t from, std::size_t to) const;
  // The last place before the place before where it begins; npos when nowhere.
  std::size_t FindLastIn(std::string_view bytes, std::size_t before) const;
  // The fewest and the most bytes that an occurrence takes.
  std::size_t shortest() const { return shortest_; }
  std::size_t longest() const { return longest_; }

  // A byte of the text as the vector lanes test it, from the base of the text (below): for
  // every case of the text, (byte | fold) == want.
  struct Probe {
    std::size_t at = 0;
    char fold = 0;
    char want = 0;
  };

 private:
  // The text as compared byte by byte (exact case, code page 437, or UTF-8 where no case of
  // the text holds anything but ASCII), or as folded characters.
  bool folded_;
  bool exact_case_;
  bool wide_vectors_;
  std::string text_;             // upper-cased without exact case
  std::vector<char32_t> units_;  // folded: the characters, a broken byte as kBrokenByte + it
  std::size_t shortest_ = 0;
  std::size_t longest_ = 0;
  // The two least common bytes of a stretch of the text whose every case has the same bytes
  // in the same places; the stretch begins lead_min..lead_max bytes after the text does.
  Probe rare_;
  Probe other_;
  std::size_t lead_min_ = 0;
  std::size_t lead_max_ = 0;
};

}  // namespace velmorax
