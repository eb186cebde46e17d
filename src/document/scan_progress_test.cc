/*
 * Runs line scans against a scripted terminal and checks which lines reach the test, what ends a
 * scan, and what the progress box shows. Most tests go through Scan, which records each offered
 * line in seen_; the others pass their own callback, to press keys or look at the screen in the
 * middle of a scan. Keys, resizes and delays come from the script, so the moment each one arrives
 * is fixed by the line being examined.
 */
#include "document/scan_progress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "testing/fixture_document.h"
#include "testing/screen_text.h"
#include "ui/work_runner.h"

namespace velmorax {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::FixtureDocument;
using testing::NumberedLines;

class ScanProgressTest : public ::testing::Test {
 protected:
  using Seen = std::vector<std::pair<LineNumber, std::string>>;

  // Scans, recording every line offered; stops at line stop_at.
  ScanResult Scan(const FixtureDocument& fixture, ScanRequest request,
                  LineNumber stop_at = 0_line) {
    // A test may scan several times, and each scan starts with an empty record.
    seen_.clear();
    return ScanLinesWithProgress(work_, fixture.document(), request,
                                 [&](LineNumber n, std::string_view text) {
                                   // Copies the text, because the scanner's view lasts only until
                                   // the next line is read.
                                   seen_.emplace_back(n, std::string(text));
                                   // The default stop_at of 0 matches no scanned line, so such a
                                   // scan runs to its limit or to the end of the document.
                                   return n == stop_at ? ScanStep::kStop : ScanStep::kContinue;
                                 });
  }
  std::vector<LineNumber> SeenNumbers() const {
    std::vector<LineNumber> numbers;
    for (const auto& [n, text] : seen_) {
      numbers.push_back(n);
    }
    return numbers;
  }
  // The text in the progress box of a screen, read while the box is the text window.
  std::string ProgressText(const Screen& screen) const {
    const TextWindow& w = console_.window();
    return testing::TrimmedRow(screen, w.top, w.left, w.left + w.width() - 1);
  }

  // The order matters: each of the next three objects is built on the one before it, and members
  // are constructed in the order they are declared.
  ScriptedTerminal terminal_;
  Console console_{terminal_};
  UiKit ui_{console_};
  WorkRunner work_{ui_};
  Seen seen_;
};

TEST_F(ScanProgressTest, OffersEachLineAsFetchLineGivesIt) {
  const std::string long_line(100, 'x');
  FixtureDocument fixture("one\r\n" + long_line + "\r\ntwo\nthree\r\nlast");
  ASSERT_EQ(fixture.document().line_count(), 4u);
  // The limit lies far past the end, so here it is the scanner running out of lines that ends the
  // loop.
  ScanResult result = Scan(fixture, {.first = 1_line, .limit = 99_line});
  EXPECT_FALSE(result.stopped);
  EXPECT_FALSE(result.stopped_by_key);
  ASSERT_EQ(seen_.size(), 5u);  // line_count + 1 is the unterminated rest
  for (const auto& [n, text] : seen_) {
    EXPECT_EQ(text, FetchLine(fixture.document(), n).view()) << "line " << n;
  }
  // The row of the 100-character line is cut to 79.
  EXPECT_EQ(seen_[1].second, std::string(79, 'x'));
}

TEST_F(ScanProgressTest, BoundsOfEachDirection) {
  FixtureDocument fixture(NumberedLines(6));
  struct Case {
    ScanRequest request;
    std::vector<LineNumber> seen;
  };
  const Case cases[] = {
      {{.first = 2_line, .limit = 6_line}, {2_line, 3_line, 4_line, 5_line}},
      {{.first = 6_line, .limit = 6_line}, {}},
      {{.first = 3_line, .limit = 0_line, .direction = ScanDirection::kBackward},
       {3_line, 2_line, 1_line}},
      {{.first = 0_line, .limit = 0_line, .direction = ScanDirection::kBackward}, {}},
      {{.first = 4_line, .limit = 2_line, .direction = ScanDirection::kBackward}, {4_line, 3_line}},
      // Beyond the document: backward from its last readable line, forward nothing.
      {{.first = 4'000'000'000_line, .limit = 4_line, .direction = ScanDirection::kBackward},
       {7_line, 6_line, 5_line}},
      {{.first = 9_line, .limit = 20_line}, {}},
  };
  for (const Case& c : cases) {
    Scan(fixture, c.request);
    EXPECT_THAT(SeenNumbers(), ElementsAreArray(c.seen)) << "from " << c.request.first;
  }
}

TEST_F(ScanProgressTest, TheTestStopsTheScanAtItsLine) {
  FixtureDocument fixture(NumberedLines(20));
  ScanResult result =
      Scan(fixture, {.first = 15_line, .direction = ScanDirection::kBackward}, 12_line);
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(result.line, 12_line);
  // The line that stops the scan is itself offered, so it is the last one seen.
  EXPECT_THAT(SeenNumbers(), ElementsAre(15_line, 14_line, 13_line, 12_line));
  EXPECT_EQ(seen_.back().second, "Line 12");
}

TEST_F(ScanProgressTest, AKeyStopsTheScanBeforeTheNextLineAndIsDropped) {
  FixtureDocument fixture(NumberedLines(20));
  ScanResult result =
      ScanLinesWithProgress(work_, fixture.document(), {.first = 1_line, .limit = 20_line},
                            [&](LineNumber n, std::string_view) {
                              seen_.emplace_back(n, "");
                              if (n == 3_line) {
                                terminal_.PressWhileBusy(scan::kF1);
                              }
                              return ScanStep::kContinue;
                            });
  EXPECT_TRUE(result.stopped_by_key);
  EXPECT_FALSE(result.stopped);
  EXPECT_THAT(SeenNumbers(), ElementsAre(1_line, 2_line, 3_line));
  EXPECT_EQ(terminal_.keys_left(), 0u);
  // A fresh key must be the next event read; a leftover of the first key would come out ahead of
  // it.
  terminal_.Type("z");
  EXPECT_EQ(console_.ReadEvent(), Event::Key(Plain('z')));
}

TEST_F(ScanProgressTest, AResizeDuringTheScanDoesNotStopIt) {
  FixtureDocument fixture(NumberedLines(20));
  terminal_.ResizeTo(12, true);
  const ScanResult result = Scan(fixture, {.first = 1_line, .limit = 20_line});
  EXPECT_FALSE(result.stopped_by_key);
  // The limit is not examined, so 19 of the 20 lines are seen. The new height shows that the
  // resize was taken in, not put off.
  EXPECT_EQ(SeenNumbers().size(), 19u);
  EXPECT_EQ(console_.rows(), 12);
}

TEST_F(ScanProgressTest, AKeyWaitingAtTheStartExaminesNothing) {
  FixtureDocument fixture(NumberedLines(5));
  // The stop test comes before the first read, so a key already waiting ends the scan with no line
  // offered.
  terminal_.TypeWhileBusy("q");
  ScanResult result = Scan(fixture, {.first = 1_line, .limit = 5_line});
  EXPECT_TRUE(result.stopped_by_key);
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

TEST_F(ScanProgressTest, AKeyTypedOnTheHitIsDroppedToo) {
  FixtureDocument fixture(NumberedLines(5));
  ScanResult result =
      ScanLinesWithProgress(work_, fixture.document(), {.first = 1_line, .limit = 5_line},
                            [&](LineNumber n, std::string_view) {
                              // The key comes during the same step in which the test answers
                              // kStop. The loop ends without asking about keys again, so the
                              // result names the hit, and closing the progress box drops the key.
                              terminal_.TypeWhileBusy("k");
                              return n == 1_line ? ScanStep::kStop : ScanStep::kContinue;
                            });
  EXPECT_TRUE(result.stopped);
  EXPECT_FALSE(result.stopped_by_key);
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

TEST_F(ScanProgressTest, TheProgressTextChangesOnlyWhenTheScreenIsShown) {
  FixtureDocument fixture(NumberedLines(12'000));
  const Screen before = console_.screen();
  std::vector<std::string> texts;
  std::string shown;
  const int presents = terminal_.presents();
  ScanLinesWithProgress(work_, fixture.document(), {.first = 1_line, .limit = 12000_line},
                        [&](LineNumber n, std::string_view) {
                          texts.push_back(ProgressText(console_.screen()));
                          if (n == 10000_line) {
                            shown = ProgressText(terminal_.last_screen());
                          }
                          if (n == 9_line || n == 9999_line) {
                            terminal_.Delay(Console::kPresentIntervalMs);
                          }
                          return ScanStep::kContinue;
                        });
  EXPECT_EQ(terminal_.presents() - presents, 2);
  EXPECT_EQ(texts[0], "Searching line 1");
  EXPECT_EQ(texts[8], "Searching line 1");
  EXPECT_EQ(texts[9], "Searching line 10");
  EXPECT_EQ(texts[9'998], "Searching line 10");
  EXPECT_EQ(texts[9'999], "Searching line 10000");
  EXPECT_EQ(shown, "Searching line 10000");
  EXPECT_EQ(console_.screen().RowUtf8(13), before.RowUtf8(13));  // the box is gone
}

TEST_F(ScanProgressTest, TheBoxHoldsTheLongestNumberWithoutScrolling) {
  FixtureDocument fixture(NumberedLines(3));
  struct Case {
    ScanRequest request;
    int width;
  };
  const Case cases[] = {
      {{.first = 1_line, .limit = 3_line}, 22},
      {{.first = 1_line, .limit = 999999_line, .box_width = 20}, 22},
      {{.first = 1_line, .limit = 10'000'000_line}, 24},
      {{.first = 4'000'000'000_line, .direction = ScanDirection::kBackward}, 22},
  };
  for (const Case& c : cases) {
    int width = 0;
    ScanLinesWithProgress(work_, fixture.document(), c.request, [&](LineNumber, std::string_view) {
      // The box is the text window only while the scan runs, so the width is taken inside the
      // callback, and one line is enough.
      width = console_.window().width();
      return ScanStep::kStop;
    });
    EXPECT_EQ(width, c.width) << "limit " << c.request.limit;
  }
}

}  // namespace
}  // namespace velmorax
