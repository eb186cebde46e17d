#pragma once

#include <cstdint>
#include <string_view>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace velmorax {

// A 64-bit hash of bytes (XXH3), fast enough to be taken of every line of a large document:
// inlined, since most lines are a few dozen bytes. Chaining blocks through the seed hashes them
// as one sequence.
inline std::uint64_t HashBytes(std::string_view bytes, std::uint64_t seed = 0) {
  return XXH3_64bits_withSeed(bytes.data(), bytes.size(), seed);
}

}  // namespace velmorax
