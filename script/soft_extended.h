#pragma once
// The arithmetic of the 80-bit extended format (64-bit significand, rounding
// to nearest with ties to even) in plain integers, for the platforms whose
// long double is something else: a double with MSVC and on Apple silicon, a
// 128-bit quad on aarch64 Linux. Every operation gives the value, bit for bit,
// that the x87 unit gives in its default mode.
//
// The exponent is an int, not the format's 15 bits: every value of the colour
// conversions that is not zero lies between 2^-63 and 2^9 in magnitude (all
// 2^24 inputs of each conversion tried), far from the format's subnormals
// (below 2^-16382) and its overflow (2^16384), so neither is modelled.
#include <cstdint>

namespace velmorant {

class SoftExtended {
 public:
  constexpr SoftExtended() = default;  // +0
  // Exact, as every integer of 64 bits fits the significand.
  explicit SoftExtended(long long n);
  // sign × significand × 2^exponent, exact (the significand is shifted up
  // until its top bit is set).
  static SoftExtended FromParts(bool negative, std::uint64_t significand, int exponent);

  bool Negative() const { return negative_; }
  // 0 for a zero, else with bit 63 set; the value is significand × 2^Exponent().
  std::uint64_t Significand() const { return significand_; }
  int Exponent() const { return exponent_; }
  bool IsZero() const { return significand_ == 0; }

  SoftExtended operator-() const;
  friend SoftExtended operator+(SoftExtended a, SoftExtended b);
  friend SoftExtended operator-(SoftExtended a, SoftExtended b);
  friend SoftExtended operator*(SoftExtended a, SoftExtended b);
  // Throws std::domain_error for a zero divisor.
  friend SoftExtended operator/(SoftExtended a, SoftExtended b);
  // Same sign, significand and exponent: +0 and -0 differ.
  friend bool operator==(const SoftExtended&, const SoftExtended&) = default;

 private:
  bool negative_ = false;
  int exponent_ = 0;
  std::uint64_t significand_ = 0;
};

// The nearest integer, halves to even, as rintl in the default rounding mode.
// Throws std::overflow_error when the result does not fit a long long.
long long RoundEven(SoftExtended x);
// Toward zero, keeping the sign (a negative value above -1 gives -0).
SoftExtended Trunc(SoftExtended x);

}  // namespace velmorant
