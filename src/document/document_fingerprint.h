#pragma once

#include <cstdint>
#include <optional>

#include "platform/file_stamp.h"

namespace velmorax {

// What tells one text of a document from another without reading it whole: its size, its
// modification time and a hash of blocks spread over it.
struct DocumentFingerprint {
  std::int64_t size = 0;
  FileStamp modified;
  std::uint64_t sampled_blocks = 0;

  friend bool operator==(const DocumentFingerprint&, const DocumentFingerprint&) = default;
};

// The hash of the blocks of the document's first size bytes that a fingerprint samples: the
// same places for the same size, so that a document that grew can be checked against the
// fingerprint of its old extent. Nothing when they cannot be read.
std::optional<std::uint64_t> SampledBlocks(int document_fd, std::int64_t size);

// The fingerprint of the open document as it stands; nothing when it cannot be read.
std::optional<DocumentFingerprint> TakeFingerprint(int document_fd);

}  // namespace velmorax
