#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>

namespace velmorax {

// A number of lines: a document's length, the rows a page moves by, the distance between two
// lines. It stays a plain integer: counts are added, multiplied, shown and compared with sizes,
// and a count is never taken for a place in the document, which LineNumber is.
using LineCount = std::uint32_t;

// The place of a line: 1 for the first line of the document; 0 names no line and reads as an
// empty row. 32 bits unsigned, as the stored files hold it; moving past either end wraps as the
// integer does. Only what line numbers mean is offered: moving by a count of lines, the distance
// between two lines; anything else goes through value() at the edge (files, screen, options).
class LineNumber {
 public:
  constexpr LineNumber() = default;
  constexpr explicit LineNumber(std::uint32_t n) : n_(n) {}

  constexpr std::uint32_t value() const { return n_; }

  constexpr LineNumber& operator++() {
    ++n_;
    return *this;
  }
  constexpr LineNumber& operator--() {
    --n_;
    return *this;
  }
  constexpr LineNumber& operator+=(LineCount k) {
    n_ += k;
    return *this;
  }
  constexpr LineNumber& operator-=(LineCount k) {
    n_ -= k;
    return *this;
  }

  friend constexpr LineNumber operator+(LineNumber n, LineCount k) { return n += k; }
  friend constexpr LineNumber operator-(LineNumber n, LineCount k) { return n -= k; }
  // The lines from b to a: a - b, for a at or after b.
  friend constexpr LineCount operator-(LineNumber a, LineNumber b) { return a.n_ - b.n_; }
  friend constexpr bool operator==(LineNumber, LineNumber) = default;
  friend constexpr std::strong_ordering operator<=>(LineNumber, LineNumber) = default;

 private:
  std::uint32_t n_ = 0;
};

inline constexpr LineNumber kNoLine{};
inline constexpr LineNumber kFirstLine{1};

// Line n as written in code: 5_line.
consteval LineNumber operator""_line(unsigned long long n) {
  return n <= 0xFFFFFFFFu ? LineNumber{static_cast<std::uint32_t>(n)}
                          : throw "a line number has 32 bits";
}

// The last line of a document of count lines; kNoLine when it has none.
constexpr LineNumber LastLine(LineCount count) { return LineNumber{count}; }

// Writes the number, for test failures and logs.
std::ostream& operator<<(std::ostream& out, LineNumber n);

}  // namespace velmorax
