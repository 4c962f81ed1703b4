#include "workbench/colour_match.h"

#include <algorithm>
#include <limits>

#include "script/colour.h"

namespace velmorant {
namespace {

// Cells of 8 values of each channel: 32 x 32 x 32 of them.
constexpr unsigned kCellBits = 3;
constexpr std::size_t kCells = std::size_t{1} << (3 * (8 - kCellBits));

std::size_t CellOf(ui::Colour c) {
  constexpr unsigned side = 8 - kCellBits;
  return (ui::RedOf(c) >> kCellBits) | (ui::GreenOf(c) >> kCellBits) << side |
         (ui::BlueOf(c) >> kCellBits) << (2 * side);
}

// The least and the most |x - v| for x in [low, high].
std::int64_t LeastApart(int low, int high, int v) { return v < low ? low - v : v > high ? v - high : 0; }
std::int64_t MostApart(int low, int high, int v) { return std::max(v - low, high - v); }

constexpr std::size_t kSliceCells = 1024;

bool IsTransparentPixel(std::span<const std::uint8_t> alpha, std::size_t i) { return i < alpha.size() && alpha[i] == 0; }

}  // namespace

ColourTable::ColourTable() : pages_((std::size_t{1} << 24) / kPageSize) {}
ColourTable::~ColourTable() = default;

bool ColourTable::Has(ui::Colour c) const {
  std::uint8_t value = 0;
  return Find(c, value);
}

std::uint8_t ColourTable::Value(ui::Colour c) const {
  const Place place = PlaceOf(c);
  const Page* page = pages_[place.page].get();
  return page == nullptr ? 0 : page->values[place.at];
}

void ColourTable::Clear(ui::Colour c) {
  const Place place = PlaceOf(c);
  Page* page = pages_[place.page].get();
  if (page == nullptr) return;
  page->marks[place.at / 64] &= ~(std::uint64_t{1} << (place.at % 64));
  page->values[place.at] = 0;
}

void ColourTable::Set(ui::Colour c, std::uint8_t value) {
  const Place place = PlaceOf(c);
  std::unique_ptr<Page>& page = pages_[place.page];
  if (!page) page = std::make_unique<Page>();
  page->marks[place.at / 64] |= std::uint64_t{1} << (place.at % 64);
  page->values[place.at] = value;
}

// (2 + r/256) dR² + 4 dG² + (2 + (255 - r)/256) dB² with r the two reds'
// mean, scaled by 512. It follows the eye much better than plain RGB
// distance at no cost.
std::int64_t ColourDistance(ui::Colour a, ui::Colour b) {
  const std::int64_t red_sum = ui::RedOf(a) + ui::RedOf(b);
  const std::int64_t dr = std::int64_t{ui::RedOf(a)} - ui::RedOf(b);
  const std::int64_t dg = std::int64_t{ui::GreenOf(a)} - ui::GreenOf(b);
  const std::int64_t db = std::int64_t{ui::BlueOf(a)} - ui::BlueOf(b);
  return (1024 + red_sum) * dr * dr + 2048 * dg * dg + (1534 - red_sum) * db * db;
}

struct PaletteMatcher::CellSlice {
  std::array<std::vector<std::uint8_t>, kSliceCells> candidates;
  std::array<bool, kSliceCells> made{};
};

PaletteMatcher::PaletteMatcher(const std::array<ui::Colour, 256>& palette, const std::array<bool, 256>& transparent,
                               const std::array<std::uint32_t, 256>* entries, bool never_transparent)
    : palette_(palette) {
  const bool any_opaque = std::find(transparent.begin(), transparent.end(), false) != transparent.end();
  for (int i = 0; i < 256; ++i)
    if (!any_opaque || !transparent[i]) usable_.push_back(static_cast<std::uint8_t>(i));
  const auto answered = [&](int i) { return !never_transparent || !any_opaque || !transparent[i]; };
  for (int i = 255; i >= 0; --i)
    if (answered(i)) known_.Set(palette[i], static_cast<std::uint8_t>(i));
  if (entries == nullptr) return;
  stored_.emplace();
  for (int i = 255; i >= 0; --i)
    if (answered(i)) stored_->Set(StoredColourOf((*entries)[i]), static_cast<std::uint8_t>(i));
}

PaletteMatcher::~PaletteMatcher() = default;

std::uint8_t PaletteMatcher::Learn(ui::Colour c) {
  const std::uint32_t stored = stored_ ? StoredColourOf(DisplayToEntry(c, 0)) : 0;
  const std::uint8_t index = stored_ && stored_->Has(stored) ? stored_->Value(stored) : Nearest(c);
  known_.Set(c, index);
  return index;
}

std::uint8_t PaletteMatcher::NearestBySearch(ui::Colour c) const {
  std::uint8_t best = usable_.front();
  std::int64_t best_distance = std::numeric_limits<std::int64_t>::max();
  for (const std::uint8_t i : usable_) {
    const std::int64_t d = ColourDistance(c, palette_[i]);
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

// ColourDistance in 32 bits: at most 5116 * 255², well inside them. The
// same values, so the same entry wins.
static std::int32_t Distance32(int r, int g, int b, ui::Colour p) {
  const int pr = static_cast<int>(ui::RedOf(p)), pg = static_cast<int>(ui::GreenOf(p));
  const int pb = static_cast<int>(ui::BlueOf(p));
  const int dr = r - pr, dg = g - pg, db = b - pb;
  return (1024 + r + pr) * dr * dr + 2048 * dg * dg + (1534 - r - pr) * db * db;
}

std::uint8_t PaletteMatcher::Nearest(ui::Colour c) {
  // A dithered picture asks for many colours of one cell in a row: its
  // candidates are kept at hand.
  const std::size_t cell = CellOf(c);
  if (cell != last_cell_) {
    last_candidates_ = &Candidates(cell);
    last_cell_ = cell;
  }
  const int r = static_cast<int>(ui::RedOf(c)), g = static_cast<int>(ui::GreenOf(c));
  const int b = static_cast<int>(ui::BlueOf(c));
  std::uint8_t best = 0;
  std::int32_t best_distance = std::numeric_limits<std::int32_t>::max();
  for (const std::uint8_t i : *last_candidates_) {
    const std::int32_t d = Distance32(r, g, b, palette_[i]);
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

// An entry whose least distance to any colour of the cell exceeds the
// greatest distance of some entry to every colour of it can never be
// nearest, nor tie: it is left out. The others stay in index order, so the
// search over them gives what a search over all would.
const std::vector<std::uint8_t>& PaletteMatcher::Candidates(std::size_t cell) {
  if (slices_.empty()) slices_.resize(kCells / kSliceCells);
  std::unique_ptr<CellSlice>& slice = slices_[cell / kSliceCells];
  if (!slice) slice = std::make_unique<CellSlice>();
  std::vector<std::uint8_t>& candidates = slice->candidates[cell % kSliceCells];
  if (slice->made[cell % kSliceCells]) return candidates;
  constexpr int side = 1 << kCellBits;
  constexpr std::size_t mask = (std::size_t{1} << (8 - kCellBits)) - 1;
  const int r0 = static_cast<int>(cell & mask) * side, r1 = r0 + side - 1;
  const int g0 = static_cast<int>(cell >> (8 - kCellBits) & mask) * side, g1 = g0 + side - 1;
  const int b0 = static_cast<int>(cell >> (2 * (8 - kCellBits)) & mask) * side, b1 = b0 + side - 1;
  std::vector<std::int64_t> least(256);
  std::int64_t bound = std::numeric_limits<std::int64_t>::max();
  for (const std::uint8_t i : usable_) {
    const ui::Colour p = palette_[i];
    const int r = static_cast<int>(ui::RedOf(p)), g = static_cast<int>(ui::GreenOf(p));
    const int b = static_cast<int>(ui::BlueOf(p));
    const std::int64_t dr = LeastApart(r0, r1, r), dg = LeastApart(g0, g1, g), db = LeastApart(b0, b1, b);
    least[i] = (1024 + r0 + r) * dr * dr + 2048 * dg * dg + (1534 - r1 - r) * db * db;
    const std::int64_t mr = MostApart(r0, r1, r), mg = MostApart(g0, g1, g), mb = MostApart(b0, b1, b);
    bound = std::min(bound, (1024 + r1 + r) * mr * mr + 2048 * mg * mg + (1534 - r0 - r) * mb * mb);
  }
  for (const std::uint8_t i : usable_)
    if (least[i] <= bound) candidates.push_back(i);
  slice->made[cell % kSliceCells] = true;
  return candidates;
}

// Slot counts live in `slots` as count - 1 beside the colour's mark, so
// that 256 slots of one colour still count.
static void AddSlot(ColourTable& slots, ui::Colour c) {
  if (slots.Has(c)) {
    slots.Set(c, static_cast<std::uint8_t>(slots.Value(c) + 1));
  } else {
    slots.Set(c, 0);
  }
}

static void DropSlot(ColourTable& slots, ui::Colour c) {
  if (slots.Value(c) == 0) {
    slots.Clear(c);
  } else {
    slots.Set(c, static_cast<std::uint8_t>(slots.Value(c) - 1));
  }
}

ColourMerge MergeColours(std::array<ui::Colour, 256>& palette, int top, std::span<const ui::Colour> pixels,
                         std::span<const std::uint8_t> alpha, std::array<std::uint32_t, 256>* entries) {
  ColourMerge merge;
  ColourTable slots;
  for (const ui::Colour c : palette) AddSlot(slots, c);
  // The Y, Cb and Cr bytes the entries hold, counted as the slots are.
  ColourTable stored;
  if (entries != nullptr)
    for (const std::uint32_t e : *entries) AddSlot(stored, StoredColourOf(e));
  const auto present = [&](ui::Colour c) {
    return slots.Has(c) || (entries != nullptr && stored.Has(StoredColourOf(DisplayToEntry(c, 0))));
  };
  ColourTable seen;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const ui::Colour c = pixels[i];
    if (IsTransparentPixel(alpha, i) || seen.Has(c)) continue;
    seen.Set(c);
    if (present(c)) continue;
    if (top >= 256) {
      merge.full = true;
      continue;
    }
    DropSlot(slots, palette[top]);
    if (entries != nullptr) {
      std::uint32_t& entry = (*entries)[top];
      DropSlot(stored, StoredColourOf(entry));
      entry = DisplayToEntry(c, entry);
      AddSlot(stored, StoredColourOf(entry));
      palette[top] = EntryToDisplay(entry);
    } else {
      palette[top] = c;
    }
    AddSlot(slots, palette[top]);
    merge.added.emplace_back(top, c);
    ++top;
  }
  merge.top = top;
  // A slot that took a colour may have given up one seen before: count
  // what the palette lacks now, each colour once.
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const ui::Colour c = pixels[i];
    if (IsTransparentPixel(alpha, i) || !seen.Has(c) || present(c)) continue;
    ++merge.missing;
    seen.Clear(c);
  }
  return merge;
}

std::vector<std::uint8_t> CodePixels(PaletteMatcher& matcher, std::span<const ui::Colour> pixels,
                                     std::span<const std::uint8_t> alpha, int width, int height, std::size_t stride,
                                     std::uint8_t transparent_index) {
  std::vector<std::uint8_t> coded(stride * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = coded.data() + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      row[x] = IsTransparentPixel(alpha, i) ? transparent_index : matcher.IndexOf(pixels[i]);
    }
  }
  return coded;
}

// ---- dithering ----

const char* DitherName(Dither method) {
  switch (method) {
    case Dither::FloydSteinberg:
      return "floyd-steinberg";
    case Dither::Bayer4:
      return "bayer4";
    case Dither::None:
      break;
  }
  return "none";
}

std::optional<Dither> DitherNamed(std::string_view name) {
  for (const Dither d : {Dither::None, Dither::FloydSteinberg, Dither::Bayer4})
    if (name == DitherName(d)) return d;
  return std::nullopt;
}

namespace {

int ClampChannel(int v) { return std::clamp(v, 0, 255); }

// Adds `offset` (per channel) to a colour, each channel held to 0..255.
ui::Colour Offset(ui::Colour c, int red, int green, int blue) {
  return ui::Rgb(static_cast<unsigned>(ClampChannel(static_cast<int>(ui::RedOf(c)) + red)),
                 static_cast<unsigned>(ClampChannel(static_cast<int>(ui::GreenOf(c)) + green)),
                 static_cast<unsigned>(ClampChannel(static_cast<int>(ui::BlueOf(c)) + blue)));
}

// The classic 4 x 4 threshold pattern: each value 0..15 once, neighbours
// far apart.
constexpr int kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// The pattern's value at (x, y) as an offset of -15..+15 a channel: about
// the steps between the colours of a palette of 256 spread over all
// colours, so that a colour between two entries takes each in proportion.
int BayerOffset(int x, int y) { return 2 * kBayer4[y & 3][x & 3] - 15; }

// Error carried in sixteenths; floor of e / 16 to the nearest, halves up.
int Sixteenths(int e) { return (e + 8) >> 4; }

// Each pixel waits on the one before it (its colour carries that one's
// error), so the loop keeps that wait short: the error to the right stays
// in a register, the channels are never packed into a colour, and the
// palette's channels are at hand apart.
std::vector<std::uint8_t> FloydSteinberg(PaletteMatcher& matcher, std::span<const ui::Colour> pixels,
                                         std::span<const std::uint8_t> alpha, int width, int height,
                                         std::size_t stride, std::uint8_t transparent_index) {
  std::vector<std::uint8_t> coded(stride * static_cast<std::size_t>(height), 0);
  std::array<std::array<int, 3>, 256> palette{};
  for (int i = 0; i < 256; ++i) {
    const ui::Colour c = matcher.ColourOf(static_cast<std::uint8_t>(i));
    palette[i] = {static_cast<int>(ui::RedOf(c)), static_cast<int>(ui::GreenOf(c)), static_cast<int>(ui::BlueOf(c))};
  }
  // The error reaching each pixel of this row from the row above, and of
  // the next row from this one, in sixteenths, three channels each, with a
  // column of room on either side.
  const std::size_t row_cells = 3 * (static_cast<std::size_t>(width) + 2);
  std::vector<int> here(row_cells, 0), below(row_cells, 0);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = coded.data() + static_cast<std::size_t>(y) * stride;
    std::fill(below.begin(), below.end(), 0);
    int carried[3] = {0, 0, 0};  // from the pixel to the left
    for (int x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      if (IsTransparentPixel(alpha, i)) {
        row[x] = transparent_index;
        carried[0] = carried[1] = carried[2] = 0;
        continue;
      }
      const int* e = &here[3 * (static_cast<std::size_t>(x) + 1)];
      const ui::Colour source = pixels[i];
      const int want[3] = {ClampChannel(static_cast<int>(ui::RedOf(source)) + Sixteenths(e[0] + carried[0])),
                           ClampChannel(static_cast<int>(ui::GreenOf(source)) + Sixteenths(e[1] + carried[1])),
                           ClampChannel(static_cast<int>(ui::BlueOf(source)) + Sixteenths(e[2] + carried[2]))};
      const std::uint8_t index = matcher.IndexOf(static_cast<std::uint8_t>(want[0]),
                                                 static_cast<std::uint8_t>(want[1]),
                                                 static_cast<std::uint8_t>(want[2]));
      row[x] = index;
      int* under = &below[3 * (static_cast<std::size_t>(x) + 1)];
      for (int k = 0; k < 3; ++k) {
        const int error = want[k] - palette[index][k];
        carried[k] = 7 * error;
        under[k - 3] += 3 * error;
        under[k] += 5 * error;
        under[k + 3] += error;
      }
    }
    std::swap(here, below);
  }
  return coded;
}

std::vector<std::uint8_t> Bayer(PaletteMatcher& matcher, std::span<const ui::Colour> pixels,
                                std::span<const std::uint8_t> alpha, int width, int height, std::size_t stride,
                                std::uint8_t transparent_index) {
  std::vector<std::uint8_t> coded(stride * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = coded.data() + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      const int offset = BayerOffset(x, y);
      row[x] = IsTransparentPixel(alpha, i) ? transparent_index
                                            : matcher.IndexOf(Offset(pixels[i], offset, offset, offset));
    }
  }
  return coded;
}

}  // namespace

std::vector<std::uint8_t> DitherPixels(PaletteMatcher& matcher, Dither method, std::span<const ui::Colour> pixels,
                                       std::span<const std::uint8_t> alpha, int width, int height, std::size_t stride,
                                       std::uint8_t transparent_index) {
  switch (method) {
    case Dither::FloydSteinberg:
      return FloydSteinberg(matcher, pixels, alpha, width, height, stride, transparent_index);
    case Dither::Bayer4:
      return Bayer(matcher, pixels, alpha, width, height, stride, transparent_index);
    case Dither::None:
      break;
  }
  return CodePixels(matcher, pixels, alpha, width, height, stride, transparent_index);
}

}  // namespace velmorant
