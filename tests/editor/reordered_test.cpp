// Pictures whose colour table a pixel editor reordered come back at the
// indices they had: the pictures GIMP and Pillow wrote
// (fixtures/reordered/README.md), and tables built here.
#include <gmock/gmock.h>

#include <algorithm>

#include "editor_fixture.h"
#include "ui/png_file.h"

namespace velmorant::testing {
namespace {

// The palette of the fixtures: greys up to 100, entry 7 the grey of entry
// 3, every entry from 100 on grey 100, entry 40 transparent.
PaletteEntries FixturePalette() {
  PaletteEntries palette = GreysUpTo(100);
  palette[7] = GreyEntry(3);
  palette[40] = GreyEntry(40, 0);
  return palette;
}

class ReorderedTest : public EditorTest {
 protected:
  void OpenFixturePalette() {
    OpenBytes("r.GUI", MakeScript({MakeGraphic(1, 8, 4, [](int x, int y) { return std::uint8_t(x + y); })},
                                  FixturePalette()));
    ASSERT_EQ(form.shpTranColor->Tag(), 40);
    backend.ClearLogs();
  }
  // An indexed picture of the display palette with entry k moved to the
  // front, as GIMP writes one; `original` are the indices before the move.
  ui::IndexedPicture MovedToFront(int k, int width, const Bytes& original) {
    ui::IndexedPicture p;
    p.width = width;
    p.height = static_cast<int>(original.size()) / width;
    p.alpha.fill(255);
    p.colours[0] = state.DisplayPalette[static_cast<std::size_t>(k)];
    for (int i = 1; i < 256; ++i) p.colours[i] = state.DisplayPalette[static_cast<std::size_t>(i <= k ? i - 1 : i)];
    for (const std::uint8_t i : original) p.indices.push_back(i == k ? 0 : i < k ? i + 1 : i);
    return p;
  }
};

struct FixtureCase {
  const char* file;
  int width;
  Bytes indices;  // the graphic's pixels after the load
};

// The pixels of exported.png: entries 3 and 7 share a colour, 40 is the
// transparent entry; the edited ones have pixel (7, 0) set to entry 12.
const Bytes kExported = {3, 7, 40, 100, 150, 255, 12, 99, 7, 3, 40, 40, 101, 5, 6, 7,
                         0, 1, 2, 3, 4,   40,  7,  3,  99, 98, 100, 200, 7, 7, 3, 40};
Bytes Edited() {
  Bytes b = kExported;
  b[7] = 12;
  return b;
}

class FixtureRoundTrip : public ReorderedTest, public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(FixtureRoundTrip, KeepsTheExactIndices) {
  OpenFixturePalette();
  const auto palette = state.DisplayPalette;
  LoadPicture(std::string(VELMORANT_EDITOR_FIXTURES) + "/reordered/" + GetParam().file);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
  EXPECT_EQ(state.ImportedGraphic.Width, GetParam().width);
  EXPECT_EQ(state.ImportedGraphic.Pixels, GetParam().indices);
  EXPECT_EQ(state.DisplayPalette, palette) << "no colour merged";
}

INSTANTIATE_TEST_SUITE_P(
    EditedElsewhere, FixtureRoundTrip,
    ::testing::Values(FixtureCase{"exported.png", 8, kExported}, FixtureCase{"gimp-edited.png", 8, Edited()},
                      FixtureCase{"pillow-edited.png", 8, Edited()},
                      FixtureCase{"gimp-opaque.png", 4, {3, 7, 9, 12, 7, 3, 0, 255}}),
    [](const auto& info) {
      std::string name = info.param.file;
      name = name.substr(0, name.find('.'));
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

TEST_F(ReorderedTest, StatusLineSaysTheMovedEntryWasPutBack) {
  OpenFixturePalette();
  LoadPicture(std::string(VELMORANT_EDITOR_FIXTURES) + "/reordered/gimp-edited.png");
  EXPECT_THAT(form.StatusBar1->Text(), ::testing::HasSubstr("entry 8 moved to the front: indices restored"));
}

// Entries 3 and 7 share a colour, as do all entries from 100 on: each move
// is undone, for the transparent entry and for others, whether or not the
// picture has transparent pixels.
TEST_F(ReorderedTest, RotatedTableWithDuplicateColoursGivesBackEveryIndex) {
  OpenFixturePalette();
  struct Case {
    int moved;
    bool transparent_pixel;
  };
  for (const Case c : {Case{40, false}, Case{40, true}, Case{20, false}, Case{8, true}, Case{99, false}}) {
    SCOPED_TRACE(c.moved);
    const Bytes original = {3, 7, 7, 3, 100, 150, 0, static_cast<std::uint8_t>(c.moved), 12, 99, 40, 255};
    ui::IndexedPicture picture = MovedToFront(c.moved, 6, original);
    Bytes expected = original;
    if (c.transparent_pixel) {
      // GIMP marks only index 0 transparent: those pixels take the
      // transparent entry, whatever entry moved.
      picture.alpha[0] = 0;
      for (std::size_t i = 0; i < original.size(); ++i)
        if (original[i] == c.moved) expected[i] = 40;
    }
    for (const std::size_t row_end : {12u, 6u}) expected.insert(expected.begin() + row_end, {0, 0});  // pads
    ui::SaveIndexedPng(picture, temp / "moved.png");
    LoadPicture(temp / "moved.png");
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
    EXPECT_EQ(state.ImportedGraphic.Pixels, expected);
  }
}

// Another order: a colour of one entry keeps its index; a colour of several
// goes through the colour merge (the first of them), and the status line
// counts those pixels.
TEST_F(ReorderedTest, PermutedTableKeepsUniqueColoursAndCountsAmbiguousPixels) {
  OpenFixturePalette();
  ui::IndexedPicture picture;
  picture.width = 5;
  picture.height = 1;
  picture.alpha.fill(255);
  std::copy(state.DisplayPalette.begin(), state.DisplayPalette.end(), picture.colours.begin());
  std::swap(picture.colours[3], picture.colours[50]);
  picture.indices = {50, 50, 3, 60, 7};  // grey 3 (entries 3 and 7), grey 50, grey 60, grey 3
  ui::SaveIndexedPng(picture, temp / "swapped.png");
  LoadPicture(temp / "swapped.png");
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
  EXPECT_EQ(state.ImportedGraphic.Pixels, (Bytes{3, 3, 50, 60, 3, 0, 0, 0}));
  EXPECT_THAT(form.StatusBar1->Text(), ::testing::HasSubstr("3 pixels ambiguous"));
}

}  // namespace
}  // namespace velmorant::testing
