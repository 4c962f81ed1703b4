#include "ui/entry_editor.h"

#include <cstdio>

namespace ui {

EntryEditorModel::EntryEditorModel(EntryEditorRequest request) : request_(std::move(request)), entry_(request_.entry) {}

std::string EntryEditorModel::HexText() const {
  const Colour c = Shown();
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", RedOf(c), GreenOf(c), BlueOf(c));
  return text;
}

bool EntryEditorModel::SetByte(Byte which, int value) {
  if (value < 0 || value > 255) return false;
  const unsigned shift = 8u * static_cast<unsigned>(which);
  Changed((entry_ & ~(0xFFu << shift)) | static_cast<std::uint32_t>(value) << shift);
  return true;
}

bool EntryEditorModel::SetHex(std::string_view text) {
  const std::optional<Colour> colour = ParseHex(text);
  if (!colour) return false;
  SetColour(*colour);
  return true;
}

void EntryEditorModel::SetColour(Colour asked) {
  // Most stored colours show a colour that is stored differently again: the
  // hex field taken a second time (Enter, then the focus leaving it) or the
  // picker confirmed unchanged would move the entry a step each time. A
  // colour the entry already shows keeps the entry.
  if ((asked & 0xFFFFFF) == Shown()) return;
  Changed(request_.stored(asked & 0xFFFFFF, entry_));
}

std::optional<Colour> EntryEditorModel::ParseHex(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<unsigned>(digit);
  }
  return Rgb(value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF);
}

void EntryEditorModel::Changed(std::uint32_t entry) {
  if (entry == entry_) return;
  entry_ = entry;
  if (request_.preview) request_.preview(entry_);
}

}  // namespace ui
