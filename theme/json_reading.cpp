#include "theme/json_reading.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace velmorant {

bool AllHex(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::string EntryText(std::uint32_t entry) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i, entry >>= 4) text[static_cast<std::size_t>(i)] = kDigits[entry & 15];
  return text;
}

// Each value past the first of a list or object follows a comma, each list
// or object opens with a bracket: counting those outside texts bounds the
// values and the nesting without building anything.
std::string JsonShapeProblem(const std::string& text, JsonBounds bounds) {
  // The parser takes a NUL byte for the end of its input, and would read a
  // file with anything after one as the JSON before it.
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
    return "not valid JSON: a NUL byte at byte " + std::to_string(nul + 1);
  int depth = 0;
  std::size_t values = 1;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > bounds.max_depth) return "nests more than " + std::to_string(bounds.max_depth) + " levels deep";
      ++values;
    } else if (c == ']' || c == '}') {
      --depth;
    } else if (c == ',') {
      ++values;
    }
    if (values > bounds.max_values) return "holds more than " + std::to_string(bounds.max_values) + " values";
  }
  return "";
}

std::string ShortParseError(const std::string& what) {
  const std::size_t bracket = what.find("] ");
  std::string message = bracket == std::string::npos ? what : what.substr(bracket + 2);
  constexpr std::string_view kLastRead = "last read: '";
  const std::size_t from = message.find(kLastRead);
  const std::size_t to = message.rfind('\'');
  if (from == std::string::npos || to == std::string::npos || to < from + kLastRead.size()) return message;
  const std::size_t start = from + kLastRead.size();
  return message.substr(0, start) + ShortenedForMessage(message.substr(start, to - start)) + message.substr(to);
}

}  // namespace velmorant
