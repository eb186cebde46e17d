#include "document/text_matcher.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/string_utils.h"
#include "platform/utf8.h"

namespace velmorax {
namespace {

constexpr std::size_t kNowhere = std::string_view::npos;

// How common a character is in text, the blank and e being the most common; anything not listed
// (other punctuation, control bytes, bytes past ASCII) counts as rarest. Letters count in either
// case.
int Commonness(char c) {
  static constexpr std::string_view kRising = "zqjx9876543210kv.,bpygfwmucldrhsnioate ";
  const std::size_t at = kRising.find(LowerChar(c));
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

// A broken byte of a UTF-8 text as a folded character: outside Unicode, equal only to itself.
constexpr char32_t kBrokenByte = 0x110100;

struct FoldedChar {
  char32_t unit;
  std::size_t length;
};

// The character that begins at bytes[position] as folding compares it.
FoldedChar FoldedAt(std::string_view bytes, std::size_t position) {
  const auto lead = static_cast<unsigned char>(bytes[position]);
  if (lead < 0x80) {
    return {static_cast<unsigned char>(LowerChar(static_cast<char>(lead))), 1};
  }
  const Utf8Char ch = DecodeUtf8At(bytes, position);
  return {ch.valid ? FoldCase(ch.code_point) : kBrokenByte + lead, ch.length};
}

using Probe = TextMatcher::Probe;

// What the kernels need of a matcher.
struct Needle {
  bool folded;
  bool exact_case;
  std::string_view text;
  const std::vector<char32_t>& units;
  Probe rare;
  Probe other;
  std::size_t lead_min;
  std::size_t lead_max;

  // Not folded: whether the text's bytes begin at at, which holds at least as many.
  bool BytesAt(const char* at) const {
    for (std::size_t k = 0; k < text.size(); ++k) {
      if ((exact_case ? at[k] : UpperChar(at[k])) != text[k]) {
        return false;
      }
    }
    return true;
  }

  // The bytes the text takes where it begins at bytes[p], which hold at least shortest bytes
  // from there; 0 when it does not begin there.
  std::size_t OccursAt(std::string_view bytes, std::size_t p) const {
    if (!folded) {
      return BytesAt(bytes.data() + p) ? text.size() : 0;
    }
    std::size_t q = p;
    for (const char32_t unit : units) {
      if (q >= bytes.size()) {
        return 0;
      }
      const FoldedChar c = FoldedAt(bytes, q);
      if (c.unit != unit) {
        return 0;
      }
      q += c.length;
    }
    return q - p;
  }
};

#if defined(__x86_64__)

// Each holds the two characters in every lane, made once for a whole search.
class Sse2 {
 public:
  static constexpr std::size_t kWidth = 16;
  explicit Sse2(const Needle& n)
      : rare_(n.rare.at),
        other_(n.other.at),
        rare_fold_(_mm_set1_epi8(n.rare.fold)),
        rare_want_(_mm_set1_epi8(n.rare.want)),
        other_fold_(_mm_set1_epi8(n.other.fold)),
        other_want_(_mm_set1_epi8(n.other.want)) {}

  // Bit i: the two probes of the text hold where they would if its stretch began at i.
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
      : rare_(n.rare.at),
        other_(n.other.at),
        rare_fold_(_mm256_set1_epi8(n.rare.fold)),
        rare_want_(_mm256_set1_epi8(n.rare.want)),
        other_fold_(_mm256_set1_epi8(n.other.fold)),
        other_want_(_mm256_set1_epi8(n.other.want)) {}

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

// Offers accept the bases [lo, hi) where the probes hold, in rising order, until it answers
// true. Lanes bases are tested at a time; the last group overlaps the one before it, so that
// nothing is read past the bytes.
template <class Lanes, class Accept>
void ScanForward(const Needle& n, const char* bytes, std::size_t lo, std::size_t hi,
                 Accept& accept) {
  constexpr std::size_t kWidth = Lanes::kWidth;
  const Lanes lanes(n);
  std::size_t i = lo;
  if (hi >= kWidth && hi - kWidth >= lo) {
    for (;; i += kWidth) {
      std::uint32_t seen = 0;  // lanes of an overlapping group already tested
      if (i > hi - kWidth) {
        seen = static_cast<std::uint32_t>(i - (hi - kWidth));
        i = hi - kWidth;
      }
      for (std::uint32_t c = lanes.Candidates(bytes + i) >> seen << seen; c != 0; c &= c - 1) {
        if (accept(i + static_cast<std::size_t>(std::countr_zero(c)))) {
          return;
        }
      }
      if (i + kWidth == hi) {
        return;
      }
    }
  }
  for (; i < hi; ++i) {
    if (accept(i)) {
      return;
    }
  }
}

// The same in falling order, from hi - 1 down to lo.
template <class Lanes, class Accept>
void ScanBackward(const Needle& n, const char* bytes, std::size_t lo, std::size_t hi,
                  Accept& accept) {
  constexpr std::size_t kWidth = Lanes::kWidth;
  const Lanes lanes(n);
  std::size_t end = hi;
  for (; end >= lo + kWidth; end -= kWidth) {
    const std::size_t i = end - kWidth;
    for (std::uint32_t c = lanes.Candidates(bytes + i); c != 0;) {
      const auto lane = static_cast<std::size_t>(31 - std::countl_zero(c));
      if (accept(i + lane)) {
        return;
      }
      c ^= std::uint32_t{1} << lane;
    }
  }
  for (; end > lo; --end) {
    if (accept(end - 1)) {
      return;
    }
  }
}

// The bytes from a base that the probes read.
std::size_t ProbeSpan(const Needle& n) { return std::max(n.rare.at, n.other.at) + 1; }

// For a text compared byte by byte: each place offered is its own base, and the first that holds
// the text is the answer, kept in best.
auto TakeFirstHolding(const Needle& n, const std::string_view& bytes, std::size_t& best) {
  return [&n, &bytes, &best](std::size_t p) {
    if (!n.BytesAt(bytes.data() + p)) {
      return false;
    }
    best = p;
    return true;
  };
}

// The first of the places [from, to) where the text begins; the shortest occurrence fits at
// each. Folded, a place p has its stretch at a base p + lead_min .. p + lead_max; where these
// differ, bases are looked at until none can give a place before the best one found. Not
// folded, every place is its own base and the first that holds the text is the answer.
template <class Lanes, bool kFolded>
std::size_t Forward(const Needle& n, std::string_view bytes, std::size_t from, std::size_t to) {
  std::size_t best = kNowhere;
  if constexpr (!kFolded) {
    auto accept = TakeFirstHolding(n, bytes, best);
    ScanForward<Lanes>(n, bytes.data(), from, to, accept);
  } else {
    const auto accept = [&](std::size_t base) {
      if (best != kNowhere && base >= best + n.lead_max) {
        return true;
      }
      const std::size_t latest = std::min({base - n.lead_min + 1, to, best});
      for (std::size_t p = base >= from + n.lead_max ? base - n.lead_max : from; p < latest; ++p) {
        if (n.OccursAt(bytes, p) != 0) {
          best = p;
          break;
        }
      }
      return best != kNowhere && n.lead_min == n.lead_max;
    };
    const std::size_t hi = std::min(to - 1 + n.lead_max, bytes.size() - ProbeSpan(n)) + 1;
    ScanForward<Lanes>(n, bytes.data(), from + n.lead_min, hi, accept);
  }
  return best;
}

// The last of the places [0, before) where the text begins, read from the end.
template <class Lanes, bool kFolded>
std::size_t Backward(const Needle& n, std::string_view bytes, std::size_t before) {
  std::size_t best = kNowhere;
  if constexpr (!kFolded) {
    auto accept = TakeFirstHolding(n, bytes, best);
    ScanBackward<Lanes>(n, bytes.data(), 0, before, accept);
  } else {
    const auto accept = [&](std::size_t base) {
      if (best != kNowhere && base <= best + n.lead_min) {
        return true;
      }
      const std::size_t earliest =
          std::max(base >= n.lead_max ? base - n.lead_max : 0, best == kNowhere ? 0 : best + 1);
      for (std::size_t p = std::min(base - n.lead_min, before - 1) + 1; p-- > earliest;) {
        if (n.OccursAt(bytes, p) != 0) {
          best = p;
          break;
        }
      }
      return best != kNowhere && n.lead_min == n.lead_max;
    };
    const std::size_t hi = std::min(before - 1 + n.lead_max, bytes.size() - ProbeSpan(n)) + 1;
    ScanBackward<Lanes>(n, bytes.data(), n.lead_min, hi, accept);
  }
  return best;
}

#if defined(__x86_64__)

template <bool kFolded>
[[gnu::flatten]] std::size_t ForwardSse2(const Needle& n, std::string_view bytes, std::size_t from,
                                         std::size_t to) {
  return Forward<Sse2, kFolded>(n, bytes, from, to);
}
template <bool kFolded>
[[gnu::target("avx2"), gnu::flatten]] std::size_t ForwardAvx2(const Needle& n,
                                                              std::string_view bytes,
                                                              std::size_t from, std::size_t to) {
  return Forward<Avx2, kFolded>(n, bytes, from, to);
}
template <bool kFolded>
[[gnu::flatten]] std::size_t BackwardSse2(const Needle& n, std::string_view bytes,
                                          std::size_t before) {
  return Backward<Sse2, kFolded>(n, bytes, before);
}
template <bool kFolded>
[[gnu::target("avx2"), gnu::flatten]] std::size_t BackwardAvx2(const Needle& n,
                                                               std::string_view bytes,
                                                               std::size_t before) {
  return Backward<Avx2, kFolded>(n, bytes, before);
}

bool HasWideVectors() { return __builtin_cpu_supports("avx2"); }

template <bool kFolded>
std::size_t FindForwardIn(bool wide, const Needle& n, std::string_view bytes, std::size_t from,
                          std::size_t to) {
  return wide ? ForwardAvx2<kFolded>(n, bytes, from, to) : ForwardSse2<kFolded>(n, bytes, from, to);
}
template <bool kFolded>
std::size_t FindBackwardIn(bool wide, const Needle& n, std::string_view bytes, std::size_t before) {
  return wide ? BackwardAvx2<kFolded>(n, bytes, before) : BackwardSse2<kFolded>(n, bytes, before);
}

#else

// One place at a time, where there are no vectors.
class OneByOne {
 public:
  static constexpr std::size_t kWidth = 1;
  explicit OneByOne(const Needle& n) : n_(n) {}
  std::uint32_t Candidates(const char* at) const {
    return static_cast<std::uint32_t>((at[n_.rare.at] | n_.rare.fold) == n_.rare.want &&
                                      (at[n_.other.at] | n_.other.fold) == n_.other.want);
  }

 private:
  const Needle& n_;
};

bool HasWideVectors() { return false; }

template <bool kFolded>
std::size_t FindForwardIn(bool, const Needle& n, std::string_view bytes, std::size_t from,
                          std::size_t to) {
  return Forward<OneByOne, kFolded>(n, bytes, from, to);
}
template <bool kFolded>
std::size_t FindBackwardIn(bool, const Needle& n, std::string_view bytes, std::size_t before) {
  return Backward<OneByOne, kFolded>(n, bytes, before);
}

#endif

// A text compared byte by byte has its own kernels, free of the folded one's bookkeeping.
std::size_t FindForward(bool wide, const Needle& n, std::string_view bytes, std::size_t from,
                        std::size_t to) {
  return n.folded ? FindForwardIn<true>(wide, n, bytes, from, to)
                  : FindForwardIn<false>(wide, n, bytes, from, to);
}
std::size_t FindBackward(bool wide, const Needle& n, std::string_view bytes, std::size_t before) {
  return n.folded ? FindBackwardIn<true>(wide, n, bytes, before)
                  : FindBackwardIn<false>(wide, n, bytes, before);
}

// The bytes of the first max_chars characters of text, a broken byte counting as one.
std::size_t CharsWithin(std::string_view text, std::size_t max_chars) {
  std::size_t end = 0;
  for (std::size_t n = 0; n < max_chars && end < text.size(); ++n) {
    end += DecodeUtf8At(text, end).length;
  }
  return end;
}

// How common a byte of a folded text is, for the choice of probes: a byte that follows the
// first of its character says little that the first does not, and a probe that lets many bytes
// through filters little.
int ProbeCommonness(const Probe& probe, char byte) {
  constexpr int kWeak = 1000;
  int commonness = IsUtf8Continuation(byte) ? kWeak : Commonness(byte);
  if (std::popcount(static_cast<unsigned char>(probe.fold)) > 2) {
    commonness += kWeak;
  }
  return commonness;
}

}  // namespace

TextMatcher::TextMatcher(std::string_view text, bool exact_case, TextEncoding encoding,
                         bool wide_vectors)
    : folded_(false), exact_case_(exact_case), wide_vectors_(wide_vectors && HasWideVectors()) {
  const bool utf8 = encoding == TextEncoding::kUtf8;
  text = text.substr(0, utf8 ? CharsWithin(text, kSearchTextLength) : kSearchTextLength);
  // Each character folded, with the bytes of every case of it.
  std::vector<std::vector<std::string>> cases;
  if (utf8 && !exact_case) {
    for (std::size_t position = 0; position < text.size();) {
      const FoldedChar c = FoldedAt(text, position);
      std::vector<std::string>& bytes = cases.emplace_back();
      if (c.unit >= kBrokenByte) {
        bytes.emplace_back(1, text[position]);
      } else {
        for (const char32_t variant : CaseVariantsOf(c.unit)) {
          AppendUtf8(variant, bytes.emplace_back());
        }
      }
      units_.push_back(c.unit);
      position += c.length;
      // An ASCII text whose every case is ASCII is compared byte by byte, as fast as in code
      // page 437: then no other character can match it, since none folds to what it holds. Of
      // ASCII only k and s have other cases (K, the Kelvin sign; ſ, the long s): a text with
      // either is folded, so that it finds them.
      folded_ = folded_ || std::any_of(bytes.begin(), bytes.end(), [](const std::string& b) {
                  return b.size() > 1 || (b[0] & 0x80) != 0;
                });
    }
  }
  if (!folded_) {
    units_.clear();
    text_ = exact_case ? std::string(text) : UpperCase(text);
    shortest_ = longest_ = text_.size();
    const auto probe = [&](std::size_t k) {
      const char fold = !exact_case && text_[k] >= 'A' && text_[k] <= 'Z' ? 0x20 : 0;
      return Probe{k, fold, static_cast<char>(text_[k] | fold)};
    };
    std::size_t rare = 0;
    for (std::size_t k = 0; k < text_.size(); ++k) {
      if (Commonness(text_[k]) < Commonness(text_[rare])) {
        rare = k;
      }
    }
    std::size_t other = rare == 0 && text_.size() > 1 ? 1 : 0;
    for (std::size_t k = 0; k < text_.size(); ++k) {
      if (k != rare && Commonness(text_[k]) < Commonness(text_[other])) {
        other = k;
      }
    }
    if (!text_.empty()) {
      rare_ = probe(rare);
      other_ = probe(other);
    }
    return;
  }
  // Folded: the probes lie in a stretch of characters whose every case has as many bytes as
  // the folded one, so that they stand at the same distance from each other in every case.
  struct Byte {
    std::size_t unit;
    std::size_t at;  // in the folded text
    Probe probe;
    int commonness;
  };
  std::vector<Byte> bytes;
  std::vector<bool> fixed;
  std::vector<std::size_t> starts;  // of each character in the folded text
  std::string folded_text;
  for (std::size_t u = 0; u < cases.size(); ++u) {
    const std::vector<std::string>& variants = cases[u];
    const auto [min, max] = std::minmax_element(
        variants.begin(), variants.end(),
        [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    shortest_ += min->size();
    longest_ += max->size();
    fixed.push_back(min->size() == max->size());
    starts.push_back(folded_text.size());
    const std::string& own = variants.front();
    for (std::size_t b = 0; fixed.back() && b < own.size(); ++b) {
      char fold = 0;
      for (const std::string& v : variants) {
        fold = static_cast<char>(fold | (v[b] ^ own[b]));
      }
      const Probe probe{0, fold, static_cast<char>(own[b] | fold)};
      bytes.push_back({u, folded_text.size() + b, probe, ProbeCommonness(probe, own[b])});
    }
    folded_text += own;
  }
  starts.push_back(folded_text.size());
  if (bytes.empty()) {
    // No character has the same length in every case: every place is looked at.
    rare_ = other_ = Probe{0, '\xFF', '\xFF'};
    return;
  }
  const auto by_commonness = [](const Byte& a, const Byte& b) {
    return a.commonness < b.commonness;
  };
  const Byte& rare = *std::min_element(bytes.begin(), bytes.end(), by_commonness);
  std::size_t first = rare.unit;
  std::size_t last = rare.unit;
  while (first > 0 && fixed[first - 1]) {
    --first;
  }
  while (last + 1 < fixed.size() && fixed[last + 1]) {
    ++last;
  }
  const Byte* other = &rare;
  for (const Byte& b : bytes) {
    if (b.unit >= first && b.unit <= last && b.at != rare.at &&
        (other == &rare || b.commonness < other->commonness)) {
      other = &b;
    }
  }
  const std::size_t base = starts[first];
  rare_ = {rare.at - base, rare.probe.fold, rare.probe.want};
  other_ = {other->at - base, other->probe.fold, other->probe.want};
  for (std::size_t u = 0; u < first; ++u) {
    const auto [min, max] = std::minmax_element(
        cases[u].begin(), cases[u].end(),
        [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    lead_min_ += min->size();
    lead_max_ += max->size();
  }
}

bool TextMatcher::FoundIn(std::string_view line) const {
  return !line.empty() && (longest_ == 0 || MatchIn(line).has_value());
}

std::optional<TextSpan> TextMatcher::MatchIn(std::string_view line) const {
  for (std::size_t at = FindIn(line, 0, line.size()); at != kNowhere;
       at = FindIn(line, at + 1, line.size())) {
    if (const std::optional<TextSpan> match = MatchAt(line, at)) {
      return match;
    }
  }
  return std::nullopt;
}

std::optional<TextSpan> TextMatcher::MatchAt(std::string_view bytes, std::size_t place) const {
  if (longest_ == 0 || (folded_ && !BeginsCharAt(bytes, place))) {
    return std::nullopt;
  }
  const Needle n{folded_, exact_case_, text_, units_, rare_, other_, lead_min_, lead_max_};
  const TextSpan span{place, place + n.OccursAt(bytes, place)};
  if (span.end == place ||
      bytes.substr(place, span.end - place).find_first_of("\r\n") != std::string_view::npos) {
    return std::nullopt;
  }
  return span;
}

std::size_t TextMatcher::FindIn(std::string_view bytes, std::size_t from, std::size_t to) const {
  if (shortest_ > bytes.size()) {
    return kNowhere;
  }
  to = std::min(to, bytes.size() - shortest_ + 1);
  if (from >= to || longest_ == 0) {
    return from < to ? from : kNowhere;
  }
  const Needle n{folded_, exact_case_, text_, units_, rare_, other_, lead_min_, lead_max_};
  return FindForward(wide_vectors_, n, bytes, from, to);
}

std::size_t TextMatcher::FindLastIn(std::string_view bytes, std::size_t before) const {
  if (shortest_ > bytes.size()) {
    return kNowhere;
  }
  const std::size_t places = std::min(before, bytes.size() - shortest_ + 1);
  if (places == 0 || longest_ == 0) {
    return places > 0 ? places - 1 : kNowhere;
  }
  const Needle n{folded_, exact_case_, text_, units_, rare_, other_, lead_min_, lead_max_};
  return FindBackward(wide_vectors_, n, bytes, places);
}

}  // namespace velmorax
