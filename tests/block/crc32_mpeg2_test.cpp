#include "block/crc32_mpeg2.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>

namespace velmorant {
namespace {

// One bit at a time, straight from the definition, sharing nothing with the
// tables of the code under test.
std::uint32_t BitwiseCrc(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= std::uint32_t{data[i]} << 24;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
  }
  return crc;
}

Bytes RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

TEST(Crc32Mpeg2, KnownValues) {
  struct Case {
    std::string_view text;
    std::uint32_t crc;
  };
  using namespace std::literals;
  const Case cases[] = {
      {""sv, 0xFFFFFFFF},
      {"123456789"sv, 0x0376E6E7},
      {"\x00"sv, 0x4E08BFB4},
      // The initial value cancelled by the first four bytes.
      {"\xFF\xFF\xFF\xFF"sv, 0x00000000},
  };
  for (const Case& c : cases) {
    const Bytes bytes(c.text.begin(), c.text.end());
    SCOPED_TRACE(testing::Message() << "length " << bytes.size());
    EXPECT_EQ(Crc32Mpeg2(bytes), c.crc);
    EXPECT_EQ(Crc32Mpeg2Bytewise(bytes.data(), bytes.size()), c.crc);
    EXPECT_EQ(BitwiseCrc(bytes.data(), bytes.size()), c.crc);
  }
}

TEST(Crc32Mpeg2, BytewiseMatchesTheDefinition) {
  const Bytes data = RandomBytes(1000, 7);
  for (std::size_t size : {1u, 3u, 64u, 999u, 1000u}) {
    EXPECT_EQ(Crc32Mpeg2Bytewise(data.data(), size), BitwiseCrc(data.data(), size)) << size;
  }
}

// Every short length at every alignment covers the switch between the
// table-only path and the folded one, and every tail length.
TEST(Crc32Mpeg2, FastMatchesBytewiseForShortLengthsAtEveryAlignment) {
  const Bytes data = RandomBytes(16 + 300, 1);
  for (std::size_t align = 0; align < 16; ++align) {
    for (std::size_t size = 0; size <= 300; ++size) {
      ASSERT_EQ(Crc32Mpeg2(data.data() + align, size),
                Crc32Mpeg2Bytewise(data.data() + align, size))
          << "alignment " << align << ", length " << size;
    }
  }
}

TEST(Crc32Mpeg2, FastMatchesBytewiseForRandomLengthsAtEveryAlignment) {
  const Bytes data = RandomBytes(16 + 5000, 2);
  std::mt19937 random(3);
  std::uniform_int_distribution<std::size_t> length(0, 5000);
  for (std::size_t align = 0; align < 16; ++align) {
    for (int round = 0; round < 100; ++round) {
      const std::size_t size = length(random);
      ASSERT_EQ(Crc32Mpeg2(data.data() + align, size),
                Crc32Mpeg2Bytewise(data.data() + align, size))
          << "alignment " << align << ", length " << size;
    }
  }
}

// A buffer of exactly the length hashed, so that a read past its end shows
// under the address sanitizer.
TEST(Crc32Mpeg2, ReadsNothingPastTheEnd) {
  for (std::size_t size : {15u, 63u, 64u, 65u, 127u, 4097u}) {
    const Bytes data = RandomBytes(size, static_cast<std::uint32_t>(size));
    EXPECT_EQ(Crc32Mpeg2(data), Crc32Mpeg2Bytewise(data.data(), data.size())) << size;
  }
}

}  // namespace
}  // namespace velmorant
