#pragma once
// Reading the JSON files the program writes and takes back (a theme's
// theme.json, a sprite sheet's .json): the place an error names, the checks
// every field takes, and a parse whose size is bounded before the parser
// builds anything. `Error` is the reader's own exception, constructed from
// (file, place, problem).

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "core/text.h"

namespace velmorant {

// A place in the JSON, as an error names it: "graphics[3].width",
// "frames[3] (Im_ID_7).frame.w".
template <class Error>
struct JsonField {
  const std::string& file;
  std::string path;

  [[noreturn]] void Fail(const std::string& problem) const { throw Error(file, path, problem); }
  JsonField Member(const char* key) const { return {file, path.empty() ? key : path + "." + key}; }
  JsonField Item(std::size_t i) const { return {file, path + "[" + std::to_string(i) + "]"}; }
  JsonField Named(const std::string& name) const { return {file, path + " (" + name + ")"}; }
};

template <class Error>
const nlohmann::json& MemberOf(const nlohmann::json& object, const JsonField<Error>& parent, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) parent.Member(key).Fail("missing");
  return *found;
}

template <class Error>
void RequireObject(const nlohmann::json& value, const JsonField<Error>& field) {
  if (!value.is_object()) field.Fail("must be an object");
}

template <class Error>
std::string TextOf(const nlohmann::json& value, const JsonField<Error>& field) {
  if (!value.is_string()) field.Fail("must be a text");
  return value.get<std::string>();
}

template <class Error>
std::uint64_t WholeNumberOf(const nlohmann::json& value, const JsonField<Error>& field, std::uint64_t max) {
  if (!value.is_number_unsigned() || value.get<std::uint64_t>() > max)
    field.Fail("must be a whole number from 0 to " + std::to_string(max));
  return value.get<std::uint64_t>();
}

bool AllHex(const std::string& text);

// A palette entry as info --json shows it: 8 hexadecimal digits.
template <class Error>
std::uint32_t EntryOf(const nlohmann::json& value, const JsonField<Error>& field) {
  const std::string text = TextOf(value, field);
  if (text.size() != 8 || !AllHex(text))
    field.Fail("must be 8 hexadecimal digits, not \"" + ShortenedForMessage(text) + "\"");
  return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
}

// 64 hexadecimal digits, given back in small letters.
template <class Error>
std::string Sha256Of(const nlohmann::json& value, const JsonField<Error>& field) {
  std::string text = TextOf(value, field);
  if (text.size() != 64 || !AllHex(text)) field.Fail("must be 64 hexadecimal digits");
  for (char& c : text)
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The entry as EntryOf reads it: 8 hexadecimal digits in capitals.
std::string EntryText(std::uint32_t entry);

struct JsonBounds {
  int max_depth;
  std::size_t max_values;
};

// Why a text cannot be parsed within its bounds, or nothing.
std::string JsonShapeProblem(const std::string& text, JsonBounds bounds);

// The parser's message without its "[json.exception...]" prefix, and what
// it quotes (a text of megabytes, maybe) cut to a length a message can show.
std::string ShortParseError(const std::string& what);

// Parses `text` after checking its nesting and number of values in one pass
// over the text: a hostile file is refused before it takes memory.
template <class Error>
nlohmann::json ParseBoundedJson(const std::string& text, const std::string& file, JsonBounds bounds) {
  if (const std::string problem = JsonShapeProblem(text, bounds); !problem.empty()) throw Error(file, "", problem);
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // A syntax error, or a number too large for any type (1e820).
    throw Error(file, "", "not valid JSON: " + ShortParseError(e.what()));
  }
}

}  // namespace velmorant
