#include "annotations/anchors.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/index_build.h"
#include "document/index_fixture.h"
#include "document/index_record.h"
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

// The anchors without starts, as a file of the first version has them: only the search over
// every line finds them.
std::vector<Anchor> WithoutStarts(std::vector<Anchor> anchors) {
  for (Anchor& anchor : anchors) {
    anchor.at.starts.reset();
  }
  return anchors;
}

// The bytes of lines, each ended by the next of ends in turn; the last unterminated unless
// terminated.
std::string Ended(const std::vector<std::string>& lines, const std::vector<std::string>& ends,
                  bool terminated) {
  std::string bytes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bytes += lines[i] + (i + 1 < lines.size() || terminated ? ends[i % ends.size()] : "");
  }
  return bytes;
}

// An offset past the end of a damaged index's document.
constexpr std::int64_t kPastTheEnd = -2;

// The window pass, which the anchors of the second version take (and the search behind it for
// those it does not find), finds what the search alone finds with the same anchors without starts:
// revisions that move every line, or some of them, or give a window twice, over blank lines,
// repeated headings, lines alike in their first 4 KiB, the first and last lines, every kind of
// line end, and each with a damaged index too. The pass goes wrong only where it misses a nearer
// line that scores 4 and finds one further off: the old text twice, the further copy in LF and
// the nearer in other line ends, the anchors' first and last lines at the ends of the document and
// beside damaged spans, the nearer of each pair where the pass could miss it.
TEST(AnchorsTest, TheWindowPassFindsWhatTheSearchAloneFinds) {
  const std::string long_line(5000, 'q');
  std::vector<std::string> old_text;
  for (int i = 1; i <= 60; ++i) {
    const std::string kinds[] = {"", "SUMMARY", "line ", "ab", "line "};
    const std::string& kind = kinds[i % 5];
    old_text.push_back(kind == "line " ? kind + std::to_string(i) : kind);
  }
  old_text[5] = long_line + "x";
  old_text[6] = long_line + "y";
  old_text[40] = long_line + "x";
  old_text[59] = "end";
  const FixtureDocument before(Ended(old_text, {"\n"}, false));
  std::vector<Anchor> taken;
  for (LineNumber n = kFirstLine; n <= LastLine(static_cast<LineCount>(old_text.size())); ++n) {
    taken.push_back({AnchorKind::kChapter, n, AnchorOf(before.document(), n), "T", 0});
  }
  const auto in_front = [&old_text](int count) {
    std::vector<std::string> lines(static_cast<std::size_t>(count), "in front");
    lines.insert(lines.end(), old_text.begin(), old_text.end());
    return lines;
  };
  std::vector<std::string> edited = in_front(3);
  edited[3 + 24] = "edited";  // anchors 23 to 27 lose a neighbour or their text
  std::vector<std::string> shortened = old_text;
  shortened.erase(shortened.begin() + 10, shortened.begin() + 14);  // the last lines move up
  // Lines 30 to 34 taken out and put in again 8 lines above and 8 below the old line 32: two
  // windows as near, the earlier wins.
  std::vector<std::string> twice = old_text;
  const std::vector<std::string> block(old_text.begin() + 29, old_text.begin() + 34);
  twice.erase(twice.begin() + 29, twice.begin() + 34);
  twice.insert(twice.begin() + 21, block.begin(), block.end());
  twice.insert(twice.begin() + 37, block.begin(), block.end());
  // The old text (lines 1 to 60), x, y, z (no lines in the damaged index), the old text again
  // (64 to 123, unterminated), the anchors 64 lines down: the second copy is the nearer, its
  // windows of spans the further copy's do not have.
  std::vector<std::string> copies = old_text;
  copies.insert(copies.end(), {"x", "y", "z"});
  copies.insert(copies.end(), old_text.begin(), old_text.end());
  // The further copy in one line end, the nearer in LF and CR LF both.
  const auto copies_ended = [](const std::string& further) {
    std::vector<std::string> ends(63, further);
    for (int i = 0; i < 60; ++i) {
      ends.push_back(i % 3 == 1 ? "\n" : "\r\n");
    }
    return ends;
  };
  struct Revision {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> ends;  // in turn
    bool terminated = false;
    std::int64_t anchors_moved = 0;  // the anchors' old lines so many further down
    // Records of the damaged index, and the offsets put there: kPastTheEnd for one past the
    // document's end.
    std::vector<std::pair<std::size_t, std::int64_t>> damage = {
        {8, -1}, {9, kPastTheEnd}, {20, -1}, {21, kPastTheEnd}};
  };
  const Revision revisions[] = {
      {"37 in front, CR LF", in_front(37), {"\r\n"}},
      {"in front, every line end", in_front(5), {"\n", "\r\n", "\r", "\r\r\n", "\n\r"}},
      {"a line edited", edited, {"\n"}},
      {"lines taken out", shortened, {"\r\n", "\n"}},
      {"a window twice as near", twice, {"\n"}},
      {"the last line ended", in_front(1), {"\n"}, true},
      {"the same text, its last line ended", old_text, {"\r\n"}, true},
      {"the text twice, the further in LF",
       copies,
       copies_ended("\n"),
       false,
       64,
       {{61, 0}, {62, kPastTheEnd}}},
      {"the text twice, the further in CR LF",
       copies,
       copies_ended("\r\n"),
       false,
       64,
       {{61, 0}, {62, kPastTheEnd}}},
  };
  for (const Revision& revision : revisions) {
    SCOPED_TRACE(revision.name);
    std::vector<Anchor> anchors = taken;
    for (Anchor& anchor : anchors) {
      anchor.line = anchor.line + static_cast<LineCount>(revision.anchors_moved);
    }
    const std::vector<Anchor> without_starts = WithoutStarts(anchors);
    const std::string bytes_of = Ended(revision.lines, revision.ends, revision.terminated);
    const FixtureDocument after(bytes_of);
    const auto found = FindAnchoredLines(after.document(), anchors);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found, FindAnchoredLines(after.document(), without_starts));
    const std::int64_t records = after.document().line_count() + 1;
    std::string bytes(static_cast<std::size_t>(records) * kRecordSize, '\0');
    ASSERT_EQ(after.document().ReadRecords(bytes.data(), 0, records),
              static_cast<std::int64_t>(bytes.size()));
    std::vector<std::uint32_t> offsets;
    for (std::size_t at = 0; at < bytes.size(); at += kRecordSize) {
      offsets.push_back(static_cast<std::uint32_t>(LoadRecord(bytes.data() + at)));
    }
    // Spans that end before they start, start before the document or end past it, one that ends
    // inside a line.
    for (const auto& [r, offset] : revision.damage) {
      offsets[r] = static_cast<std::uint32_t>(
          offset == kPastTheEnd ? static_cast<std::int64_t>(bytes_of.size()) + 1000 : offset);
    }
    offsets[30] += 1;
    const std::string damaged = after.dir().Write("damaged.ARI", IndexBytes(offsets)).string();
    Document document;
    ASSERT_TRUE(document.Open(after.name(), damaged));
    EXPECT_EQ(FindAnchoredLines(document, anchors), FindAnchoredLines(document, without_starts));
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

// A document searched in slices, one a thread (more than 8 MiB), of lines of many lengths: the
// lines around each slice's first are found where they are and not in the other copy of the text,
// the windows across a border read from the index of both slices.
TEST(AnchorsTest, WindowsAcrossTheSlicesAreFound) {
  std::string text;
  std::mt19937 random(7);
  for (int i = 1; i <= 150000; ++i) {
    // Lengths that vary, so that few windows of spans are alike.
    text += "line " + std::to_string(i) + std::string(random() % 64, '.') + "\r\n";
  }
  const FixtureDocument before(text);
  std::string in_front;
  for (int i = 0; i < 37; ++i) {
    in_front += "in front\r\n";
  }
  const FixtureDocument after(in_front + text + text);
  const std::int64_t last = std::int64_t{after.document().line_count()} + 1;
  const std::int64_t slices = std::min<std::int64_t>(UsefulReadThreads(), last);
  // The anchors of the lines around each slice's first, a line below them: each copy's lines
  // 3 to 149998, whose windows hold neither lines in front nor the other copy's.
  std::vector<Anchor> anchors;
  for (std::int64_t k = 1; k < slices; ++k) {
    for (std::int64_t n = 1 + last * k / slices - 3; n <= 1 + last * k / slices + 3; ++n) {
      const std::int64_t in_copy = (n - 38) % 150000 + 1;
      if (n >= 38 && in_copy >= 3 && in_copy <= 149998) {
        const LineNumber line{static_cast<std::uint32_t>(in_copy)};
        anchors.push_back({AnchorKind::kChapter, LineNumber{static_cast<std::uint32_t>(n + 1)},
                           AnchorOf(before.document(), line), "T", 0});
      }
    }
  }
  const auto found = FindAnchoredLines(after.document(), anchors);
  ASSERT_TRUE(found.has_value());
  ASSERT_FALSE(anchors.empty());
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    EXPECT_EQ((*found)[i], anchors[i].line - 1);
  }
  EXPECT_EQ(found, FindAnchoredLines(after.document(), WithoutStarts(anchors)));
}

// A stop asked between two blocks of the index (more lines than one holds) finds nothing, in the
// window pass as in the search.
TEST(AnchorsTest, AStopBetweenBlocksFindsNothing) {
  const FixtureDocument before(testing::NumberedLines(100000));
  const FixtureDocument after("in front\r\n" + testing::NumberedLines(100000));
  const std::vector<Anchor> anchors = {
      {AnchorKind::kCurrentLine, 90000_line, AnchorOf(before.document(), 90000_line), {}, 0}};
  EXPECT_EQ(FindAnchoredLines(after.document(), anchors),
            (std::vector<std::optional<LineNumber>>{90001_line}));
  for (const std::vector<Anchor>& taken : {anchors, WithoutStarts(anchors)}) {
    int asked = 0;
    EXPECT_FALSE(FindAnchoredLines(after.document(), taken, [&asked] { return ++asked == 2; }));
    EXPECT_EQ(asked, 2);
  }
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
