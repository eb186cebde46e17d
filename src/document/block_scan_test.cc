#include "document/block_scan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fixture_document.h"
#include "testing/scoped_env.h"

namespace velmorax {
namespace {

using testing::FixtureDocument;

// The text of each line of the document (its first MiB), line n at n - 1: read once for a test,
// as a read of a line's first MiB for every scan made the tests slow under the sanitizers.
std::vector<std::string> LinesOf(const Document& document) {
  std::vector<std::string> texts;
  for (LineNumber n = kFirstLine; n <= LastLine(document.line_count()) + 1; ++n) {
    texts.emplace_back(LineBytes(document, n).Read(0, std::size_t{1} << 20));
  }
  return texts;
}

// The lines a scan one whole line at a time finds among texts (LinesOf): every line of the
// range that holds the text anywhere.
std::vector<LineNumber> LineByLine(const std::vector<std::string>& texts, LineNumber first,
                                   LineNumber limit, ScanDirection direction,
                                   const TextMatcher& matcher) {
  const bool forward = direction == ScanDirection::kForward;
  const LineNumber last = LastLine(static_cast<LineCount>(texts.size()));
  if (!forward) {
    first = std::min(first, last);
  }
  std::vector<LineNumber> found;
  for (LineNumber n = first; (forward ? n < limit : n > limit) && n >= kFirstLine && n <= last;
       n = forward ? n + 1 : n - 1) {
    if (matcher.FoundIn(texts[n - kFirstLine])) {
      found.push_back(n);
    }
  }
  return found;
}

struct Scanned {
  std::vector<LineNumber> found;
  bool by_lines = false;
};

Scanned InBlocks(const Document& document, LineNumber first, LineNumber limit,
                 ScanDirection direction, const TextMatcher& matcher, const HitScanShape& shape) {
  HitScanner hits(document, first, limit, direction, matcher, shape);
  Scanned scanned;
  LineNumber n = kNoLine;
  for (HitStep step = HitStep::kPassed; step != HitStep::kDone && !hits.Finished();) {
    step = hits.Next(n);
    if (step == HitStep::kFound) {
      scanned.found.push_back(n);
    }
  }
  scanned.by_lines = hits.by_lines();
  return scanned;
}

// Each block size on one thread, and each of the threaded ones on three threads over slices of
// one block and of a few, so that slices begin and end at every kind of place.
std::vector<HitScanShape> ShapesOf(std::initializer_list<std::size_t> blocks,
                                   std::initializer_list<std::size_t> threaded) {
  std::vector<HitScanShape> shapes;
  for (const std::size_t block : blocks) {
    shapes.push_back({.block_size = block});
  }
  for (const std::size_t block : threaded) {
    for (const std::size_t slice : {block, 3 * block + 1}) {
      shapes.push_back({.block_size = block, .threads = 3, .slice_size = slice});
    }
  }
  return shapes;
}

std::string ShapeName(const HitScanShape& shape) {
  return "blocks of " + std::to_string(shape.block_size) + ", " + std::to_string(shape.threads) +
         " threads over slices of " + std::to_string(shape.slice_size);
}

// Lines whose texts hold "mark" at their start, near and far past column 80, and across their
// ends.
std::string MarkedDocument() {
  const std::string dots(90, '.');
  std::string text;
  text += "mark at the start\r\n";                                      // 1
  text += dots.substr(0, 75) + "mark\r\n";                              // 2: ends at column 79
  text += dots.substr(0, 76) + "mark\r\n";                              // 3: ends at column 80
  text += dots.substr(0, 20) + "mark" + dots.substr(0, 60) + "mark\n";  // 4: at 21 and 85
  text += dots.substr(0, 85) + "mark\r";      // 5: only past column 79, CR alone
  text += std::string(3000, ',') + "MaRk\n";  // 6: far past the end of any row
  text += "ma\r\nrk across a line end\r\n";   // 7, 8
  text += "\r\r\n";                           // 9, 10: CR CR LF
  for (int n = 0; n < 299; ++n) {             // 11 ..: filler over many blocks
    text += n % 37 == 0 ? "a MARK in capitals\n" : "filler line without it\r\n";
  }
  text += "the end of the mark\r\n";  // 310 = line_count
  text += "unterminated mark";        // 311 = line_count + 1
  return text;
}

TEST(HitScannerTest, AgreesWithTheLineByLineScanOnEveryHit) {
  FixtureDocument fixture(MarkedDocument());
  const Document& document = fixture.document();
  ASSERT_EQ(document.line_count(), 310u);
  struct Text {
    std::string text;
    bool exact;
  };
  const Text texts[] = {
      {"mark", false},
      {"mark", true},
      {"MARK", true},
      {"k", false},
      {"ma\r\nrk", false},
      {"a line end", false},
      {".mark", false},
      {std::string(40, '.') + "mark", false},  // only the first 40 take part
      {"unterminated", false},
      {"nowhere", false},
  };
  struct Range {
    LineNumber first;
    LineNumber limit;
    ScanDirection direction;
  };
  const Range ranges[] = {
      {1_line, 310_line, ScanDirection::kForward},  // Global and Down stop before the last line
      {3_line, 310_line, ScanDirection::kForward},
      {5_line, 6_line, ScanDirection::kForward},
      {1_line, 400_line, ScanDirection::kForward},
      {311_line, 400_line, ScanDirection::kForward},
      {312_line, 400_line, ScanDirection::kForward},
      {0_line, 5_line, ScanDirection::kForward},
      {309_line, 0_line, ScanDirection::kBackward},
      {311_line, 0_line, ScanDirection::kBackward},
      {4'000'000'000_line, 0_line, ScanDirection::kBackward},
      {5_line, 2_line, ScanDirection::kBackward},
      {1_line, 0_line, ScanDirection::kBackward},
      {0_line, 0_line, ScanDirection::kBackward},
  };
  const std::vector<std::string> lines = LinesOf(document);
  for (const Text& t : texts) {
    const TextMatcher matcher(t.text, t.exact, document.encoding());
    for (const Range& r : ranges) {
      const std::vector<LineNumber> expected =
          LineByLine(lines, r.first, r.limit, r.direction, matcher);
      for (const HitScanShape& shape : ShapesOf({1u, 5u, 64u, 300u, 4096u}, {5u, 300u})) {
        const Scanned scanned = InBlocks(document, r.first, r.limit, r.direction, matcher, shape);
        EXPECT_EQ(scanned.found, expected)
            << "'" << t.text << "' exact " << t.exact << " from " << r.first << " to " << r.limit
            << (r.direction == ScanDirection::kForward ? " forward" : " backward") << ", "
            << ShapeName(shape);
        EXPECT_FALSE(scanned.by_lines);
      }
    }
  }
}

TEST(HitScannerTest, ADocumentThatNoLongerFitsItsIndexIsScannedLineByLine) {
  FixtureDocument fixture(MarkedDocument());
  const Document& document = fixture.document();
  const std::string marked = MarkedDocument();
  const std::string changes[] = {
      "",                                        // emptied
      marked.substr(0, marked.size() / 2),       // cut short
      std::string(marked.size(), 'm') + "mark",  // no line ends where the records are
      "mark\n" + marked,                         // every record one line off
  };
  for (const std::string& change : changes) {
    fixture.Overwrite(change);
    const std::vector<std::string> lines = LinesOf(document);
    for (const auto& [first, limit, direction] :
         {std::tuple{1_line, 310_line, ScanDirection::kForward},
          std::tuple{311_line, 0_line, ScanDirection::kBackward}}) {
      const TextMatcher matcher("mark", false, document.encoding());
      for (const HitScanShape& shape : ShapesOf({64u}, {64u})) {
        const Scanned scanned = InBlocks(document, first, limit, direction, matcher, shape);
        EXPECT_EQ(scanned.found, LineByLine(lines, first, limit, direction, matcher))
            << change.size() << " bytes from " << first << ", " << ShapeName(shape);
        EXPECT_TRUE(scanned.by_lines) << change.size() << " bytes from " << first;
      }
    }
  }
}

TEST(HitScannerTest, AnEmptyTextIsInEveryLineButTheEmptyOnes) {
  FixtureDocument fixture("one\r\n\r\ntwo\n\nthree");
  const TextMatcher matcher("", false, fixture.document().encoding());
  for (const HitScanShape& shape : ShapesOf({4u}, {4u})) {
    const Scanned scanned =
        InBlocks(fixture.document(), 1_line, 9_line, ScanDirection::kForward, matcher, shape);
    EXPECT_THAT(scanned.found, ::testing::ElementsAre(1_line, 3_line, 5_line)) << ShapeName(shape);
  }
}

TEST(HitScannerTest, ReachedFollowsTheBlocks) {
  FixtureDocument fixture(testing::NumberedLines(2000));
  const TextMatcher matcher("nowhere", false, fixture.document().encoding());
  HitScanner hits(fixture.document(), 1_line, 2000_line, ScanDirection::kForward, matcher,
                  {.block_size = 4096, .reached_stride = 1});
  EXPECT_EQ(hits.Reached(), 1_line);
  LineNumber n = kNoLine;
  EXPECT_EQ(hits.Next(n), HitStep::kPassed);
  const LineNumber after_one = hits.Reached();
  EXPECT_GT(after_one, 300_line);  // 4096 bytes of lines of 9 to 11 bytes
  EXPECT_LT(after_one, 460_line);
  EXPECT_EQ(FetchLine(fixture.document(), after_one).view(),
            "Line " + std::to_string(after_one.value()));
}

TEST(HitScannerTest, ThreadsOverSlicesShowWhatTheyHavePassedAndStopWhenLeft) {
  FixtureDocument fixture(testing::NumberedLines(20000));
  const Document& document = fixture.document();
  const TextMatcher matcher("line 15000", false, document.encoding());
  const HitScanShape shape{
      .block_size = 512, .threads = 3, .slice_size = 2048, .reached_stride = 1};
  for (const auto& [first, limit, direction] :
       {std::tuple{1_line, 20000_line, ScanDirection::kForward},
        std::tuple{20000_line, 0_line, ScanDirection::kBackward}}) {
    HitScanner hits(document, first, limit, direction, matcher, shape);
    const bool forward = direction == ScanDirection::kForward;
    LineNumber reached = hits.Reached();
    LineNumber n = kNoLine;
    HitStep step = HitStep::kPassed;
    while (step == HitStep::kPassed) {
      step = hits.Next(n);
      // Never past the hit, never back, while the threads search.
      const LineNumber now = hits.Reached();
      if (step == HitStep::kPassed) {
        EXPECT_TRUE(forward ? now >= reached && now <= 15000_line
                            : now <= reached && now >= 15000_line)
            << now;
      }
      reached = now;
    }
    EXPECT_EQ(step, HitStep::kFound);
    EXPECT_EQ(n, 15000_line);
  }
  // Left after one step, most likely in mid-search: the threads stop and are joined (the
  // sanitizer build sees any thread left touching the scanner).
  const TextMatcher nowhere("nowhere", false, document.encoding());
  HitScanner hits(document, 1_line, 20000_line, ScanDirection::kForward, nowhere,
                  {.block_size = 16, .threads = 3, .slice_size = 64});
  LineNumber n = kNoLine;
  EXPECT_NE(hits.Next(n), HitStep::kFound);
}

TEST(FirstMatchInLineTest, FindsTheFirstOccurrenceAnywhereInALineBeforeAnEnd) {
  // Occurrences on both sides of where reads of a long line meet, and one past its line end.
  const std::string line = std::string(65534, '-') + "mark" + std::string(70000, '-') + "MARK";
  FixtureDocument fixture("short\r\n" + line + "\r\nmark\r\n");
  const Document& document = fixture.document();
  const TextMatcher matcher("mark", false, document.encoding());
  struct Case {
    LineNumber n;
    std::int64_t end;
    std::optional<TextSpan> match;
  };
  const Case cases[] = {
      {2_line, INT64_MAX, TextSpan{65534, 65538}},
      {2_line, 65535, TextSpan{65534, 65538}},
      {2_line, 65534, std::nullopt},  // places before the end only
      {1_line, INT64_MAX, std::nullopt},
      {3_line, INT64_MAX, TextSpan{0, 4}},
      {9_line, INT64_MAX, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstMatchInLine(document, c.n, matcher, c.end), c.match)
        << "line " << c.n << " before " << c.end;
  }
  const TextMatcher last("MARK", true, document.encoding());
  EXPECT_EQ(FirstMatchInLine(document, 2_line, last), (TextSpan{line.size() - 4, line.size()}));
}

// Lines of a UTF-8 document that hold case variants of texts, inside and outside their rows.
std::string Utf8Document() {
  std::string wide;
  // This character takes two columns and three bytes: 39 of them fill 78 columns with 117 bytes,
  // so a limit counted in bytes would cut the row too early.
  for (int n = 0; n < 39; ++n) {
    wide += "漢";
  }
  std::string accents;
  // 100 bytes but 50 columns, which leaves the word after them in columns 51 to 54.
  for (int n = 0; n < 50; ++n) {
    accents += "é";
  }
  std::string text;
  text += "Un café crème\r\n";               // 1
  text += "UN CAFÉ NOIR\r\n";                // 2
  text += "Ο ΣΟΦΌΣ λόγος\n";                 // 3: Greek, final sigma
  text += "ЖИЗНЬ и смерть\n";                // 4
  text += "日本の漢字\n";                    // 5
  // U+212A takes three bytes and folds with k, so the same word is 6 bytes long in ASCII and 8
  // here. A hit's length therefore cannot be taken from the search text.
  text += "\u212AELVIN scale\n";             // 6: the Kelvin sign
  text += wide + "éx\n";                     // 7: é in column 79, x past the row
  text += accents + "CAFÉ\n";                // 8: past 79 bytes, inside the row
  text += std::string(10, '\t') + "café\n";  // 9: past the row
  // E9h would open a longer UTF-8 character, but no continuation byte follows it. Such bytes must
  // still match themselves, while the t between them is folded.
  text += "a broken \xE9t\xE9 byte\n";       // 10
  for (int n = 0; n < 200; ++n) {            // 11 ..: filler over many blocks
    text += n % 37 == 0 ? "une Réaction\n" : "une ligne sans rien\r\n";
  }
  text += "the last café\n";  // 211 = line_count
  text += "café";             // 212
  return text;
}

TEST(HitScannerTest, Utf8FoldingAgreesWithTheLineByLineScanOnEveryHit) {
  const testing::ScopedEnv forced(kEncodingVariable, "utf-8");
  FixtureDocument fixture(Utf8Document());
  const Document& document = fixture.document();
  ASSERT_EQ(document.encoding(), TextEncoding::kUtf8);
  ASSERT_EQ(document.line_count(), 211u);
  struct Text {
    std::string text;
    std::vector<LineNumber> global;  // lines 1 to 210
  };
  const Text texts[] = {
      {"café", {1_line, 2_line, 8_line, 9_line}},
      {"CAFÉ", {1_line, 2_line, 8_line, 9_line}},
      {"σοφός", {3_line}},
      {"ς", {3_line}},
      {"жизнь", {4_line}},
      {"漢字", {5_line}},
      {"kelvin", {6_line}},
      {"漢é", {7_line}},
      {"éx", {7_line}},
      {"\xE9T\xE9", {10_line}},
      {"réaction", {11_line, 48_line, 85_line, 122_line, 159_line, 196_line}},
      {"ÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉ", {8_line}},  // 40 take part
      {"nowhere", {}},
  };
  const std::pair<LineNumber, LineNumber> forward[] = {
      {1_line, 211_line}, {3_line, 211_line}, {8_line, 9_line}, {1_line, 400_line}};
  const std::pair<LineNumber, LineNumber> backward[] = {
      {210_line, 0_line}, {212_line, 0_line}, {9_line, 2_line}};
  const std::vector<std::string> lines = LinesOf(document);
  for (const Text& t : texts) {
    const TextMatcher matcher(t.text, false, document.encoding());
    EXPECT_EQ(LineByLine(lines, 1_line, 211_line, ScanDirection::kForward, matcher), t.global)
        << t.text;
    for (const HitScanShape& shape : ShapesOf({1u, 7u, 64u, 4096u}, {7u})) {
      for (const auto& [direction, ranges] :
           {std::pair{ScanDirection::kForward, std::vector(std::begin(forward), std::end(forward))},
            std::pair{ScanDirection::kBackward,
                      std::vector(std::begin(backward), std::end(backward))}}) {
        for (const auto& [first, limit] : ranges) {
          const Scanned scanned = InBlocks(document, first, limit, direction, matcher, shape);
          EXPECT_EQ(scanned.found, LineByLine(lines, first, limit, direction, matcher))
              << "'" << t.text << "' from " << first << " to " << limit << ", " << ShapeName(shape);
          EXPECT_FALSE(scanned.by_lines);
        }
      }
    }
  }
}

// A manual page as man writes it: the scan finds the text that overstruck lines show, plain,
// bold and underlined, in whatever blocks and slices their backspaces fall.
TEST(HitScannerTest, OverstruckLinesHoldTheTextTheyShow) {
  std::string text = "N\bNA\bAM\bME\bE\n       ls - list directory contents\n";
  std::vector<LineNumber> global;
  for (LineNumber n{3}; n <= 200_line; ++n) {
    const std::uint32_t k = n.value();
    const std::string struck = k % 17 == 0   ? "_\bf_\bi_\bl_\be"
                               : k % 29 == 0 ? "f\bfi\bil\ble\be"
                                             : "fine";
    global.insert(global.end(), k % 17 == 0 || k % 29 == 0 ? 1 : 0, n);
    text += "  a line with its " + struck + "_\b \bx\n";
  }
  FixtureDocument fixture(text);
  const Document& document = fixture.document();
  ASSERT_TRUE(document.overstruck());
  const TextMatcher matcher("FILE", false, document.encoding());
  for (const HitScanShape& shape : ShapesOf({1u, 7u, 64u, 4096u}, {7u, 64u})) {
    EXPECT_EQ(InBlocks(document, 1_line, 201_line, ScanDirection::kForward, matcher, shape).found,
              global)
        << ShapeName(shape);
    const std::vector<LineNumber> up(global.rbegin(), global.rend());
    EXPECT_EQ(InBlocks(document, 201_line, 0_line, ScanDirection::kBackward, matcher, shape).found,
              up)
        << ShapeName(shape);
  }
  EXPECT_EQ(InBlocks(document, 1_line, 3_line, ScanDirection::kForward,
                     TextMatcher("name", false, document.encoding()), ShapesOf({64u}, {})[0])
                .found,
            std::vector<LineNumber>{1_line});
  // The occurrence is the bytes that show it.
  EXPECT_EQ(FirstMatchInLine(document, 17_line, matcher), (TextSpan{18, 30}));
}

// Lines whose bytes hold the text where what they show does not: a slice that begins after a
// line's first backspace tells the line as the scan from its start does.
TEST(HitScannerTest, ThreadsTellOverstruckLinesAsOneThreadDoes) {
  std::string text = "N\bNA\bAM\bME\bE\n";
  for (int n = 0; n < 200; ++n) {
    text += n % 3 == 0 ? "_\bq fine\bX and on\n" : n % 3 == 1 ? "_\bq fine\n" : "plain fine\n";
  }
  FixtureDocument fixture(text);
  const Document& document = fixture.document();
  ASSERT_TRUE(document.overstruck());
  const TextMatcher matcher("fine", false, document.encoding());
  const HitScanShape one{.block_size = 4096};
  for (const auto& [first, limit, direction] :
       {std::tuple{1_line, 202_line, ScanDirection::kForward},
        std::tuple{202_line, 0_line, ScanDirection::kBackward}}) {
    const std::vector<LineNumber> alone =
        InBlocks(document, first, limit, direction, matcher, one).found;
    for (const HitScanShape& shape : ShapesOf({1u, 3u}, {3u, 5u, 11u})) {
      EXPECT_EQ(InBlocks(document, first, limit, direction, matcher, shape).found, alone)
          << ShapeName(shape) << (direction == ScanDirection::kForward ? " forward" : " backward");
    }
  }
}

}  // namespace
}  // namespace velmorax
