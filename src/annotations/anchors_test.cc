#include "annotations/anchors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fixture_document.h"

namespace velmorax {
namespace {

using testing::FixtureDocument;

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\r\n";
  }
  return text;
}

// Lines "a1".."aN" with the given lines put in at the places given, as a document.
std::vector<std::string> Filler(const std::string& prefix, int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) {
    lines.push_back(prefix + std::to_string(i));
  }
  return lines;
}

struct Moved {
  LineNumber current;
  std::vector<LineNumber> chapters;
  ReanchorResult result;
};

// Takes the anchors of chapter stops at lines in the old text, then re-anchors them in the new.
Moved Follow(const std::vector<std::string>& old_text, const std::vector<std::string>& new_text,
             LineNumber current, const std::vector<LineNumber>& chapter_lines) {
  const FixtureDocument before(Joined(old_text));
  const FixtureDocument after(Joined(new_text));
  Annotations notes;
  for (const LineNumber line : chapter_lines) {
    notes.chapters[++notes.chapter_count] = {"STOP " + std::to_string(line.value()), line};
  }
  const std::optional<AnchorSet> set = TakeAnchors(before.document(), notes, current, false);
  EXPECT_TRUE(set.has_value());
  Moved moved{current, {}, {}};
  moved.result = Reanchor(after.document(), *set, notes, moved.current);
  for (int k = 1; k <= notes.chapter_count; ++k) {
    moved.chapters.push_back(notes.chapters[k].line);
  }
  return moved;
}

TEST(AnchorsTest, EqualLinesAreToldApartByTheirNeighbours) {
  // Blank lines and a repeated heading; the stops are on the second of each.
  std::vector<std::string> old_text = {"INTRO", "",        "one", "SUMMARY", "x",    "",
                                       "two",   "SUMMARY", "y",   "",        "three"};
  std::vector<std::string> new_text = old_text;
  new_text.insert(new_text.begin(), {"new", "", "SUMMARY", "z", ""});  // equal lines in front
  new_text.erase(new_text.begin() + 5 + 2);                            // "one" goes
  const Moved moved = Follow(old_text, new_text, 8_line, {6_line, 8_line});
  EXPECT_EQ(moved.chapters, (std::vector<LineNumber>{10_line, 12_line}));
  EXPECT_EQ(moved.current, 12_line);
  EXPECT_EQ(moved.result.moved, 3);
  EXPECT_EQ(moved.result.not_found, 0);
  EXPECT_EQ(ReanchorNotice(moved.result), "3 annotations moved, 0 not found");
  ASSERT_EQ(moved.result.chapter_moves.size(), 2u);
  EXPECT_EQ(moved.result.chapter_moves[0], (ChapterMove{"STOP 6", 6_line, 10_line}));
}

TEST(AnchorsTest, TheNearestAmongEqualsWinsAndADeletedLineIsNotFound) {
  std::vector<std::string> old_text = Filler("a", 20);
  old_text[9] = "gone";
  std::vector<std::string> new_text = Filler("a", 20);
  new_text[9] = "changed";
  new_text.insert(new_text.begin(), "x");
  // Lines 2..6 come again further down, so a4 has two places with the same neighbours.
  new_text.insert(new_text.end(), {"a2", "a3", "a4", "a5", "a6"});
  const Moved moved = Follow(old_text, new_text, 4_line, {4_line, 10_line, 19_line});
  EXPECT_EQ(moved.chapters, (std::vector<LineNumber>{5_line, 10_line, 20_line}));
  EXPECT_EQ(moved.current, 5_line);
  EXPECT_EQ(moved.result.moved, 3);
  EXPECT_EQ(moved.result.not_found, 1);
  EXPECT_EQ(ReanchorNotice(moved.result), "3 annotations moved, 1 not found");
}

TEST(AnchorsTest, OneNotFoundKeepsItsNumberCutToTheDocument) {
  const Moved moved = Follow(Filler("a", 30), Filler("b", 10), 25_line, {28_line});
  EXPECT_EQ(moved.current, 10_line);
  EXPECT_EQ(moved.chapters, (std::vector<LineNumber>{10_line}));
  EXPECT_EQ(moved.result.not_found, 2);
  ASSERT_EQ(moved.result.chapter_moves.size(), 1u);  // cut, so it moved for a merge
  EXPECT_EQ(moved.result.chapter_moves[0], (ChapterMove{"STOP 28", 28_line, 10_line}));
}

TEST(AnchorsTest, NothingToSayWhenTheTextStayedInPlace) {
  std::vector<std::string> grown = Filler("a", 30);
  grown.push_back("appended");
  const Moved moved = Follow(Filler("a", 30), grown, 30_line, {1_line, 30_line});
  EXPECT_EQ(moved.chapters, (std::vector<LineNumber>{1_line, 30_line}));
  EXPECT_EQ(ReanchorNotice(moved.result), "");
}

TEST(AnchorsTest, AnnotationsWithoutAnAnchorStayAsTheyAre) {
  const FixtureDocument before(Joined(Filler("a", 10)));
  std::vector<std::string> new_text = Filler("a", 10);
  new_text.insert(new_text.begin(), {"x", "y"});
  const FixtureDocument after(Joined(new_text));
  Annotations notes;
  notes.chapters[++notes.chapter_count] = {"A5", 5_line};
  notes.bookmarks[3] = 7_line;
  const AnchorSet set = *TakeAnchors(before.document(), notes, 2_line, true);
  // An edit by hand: the title changed, a stop added, the current line moved.
  notes.chapters[1].title = "RENAMED";
  notes.chapters[++notes.chapter_count] = {"NEW", 6_line};
  LineNumber current{3};
  const ReanchorResult result = Reanchor(after.document(), set, notes, current);
  EXPECT_EQ(notes.chapters[1].line, 5_line);
  EXPECT_EQ(notes.chapters[2].line, 6_line);
  EXPECT_EQ(current, 3_line);
  EXPECT_EQ(notes.bookmarks[3], 9_line);  // bookmarks follow while open
  EXPECT_EQ(result.moved, 1);
}

TEST(AnchorsTest, TheFileKeepsChapterStopsAndTheCurrentLineButNoBookmarks) {
  const FixtureDocument doc(Joined(Filler("a", 10)));
  Annotations notes;
  notes.chapters[++notes.chapter_count] = {"TITLE WITH / AND SPACES ", 4_line};
  notes.bookmarks[1] = 2_line;
  const AnchorSet set = *TakeAnchors(doc.document(), notes, 3_line, true);
  ASSERT_EQ(set.anchors.size(), 3u);
  const std::string bytes = FormatAnchors(set);
  const std::optional<AnchorSet> back = ParseAnchors(bytes);
  ASSERT_TRUE(back.has_value());
  AnchorSet expected = set;
  expected.anchors.pop_back();
  EXPECT_EQ(*back, expected);
  ASSERT_TRUE(SaveAnchors((doc.dir().path() / "store/x.anchors").string(), set).ok);
  EXPECT_EQ(LoadAnchors((doc.dir().path() / "store/x.anchors").string()), expected);
  // Damage: another header is no file of ours; a bad line is left out.
  EXPECT_FALSE(ParseAnchors("VELMORAX ANCHORS 3\n" + bytes.substr(bytes.find('\n') + 1)));
  EXPECT_FALSE(ParseAnchors(""));
  const std::optional<AnchorSet> damaged =
      ParseAnchors(bytes + "C/x/1/2/3/4/5/-/-/-/-/-/-/-/-/-/-/T\nL/1/2\nL/1/2/3/4/5/6\n");
  ASSERT_TRUE(damaged.has_value());
  EXPECT_EQ(damaged->anchors.size(), 2u);
  // The first version's lines, without the starts: read, their anchors without them, and
  // written back so.
  const std::optional<AnchorSet> first =
      ParseAnchors("VELMORAX ANCHORS 1\n1/2/3/4\nC/5/a/b/c/d/e/T/1\nL/6/a/b/c/d/e\n");
  ASSERT_TRUE(first.has_value());
  ASSERT_EQ(first->anchors.size(), 2u);
  EXPECT_EQ(first->anchors[0].title, "T/1");
  EXPECT_EQ(first->anchors[1].at.neighbours[3], 0xeu);
  EXPECT_FALSE(first->anchors[0].at.starts);
  EXPECT_EQ(ParseAnchors(FormatAnchors(*first)), first);
  EXPECT_FALSE(LoadAnchors((doc.dir().path() / "missing").string()));
}

TEST(AnchorsTest, LongLinesAreKnownByTheirLengthAndHead) {
  const std::string long_a = std::string(10000, 'x') + "a";
  const std::string long_b = std::string(10000, 'x') + "bb";
  const Moved moved = Follow({"1", long_a, "2", long_b, "3"}, {"0", "1", long_b, "2", long_a, "3"},
                             2_line, {4_line});
  EXPECT_EQ(moved.current, 5_line);
  EXPECT_EQ(moved.chapters, (std::vector<LineNumber>{3_line}));
}

// Lines that the filter of spans and first bytes tells apart (shorter than its 8 bytes, alike in
// them, alike in the 4 KiB hashed, blank, unterminated), after more than a block of the pass: put
// 37 lines in front and give them other line ends, and each is found 37 lines on, as it is
// without the filter (anchors without starts, as a file of the first version has them).
TEST(AnchorsTest, TheFilterFindsWhatHashingEveryLineFinds) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 6000; ++i) {
    lines.push_back("a line of the document before the lines wanted, " + std::to_string(i));
  }
  const std::string long_line(5000, 'q');
  const std::vector<std::string> wanted = {"",
                                           "a",
                                           "ab",
                                           "abcdefg",
                                           "abcdefgh",
                                           "",
                                           "abcdefgh",
                                           "abcdefgh1",
                                           "abcdefgh2",
                                           long_line + "x",
                                           long_line + "y",
                                           "ab",
                                           "abc\rd",
                                           "abcdefgh12",
                                           "abcdefgh13",
                                           "SUMMARY",
                                           "",
                                           "a"};
  const LineNumber first = LastLine(static_cast<LineCount>(lines.size())) + 1;
  lines.insert(lines.end(), wanted.begin(), wanted.end());
  const auto text_of = [](const std::vector<std::string>& text, std::string_view end) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
      bytes += text[i] + (i + 1 < text.size() ? std::string(end) : "");  // the last unterminated
    }
    return bytes;
  };
  const FixtureDocument before(text_of(lines, "\n"));
  std::vector<Anchor> anchors;
  for (LineNumber n = first; n < first + static_cast<LineCount>(wanted.size()); ++n) {
    anchors.push_back({AnchorKind::kChapter, n, AnchorOf(before.document(), n), "T", 0});
  }
  std::vector<Anchor> without_starts = anchors;
  for (Anchor& anchor : without_starts) {
    anchor.at.starts.reset();
  }
  std::vector<std::string> revised = lines;
  revised.insert(revised.begin(), 37, "in front");
  for (const std::string_view end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(end)));
    const FixtureDocument after(text_of(revised, end));
    const auto found = FindAnchoredLines(after.document(), anchors);
    ASSERT_TRUE(found.has_value());
    for (std::size_t i = 0; i < anchors.size(); ++i) {
      EXPECT_EQ((*found)[i], anchors[i].line + 37) << "line " << anchors[i].line;
    }
    EXPECT_EQ(found, FindAnchoredLines(after.document(), without_starts));
  }
}

TEST(AnchorsTest, AStoppedSearchMovesNothing) {
  std::vector<std::string> new_text = Filler("a", 10);
  new_text.insert(new_text.begin(), "x");
  const FixtureDocument before(Joined(Filler("a", 10)));
  const FixtureDocument after(Joined(new_text));
  Annotations notes;
  const AnchorSet set = *TakeAnchors(before.document(), notes, 5_line, false);
  LineNumber current{5};
  const ReanchorResult result =
      Reanchor(after.document(), set, notes, current, [] { return true; });
  EXPECT_EQ(current, 5_line);
  EXPECT_EQ(ReanchorNotice(result), "");
}

TEST(AnchorsTest, MovesFollowedInAnotherTableMakeOneStop) {
  Annotations theirs;
  theirs.chapters[++theirs.chapter_count] = {"HEART", 300_line};
  theirs.chapters[++theirs.chapter_count] = {"LUNGS", 300_line};
  theirs.chapters[++theirs.chapter_count] = {"HEART", 200_line};
  theirs.chapters[++theirs.chapter_count] = {"HEART", 332_line};
  // Moved once at start-up, again while open.
  std::vector<ChapterMove> moves = {{"HEART", 300_line, 332_line}};
  ComposeChapterMoves(moves, {{"HEART", 332_line, 340_line}});
  FollowChapterMoves(theirs, moves);
  EXPECT_EQ(theirs.chapters[1].line, 340_line);
  EXPECT_EQ(theirs.chapters[2].line, 300_line);
  EXPECT_EQ(theirs.chapters[3].line, 200_line);
  EXPECT_EQ(theirs.chapters[4].line, 340_line);
}

}  // namespace
}  // namespace velmorax
