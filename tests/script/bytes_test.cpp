#include "script/bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace velmorant {
namespace {

constexpr Tag kTag{0x01, 'X', 'F', 'G'};

std::size_t NaiveFind(const std::uint8_t* data, std::size_t size, const Tag& tag) {
  for (std::size_t s = 0; s + 4 <= size; ++s) {
    if (std::memcmp(data + s, tag.data(), 4) == 0) return s;
  }
  return kNotFound;
}

TEST(ByteFields, ReadLittleEndianAndMissingBytesAsZero) {
  const Bytes b{0x11, 0x22, 0x33, 0x44, 0x55};
  struct Case {
    std::size_t offset;
    std::uint32_t le32;
    std::uint16_t le16;
  };
  const Case cases[] = {
      {0, 0x44332211, 0x2211},
      {1, 0x55443322, 0x3322},
      {2, 0x00554433, 0x4433},  // one byte missing
      {4, 0x00000055, 0x0055},  // only the first byte present
      {5, 0, 0},
      {1000, 0, 0},
      {kNotFound, 0, 0},  // offset + k would wrap
      {kNotFound - 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(ReadLE32(b, c.offset), c.le32);
    EXPECT_EQ(ReadLE16(b, c.offset), c.le16);
  }
  EXPECT_EQ(ReadLE32(Bytes{}, 0), 0u);
  EXPECT_EQ(ReadLE16(Bytes{0xFE}, 0), 0x00FE);
}

TEST(ByteFields, WritersAndTheirInverses) {
  EXPECT_EQ(LE32Bytes(0x01000100), (Bytes{0x00, 0x01, 0x00, 0x01}));
  EXPECT_EQ(LE32Bytes(1036), (Bytes{0x0C, 0x04, 0x00, 0x00}));
  EXPECT_EQ(BE32Bytes(0x0EF10100), (Bytes{0x0E, 0xF1, 0x01, 0x00}));
  EXPECT_EQ(LE16Bytes(0xABCD), (Bytes{0xCD, 0xAB}));
  for (const std::uint32_t v : {0u, 1u, 0x80u, 0xFFu, 0x8000u, 0x12345678u, 0xFFFFFFFFu}) {
    EXPECT_EQ(ReadLE32(LE32Bytes(v), 0), v);
    EXPECT_EQ(ReadLE16(LE16Bytes(static_cast<std::uint16_t>(v)), 0), static_cast<std::uint16_t>(v));
  }
}

TEST(ByteFields, AppendBytesAndText) {
  Bytes b{0x01};
  Append(b, Bytes{0x02, 0x03});
  Append(b, std::string_view("DNE"));
  Append(b, Bytes{});
  EXPECT_EQ(b, (Bytes{0x01, 0x02, 0x03, 'D', 'N', 'E'}));
}

// Each case runs on both searches: the one FindTag makes on this processor
// and the portable one.
class FindTagTest : public ::testing::TestWithParam<TagScan> {
 protected:
  std::size_t Find(const std::uint8_t* data, std::size_t size) const {
    return FindTagUsing(GetParam(), data, size, kTag);
  }
  std::size_t Find(const Bytes& bytes, std::size_t from = 0) const {
    if (from >= bytes.size()) return kNotFound;
    const std::size_t found = Find(bytes.data() + from, bytes.size() - from);
    return found == kNotFound ? kNotFound : from + found;
  }
};

// Every buffer is its own allocation ending exactly at its last byte, so a
// read past the end is caught by the address sanitizer; the start offset
// inside the allocation varies the alignment. The sizes pass the widest
// step of the search (128 starts) and its tails.
TEST_P(FindTagTest, TagAtEveryOffsetAndAlignment) {
  for (std::size_t lead = 0; lead < 16; ++lead) {
    for (std::size_t size = 0; size <= 170; ++size) {
      for (std::size_t at = 0; at + 4 <= size; ++at) {
        Bytes buffer(lead + size, 0x01);  // the tag's first byte everywhere
        std::memcpy(buffer.data() + lead + at, kTag.data(), 4);
        SCOPED_TRACE(testing::Message() << "lead " << lead << " size " << size << " at " << at);
        ASSERT_EQ(Find(buffer.data() + lead, size), at);
      }
      Bytes empty(lead + size, 0x01);
      ASSERT_EQ(Find(empty.data() + lead, size), kNotFound);
    }
  }
}

TEST_P(FindTagTest, TagCutByTheEndIsNotFound) {
  for (std::size_t size = 0; size <= 300; ++size) {
    for (std::size_t kept = 1; kept <= 3 && kept <= size; ++kept) {
      Bytes buffer(size, 0x58);
      std::memcpy(buffer.data() + size - kept, kTag.data(), kept);
      ASSERT_EQ(Find(buffer), kNotFound) << size << " " << kept;
    }
  }
}

TEST_P(FindTagTest, FirstOccurrenceAmongNearMisses) {
  // Many starts that pass the two-byte filter but fail later, so candidate
  // checking and the hand-over to the tail are exercised at every length.
  std::mt19937 rng(1);
  const std::uint8_t alphabet[] = {0x01, 'X', 'F', 'G', 0x00};
  for (int round = 0; round < 3000; ++round) {
    const std::size_t size = rng() % 300;
    Bytes buffer(size);
    for (auto& b : buffer) b = alphabet[rng() % 5];
    const std::size_t from = size == 0 ? 0 : rng() % (size + 2);
    const std::size_t expected =
        from >= size ? kNotFound : NaiveFind(buffer.data() + from, size - from, kTag);
    ASSERT_EQ(Find(buffer, from), expected == kNotFound ? kNotFound : from + expected)
        << "round " << round;
  }
}

TEST_P(FindTagTest, LargeBufferWithTagAtTheVeryEnd) {
  Bytes buffer(1 << 20, 0x01);
  for (std::size_t i = 1; i < buffer.size(); i += 2) buffer[i] = 'X';  // 01 58 01 58 ...
  std::memcpy(buffer.data() + buffer.size() - 4, kTag.data(), 4);
  EXPECT_EQ(Find(buffer), buffer.size() - 4);
  EXPECT_EQ(Find(buffer, buffer.size() - 4), buffer.size() - 4);
  EXPECT_EQ(Find(buffer, buffer.size() - 3), kNotFound);
  EXPECT_EQ(Find(nullptr, 0), kNotFound);
}

INSTANTIATE_TEST_SUITE_P(Searches, FindTagTest, ::testing::Values(TagScan::Fastest, TagScan::Portable),
                         [](const auto& info) {
                           return std::string(info.param == TagScan::Fastest ? "Fastest" : "Portable");
                         });

}  // namespace
}  // namespace velmorant
