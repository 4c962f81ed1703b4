/*
 * Checks how picture files become a Picture: pixels, kind, alpha and the exact error texts. The
 * helpers build byte images, either by patching the header of an encoded bitmap or through Qt's
 * encoders, and the fixture writes them to a temporary folder for LoadPictureFile to read back.
 * Most bitmap cases compare with one small sample picture, so a change to its size or colours also
 * affects the offsets and tables in the helpers. The last tests go through the Image control to
 * see what a load does to its bounds and canvas.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <stdexcept>

#include "fuzz/png_builder.h"
#include "temp_folder.h"
#include "ui/bmp_file.h"
#include "ui/controls.h"
#include "ui/file_system.h"
#include "ui/picture.h"

namespace ui {
namespace {

// Six different colours on 3 x 2 pixels, so swapped rows, columns or channels show up in a
// comparison. Index i goes to column i % 3 and row i / 3: i = 4 lands at (1, 1).
Bitmap Sample() {
  Bitmap bitmap(3, 2);
  const Colour colours[] = {Rgb(1, 2, 3), kRed, kGreen, Rgb(0, 0, 255), Rgb(0x10, 0x20, 0x30), kWhite};
  for (int i = 0; i < 6; ++i) bitmap.SetPixel(i % 3, i / 3, colours[i]);
  return bitmap;
}

// Overwrites four bytes in place, lowest first, so bytes must already reach at + 4. The shift is
// done on the unsigned value, which gives negative numbers their two's complement bytes: -2
// becomes FE FF FF FF.
void PutLE32(Bytes& bytes, std::size_t at, std::int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

// The sample stored top-down: negative height, first row first.
Bytes TopDown() {
  Bytes bytes = EncodeBmp(Sample());
  PutLE32(bytes, 22, -2);
  // The pixels start at 54, after the 14 byte file header and the 40 byte info header. A row of 3
  // pixels takes 9 bytes, padded to 12, so the rows lie at 54 to 65 and 66 to 77. Swapping them
  // matches the negative height written at 22, and the picture stays the same as the sample.
  std::swap_ranges(bytes.begin() + 54, bytes.begin() + 66, bytes.begin() + 66);
  return bytes;
}

// 32 bits per pixel with a zero fourth byte, which must not make the picture
// transparent or black.
Bytes ThirtyTwoBits() {
  Bytes bytes = EncodeBmp(Bitmap(2, 1));
  // Keeps just the headers; the old pixels have a different depth. The fields that depend on it
  // are then set again: file size 62 at offset 2, depth at 28 and pixel data size 8 at 34.
  bytes.resize(54);
  PutLE32(bytes, 2, 54 + 8);
  PutLE32(bytes, 18, 2);
  bytes[28] = 32;
  PutLE32(bytes, 34, 8);
  // Pixels are stored blue, green, red, then the fourth byte. 30 20 10 00 is therefore Rgb(0x10,
  // 0x20, 0x30), and FF 00 00 00 is pure blue.
  for (std::uint8_t b : {0x30, 0x20, 0x10, 0x00, 0xFF, 0x00, 0x00, 0x00}) bytes.push_back(b);
  return bytes;
}

// Builds a header that promises a picture the file does not contain. The size limits must be
// applied to the header alone, so that no memory is reserved for a size that was merely claimed.
Bytes ClaimingSize(std::int32_t width, std::int32_t height) {
  Bytes bytes = EncodeBmp(Bitmap(1, 1));
  bytes.resize(54);  // a header and nothing behind it
  PutLE32(bytes, 18, width);
  PutLE32(bytes, 22, height);
  return bytes;
}

// A run-length coded header has no fixed length to check against the file.
Bytes CodedClaimingSize(std::int32_t width, std::int32_t height) {
  Bytes bytes = ClaimingSize(width, height);
  bytes[28] = 8;
  PutLE32(bytes, 30, 1);  // BI_RLE8
  // 256 palette entries of 4 bytes each make 1024, so the pixel data offset written next is 54 +
  // 1024 = 1078.
  bytes.insert(bytes.end(), 1024, 0);  // palette
  PutLE32(bytes, 10, 54 + 1024);
  for (std::uint8_t b : {0, 1}) bytes.push_back(b);  // end of bitmap
  return bytes;
}

Bytes QtEncoded(const QImage& image, const char* format) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  // The bytes are copied out of the QByteArray, as data ends with this function.
  return Bytes(data.begin(), data.end());
}

Bytes IndexedBitmap() {
  QImage image(3, 2, QImage::Format_Indexed8);
  // The table repeats the colours of Sample() in the same order, so pixel i simply gets index i.
  // The two lists must be changed together.
  image.setColorTable({qRgb(1, 2, 3), qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(0, 0, 255), qRgb(0x10, 0x20, 0x30),
                       qRgb(255, 255, 255)});
  for (int i = 0; i < 6; ++i) image.setPixel(i % 3, i / 3, i);
  return QtEncoded(image, "BMP");
}

Bytes Icon() {
  QImage image(4, 3, QImage::Format_ARGB32);
  image.fill(qRgba(10, 20, 30, 255));
  // One pixel off the diagonal differs from the rest, which reveals a flipped or transposed icon.
  image.setPixel(1, 2, qRgba(200, 100, 50, 255));
  return QtEncoded(image, "ICO");
}

// Catches just std::runtime_error, the type the loader is expected to throw. An exception of
// another type leaves the helper and fails the test.
std::string ErrorOf(const std::string& path) {
  try {
    LoadPictureFile(path);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(no error)";
}

class PictureLoaderTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const Bytes& bytes) {
    WriteWholeFile(dir / name, bytes);
    return dir / name;
  }
  ui_test::TempFolder dir;
};

TEST_F(PictureLoaderTest, ReadsWithoutAnyQtApplication) {
  // Guards the premise: if something created an application object earlier in the process, the
  // load below would prove nothing about working without one.
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  const Picture picture = LoadPictureFile(Write("plain.bmp", EncodeBmp(Sample())));
  EXPECT_EQ(picture.kind, PictureKind::Bitmap);
  EXPECT_EQ(picture.bitmap, Sample());
}

TEST_F(PictureLoaderTest, BitmapVariantsGiveTheirPixelsInDisplayColours) {
  const std::pair<std::string, Bytes> cases[] = {
      {"upper.BMP", EncodeBmp(Sample())},
      {"mixed.Bmp", EncodeBmp(Sample())},
      {"topdown.bmp", TopDown()},
      {"indexed.bmp", IndexedBitmap()},
  };
  // All four files must decode to the same picture, whatever the case of the extension, the row
  // order or the use of a palette.
  for (const auto& [name, bytes] : cases) {
    const Picture picture = LoadPictureFile(Write(name, bytes));
    EXPECT_EQ(picture.kind, PictureKind::Bitmap) << name;
    EXPECT_EQ(picture.bitmap, Sample()) << name;
  }
  Bitmap expected(2, 1);
  expected.SetPixel(0, 0, Rgb(0x10, 0x20, 0x30));
  expected.SetPixel(1, 0, Rgb(0, 0, 0xFF));
  EXPECT_EQ(LoadPictureFile(Write("alpha.bmp", ThirtyTwoBits())).bitmap, expected);
}

TEST_F(PictureLoaderTest, ErrorTable) {
  const Bytes good = EncodeBmp(Sample());
  // Removing 5 of the 78 bytes leaves the header whole but the last row short, so the loader has
  // to compare the header with the file's length.
  const Bytes cut(good.begin(), good.end() - 5);
  const std::string too_large = "L'image est trop grande (plus de 65535 pixels de large ou de haut).";
  struct Case {
    std::string name;
    std::optional<Bytes> bytes;  // nothing: the file does not exist
    std::string message;
  };
  // The extension picks the decoder, not the content: a valid bitmap named .jpg gives the JPEG
  // error. There are two size limits. 70000 x 1 has few pixels but a side above 65535, while 9000
  // x 9000 has allowed sides but 81000000 pixels, more than 16777216. A negative height counts by
  // its absolute value.
  const Case cases[] = {
      {"photo.tiff", good, "Extension de fichier image inconnue (.tiff)"},
      {"bitmap-named.jpg", good, "Image JPEG incorrecte"},
      {"cut.jpeg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'}, "Image JPEG incorrecte"},
      {"missing.JPEG", std::nullopt,
       "Impossible d'ouvrir le fichier \"" + dir / "missing.JPEG" + "\". No such file or directory"},
      {"noextension", good, "Extension de fichier image inconnue (.)"},
      {"dotted.", good, "Extension de fichier image inconnue (.)"},
      {"archive.bmp.gz", good, "Extension de fichier image inconnue (.gz)"},
      {"text.bmp", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'b', 'i', 't', 'm', 'a', 'p'}, "Image bitmap incorrecte"},
      {"empty.bmp", Bytes{}, "Image bitmap incorrecte"},
      {"cut.bmp", cut, "Image bitmap incorrecte"},
      {"header-only.bmp", Bytes(good.begin(), good.begin() + 30), "Image bitmap incorrecte"},
      {"wide.bmp", ClaimingSize(70000, 1), too_large},
      {"high.bmp", ClaimingSize(1, 70000), too_large},
      {"high-top-down.bmp", ClaimingSize(1, -70000), too_large},
      {"zero.bmp", ClaimingSize(0, 1), "Image bitmap incorrecte"},
      {"huge-coded.bmp", CodedClaimingSize(9000, 9000),
       "L'image est trop grande pour être chargée (plus de 16777216 pixels)."},
      {"broken.ico", Bytes{0, 0, 1, 0, 9, 9}, "Icône incorrecte"},
      // Qt reports the size of the first frame (1 x 1) and then makes a
      // picture of the whole logical screen (5000 x 5000).
      {"screen.gif",
       Bytes{'G', 'I', 'F', '8', '9', 'a', 0x88, 0x13, 0x88, 0x13, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x2C, 0, 0,
             0, 0, 1, 0, 1, 0, 0, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B},
       "L'image est trop grande pour être chargée (plus de 16777216 pixels)."},
      {"missing.bmp", std::nullopt,
       "Impossible d'ouvrir le fichier \"" + dir / "missing.bmp" + "\". No such file or directory"},
      {"missing.wmf", std::nullopt,
       "Impossible d'ouvrir le fichier \"" + dir / "missing.wmf" + "\". No such file or directory"},
  };
  for (const Case& c : cases) {
    // Cases without bytes are not written, so their path names a file that does not exist. An
    // empty Bytes is different: it creates a file of length zero.
    const std::string path = c.bytes ? Write(c.name, *c.bytes) : dir / c.name;
    EXPECT_EQ(ErrorOf(path), c.message) << c.name;
  }
  // The dot belongs to the folder, so the extension must be looked for after the last slash, or it
  // would be "d/noext". The file itself is never created, and still the error is about the
  // extension, which shows that it is checked before opening.
  ASSERT_TRUE(CreateFolder(dir / "folder.d"));
  EXPECT_EQ(ErrorOf(dir / "folder.d/noext"), "Extension de fichier image inconnue (.)");
}

// Written by Pillow (tests/ui/fixtures/README.md): JPEG comes through Qt's
// reader in any case of its extension, baseline, progressive and grey.
TEST_F(PictureLoaderTest, JpegFromAnotherEncoderLoads) {
  // The macro has to expand to a string with the folder of the fixtures, since the file name is
  // appended to it with a slash.
  const std::string fixtures = VELMORANT_UI_FIXTURES;
  struct Case {
    std::string file;
    std::string copy_as;
    int width, height;
    Colour left, right;
    int tolerance;
  };
  // The first fixture is loaded under two names to cover .JPG and .jpeg. JPEG is lossy, so the
  // expected colours are those decoded, such as 254 instead of 255, and the progressive file is
  // allowed a difference of 24 per channel.
  const Case cases[] = {
      {"two-colours.jpg", "TWO.JPG", 8, 6, Rgb(254, 0, 0), Rgb(0, 0, 254), 0},
      {"two-colours.jpg", "two.jpeg", 8, 6, Rgb(254, 0, 0), Rgb(0, 0, 254), 0},
      {"progressive.jpg", "progressive.jpg", 8, 6, Rgb(255, 0, 0), Rgb(0, 0, 255), 24},
      {"grey.jpg", "grey.jpg", 5, 3, Rgb(128, 128, 128), Rgb(128, 128, 128), 0},
  };
  // Compares channel by channel. The casts to int let a difference go below zero before abs: 250
  // against 255 gives -5, then 5.
  const auto near = [](Colour a, Colour b, int tolerance) {
    return std::abs(int(RedOf(a)) - int(RedOf(b))) <= tolerance &&
           std::abs(int(GreenOf(a)) - int(GreenOf(b))) <= tolerance &&
           std::abs(int(BlueOf(a)) - int(BlueOf(b))) <= tolerance;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copy_as);
    const Picture picture = LoadPictureFile(Write(c.copy_as, ReadWholeFile(fixtures + "/" + c.file)));
    ASSERT_EQ(picture.kind, PictureKind::Bitmap);
    ASSERT_EQ(picture.bitmap.Width(), c.width);
    ASSERT_EQ(picture.bitmap.Height(), c.height);
    EXPECT_TRUE(picture.alpha.empty());
    EXPECT_TRUE(near(picture.bitmap.Pixel(0, 0), c.left, c.tolerance));
    // The opposite corner is compared, so a picture decoded in one colour or mirrored left to
    // right fails.
    EXPECT_TRUE(near(picture.bitmap.Pixel(c.width - 1, c.height - 1), c.right, c.tolerance));
  }
}

// Qt decodes 16 bits a sample at 8 bytes a pixel: 3000 x 3000 pixels, under
// the pixel bound, take 72 MB there and must not pass for damaged.
TEST_F(PictureLoaderTest, SixteenBitPngUnderThePixelBoundLoads) {
  constexpr int kSide = 3000;
  Bytes rows;
  // Each row is one filter byte followed by 3000 pixels of 3 samples of 2 bytes: 18001 bytes,
  // about 54 MB in all. Reserving avoids repeated copies while the rows are appended.
  rows.reserve(static_cast<std::size_t>(kSide) * (1 + 6 * kSide));
  for (int y = 0; y < kSide; ++y) {
    // Filter type 0 means that the row holds its samples unchanged.
    rows.push_back(0);
    for (int x = 0; x < kSide; ++x) rows.insert(rows.end(), {0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00});
  }
  const Picture picture = LoadPictureFile(Write("deep.png", velmorant::png_builder::Png(kSide, kSide, 16, 2, rows)));
  ASSERT_EQ(picture.bitmap.Width(), kSide);
  ASSERT_EQ(picture.bitmap.Height(), kSide);
  // Samples are stored high byte first, so FF FF, 80 00 and 00 00 shrink to 255, 128 and 0. The
  // last pixel is read to show that decoding reached the end.
  EXPECT_EQ(picture.bitmap.Pixel(kSide - 1, kSide - 1), Rgb(255, 128, 0));
  EXPECT_TRUE(picture.alpha.empty());
}

TEST_F(PictureLoaderTest, IconKeepsItsRenderingButOffersNoCanvas) {
  const Picture picture = LoadPictureFile(Write("program.ico", Icon()));
  EXPECT_EQ(picture.kind, PictureKind::Icon);
  ASSERT_EQ(picture.bitmap.Width(), 4);
  ASSERT_EQ(picture.bitmap.Height(), 3);
  EXPECT_EQ(picture.bitmap.Pixel(0, 0), Rgb(10, 20, 30));
  EXPECT_EQ(picture.bitmap.Pixel(1, 2), Rgb(200, 100, 50));

  Form form("form", "");
  auto& image = form.Add<Image>("imgImport");
  image.LoadFromFile(dir / "program.ico");
  // The loaded icon has pixels in picture.bitmap, yet the control refuses to read them: its Pixel
  // depends on the kind of the picture and not just on whether a bitmap is there.
  EXPECT_THROW(image.Pixel(0, 0), std::runtime_error);
}

TEST_F(PictureLoaderTest, MetafileLoadsAsAnEmptyPicture) {
  for (const char* name : {"logo.wmf", "logo.EMF"}) {
    // Three arbitrary bytes are enough, because the content of a metafile is not decoded. The file
    // must still exist, as the missing.wmf case of the error table shows.
    const Picture picture = LoadPictureFile(Write(name, Bytes{1, 2, 3}));
    EXPECT_EQ(picture.kind, PictureKind::Metafile) << name;
    EXPECT_TRUE(picture.bitmap.Empty()) << name;
  }
}

TEST_F(PictureLoaderTest, ImageControlKeepsItsPictureWhenALoadFails) {
  Form form("form", "");
  auto& image = form.Add<Image>("imgImport");
  image.SetBounds({8, 16, 97, 105});
  // With AutoSize the control takes the size of the loaded picture and keeps its position: 97 x
  // 105 at (8, 16) becomes 3 x 2 at (8, 16).
  image.AutoSize = true;
  image.LoadFromFile(Write("first.bmp", EncodeBmp(Sample())));
  EXPECT_EQ(image.Bounds(), (Rect{8, 16, 3, 2}));

  // The three files fail at different points: opening, decoding a bitmap and decoding a JPEG.
  // Picture, canvas and bounds must be unchanged after each, so the control may replace its
  // picture only once loading has succeeded.
  for (const std::string& bad : {dir / "missing.bmp", Write("bad.bmp", Bytes{1, 2}), Write("p.jpg", Bytes{1})}) {
    EXPECT_THROW(image.LoadFromFile(bad), std::runtime_error) << bad;
    EXPECT_EQ(image.GetPicture().kind, PictureKind::Bitmap);
    EXPECT_EQ(image.Canvas(), Sample());
    EXPECT_EQ(image.Bounds(), (Rect{8, 16, 3, 2}));
  }

  // A metafile's size is unknown: the control keeps its own, so reading its
  // pixels fails instead of finding a picture of no pixels.
  image.LoadFromFile(Write("logo.wmf", Bytes{1}));
  EXPECT_EQ(image.Bounds(), (Rect{8, 16, 3, 2}));
  EXPECT_THROW(image.Pixel(0, 0), std::runtime_error);
}

}  // namespace
}  // namespace ui
