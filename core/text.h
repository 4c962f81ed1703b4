#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace velmorant {

// The length of the valid UTF-8 sequence of `length` bytes that `text`
// starts with; 0 when it is not one (cut short, a wrong continuation byte,
// an overlong form, a surrogate or a code point past U+10FFFF).
inline std::size_t UtfSequenceLength(std::string_view text, std::size_t length) {
  if (length == 0 || text.size() < length) return 0;
  std::uint32_t code = static_cast<unsigned char>(text[0]) & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    if ((c & 0xC0) != 0x80) return 0;
    code = code << 6 | (c & 0x3F);
  }
  const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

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

// Text taken from a file, made safe to quote in a message: every control
// character (C0, DEL and the C1 range, which terminals obey as commands) and
// every byte that is not part of valid UTF-8 is written as \xNN, and a
// backslash as \\. A NUL then no longer cuts the message short.
inline std::string EscapedForMessage(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  const auto escape = [&out](unsigned char b) {
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\\') {
      out += "\\\\";
      ++i;
      continue;
    }
    if (b < 0x80) {
      if (b < 0x20 || b == 0x7F) {
        escape(b);
      } else {
        out += static_cast<char>(b);
      }
      ++i;
      continue;
    }
    const std::size_t length = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    const std::size_t sequence = UtfSequenceLength(text.substr(i), length);
    const bool c1 = sequence == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (sequence == 0 || c1) {
      escape(b);
      ++i;
      continue;
    }
    out.append(text.substr(i, sequence));
    i += sequence;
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

// Text from a file cut to `max` bytes (at a character's start) for a
// message, with "…" and its whole length: a value of megabytes would make a
// message no one can read and a window slow to show it.
inline std::string ShortenedForMessage(std::string_view text, std::size_t max = 200) {
  if (text.size() <= max) return std::string(text);
  std::size_t cut = max;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "… (" + std::to_string(text.size()) + " bytes)";
}

// The last guard before a terminal: control characters (C0 but the line
// feed, DEL, and C1 as UTF-8) written as \xNN, everything else as it is, so
// that text already escaped with EscapedForMessage passes unchanged and a
// file name that reached a message unescaped still cannot command the
// terminal.
inline std::string ControlsEscaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  const auto escape = [&out](unsigned char b) {
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    const bool c1 = b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if ((b < 0x20 && b != '\n') || b == 0x7F) {
      escape(b);
    } else if (c1) {
      escape(b);
      escape(static_cast<unsigned char>(text[++i]));
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

}  // namespace velmorant
