#pragma once
// What the open command finds in a file, as one JSON object, and the same as
// readable text.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/headless_editor.h"

namespace velmorant::cli {

// "0x" and 8 upper-case hexadecimal digits.
std::string Hex32(std::uint32_t value);

// `editor` has just run its open command on `file`.
nlohmann::json Describe(const OpenedFile& file, HeadlessEditor& editor);
std::string DescribeAsText(const nlohmann::json& facts);

// One line of JSON; bytes that are not UTF-8 (in a path) become U+FFFD.
std::string JsonLine(const nlohmann::json& value);

}  // namespace velmorant::cli
