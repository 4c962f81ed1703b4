#include "block/gui_block.h"

#include <algorithm>

#include "block/crc32_mpeg2.h"
#include "script/chunks.h"

namespace velmorant {
namespace {

constexpr std::size_t kNameOffset = 16;
constexpr std::size_t kVersionOffset = 32;
constexpr std::size_t kDateOffset = 48;
constexpr std::size_t kFieldsSize = kGuiHeaderSize - kNameOffset;  // 112

// The byte at `at` of a block that holds `length` bytes, 0 past its end.
std::uint8_t ByteOr0(const std::uint8_t* block, std::size_t length, std::size_t at) {
  return at < length ? block[at] : 0;
}

// A field's text runs to the first zero byte at or after its start, and on
// through the following fields up to the block's end when there is none.
std::string FieldText(const std::uint8_t* block, std::size_t length, std::size_t start) {
  if (start >= length) return {};
  const std::uint8_t* first = block + start;
  const std::uint8_t* end = block + length;
  const std::uint8_t* zero = std::find(first, end, std::uint8_t{0});
  return std::string(first, zero);
}

Bytes PayloadOf(const std::uint8_t* block, std::size_t length, std::uint16_t size) {
  if (size <= kFieldsSize || length <= kGuiHeaderSize) return {};
  const std::size_t count = std::min<std::size_t>(size - kFieldsSize, length - kGuiHeaderSize);
  return Bytes(block + kGuiHeaderSize, block + kGuiHeaderSize + count);
}

// A 16-byte text field: the text, a zero byte, FF up to the field's end.
void AppendField(Bytes& to, std::string_view text) {
  Append(to, text);
  to.push_back(0);
  to.resize(to.size() + (16 - text.size() - 1), 0xFF);
}

Bytes Fields() {
  Bytes fields;
  fields.reserve(kFieldsSize);
  AppendField(fields, "Velmorant");
  AppendField(fields, "0.0.0");
  AppendField(fields, "2007-07-09");
  fields.resize(kFieldsSize, 0xFF);
  return fields;
}

}  // namespace

std::size_t FindGuiSignature(const Bytes& file) { return FindTag(file, kGuiSignature); }

GuiBlockView ReadGuiBlock(const Bytes& file, std::size_t offset) {
  GuiBlockView view;
  if (offset >= file.size()) return view;
  const std::uint8_t* block = file.data() + offset;
  const std::size_t length = file.size() - offset;
  view.size = static_cast<std::uint16_t>(ByteOr0(block, length, 6) << 8 | ByteOr0(block, length, 7));
  view.name = FieldText(block, length, kNameOffset);
  view.version = FieldText(block, length, kVersionOffset);
  view.date = FieldText(block, length, kDateOffset);
  view.payload = PayloadOf(block, length, view.size);
  return view;
}

bool IsPlainScript(const Bytes& payload) { return FindTag(payload, kTmsTag) != kNotFound; }

Bytes BuildGuiBlock(const Bytes& payload) {
  Bytes body = Fields();
  Append(body, payload);
  Bytes block;
  block.reserve(std::max(kGuiSlotSize, kNameOffset + body.size()));
  block.assign(kGuiSignature.begin(), kGuiSignature.end());
  Append(block, BE32Bytes(static_cast<std::uint32_t>(body.size())));
  Append(block, BE32Bytes(static_cast<std::uint32_t>(kGuiSlotSize)));
  Append(block, BE32Bytes(Crc32Mpeg2(body)));
  Append(block, body);
  if (block.size() < kGuiSlotSize) block.resize(kGuiSlotSize, 0);
  return block;
}

}  // namespace velmorant
