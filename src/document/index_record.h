#pragma once

#include <cstddef>
#include <cstdint>

namespace velmorax {

// One record of the line index: the offset at which a line begins, 32-bit signed little-endian.
inline constexpr std::size_t kRecordSize = 4;
// Offsets must fit a record, so documents stay below 2 GiB.
inline constexpr std::int64_t kMaxDocumentSize = INT32_MAX;

inline std::int32_t LoadRecord(const char* bytes) {
  auto byte = [bytes](int i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
  };
  return static_cast<std::int32_t>(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
}

inline void StoreRecord(char* bytes, std::uint32_t offset) {
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<char>(offset >> (8 * i));
  }
}

}  // namespace velmorax
