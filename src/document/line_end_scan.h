#pragma once

#include <cstddef>
#include <cstdint>

namespace velmorax {

// A scan takes its text this many bytes at a time.
inline constexpr std::size_t kLineEndChunk = 64;

// Stores at out the record after each line end among text[0, size), the first byte being at
// offset start: an LF, or a CR with no LF after it. text[size] is the byte after them (0 at the
// end of the document), and text is readable up to the next multiple of kLineEndChunk past size.
// Returns the end of the records stored, having written up to LineEndRoom(size) bytes.
using LineEndScan = char* (*)(const char* text, std::size_t size, std::uint32_t start, char* out);

// The widest scan the processor runs: 64 bytes at a time with AVX2, else with SSE2 (always where
// wide_vectors is false).
LineEndScan ChooseLineEndScan(bool wide_vectors);

// The most bytes of records that a scan of size bytes writes, with the room its stores ahead need.
std::size_t LineEndRoom(std::size_t size);

}  // namespace velmorax
