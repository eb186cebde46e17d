#include "document/text_encoding.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/files.h"
#include "platform/utf8.h"

namespace velmorax {
namespace {

constexpr std::int64_t kHeadBytes = 64 * 1024;
constexpr std::int64_t kBlockBytes = 4 * 1024;
constexpr std::int64_t kBlocks = 8;
// The continuation bytes a character can have: read beyond each edge of a window, so that a
// character the edge cuts is read whole and not taken for a broken one.
constexpr std::int64_t kMargin = 3;

std::optional<TextEncoding> ForcedEncoding() {
  const char* value = std::getenv(kEncodingVariable);
  if (value == nullptr) {
    return std::nullopt;
  }
  if (strcasecmp(value, "utf-8") == 0) {
    return TextEncoding::kUtf8;
  }
  if (strcasecmp(value, "cp437") == 0) {
    return TextEncoding::kCp437;
  }
  return std::nullopt;
}

bool ReadAt(int fd, std::string& buffer, std::int64_t offset) {
  return ReadFullyAt(fd, buffer.data(), buffer.size(), offset) ==
         static_cast<std::int64_t>(buffer.size());
}

// Whether every character that begins in the window is well formed; buffer is for the bytes.
bool WindowIsUtf8(int fd, SampleWindow window, std::int64_t size, std::string& buffer) {
  const std::int64_t before = std::min(window.offset, kMargin);
  const std::int64_t first = window.offset - before;
  const std::int64_t last = std::min(size, window.offset + window.length + kMargin);
  buffer.resize(static_cast<std::size_t>(last - first));
  if (!ReadAt(fd, buffer, first)) {
    return false;
  }
  // Continuation bytes before the window end a character that began before it; from the first
  // byte that is none, the characters are the window's.
  std::size_t position = 0;
  while (position < static_cast<std::size_t>(before) && IsUtf8Continuation(buffer[position])) {
    ++position;
  }
  const std::size_t end = static_cast<std::size_t>(before + window.length);
  while (position < end) {
    const Utf8Char ch = DecodeUtf8At(buffer, position);
    if (!ch.valid) {
      return false;
    }
    position += ch.length;
  }
  return true;
}

}  // namespace

std::vector<SampleWindow> EncodingSample(std::int64_t size) {
  if (size <= kHeadBytes + kBlocks * kBlockBytes) {
    return {{0, size}};
  }
  std::vector<SampleWindow> windows{{0, kHeadBytes}};
  const std::int64_t spread = size - kHeadBytes - kBlockBytes;
  for (std::int64_t k = 1; k <= kBlocks; ++k) {
    windows.push_back({kHeadBytes + spread * k / kBlocks, kBlockBytes});
  }
  return windows;
}

bool DecideOverstruck(int fd) {
  std::string head(static_cast<std::size_t>(kHeadBytes), '\0');
  head.resize(static_cast<std::size_t>(std::max<std::int64_t>(
      ReadFullyAt(fd, head.data(), head.size(), 0), 0)));
  for (std::size_t at = head.find('\b'); at != std::string::npos; at = head.find('\b', at + 1)) {
    if (at > 0 && OverstrikeAt(head, PreviousCharStart(head, at))) {
      return true;
    }
  }
  return false;
}

TextEncoding DecideTextEncoding(int fd) {
  if (const std::optional<TextEncoding> forced = ForcedEncoding()) {
    return *forced;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    return TextEncoding::kCp437;
  }
  std::string buffer;
  for (const SampleWindow& window : EncodingSample(status.st_size)) {
    if (!WindowIsUtf8(fd, window, status.st_size, buffer)) {
      return TextEncoding::kCp437;
    }
  }
  return TextEncoding::kUtf8;
}

}  // namespace velmorax
