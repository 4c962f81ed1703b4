#pragma once
// The palettes of the samples: which index holds which colour. The artwork
// draws with these indices only, so a second palette gives the same graphics
// another look.
#include <cstdint>

#include "script/chunks.h"
#include "script/colour.h"
#include "tools/make-samples/raster.h"
#include "ui/colour.h"

namespace samples {

inline constexpr std::uint8_t kKey = 0;  // the transparent entry (alpha 0)
inline constexpr std::uint8_t kInk = 1;  // outlines
inline constexpr Ramp kGrey{2, 8};
inline constexpr Ramp kBlue{10, 16};
inline constexpr Ramp kGreen{26, 6};
inline constexpr Ramp kRed{32, 6};
inline constexpr Ramp kAmber{38, 4};
inline constexpr Ramp kCyan{42, 6};
inline constexpr Ramp kScale{48, 32};  // the colour scale of the gradient
// Indices from here to 255 all hold one colour, as unused slots of a real
// palette do; the editor counts the palette up to here.
inline constexpr int kPaletteTop = 80;

// The colours as designed (red, green, blue), before they become entries.
ui::Colour DayDesign(int index);
ui::Colour NightDesign(int index);

// Entries made from a design with the editor's own conversion; every
// colour below kPaletteTop is different from every other once shown.
velmorant::PaletteEntries MakePalette(ui::Colour (*design)(int index));

// The colour the editor shows for an entry.
ui::Colour Shown(velmorant::PaletteEntry entry);

}  // namespace samples
