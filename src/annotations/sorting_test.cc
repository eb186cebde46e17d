/*
 * Checks the chapter and keyword sorts in two ways. Small tables written by hand fix the
 * comparison rules: unsigned lines, byte order of titles, and the case folding of keywords in each
 * encoding. Random tables are then sorted both by the code under test and by ReferenceSort, and
 * must agree entry by entry, equal keys included, because the sorts are not stable and the order
 * they leave is part of their contract. The last test fills the chapter table in orders that are
 * hard on a middle pivot.
 */
#include "annotations/sorting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/string_utils.h"

namespace velmorax {
namespace {

// 0..n-1 from a fixed-seed generator, so every run sorts the same tables.
std::uint32_t Draw(std::mt19937& random, std::uint32_t n) {
  // n must not be 0. The raw output of mt19937 is fixed by the standard, so the draws do not
  // depend on the library, as those of a standard distribution may.
  return static_cast<std::uint32_t>(random() % n);
}

// The sort written the plain recursive way, over entries 1..n of a vector (slot 0 unused).
template <typename Entry, typename Less>
void ReferenceSort(std::vector<Entry>& a, int lo, int hi, Less less) {
  // Needs lo <= hi: the loop reads entries before it compares i with j, so callers leave out empty
  // tables.
  int i = lo;
  int j = hi;
  // The same middle as lo + (hi - lo) / 2, which decides where equal keys end up: 2..5 gives 3. It
  // is a copy, since the swaps may move the entry itself.
  Entry pivot = a[(lo + hi) / 2];
  do {
    while (less(a[i], pivot)) {
      ++i;
    }
    while (less(pivot, a[j])) {
      --j;
    }
    // Equality counts too: when i and j meet on an entry equal to the pivot, both must step past
    // it or the outer loop would never end.
    if (i <= j) {
      Entry t = a[i];
      a[i] = a[j];
      a[j] = t;
      ++i;
      --j;
    }
  } while (i <= j);
  // Here j < i, so the two parts share no entry and the order in which they are sorted cannot
  // change the result.
  if (lo < j) {
    ReferenceSort(a, lo, j, less);
  }
  if (i < hi) {
    ReferenceSort(a, i, hi, less);
  }
}

std::vector<LineNumber> Lines(const ChapterTable& table, int n) {
  std::vector<LineNumber> lines;
  for (int k = 1; k <= n; ++k) {
    lines.push_back(table[k].line);
  }
  return lines;
}

std::vector<std::string> Titles(const ChapterTable& table, int n) {
  std::vector<std::string> titles;
  for (int k = 1; k <= n; ++k) {
    titles.push_back(table[k].title.str());
  }
  return titles;
}

// Takes its own bounds, so a test can also look at entries outside the range it sorted.
std::vector<std::string> Words(const KeywordTable& table, int first, int last) {
  std::vector<std::string> words;
  for (int k = first; k <= last; ++k) {
    words.push_back(table[k].str());
  }
  return words;
}

TEST(SortChaptersTest, ByLineComparesUnsigned) {
  ChapterTable table;
  // 40000 would be negative in 16 signed bits and 4000000000 in 32, and either would then come
  // first.
  LineNumber lines[] = {300_line, 40000_line, 20_line, 1000_line, 4000000000_line};
  for (int k = 1; k <= 5; ++k) {
    table[k].line = lines[k - 1];
  }
  SortChapters(table, 1, 5, ChapterSortMode::ByLine);
  EXPECT_THAT(Lines(table, 5),
              ::testing::ElementsAre(20_line, 300_line, 1000_line, 40000_line, 4000000000_line));
}

TEST(SortChaptersTest, ByTitleIsCaseSignificantAndShorterFirst) {
  ChapterTable table;
  // Z (5Ah) comes before a (61h), and 84h after both; compared as a signed char it would come
  // before every letter.
  const char* titles[] = {"apple", "Liver disease", "Zinc", "", "Liver", "\x84tre"};
  for (int k = 1; k <= 6; ++k) {
    table[k].title = titles[k - 1];
  }
  SortChapters(table, 1, 6, ChapterSortMode::ByTitle);
  EXPECT_THAT(Titles(table, 6),
              ::testing::ElementsAre("", "Liver", "Liver disease", "Zinc", "apple", "\x84tre"));
}

TEST(SortKeywordsTest, FoldsOnlyAToZ) {
  KeywordTable table;
  // 84h and 8Eh are a small and a capital letter of the code page: never folded.
  const char* words[] = {"cherry", "\x8e", "Banana", "apple", "\x84", "_x", "Zed"};
  for (int k = 1; k <= 7; ++k) {
    table[k] = words[k - 1];
  }
  SortKeywords(table, 1, 7, TextEncoding::kCp437);
  EXPECT_THAT(Words(table, 1, 7),
              ::testing::ElementsAre("apple", "Banana", "cherry", "Zed", "_x", "\x84", "\x8e"));
}

TEST(SortKeywordsTest, Utf8FoldsEveryCaseOfALetter) {
  KeywordTable table;
  const char* words[] = {"été",    "Zed",     "_x",    "Étés",  "eta",
                         "straße", "STRASSE", "apple", "σοφία", "ΣΟΦΙΑ"};
  constexpr int kCount = 10;
  for (int k = 1; k <= kCount; ++k) {
    table[k] = words[k - 1];
  }
  SortKeywords(table, 1, kCount, TextEncoding::kUtf8);
  // é is one letter with É, after every ASCII letter; _ stays after Z as in code page 437; ß is
  // no S. Of the two forms of the Greek word neither comes first by case.
  const std::vector<std::string> sorted = Words(table, 1, kCount);
  // "STRASSE" comes before "straße" because S is below ß, and "été" before "Étés" as the shorter
  // of two words with a common start.
  EXPECT_THAT(
      std::vector<std::string>(sorted.begin(), sorted.begin() + 8),
      ::testing::ElementsAre("apple", "eta", "STRASSE", "straße", "Zed", "_x", "été", "Étés"));
  EXPECT_THAT(std::vector<std::string>(sorted.begin() + 8, sorted.end()),
              ::testing::UnorderedElementsAre("σοφία", "ΣΟΦΙΑ"));
}

TEST(SortKeywordsTest, TouchesOnlyTheRangeAndLeavesEmptyAndSingleRangesAlone) {
  KeywordTable table;
  const char* words[] = {"d", "c", "b", "a", "0"};
  for (int k = 1; k <= 5; ++k) {
    table[k] = words[k - 1];
  }
  // The table as a whole is out of order, so a sort that strayed beyond 2..4 would move "d" or
  // "0".
  SortKeywords(table, 2, 4, TextEncoding::kCp437);
  EXPECT_THAT(Words(table, 1, 5), ::testing::ElementsAre("d", "a", "b", "c", "0"));
  SortKeywords(table, 1, 0, TextEncoding::kCp437);
  SortKeywords(table, 5, 5, TextEncoding::kCp437);
  SortKeywords(table, 3, 1, TextEncoding::kCp437);
  EXPECT_THAT(Words(table, 1, 5), ::testing::ElementsAre("d", "a", "b", "c", "0"));
}

// Equal keys come out exactly where the plain recursive sort puts them, on any order.
TEST(SortChaptersTest, OrderOfEqualKeysMatchesTheRecursiveSort) {
  std::mt19937 random(20240601);
  for (int round = 0; round < 300; ++round) {
    // The first 20 rounds take the sizes 0 to 19 in turn, so the empty and the single table are
    // always among them; later sizes go up to the full table.
    int n = round < 20 ? round : static_cast<int>(Draw(random, kMaxChapters + 1));
    // Three possible lines make nearly all keys equal, 50 make some equal, and the widest spread
    // hardly any.
    LineCount spread = round % 3 == 0 ? 3 : round % 3 == 1 ? 50 : 0xffffffffu;
    ChapterSortMode mode = round % 2 == 0 ? ChapterSortMode::ByLine : ChapterSortMode::ByTitle;
    ChapterTable table;
    // Slot 0 is a filler, so that entry k has the same index here as in the table.
    std::vector<ChapterEntry> reference(1);
    for (int k = 1; k <= n; ++k) {
      // The other field tells equal keys apart: titles from a small alphabet repeat often.
      ChapterEntry entry;
      if (mode == ChapterSortMode::ByLine) {
        // Every fifth round adds 80000000h, which puts small draws above the signed range; a large
        // sum wraps around and is still a valid key.
        entry.line = LineNumber{Draw(random, spread) + (round % 5 == 0 ? 0x80000000u : 0)};
        entry.title = std::to_string(k);
      } else {
        // Up to 2 letters out of 3 make only 1 + 3 + 9 = 13 different titles.
        for (std::uint32_t len = Draw(random, 3); len > 0; --len) {
          entry.title.push_back("aAb"[Draw(random, 3)]);
        }
        entry.line = LineNumber{static_cast<std::uint32_t>(k)};
      }
      table[k] = entry;
      reference.push_back(entry);
    }
    SortChapters(table, 1, n, mode);
    if (n > 1) {
      ReferenceSort(reference, 1, n, [mode](const ChapterEntry& a, const ChapterEntry& b) {
        return mode == ChapterSortMode::ByLine ? a.line < b.line : a.title.view() < b.title.view();
      });
    }
    for (int k = 1; k <= n; ++k) {
      // One of the two fields is the key and the other holds the entry's first position, so two
      // equal keys in the wrong order fail here.
      ASSERT_EQ(table[k].title, reference[k].title) << "round " << round << " entry " << k;
      ASSERT_EQ(table[k].line, reference[k].line) << "round " << round << " entry " << k;
    }
  }
}

TEST(SortKeywordsTest, OrderOfCaseVariantsMatchesTheRecursiveSort) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    int n = round < 20 ? round : static_cast<int>(Draw(random, kMaxKeywords + 1));
    KeywordTable table;
    std::vector<std::string> reference(1);
    for (int k = 1; k <= n; ++k) {
      std::string word;
      for (std::uint32_t len = Draw(random, 4); len > 0; --len) {
        // The index stays below 5, which keeps the literal's closing null out of the words.
        word.push_back("aAbB\x84"[Draw(random, 5)]);
      }
      table[k] = word;
      reference.push_back(word);
    }
    SortKeywords(table, 1, n, TextEncoding::kCp437);
    if (n > 1) {
      // Folds copies, so the entries keep the spelling that tells "a" from "A"; std::string
      // compares bytes as unsigned, which puts 84h after the letters.
      ReferenceSort(reference, 1, n, [](const std::string& a, const std::string& b) {
        std::string x = a;
        std::string y = b;
        for (char& c : x) {
          c = UpperChar(c);
        }
        for (char& c : y) {
          c = UpperChar(c);
        }
        return x < y;
      });
    }
    std::vector<std::string> got = Words(table, 1, n);
    ASSERT_EQ(got, std::vector<std::string>(reference.begin() + 1, reference.end()))
        << "round " << round;
  }
}

// Orders that make the middle pivot a poor split every time still sort completely.
TEST(SortChaptersTest, FullTablesInHostileOrdersSort) {
  std::vector<std::vector<LineNumber>> orders(4);
  for (int k = 1; k <= kMaxChapters; ++k) {
    orders[0].push_back(LineNumber{static_cast<std::uint32_t>(kMaxChapters - k)});  // descending
    orders[1].push_back(LineNumber{static_cast<std::uint32_t>(k % 2)});             // two keys
    orders[2].push_back(7_line);                                                    // all equal
  }
  // A sequence that puts the largest remaining value in the middle at every step.
  orders[3].assign(kMaxChapters, kNoLine);
  // The places still empty, in ascending order.
  std::vector<int> slots;
  for (int k = 0; k < kMaxChapters; ++k) {
    slots.push_back(k);
  }
  for (int value = kMaxChapters; value >= 1; --value) {
    // The sort's own middle, counted from 0. With 5 places the values 5, 4, 3, 2, 1 go to places
    // 2, 1, 3, 0, 4, which gives 2, 4, 5, 3, 1.
    int middle = (static_cast<int>(slots.size()) - 1) / 2;
    orders[3][slots[middle]] = LineNumber{static_cast<std::uint32_t>(value)};
    slots.erase(slots.begin() + middle);
  }
  for (const auto& order : orders) {
    ChapterTable table;
    for (int k = 1; k <= kMaxChapters; ++k) {
      table[k].line = order[k - 1];
    }
    SortChapters(table, 1, kMaxChapters, ChapterSortMode::ByLine);
    // Only the lines are compared, so std::sort will do as the reference: equal lines cannot be
    // told apart.
    std::vector<LineNumber> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Lines(table, kMaxChapters), sorted);
  }
}

}  // namespace
}  // namespace velmorax
