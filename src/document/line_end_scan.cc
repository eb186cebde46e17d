#include "document/line_end_scan.h"

#include <bit>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "document/index_record.h"

namespace velmorax {
namespace {

// Records stored for every chunk whatever it holds, so that the count steers no branch: enough
// for lines of 22 bytes or more, and on wrapped prose a fourth cost more than it saved.
constexpr std::size_t kStoresAhead = 3;

// Bit i of each: byte i of a 64-byte chunk is an LF, a CR.
struct ChunkMasks {
  std::uint64_t lf = 0;
  std::uint64_t cr = 0;
};

// The records after the line ends whose bits are set in ends, for a chunk whose byte 0 lies at
// offset at - 1. Writes up to kStoresAhead records even when there are fewer.
inline char* StoreEnds(std::uint64_t ends, std::uint32_t at, char* out) {
  const int count = std::popcount(ends);
  for (std::size_t k = 0; k < kStoresAhead; ++k) {
    // The top bit keeps the argument from being 0, which would make the count a branch.
    const auto lowest = std::countr_zero(ends | std::uint64_t{1} << 63);
    StoreRecord(out + k * kRecordSize, at + static_cast<std::uint32_t>(lowest));
    ends &= ends - 1;
  }
  for (char* more = out + kStoresAhead * kRecordSize; ends != 0; more += kRecordSize) {
    StoreRecord(more, at + static_cast<std::uint32_t>(std::countr_zero(ends)));
    ends &= ends - 1;
  }
  return out + static_cast<std::size_t>(count) * kRecordSize;
}

// Stores the record after each line end among text[0, size), the first byte being at offset
// start: an LF, or a CR with no LF after it. text[size] is the byte after them (0 at the end of
// the document), and text is readable up to the next multiple of 64 bytes past size.
template <ChunkMasks (*kMasks)(const char*)>
inline char* ScanWith(const char* text, std::size_t size, std::uint32_t start, char* out) {
  for (std::size_t i = 0; i < size; i += kLineEndChunk) {
    const ChunkMasks m = kMasks(text + i);
    const std::uint64_t lf_after =
        (m.lf >> 1) | (static_cast<std::uint64_t>(text[i + kLineEndChunk] == '\n') << 63);
    std::uint64_t ends = m.lf | (m.cr & ~lf_after);
    if (size - i < kLineEndChunk) {
      ends &= (std::uint64_t{1} << (size - i)) - 1;
    }
    out = StoreEnds(ends, start + static_cast<std::uint32_t>(i) + 1, out);
  }
  return out;
}

#if defined(__x86_64__)

inline ChunkMasks MasksSse2(const char* chunk) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  ChunkMasks m;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + 16 * k));
    m.lf |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))}
            << (16 * k);
    m.cr |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)))}
            << (16 * k);
  }
  return m;
}

// Bit i: byte i of the 64 bytes in low and high equals c.
[[gnu::target("avx2,bmi,popcnt")]] inline std::uint64_t Bits(__m256i low, __m256i high, __m256i c) {
  const auto low_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, c)));
  const auto high_bits =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, c)));
  return std::uint64_t{low_bits} | std::uint64_t{high_bits} << 32;
}

[[gnu::target("avx2,bmi,popcnt")]] inline ChunkMasks MasksAvx2(const char* chunk) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk + 32));
  return {Bits(low, high, _mm256_set1_epi8('\n')), Bits(low, high, _mm256_set1_epi8('\r'))};
}

[[gnu::flatten]] char* ScanSse2(const char* text, std::size_t size, std::uint32_t start,
                                char* out) {
  return ScanWith<MasksSse2>(text, size, start, out);
}

[[gnu::target("avx2,bmi,popcnt"), gnu::flatten]] char* ScanAvx2(const char* text, std::size_t size,
                                                                std::uint32_t start, char* out) {
  return ScanWith<MasksAvx2>(text, size, start, out);
}

}  // namespace

LineEndScan ChooseLineEndScan(bool wide_vectors) {
  const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                    __builtin_cpu_supports("popcnt");
  return wide_vectors && avx2 ? ScanAvx2 : ScanSse2;
}

#else

ChunkMasks MasksOfBytes(const char* chunk) {
  ChunkMasks m;
  for (std::size_t i = 0; i < kLineEndChunk; ++i) {
    m.lf |= std::uint64_t{chunk[i] == '\n'} << i;
    m.cr |= std::uint64_t{chunk[i] == '\r'} << i;
  }
  return m;
}

[[gnu::flatten]] char* ScanBytes(const char* text, std::size_t size, std::uint32_t start,
                                 char* out) {
  return ScanWith<MasksOfBytes>(text, size, start, out);
}

}  // namespace

LineEndScan ChooseLineEndScan(bool) { return ScanBytes; }

#endif

std::size_t LineEndRoom(std::size_t size) { return (size + kStoresAhead) * kRecordSize; }

}  // namespace velmorax
