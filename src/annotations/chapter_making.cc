#include "annotations/chapter_making.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "annotations/annotation_tables.h"
#include "annotations/title_text.h"
#include "document/scan_progress.h"
#include "document/text_matcher.h"
#include "platform/string_utils.h"
#include "platform/utf8.h"

namespace velmorax {
namespace {

// The Textual maker stands in for a text search, so it shows the search's progress box; the
// heading scans show a narrower one.
constexpr int kSearchBoxWidth = 22;
constexpr int kHeadingBoxWidth = 20;

// Plain ASCII ranges: a byte above 127 is neither capital nor small here, whether char is signed
// or not.
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool IsSmall(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A full table takes nothing more, so the makers need not title the headings they find then.
bool HasRoom(const Annotations& notes) { return notes.chapter_count < kMaxChapters; }

// The heading test over the characters that next gives, one a call until none, whatever their
// encoding: 4 or more, no small letter but maybe the last, and the 3 before the last capitals
// (a letter, then, among them). Every line of a scan is tested: nothing is kept but the last 4.
template <typename C, typename Next>
bool IsHeadingOf(Next next, bool (*is_capital)(C), bool (*is_small)(C)) {
  // A ring: character k, counted from 0, sits in slot k % 4. After "INDEX:" count is 6, and slots
  // 2, 3 and 0 hold D, E and X, the three before the colon.
  std::array<C, 4> recent{};
  std::size_t count = 0;
  for (std::optional<C> c = next(); c; c = next()) {
    // Tests the character before the one just read, so the last is never tested: "HEARt" passes,
    // while "HEaRT" fails once its R arrives.
    if (count > 0 && is_small(recent[(count - 1) % 4])) {
      return false;
    }
    recent[count++ % 4] = *c;
  }
  // The count is compared first, so that count - 4 cannot wrap and no unfilled slot is read.
  return count >= 4 && is_capital(recent[(count - 4) % 4]) && is_capital(recent[(count - 3) % 4]) &&
         is_capital(recent[(count - 2) % 4]);
}

// The scan both heading finds share: lines 1 up to the line before the last; depth_of answers
// 0 for a line that is no heading.
void FindHeadings(WorkControl& work, const Document& document,
                  const std::function<int(std::string_view)>& depth_of, const HeadingFound& found) {
  const ScanRequest request{
      .first = kFirstLine, .limit = LastLine(document.line_count()), .box_width = kHeadingBoxWidth};
  ScanLinesWithProgress(work, document, request, [&](LineNumber n, std::string_view line) {
    const std::string plain = PlainText(line, document.encoding());
    const std::string_view text = TrimmedView(plain);
    if (const int depth = depth_of(text); depth > 0) {
      found(n, depth, text);
    }
    return ScanStep::kContinue;
  });
}

}  // namespace

void MakeTextualChapters(WorkControl& work, ChapterSortMode mode, Annotations& notes,
                         const Document& document, std::string_view marker, std::string_view prefix,
                         std::int16_t offset) {
  const TextMatcher wanted(marker, true, document.encoding());
  const LineCount line_count = document.line_count();
  const ScanRequest request{
      .first = LineNumber{2}, .limit = LastLine(line_count), .box_width = kSearchBoxWidth};
  FindLinesWithProgress(work, document, request, wanted, [&](LineNumber n) {
    const std::int64_t stop = std::int64_t{n.value()} + offset;
    if (HasRoom(notes) && stop >= 1 && stop <= line_count) {
      const LineNumber t{static_cast<std::uint32_t>(stop)};
      const std::string title =
          std::string(prefix) + std::string(TrimmedView(PlainText(FetchRow(document, t),
                                                                  document.encoding())));
      AddChapter(notes, t, CapitalTitle(title, kChapterTitleLength, document.encoding()));
    }
    return ScanStep::kContinue;
  });
  SortAllChapters(notes, mode);
}

void MakeProceduralChapters(WorkControl& work, ChapterSortMode mode, Annotations& notes,
                            const Document& document, Numbering numbering) {
  FindNumberedHeadings(
      work, document, numbering, [&](LineNumber n, int depth, std::string_view text) {
        if (!HasRoom(notes)) {
          return;
        }
        std::string title(text);
        if (depth >= 2) {
          title = RepeatChar('-', depth - 1).str() + " " + title;
        }
        AddChapter(notes, n, CapitalTitle(title, kChapterTitleLength, document.encoding()));
      });
  SortAllChapters(notes, mode);
}

void MakeUpperCaseChapters(WorkControl& work, ChapterSortMode mode, Annotations& notes,
                           const Document& document) {
  const TextEncoding encoding = document.encoding();
  FindUpperCaseHeadings(work, document, [&](LineNumber n, int, std::string_view text) {
    if (HasRoom(notes)) {
      // cut to 40 as the table does, not to 39
      AddChapter(notes, n, CapitalTitle(text, 40, encoding));
    }
  });
  SortAllChapters(notes, mode);
}

void FindNumberedHeadings(WorkControl& work, const Document& document, Numbering numbering,
                          const HeadingFound& found) {
  FindHeadings(
      work, document,
      [numbering](std::string_view text) { return NumberedHeadingDepth(text, numbering); }, found);
}

void FindUpperCaseHeadings(WorkControl& work, const Document& document, const HeadingFound& found) {
  const TextEncoding encoding = document.encoding();
  FindHeadings(
      work, document,
      [encoding](std::string_view text) { return IsUpperCaseHeading(text, encoding) ? 1 : 0; },
      found);
}

int NumberedHeadingDepth(std::string_view text, Numbering numbering) {
  if (numbering == Numbering::kNumeric) {
    // The dots alone give the depth, so "1.1 Scope" has depth 1 and "1.1. Scope" depth 2, while "2
    // Methods" has no dot and is no heading. The first digit is required because CountSectionDots
    // also accepts leading dots.
    return !text.empty() && IsDigit(text[0]) ? CountSectionDots(text) : 0;
  }
  if (text.size() < 2 || !IsCapital(text[0]) || text[1] != '.') {
    return 0;
  }
  // The letter and its dot make the first level: "B.1. Heart" is 1 plus the one dot in "1. Heart".
  // For "A." the rest is empty and adds 0.
  return 1 + CountSectionDots(text.substr(2));
}

int CountSectionDots(std::string_view text) {
  int dots = 0;
  // Written as i + 1 < size because size - 1 would wrap for an empty text. Leaving out the last
  // character makes "1.2.3." count 2.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '.') {
      ++dots;
    } else if (!IsDigit(text[i])) {
      break;
    }
  }
  return dots;
}

bool IsUpperCaseHeading(std::string_view text, TextEncoding encoding) {
  // The reading position lives outside the lambdas and is captured by reference, so it moves on
  // from call to call.
  std::size_t i = 0;
  if (encoding == TextEncoding::kCp437) {
    return IsHeadingOf(
        [&]() -> std::optional<char> {
          return i < text.size() ? std::optional(text[i++]) : std::nullopt;
        },
        IsCapital, IsSmall);
  }
  return IsHeadingOf(
      [&]() -> std::optional<char32_t> {
        if (i >= text.size()) {
          return std::nullopt;
        }
        // Steps by whole characters, so the four-character minimum counts letters, not bytes:
        // "ÉTÉ" is too short although it has five bytes.
        const Utf8Char c = DecodeUtf8At(text, i);
        i += c.length;
        return c.code_point;
      },
      IsUpperCaseLetter, IsLowerCaseLetter);
}

}  // namespace velmorax
