/*
 * Identifies the contents of an open document cheaply by its size, modification time and a chained
 * hash of 16 evenly spread blocks; a failed or short read gives no result.
 */
#include "document/document_fingerprint.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "platform/hash.h"

namespace velmorax {
namespace {

// Few and small, so that the fingerprint of a document of any size costs the same.
constexpr std::int64_t kSamples = 16;
constexpr std::int64_t kSampleSize = 4096;

}  // namespace

std::optional<std::uint64_t> SampledBlocks(int document_fd, std::int64_t size) {
  std::uint64_t hash = 0;
  std::array<char, kSampleSize> block;
  const std::int64_t length = std::min(size, kSampleSize);
  for (std::int64_t k = 0; k < kSamples && length > 0; ++k) {
    // The first block starts at 0 and the last ends at size: for 100000 bytes, k = 15 starts at
    // 95904. Up to 4096 bytes, each block is the whole file.
    const std::int64_t at = (size - length) * k / (kSamples - 1);
    if (pread(document_fd, block.data(), static_cast<std::size_t>(length), at) != length) {
      return std::nullopt;
    }
    hash = HashBytes({block.data(), static_cast<std::size_t>(length)}, hash);
  }
  return hash;
}

std::optional<DocumentFingerprint> TakeFingerprint(int document_fd) {
  struct stat st {};
  if (fstat(document_fd, &st) != 0) {
    return std::nullopt;
  }
  const std::optional<std::uint64_t> sampled = SampledBlocks(document_fd, st.st_size);
  if (!sampled) {
    return std::nullopt;
  }
  return DocumentFingerprint{st.st_size, StampOf(st), *sampled};
}

}  // namespace velmorax
