/*
 * Hashes a byte range with xxhash, whose code XXH_INLINE_ALL compiles in here, so no library need
 * be linked.
 */
#include "platform/hash.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace velmorax {

std::uint64_t HashBytes(std::string_view bytes, std::uint64_t seed) {
  return XXH3_64bits_withSeed(bytes.data(), bytes.size(), seed);
}

}  // namespace velmorax
