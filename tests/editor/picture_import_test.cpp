// Picture import: the colour merge, the coded picture, the replace command,
// the loader's errors and the folder command.
#include <algorithm>
#include <filesystem>
#include <optional>

#include "editor_fixture.h"
#include "script/colour.h"
#include "script/rle.h"
#include "ui/bmp_file.h"
#include "ui/file_system.h"

namespace velmorant::testing {
namespace {

// The colour an entry shows once `asked` is stored in it.
ui::Colour Shown(ui::Colour asked) { return ShownColourFor(asked, 0xFF000000); }

Bytes ScriptWith(const PaletteEntries& palette) {
  return MakeScript({MakeGraphic(0x11, 4, 3, [](int x, int y) { return 1 + x + y; }),
                     MakeGraphic(0x22, 2, 2, [](int, int) { return 101; })},
                    palette);
}

TEST_F(EditorTest, NewColoursTakeSlotsInReadingOrderOnce) {
  OpenBytes("m.GUI", ScriptWith(GreysUpTo(100)));
  ASSERT_EQ(state.PaletteTop, 100);
  const auto entries = state.PaletteEntries;
  const auto loaded = state.LoadedPalette;
  const std::string colour_label = form.lblPLTNumColor->Caption();
  backend.ClearLogs();

  LoadPicture(WritePicture("p.bmp", MakePicture({{kRed, kGreen, kRed}, {Grey(5), kBlue, kGreen}})));

  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(state.PaletteTop, 103);
  EXPECT_EQ(state.DisplayPalette[100], Shown(kRed));
  EXPECT_EQ(state.DisplayPalette[101], Shown(kGreen));
  EXPECT_EQ(state.DisplayPalette[102], Shown(kBlue));
  EXPECT_EQ(state.DisplayPalette[103], Grey(100));
  EXPECT_EQ(state.Swatches[100]->BrushColour(), Shown(kRed));
  EXPECT_EQ(state.Swatches[100]->Hint(), ui::HexColour(Shown(kRed)));
  EXPECT_EQ(state.Swatches[102]->Hint(), ui::HexColour(Shown(kBlue)));
  auto want_entries = entries;
  want_entries[100] = 0xFFFF544C;  // Y 76, Cb 84, Cr 255
  want_entries[101] = state.PaletteEntries[101];
  want_entries[102] = 0xFF6BFF1D;  // Y 29, Cb 255, Cr 107
  EXPECT_EQ(state.PaletteEntries, want_entries);
  EXPECT_NE(state.PaletteEntries[101], entries[101]);
  EXPECT_EQ(state.LoadedPalette, loaded);
  EXPECT_EQ(form.lblPLTNumColor->Caption(), colour_label);

  const TGFX& imported = state.ImportedGraphic;
  EXPECT_EQ(imported.Width, 3);
  EXPECT_EQ(imported.Height, 2);
  EXPECT_EQ(imported.PixelSize, 8u);
  EXPECT_EQ(imported.Pixels, (Bytes{100, 101, 100, 0, 5, 102, 101, 0}));
  EXPECT_EQ(imported.ID, 0u);
  EXPECT_EQ(imported.RowPad, 1);  // rows of 3 pixels and 1 pad byte
}

TEST_F(EditorTest, PictureOfKnownColoursLeavesThePaletteAlone) {
  OpenBytes("k.GUI", ScriptWith(GreysUpTo(100)));
  const auto display = state.DisplayPalette;
  const auto entries = state.PaletteEntries;
  std::vector<std::string> hints;
  for (ui::Shape* s : state.Swatches) hints.push_back(s->Hint());

  LoadPicture(WritePicture("k.bmp", MakePicture({{Grey(0), Grey(99)}, {Grey(100), Grey(42)}})));

  EXPECT_EQ(state.DisplayPalette, display);
  EXPECT_EQ(state.PaletteEntries, entries);
  EXPECT_EQ(state.PaletteTop, 100);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(state.Swatches[i]->Hint(), hints[i]);
  // A colour held by several slots codes as the first of them.
  EXPECT_EQ(state.ImportedGraphic.Pixels, (Bytes{0, 99, 0, 0, 100, 42, 0, 0}));
}

TEST_F(EditorTest, FullPaletteComplainsOncePerPictureAndCodesTheRestAsTheNearestColour) {
  OpenBytes("f.GUI", ScriptWith(GreyPalette()));
  ASSERT_EQ(state.PaletteTop, 255);
  backend.ClearLogs();

  // Red fills slot 255 and so pushes white out of the palette; the other
  // new colours find it full. Each is coded as the palette colour nearest
  // to it, no longer as index 0 (black here, often the transparent colour).
  const ui::Colour dark_red = ui::Rgb(240, 10, 10);
  const ui::Colour near_grey_10 = ui::Rgb(9, 10, 11);
  LoadPicture(WritePicture("full.bmp", MakePicture({{kRed, dark_red, Grey(255), near_grey_10, kRed}})));
  ASSERT_EQ(backend.Messages().size(), 1u);
  EXPECT_EQ(backend.Messages()[0].text,
            "Too much colors for the palette! 3 colours were coded as the nearest colour of the palette.");
  EXPECT_EQ(backend.Messages()[0].kind, ui::MsgKind::Error);
  EXPECT_EQ(backend.Messages()[0].buttons, ui::MsgButtons::Yes);
  EXPECT_TRUE(backend.ErrorBoxes().empty());
  EXPECT_EQ(state.PaletteTop, 256);
  EXPECT_EQ(state.DisplayPalette[255], Shown(kRed));
  EXPECT_EQ(state.ImportedGraphic.Pixels, (Bytes{255, 255, 254, 10, 255, 0, 0, 0}));

  // The next picture complains again, once, however many new colours it has.
  LoadPicture(WritePicture("full2.bmp", MakePicture({{ui::Rgb(254, 254, 253), ui::Rgb(0, 0, 1)},
                                                     {ui::Rgb(254, 254, 253), Grey(7)}})));
  EXPECT_EQ(TakeMessages(),
            std::vector<std::string>(
                {"Too much colors for the palette! 3 colours were coded as the nearest colour of the palette.",
                 "Too much colors for the palette! 2 colours were coded as the nearest colour of the palette."}));
  EXPECT_EQ(state.ImportedGraphic.Pixels, (Bytes{254, 0, 0, 0, 254, 7, 0, 0}));
}

TEST_F(EditorTest, NearestColourLeavesTransparentEntriesOut) {
  PaletteEntries palette = GreyPalette();
  palette[12] = GreyEntry(12, 0);
  OpenBytes("t.GUI", ScriptWith(palette));
  backend.ClearLogs();
  // Red takes slot 255; the grey between 11 and 13 would be nearest to the
  // transparent 12, and becomes 13 (redmean weighs blue less than red at
  // this darkness).
  LoadPicture(WritePicture("t.bmp", MakePicture({{kRed, ui::Rgb(11, 12, 13)}})));
  EXPECT_EQ(TakeMessages(), std::vector<std::string>({"Too much colors for the palette! 1 colour was coded as "
                                                      "the nearest colour of the palette."}));
  EXPECT_EQ(state.ImportedGraphic.Pixels, (Bytes{255, 13, 0, 0}));
}

TEST_F(EditorTest, ColourPushedOutOfItsSlotIsNewAgain) {
  OpenBytes("q.GUI", ScriptWith(GreysUpTo(100)));
  const ui::Colour q = ui::Rgb(1, 2, 3);
  form.mnuChecksharedcolor->SetChecked(false);
  backend.Select(*form.ListGraphics, 1);
  backend.QueueColour(q);
  backend.MouseDown(*state.Swatches[101], ui::kLeft);  // slot 101 alone holds q
  ASSERT_EQ(state.DisplayPalette[101], Shown(q));
  backend.ClearLogs();

  LoadPicture(WritePicture("q.bmp", MakePicture({{kRed, kGreen, q}})));

  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(state.DisplayPalette[100], Shown(kRed));
  EXPECT_EQ(state.DisplayPalette[101], Shown(kGreen));
  EXPECT_EQ(state.DisplayPalette[102], Shown(q));
  EXPECT_EQ(state.PaletteTop, 103);
  EXPECT_EQ(state.ImportedGraphic.Pixels, (Bytes{100, 101, 102, 0}));
}

TEST_F(EditorTest, BeforeAnyFileBlackIsNeverNew) {
  struct Case {
    std::vector<std::vector<ui::Colour>> rows;
    Bytes pixels;
    std::int32_t top;
  };
  // The first other colour takes slot 0, so black codes as 1, the first slot
  // still black; an all-black picture codes as 0 and adds nothing.
  const Case cases[] = {
      {{{ui::kBlack, ui::kBlack}}, {0, 0, 0, 0}, 0},
      {{{ui::kBlack, kRed}, {kRed, ui::kBlack}}, {1, 0, 0, 0, 0, 1, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    LoadPicture(WritePicture("b.bmp", MakePicture(c.rows)));
    EXPECT_EQ(state.ImportedGraphic.Pixels, c.pixels);
    EXPECT_EQ(state.PaletteTop, c.top);
    EXPECT_EQ(state.DisplayPalette[1], ui::kBlack);
  }
  EXPECT_EQ(state.DisplayPalette[0], Shown(kRed));
  EXPECT_EQ(state.PaletteEntries[0], 0x00FF544Cu);  // alpha of the empty entry kept
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_FALSE(form.cmdGFXReplace->Enabled());  // no list to replace in
}

// Import a W x H picture of known greys, then replace graphic 0 (4 x 3).
struct ReplaceCase {
  const char* name;
  std::uint16_t width, height;
  std::optional<ui::MsgAnswer> answer;  // to the size question; none: not asked
  bool replaces;
  std::uint32_t stride;
  std::uint8_t row_pad;
};

class ReplaceTest : public EditorTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplaceTest, CodesThePictureAndReplacesAsAnswered) {
  const ReplaceCase& c = GetParam();
  OpenBytes("r.GUI", ScriptWith(GreyPalette()));
  const TGFX before = state.Graphics[0];
  const std::vector<std::string> items = form.ListGraphics->Items();
  std::vector<std::vector<ui::Colour>> rows(c.height);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) rows[y].push_back(Grey(200 + x + 10 * y));
  LoadPicture(WritePicture("r.bmp", MakePicture(rows)));

  const TGFX imported = state.ImportedGraphic;
  // Whole before any replace: its rows are as long as its own fields say.
  EXPECT_EQ(imported.RowPad, c.row_pad);
  EXPECT_EQ(imported.Width + imported.RowPad, c.stride);
  EXPECT_EQ(imported.PixelSize, c.height * c.stride);
  ASSERT_EQ(imported.Pixels.size(), imported.PixelSize);
  for (int y = 0; y < c.height; ++y) {
    for (std::uint32_t x = 0; x < c.stride; ++x) {
      const std::uint8_t want = x < c.width ? 200 + x + 10 * y : 0;
      EXPECT_EQ(imported.Pixels[y * c.stride + x], want) << x << "," << y;
    }
  }
  EXPECT_EQ(imported.Encoded, RleEncodePairs(imported.Pixels));
  EXPECT_EQ(imported.EncodedSize, imported.Encoded.size());
  EXPECT_EQ(imported.EncodedSize % 4, 0u);
  Bytes decoded(imported.PixelSize, 0xEE);
  EXPECT_EQ(RleDecode(imported.Encoded, imported.EncodedSize, decoded), imported.PixelSize);
  EXPECT_EQ(decoded, imported.Pixels);

  ASSERT_TRUE(form.cmdGFXReplace->Enabled());
  backend.ClearLogs();
  if (c.answer) backend.QueueAnswer(*c.answer);
  backend.Click(*form.cmdGFXReplace);

  ASSERT_EQ(backend.Messages().size(), c.answer ? 1u : 0u);
  if (c.answer) {
    EXPECT_EQ(backend.Messages()[0].text, "The graphics has not the same size! Do you want to continue?");
    EXPECT_EQ(backend.Messages()[0].kind, ui::MsgKind::Warning);
    EXPECT_EQ(backend.Messages()[0].buttons, ui::MsgButtons::YesNo);
  }
  EXPECT_TRUE(backend.ErrorBoxes().empty());
  const TGFX& g = state.Graphics[0];
  EXPECT_EQ(g.ID, before.ID);
  EXPECT_EQ(form.ListGraphics->Items(), items);
  if (!c.replaces) {
    EXPECT_EQ(g.Pixels, before.Pixels);
    EXPECT_EQ(g.Width, before.Width);
    EXPECT_EQ(g.Height, before.Height);
    EXPECT_EQ(g.EncodedSize, before.EncodedSize);
    EXPECT_EQ(form.lblWidth->Caption(), "Width: 4");
    return;
  }
  EXPECT_EQ(g.Width, c.width);
  EXPECT_EQ(g.Height, c.height);
  EXPECT_EQ(g.RowPad, c.row_pad);
  EXPECT_EQ(g.PixelSize, imported.PixelSize);
  EXPECT_EQ(g.EncodedSize, imported.EncodedSize);
  EXPECT_EQ(g.Encoded, imported.Encoded);
  EXPECT_EQ(g.Pixels, imported.Pixels);
  // Redrawn: the labels and the view follow the new graphic.
  EXPECT_EQ(form.lblWidth->Caption(), "Width: " + std::to_string(c.width));
  EXPECT_EQ(form.lblOffset->Caption(), "Offset: " + std::to_string(c.row_pad));
  EXPECT_EQ(ViewPixel(state.DrawnLeft + 1 + c.width - 1, state.DrawnTop + 1 + c.height - 1),
            Grey(200 + c.width - 1 + 10 * (c.height - 1)));

  // The graphic holds its own copy: a later import leaves it alone.
  LoadPicture(WritePicture("other.bmp", MakePicture({{Grey(9)}})));
  EXPECT_EQ(state.Graphics[0].Pixels, imported.Pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ReplaceTest,
    ::testing::Values(ReplaceCase{"SameSizeAsksNothing", 4, 3, std::nullopt, true, 4, 0},
                      ReplaceCase{"Width5", 5, 3, ui::MsgAnswer::Yes, true, 8, 3},
                      ReplaceCase{"Width6BoxClosedKeeps", 6, 3, ui::MsgAnswer::Closed, false, 8, 2},
                      ReplaceCase{"Width7", 7, 3, ui::MsgAnswer::Yes, true, 8, 1},
                      ReplaceCase{"Width1", 1, 3, ui::MsgAnswer::Yes, true, 4, 3},
                      ReplaceCase{"OtherWidthNo", 5, 3, ui::MsgAnswer::No, false, 8, 3},
                      ReplaceCase{"OtherHeightNo", 4, 2, ui::MsgAnswer::No, false, 4, 0}),
    [](const ::testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

TEST_F(EditorTest, ReplaceButtonFollowsTheListAtEachImport) {
  const std::string picture = WritePicture("e.bmp", MakePicture({{Grey(3)}}));
  EXPECT_FALSE(form.cmdGFXReplace->Enabled());
  LoadPicture(picture);
  EXPECT_FALSE(form.cmdGFXReplace->Enabled());

  OpenBytes("one.GUI", ScriptWith(GreyPalette()));
  EXPECT_FALSE(form.cmdGFXReplace->Enabled());  // opening alone does not enable it
  LoadPicture(picture);
  EXPECT_TRUE(form.cmdGFXReplace->Enabled());

  // Opening other files, even one whose list ends up empty, keeps it. The
  // merged colours are not compiled: the open asks first.
  backend.QueueAnswer(ui::MsgAnswer::Yes);
  OpenBytes("two.GUI", ScriptWith(GreysUpTo(100)));
  EXPECT_TRUE(form.cmdGFXReplace->Enabled());
  OpenBytes("nographics.GUI", MakeScript({}, GreyPalette()));
  ASSERT_TRUE(form.ListGraphics->Items().empty());
  EXPECT_TRUE(form.cmdGFXReplace->Enabled());
  backend.Click(*form.cmdGFXReplace);  // no selection: nothing happens
  EXPECT_TRUE(backend.ErrorBoxes().empty());
}

TEST_F(EditorTest, LoaderErrorsGoToTheErrorBoxAndChangeNothing) {
  OpenBytes("l.GUI", ScriptWith(GreysUpTo(100)));
  LoadPicture(WritePicture("good.bmp", MakePicture({{kRed, Grey(4)}})));
  EXPECT_EQ(form.StatusBar1->Text(), "Loaded good.bmp: 2 \u00D7 1, 1 new colour");
  temp.Write("photo.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10});
  temp.Write("photo.tif", Bytes{0x49, 0x49, 0x2A, 0x00});
  Bytes broken = {'B', 'M', 1, 2, 3};
  temp.Write("broken.bmp", broken);
  const TGFX imported = state.ImportedGraphic;
  const auto display = state.DisplayPalette;
  const auto entries = state.PaletteEntries;
  const ui::Bitmap shown = form.imgImport->GetPicture().bitmap;
  backend.ClearLogs();

  struct Case {
    std::string file;
    std::string message;  // the error box's text holds this
  };
  const Case cases[] = {
      {"photo.jpg", "Image JPEG incorrecte"},
      {"photo.tif", "Extension de fichier image inconnue (.tif)"},
      {"broken.bmp", "Image bitmap incorrecte"},
      {"absent.bmp", temp / "absent.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    LoadPicture(temp / c.file);
    ASSERT_EQ(backend.ErrorBoxes().size(), 1u);
    EXPECT_NE(backend.ErrorBoxes()[0].find(c.message), std::string::npos) << backend.ErrorBoxes()[0];
    EXPECT_EQ(backend.ErrorTitles()[0], "Velmorant Editor");
    EXPECT_TRUE(backend.Messages().empty());
    backend.ClearLogs();
    EXPECT_EQ(state.DisplayPalette, display);
    EXPECT_EQ(state.PaletteEntries, entries);
    EXPECT_EQ(state.PaletteTop, 101);
    EXPECT_EQ(state.ImportedGraphic.Pixels, imported.Pixels);
    EXPECT_EQ(state.ImportedGraphic.Width, imported.Width);
    EXPECT_EQ(form.imgImport->GetPicture().bitmap, shown);
  }
  // The exact texts of the two that the loader words itself.
  LoadPicture(temp / "photo.tif");
  LoadPicture(temp / "broken.bmp");
  EXPECT_EQ(backend.ErrorBoxes(), std::vector<std::string>({"Extension de fichier image inconnue (.tif)",
                                                            "Image bitmap incorrecte"}));
  backend.ClearLogs();

  // An icon or a metafile has no bitmap to import: refused by its type
  // before it is read, whatever its bytes, and the picture shown stays.
  for (const char* name : {"drawing.wmf", "drawing.EMF", "program.ico"}) {
    SCOPED_TRACE(name);
    temp.Write(name, Bytes{0xD7, 0xCD, 0xC6, 0x9A});
    LoadPicture(temp / name);
    const std::string extension = std::string(name).substr(std::string(name).rfind('.') + 1);
    EXPECT_EQ(backend.ErrorBoxes(), std::vector<std::string>{"A ." + extension +
                                                             " picture cannot be imported: only .bmp, .png, .gif, "
                                                             ".jpg and .jpeg pictures can."});
    backend.ClearLogs();
    EXPECT_EQ(form.imgImport->GetPicture().kind, ui::PictureKind::Bitmap);
    EXPECT_EQ(form.imgImport->GetPicture().bitmap, shown);
    EXPECT_EQ(state.DisplayPalette, display);
    EXPECT_EQ(state.ImportedGraphic.Pixels, imported.Pixels);
  }
}

// The folder command, run before any file is opened or after a firmware image.
class FolderCommandTest : public EditorTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FolderCommandTest, MergesExactlyThePicturesTheDialogLoads) {
  const bool opened_first = GetParam();
  if (opened_first) OpenBytes("fw.bin", MakeFirmware(ScriptWith(GreysUpTo(100)), true));
  const std::int32_t top = state.PaletteTop;
  TempFolder pictures;
  const auto save = [&](const std::string& name, ui::Colour c) {
    ui::SaveBitmapToFile(MakePicture({{c, c}}), pictures / name);
  };
  save("a.bmp", kRed);
  save("b.BMP", kGreen);
  save("c.bmp.txt", Grey(77) + 1);
  save("d.bmp", kBlue);
  // Grey 128 throughout, written by another encoder (tests/ui/fixtures).
  pictures.Write("e.jpg", ui::ReadWholeFile(std::string(VELMORANT_UI_FIXTURES) + "/grey.jpg"));
  pictures.Write("f.JPG", Bytes{1, 2, 3});  // never loaded: the names' case counts
  std::filesystem::create_directory(pictures / "x.bmp");
  backend.ClearLogs();

  backend.QueueFile(pictures / "e.jpg");
  backend.Choose(*form.GetfromDirectory1);

  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(state.PaletteTop, top + 3);
  // The folder is named from the work folder, or whole when it is that.
  EXPECT_EQ(form.StatusBar1->Text(), "Colours of " + pictures.Path() + ": 3 pictures, 3 new colours");
  const auto has = [&](ui::Colour c) {
    return std::find(state.DisplayPalette.begin(), state.DisplayPalette.end(), c) != state.DisplayPalette.end();
  };
  EXPECT_TRUE(has(Shown(kRed)));
  EXPECT_TRUE(has(Shown(kBlue)));
  EXPECT_TRUE(has(Grey(128)));
  EXPECT_FALSE(has(kGreen));
  EXPECT_FALSE(has(Grey(77) + 1));
  const ui::Colour last = form.imgImport->GetPicture().bitmap.Pixel(0, 0);
  EXPECT_TRUE(last == kRed || last == kBlue || last == Grey(128));
  EXPECT_EQ(state.ImportedGraphic.PixelSize, 0u);  // no graphic is coded
  EXPECT_FALSE(form.cmdGFXReplace->Enabled());

  if (opened_first) {
    EXPECT_EQ(state.WorkFolder, temp.Path());
    EXPECT_EQ(state.ScriptFolder, "Velmorant/");
    EXPECT_EQ(state.ResourceFolder, "Ressource/");
  } else {
    EXPECT_EQ(state.WorkFolder, pictures.Path());
    EXPECT_EQ(state.ScriptFolder, "");
    EXPECT_EQ(state.ResourceFolder, "");
    // Opening a file later sets the work folder but brings no level back.
    OpenBytes("fw.bin", MakeFirmware(ScriptWith(GreysUpTo(100)), true));
    EXPECT_EQ(state.WorkFolder, temp.Path());
    EXPECT_EQ(state.ScriptFolder, "");
    EXPECT_EQ(state.ResourceFolder, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, FolderCommandTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("AfterAnOpen") : std::string("BeforeAnyOpen");
                         });

}  // namespace
}  // namespace velmorant::testing
