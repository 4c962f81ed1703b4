#include "script/soft_extended.h"

#include <bit>
#include <stdexcept>
#include <utility>

// Every result is formed exactly in 128 bits and rounded once. Bits that an
// alignment shifts out are folded into the lowest bit ("sticky"): the
// rounding point always lies at least two bits above it, so the folded value
// falls on the same side of every rounding boundary as the exact one and
// never lands on a tie. Only 64-bit integer operations are used, so the same
// code runs under every compiler (MSVC has no 128-bit integer type).

namespace velmorant {

namespace {

struct U128 {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
};

bool IsZero(U128 a) { return (a.hi | a.lo) == 0; }

bool Less(U128 a, U128 b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; }

U128 Add(U128 a, U128 b) {
  const std::uint64_t lo = a.lo + b.lo;
  return {a.hi + b.hi + (lo < a.lo ? 1 : 0), lo};
}

// a - b for a >= b.
U128 Subtract(U128 a, U128 b) {
  return {a.hi - b.hi - (a.lo < b.lo ? 1 : 0), a.lo - b.lo};
}

U128 ShiftLeft(U128 a, int n) {
  if (n == 0) return a;
  if (n >= 64) return {a.lo << (n - 64), 0};
  return {(a.hi << n) | (a.lo >> (64 - n)), a.lo << n};
}

U128 ShiftRight(U128 a, int n) {
  if (n == 0) return a;
  if (n >= 64) return {0, a.hi >> (n - 64)};
  return {a.hi >> n, (a.lo >> n) | (a.hi << (64 - n))};
}

// Shifts right; any bit shifted out sets bit 0.
U128 ShiftRightSticky(U128 a, int n) {
  if (n >= 128) return {0, IsZero(a) ? 0u : 1u};
  U128 kept = ShiftRight(a, n);
  if (Less(ShiftLeft(kept, n), a)) kept.lo |= 1;
  return kept;
}

int TopBit(U128 a) {
  return a.hi != 0 ? 127 - std::countl_zero(a.hi) : 63 - std::countl_zero(a.lo);
}

U128 Multiply(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a_lo = a & 0xFFFFFFFFu, a_hi = a >> 32;
  const std::uint64_t b_lo = b & 0xFFFFFFFFu, b_hi = b >> 32;
  const std::uint64_t low = a_lo * b_lo;
  const std::uint64_t mid1 = a_hi * b_lo;
  const std::uint64_t mid2 = a_lo * b_hi;
  const std::uint64_t high = a_hi * b_hi;
  const std::uint64_t middle = (low >> 32) + (mid1 & 0xFFFFFFFFu) + (mid2 & 0xFFFFFFFFu);
  return {high + (mid1 >> 32) + (mid2 >> 32) + (middle >> 32),
          (middle << 32) | (low & 0xFFFFFFFFu)};
}

// sign × magnitude × 2^exponent, magnitude not zero, rounded to 64 bits.
SoftExtended Rounded(bool negative, U128 magnitude, int exponent) {
  const int top = TopBit(magnitude);
  if (top <= 63) return SoftExtended::FromParts(negative, magnitude.lo, exponent);
  const int shift = top - 63;
  const U128 kept_wide = ShiftRight(magnitude, shift);  // fits 64 bits
  std::uint64_t kept = kept_wide.lo;
  const U128 rest = Subtract(magnitude, ShiftLeft(kept_wide, shift));
  const U128 half = ShiftLeft(U128{0, 1}, shift - 1);
  const bool up = Less(half, rest) || (!Less(rest, half) && (kept & 1) != 0);
  int new_exponent = exponent + shift;
  if (up && ++kept == 0) {  // carried into a new binade
    kept = std::uint64_t{1} << 63;
    ++new_exponent;
  }
  return SoftExtended::FromParts(negative, kept, new_exponent);
}

}  // namespace

SoftExtended::SoftExtended(long long n) {
  if (n == 0) return;
  const std::uint64_t magnitude =
      n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  *this = FromParts(n < 0, magnitude, 0);
}

SoftExtended SoftExtended::FromParts(bool negative, std::uint64_t significand, int exponent) {
  SoftExtended x;
  x.negative_ = negative;
  if (significand == 0) return x;
  const int shift = std::countl_zero(significand);
  x.significand_ = significand << shift;
  x.exponent_ = exponent - shift;
  return x;
}

SoftExtended SoftExtended::operator-() const {
  SoftExtended x = *this;
  x.negative_ = !x.negative_;
  return x;
}

namespace {

bool MagnitudeLess(const SoftExtended& a, const SoftExtended& b) {
  if (a.IsZero() || b.IsZero()) return a.IsZero() && !b.IsZero();
  return a.Exponent() != b.Exponent() ? a.Exponent() < b.Exponent()
                                      : a.Significand() < b.Significand();
}

// The significand placed at bits 126..63, so that a sum cannot overflow.
U128 Widened(const SoftExtended& x) { return {x.Significand() >> 1, x.Significand() << 63}; }

}  // namespace

SoftExtended operator+(SoftExtended a, SoftExtended b) {
  if (a.IsZero() && b.IsZero()) return SoftExtended::FromParts(a.Negative() && b.Negative(), 0, 0);
  if (b.IsZero()) return a;
  if (a.IsZero()) return b;
  if (MagnitudeLess(a, b)) std::swap(a, b);
  const U128 big = Widened(a);
  const U128 small = ShiftRightSticky(Widened(b), a.Exponent() - b.Exponent());
  const int exponent = a.Exponent() - 63;
  if (a.Negative() == b.Negative()) return Rounded(a.Negative(), Add(big, small), exponent);
  const U128 difference = Subtract(big, small);
  // An exact cancellation gives +0 when rounding to nearest.
  if (IsZero(difference)) return SoftExtended();
  return Rounded(a.Negative(), difference, exponent);
}

SoftExtended operator-(SoftExtended a, SoftExtended b) { return a + -b; }

SoftExtended operator*(SoftExtended a, SoftExtended b) {
  const bool negative = a.Negative() != b.Negative();
  if (a.IsZero() || b.IsZero()) return SoftExtended::FromParts(negative, 0, 0);
  return Rounded(negative, Multiply(a.Significand(), b.Significand()),
                 a.Exponent() + b.Exponent());
}

SoftExtended operator/(SoftExtended a, SoftExtended b) {
  if (b.IsZero()) throw std::domain_error("division by zero");
  const bool negative = a.Negative() != b.Negative();
  if (a.IsZero()) return SoftExtended::FromParts(negative, 0, 0);
  // Long division: 67 quotient bits (the quotient of two significands lies
  // in (1/2, 2)), three more than the result keeps, and the remainder as
  // sticky bit.
  constexpr int kFractionBits = 66;
  const std::uint64_t divisor = b.Significand();
  std::uint64_t remainder = a.Significand();
  U128 quotient;
  if (remainder >= divisor) {
    remainder -= divisor;
    quotient.lo = 1;
  }
  for (int i = 0; i < kFractionBits; ++i) {
    const bool carry = (remainder >> 63) != 0;
    remainder <<= 1;
    quotient = ShiftLeft(quotient, 1);
    // With the carry the true remainder is 2^64 + remainder, and the
    // difference still fits in 64 bits.
    if (carry || remainder >= divisor) {
      remainder -= divisor;
      quotient.lo |= 1;
    }
  }
  if (remainder != 0) quotient.lo |= 1;
  return Rounded(negative, quotient, a.Exponent() - b.Exponent() - kFractionBits);
}

long long RoundEven(SoftExtended x) {
  if (x.IsZero()) return 0;
  const std::uint64_t significand = x.Significand();
  std::uint64_t whole = significand;
  if (x.Exponent() > 0) throw std::overflow_error("value out of the range of long long");
  if (x.Exponent() < 0) {
    const int shift = -x.Exponent();
    if (shift > 64) return 0;  // below one half
    whole = shift == 64 ? 0 : significand >> shift;
    const std::uint64_t fraction =
        shift == 64 ? significand : significand & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (fraction > half || (fraction == half && (whole & 1) != 0)) ++whole;
  }
  const std::uint64_t limit = (std::uint64_t{1} << 63) - (x.Negative() ? 0 : 1);
  if (whole > limit) throw std::overflow_error("value out of the range of long long");
  // Converting to signed wraps modulo 2^64 (C++20), which gives -2^63 too.
  return static_cast<long long>(x.Negative() ? std::uint64_t{0} - whole : whole);
}

SoftExtended Trunc(SoftExtended x) {
  if (x.IsZero() || x.Exponent() >= 0) return x;
  const int shift = -x.Exponent();
  if (shift >= 64) return SoftExtended::FromParts(x.Negative(), 0, 0);
  const std::uint64_t whole = x.Significand() & ~((std::uint64_t{1} << shift) - 1);
  return SoftExtended::FromParts(x.Negative(), whole, x.Exponent());
}

}  // namespace velmorant
