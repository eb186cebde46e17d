/*
 * Makes titles in the document's encoding; for a proposed title the line's row is turned into
 * plain text, trimmed, put in capitals and only then cut.
 */
#include "annotations/title_text.h"

#include "annotations/annotation_tables.h"
#include "platform/string_utils.h"
#include "platform/utf8.h"

namespace velmorax {

std::string UpperCaseText(std::string_view text, TextEncoding encoding) {
  if (encoding == TextEncoding::kCp437) {
    return UpperCase(text);
  }
  std::string out;
  AppendUpperCase(text, out);
  return out;
}

std::string_view CutText(std::string_view text, std::size_t max_bytes, TextEncoding encoding) {
  // A limit beyond the end leaves the text whole. In code page 437 every byte ends a character, so
  // any limit will do.
  return text.substr(
      0, encoding == TextEncoding::kCp437 ? max_bytes : CharBoundaryWithin(text, max_bytes));
}

std::string CapitalTitle(std::string_view text, std::size_t max_bytes, TextEncoding encoding) {
  std::string title = UpperCaseText(text, encoding);
  // The cut is a view of the title's own start, so its size alone is enough to shorten the title
  // in place.
  title.resize(CutText(title, max_bytes, encoding).size());
  return title;
}

ShortString<40> DefaultChapterTitle(const Document& document, LineNumber n) {
  const TextEncoding encoding = document.encoding();
  const std::string plain = PlainText(FetchRow(document, n), encoding);
  return CapitalTitle(TrimmedView(plain), kChapterTitleLength, encoding);
}

}  // namespace velmorax
