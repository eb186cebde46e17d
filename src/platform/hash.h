#pragma once

#include <cstdint>
#include <string_view>

namespace velmorax {

// A 64-bit hash of bytes (XXH3), fast enough to be taken of every line of a large document.
// Chaining blocks through the seed hashes them as one sequence.
std::uint64_t HashBytes(std::string_view bytes, std::uint64_t seed = 0);

}  // namespace velmorax
