/*
 * Checks the BMP encoder in three ways: against bytes worked out by hand, against Qt's own reader,
 * and against what a saved file holds. The hand-made bytes fix the header and the layout, which a
 * lenient reader might forgive; Qt then covers more widths.
 */
#include "ui/bmp_file.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include "temp_folder.h"

namespace ui {
namespace {

// Six different colours, so a swapped channel, row or column changes the encoded bytes.
Bitmap ThreeByTwo() {
  Bitmap bitmap(3, 2);
  bitmap.SetPixel(0, 0, Rgb(0x01, 0x02, 0x03));
  bitmap.SetPixel(1, 0, Rgb(0xFF, 0x00, 0x00));
  bitmap.SetPixel(2, 0, Rgb(0x00, 0xFF, 0x00));
  bitmap.SetPixel(0, 1, Rgb(0x00, 0x00, 0xFF));
  bitmap.SetPixel(1, 1, Rgb(0x10, 0x20, 0x30));
  bitmap.SetPixel(2, 1, kWhite);
  return bitmap;
}

TEST(EncodeBmpTest, ThreeByTwoBitmapByHand) {
  // A row is 3 pixels of 3 bytes, 9, padded to 12 because rows end on a multiple of 4; 54 + 2 * 12
  // = 78.
  const Bytes expected = {
      // file header: "BM", size 54 + 2 rows of 12, reserved, pixels at 54
      'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
      // info header: 40 bytes, 3 x 2, 1 plane, 24 bits, BI_RGB, 24 bytes of pixels
      40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 24, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      // bottom row first, blue green red, 3 pad bytes
      0xFF, 0x00, 0x00, 0x30, 0x20, 0x10, 0xFF, 0xFF, 0xFF, 0, 0, 0,
      0x03, 0x02, 0x01, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0, 0,
  };
  EXPECT_EQ(EncodeBmp(ThreeByTwo()), expected);
}

TEST(EncodeBmpTest, QtReadsBackTheSamePixelsAtEveryRowPadding) {
  // Rows of 3, 6, 9, 12, 15 and 765 bytes need 1, 2, 3, 0, 1 and 3 pad bytes, which covers each
  // possible padding.
  for (int width : {1, 2, 3, 4, 5, 255}) {
    Bitmap bitmap(width, 3);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, Rgb(x * 7, y * 50 + 1, (x * y) & 0xFF));
    }
    const Bytes bytes = EncodeBmp(bitmap);
    QImage image;
    ASSERT_TRUE(image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP")) << width;
    ASSERT_EQ(image.width(), width);
    ASSERT_EQ(image.height(), 3);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < width; ++x) {
        const QRgb p = image.pixel(x, y);
        EXPECT_EQ(Rgb(qRed(p), qGreen(p), qBlue(p)), bitmap.Pixel(x, y)) << width << " " << x << "," << y;
      }
    }
  }
}

TEST(EncodeBmpTest, SavedFileHoldsTheEncodedBytes) {
  ui_test::TempFolder dir;
  SaveBitmapToFile(ThreeByTwo(), dir / "palette.bmp");
  EXPECT_EQ(ReadWholeFile(dir / "palette.bmp"), EncodeBmp(ThreeByTwo()));
}

}  // namespace
}  // namespace ui
