// Indexed PNGs: what the writer produces, read back by a reader of our own
// here (chunks by hand, pixels with zlib), and what the loader makes of
// PNG and GIF pictures.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QImage>
#include <map>
#include <stdexcept>

#include "temp_folder.h"
#include "ui/bmp_file.h"
#include "ui/file_system.h"
#include "ui/picture.h"
#include "ui/png_file.h"

namespace ui {
namespace {

// Checks EncodeIndexedPng and SaveIndexedPng with a small PNG decoder kept here, then checks what
// LoadPictureFile makes of PNG, GIF and BMP files. BE32 and Chunks take the file apart, and
// Indices inflates the joined IDAT data and undoes the row filters with Paeth, so Chunks has to
// run before Indices. Sample supplies the picture that the results are compared with. Tests that
// need a file write it into a temporary folder of their own, and no state passes from one test to
// the next.
std::uint32_t BE32(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The chunks of a PNG by type (IDAT joined), after checking the signature.
std::map<std::string, Bytes> Chunks(const Bytes& png) {
  const Bytes signature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (png.size() < 8 || !std::equal(signature.begin(), signature.end(), png.begin()))
    throw std::runtime_error("no PNG signature");
  std::map<std::string, Bytes> chunks;
  // Twelve bytes frame each chunk: length, type and checksum. The checksum is stepped over, not
  // verified.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = BE32(png, at);
    const std::string type(png.begin() + at + 4, png.begin() + at + 8);
    // Tested before the copy below, which would otherwise read beyond the buffer.
    if (at + 12 + length > png.size()) throw std::runtime_error("chunk past the end");
    // Indexing creates the entry, so a chunk without data still gets its key, and a repeated type
    // is appended to the earlier data.
    Bytes& data = chunks[type];
    data.insert(data.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
    at += 12 + length;
  }
  return chunks;
}

// Picks the neighbour nearest to a + b - c; on a tie a wins over b, and b over c. For a = 50, b =
// 60, c = 40 the estimate is 70, the distances are 20, 10 and 30, and b is returned.
int Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The indices of an 8-bit, one-byte-a-pixel image, unfiltered.
Bytes Indices(const Bytes& idat, int width, int height) {
  // Each row is preceded by one filter byte, so a 5 x 3 image inflates to 3 * 6 = 18 bytes.
  Bytes raw(static_cast<std::size_t>(height) * (width + 1));
  uLongf size = raw.size();
  // uncompress sets size to the bytes it wrote, so the second test catches a stream that is valid
  // but too short.
  if (uncompress(raw.data(), &size, idat.data(), idat.size()) != Z_OK || size != raw.size())
    throw std::runtime_error("IDAT does not inflate to the image");
  Bytes out(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t filter = raw[y * (width + 1)];
    for (int x = 0; x < width; ++x) {
      // Neighbours come from the rows already unfiltered, not from raw; those beyond the left or
      // top edge count as 0.
      const int a = x > 0 ? out[y * width + x - 1] : 0;
      const int b = y > 0 ? out[(y - 1) * width + x] : 0;
      const int c = x > 0 && y > 0 ? out[(y - 1) * width + x - 1] : 0;
      // The order is that of PNG's filter types 0 to 4, because the row's filter byte is the
      // index.
      const int predictors[] = {0, a, b, (a + b) / 2, Paeth(a, b, c)};
      // The cast wraps modulo 256, as PNG filtering requires: 250 + 10 gives 4.
      out[y * width + x] = static_cast<std::uint8_t>(raw[y * (width + 1) + 1 + x] + predictors[filter]);
    }
  }
  return out;
}

// Red equals the entry number, so no two colours are alike and a shifted table would show. The
// indices include both ends of the table, 0 and 255, and both transparent entries, 0 and 17.
IndexedPicture Sample() {
  IndexedPicture p;
  p.width = 5;
  p.height = 3;
  for (int i = 0; i < 256; ++i) {
    p.colours[i] = Rgb(i, 255 - i, i / 2);
    p.alpha[i] = 255;
  }
  p.alpha[0] = 0;
  p.alpha[17] = 0;
  p.indices = {0, 1, 2, 255, 17, 17, 17, 17, 17, 17, 200, 3, 3, 3, 0};
  return p;
}

TEST(PngFile, IsEightBitIndexedWithAllColoursAndTheTransparentEntries) {
  const IndexedPicture picture = Sample();
  const std::map<std::string, Bytes> chunks = Chunks(EncodeIndexedPng(picture));
  const Bytes& header = chunks.at("IHDR");
  EXPECT_EQ(BE32(header, 0), 5u);
  EXPECT_EQ(BE32(header, 4), 3u);
  EXPECT_EQ(header[8], 8) << "bit depth";
  EXPECT_EQ(header[9], 3) << "colour type: palette";
  EXPECT_EQ(header[12], 0) << "not interlaced";
  const Bytes& plte = chunks.at("PLTE");
  // Every entry must be written, although the pixels use only seven of them. The assertion also
  // guards the reads in the loop.
  ASSERT_EQ(plte.size(), 3u * 256);
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(Rgb(plte[3 * i], plte[3 * i + 1], plte[3 * i + 2]), picture.colours[i]) << "entry " << i;
  // Entries after the last transparent one may be left out: they are opaque.
  const Bytes& trns = chunks.at("tRNS");
  // Entry 17 is the last transparent one, so entries 0 to 17 need 18 bytes.
  ASSERT_GE(trns.size(), 18u);
  for (std::size_t i = 0; i < trns.size(); ++i) EXPECT_EQ(trns[i], picture.alpha[i]) << "entry " << i;
  EXPECT_EQ(Indices(chunks.at("IDAT"), 5, 3), picture.indices);
}

// Qt writes this one table as a grey picture; its grey values read back as
// the indices over the grey ramp.
TEST(PngFile, GreyRampTableComesBackAsIndices) {
  ui_test::TempFolder temp;
  IndexedPicture picture = Sample();
  // With entry i set to grey level i, a grey sample and an index are the same number, so Indices
  // can read the grey file too.
  for (int i = 0; i < 256; ++i) picture.colours[i] = Rgb(i, i, i);
  picture.alpha.fill(255);
  SaveIndexedPng(picture, temp / "grey.png");
  const std::map<std::string, Bytes> chunks = Chunks(ReadWholeFile(temp / "grey.png"));
  EXPECT_EQ(chunks.at("IHDR")[9], 0) << "colour type: grey";
  EXPECT_EQ(Indices(chunks.at("IDAT"), 5, 3), picture.indices);
  const Picture read = LoadPictureFile(temp / "grey.png");
  EXPECT_EQ(read.indices, picture.indices);
  ASSERT_EQ(read.colour_table.size(), 256u);
  EXPECT_TRUE(std::equal(picture.colours.begin(), picture.colours.end(), read.colour_table.begin()));
}

TEST(PngFile, OpaquePictureHasNoTransparency) {
  IndexedPicture picture = Sample();
  picture.alpha.fill(255);
  // count is used because at would throw for the missing chunk.
  EXPECT_EQ(Chunks(EncodeIndexedPng(picture)).count("tRNS"), 0u);
}

TEST(PngFile, PictureWithoutPixelsIsRefused) {
  IndexedPicture picture = Sample();
  // Width and indices are emptied together, so the two still agree with each other.
  picture.width = 0;
  picture.indices.clear();
  EXPECT_THROW(EncodeIndexedPng(picture), std::runtime_error);
}

TEST(PngFile, LoaderKeepsIndicesTableAndAlpha) {
  ui_test::TempFolder temp;
  const IndexedPicture written = Sample();
  // The upper-case extension has to be accepted on loading as well.
  SaveIndexedPng(written, temp / "p.PNG");
  const Picture read = LoadPictureFile(temp / "p.PNG");
  EXPECT_EQ(read.kind, PictureKind::Bitmap);
  ASSERT_EQ(read.bitmap.Width(), 5);
  ASSERT_EQ(read.bitmap.Height(), 3);
  EXPECT_EQ(read.indices, written.indices);
  ASSERT_EQ(read.colour_table.size(), 256u);
  EXPECT_TRUE(std::equal(written.colours.begin(), written.colours.end(), read.colour_table.begin()));
  EXPECT_EQ(read.bitmap.Pixel(2, 0), written.colours[2]);
  // Pixels of the two transparent entries (0 and 17) have alpha 0, and
  // keep their colour.
  ASSERT_EQ(read.alpha.size(), 15u);
  // Alpha is held per table entry in IndexedPicture but per pixel in Picture. Pixel 9, for
  // instance, has index 17 and so alpha 0.
  for (std::size_t i = 0; i < 15; ++i) EXPECT_EQ(read.alpha[i], written.alpha[written.indices[i]]) << i;
  EXPECT_EQ(read.bitmap.Pixel(4, 0), written.colours[17]);
}

TEST(PngFile, TrueColourPngAndBitmapsHaveNoIndices) {
  ui_test::TempFolder temp;
  QImage image(2, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(10, 20, 30, 255));
  image.setPixel(1, 0, qRgba(0, 0, 0, 0));
  ASSERT_TRUE(image.save(QString::fromStdString(temp / "argb.png"), "PNG"));
  const Picture argb = LoadPictureFile(temp / "argb.png");
  EXPECT_TRUE(argb.indices.empty());
  EXPECT_EQ(argb.alpha, (Bytes{255, 0}));
  EXPECT_EQ(argb.bitmap.Pixel(0, 0), Rgb(10, 20, 30));

  SaveBitmapToFile(Bitmap(2, 2, kWhite), temp / "rgb.bmp");
  const Picture bmp = LoadPictureFile(temp / "rgb.bmp");
  EXPECT_TRUE(bmp.indices.empty());
  // An empty vector, not one full of 255s, stands for a picture without transparency.
  EXPECT_TRUE(bmp.alpha.empty());
}

TEST(PngFile, GifIsReadWithItsTransparentPixel) {
  ui_test::TempFolder temp;
  // One pixel of colour 0 (white), which the graphic control extension
  // makes transparent.
  WriteWholeFile(temp / "p.gif", {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,
                                  0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00,
                                  0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02,
                                  0x44, 0x01, 0x00, 0x3B});
  const Picture gif = LoadPictureFile(temp / "p.gif");
  ASSERT_EQ(gif.bitmap.Width(), 1);
  EXPECT_EQ(gif.alpha, (Bytes{0}));
}

TEST(PngFile, DamagedPngGivesItsMessage) {
  ui_test::TempFolder temp;
  // The palette alone takes 768 bytes, so the remaining half still holds the signature and header,
  // and the damage comes later in the file.
  Bytes png = EncodeIndexedPng(Sample());
  png.resize(png.size() / 2);
  WriteWholeFile(temp / "cut.png", png);
  try {
    LoadPictureFile(temp / "cut.png");
    // FAIL records the failure and returns; it is not caught by the handler below.
    FAIL() << "a cut PNG loaded";
  } catch (const std::runtime_error& e) {
    // Named: a theme or a folder reads many.
    EXPECT_EQ(std::string(e.what()), "Image PNG incorrecte (\"" + temp / "cut.png" + "\")");
  }
}

}  // namespace
}  // namespace ui
