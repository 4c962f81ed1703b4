#pragma once
// The colour work of a picture import, without the window: which of the
// picture's colours join the palette, and the palette index of each pixel.
// Work and memory grow with the pixels, never with the pixels times the
// colours: a colour is looked up in tables of all 2^24 colours, and the
// nearest palette colour of a colour the palette lacks is searched once.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ui/colour.h"

namespace velmorant {

// A byte and a mark for each of the 2^24 colours. Its pages of 4096 colours
// are made on first use, so a small picture costs a few kilobytes and the
// largest at most 18 MiB. A page holds a cube of 16 x 16 x 16 colours, red
// running fastest inside it: the colours near one colour, which a picture's
// pixels and a dither ask for one after another, lie on few pages.
class ColourTable {
 public:
  ColourTable();
  ~ColourTable();
  bool Has(ui::Colour c) const;
  std::uint8_t Value(ui::Colour c) const;  // 0 for a colour without a mark
  // Has and Value in one look: false for a colour without a mark.
  bool Find(ui::Colour c, std::uint8_t& value) const {
    return Find(static_cast<std::uint8_t>(ui::RedOf(c)), static_cast<std::uint8_t>(ui::GreenOf(c)),
                static_cast<std::uint8_t>(ui::BlueOf(c)), value);
  }
  // The same for a colour as its channels.
  bool Find(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& value) const {
    const Place place = PlaceOf(red, green, blue);
    const Page* page = pages_[place.page].get();
    if (page == nullptr || (page->marks[place.at / 64] >> (place.at % 64) & 1) == 0) return false;
    value = page->values[place.at];
    return true;
  }
  void Set(ui::Colour c, std::uint8_t value = 0);
  void Clear(ui::Colour c);

 private:
  static constexpr std::size_t kPageSize = 4096;
  struct Page {
    std::array<std::uint64_t, kPageSize / 64> marks{};
    std::array<std::uint8_t, kPageSize> values{};
  };
  struct Place {
    std::size_t page, at;
  };
  static Place PlaceOf(std::size_t red, std::size_t green, std::size_t blue) {
    return {(red >> 4) | (green >> 4) << 4 | (blue >> 4) << 8, (red & 0xF) | (green & 0xF) << 4 | (blue & 0xF) << 8};
  }
  static Place PlaceOf(ui::Colour c) { return PlaceOf(ui::RedOf(c), ui::GreenOf(c), ui::BlueOf(c)); }

  std::vector<std::unique_ptr<Page>> pages_;
};

// How far apart two colours look: the "redmean" weighting of the squared
// red, green and blue differences, in integers.
std::int64_t ColourDistance(ui::Colour a, ui::Colour b);

// The palette index for any colour: the first entry of exactly that colour,
// else (when the stored entries are given) the first entry the colour would
// be stored as, else the entry that looks nearest (ties to the lower
// index). Transparent entries are left out of the nearest search while any
// other entry is there: a visible colour should not vanish. Each answer is
// kept.
class PaletteMatcher {
 public:
  // `never_transparent`: the entries marked transparent are never answered,
  // not even for their own colour (unless every entry is marked).
  PaletteMatcher(const std::array<ui::Colour, 256>& palette, const std::array<bool, 256>& transparent,
                 const std::array<std::uint32_t, 256>* entries = nullptr, bool never_transparent = false);
  ~PaletteMatcher();
  // Inline, as is the table's look-up: a dithered pixel waits on the
  // answer for the pixel before it.
  std::uint8_t IndexOf(ui::Colour c) {
    return IndexOf(static_cast<std::uint8_t>(ui::RedOf(c)), static_cast<std::uint8_t>(ui::GreenOf(c)),
                   static_cast<std::uint8_t>(ui::BlueOf(c)));
  }
  std::uint8_t IndexOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    std::uint8_t known = 0;
    return known_.Find(red, green, blue, known) ? known : Learn(ui::Rgb(red, green, blue));
  }
  // The nearest entry by a search of every usable entry, for one colour.
  std::uint8_t NearestBySearch(ui::Colour c) const;
  ui::Colour ColourOf(std::uint8_t index) const { return palette_[index]; }

 private:
  // The answer for a colour not asked before, then kept.
  std::uint8_t Learn(ui::Colour c);
  std::uint8_t Nearest(ui::Colour c);
  const std::vector<std::uint8_t>& Candidates(std::size_t cell);

  std::array<ui::Colour, 256> palette_;
  std::vector<std::uint8_t> usable_;  // the entries a nearest search considers
  ColourTable known_;
  // By the Y, Cb and Cr bytes of each entry: its first index.
  std::optional<ColourTable> stored_;
  // Per cube of 8 x 8 x 8 colours, made when a colour inside it is first
  // searched: the entries that can be nearest to some colour of it. The
  // cubes come in 32 slices of 1024, each made on first use.
  struct CellSlice;
  std::vector<std::unique_ptr<CellSlice>> slices_;
  // The cell searched last and its candidates (they stay where they are).
  std::size_t last_cell_ = static_cast<std::size_t>(-1);
  const std::vector<std::uint8_t>* last_candidates_ = nullptr;
};

// What a colour merge did to the palette.
struct ColourMerge {
  std::vector<std::pair<int, ui::Colour>> added;  // slot and its new colour, in order
  int top = 0;                                    // the first free slot after it
  bool full = false;                              // a colour found no free slot
  std::size_t missing = 0;                        // colours the palette still lacks
};

// The picture's colours (pixels of alpha 0 left out; `alpha` empty when all
// are opaque) that the palette lacks take the slots from `top` on, in the
// order of the pixels. A slot that takes a colour gives up its old one.
// With the stored entries given, a colour some entry would store it as is
// not lacking, and a slot takes the entry of its colour (keeping its alpha
// byte) and shows the colour that entry gives; `added` holds the colours
// asked for.
ColourMerge MergeColours(std::array<ui::Colour, 256>& palette, int top, std::span<const ui::Colour> pixels,
                         std::span<const std::uint8_t> alpha, std::array<std::uint32_t, 256>* entries = nullptr);

// The palette index of every pixel, rows of `stride` bytes (the pad bytes
// 0): pixels of alpha 0 take `transparent_index`, the others their colour's
// index by the matcher.
std::vector<std::uint8_t> CodePixels(PaletteMatcher& matcher, std::span<const ui::Colour> pixels,
                                     std::span<const std::uint8_t> alpha, int width, int height, std::size_t stride,
                                     std::uint8_t transparent_index);

// How a picture's colours are brought to the palette's: each pixel to its
// nearest colour, or with the error of that spread over the pixels to the
// right and below (Floyd–Steinberg), or with a 4 x 4 threshold pattern
// added first (ordered, Bayer).
enum class Dither { None, FloydSteinberg, Bayer4 };
// "none", "floyd-steinberg", "bayer4".
const char* DitherName(Dither method);
std::optional<Dither> DitherNamed(std::string_view name);

// CodePixels with dithering: pixels of alpha 0 take `transparent_index`,
// the others the entries the matcher answers for their colours with the
// dither's offset or carried error; the error is measured against the
// matcher's colours. Give a matcher that never answers the transparent
// index for an opaque pixel.
std::vector<std::uint8_t> DitherPixels(PaletteMatcher& matcher, Dither method, std::span<const ui::Colour> pixels,
                                       std::span<const std::uint8_t> alpha, int width, int height, std::size_t stride,
                                       std::uint8_t transparent_index);

}  // namespace velmorant
