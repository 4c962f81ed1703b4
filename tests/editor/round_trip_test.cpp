// The trip through a pixel editor: graphics out as indexed PNGs and back,
// indices kept where the picture's colours agree with the palette, the
// merge where they do not, and the palette as a palette file out and in.
#include <filesystem>

#include "editor_fixture.h"
#include "script/colour.h"
#include "script/palette_file.h"
#include "ui/file_system.h"
#include "ui/png_file.h"

namespace velmorant::testing {
namespace {

// The colour an entry shows once `asked` is stored in it.
ui::Colour Shown(ui::Colour asked) { return ShownColourFor(asked, 0xFF000000); }

namespace fs = std::filesystem;

Bytes TwoGraphics(const PaletteEntries& palette) {
  return MakeScript({MakeGraphic(0x11, 4, 3, [](int x, int y) { return 1 + x + y; }),
                     MakeGraphic(0x22, 3, 2, [](int x, int) { return 150 + x; })},
                    palette);
}

// A PNG of these indices over the editor's display palette, with
// `changes` made to its colours.
ui::IndexedPicture PictureOver(const EditorState& state, int width, int height, Bytes indices) {
  ui::IndexedPicture p;
  p.width = width;
  p.height = height;
  p.colours = state.DisplayPalette;
  p.alpha.fill(255);
  p.indices = std::move(indices);
  return p;
}

class RoundTrip : public EditorTest, public ::testing::WithParamInterface<const char*> {};

// Every graphic of the sample exported as PNG, loaded and put back over
// itself: the compiled script is the one of the unedited state.
TEST_P(RoundTrip, EveryGraphicOfTheSampleComesBackExactly) {
  fs::copy_file(fs::path(VELMORANT_SAMPLES_DIR) / GetParam(), temp / GetParam());
  Open(temp / GetParam());
  ASSERT_GT(state.GraphicCount, 0u);
  const Bytes unedited = form.AssembleScript();
  const auto entries = state.PaletteEntries;
  backend.ClearLogs();

  backend.Choose(*form.mnuGFXExtractPng);
  ASSERT_EQ(TakeMessages(), std::vector<std::string>{});
  const std::string folder = state.WorkFolder + state.ScriptFolder + state.ResourceFolder + state.PictureFolder;
  for (std::uint32_t i = 0; i < state.GraphicCount; ++i) {
    SCOPED_TRACE(i);
    LoadPicture(folder + "Im_ID_" + std::to_string(state.Graphics[i].ID) + ".png");
    backend.Select(*form.ListGraphics, static_cast<int>(i));
    backend.Click(*form.cmdGFXReplace);
    ASSERT_EQ(TakeMessages(), std::vector<std::string>{});
  }
  EXPECT_EQ(state.PaletteEntries, entries);
  EXPECT_EQ(form.AssembleScript(), unedited);
}

INSTANTIATE_TEST_SUITE_P(Samples, RoundTrip, ::testing::Values("demo.bin", "night.theme.GUI"),
                         [](const auto& info) { return std::string(info.param).substr(0, 4); });

// Pad bytes are not in a picture: a graphic whose pads are not 0 keeps them
// when its own picture, or any of its size, comes back.
TEST_F(EditorTest, GraphicKeepsItsPadBytesUnderAPictureOfItsSize) {
  OpenBytes("p.GUI", MakeScript({MakeGraphic(5, 5, 2, [](int x, int y) { return 1 + x + y; }, 0xAB)},
                                GreysUpTo(100)));
  const Bytes unedited = form.AssembleScript();
  backend.Choose(*form.mnuGFXExtractPng);
  LoadPicture(temp / "Ressource/Picture/Im_ID_5.png");
  backend.Click(*form.cmdGFXReplace);
  EXPECT_EQ(form.AssembleScript(), unedited);

  ui::SaveIndexedPng(PictureOver(state, 5, 2, {9, 9, 9, 9, 9, 8, 8, 8, 8, 8}), temp / "nines.png");
  LoadPicture(temp / "nines.png");
  backend.Click(*form.cmdGFXReplace);
  EXPECT_EQ(state.Graphics[0].Pixels, (Bytes{9, 9, 9, 9, 9, 0xAB, 0xAB, 0xAB, 8, 8, 8, 8, 8, 0xAB, 0xAB, 0xAB}));
}

TEST_F(EditorTest, AgreeingIndexedPictureKeepsIndicesOfSharedColours) {
  OpenBytes("s.GUI", TwoGraphics(GreysUpTo(100)));
  const auto display = state.DisplayPalette;
  backend.ClearLogs();
  // 150 and 100 have the same colour: a merge would code both as 100.
  ui::SaveIndexedPng(PictureOver(state, 3, 1, {150, 100, 7}), temp / "shared.png");
  LoadPicture(temp / "shared.png");
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
  EXPECT_EQ(state.ImportedGraphic.Pixels, (Bytes{150, 100, 7, 0}));
  EXPECT_EQ(state.DisplayPalette, display);
  EXPECT_EQ(state.PaletteTop, 100);
}

// An 8-bit bitmap of these indices (rows of 4 or fewer pixels) with the
// display palette as its colour table.
Bytes EightBitBmp(const EditorState& state, int width, const std::vector<Bytes>& rows) {
  Bytes b{'B', 'M'};
  const auto le = [&b](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const std::uint32_t offset = 14 + 40 + 4 * 256;
  le(offset + 4 * static_cast<std::uint32_t>(rows.size()), 4);
  le(0, 4);
  le(offset, 4);
  for (const std::uint32_t v : {40u, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(rows.size())}) le(v, 4);
  le(1, 2);
  le(8, 2);
  for (int i = 0; i < 6; ++i) le(i == 4 ? 256 : 0, 4);
  for (const ui::Colour c : state.DisplayPalette) le(ui::BlueOf(c) | ui::GreenOf(c) << 8 | ui::RedOf(c) << 16, 4);
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    Bytes padded = *row;
    padded.resize(4, 0);
    b.insert(b.end(), padded.begin(), padded.end());
  }
  return b;
}

TEST_F(EditorTest, AgreeingEightBitBitmapKeepsItsIndicesToo) {
  OpenBytes("b.GUI", TwoGraphics(GreysUpTo(100)));
  backend.ClearLogs();
  temp.Write("eight.bmp", EightBitBmp(state, 3, {{200, 100, 3}, {255, 101, 0}}));
  LoadPicture(temp / "eight.bmp");
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
  EXPECT_EQ(state.ImportedGraphic.Pixels, (Bytes{200, 100, 3, 0, 255, 101, 0, 0}));
}

TEST_F(EditorTest, IndexedPictureWithAnotherColourAtAUsedIndexIsMerged) {
  OpenBytes("m.GUI", TwoGraphics(GreysUpTo(100)));
  ui::IndexedPicture picture = PictureOver(state, 3, 1, {150, 5, 7});
  picture.colours[5] = kRed;
  picture.colours[9] = ui::Rgb(1, 2, 3);  // not used by a pixel: no matter
  ui::SaveIndexedPng(picture, temp / "other.png");
  LoadPicture(temp / "other.png");
  // Red joins the palette at 100; 150's grey is coded as its first index.
  EXPECT_EQ(state.DisplayPalette[100], Shown(kRed));
  EXPECT_EQ(state.ImportedGraphic.Pixels, (Bytes{101, 100, 7, 0}));
}

TEST_F(EditorTest, TransparentPixelsOfAMergedPictureTakeTheTransparentIndex) {
  PaletteEntries palette = GreysUpTo(100);
  palette[40] = GreyEntry(40, 0);
  OpenBytes("a.GUI", TwoGraphics(palette));
  ASSERT_EQ(form.shpTranColor->Tag(), 40);
  // Entry 3 becomes red (so the indices do not agree) and entry 2 is
  // transparent in the picture: its pixels are the transparent colour of
  // the palette, whatever their colour, which joins no slot.
  ui::IndexedPicture picture = PictureOver(state, 4, 1, {3, 2, 2, 6});
  picture.colours[3] = kRed;
  picture.colours[2] = ui::Rgb(9, 8, 7);
  picture.alpha[2] = 0;
  ui::SaveIndexedPng(picture, temp / "alpha.png");
  LoadPicture(temp / "alpha.png");
  EXPECT_EQ(state.ImportedGraphic.Pixels, (Bytes{100, 40, 40, 6}));
  EXPECT_EQ(state.DisplayPalette[101], Grey(100));
}

TEST_F(EditorTest, PngExportSkipsPadsAndMarksTransparentEntries) {
  PaletteEntries palette = GreysUpTo(100);
  palette[9] = GreyEntry(9, 0);
  OpenBytes("fw.bin", MakeFirmware(MakeScript({MakeGraphic(65623, 5, 2, [](int x, int y) { return 5 + x + 5 * y; }, 99),
                                               MakeGraphic(7, 0, 3, [](int, int) { return 1; })},
                                              palette),
                                   true));
  backend.Choose(*form.mnuGFXExtractPng);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
  const std::string folder = temp / "Velmorant/Ressource/Picture/";
  EXPECT_FALSE(ui::FileExists(folder + "Im_ID_7.png")) << "a graphic without pixels";
  const ui::Picture read = ui::LoadPictureFile(folder + "Im_ID_65623.png");
  EXPECT_EQ(read.indices, (Bytes{5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  ASSERT_EQ(read.colour_table.size(), 256u);
  EXPECT_TRUE(std::equal(read.colour_table.begin(), read.colour_table.end(), state.DisplayPalette.begin()));
  EXPECT_EQ(read.alpha, (Bytes{255, 255, 255, 255, 0, 255, 255, 255, 255, 255}));
}

// ---- palette files ----

class PaletteFileTest : public EditorTest {
 protected:
  void LoadPaletteFile(const std::string& name, const Bytes& bytes) {
    temp.Write(name, bytes);
    backend.QueueFile(temp / name);
    backend.Choose(*form.mnuPLTLoadFile);
  }
};

TEST_F(PaletteFileTest, ExportedPaletteImportsBackWithoutAChange) {
  OpenBytes("e.GUI", TwoGraphics(GreysUpTo(100)));
  backend.ClearLogs();
  const auto entries = state.PaletteEntries;
  const auto revision = state.EditRevision;
  for (const char* name : {"p.gpl", "p.pal", "p.act"}) {
    SCOPED_TRACE(name);
    backend.QueueFile(temp / name);
    backend.Choose(*form.mnuPLTSaveFile);
    ASSERT_EQ(TakeMessages(), std::vector<std::string>{});
    const Bytes file = temp.Read(name);
    const PaletteFileContents read = ReadPaletteFile(*PaletteFormatOfName(name), file, name);
    EXPECT_TRUE(std::equal(read.colours.begin(), read.colours.end(), state.DisplayPalette.begin()));
    backend.QueueFile(temp / name);
    backend.Choose(*form.mnuPLTLoadFile);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
    EXPECT_EQ(state.PaletteEntries, entries);
    EXPECT_EQ(state.EditRevision, revision);
  }
}

TEST_F(PaletteFileTest, FormatWithoutExtensionComesFromTheFilter) {
  OpenBytes("e.GUI", TwoGraphics(GreysUpTo(100)));
  form.dlgPaletteFile.filter_index = 3;
  backend.QueueFile(temp / "noext");
  backend.Choose(*form.mnuPLTSaveFile);
  EXPECT_EQ(temp.Read("noext").size(), 772u);
}

TEST_F(PaletteFileTest, ImportChangesTheGivenEntriesKeepsAlphaAndRedraws) {
  PaletteEntries palette = GreysUpTo(100);
  palette[2] = GreyEntry(2, 0);
  OpenBytes("i.GUI", TwoGraphics(palette));
  backend.Click(*form.chkUseTranColor);  // off: the import takes it again
  backend.ClearLogs();
  const auto entries = state.PaletteEntries;
  const auto revision = state.EditRevision;
  // The file's three colours change entries 0, 1 and 2 (the transparent
  // one); the entries past them keep everything.
  LoadPaletteFile("three.pal", Bytes{'J', 'A', 'S', 'C', '-', 'P', 'A', 'L', '\n', '0', '1', '0', '0', '\n', '3',
                                     '\n', '1', ' ', '1', ' ', '1', '\n', '0', ' ', '0', ' ', '2', '5', '5', '\n',
                                     '2', '5', '5', ' ', '0', ' ', '0', '\n'});
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
  EXPECT_EQ(state.DisplayPalette[0], Grey(1));
  EXPECT_EQ(state.DisplayPalette[1], Shown(ui::Rgb(0, 0, 255)));
  EXPECT_EQ(state.DisplayPalette[2], Shown(kRed));
  EXPECT_EQ(state.Swatches[2]->Hint(), ui::HexColour(Shown(kRed)));
  EXPECT_EQ(state.PaletteEntries[2] >> 24, 0u) << "alpha byte kept";
  EXPECT_EQ(state.PaletteEntries[2], DisplayToEntry(kRed, entries[2]));
  EXPECT_EQ(state.PaletteEntries[1], DisplayToEntry(ui::Rgb(0, 0, 255), entries[1]));
  for (int i = 3; i < 256; ++i) EXPECT_EQ(state.PaletteEntries[i], entries[i]) << i;
  EXPECT_EQ(form.shpTranColor->Tag(), 2);
  EXPECT_EQ(form.shpTranColor->BrushColour(), Shown(kRed));
  EXPECT_TRUE(form.chkUseTranColor->Checked());
  EXPECT_GT(state.EditRevision, revision);
  // Graphic 0's pixel (0, 0) has index 1, now the stored blue on the redrawn view.
  const ui::Bitmap& view = form.ImageGFX->Canvas();
  bool blue_shown = false;
  for (int y = 0; y < view.Height() && !blue_shown; ++y)
    for (int x = 0; x < view.Width() && !blue_shown; ++x) blue_shown = view.Pixel(x, y) == Shown(ui::Rgb(0, 0, 255));
  EXPECT_TRUE(blue_shown);
}

TEST_F(PaletteFileTest, MalformedFileGivesItsErrorAndChangesNothing) {
  OpenBytes("b.GUI", TwoGraphics(GreysUpTo(100)));
  backend.ClearLogs();
  const auto entries = state.PaletteEntries;
  const auto display = state.DisplayPalette;
  const auto revision = state.EditRevision;
  const std::string text = "GIMP Palette\n1 2 3\n4 5 300\n";
  LoadPaletteFile("bad.gpl", Bytes(text.begin(), text.end()));
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"error box: " + (temp / "bad.gpl") +
                                                     ": line 3: the blue value \"300\" is outside 0..255"});
  EXPECT_EQ(state.PaletteEntries, entries);
  EXPECT_EQ(state.DisplayPalette, display);
  EXPECT_EQ(state.EditRevision, revision);
}

}  // namespace
}  // namespace velmorant::testing
