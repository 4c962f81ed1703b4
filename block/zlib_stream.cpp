#include "block/zlib_stream.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <string>

namespace velmorant {
namespace {

// zlib counts bytes in uInt; longer buffers go to it in parts.
constexpr std::size_t kMaxPart = std::numeric_limits<uInt>::max();
constexpr int kFastest = 1;
constexpr int kDefaultMemLevel = 8;
// Small: the guess is zero-filled, and each page of it written costs a fault.
constexpr std::size_t kFirstOutput = 4 * 1024;

[[noreturn]] void Fail(int code) { throw ZlibError(code, zError(code)); }

std::string LimitText(std::size_t limit) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  if (limit % kMiB == 0) return std::to_string(limit / kMiB) + " MiB";
  return std::to_string(limit) + " bytes";
}

[[noreturn]] void FailOverLimit(std::size_t limit) {
  throw ZlibError("The script inflates to more than " + LimitText(limit) +
                  "; the file is not a valid GUI block.");
}

[[noreturn]] void FailNeedsDictionary() {
  throw ZlibError(
      "The compressed script needs a preset dictionary, which this program does not have.");
}

struct Inflater {
  z_stream zs{};
  Inflater() {
    const int code = inflateInit(&zs);
    if (code != Z_OK) Fail(code);
  }
  ~Inflater() { inflateEnd(&zs); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

struct Deflater {
  z_stream zs{};
  Deflater() {
    const int code =
        deflateInit2(&zs, kFastest, Z_DEFLATED, MAX_WBITS, kDefaultMemLevel, Z_DEFAULT_STRATEGY);
    if (code != Z_OK) Fail(code);
  }
  ~Deflater() { deflateEnd(&zs); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
};

// The input that zlib has not been handed yet.
struct Input {
  const std::uint8_t* next;
  std::size_t left;

  void FeedWhenEmpty(z_stream& zs) {
    if (zs.avail_in != 0 || left == 0) return;
    const std::size_t part = std::min(left, kMaxPart);
    zs.next_in = const_cast<Bytef*>(next);
    zs.avail_in = static_cast<uInt>(part);
    next += part;
    left -= part;
  }
};

// The output grows by doubling from a guess based on the input, but never
// past `limit`.
std::size_t GrownSize(std::size_t current, std::size_t input_size, std::size_t limit) {
  const std::size_t wanted =
      current == 0 ? std::max(kFirstOutput, input_size * 4) : current * 2;
  return std::min(wanted, limit);
}

void CheckInflate(int code) {
  if (code == Z_OK || code == Z_STREAM_END) return;
  if (code == Z_NEED_DICT) FailNeedsDictionary();
  // Z_BUF_ERROR here means the input ended before the stream did.
  Fail(code);
}

}  // namespace

Bytes Inflate(const Bytes& stream, std::size_t limit) {
  Inflater inflater;
  z_stream& zs = inflater.zs;
  Input input{stream.data(), stream.size()};
  Bytes out;
  std::size_t used = 0;
  // Once `out` holds `limit` bytes, zlib writes here instead: any byte that
  // lands here is one too many.
  std::uint8_t beyond = 0;
  for (;;) {
    input.FeedWhenEmpty(zs);
    const bool full = used == limit;
    if (!full && used == out.size()) out.resize(GrownSize(out.size(), stream.size(), limit));
    const std::size_t room = full ? 1 : std::min(out.size() - used, kMaxPart);
    zs.next_out = full ? &beyond : out.data() + used;
    zs.avail_out = static_cast<uInt>(room);
    const int code = inflate(&zs, Z_NO_FLUSH);
    const std::size_t produced = room - zs.avail_out;
    if (full && produced != 0) FailOverLimit(limit);
    used += produced;
    if (code == Z_STREAM_END) break;
    CheckInflate(code);
  }
  out.resize(used);
  return out;
}

Bytes Deflate(const Bytes& data) {
  Deflater deflater;
  z_stream& zs = deflater.zs;
  const std::size_t bound = deflateBound(&zs, data.size());
  if (data.size() > kMaxPart || bound > kMaxPart) {
    throw ZlibError("The script is too large to compress.");
  }
  Bytes out(bound);
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  // With deflateBound's room the whole stream is finished in this one call.
  const int code = deflate(&zs, Z_FINISH);
  if (code != Z_STREAM_END) Fail(code == Z_OK ? Z_BUF_ERROR : code);
  out.resize(zs.total_out);
  return out;
}

std::size_t DeflatedSize(const Bytes& data) {
  Deflater deflater;
  z_stream& zs = deflater.zs;
  if (data.size() > kMaxPart) throw ZlibError("The script is too large to compress.");
  // The stream passes through one small buffer that is written over: only
  // its length is kept.
  std::uint8_t scratch[16 * 1024];
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  std::size_t total = 0;
  for (;;) {
    zs.next_out = scratch;
    zs.avail_out = sizeof scratch;
    const int code = deflate(&zs, Z_FINISH);
    total += sizeof scratch - zs.avail_out;
    if (code == Z_STREAM_END) return total;
    if (code != Z_OK) Fail(code);  // Z_OK: the buffer is full, go on
  }
}

}  // namespace velmorant
