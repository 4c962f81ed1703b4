#pragma once
// The entry editor's fields without a toolkit: one palette entry's stored
// Y, Cb, Cr and alpha bytes, the colour it shows, and a hex text. A colour
// typed as hex or picked snaps to what the entry will store; every change
// is shown at once through `preview`. The Qt dialog and the headless
// backend both work on this model.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/colour.h"

namespace ui {

struct EntryEditorRequest {
  int index = 0;
  std::uint32_t entry = 0;  // Y, Cb, Cr, alpha from the low byte up
  // The colour an entry shows.
  std::function<Colour(std::uint32_t entry)> shown;
  // The entry a colour is stored as (the alpha byte of `previous` kept).
  std::function<std::uint32_t(Colour asked, std::uint32_t previous)> stored;
  // Called with the entry after each change, to show it in the window.
  std::function<void(std::uint32_t entry)> preview;
};

class EntryEditorModel {
 public:
  enum Byte { kY = 0, kCb = 1, kCr = 2, kAlpha = 3 };

  explicit EntryEditorModel(EntryEditorRequest request);
  std::uint32_t Entry() const { return entry_; }
  int Index() const { return request_.index; }
  int ByteOf(Byte which) const { return static_cast<int>(entry_ >> (8 * which) & 0xFF); }
  // The colour the entry shows.
  Colour Shown() const { return request_.shown(entry_); }
  // "#RRGGBB" of the colour shown.
  std::string HexText() const;

  // False (and nothing changes) for a value outside 0..255.
  bool SetByte(Byte which, int value);
  // "#RRGGBB" or "RRGGBB", either case; false (nothing changes) otherwise.
  bool SetHex(std::string_view text);
  // The entry takes the colour's stored form, keeping its alpha byte; a
  // colour the entry already shows changes nothing.
  void SetColour(Colour asked);

  // A hex text as a colour; nothing when it is not one.
  static std::optional<Colour> ParseHex(std::string_view text);

 private:
  void Changed(std::uint32_t entry);
  EntryEditorRequest request_;
  std::uint32_t entry_;
};

}  // namespace ui
