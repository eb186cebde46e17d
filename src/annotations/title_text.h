#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "document/line_access.h"
#include "document/text_encoding.h"
#include "platform/short_string.h"

namespace velmorax {

// Titles and keywords are bytes of the document's encoding: one glyph a byte in code page 437,
// characters of up to 4 bytes in UTF-8.

// text in capitals: a..z in code page 437, every letter that has a capital in UTF-8.
std::string UpperCaseText(std::string_view text, TextEncoding encoding);

// At most max_bytes of text; in UTF-8 never the first bytes of a character alone.
std::string_view CutText(std::string_view text, std::size_t max_bytes, TextEncoding encoding);

// text in capitals, then cut to max_bytes as CutText cuts: a capital may take more bytes than its
// small letter.
std::string CapitalTitle(std::string_view text, std::size_t max_bytes, TextEncoding encoding);

// The proposed title of line n: its text trimmed, in capitals, cut to 39 bytes (on a character
// boundary in UTF-8).
ShortString<40> DefaultChapterTitle(const Document& document, LineNumber n);

}  // namespace velmorax
