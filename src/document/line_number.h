#pragma once

#include <cstdint>

namespace velmorax {

// 1 for the first line of the document; 0 names no line and reads as an empty row.
using LineNumber = std::uint32_t;

}  // namespace velmorax
