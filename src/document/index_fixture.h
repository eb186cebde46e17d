#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/index_record.h"

namespace velmorax {

// The bytes of a line index holding offsets, for tests.
inline std::string IndexBytes(const std::vector<std::uint32_t>& offsets) {
  std::string bytes(offsets.size() * kRecordSize, '\0');
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    StoreRecord(bytes.data() + i * kRecordSize, offsets[i]);
  }
  return bytes;
}

}  // namespace velmorax
