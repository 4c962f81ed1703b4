#include "script/rle.h"

#include <algorithm>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace velmorant {

namespace {

constexpr std::size_t kMaxUnit = 127;

// Output of one unit, clipped to the pixel array. `at` may already lie past
// its end when an earlier unit overran it.
class PixelSink {
 public:
  explicit PixelSink(Bytes& pixels) : out_(pixels.data()), size_(pixels.size()) {}

  void Fill(std::uint64_t at, std::size_t count, std::uint8_t value) {
    if (at + count <= size_) {
      std::memset(out_ + at, value, count);
    } else if (at < size_) {
      std::memset(out_ + at, value, size_ - static_cast<std::size_t>(at));
    }
  }

  void Copy(std::uint64_t at, const std::uint8_t* from, std::size_t count) {
    if (at + count <= size_) {
      if (count != 0) std::memcpy(out_ + at, from, count);
    } else if (at < size_) {
      std::memcpy(out_ + at, from, size_ - static_cast<std::size_t>(at));
    }
  }

 private:
  std::uint8_t* out_;
  std::size_t size_;
};

// Encoder A: how many neighbour pairs from j on keep the mode set by the
// first pair, at most 126.
std::size_t PairsInMode(const Bytes& p, std::size_t j, bool equal) {
  const std::size_t n = p.size();
  std::size_t l = 0;
  while (l < kMaxUnit - 1 && j + l + 1 < n && (p[j + l] == p[j + l + 1]) == equal) ++l;
  return l;
}

void EmitLiteral(Bytes& out, const std::uint8_t* from, std::size_t count) {
  out.push_back(static_cast<std::uint8_t>(count | 0x80));
  out.insert(out.end(), from, from + count);
}

void EmitRepeat(Bytes& out, std::size_t count, std::uint8_t value) {
  out.push_back(static_cast<std::uint8_t>(count));
  out.push_back(value);
}

// Encoder B: the 1-based position of the first group of four equal bytes in
// the window w[0 .. len-1], examining positions 1 .. len-4 only; 0 if none.
// The budget codes every graphic again after each edit, and this search is
// most of the coding: with SSE2 it looks at 16 positions at a time.
std::size_t FirstGroupOfFour(const std::uint8_t* w, std::size_t len) {
  std::size_t i = 1;
#ifdef __SSE2__
  // Positions i .. i + 15 read bytes i - 1 .. i + 17, all inside the window
  // while i + 15 is a position examined.
  for (; i + 19 <= len; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i - 1));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i + 1));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i + 2));
    const __m128i equal = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(b, c)), _mm_cmpeq_epi8(c, d));
    if (const int found = _mm_movemask_epi8(equal)) return i + static_cast<std::size_t>(__builtin_ctz(found));
  }
#endif
  for (; i + 3 < len; ++i) {
    const std::uint8_t v = w[i - 1];
    if (w[i] == v && w[i + 1] == v && w[i + 2] == v) return i;
  }
  return 0;
}

// Encoder B: one unit for the window at w; returns the input bytes it used.
std::size_t EmitWindowUnit(Bytes& out, const std::uint8_t* w, std::size_t len) {
  const std::size_t group = FirstGroupOfFour(w, len);
  const std::size_t unit = std::min(len, kMaxUnit);
  if (group == 0) {
    if (unit == 1) {
      EmitRepeat(out, 1, w[0]);
    } else {
      EmitLiteral(out, w, unit);
    }
    return unit;
  }
  if (group == 1) {
    std::size_t run = 4;
    while (run < unit && w[run] == w[0]) ++run;
    EmitRepeat(out, run, w[0]);
    return run;
  }
  EmitLiteral(out, w, group - 1);
  return group - 1;
}

// Walks the units of the first `length` bytes of `code`, handing each to the
// sink, and returns the number of bytes they describe.
template <typename Sink>
std::uint32_t WalkCode(const Bytes& code, std::uint32_t length, Sink& sink) {
  const std::size_t n = std::min<std::size_t>(length, code.size());
  const std::uint8_t* in = code.data();
  std::size_t i = 0;
  std::uint64_t o = 0;  // a long code may describe more than 32 bits count
  while (i < n) {
    const std::size_t c = in[i];
    if (c < 0x80) {
      // A repeat whose value byte is missing still counts, but writes nothing.
      if (c != 0 && i + 1 < n) sink.Fill(o, c, in[i + 1]);
      i += c == 0 ? 1 : 2;
      o += c;
    } else {
      const std::size_t m = c - 0x80;
      const std::size_t present = std::min(m, n - i - 1);
      sink.Copy(o, in + i + 1, present);
      i += 1 + m;
      o += m;
    }
  }
  // Saturating keeps a too long code from wrapping back onto a plausible count.
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(o, std::numeric_limits<std::uint32_t>::max()));
}

struct CountingSink {
  void Fill(std::uint64_t, std::size_t, std::uint8_t) {}
  void Copy(std::uint64_t, const std::uint8_t*, std::size_t) {}
};

}  // namespace

std::uint32_t RleDecode(const Bytes& code, std::uint32_t length, Bytes& pixels) {
  PixelSink sink(pixels);
  return WalkCode(code, length, sink);
}

std::uint32_t RleDescribedLength(const Bytes& code, std::uint32_t length) {
  CountingSink sink;
  return WalkCode(code, length, sink);
}

Bytes RleEncodePairs(const Bytes& pixels) {
  const std::size_t n = pixels.size();
  Bytes out;
  out.reserve(2 * n + 4);
  std::size_t j = 0;
  while (j < n) {
    if (j == n - 1) {
      EmitLiteral(out, &pixels[j], 1);
      ++j;
      continue;
    }
    const bool equal = pixels[j] == pixels[j + 1];
    const std::size_t l = PairsInMode(pixels, j, equal);
    if (equal) {
      EmitRepeat(out, l + 1, pixels[j]);
    } else {
      EmitLiteral(out, &pixels[j], l + 1);
    }
    j += l + 1;
  }
  const std::size_t padded = out.empty() ? 4 : (out.size() + 3) / 4 * 4;
  out.resize(padded, 0);
  return out;
}

void RleEncodeWindowTo(const Bytes& pixels, Bytes& out) {
  constexpr std::size_t kWindow = 131;
  const std::size_t n = pixels.size();
  std::size_t p = 0;
  while (p < n) {
    p += EmitWindowUnit(out, pixels.data() + p, std::min(n - p, kWindow));
  }
}

Bytes RleEncodeWindow(const Bytes& pixels) {
  Bytes out;
  out.reserve(pixels.size() + pixels.size() / kMaxUnit + 2);
  RleEncodeWindowTo(pixels, out);
  return out;
}

}  // namespace velmorant
