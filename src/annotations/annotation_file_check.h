#pragma once

#include <string>
#include <string_view>

#include "annotations/annotation_file.h"
#include "annotations/annotation_tables.h"
#include "document/reader_choices.h"
#include "document/text_encoding.h"

namespace velmorax {

// What loading any bytes at all must give: counts and colours in range, and a file that, saved,
// loads and saves again to the same bytes. Returns what went wrong, empty when nothing did.
inline std::string CheckAnnotationBytesIn(std::string_view bytes, TextEncoding encoding) {
  Annotations tables;
  LineNumber current_line = kFirstLine;
  ColorSettings colors;
  ParseAnnotations(bytes, encoding, tables, current_line, colors);
  if (tables.chapter_count < 0 || tables.chapter_count > kMaxChapters || tables.keyword_count < 0 ||
      tables.keyword_count > kMaxKeywords) {
    return "count out of range";
  }
  if (colors.viewer_foreground < 0 || colors.viewer_foreground > 15 ||
      colors.viewer_background < 0 || colors.viewer_background > 7 || colors.viewer_highlight < 0 ||
      colors.viewer_highlight > 15) {
    return "colour out of range";
  }
  ChapterSortMode sort_mode = ChapterSortMode::ByTitle;
  std::string saved = FormatAnnotations(tables, encoding, current_line, colors, sort_mode);
  Annotations again;
  LineNumber again_line = kFirstLine;
  ColorSettings again_colors;
  ParseAnnotations(saved, encoding, again, again_line, again_colors);
  if (FormatAnnotations(again, encoding, again_line, again_colors, sort_mode) != saved) {
    return "saved file does not load and save to the same bytes";
  }
  return {};
}

// CheckAnnotationBytesIn for both encodings, which sort keywords apart. Shared by the tests and
// the fuzzer.
inline std::string CheckAnnotationBytes(std::string_view bytes) {
  for (TextEncoding encoding : {TextEncoding::kCp437, TextEncoding::kUtf8}) {
    if (std::string failure = CheckAnnotationBytesIn(bytes, encoding); !failure.empty()) {
      return failure;
    }
  }
  return {};
}

}  // namespace velmorax
