/*
 * Checks the three-way merge on small tables written as strings. Tables builds Annotations from
 * the strings, and Chapters and Keywords turn the merged result back into strings for comparison.
 * ElementsAreArray compares order too, so the cases pin where the other reader's additions land as
 * well as which entries survive.
 */
#include "annotations/annotation_merge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmorax {
namespace {

using ::testing::ElementsAreArray;

// Chapter stops written "Title@line".
Annotations Tables(const std::vector<std::string>& chapters,
                   const std::vector<std::string>& keywords = {}) {
  Annotations tables;
  for (const std::string& chapter : chapters) {
    // The last '@' splits the entry, so a title may itself contain one; a number must follow it,
    // or std::stoul throws.
    std::size_t at = chapter.rfind('@');
    // Slots are numbered from 1, so the count is raised before it serves as the index.
    tables.chapters[++tables.chapter_count] = {
        chapter.substr(0, at),
        LineNumber{static_cast<std::uint32_t>(std::stoul(chapter.substr(at + 1)))}};
  }
  for (const std::string& keyword : keywords) {
    tables.keywords[++tables.keyword_count] = keyword;
  }
  return tables;
}

std::vector<std::string> Chapters(const Annotations& tables) {
  std::vector<std::string> chapters;
  for (int k = 1; k <= tables.chapter_count; ++k) {
    chapters.push_back(tables.chapters[k].title.str() + "@" +
                       std::to_string(tables.chapters[k].line.value()));
  }
  return chapters;
}

std::vector<std::string> Keywords(const Annotations& tables) {
  std::vector<std::string> keywords;
  for (int k = 1; k <= tables.keyword_count; ++k) {
    keywords.push_back(tables.keywords[k].str());
  }
  return keywords;
}

// In "they removed", B@2 is in base and ours but not in theirs, so it is dropped, while D@4 is in
// ours alone and so counts as our addition and stays.
TEST(MergeAnnotationsTest, ChapterStopsMergeAsSets) {
  struct Case {
    const char* what;
    std::vector<std::string> base, ours, theirs, merged;
  } cases[] = {
      {"both add", {"A@1"}, {"A@1", "B@2"}, {"A@1", "C@3"}, {"A@1", "B@2", "C@3"}},
      {"the same addition once", {}, {"B@2"}, {"B@2"}, {"B@2"}},
      {"equal needs title and line", {}, {"B@2"}, {"B@3", "b@2"}, {"B@2", "B@3", "b@2"}},
      {"they removed", {"A@1", "B@2"}, {"A@1", "B@2", "D@4"}, {"A@1"}, {"A@1", "D@4"}},
      {"we removed", {"A@1", "B@2"}, {"A@1"}, {"A@1", "B@2", "C@3"}, {"A@1", "C@3"}},
      {"both removed", {"A@1", "B@2"}, {"A@1"}, {"A@1"}, {"A@1"}},
      {"nothing read: all of theirs is new", {}, {"A@1"}, {"A@1", "Z@0"}, {"A@1", "Z@0"}},
      {"our duplicates once", {}, {"A@1", "A@1"}, {}, {"A@1"}},
  };
  for (const Case& c : cases) {
    Annotations ours = Tables(c.ours);
    MergeAnnotations(ours, Tables(c.base), Tables(c.theirs));
    EXPECT_THAT(Chapters(ours), ElementsAreArray(c.merged)) << c.what;
  }
}

// "and/or" is in base but gone from theirs, so it is dropped; "zinc" and "Zinc" differ in one
// byte, so both stay.
TEST(MergeAnnotationsTest, KeywordsAreEqualOnlyByteForByte) {
  Annotations ours = Tables({}, {"and/or", "liver", "Zinc"});
  MergeAnnotations(ours, Tables({}, {"and/or", "liver"}), Tables({}, {"liver", "zinc", "Zinc"}));
  EXPECT_THAT(Keywords(ours), ElementsAreArray({"liver", "Zinc", "zinc"}));
}

// Room that their removal frees goes to their additions, in their order, until the table is full.
TEST(MergeAnnotationsTest, AFullTableKeepsOursFirst) {
  std::vector<std::string> ours_chapters;
  for (int k = 1; k <= kMaxChapters; ++k) {
    ours_chapters.push_back("C" + std::to_string(k) + "@" + std::to_string(k));
  }
  Annotations ours = Tables(ours_chapters);
  // C1@1 is in base but not in theirs, so it goes and leaves 499 stops; X@9 takes slot 500 and Y@9
  // finds no room.
  MergeAnnotations(ours, Tables({"C1@1"}), Tables({"X@9", "Y@9"}));
  std::vector<std::string> expected(ours_chapters.begin() + 1, ours_chapters.end());
  expected.push_back("X@9");
  EXPECT_THAT(Chapters(ours), ElementsAreArray(expected));
}

}  // namespace
}  // namespace velmorax
