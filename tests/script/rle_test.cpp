/*
 * Checks a run-length decoder and two encoders against fixed codes, against each other and against
 * a slow reference. In a code, a control of 01..7F repeats the next byte that many times, 81..FF
 * copies the next control - 0x80 bytes, and 00 and 80 stand alone and produce nothing. The decoder
 * fills a pixel array of fixed size and returns how many bytes the code describes, which may be
 * more than it wrote. The encoders are first held to exact output, then random inputs are encoded
 * and decoded back, and the window encoder is compared with a byte-at-a-time version of its rule.
 */
#include "script/rle.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace velmorant {
namespace {

// Arrays are filled with this before decoding, so a byte the decoder left alone can be told from
// one it wrote; no code in the decode cases contains it.
constexpr std::uint8_t kUntouched = 0xEE;

Bytes Repeat(std::size_t count, std::uint8_t value) { return Bytes(count, value); }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Bytes where no two neighbours are equal.
Bytes Alternating(std::size_t count) {
  Bytes b(count);
  // Values stay within 0..6, so a group of 0x55 put into such input later is never lengthened by a
  // neighbour.
  for (std::size_t i = 0; i < count; ++i) b[i] = static_cast<std::uint8_t>(i % 7);
  return b;
}

// One decoder call: length is how many bytes of the code to read and may exceed the code's size,
// while count is the number of bytes described, not the number written.
struct DecodeCase {
  std::string name;
  Bytes code;
  std::uint32_t length;
  std::size_t pixel_size;
  Bytes expected;  // the whole pixel array afterwards
  std::uint32_t count;
};

TEST(RleDecodeTest, Cases) {
  // In the first case 03 41 gives three 41, 00 nothing, 82 42 43 two literal bytes, 80 nothing and
  // 01 44 one 44: six bytes. In the second, 00 takes no value byte with it, so the next control is
  // 41, which repeats 42 65 times.
  const Bytes six{0x41, 0x41, 0x41, 0x42, 0x43, 0x44};
  const DecodeCase cases[] = {
      {"all unit kinds", {0x03, 0x41, 0x00, 0x82, 0x42, 0x43, 0x80, 0x01, 0x44}, 9, 6, six, 6},
      {"zero control is a whole unit", {0x00, 0x41, 0x42}, 3, 65, Repeat(65, 0x42), 65},
      {"zero fill changes nothing",
       {0x03, 0x41, 0x00, 0x82, 0x42, 0x43, 0x80, 0x01, 0x44, 0x00, 0x00, 0x00},
       12,
       6,
       six,
       6},
      {"length 0 leaves the pixels", {0x05, 0x41}, 0, 3, Repeat(3, kUntouched), 0},
      {"only the first length bytes",
       {0x02, 0x41, 0x02, 0x42},
       2,
       4,
       {0x41, 0x41, kUntouched, kUntouched},
       2},
      {"length past the code is clipped", {0x02, 0x41}, 1000, 2, {0x41, 0x41}, 2},
      {"fewer bytes than the pixels", {0x02, 0x41}, 2, 4, {0x41, 0x41, kUntouched, kUntouched}, 2},
      // Damaged codes: everything described is counted, only what exists is written.
      {"repeat without its value",
       {0x82, 0x41, 0x42, 0x05},
       4,
       7,
       {0x41, 0x42, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched},
       7},
      {"literal longer than the code",
       {0x85, 0x41, 0x42},
       3,
       5,
       {0x41, 0x42, kUntouched, kUntouched, kUntouched},
       5},
      {"repeat past the pixels", {0x7F, 0x41}, 2, 10, Repeat(10, 0x41), 127},
      {"literal past the pixels", {0x84, 1, 2, 3, 4}, 5, 3, {1, 2, 3}, 4},
      {"units after the pixels are full",
       {0x05, 0x41, 0x05, 0x42, 0x83, 7, 8, 9},
       8,
       7,
       {0x41, 0x41, 0x41, 0x41, 0x41, 0x42, 0x42},
       13},
      {"no pixel array at all", {0x7F, 0x41, 0x81, 0x42}, 4, 0, {}, 128},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The array has the case's exact size, so comparing it whole also shows which bytes stayed
    // untouched.
    Bytes pixels(c.pixel_size, kUntouched);
    EXPECT_EQ(RleDecode(c.code, c.length, pixels), c.count);
    EXPECT_EQ(pixels, c.expected);
    // The count worked out without a pixel array must agree with the decoder's, damaged and
    // clipped codes included.
    EXPECT_EQ(RleDescribedLength(c.code, c.length), c.count);
  }
}

TEST(RleDecodeTest, CountSaturatesInsteadOfWrapping) {
  // 2 * 33818641 bytes of 7F 00 describe 127 * 33818641 > 2^32 bytes; a
  // wrapped 32-bit count would land on a small, plausible number.
  Bytes code;
  // About 67.6 million bytes; reserving them once spares the vector its repeated growth and
  // copying.
  code.reserve(2 * 33818641);
  for (int i = 0; i < 33818641; ++i) {
    code.push_back(0x7F);
    code.push_back(0x00);
  }
  Bytes pixels(16, kUntouched);
  // 127 * 33818641 is 4294967407, which is 2^32 + 111, so a wrapped count would be 111. One unit
  // fewer would still fit in 32 bits.
  EXPECT_EQ(RleDecode(code, static_cast<std::uint32_t>(code.size()), pixels), 0xFFFFFFFFu);
  // The first unit alone fills all 16 pixels; the rest are counted without being written.
  EXPECT_EQ(pixels, Bytes(16, 0x00));
}

// One input with the exact output of RleEncodePairs and RleEncodeWindow, which differ in where a
// repeat starts and in the fill at the end.
struct EncodeCase {
  std::string name;
  Bytes input;
  Bytes pairs;   // encoder A, fill included
  Bytes window;  // encoder B
};

TEST(RleEncodeTest, BothEncodersOnTheSameInputs) {
  const Bytes alternating = Alternating(254);
  // No repeats are possible here, so both encoders must cut at the cap of 127 bytes: control FF,
  // which is 80 + 7F, twice. The 256 bytes are a multiple of 4 already, so A adds no fill.
  const Bytes two_literals = Concat({{0xFF},
                                     Bytes(alternating.begin(), alternating.begin() + 127),
                                     {0xFF},
                                     Bytes(alternating.begin() + 127, alternating.end())});
  const Bytes a_to_e{0x41, 0x42, 0x43, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x45};
  // A starts its repeat one byte late after a literal (84 41 42 43 44, then 05 44) and pads with
  // zeros to a multiple of 4, even for empty input. B needs four equal bytes with at least one
  // more byte after them: four that end the input stay literal, five become a repeat.
  const EncodeCase cases[] = {
      {"empty", {}, {0, 0, 0, 0}, {}},
      {"one byte", {0x33}, {0x81, 0x33, 0, 0}, {0x01, 0x33}},
      {"literal, repeat, lone byte",
       a_to_e,
       {0x84, 0x41, 0x42, 0x43, 0x44, 0x05, 0x44, 0x81, 0x45, 0, 0, 0},
       {0x83, 0x41, 0x42, 0x43, 0x06, 0x44, 0x01, 0x45}},
      {"repeat then lone byte",
       {0x41, 0x41, 0x41, 0x41, 0x41, 0x42},
       {0x05, 0x41, 0x81, 0x42},
       {0x05, 0x41, 0x01, 0x42}},
      {"pairs", {0x41, 0x41, 0x42, 0x42}, {0x02, 0x41, 0x02, 0x42}, {0x84, 0x41, 0x41, 0x42, 0x42}},
      {"127 equal", Repeat(127, 0x41), {0x7F, 0x41, 0, 0}, {0x7F, 0x41}},
      {"128 equal", Repeat(128, 0x41), {0x7F, 0x41, 0x81, 0x41}, {0x7F, 0x41, 0x01, 0x41}},
      {"200 equal", Repeat(200, 0x41), {0x7F, 0x41, 0x49, 0x41}, {0x7F, 0x41, 0x49, 0x41}},
      {"254 without equal neighbours", alternating, two_literals, two_literals},
      {"four equal that end the input",
       {0x58, 0x59, 0x5A, 0x41, 0x41, 0x41, 0x41},
       {0x84, 0x58, 0x59, 0x5A, 0x41, 0x03, 0x41, 0},
       {0x87, 0x58, 0x59, 0x5A, 0x41, 0x41, 0x41, 0x41}},
      {"five equal that end the input",
       {0x58, 0x59, 0x5A, 0x41, 0x41, 0x41, 0x41, 0x41},
       {0x84, 0x58, 0x59, 0x5A, 0x41, 0x04, 0x41, 0},
       {0x83, 0x58, 0x59, 0x5A, 0x05, 0x41}},
      {"four equal alone", Repeat(4, 0x41), {0x04, 0x41, 0, 0}, {0x84, 0x41, 0x41, 0x41, 0x41}},
      {"group after one byte",
       {0x41, 0x42, 0x42, 0x42, 0x42, 0x42, 0x43, 0x44},
       {0x82, 0x41, 0x42, 0x04, 0x42, 0x82, 0x43, 0x44},
       {0x81, 0x41, 0x05, 0x42, 0x82, 0x43, 0x44}},
      {"triples stay literal in B",
       {0x41, 0x41, 0x41, 0x42, 0x42, 0x42, 0x43},
       {0x03, 0x41, 0x03, 0x42, 0x81, 0x43, 0, 0},
       {0x87, 0x41, 0x41, 0x41, 0x42, 0x42, 0x42, 0x43}},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RleEncodePairs(c.input), c.pairs);
    EXPECT_EQ(RleEncodeWindow(c.input), c.window);
  }
}

// The units of a code: (control, produced bytes), for checking what an
// encoder may emit.
std::vector<std::pair<std::uint8_t, std::size_t>> Units(const Bytes& code) {
  std::vector<std::pair<std::uint8_t, std::size_t>> units;
  std::size_t i = 0;
  while (i < code.size()) {
    const std::uint8_t c = code[i];
    // These controls have no data bytes, so the walk moves on by one; treating them like the
    // others would put every later unit out of step.
    if (c == 0x00 || c == 0x80) {
      units.emplace_back(c, 0);
      ++i;
    } else if (c < 0x80) {
      units.emplace_back(c, c);
      i += 2;
    } else {
      units.emplace_back(c, c - 0x80);
      i += 1 + (c - 0x80);
    }
  }
  return units;
}

// Inputs with long runs as well as noise, so that unit caps and window
// edges are crossed.
Bytes RandomInput(std::mt19937& rng, std::size_t length, unsigned alphabet) {
  Bytes input;
  input.reserve(length);
  while (input.size() < length) {
    // About one step in three draws a run of 1 to 300 bytes, longer than both the 127-byte unit
    // cap and the 131-byte window; the others add a single byte.
    const std::size_t run = rng() % 3 == 0 ? 1 + rng() % 300 : 1;
    const auto value = static_cast<std::uint8_t>(rng() % alphabet);
    // The last run is cut so that the result has exactly the length asked for.
    input.insert(input.end(), std::min(run, length - input.size()), value);
  }
  return input;
}

TEST(RleRoundTrip, DecodingEitherEncoderGivesTheInputBack) {
  // A fixed seed gives the same inputs on each run, so a failure can be repeated.
  std::mt19937 rng(2024);
  for (const unsigned alphabet : {2u, 3u, 256u}) {
    // The step is 1 below length 50, then 2, then 3 and so on: short inputs are all tried, long
    // ones are sampled.
    for (std::size_t length = 0; length <= 1000; length += 1 + length / 50) {
      for (int repeat = 0; repeat < 3; ++repeat) {
        const Bytes input = RandomInput(rng, length, alphabet);
        SCOPED_TRACE(testing::Message() << "alphabet " << alphabet << " length " << length);

        const Bytes a = RleEncodePairs(input);
        Bytes out(length, kUntouched);
        ASSERT_EQ(RleDecode(a, static_cast<std::uint32_t>(a.size()), out), length);
        ASSERT_EQ(out, input);
        ASSERT_EQ(a.size() % 4, 0u);

        const Bytes b = RleEncodeWindow(input);
        // The array is refilled so that what encoder A's code left there cannot hide a byte B's
        // code fails to write.
        out.assign(length, kUntouched);
        ASSERT_EQ(RleDecode(b, static_cast<std::uint32_t>(b.size()), out), length);
        ASSERT_EQ(out, input);

        // Encoder B: repeats of 4..127 except a lone last byte, literals of
        // 1..127, never a 00 or 80 control.
        const auto units = Units(b);
        for (std::size_t u = 0; u < units.size(); ++u) {
          const auto [control, produced] = units[u];
          // This rules out the 00 and 80 controls, the two that produce nothing.
          ASSERT_NE(produced, 0u);
          if (control >= 0x80) continue;
          if (u + 1 < units.size()) {
            ASSERT_GE(produced, 4u);
          } else {
            // A repeat of 1 is allowed as the last unit only; a single byte before a group is
            // written as a literal, 81 and the byte.
            ASSERT_TRUE(produced >= 4 || produced == 1);
          }
        }
      }
    }
  }
}

// Encoder B as its rule reads, a byte at a time: windows of up to 131
// bytes; a group of four equal bytes at window position 0 starts a repeat,
// one further in ends a literal before it; no group, a literal of up to 127.
Bytes WindowCodeByTheRule(const Bytes& input) {
  Bytes code;
  std::size_t p = 0;
  while (p < input.size()) {
    // With 131 bytes the last group the loop below can find starts at position 126, so the literal
    // before it has at most 126 bytes and stays under the cap.
    const std::size_t len = std::min<std::size_t>(input.size() - p, 131);
    const std::uint8_t* w = input.data() + p;
    std::size_t group = 0;
    // group is the found position plus one, leaving 0 for none. The bound needs a byte after the
    // group: in a window of 7 with four equal bytes at position 3, i would be 4 and 4 + 3 < 7
    // fails, so they stay literal.
    for (std::size_t i = 1; i + 3 < len && group == 0; ++i)
      if (w[i - 1] == w[i] && w[i] == w[i + 1] && w[i + 1] == w[i + 2]) group = i;
    std::size_t used = std::min<std::size_t>(len, 127);
    if (group == 1) {
      // Four bytes are known to be equal; the repeat grows from there, up to the window's end or
      // 127.
      used = 4;
      while (used < std::min<std::size_t>(len, 127) && w[used] == w[0]) ++used;
      code.insert(code.end(), {static_cast<std::uint8_t>(used), w[0]});
    } else {
      // The literal ends right before the group, so the next window starts with it and takes the
      // repeat branch.
      if (group > 1) used = group - 1;
      // One byte left and no group means the last byte of the input, written as 01 and the byte.
      // With group 2, used is 1 as well, but that byte becomes a literal.
      if (used == 1 && group == 0) {
        code.insert(code.end(), {0x01, w[0]});
      } else {
        code.push_back(static_cast<std::uint8_t>(0x80 | used));
        code.insert(code.end(), w, w + used);
      }
    }
    p += used;
  }
  return code;
}

// The encoder searches for groups many positions at a time: a group at any
// position of a window, near its end or across the 16-byte steps, is found
// where the rule finds it.
TEST(RleEncodeTest, WindowEncoderFollowsItsRuleAtEveryPosition) {
  std::mt19937 rng(7);
  // Lengths up to 140 go past the 127-byte cap and the 131-byte window, so groups also fall across
  // the edge between two windows.
  for (std::size_t length = 4; length <= 140; ++length) {
    for (std::size_t at = 0; at + 4 <= length; ++at) {
      Bytes input = Alternating(length);
      std::fill(input.begin() + static_cast<std::ptrdiff_t>(at), input.begin() + static_cast<std::ptrdiff_t>(at + 4),
                0x55);
      ASSERT_EQ(RleEncodeWindow(input), WindowCodeByTheRule(input)) << "length " << length << ", group at " << at;
    }
  }
  for (const unsigned alphabet : {2u, 3u, 256u}) {
    for (int repeat = 0; repeat < 200; ++repeat) {
      const Bytes input = RandomInput(rng, rng() % 2000, alphabet);
      ASSERT_EQ(RleEncodeWindow(input), WindowCodeByTheRule(input)) << "alphabet " << alphabet;
    }
  }
}

}  // namespace
}  // namespace velmorant
