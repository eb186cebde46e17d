#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "document/line_number.h"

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

// Record r - 1 holds where line r begins (records are counted from 0, lines from 1), record r
// where it ends; no line is record -1.
constexpr std::int64_t RecordOfLine(LineNumber n) { return std::int64_t{n.value()} - 1; }
constexpr LineNumber LineOfRecord(std::int64_t r) {
  return LineNumber{static_cast<std::uint32_t>(r + 1)};
}

// One store on little-endian machines: the index build writes a record for every line.
inline void StoreRecord(char* bytes, std::uint32_t offset) {
  if constexpr (std::endian::native == std::endian::big) {
    offset = __builtin_bswap32(offset);
  }
  std::memcpy(bytes, &offset, kRecordSize);
}

}  // namespace velmorax
