/*
 * Checks arithmetic on SoftExtended, a number made of a sign, a 64-bit significand and a power of
 * two, done in software. Tables of results worked out by hand come first and hold on every
 * platform: the four operations, conversion from integers, rounding, truncation and the errors.
 * The last test then runs random operands through both SoftExtended and the processor's long
 * double and asks for identical results. It runs just where long double is the 80-bit format, and
 * is skipped elsewhere.
 */
#include "script/soft_extended.h"

#include "script/colour_formulas.h"
#include "sanitizers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>

namespace velmorant {
namespace {

// Normalised significands have bit 63 set, so kTop is the smallest of them and kAllOnes the
// largest; carries and borrows happen at these two ends.
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
constexpr long long kLongMax = std::numeric_limits<long long>::max();
constexpr long long kLongMin = std::numeric_limits<long long>::min();

// The value is significand * 2^exponent. The significand need not be normalised: Parts(3, -1) is
// 1.5.
SoftExtended Parts(std::uint64_t significand, int exponent, bool negative = false) {
  return SoftExtended::FromParts(negative, significand, exponent);
}

}  // namespace

// Found by ADL for the messages of failed comparisons.
void PrintTo(const SoftExtended& x, std::ostream* out) {
  *out << (x.Negative() ? "-" : "+") << "0x" << std::hex << x.Significand() << std::dec
       << "*2^" << x.Exponent();
}

namespace {

enum class Op { kAdd, kSubtract, kMultiply, kDivide };

SoftExtended Apply(Op op, SoftExtended a, SoftExtended b) {
  switch (op) {
    case Op::kAdd: return a + b;
    case Op::kSubtract: return a - b;
    case Op::kMultiply: return a * b;
    case Op::kDivide: return a / b;
  }
  // The switch returns for each named operation, so only an Op value outside the enum gets here;
  // without this line that path would end without a return value.
  return {};
}

// Expected results worked out by hand, so that they hold on every platform.
TEST(SoftExtendedTest, RoundsEachOperationOnceToNearestEven) {
  // One operation with its exact expected result; what is printed on failure, since the operands
  // alone do not show which rounding case is meant.
  struct Case {
    const char* what;
    SoftExtended a;
    Op op;
    SoftExtended b;
    SoftExtended expected;
  };
  // At kTop with exponent 0 neighbouring values are 1 apart, so adding Parts(1, -1), a half, is a
  // tie and goes to the even significand. Just below kTop they are half as far apart: kTop - 1/2
  // is exactly kAllOnes * 2^-1, while kTop - 1/4 is a tie that goes back up to kTop. An operand
  // like Parts(kTop + 1, -64) is 1/2 + 2^-64, so the result is right only if the bits shifted out
  // still count in the rounding.
  const Case cases[] = {
      {"tie, kept even", Parts(kTop, 0), Op::kAdd, Parts(1, -1), Parts(kTop, 0)},
      {"tie, rounded up to even", Parts(kTop + 1, 0), Op::kAdd, Parts(1, -1), Parts(kTop + 2, 0)},
      {"just above a tie", Parts(kTop, 0), Op::kAdd, Parts(3, -2), Parts(kTop + 1, 0)},
      {"above a tie only in bits shifted out", Parts(kTop, 0), Op::kAdd, Parts(kTop + 1, -64),
       Parts(kTop + 1, 0)},
      {"below a tie only in bits shifted out", Parts(kTop + 2, 0), Op::kSubtract,
       Parts(kTop + 1, -64), Parts(kTop + 1, 0)},
      {"far below the last bit", Parts(kTop, 0), Op::kAdd, Parts(1, -200), Parts(kTop, 0)},
      {"exact carry into a new exponent", Parts(kAllOnes, 0), Op::kAdd, Parts(1, 0), Parts(kTop, 1)},
      {"rounding carries into a new exponent", Parts(kAllOnes, 0), Op::kAdd, Parts(1, -1),
       Parts(kTop, 1)},
      {"tie below an even significand", Parts(kAllOnes - 1, 0), Op::kAdd, Parts(1, -1),
       Parts(kAllOnes - 1, 0)},
      {"borrow, still exact", Parts(kTop, 0), Op::kSubtract, Parts(1, -1), Parts(kAllOnes, -1)},
      {"borrow, tie rounds back up", Parts(kTop, 0), Op::kSubtract, Parts(1, -2), Parts(kTop, 0)},
      {"borrow, tie kept even", Parts(kTop, 0), Op::kSubtract, Parts(3, -2),
       Parts(kAllOnes - 1, -1)},
      {"borrow, to the nearer", Parts(kTop, 0), Op::kSubtract, Parts(5, -3), Parts(kAllOnes, -1)},
      {"1 - 2^-70 rounds to 1", SoftExtended(1), Op::kSubtract, Parts(1, -70), SoftExtended(1)},
      {"1 - 3 x 2^-66 rounds down", SoftExtended(1), Op::kSubtract, Parts(3, -66),
       Parts(kAllOnes, -64)},
      {"negative plus positive", SoftExtended(-3), Op::kAdd, Parts(5, -2), Parts(7, -2, true)},
      {"negative minus negative", SoftExtended(-3), Op::kSubtract, SoftExtended(-5),
       SoftExtended(2)},
      {"negative tie rounds to even magnitude", Parts(kTop + 1, 0, true), Op::kSubtract,
       Parts(1, -1), Parts(kTop + 2, 0, true)},
      {"exact cancellation gives +0", Parts(0x1234567, -30), Op::kSubtract, Parts(0x1234567, -30),
       SoftExtended()},
      {"negative cancellation gives +0", SoftExtended(-7), Op::kAdd, SoftExtended(7),
       SoftExtended()},
      {"-0 + -0 stays -0", Parts(0, 0, true), Op::kAdd, Parts(0, 0, true), Parts(0, 0, true)},
      {"-0 - +0 is -0", Parts(0, 0, true), Op::kSubtract, SoftExtended(), Parts(0, 0, true)},
      {"x + 0 is x", Parts(5, -3, true), Op::kAdd, SoftExtended(), Parts(5, -3, true)},
      {"product just above exact", Parts(kAllOnes, 0), Op::kMultiply, Parts(kAllOnes, 0),
       Parts(kAllOnes - 1, 64)},
      {"product tie rounds up to even", Parts(kTop + 1, 0), Op::kMultiply, SoftExtended(3),
       Parts(3 * (kTop >> 1) + 2, 1)},
      {"product tie kept even", Parts(kTop + 3, 0), Op::kMultiply, SoftExtended(3),
       Parts(3 * (kTop >> 1) + 4, 1)},
      {"product of negatives", SoftExtended(-6), Op::kMultiply, Parts(3, -1, true),
       SoftExtended(9)},
      {"zero times a negative is -0", SoftExtended(), Op::kMultiply, SoftExtended(-5),
       Parts(0, 0, true)},
      {"1/3", SoftExtended(1), Op::kDivide, SoftExtended(3), Parts(0xAAAAAAAAAAAAAAABu, -65)},
      {"2/3", SoftExtended(2), Op::kDivide, SoftExtended(3), Parts(0xAAAAAAAAAAAAAAABu, -64)},
      {"-1/3", SoftExtended(-1), Op::kDivide, SoftExtended(3),
       Parts(0xAAAAAAAAAAAAAAABu, -65, true)},
      {"exact quotient", SoftExtended(-45), Op::kDivide, Parts(9, -2), SoftExtended(-20)},
      {"largest by smallest significand", Parts(kAllOnes, 0), Op::kDivide, Parts(kTop, 0),
       Parts(kAllOnes, -63)},
      {"smallest by largest significand", Parts(kTop, 0), Op::kDivide, Parts(kAllOnes, 0),
       Parts(kTop + 1, -64)},
  };
  for (const Case& c : cases) {
    // Equality here tells -0 from +0, so the signs of the zero results are checked as well.
    EXPECT_EQ(Apply(c.op, c.a, c.b), c.expected) << c.what;
  }
}

TEST(SoftExtendedTest, IntegersAndPartsAreExact) {
  EXPECT_EQ(SoftExtended(0), SoftExtended());
  // 1 is 2^63 * 2^-63, so the normalised form has exponent -63.
  EXPECT_EQ(SoftExtended(-1), Parts(kTop, -63, true));
  // The magnitude 2^63 does not fit in a long long, so negating this value before converting it
  // would overflow.
  EXPECT_EQ(SoftExtended(kLongMin), Parts(kTop, 0, true));
  // 2^63 - 1 leaves bit 63 clear; both sides have to be normalised to the same form to compare
  // equal.
  EXPECT_EQ(SoftExtended(kLongMax), Parts(kAllOnes >> 1, 0));
  EXPECT_EQ(Parts(1, 5), Parts(kTop, -58));  // normalised
  EXPECT_EQ(Parts(1, 0).Significand(), kTop);
  EXPECT_NE(Parts(0, 0, true), SoftExtended());  // -0 is not +0
}

TEST(SoftExtendedTest, RoundEvenAndTrunc) {
  // RoundEven gives an integer, which has no -0; Trunc gives a SoftExtended and keeps the sign, so
  // -0.5 rounds to 0 but truncates to -0.
  struct Case {
    SoftExtended x;
    long long round;
    SoftExtended trunc;
  };
  // Just below 0.5 is where adding a half and cutting off goes wrong: 0.5 - 2^-65 plus 0.5 is a
  // tie in 64 bits and would round up to 1, while the right answer is 0. At the upper end, 2^63 -
  // 1.5 lies between 2^63 - 2 and 2^63 - 1, and the even one, kLongMax - 1, is taken.
  const Case cases[] = {
      {Parts(1, -1), 0, SoftExtended()},                             // 0.5
      {Parts(3, -1), 2, SoftExtended(1)},                            // 1.5
      {Parts(5, -1), 2, SoftExtended(2)},                            // 2.5
      {Parts(45, -1), 22, SoftExtended(22)},                         // 22.5
      {Parts(47, -1), 24, SoftExtended(23)},                         // 23.5
      {Parts(255, -1), 128, SoftExtended(127)},                      // 127.5
      {Parts(1, -1, true), 0, Parts(0, 0, true)},                    // -0.5
      {Parts(3, -1, true), -2, SoftExtended(-1)},                    // -1.5
      {Parts(75, -1, true), -38, SoftExtended(-37)},                 // -37.5
      {Parts(3, -2), 1, SoftExtended()},                             // 0.75
      {Parts(kAllOnes, -65), 0, SoftExtended()},                     // just below 0.5
      {Parts(kTop + 1, -64), 1, SoftExtended()},                     // just above 0.5
      {Parts(1, -300, true), 0, Parts(0, 0, true)},                  // tiny negative
      {Parts((kTop >> 1) + 1, -1), 1LL << 61, SoftExtended(1LL << 61)},  // 2^61 + 0.5
      {Parts(kAllOnes - 2, -1), kLongMax - 1, SoftExtended(kLongMax - 1)},  // 2^63 - 1.5
      {SoftExtended(kLongMin), kLongMin, SoftExtended(kLongMin)},
      {SoftExtended(-123456789), -123456789, SoftExtended(-123456789)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.x));
    EXPECT_EQ(RoundEven(c.x), c.round);
    EXPECT_EQ(Trunc(c.x), c.trunc);
  }
}

TEST(SoftExtendedTest, OutOfDomainThrows) {
  EXPECT_THROW(SoftExtended(1) / SoftExtended(), std::domain_error);
  // 2^63 is one more than the largest long long, though -2^63 is accepted in the table above.
  EXPECT_THROW(RoundEven(Parts(kTop, 0)), std::overflow_error);
  // The value itself is below 2^63 and leaves the range by rounding, so the range check must look
  // at the rounded result.
  EXPECT_THROW(RoundEven(Parts(kAllOnes, -1)), std::overflow_error);  // 2^63 - 0.5 rounds to 2^63
  EXPECT_THROW(RoundEven(Parts(kTop, 1, true)), std::overflow_error);
}

// Where long double is the extended format, every operation on random
// operands must give the hardware's value bit for bit, -0 included.
class SoftExtendedHardwareTest : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the hardware is never asked for bits
    // its long double cannot hold.
    if (!colour_formulas::kLongDoubleIsExtended) GTEST_SKIP() << "long double is not 80-bit here";
  }

  static long double ToHardware(const SoftExtended& x) {
    // The 80-bit format has a 64-bit significand, so the conversion is exact, and ldexp then
    // changes nothing but the exponent.
    const long double magnitude = std::ldexp(static_cast<long double>(x.Significand()), x.Exponent());
    // The sign is put on last by negation, which turns a zero magnitude into -0.
    return x.Negative() ? -magnitude : magnitude;
  }

  static SoftExtended FromHardware(long double x) {
    int exponent = 0;
    // frexp gives a fraction in [0.5, 1); scaled by 2^64 it is a whole number with bit 63 set that
    // fits in 64 bits. For 1 the fraction is 0.5 and the exponent 1, which gives kTop and 1 - 64 =
    // -63.
    const long double fraction = std::frexp(std::fabs(x), &exponent);
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    // signbit is used because a comparison with zero would lose the sign of -0.
    return SoftExtended::FromParts(std::signbit(x), significand, exponent - 64);
  }

  // Significands biased towards runs of ones and zeros, where carries and
  // ties happen; exponents close enough together for the operands to
  // overlap, or not.
  SoftExtended RandomOperand() {
    std::uint64_t significand = random_();
    switch (random_() % 4) {
      // Sets the lowest 1 to 64 bits, which gives long chains of carries.
      case 0: significand |= (kAllOnes >> (random_() % 64)); break;
      // Clears the lowest 1 to 64 bits, so the operand may become zero.
      case 1: significand &= ~(kAllOnes >> (random_() % 64)); break;
      // Keeps eight bits and moves them up by 0 to 55, for short significands whose results are
      // often exact or ties.
      case 2: significand = (significand & 0xFF) << (random_() % 56); break;
      default: break;
    }
    // Exponents run from -120 to 39, so two operands may differ by more than the 64 bits of a
    // significand and not overlap at all.
    const int exponent = static_cast<int>(random_() % 160) - 120;
    return SoftExtended::FromParts(random_() % 2 != 0, significand, exponent);
  }

  // The seed is fixed and gtest builds a new fixture for each test, so every run draws the same
  // operands.
  std::mt19937_64 random_{20261216};
};

TEST_F(SoftExtendedHardwareTest, RandomOperationsMatchTheHardware) {
  const int count = ScaledForSanitizers(200000);
  for (int i = 0; i < count; ++i) {
    const SoftExtended a = RandomOperand();
    SoftExtended b = RandomOperand();
    // Division by zero throws, which would end the test, so a zero divisor is replaced by 1.
    if (b.IsZero()) b = SoftExtended(1);
    const long double ha = ToHardware(a), hb = ToHardware(b);
    // Shows that the two conversions lose nothing for this operand before the results below rely
    // on them.
    ASSERT_EQ(FromHardware(ha), a);
    ASSERT_EQ(a + b, FromHardware(ha + hb)) << testing::PrintToString(a) << " + " << testing::PrintToString(b);
    ASSERT_EQ(a - b, FromHardware(ha - hb)) << testing::PrintToString(a) << " - " << testing::PrintToString(b);
    ASSERT_EQ(a * b, FromHardware(ha * hb)) << testing::PrintToString(a) << " * " << testing::PrintToString(b);
    ASSERT_EQ(a / b, FromHardware(ha / hb)) << testing::PrintToString(a) << " / " << testing::PrintToString(b);
    // Exact cancellation must give +0 for either sign of a.
    ASSERT_EQ(a - a, FromHardware(ha - ha));
    // Values near the integers, and exact halves, for the two roundings.
    const SoftExtended near = SoftExtended::FromParts(
        a.Negative(), a.Significand(), -2 - static_cast<int>(random_() % 70));
    // The exponent of near is between -2 and -71, so its magnitude is below 2^62 and the rounded
    // value fits in a long long; at the low end it is far less than 1.
    const long double hnear = ToHardware(near);
    // rintl follows the current rounding mode, which by default is to nearest even, the same rule
    // as RoundEven.
    ASSERT_EQ(RoundEven(near), static_cast<long long>(std::rintl(hnear)));
    ASSERT_EQ(Trunc(near), FromHardware(std::truncl(hnear)));
    // An odd number from 1 to 1999 over two is always halfway between integers, so each pass tests
    // a tie, which random bits would seldom hit.
    const SoftExtended half = SoftExtended::FromParts(a.Negative(), 2 * (random_() % 1000) + 1, -1);
    ASSERT_EQ(RoundEven(half), static_cast<long long>(std::rintl(ToHardware(half))));
  }
}

}  // namespace
}  // namespace velmorant
