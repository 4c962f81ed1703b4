/*
 * Checks Deflate, DeflatedSize and Inflate against zlib and against each other. The first two
 * tests run over Samples, comparing with a plain compress2 call and then taking the round trip.
 * Later tests add bytes to a stream, cap its output or damage it. ZerosStream calls zlib directly,
 * so the default limit is tested without Deflate.
 */
#include "block/zlib_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant {
namespace {

using namespace std::literals;

// Taking a string_view lets a literal with the sv suffix keep its NUL bytes: the preset dictionary
// case below is 8 bytes, where a plain literal would end after 2.
Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Something like a script: a header, runs of one byte and stretches of noise.
Bytes ScriptLike(std::size_t size, std::uint32_t seed) {
  // With a fixed seed mt19937 gives the same numbers everywhere, so adding or reordering a draw in
  // the loop changes the bytes the tests work on.
  std::mt19937 random(seed);
  Bytes bytes = Text("\x01TMS"sv);
  while (bytes.size() < size) {
    const std::size_t run = 1 + random() % 40;
    const std::uint8_t value = static_cast<std::uint8_t>(random());
    const bool noise = random() % 3 == 0;
    for (std::size_t i = 0; i < run && bytes.size() < size; ++i) {
      bytes.push_back(noise ? static_cast<std::uint8_t>(random()) : value);
    }
  }
  return bytes;
}

Bytes Compress2Fastest(const Bytes& data) {
  Bytes out(compressBound(data.size()));
  uLongf length = out.size();
  EXPECT_EQ(compress2(out.data(), &length, data.data(), data.size(), 1), Z_OK);
  out.resize(length);
  return out;
}

// Many bytes of zeros deflated piece by piece, without holding them all.
Bytes ZerosStream(std::size_t count) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, MAX_WBITS, 9, Z_RLE), Z_OK);
  const Bytes zeros(1 << 20, 0);
  Bytes out;
  Bytes chunk(1 << 16);
  int flush = Z_NO_FLUSH;
  while (flush != Z_FINISH) {
    const std::size_t part = std::min(count, zeros.size());
    count -= part;
    // The last part goes in together with Z_FINISH: a count of 2 MiB + 1 gives parts of 1 MiB, 1
    // MiB and 1 byte, and only the third finishes the stream.
    flush = count == 0 ? Z_FINISH : Z_NO_FLUSH;
    zs.next_in = const_cast<Bytef*>(zeros.data());
    zs.avail_in = static_cast<uInt>(part);
    // A full chunk may mean that deflate holds more output, so it is called again until it leaves
    // room to spare.
    do {
      zs.next_out = chunk.data();
      zs.avail_out = static_cast<uInt>(chunk.size());
      deflate(&zs, flush);
      out.insert(out.end(), chunk.data(), zs.next_out);
    } while (zs.avail_out == 0);
  }
  deflateEnd(&zs);
  return out;
}

std::vector<Bytes> Samples() {
  return {{}, Text("a"), Text("\x01TMS"sv), ScriptLike(200 * 1024, 1), Bytes(1 << 20, 0)};
}

TEST(Deflate, GivesTheBytesOfCompress2AtTheFastestLevel) {
  for (const Bytes& data : Samples()) {
    EXPECT_EQ(Deflate(data), Compress2Fastest(data)) << data.size() << " bytes";
    // The 1 MiB of zeros passes many times through DeflatedSize's small buffer.
    EXPECT_EQ(DeflatedSize(data), Compress2Fastest(data).size()) << data.size() << " bytes";
  }
}

// The large runs of zeros make the output buffer grow many times over.
TEST(Inflate, GivesBackWhatDeflateTook) {
  for (const Bytes& data : Samples()) {
    EXPECT_EQ(Inflate(Deflate(data)), data) << data.size() << " bytes";
  }
}

TEST(Inflate, IgnoresBytesAfterTheStreamsEnd) {
  const Bytes script = ScriptLike(5000, 2);
  Bytes stream = Deflate(script);
  stream.insert(stream.end(), {0x00, 0xFF, 0x78, 0x9C});
  EXPECT_EQ(Inflate(stream), script);
}

TEST(Inflate, StopsAtTheLimit) {
  const Bytes script = ScriptLike(1000, 3);
  const Bytes stream = Deflate(script);
  // The limit itself is allowed: 1000 bytes pass at 1000 and fail at 999.
  EXPECT_EQ(Inflate(stream, 1000), script);
  try {
    Inflate(stream, 999);
    FAIL() << "inflated past the limit";
  } catch (const ZlibError& e) {
    EXPECT_STREQ(e.what(),
                 "The script inflates to more than 999 bytes; the file is not a valid GUI block.");
  }
}

// A payload that fits the slot but would fill memory.
TEST(Inflate, RefusesAPayloadThatInflatesPastTheDefaultLimit) {
  const Bytes bomb = ZerosStream(kMaxInflatedSize + 1);
  // Deflate packs at most 258 bytes into 2 bits, about 1032 to 1, so these 64 MiB take roughly
  // 65,030 bytes and the margin is small.
  ASSERT_LT(bomb.size(), 65408u);
  try {
    Inflate(bomb);
    FAIL() << "inflated past the limit";
  } catch (const ZlibError& e) {
    EXPECT_STREQ(e.what(),
                 "The script inflates to more than 64 MiB; the file is not a valid GUI block.");
  }
}

TEST(Inflate, ReportsDamagedStreamsWithZlibsText) {
  const Bytes stream = Deflate(ScriptLike(5000, 4));
  Bytes bad_check = stream;
  // The stream ends with its Adler-32, so this flips one bit of the check and leaves the deflate
  // data whole.
  bad_check.back() ^= 0x01;
  struct Case {
    std::string what;
    Bytes stream;
    std::string message;
  };
  const Case cases[] = {
      {"plain script, no zlib header", Text("\x01TMS plain"sv), "data error"},
      {"wrong Adler-32", bad_check, "data error"},
      {"cut in the deflate data", Bytes(stream.begin(), stream.begin() + stream.size() / 2),
       "buffer error"},
      {"cut in the Adler-32", Bytes(stream.begin(), stream.end() - 2), "buffer error"},
      {"header only", Bytes(stream.begin(), stream.begin() + 2), "buffer error"},
      {"empty", {}, "buffer error"},
      // FDICT set in the header, dictionary id 1.
      {"asks for a preset dictionary", Text("\x78\x20\x00\x00\x00\x01\x03\x00"sv),
       "The compressed script needs a preset dictionary, which this program does not have."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes exact(c.stream.begin(), c.stream.end());
    try {
      Inflate(exact);
      // FAIL would return from the test here and skip the remaining rows.
      ADD_FAILURE() << "inflated without an error";
    } catch (const ZlibError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace velmorant
