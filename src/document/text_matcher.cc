#include "document/text_matcher.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/string_utils.h"

namespace velmorax {
namespace {

constexpr std::size_t kNowhere = std::string_view::npos;

// How common a character is in text, the blank and e being the most common; anything not listed
// (other punctuation, control bytes, bytes past ASCII) counts as rarest. Letters count in either
// case.
int Commonness(char c) {
  static constexpr std::string_view kRising = "zqjx9876543210kv.,bpygfwmucldrhsnioate ";
  const char small = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
  const std::size_t at = kRising.find(small);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

// What the kernels need of a matcher.
struct Needle {
  std::string_view text;
  bool exact_case;
  std::size_t rare;
  std::size_t other;

  bool OccursAt(const char* bytes) const {
    for (std::size_t k = 0; k < text.size(); ++k) {
      if ((exact_case ? bytes[k] : UpperChar(bytes[k])) != text[k]) {
        return false;
      }
    }
    return true;
  }

  // A character as the lanes compare it: a letter without exact case with bit 5 set, which makes
  // both cases one, and the bit to set in the document's bytes before comparing.
  char Want(std::size_t k) const { return static_cast<char>(text[k] | Fold(k)); }
  char Fold(std::size_t k) const {
    return !exact_case && text[k] >= 'A' && text[k] <= 'Z' ? 0x20 : 0;
  }
};

#if defined(__x86_64__)

// Each holds the two characters in every lane, made once for a whole search.
class Sse2 {
 public:
  static constexpr std::size_t kWidth = 16;
  explicit Sse2(const Needle& n)
      : rare_(n.rare),
        other_(n.other),
        rare_fold_(_mm_set1_epi8(n.Fold(n.rare))),
        rare_want_(_mm_set1_epi8(n.Want(n.rare))),
        other_fold_(_mm_set1_epi8(n.Fold(n.other))),
        other_want_(_mm_set1_epi8(n.Want(n.other))) {}

  // Bit i: the text's two least common characters are where they would be if it began at i.
  std::uint32_t Candidates(const char* at) const {
    const __m128i rare = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + rare_));
    const __m128i other = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + other_));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(rare, rare_fold_), rare_want_),
                      _mm_cmpeq_epi8(_mm_or_si128(other, other_fold_), other_want_))));
  }

 private:
  std::size_t rare_;
  std::size_t other_;
  __m128i rare_fold_;
  __m128i rare_want_;
  __m128i other_fold_;
  __m128i other_want_;
};

class Avx2 {
 public:
  static constexpr std::size_t kWidth = 32;
  [[gnu::target("avx2")]] explicit Avx2(const Needle& n)
      : rare_(n.rare),
        other_(n.other),
        rare_fold_(_mm256_set1_epi8(n.Fold(n.rare))),
        rare_want_(_mm256_set1_epi8(n.Want(n.rare))),
        other_fold_(_mm256_set1_epi8(n.Fold(n.other))),
        other_want_(_mm256_set1_epi8(n.Want(n.other))) {}

  [[gnu::target("avx2")]] std::uint32_t Candidates(const char* at) const {
    const __m256i rare = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + rare_));
    const __m256i other = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + other_));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(rare, rare_fold_), rare_want_),
                         _mm256_cmpeq_epi8(_mm256_or_si256(other, other_fold_), other_want_))));
  }

 private:
  std::size_t rare_;
  std::size_t other_;
  __m256i rare_fold_;
  __m256i rare_want_;
  __m256i other_fold_;
  __m256i other_want_;
};

#endif

// The first of the places [from, starts) where the text begins. Lanes places are tested at a
// time; the last group overlaps the one before it, so that nothing is read past the bytes.
template <class Lanes>
std::size_t Forward(const Needle& n, const char* bytes, std::size_t from, std::size_t starts) {
  constexpr std::size_t kWidth = Lanes::kWidth;
  const Lanes lanes(n);
  std::size_t i = from;
  if (starts >= kWidth && starts - kWidth >= from) {
    for (;; i += kWidth) {
      std::uint32_t seen = 0;  // lanes of an overlapping group already tested
      if (i > starts - kWidth) {
        seen = static_cast<std::uint32_t>(i - (starts - kWidth));
        i = starts - kWidth;
      }
      for (std::uint32_t c = lanes.Candidates(bytes + i) >> seen << seen; c != 0; c &= c - 1) {
        const std::size_t j = i + static_cast<std::size_t>(std::countr_zero(c));
        if (n.OccursAt(bytes + j)) {
          return j;
        }
      }
      if (i + kWidth == starts) {
        return kNowhere;
      }
    }
  }
  for (; i < starts; ++i) {
    if (n.OccursAt(bytes + i)) {
      return i;
    }
  }
  return kNowhere;
}

// The last of the places [0, before) where the text begins, read from the end.
template <class Lanes>
std::size_t Backward(const Needle& n, const char* bytes, std::size_t before) {
  constexpr std::size_t kWidth = Lanes::kWidth;
  const Lanes lanes(n);
  std::size_t end = before;
  for (; end >= kWidth; end -= kWidth) {
    const std::size_t i = end - kWidth;
    for (std::uint32_t c = lanes.Candidates(bytes + i); c != 0;) {
      const auto lane = static_cast<std::size_t>(31 - std::countl_zero(c));
      if (n.OccursAt(bytes + i + lane)) {
        return i + lane;
      }
      c ^= std::uint32_t{1} << lane;
    }
  }
  for (; end > 0; --end) {
    if (n.OccursAt(bytes + end - 1)) {
      return end - 1;
    }
  }
  return kNowhere;
}

#if defined(__x86_64__)

[[gnu::flatten]] std::size_t ForwardSse2(const Needle& n, const char* bytes, std::size_t from,
                                         std::size_t starts) {
  return Forward<Sse2>(n, bytes, from, starts);
}
[[gnu::target("avx2"), gnu::flatten]] std::size_t ForwardAvx2(const Needle& n, const char* bytes,
                                                              std::size_t from,
                                                              std::size_t starts) {
  return Forward<Avx2>(n, bytes, from, starts);
}
[[gnu::flatten]] std::size_t BackwardSse2(const Needle& n, const char* bytes, std::size_t before) {
  return Backward<Sse2>(n, bytes, before);
}
[[gnu::target("avx2"), gnu::flatten]] std::size_t BackwardAvx2(const Needle& n, const char* bytes,
                                                               std::size_t before) {
  return Backward<Avx2>(n, bytes, before);
}

bool HasWideVectors() { return __builtin_cpu_supports("avx2"); }

std::size_t FindForward(bool wide, const Needle& n, const char* bytes, std::size_t from,
                        std::size_t starts) {
  return wide ? ForwardAvx2(n, bytes, from, starts) : ForwardSse2(n, bytes, from, starts);
}
std::size_t FindBackward(bool wide, const Needle& n, const char* bytes, std::size_t before) {
  return wide ? BackwardAvx2(n, bytes, before) : BackwardSse2(n, bytes, before);
}

#else

// One place at a time, where there are no vectors.
class OneByOne {
 public:
  static constexpr std::size_t kWidth = 1;
  explicit OneByOne(const Needle& n) : n_(n) {}
  std::uint32_t Candidates(const char* at) const {
    return static_cast<std::uint32_t>((at[n_.rare] | n_.Fold(n_.rare)) == n_.Want(n_.rare) &&
                                      (at[n_.other] | n_.Fold(n_.other)) == n_.Want(n_.other));
  }

 private:
  const Needle& n_;
};

bool HasWideVectors() { return false; }

std::size_t FindForward(bool, const Needle& n, const char* bytes, std::size_t from,
                        std::size_t starts) {
  return Forward<OneByOne>(n, bytes, from, starts);
}
std::size_t FindBackward(bool, const Needle& n, const char* bytes, std::size_t before) {
  return Backward<OneByOne>(n, bytes, before);
}

#endif

}  // namespace

TextMatcher::TextMatcher(std::string_view text, bool exact_case, bool wide_vectors)
    : text_(exact_case ? std::string(text) : UpperCase(text)),
      exact_case_(exact_case),
      wide_vectors_(wide_vectors && HasWideVectors()) {
  for (std::size_t k = 0; k < text_.size(); ++k) {
    if (Commonness(text_[k]) < Commonness(text_[rare_])) {
      rare_ = k;
    }
  }
  other_ = rare_ == 0 && text_.size() > 1 ? 1 : 0;
  for (std::size_t k = 0; k < text_.size(); ++k) {
    if (k != rare_ && Commonness(text_[k]) < Commonness(text_[other_])) {
      other_ = k;
    }
  }
}

bool TextMatcher::FoundIn(std::string_view line) const {
  return !line.empty() && FindIn(line) != kNowhere;
}

std::size_t TextMatcher::FindIn(std::string_view bytes, std::size_t from) const {
  if (text_.size() > bytes.size()) {
    return kNowhere;
  }
  const std::size_t starts = bytes.size() - text_.size() + 1;
  if (from >= starts || text_.empty()) {
    return from < starts ? from : kNowhere;
  }
  const Needle n{text_.view(), exact_case_, rare_, other_};
  return FindForward(wide_vectors_, n, bytes.data(), from, starts);
}

std::size_t TextMatcher::FindLastIn(std::string_view bytes, std::size_t before) const {
  if (text_.size() > bytes.size()) {
    return kNowhere;
  }
  const std::size_t places = std::min(before, bytes.size() - text_.size() + 1);
  if (places == 0 || text_.empty()) {
    return places > 0 ? places - 1 : kNowhere;
  }
  const Needle n{text_.view(), exact_case_, rare_, other_};
  return FindBackward(wide_vectors_, n, bytes.data(), places);
}

}  // namespace velmorax
