/*
 * Merges two readers' chapter stops and keywords by comparing both sides with what this reader had
 * read. The entries are copied out of the tables, the result is built in a separate list, and only
 * then written back, so nothing is read from a slot already overwritten. One template serves both
 * tables; they differ in their entry type and test for equality.
 */
#include "annotations/annotation_merge.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace velmorax {
namespace {

template <typename Entry, int N>
std::vector<Entry> Entries(const NumberedTable<Entry, N>& table, int count) {
  std::vector<Entry> entries;
  for (int k = 1; k <= count; ++k) {
    entries.push_back(table[k]);
  }
  return entries;
}

// (ours minus what they removed) plus what they added, each entry once, up to N entries.
template <typename Entry, int N, typename Equal>
void MergeTable(NumberedTable<Entry, N>& ours, int& our_count, const std::vector<Entry>& base,
                const std::vector<Entry>& theirs, Equal equal) {
  auto contains = [&equal](const std::vector<Entry>& entries, const Entry& entry) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry& other) { return equal(other, entry); });
  };
  std::vector<Entry> merged;
  auto add = [&](const Entry& entry) {
    // Looking in the merged list also drops duplicates within one side.
    if (merged.size() < static_cast<std::size_t>(N) && !contains(merged, entry)) {
      merged.push_back(entry);
    }
  };
  for (const Entry& entry : Entries(ours, our_count)) {
    // An entry in base but gone from theirs was removed there: base A, ours A and B, theirs empty
    // leaves B.
    if (!contains(base, entry) || contains(theirs, entry)) {
      add(entry);
    }
  }
  for (const Entry& entry : theirs) {
    // An entry of theirs that is also in base is either kept above or was removed here, so it must
    // not be added.
    if (!contains(base, entry)) {
      add(entry);
    }
  }
  our_count = static_cast<int>(merged.size());
  // The list counts from 0, the table from 1. Slots past the new count keep their old contents.
  for (int k = 1; k <= our_count; ++k) {
    ours[k] = merged[static_cast<std::size_t>(k - 1)];
  }
}

}  // namespace

void MergeAnnotations(Annotations& ours, const Annotations& base, const Annotations& theirs) {
  MergeTable(ours.chapters, ours.chapter_count, Entries(base.chapters, base.chapter_count),
             Entries(theirs.chapters, theirs.chapter_count),
             [](const ChapterEntry& a, const ChapterEntry& b) {
               return a.line == b.line && a.title == b.title;
             });
  MergeTable(ours.keywords, ours.keyword_count, Entries(base.keywords, base.keyword_count),
             Entries(theirs.keywords, theirs.keyword_count), std::equal_to<>());
}

}  // namespace velmorax
