#pragma once
// Whole zlib streams in memory (RFC 1950), through zlib itself.
#include <cstddef>
#include <stdexcept>

#include "core/graphic.h"

namespace velmorant {

// A zlib failure; what() is zlib's own text ("data error", "buffer error",
// ...) or, for what zlib has no text for, ours.
class ZlibError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // zlib's return code when the text is zlib's own short words for it
  // ("data error"); 0 when the text says in full what went wrong.
  ZlibError(int zlib_code, const char* zlib_text) : std::runtime_error(zlib_text), code(zlib_code) {}
  int code = 0;
};

// The most that a payload may inflate to. A 65,408-byte payload can expand to
// about 67 MB; real scripts are far smaller.
inline constexpr std::size_t kMaxInflatedSize = 64u << 20;

// Inflates one complete stream; throws ZlibError when it is damaged, cut
// short, asks for a preset dictionary, or would exceed `limit` bytes.
Bytes Inflate(const Bytes& stream, std::size_t limit = kMaxInflatedSize);

// Deflates at level 1 with zlib's default window and memory level.
Bytes Deflate(const Bytes& data);
// Deflate(data).size(), without keeping the stream.
std::size_t DeflatedSize(const Bytes& data);

}  // namespace velmorant
