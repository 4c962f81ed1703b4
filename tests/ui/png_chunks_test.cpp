// What of a PNG reaches Qt's decoder: the chunks the picture needs, in
// their order; the pixels read are those of the whole file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/png_builder.h"
#include "temp_folder.h"
#include "ui/file_system.h"
#include "ui/picture.h"
#include "ui/png_chunks.h"

namespace ui {
namespace {

namespace pb = velmorant::png_builder;

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The types of the chunks of a PNG, in order; "?" for bytes that are none.
std::vector<std::string> ChunkTypes(const Bytes& png) {
  std::vector<std::string> types;
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::size_t length = pb::BE32(&png[at]);
    types.emplace_back(png.begin() + static_cast<std::ptrdiff_t>(at + 4), png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    at += 12 + length;
  }
  if (at != png.size()) types.push_back("?");
  return types;
}

// A 2 x 1 palette picture: red and half-transparent blue.
Bytes PaletteRows() { return {0, 0x01}; }  // filter none, indices 0 and 1 at 4 bits
Bytes Plte() { return pb::Chunk("PLTE", {255, 0, 0, 0, 0, 255}); }
Bytes Trns() { return pb::Chunk("tRNS", {255, 128}); }

// Every kind of chunk that carries nothing of the pixels we read, some of
// them compressed, between the picture's own.
Bytes Ancillary() {
  return Join({pb::Chunk("gAMA", {0, 0, 0xB1, 0x8F}), pb::Chunk("tEXt", Join({Text("Comment"), Bytes{0}, Text("hello")})),
               pb::Chunk("zTXt", Join({Text("Comment"), Bytes{0, 0}, pb::Deflated(Bytes(100000, 'x'))})),
               pb::Chunk("iTXt", Join({Text("XML"), Bytes{0, 1, 0, 0, 0}, pb::Deflated(Bytes(1000, 'y'))})),
               pb::Chunk("pHYs", Bytes(9, 1)), pb::Chunk("vpAg", Bytes(9, 0))});
}

Bytes PaletteHeader() { return pb::Chunk("IHDR", pb::Header(2, 1, 4, 3)); }

Bytes PalettePng(const Bytes& extra) {
  const Bytes idat = pb::Chunk("IDAT", pb::Deflated(PaletteRows()));
  return Join({pb::Signature(), PaletteHeader(), extra, Plte(), extra, Trns(), extra, idat, extra,
               pb::Chunk("IEND", {}), extra});
}

TEST(PngChunks, OnlyThePicturesChunksAreKeptInTheirOrder) {
  const Bytes kept = KeepPictureChunks(PalettePng(Ancillary()));
  EXPECT_EQ(ChunkTypes(kept), (std::vector<std::string>{"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}));
  EXPECT_EQ(kept, PalettePng({}));
}

TEST(PngChunks, NoPngGoesOnAsItIsAndAChunkCutShortEndsIt) {
  const Bytes not_png = Text("GIF89a and more");
  EXPECT_EQ(KeepPictureChunks(not_png), not_png);
  // A length past the end (found by the fuzz target: the decoder allocated
  // the 1.3 GB it claimed before reading) ends the PNG before that chunk.
  const Bytes lying = Join({pb::Signature(), PaletteHeader(), Bytes{0x4E, 0x53, 0, 0x0A, 't', 'E', 'X', 't', 1, 2}});
  EXPECT_EQ(KeepPictureChunks(lying), Join({pb::Signature(), PaletteHeader()}));
  const Bytes cut_idat = Join({pb::Signature(), PaletteHeader(), Plte(), Bytes{0, 0, 0, 9, 'I', 'D', 'A', 'T', 1}});
  EXPECT_EQ(KeepPictureChunks(cut_idat), Join({pb::Signature(), PaletteHeader(), Plte()}));
}

TEST(PngChunks, IconsPngImagesAreCutAndTheirDirectoryFollows) {
  const Bytes png = PalettePng(Ancillary());
  const Bytes other = {1, 2, 3, 4, 5};  // a bitmap image, as far as this goes
  const Bytes icon = pb::Icon({png, other});
  const Bytes kept = KeepIconPictureChunks(icon);
  EXPECT_EQ(kept, pb::Icon({PalettePng({}), other}));
  // An image outside the file is left out of the directory.
  Bytes outside = icon;
  outside[6 + 16 + 12] = 0xFF;
  outside[6 + 16 + 15] = 0x7F;
  EXPECT_EQ(KeepIconPictureChunks(outside), pb::Icon({PalettePng({})}));
  EXPECT_EQ(KeepIconPictureChunks(Text("no icon")), Text("no icon"));
}

TEST(PngChunks, PicturesReadTheSameWithAndWithoutTheirOtherChunks) {
  ui_test::TempFolder dir;
  WriteWholeFile(dir / "plain.png", PalettePng({}));
  WriteWholeFile(dir / "chunky.png", PalettePng(Ancillary()));
  WriteWholeFile(dir / "chunky.ico", pb::Icon({PalettePng(Ancillary())}));
  const Picture plain = LoadPictureFile(dir / "plain.png");
  ASSERT_EQ(plain.bitmap.Width(), 2);
  EXPECT_EQ(plain.bitmap.Pixel(0, 0), Rgb(255, 0, 0));
  EXPECT_EQ(plain.alpha, (std::vector<std::uint8_t>{255, 128}));
  EXPECT_EQ(LoadPictureFile(dir / "chunky.png"), plain);
  EXPECT_EQ(PictureFromPng(PalettePng(Ancillary())), plain);
  EXPECT_EQ(LoadPictureFile(dir / "chunky.ico").bitmap, plain.bitmap);
}

}  // namespace
}  // namespace ui
