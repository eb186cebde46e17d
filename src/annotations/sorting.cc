#include "annotations/sorting.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/string_utils.h"
#include "platform/utf8.h"

namespace velmorax {
namespace {

// Hoare partitioning around a copy of the middle entry. The two parts left after a partition
// do not overlap, so sorting them in either order gives the same table; the smaller one is
// sorted by recursion and the larger one by the loop, which keeps the depth below log2(n).
template <typename Table, typename Less>
void PartitionExchangeSort(Table& table, int lo, int hi, const Less& less) {
  while (lo < hi) {
    const auto pivot = table[lo + (hi - lo) / 2];
    int i = lo;
    int j = hi;
    do {
      while (less(table[i], pivot)) {
        ++i;
      }
      while (less(pivot, table[j])) {
        --j;
      }
      if (i <= j) {
        std::swap(table[i], table[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - lo < hi - i) {
      PartitionExchangeSort(table, lo, j, less);
      lo = i;
    } else {
      PartitionExchangeSort(table, i, hi, less);
      hi = j;
    }
  }
}

// std::string_view compares bytes as unsigned codes, the shorter text first on a common start.
bool TitleLess(const ChapterEntry& a, const ChapterEntry& b) {
  return std::string_view(a.title) < std::string_view(b.title);
}

bool LineLess(const ChapterEntry& a, const ChapterEntry& b) { return a.line < b.line; }

bool KeywordLess(const ShortString<40>& a, const ShortString<40>& b) {
  std::string_view x = a;
  std::string_view y = b;
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char c, char d) {
    return static_cast<unsigned char>(UpperChar(c)) < static_cast<unsigned char>(UpperChar(d));
  });
}

// The capital of a character's fold: the same for every case of a letter (é, É), and A..Z for
// a..z, so that ASCII keywords keep the order of code page 437.
char32_t KeywordKey(char32_t c) { return UpperCaseOf(FoldCase(c)); }

bool Utf8KeywordLess(const ShortString<40>& a, const ShortString<40>& b) {
  const std::string_view x = a;
  const std::string_view y = b;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < x.size() && j < y.size()) {
    const Utf8Char c = DecodeUtf8At(x, i);
    const Utf8Char d = DecodeUtf8At(y, j);
    if (const char32_t p = KeywordKey(c.code_point), q = KeywordKey(d.code_point); p != q) {
      return p < q;
    }
    i += c.length;
    j += d.length;
  }
  return i == x.size() && j < y.size();
}

}  // namespace

void SortChapters(ChapterTable& table, int first, int last, ChapterSortMode mode) {
  if (mode == ChapterSortMode::ByTitle) {
    PartitionExchangeSort(table, first, last, TitleLess);
  } else {
    PartitionExchangeSort(table, first, last, LineLess);
  }
}

void SortKeywords(KeywordTable& table, int first, int last, TextEncoding encoding) {
  if (encoding == TextEncoding::kUtf8) {
    PartitionExchangeSort(table, first, last, Utf8KeywordLess);
  } else {
    PartitionExchangeSort(table, first, last, KeywordLess);
  }
}

}  // namespace velmorax
