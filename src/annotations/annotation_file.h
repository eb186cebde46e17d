#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotations/anchors.h"
#include "annotations/annotation_tables.h"
#include "document/open_document.h"
#include "document/reader_choices.h"
#include "document/text_encoding.h"
#include "platform/file_stamp.h"
#include "platform/files.h"
#include "platform/short_string.h"

namespace velmorax {

// The annotation file (.ARD): the chapter stops, keywords, page-find settings, current line and
// viewer colours of one document, as lines ended by CR LF with fields separated by "/":
//
//   ChapterCount/KeywordCount/CurrentLine/Foreground/Background/Highlight
//   one line per chapter stop, in line order: Title/Line
//   one line per keyword, exactly as stored
//   OddPageFind and EvenPageFind: MarkerText/Column
//
// Reading forgives everything a hand-edited or damaged file may hold: a field that is missing,
// not a number or out of range keeps its start value, and lines missing at the end read as empty.

// One field of a line and whether a separator, not the end of the line, ended it.
struct Field {
  ShortString<80> text;
  bool ended_by_separator = false;
};

// The text from position (0 for the first character) to the next separator or the end of the
// line; position moves past the separator. At or beyond the end: an empty field, not ended by a
// separator.
Field NextField(std::string_view line, std::size_t& position, char separator);

// The first six "/"-separated fields of line 1 as numbers (the low 32 bits of each value, signed);
// -1 for a field that is missing or not a number.
std::array<std::int32_t, 6> ParseHeaderLine(std::string_view line);

// Titles and marker texts are stored without "/", which would end their field on reading.
template <std::size_t N>
void SlashesToSpaces(ShortString<N>& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '/') {
      text[i] = ' ';
    }
  }
}

// Keywords are sorted as SortKeywords does for the document's encoding, which the file does not
// record: the bytes stay as typed.

// Fills the tables from the bytes of an annotation file: the counts, the chapter stops and
// keywords (both sorted, chapter stops by line), both page-find settings, and current_line and
// colors from line 1 when their fields are in range (otherwise they keep what they held).
void ParseAnnotations(std::string_view bytes, TextEncoding encoding, Annotations& tables,
                      LineNumber& current_line, ColorSettings& colors);

// Which file a name held and how it stood: a save puts a new file (a new inode) in the name's
// place, an edit in place changes the size or the modification time.
struct FileVersion {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  FileStamp modified;

  friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

// What this reader last read from the annotation file or wrote to it, so that its next save can
// tell what another reader saved in between.
struct AnnotationBase {
  Annotations tables;                  // the chapter stops and keywords the file held
  std::optional<FileVersion> version;  // none when there was no file
  // The stops that this reader's re-anchoring moved since: in another reader's file, and in
  // what this one read, a stop at its old line is the same stop.
  std::vector<ChapterMove> moves;
};

// ParseAnnotations on the file. A file that does not exist, cannot be read or is not an ordinary
// file gives empty tables and current line 1, colours unchanged. Reports nothing. Returns what
// was read, for SaveAnnotations.
AnnotationBase LoadAnnotations(const std::string& file_name, TextEncoding encoding,
                               Annotations& tables, LineNumber& current_line,
                               ColorSettings& colors);

// A saved current line can lie beyond a document that has since become shorter: the last line
// then (line 1 for an empty document). Called once line_count is known.
LineNumber BringIntoDocument(LineNumber line, LineCount line_count);

// The bytes of the annotation file. Puts the tables in the form the file holds them first: both
// sorted, the chapter stops by line (sort_mode becomes ByLine), "/" in titles and marker texts and
// any CR, LF or Ctrl-Z in a text replaced by a blank.
std::string FormatAnnotations(Annotations& tables, TextEncoding encoding, LineNumber current_line,
                              const ColorSettings& colors, ChapterSortMode& sort_mode);

// Writes FormatAnnotations to file_name, the annotation file of files to write
// (AnnotationFileToWrite), meeting the faults of files, replacing it atomically, under an
// exclusive lock so that two saves never interleave. When another reader has saved since base
// was read (the file under the name is another one or has changed, and is not older than the one
// read, or it has appeared), its chapter stops and keywords are merged into the tables first
// (MergeAnnotations), both files' stops that base.moves moved taken at their new lines; the
// current line, colours and page-find settings stay this reader's. base then becomes what was
// written. When the file could not be written, the old file and base are left as they were.
// Reports nothing.
WriteResult SaveAnnotations(const DocumentFiles& files, const std::string& file_name,
                            TextEncoding encoding, Annotations& tables, LineNumber current_line,
                            const ColorSettings& colors, ChapterSortMode& sort_mode,
                            AnnotationBase& base);

}  // namespace velmorax
