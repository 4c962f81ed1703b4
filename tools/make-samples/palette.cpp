/*
 * Turns palette indices into designed colours and those into the 256 entries of a palette. A ramp
 * index is blended between the colour stops of its ramp; the night design starts from the same
 * ramps and reorders or dims the result. MakePalette takes either design as a function and
 * converts its colours one index at a time.
 */
#include "tools/make-samples/palette.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "script/colour.h"

namespace samples {
namespace {

constexpr ui::Colour kMagenta = ui::Rgb(255, 0, 255);
constexpr ui::Colour kUnusedGrey = ui::Rgb(16, 16, 16);

// Position i of n along straight lines through the stops, in whole numbers.
ui::Colour Blend(std::initializer_list<ui::Colour> stops, int i, int n) {
  const std::vector<ui::Colour> s(stops);
  const int spans = static_cast<int>(s.size()) - 1;
  // Position in thousandths of a span. For i = 3 of n = 8 with two stops it is 3000 / 7 = 428, so
  // red from 52 to 246 gives 135 after rounding.
  const int at = n > 1 ? i * spans * 1000 / (n - 1) : 0;
  // The last position lands on spans * 1000, which would select a span past the end; capped, t
  // becomes 1000 and yields the last stop exactly.
  const int span = std::min(at / 1000, spans - 1);
  const int t = at - span * 1000;
  const auto mix = [t](unsigned a, unsigned b) {
    return static_cast<unsigned>((static_cast<int>(a) * (1000 - t) + static_cast<int>(b) * t + 500) / 1000);
  };
  const ui::Colour a = s[span];
  const ui::Colour b = s[span + 1];
  return ui::Rgb(mix(ui::RedOf(a), ui::RedOf(b)), mix(ui::GreenOf(a), ui::GreenOf(b)),
                 mix(ui::BlueOf(a), ui::BlueOf(b)));
}

bool InRamp(const Ramp& ramp, int index) { return index >= ramp.first && index < ramp.first + ramp.count; }

ui::Colour RampDesign(int index) {
  if (InRamp(kGrey, index))
    return Blend({ui::Rgb(52, 56, 66), ui::Rgb(246, 247, 250)}, index - kGrey.first, kGrey.count);
  if (InRamp(kBlue, index))
    return Blend({ui::Rgb(14, 34, 86), ui::Rgb(44, 110, 214), ui::Rgb(178, 214, 255)}, index - kBlue.first,
                 kBlue.count);
  if (InRamp(kGreen, index))
    return Blend({ui::Rgb(18, 92, 44), ui::Rgb(126, 224, 104)}, index - kGreen.first, kGreen.count);
  if (InRamp(kRed, index)) return Blend({ui::Rgb(122, 22, 26), ui::Rgb(255, 128, 92)}, index - kRed.first, kRed.count);
  if (InRamp(kAmber, index))
    return Blend({ui::Rgb(178, 104, 8), ui::Rgb(255, 222, 96)}, index - kAmber.first, kAmber.count);
  if (InRamp(kCyan, index))
    return Blend({ui::Rgb(8, 88, 112), ui::Rgb(124, 236, 248)}, index - kCyan.first, kCyan.count);
  if (InRamp(kScale, index))
    return Blend({ui::Rgb(58, 22, 120), ui::Rgb(28, 96, 210), ui::Rgb(22, 184, 176), ui::Rgb(130, 212, 58),
                  ui::Rgb(252, 214, 44), ui::Rgb(238, 96, 34)},
                 index - kScale.first, kScale.count);
  return kUnusedGrey;
}

}  // namespace

ui::Colour DayDesign(int index) {
  if (index == kKey) return kMagenta;
  if (index == kInk) return ui::Rgb(24, 26, 36);
  return RampDesign(index);
}

// Warm and dim for use in the dark: greys turn round, blues become amber.
ui::Colour NightDesign(int index) {
  if (index == kKey || index >= kPaletteTop) return DayDesign(index);
  if (index == kInk) return ui::Rgb(8, 6, 4);
  if (InRamp(kGrey, index)) {
    // Counts from the other end of the ramp: index 2 takes the day colour of index 9, and 9 that
    // of 2.
    const ui::Colour grey = RampDesign(kGrey.first + kGrey.count - 1 - (index - kGrey.first));
    return ui::Rgb(ui::RedOf(grey) * 7 / 10, ui::GreenOf(grey) * 6 / 10, ui::BlueOf(grey) / 2);
  }
  const ui::Colour day = RampDesign(index);
  // Red and blue change places before dimming, so the lightest blue (178, 214, 255) becomes (229,
  // 149, 89).
  return ui::Rgb(ui::BlueOf(day) * 9 / 10, ui::GreenOf(day) * 7 / 10, ui::RedOf(day) * 5 / 10);
}

velmorant::PaletteEntries MakePalette(ui::Colour (*design)(int index)) {
  velmorant::PaletteEntries entries{};
  std::set<ui::Colour> shown;
  for (int i = 0; i < 256; ++i) {
    const velmorant::PaletteEntry alpha = i == kKey ? 0u : 0xFF000000u;
    entries[i] = velmorant::DisplayToEntry(design(i), alpha);
    // Compares colours after conversion, so two designs that merge there are caught too. Index
    // kPaletteTop is included to keep the unused grey distinct from the ramps; the later indices
    // repeat it and are exempt.
    if (i <= kPaletteTop && !shown.insert(Shown(entries[i])).second) {
      throw std::logic_error("palette index " + std::to_string(i) + " shows the colour of another index");
    }
  }
  return entries;
}

ui::Colour Shown(velmorant::PaletteEntry entry) { return velmorant::EntryToDisplay(entry); }

}  // namespace samples
