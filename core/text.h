#pragma once
#include <cstdint>
#include <string>

namespace velmorant {

// Header texts of a block are single-byte text; the windowing layer takes
// UTF-8. Each byte is read as the Latin-1 character of that code, so every
// byte shows as itself and none is lost.
inline std::string Latin1ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) {
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

// 1048576 as "1,048,576": the figures of the status line.
inline std::string WithThousands(std::uint64_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// "1 pixel", "1,024 pixels".
inline std::string Counted(std::uint64_t count, const char* one, const char* many) {
  return WithThousands(count) + " " + (count == 1 ? one : many);
}

}  // namespace velmorant
