#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorax {

// Text of UTF-8 documents: characters, their columns on the screen, and their case.

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One character of a text: the code point of a well-formed sequence, or U+FFFD for a byte that
// does not begin one (an overlong form, a surrogate, a value beyond U+10FFFF, a sequence cut
// short, a stray continuation byte); such a byte is a character of its own.
struct Utf8Char {
  std::size_t position = 0;  // of its first byte
  std::size_t length = 1;    // 1..4 bytes; 1 when broken
  char32_t code_point = 0;
  bool valid = true;
  friend bool operator==(const Utf8Char&, const Utf8Char&) = default;
};

// The character that begins at text[position]; position must be below text.size().
Utf8Char DecodeUtf8At(std::string_view text, std::size_t position);

// Where the character before position begins (position above 0 and on a character boundary),
// so that stepping back meets the same characters as DecodeUtf8At stepping forward.
std::size_t PreviousCharStart(std::string_view text, std::size_t position);

constexpr bool IsUtf8Continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Whether a character begins at text[position] as DecodeUtf8At, stepping forward from any
// earlier boundary, meets the characters: told from at most three bytes before it, so that a
// place in the middle of a long line needs no walk from the line's start. The end of text is a
// boundary.
bool BeginsCharAt(std::string_view text, std::size_t position);

// Appends the UTF-8 bytes of c; a surrogate or a value beyond U+10FFFF appends U+FFFD.
void AppendUtf8(char32_t c, std::string& out);

// The columns c takes in a row: 0 for a combining mark and other characters of no width, 2 for
// East Asian wide and fullwidth characters and emoji, 1 for the rest. A control character shows
// as its code-page-437 glyph and a character the C library does not know as printable as U+FFFD,
// both in one column. A tab counts as the control character it is; in a row it reaches the next
// tab stop instead (CutToColumns).
int CodePointWidth(char32_t c);
// What a row draws for c, by the same rules: a control character's code-page-437 glyph, U+FFFD
// for a C1 control or another character that is not printable, else c itself.
char32_t ShownCodePoint(char32_t c);

inline constexpr int kTabStop = 8;
// Combining marks a column keeps to draw: a curses cell holds a spacing character and four more.
inline constexpr std::size_t kMaxMarks = 4;
// What the second column of a wide character shows: it is drawn with the first. Outside Unicode.
inline constexpr char32_t kWideRightHalf = 0x110000;

// How overstriking emphasises a character, as flags.
enum Emphasis : std::uint8_t { kBold = 1, kUnderline = 2 };

// A character overstruck as man and nroff write emphasis: characters joined by backspaces (BS,
// 08h), c BS c bold, _ BS c (or c BS _) underlined, _ BS c BS c both; of two other characters
// the later shows, as on paper the later would cover the other.
struct Overstrike {
  Utf8Char shown;        // the character it shows, where it stands in the text
  std::size_t end = 0;   // one past its last byte
  std::uint8_t emphasis = 0;
};
// The overstruck character that begins at text[position]; nullopt where no backspace joins
// the character there to a next one. Only printable characters overstrike: a backspace next to
// a control character, a broken byte or a line's end shows as its glyph.
std::optional<Overstrike> OverstrikeAt(std::string_view text, std::size_t position);
// Appends text with each overstruck character as the character it shows. With starts, appends
// for each byte appended the offset in text of the character it comes from, and text.size()
// after the last: a span of the result maps back to the bytes of text that show it.
void AppendPlainText(std::string_view text, std::string& out,
                     std::vector<std::size_t>* starts = nullptr);

// One column of a row cut from a line.
struct RowColumn {
  // The bytes of the line that this column shows, [begin, end): its character with the
  // combining marks that follow it, a tab, or a broken byte. Both columns of a wide character,
  // and every column of a tab, show the same bytes.
  std::size_t begin = 0;
  std::size_t end = 0;
  // The code point drawn: the character, a control character's code-page-437 glyph, U+FFFD for
  // a broken byte or a character that is not printable, a blank for a tab or for a mark that
  // has no character before it; kWideRightHalf in the second column of a wide character.
  char32_t shown = U' ';
  // The combining marks drawn over it (the first kMaxMarks of them), 0 where there is none.
  std::array<char32_t, kMaxMarks> marks{};
  std::uint8_t emphasis = 0;  // of an overstruck character
  friend bool operator==(const RowColumn&, const RowColumn&) = default;
};

// How a text's backspaces show: overstruck characters (document text), or each as its glyph
// (names and other text from outside).
enum class Backspaces : std::uint8_t { kOverstrike, kGlyphs };

// The columns of a row that shows line from its first byte, at most max_columns of them: cut on
// a character boundary, so that a wide character that would not fit is left out whole and the
// row is one column shorter (the caller pads); marks after the last character shown stay with
// it. A tab reaches the next multiple of kTabStop columns counted from a line whose first byte
// stands at start_column, or max_columns. An overstruck character takes the columns of the
// character it shows.
std::vector<RowColumn> CutToColumns(std::string_view line, int max_columns, int start_column = 0,
                                    Backspaces backspaces = Backspaces::kOverstrike);

// Where a walk over the characters of a line's text ended, and at what column of the line.
struct ColumnWalk {
  std::size_t position = 0;
  std::int64_t column = 0;
  bool stopped = false;  // at a stop, not at the end of what text could tell
};
// Walks text, whose first byte stands at column of its line, over the characters (tabs to
// their stops, the marks that follow a character with it, an overstruck one whole) up to the first that has a column at
// or past stop_column or a byte at or past stop_position. Unless text reaches the line's end
// (at_end), the last three bytes are left for the walk that goes on from there, since a
// character may continue past them.
ColumnWalk WalkColumns(std::string_view text, std::int64_t column, std::int64_t stop_column,
                       std::size_t stop_position, bool at_end);

// Unicode simple case folding: the character that c and every other case of it fold to (É and é
// to é, Σ, σ and ς to σ, K (Kelvin) to k); ß, which has no capital of its own, stays ß.
char32_t FoldCase(char32_t c);
// Every character that FoldCase takes to folded, folded itself first; only folded itself when
// folded is not what FoldCase gives (the capital of k, K and the Kelvin sign K, for k).
std::vector<char32_t> CaseVariantsOf(char32_t folded);
// The capital of c by the simple mappings (é to É, ß stays ß); c itself when it has none.
char32_t UpperCaseOf(char32_t c);

// Append text with every character folded (FoldCase) or in capitals (UpperCaseOf). A broken
// byte is copied as it is, so the result holds the same number of characters in the same order
// (a fold may change a character's length: K, 3 bytes, folds to k) and ASCII bytes stay ASCII.
void AppendFoldedCase(std::string_view text, std::string& out);
void AppendUpperCase(std::string_view text, std::string& out);

// Letters with case: capitals (A..Z, É, Σ, Ж) and small letters (a..z, é, σ, ж). Letters without
// case, such as CJK ideographs, are neither.
bool IsUpperCaseLetter(char32_t c);
bool IsLowerCaseLetter(char32_t c);

// The length of the longest start of text of at most max_bytes that ends on a character
// boundary, so that a text cut there never ends in part of a character.
std::size_t CharBoundaryWithin(std::string_view text, std::size_t max_bytes);
// The length of text without a character that its end cuts off (a lead byte followed by fewer
// bytes than it announces): where a read that stopped inside a character is to end.
std::size_t EndOfWholeCharacters(std::string_view text);

}  // namespace velmorax
