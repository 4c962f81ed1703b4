#pragma once
// What the open command finds in a file: the facts, as one JSON object and
// as readable text.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/headless_editor.h"

namespace velmorant::cli {

// "0x" and 8 upper-case hexadecimal digits.
std::string Hex32(std::uint32_t value);

struct PaletteFacts {
  int top = 0;
  long same_colours = 0;
  std::array<std::uint32_t, 256> entries{};
  std::array<std::uint32_t, 256> display{};
};

struct GraphicFacts {
  std::uint32_t id = 0;
  unsigned width = 0;
  unsigned height = 0;
  unsigned row_pad = 0;
  std::uint32_t pixel_size = 0;
  std::uint32_t encoded_size = 0;
  bool decoded_ok = false;
  std::string pixels_sha256;
};

struct FileFacts {
  const OpenedFile* file = nullptr;
  bool block = false;  // a firmware image or a block: the header and CRC are facts
  std::optional<std::size_t> script_size;
  std::optional<PaletteFacts> palette;
  std::vector<GraphicFacts> graphics;
  std::optional<unsigned> table_entries;
  std::optional<BlockBudget> budget;
};

// `editor` has just run its open command on `file`, which must outlive the
// facts.
FileFacts Describe(const OpenedFile& file, HeadlessEditor& editor);
nlohmann::json DescribeAsJson(const FileFacts& facts);
std::string DescribeAsText(const FileFacts& facts);

// One line of JSON; bytes that are not UTF-8 (in a path) become U+FFFD.
std::string JsonLine(const nlohmann::json& value);

}  // namespace velmorant::cli
