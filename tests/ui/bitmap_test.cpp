/*
 * Checks how a bitmap behaves at its edges: coordinates outside it, clipped fills and changes of
 * size, and also the text form of a colour. The tests change a small bitmap by one path and read
 * it back by another, such as a write through Row seen through Pixel. They share no state, so
 * their order does not matter.
 */
#include "ui/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ui {
namespace {

TEST(BitmapTest, AccessOutsideTheBitmapIsHarmless) {
  Bitmap bitmap(4, 3, kWhite);
  bitmap.SetPixel(-1, 0, kRed);
  bitmap.SetPixel(4, 0, kRed);
  bitmap.SetPixel(0, 3, kRed);
  EXPECT_EQ(bitmap, Bitmap(4, 3, kWhite));
  EXPECT_EQ(bitmap.Pixel(-1, 0), kBlack);
  EXPECT_EQ(bitmap.Pixel(0, 3), kBlack);
  EXPECT_TRUE(Bitmap(-5, 3).Empty());
  EXPECT_TRUE(bitmap.Row(-1).empty());
  EXPECT_TRUE(bitmap.Row(3).empty());
}

TEST(BitmapTest, RowIsThatRowLeftToRight) {
  Bitmap bitmap(4, 3, kWhite);
  const std::span<Colour> row = bitmap.Row(1);
  ASSERT_EQ(row.size(), 4u);
  // Row is a view, not a copy, so this write must land in the bitmap itself.
  row[3] = kRed;
  EXPECT_EQ(bitmap.Pixel(3, 1), kRed);
  EXPECT_EQ(std::count(bitmap.Data().begin(), bitmap.Data().end(), kRed), 1);
}

TEST(BitmapTest, FillRectIsClippedAndIgnoresEmptyRectangles) {
  struct Case {
    int left, top, right, bottom;
    int filled;  // pixels that take the colour
  };
  // Right and bottom are exclusive: {1, 1, 3, 2} covers x 1 and 2 on row 1, so 2 pixels.
  const Case cases[] = {
      {0, 0, 4, 3, 12}, {-10, -10, 100, 100, 12}, {1, 1, 3, 2, 2},
      {3, 0, 1, 3, 0},  {0, 2, 4, 1, 0},          {5, 0, 9, 3, 0}, {-9, 0, -1, 3, 0},
  };
  for (const Case& c : cases) {
    Bitmap bitmap(4, 3);
    bitmap.FillRect(c.left, c.top, c.right, c.bottom, kGreen);
    const auto& data = bitmap.Data();
    EXPECT_EQ(std::count(data.begin(), data.end(), kGreen), c.filled) << c.left << "," << c.top;
  }
}

TEST(BitmapTest, ResizeKeepsThePixelsThatStayInside) {
  Bitmap bitmap(3, 2);
  bitmap.SetPixel(2, 1, kRed);
  bitmap.SetPixel(0, 1, kGreen);
  // Column 2 goes, the red pixel with it; row 2 is new and takes the fill colour.
  bitmap.Resize(2, 3, kWhite);
  EXPECT_EQ(bitmap.Pixel(0, 1), kGreen);
  EXPECT_EQ(bitmap.Pixel(1, 1), kBlack);
  EXPECT_EQ(bitmap.Pixel(0, 2), kWhite);
  bitmap.Resize(4, 3);
  EXPECT_EQ(bitmap.Pixel(0, 1), kGreen);
  EXPECT_EQ(bitmap.Pixel(2, 1), kBlack);  // the red pixel was cut off before
}

TEST(ColourTest, HexTextIsEightUpperCaseDigits) {
  EXPECT_EQ(HexColour(Rgb(0x11, 0x0F, 0x11)), "00110F11");
  EXPECT_EQ(HexColour(0x00ABCDEF), "00ABCDEF");
  EXPECT_EQ(HexColour(0), "00000000");
}

}  // namespace
}  // namespace ui
