#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmorax {

// How a document's bytes are shown, searched and measured: as UTF-8 characters, or one
// code-page-437 glyph a byte with a..z folding.
enum class TextEncoding { kUtf8, kCp437 };

// Forces the encoding of every document: "utf-8" or "cp437", in any case; other values are
// ignored.
inline constexpr char kEncodingVariable[] = "VELMORAX_ENCODING";

// A run of bytes of the document that is read to decide its encoding.
struct SampleWindow {
  std::int64_t offset = 0;
  std::int64_t length = 0;
  friend bool operator==(const SampleWindow&, const SampleWindow&) = default;
};

// The windows sampled of a document of size bytes: the whole of a small one; of a larger one
// its first 64 KiB and 8 blocks of 4 KiB spread over the rest, the last ending at the end. The
// same few reads whatever the size.
std::vector<SampleWindow> EncodingSample(std::int64_t size);

// The encoding a document opens in: the one kEncodingVariable forces, else kUtf8 when every
// character that begins in a sampled window is well-formed UTF-8 (plain ASCII is), else kCp437.
// A document that cannot be read is kCp437. The file offset of fd is not moved.
TextEncoding DecideTextEncoding(int fd);

// Whether a UTF-8 document is overstruck text, as man writes its pages: a backspace joins two
// characters in its first 64 KiB. Only then do searches read through the overstriking, which
// costs a look for backspaces in all that they read. The file offset of fd is not moved.
bool DecideOverstruck(int fd);

}  // namespace velmorax
