/*
 * Converts 16- and 32-bit numbers to and from bytes in a stated byte order, and finds the first
 * place where a four-byte tag stands in a buffer. Reads beyond the end take the lacking bytes as
 * zero, so callers need no length check. A search passes through FindTagUsing, which turns away
 * buffers under four bytes before a scan computes size - 3. The scan is then chosen by build and
 * processor. Each scan tries starts in rising order and compares all four bytes before it accepts
 * one, so the choice changes the speed and not the result.
 */
#include "script/bytes.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Says only that the AVX2 scan can be compiled; HasAvx2 decides at run time whether it may be
// called.
#define VELMORANT_AVX2_SCAN 1
#endif

namespace velmorant {

namespace {

std::uint8_t ByteAt(const Bytes& bytes, std::size_t offset) {
  return offset < bytes.size() ? bytes[offset] : 0;
}

// `offset + k` may not be representable; test without forming it.
std::uint8_t ByteAt(const Bytes& bytes, std::size_t offset, std::size_t k) {
  // The first test keeps the subtraction from wrapping. With 10 bytes and offset 8, k = 1 reads
  // the last byte and k = 2 gives 0.
  if (offset >= bytes.size() || k >= bytes.size() - offset) return 0;
  return ByteAt(bytes, offset + k);
}

// Copies because p may be unaligned. Tag and data are loaded alike, so comparing the words for
// equality works in either byte order of the machine.
std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Plain scan for the starts [from, end); every start must leave 4 readable
// bytes.
[[maybe_unused]] std::size_t ScanScalar(const std::uint8_t* data, std::size_t from, std::size_t end,
                                        std::uint32_t tag_word) {
  for (std::size_t s = from; s < end; ++s) {
    if (Load32(data + s) == tag_word) return s;
  }
  return kNotFound;
}

#if !defined(__SSE2__)

// memchr is vectorised by the C library; it finds the candidates.
std::size_t ScanWithMemchr(const std::uint8_t* data, std::size_t size, const Tag& tag) {
  const std::uint32_t tag_word = Load32(tag.data());
  // One past the last start with four readable bytes: size 4 gives end 1, a single start. A size
  // below 3 would wrap.
  const std::size_t end = size - 3;
  std::size_t s = 0;
  while (s < end) {
    const void* hit = std::memchr(data + s, tag[0], end - s);
    if (hit == nullptr) return kNotFound;
    s = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - data);
    if (Load32(data + s) == tag_word) return s;
    // Moves on by one byte only, since the real tag may begin inside a failed candidate.
    ++s;
  }
  return kNotFound;
}

#else

// The lowest set bit of `mask` whose start really holds the tag, or
// kNotFound. Bit k stands for the start base + k.
std::size_t VerifyCandidates(const std::uint8_t* data, std::size_t base, std::uint64_t mask,
                             std::uint32_t tag_word) {
  // The loop test also guards __builtin_ctzll, which is undefined for 0.
  while (mask != 0) {
    const std::size_t s = base + static_cast<std::size_t>(__builtin_ctzll(mask));
    if (Load32(data + s) == tag_word) return s;
    // Clears the lowest set bit, for example 10100 to 10000, so candidates are tried from the
    // lowest start up.
    mask &= mask - 1;
  }
  return kNotFound;
}

// Starts at data + 0 .. 15 whose first two bytes match. Reads data[0 .. 16].
inline __m128i PairMatches(const std::uint8_t* p, __m128i first, __m128i second) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Loading one byte further on lines up each start's second byte with its first.
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
  return _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second));
}

// Widened to 64 bits so that the caller may shift it by 32 and 48.
inline std::uint64_t MaskOf(__m128i v) { return static_cast<std::uint32_t>(_mm_movemask_epi8(v)); }

// Candidates are filtered on the first two tag bytes, 64 starts per step,
// and only the few that pass are compared in full. Each step only covers
// starts whose 4 bytes lie inside the buffer, the rest goes to the scalar
// tail.
std::size_t ScanVector(const std::uint8_t* data, std::size_t size, const Tag& tag) {
  const std::uint32_t tag_word = Load32(tag.data());
  const __m128i first = _mm_set1_epi8(static_cast<char>(tag[0]));
  const __m128i second = _mm_set1_epi8(static_cast<char>(tag[1]));
  std::size_t i = 0;
  // The last start of a block, i + 63, needs bytes up to i + 66, hence 67 bytes from i.
  for (; i + 64 + 3 <= size; i += 64) {
    const __m128i m0 = PairMatches(data + i, first, second);
    const __m128i m1 = PairMatches(data + i + 16, first, second);
    const __m128i m2 = PairMatches(data + i + 32, first, second);
    const __m128i m3 = PairMatches(data + i + 48, first, second);
    const __m128i any = _mm_or_si128(_mm_or_si128(m0, m1), _mm_or_si128(m2, m3));
    if (_mm_movemask_epi8(any) == 0) continue;
    // Lane 5 of m2 becomes bit 37, which is start i + 37.
    const std::uint64_t mask =
        MaskOf(m0) | (MaskOf(m1) << 16) | (MaskOf(m2) << 32) | (MaskOf(m3) << 48);
    const std::size_t found = VerifyCandidates(data, i, mask, tag_word);
    if (found != kNotFound) return found;
  }
  for (; i + 16 + 3 <= size; i += 16) {
    const std::uint64_t mask = MaskOf(PairMatches(data + i, first, second));
    const std::size_t found = VerifyCandidates(data, i, mask, tag_word);
    if (found != kNotFound) return found;
  }
  // At most 15 starts are left here, and none when i equals size - 3.
  return ScanScalar(data, i, size - 3, tag_word);
}

#endif

#if defined(VELMORANT_AVX2_SCAN)

// The same filter on 32 starts per comparison, for processors that have
// AVX2: a firmware image's scan then costs about what reading it does.
__attribute__((target("avx2"))) inline __m256i PairMatches32(const std::uint8_t* p, __m256i first,
                                                             __m256i second) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
  return _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, second));
}

// The inner casts matter: a match in lane 31 makes the movemask result negative, and widening it
// directly would set all the upper 32 bits.
__attribute__((target("avx2"))) inline std::uint64_t MaskOf64(__m256i low, __m256i high) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
         (std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32);
}

// Compiled for AVX2 whatever the build's own target, so it must run only after HasAvx2 has said
// yes.
__attribute__((target("avx2"))) std::size_t ScanAvx2(const std::uint8_t* data, std::size_t size,
                                                     const Tag& tag) {
  const std::uint32_t tag_word = Load32(tag.data());
  const __m256i first = _mm256_set1_epi8(static_cast<char>(tag[0]));
  const __m256i second = _mm256_set1_epi8(static_cast<char>(tag[1]));
  std::size_t i = 0;
  for (; i + 128 + 3 <= size; i += 128) {
    const __m256i m0 = PairMatches32(data + i, first, second);
    const __m256i m1 = PairMatches32(data + i + 32, first, second);
    const __m256i m2 = PairMatches32(data + i + 64, first, second);
    const __m256i m3 = PairMatches32(data + i + 96, first, second);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(m0, m1), _mm256_or_si256(m2, m3));
    if (_mm256_testz_si256(any, any)) continue;
    // The lower 64 starts are verified first, and the upper ones only if those fail, to keep the
    // first match.
    std::size_t found = VerifyCandidates(data, i, MaskOf64(m0, m1), tag_word);
    if (found == kNotFound) found = VerifyCandidates(data, i + 64, MaskOf64(m2, m3), tag_word);
    if (found != kNotFound) return found;
  }
  for (; i + 32 + 3 <= size; i += 32) {
    const std::uint64_t mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(PairMatches32(data + i, first, second)));
    const std::size_t found = VerifyCandidates(data, i, mask, tag_word);
    if (found != kNotFound) return found;
  }
  return ScanScalar(data, i, size - 3, tag_word);
}

bool HasAvx2() {
  // The processor is asked once and the answer kept for later searches.
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

#endif

std::size_t ScanPortable(const std::uint8_t* data, std::size_t size, const Tag& tag) {
#if defined(__SSE2__)
  return ScanVector(data, size, tag);
#else
  return ScanWithMemchr(data, size, tag);
#endif
}

}  // namespace

std::uint32_t ReadLE32(const Bytes& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    // The cast comes before the shift because a byte promotes to int, where 0x80 << 24 would not
    // fit. Bytes 34 12 at the very end read as 0x1234.
    value |= static_cast<std::uint32_t>(ByteAt(bytes, offset, k)) << (8 * k);
  }
  return value;
}

std::uint16_t ReadLE16(const Bytes& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(ByteAt(bytes, offset, 0) | (ByteAt(bytes, offset, 1) << 8));
}

Bytes LE32Bytes(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

Bytes LE16Bytes(std::uint16_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
}

Bytes BE32Bytes(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// `more` must not be `to` itself, as insert may not take a range from its own vector.
void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

void Append(Bytes& to, std::string_view text) {
  const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
  to.insert(to.end(), begin, begin + text.size());
}

std::size_t FindTagUsing(TagScan scan, const std::uint8_t* data, std::size_t size, const Tag& tag) {
  // Every scan relies on this test for its size - 3.
  if (data == nullptr || size < 4) return kNotFound;
#if defined(VELMORANT_AVX2_SCAN)
  if (scan == TagScan::Fastest && HasAvx2()) return ScanAvx2(data, size, tag);
#endif
  return ScanPortable(data, size, tag);
}

std::size_t FindTag(const std::uint8_t* data, std::size_t size, const Tag& tag) {
  return FindTagUsing(TagScan::Fastest, data, size, tag);
}

std::size_t FindTag(const Bytes& bytes, const Tag& tag, std::size_t from) {
  if (from >= bytes.size()) return kNotFound;
  const std::size_t found = FindTag(bytes.data() + from, bytes.size() - from, tag);
  // The hit counts from the shifted pointer, so `from` is added back, but never to kNotFound,
  // which would then look like a position.
  return found == kNotFound ? kNotFound : from + found;
}

}  // namespace velmorant
