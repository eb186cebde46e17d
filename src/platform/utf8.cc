#include "platform/utf8.h"

#include <locale.h>
#include <wchar.h>
#include <wctype.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/glyphs.h"
#include "platform/string_utils.h"

// The Unicode tables are the C library's, not ours: they follow each Unicode version as the
// system updates, and they are the ones curses measures with in a UTF-8 locale, so rows line up
// with what it draws. Code points are passed as wchar_t, which glibc keeps as UCS-4 in every
// locale.
static_assert(sizeof(wchar_t) == 4);
#ifndef __STDC_ISO_10646__
#error "wchar_t must hold Unicode code points"
#endif

namespace velmorax {
namespace {

// The character classes of Unicode whatever the locale of the process, which is the user's and
// may not be UTF-8: C.UTF-8 comes with glibc since 2.35, and with Debian always. Without it
// the C locale still answers, for ASCII only: other letters keep their case and other characters
// show as U+FFFD.
locale_t UnicodeLocale() {
  static const locale_t kLocale = [] {
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return utf8 != locale_t{} ? utf8 : newlocale(LC_CTYPE_MASK, "C", locale_t{});
  }();
  return kLocale;
}

// wcwidth reads the locale of the calling thread, and glibc has no wcwidth_l: the thread takes
// the Unicode locale at the first character outside ASCII and gives it back at the end, so rows
// of ASCII never switch.
class WidthLookup {
 public:
  WidthLookup() = default;
  ~WidthLookup() {
    if (previous_ != locale_t{}) {
      uselocale(previous_);
    }
  }
  WidthLookup(const WidthLookup&) = delete;
  WidthLookup& operator=(const WidthLookup&) = delete;

  int Of(char32_t c) {
    if (previous_ == locale_t{}) {
      previous_ = uselocale(UnicodeLocale());
    }
    return wcwidth(static_cast<wchar_t>(c));
  }

 private:
  locale_t previous_{};  // LC_GLOBAL_LOCALE when the thread had no locale of its own
};

struct Showing {
  char32_t shown;
  int width;
};

Showing ShowingOf(char32_t c, WidthLookup& widths) {
  if (c < 0x20 || c == 0x7F) {
    return {UnicodeOfGlyph(static_cast<Cp437Byte>(c)), 1};
  }
  if (c < 0x7F) {
    return {c, 1};
  }
  const int width = widths.Of(c);
  // C1 controls, separators of lines and paragraphs, unassigned code points: never sent to the
  // terminal, which might act on them or give them a width of its own.
  return width < 0 ? Showing{kReplacementCharacter, 1} : Showing{c, width};
}

// The one loop of AppendFoldedCase and AppendUpperCase: runs of ASCII are copied whole and mapped
// in place by kAscii, with no decoding; other characters are decoded and mapped by kMap.
template <char (*kAscii)(char), char32_t (*kMap)(char32_t)>
void AppendMapped(std::string_view text, std::string& out) {
  std::size_t position = 0;
  while (position < text.size()) {
    const auto run_end = std::find_if(text.begin() + position, text.end(),
                                      [](char byte) { return (byte & 0x80) != 0; });
    const std::size_t run_start = out.size();
    out.append(text.begin() + position, run_end);
    std::transform(out.begin() + run_start, out.end(), out.begin() + run_start, kAscii);
    position = run_end - text.begin();
    if (position == text.size()) {
      break;
    }
    const Utf8Char ch = DecodeUtf8At(text, position);
    if (ch.valid) {
      AppendUtf8(kMap(ch.code_point), out);
    } else {
      out.push_back(text[position]);
    }
    position += ch.length;
  }
}

}  // namespace

Utf8Char DecodeUtf8At(std::string_view text, std::size_t position) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[position + i]); };
  const Utf8Char broken{position, 1, kReplacementCharacter, false};
  const unsigned lead = byte(0);
  if (lead < 0x80) {
    return {position, 1, lead, true};
  }
  // The well-formed sequences of the Unicode standard: the range of the second byte rules out
  // overlong forms (E0, F0), surrogates (ED) and values beyond U+10FFFF (F4); C0, C1 and F5..FF
  // begin none.
  std::size_t length = 0;
  char32_t value = 0;
  unsigned second_low = 0x80;
  unsigned second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    second_low = lead == 0xE0 ? 0xA0 : 0x80;
    second_high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    second_low = lead == 0xF0 ? 0x90 : 0x80;
    second_high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return broken;
  }
  if (text.size() - position < length) {
    return broken;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned next = byte(i);
    const unsigned low = i == 1 ? second_low : 0x80;
    const unsigned high = i == 1 ? second_high : 0xBF;
    if (next < low || next > high) {
      return broken;
    }
    value = (value << 6) | (next & 0x3F);
  }
  return {position, length, value, true};
}

std::size_t PreviousCharStart(std::string_view text, std::size_t position) {
  // A character ending at position begins at the nearest byte before it that is no
  // continuation byte, at most three back; otherwise the byte before position stands alone.
  std::size_t start = position - 1;
  while (start > 0 && position - start < 4 && IsUtf8Continuation(text[start])) {
    --start;
  }
  const Utf8Char ch = DecodeUtf8At(text, start);
  return ch.valid && start + ch.length == position ? start : position - 1;
}

bool BeginsCharAt(std::string_view text, std::size_t position) {
  if (position == 0 || position >= text.size() || !IsUtf8Continuation(text[position])) {
    return true;
  }
  // A byte that is no continuation byte always begins a character, so the nearest one before
  // position decides: a well-formed sequence from it either covers position or does not.
  for (std::size_t back = 1; back <= 3 && back <= position; ++back) {
    if (!IsUtf8Continuation(text[position - back])) {
      const Utf8Char ch = DecodeUtf8At(text, position - back);
      return !ch.valid || ch.length <= back;
    }
  }
  return true;  // a stray continuation byte stands alone
}

void AppendUtf8(char32_t c, std::string& out) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
    c = kReplacementCharacter;
  }
  const auto put = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

int CodePointWidth(char32_t c) {
  WidthLookup widths;
  return ShowingOf(c, widths).width;
}

char32_t ShownCodePoint(char32_t c) {
  WidthLookup widths;
  return ShowingOf(c, widths).shown;
}

namespace {

constexpr char kBackspace = '\b';
// Characters overstruck on one place at most (man writes two or three); a longer chain goes on
// as characters of their own, so that an overstruck character is never longer than a few bytes.
constexpr int kMostStrikes = 8;

bool Overstrikes(const Utf8Char& ch) {
  return ch.valid && ch.code_point >= 0x20 && ch.code_point != 0x7F;
}

}  // namespace

std::optional<Overstrike> OverstrikeAt(std::string_view text, std::size_t position) {
  Overstrike struck{DecodeUtf8At(text, position), 0, 0};
  struck.end = position + struck.shown.length;
  if (struck.end + 1 >= text.size() || text[struck.end] != kBackspace ||
      !Overstrikes(struck.shown)) {
    return std::nullopt;
  }
  for (int strikes = 1;
       strikes < kMostStrikes && struck.end + 1 < text.size() && text[struck.end] == kBackspace;
       ++strikes) {
    const Utf8Char next = DecodeUtf8At(text, struck.end + 1);
    if (!Overstrikes(next)) {
      break;
    }
    const char32_t under = struck.shown.code_point;
    if (under == next.code_point) {
      struck.emphasis |= kBold;
    } else if (under == '_' || next.code_point == '_') {
      struck.emphasis |= kUnderline;
    }
    if (next.code_point != '_' || under == '_') {
      struck.shown = next;
    }
    struck.end = next.position + next.length;
  }
  if (struck.end == position + DecodeUtf8At(text, position).length) {
    return std::nullopt;
  }
  return struck;
}

void AppendPlainText(std::string_view text, std::string& out, std::vector<std::size_t>* starts) {
  std::size_t position = 0;
  while (position < text.size()) {
    std::string_view piece;
    std::size_t next = 0;
    if (const std::optional<Overstrike> struck = OverstrikeAt(text, position)) {
      piece = text.substr(struck->shown.position, struck->shown.length);
      next = struck->end;
    } else {
      piece = text.substr(position, DecodeUtf8At(text, position).length);
      next = position + piece.size();
    }
    out += piece;
    for (std::size_t i = 0; starts != nullptr && i < piece.size(); ++i) {
      // Within a character that is not overstruck each byte is its own.
      starts->push_back(next - position == piece.size() ? position + i : position);
    }
    position = next;
  }
  if (starts != nullptr) {
    starts->push_back(text.size());
  }
}

std::vector<RowColumn> CutToColumns(std::string_view line, int max_columns, int start_column,
                                    Backspaces backspaces) {
  const std::size_t limit = static_cast<std::size_t>(std::max(max_columns, 0));
  std::vector<RowColumn> columns;
  columns.reserve(std::min(limit, line.size() * kTabStop));
  WidthLookup widths;
  std::size_t position = 0;
  while (position < line.size()) {
    std::optional<Overstrike> struck;
    if (backspaces == Backspaces::kOverstrike) {
      struck = OverstrikeAt(line, position);
    }
    const Utf8Char ch = struck ? Utf8Char{position, struck->end - position,
                                          struck->shown.code_point, true}
                               : DecodeUtf8At(line, position);
    const std::size_t end = position + ch.length;
    position = end;
    if (ch.valid && ch.code_point == '\t') {
      const auto start = static_cast<std::size_t>(start_column % kTabStop);
      const std::size_t stop =
          std::min(((start + columns.size()) / kTabStop + 1) * kTabStop - start, limit);
      if (columns.size() == stop) {
        break;
      }
      columns.resize(stop, RowColumn{ch.position, end, U' ', {}});
      continue;
    }
    const Showing showing = ShowingOf(ch.code_point, widths);
    if (showing.width == 0 && !columns.empty()) {
      // A mark joins the character before it: every column of that character shows its bytes,
      // and the one that is drawn carries it.
      const std::size_t base_begin = columns.back().begin;
      for (auto column = columns.rbegin(); column != columns.rend() && column->begin == base_begin;
           ++column) {
        column->end = end;
      }
      RowColumn& drawn =
          columns.back().shown == kWideRightHalf ? columns[columns.size() - 2] : columns.back();
      const auto free_mark = std::find(drawn.marks.begin(), drawn.marks.end(), U'\0');
      if (free_mark != drawn.marks.end()) {
        *free_mark = showing.shown;
      }
      continue;
    }
    const std::size_t width = static_cast<std::size_t>(std::max(showing.width, 1));
    if (columns.size() + width > limit) {
      break;
    }
    const std::uint8_t emphasis = struck ? struck->emphasis : 0;
    if (showing.width == 0) {
      // A mark that starts the row.
      columns.push_back({ch.position, end, U' ', {showing.shown}, emphasis});
    } else {
      columns.push_back({ch.position, end, showing.shown, {}, emphasis});
      if (width == 2) {
        columns.push_back({ch.position, end, kWideRightHalf, {}, emphasis});
      }
    }
  }
  return columns;
}

ColumnWalk WalkColumns(std::string_view text, std::int64_t column, std::int64_t stop_column,
                       std::size_t stop_position, bool at_end) {
  WidthLookup widths;
  const std::size_t usable = at_end || text.size() < 3 ? text.size() : text.size() - 3;
  std::size_t position = 0;
  while (position < usable) {
    if (position >= stop_position) {
      return {position, column, true};
    }
    const auto lead = static_cast<unsigned char>(text[position]);
    int width = 1;
    std::size_t length = 1;
    const std::size_t after = position + (lead < 0x80 ? 1 : DecodeUtf8At(text, position).length);
    std::optional<Overstrike> struck;
    if (after < text.size() && text[after] == kBackspace) {
      struck = OverstrikeAt(text, position);
      // It may go on with more backspaces past what text holds.
      if (!at_end && (after + 1 >= text.size() || (struck && struck->end + 1 >= text.size()))) {
        return {position, column, false};
      }
    }
    if (struck) {
      width = std::max(ShowingOf(struck->shown.code_point, widths).width, 1);
      length = struck->end - position;
    } else if (lead == '\t') {
      width = static_cast<int>(kTabStop - column % kTabStop);
    } else if (lead >= 0x80) {
      const Utf8Char ch = DecodeUtf8At(text, position);
      // A mark with no character before it takes a column of its own, as in CutToColumns.
      width = std::max(ShowingOf(ch.code_point, widths).width, column == 0 ? 1 : 0);
      length = ch.length;
    }
    // A character of no width goes with the one before it.
    if (width > 0 && column + width > stop_column) {
      return {position, column, true};
    }
    column += width;
    position += length;
  }
  return {position, column, false};
}

char32_t FoldCase(char32_t c) {
  if (c < 0x80) {
    return static_cast<char32_t>(LowerChar(static_cast<char>(c)));
  }
  // The dotted capital I and the dotless small i pair with i and I only in Turkic languages,
  // which simple folding leaves out; the C library pairs them anyway.
  if (c == 0x130 || c == 0x131) {
    return c;
  }
  // The C library has no folding, but the small letter of the capital is it: through the capital
  // the letters without a small mapping of their own (ς, ſ, µ, ϐ, ι) reach their class. Checked
  // against CaseFolding.txt (Unicode 14) over every code point, with the two above these are
  // exactly its classes; Cherokee, which it folds to capitals, folds here to small letters, which
  // matches the same texts.
  const locale_t unicode = UnicodeLocale();
  return static_cast<char32_t>(towlower_l(towupper_l(static_cast<wint_t>(c), unicode), unicode));
}

std::vector<char32_t> CaseVariantsOf(char32_t folded) {
  std::vector<char32_t> variants{folded};
  if (FoldCase(folded) != folded) {
    return variants;
  }
  // Of the characters beyond ASCII only the Kelvin sign and the long s fold into it (a test
  // holds this), so an ASCII text needs no table, which takes milliseconds to build.
  if (folded < 0x80) {
    if (folded >= 'a' && folded <= 'z') {
      variants.push_back(folded - 0x20);
    }
    if (folded == 'k' || folded == 's') {
      variants.push_back(folded == 'k' ? U'\u212A' : U'\u017F');
    }
    return variants;
  }
  // Every character that folds to another one, as (fold, character) in order: built once, by
  // folding every code point below the last plane that holds letters with case.
  static const std::vector<std::pair<char32_t, char32_t>> kFoldsTo = [] {
    constexpr char32_t kPastCasedLetters = 0x20000;
    std::vector<std::pair<char32_t, char32_t>> folds;
    for (char32_t c = 0; c < kPastCasedLetters; ++c) {
      if (const char32_t f = FoldCase(c); f != c) {
        folds.emplace_back(f, c);
      }
    }
    std::sort(folds.begin(), folds.end());
    return folds;
  }();
  const auto [first, last] =
      std::equal_range(kFoldsTo.begin(), kFoldsTo.end(), std::pair{folded, char32_t{0}},
                       [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto it = first; it != last; ++it) {
    variants.push_back(it->second);
  }
  return variants;
}

char32_t UpperCaseOf(char32_t c) {
  if (c < 0x80) {
    return static_cast<char32_t>(UpperChar(static_cast<char>(c)));
  }
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), UnicodeLocale()));
}

void AppendFoldedCase(std::string_view text, std::string& out) {
  AppendMapped<LowerChar, FoldCase>(text, out);
}

void AppendUpperCase(std::string_view text, std::string& out) {
  AppendMapped<UpperChar, UpperCaseOf>(text, out);
}

bool IsUpperCaseLetter(char32_t c) {
  if (c < 0x80) {
    return c >= 'A' && c <= 'Z';
  }
  return iswupper_l(static_cast<wint_t>(c), UnicodeLocale()) != 0;
}

bool IsLowerCaseLetter(char32_t c) {
  if (c < 0x80) {
    return c >= 'a' && c <= 'z';
  }
  return iswlower_l(static_cast<wint_t>(c), UnicodeLocale()) != 0;
}

std::size_t CharBoundaryWithin(std::string_view text, std::size_t max_bytes) {
  if (max_bytes >= text.size()) {
    return text.size();
  }
  std::size_t end = 0;
  while (true) {
    const std::size_t next = end + DecodeUtf8At(text, end).length;
    if (next > max_bytes) {
      return end;
    }
    end = next;
  }
}

std::size_t EndOfWholeCharacters(std::string_view text) {
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const char byte = text[text.size() - back];
    if (!IsUtf8Continuation(byte)) {
      const auto lead = static_cast<unsigned char>(byte);
      const std::size_t announced = lead >= 0xF5   ? 1
                                    : lead >= 0xF0 ? 4
                                    : lead >= 0xE0 ? 3
                                    : lead >= 0xC2 ? 2
                                                   : 1;
      return announced > back ? text.size() - back : text.size();
    }
  }
  return text.size();
}

}  // namespace velmorax
