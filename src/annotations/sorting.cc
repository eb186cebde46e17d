#include "annotations/sorting.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/string_utils.h"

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

}  // namespace

void SortChapters(ChapterTable& table, int first, int last, ChapterSortMode mode) {
  if (mode == ChapterSortMode::ByTitle) {
    PartitionExchangeSort(table, first, last, TitleLess);
  } else {
    PartitionExchangeSort(table, first, last, LineLess);
  }
}

void SortKeywords(KeywordTable& table, int first, int last) {
  PartitionExchangeSort(table, first, last, KeywordLess);
}

}  // namespace velmorax
