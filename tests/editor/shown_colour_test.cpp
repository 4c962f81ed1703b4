// What the window shows of a changed entry is what the entry stores: the
// colour the device shows and the file opened again shows, not the colour
// asked for. And the import's choice of dithering and of adding colours.
#include <gmock/gmock.h>

#include <optional>

#include "editor_fixture.h"
#include "script/colour.h"
#include "script/palette_file.h"
#include "ui/colour.h"
#include "ui/entry_editor.h"
#include "ui/settings.h"

namespace velmorant::testing {
namespace {

// Stored as Y 98, Cb 187, Cr 94: shown as 51, 102, 200 (a few steps off).
const ui::Colour kAsked = ui::Rgb(51, 102, 204);

// One 4 x 1 graphic of entries 10, 11, 12, 13 on a grey palette.
Bytes OneGraphicScript(const PaletteEntries& palette = GreyPalette()) {
  return MakeScript({MakeGraphic(1, 4, 1, [](int x, int) { return static_cast<std::uint8_t>(10 + x); })}, palette);
}

class ShownColourTest : public EditorTest {
 protected:
  void SetUp() override {
    OpenBytes("a.GUI", OneGraphicScript());
    form.mnuChecksharedcolor->SetChecked(false);
  }
  // What every place that shows entry i shows now.
  void ExpectShowsItsEntry(int i) {
    const ui::Colour stored = EntryToDisplay(state.PaletteEntries[i]);
    EXPECT_EQ(state.DisplayPalette[i], stored) << i;
    EXPECT_EQ(state.Swatches[i]->BrushColour(), stored) << i;
    EXPECT_EQ(state.Swatches[i]->Hint(), ui::HexColour(stored)) << i;
  }
  const std::string& Status() const { return form.StatusBar1->Text(); }
  // The script compiled now, opened again.
  void CompileAndReopen() {
    backend.QueueAnswer(ui::MsgAnswer::Yes);  // to losing the edits not compiled
    OpenBytes("b.GUI", form.AssembleScript());
  }
};

TEST_F(ShownColourTest, ColourDialogShowsTheStoredColourAndSaysSo) {
  ASSERT_NE(EntryToDisplay(DisplayToEntry(kAsked, 0xFF000000)), kAsked);
  backend.QueueColour(kAsked);
  backend.MouseDown(*state.Swatches[12], ui::kLeft);
  EXPECT_EQ(state.PaletteEntries[12], DisplayToEntry(kAsked, GreyEntry(12)));  // the stored bytes as described
  ExpectShowsItsEntry(12);
  const ui::Colour shown = state.DisplayPalette[12];
  const std::string rgb = std::to_string(ui::RedOf(shown)) + ", " + std::to_string(ui::GreenOf(shown)) + ", " +
                          std::to_string(ui::BlueOf(shown));
  EXPECT_THAT(Status(), ::testing::EndsWith("\u2192 " + rgb + ". Entry 12 stored as " + rgb + "; asked 51, 102, 204"));
  const int left = state.DrawnLeft + 1, top = state.DrawnTop + 1;
  EXPECT_EQ(ViewPixel(left + 2, top), shown);

  // The file opened again shows the same.
  const auto before = state.DisplayPalette;
  CompileAndReopen();
  EXPECT_EQ(state.DisplayPalette, before);

  // Undo gives the grey back, swatch and all.
  OpenBytes("a.GUI", OneGraphicScript());
  ASSERT_EQ(state.DisplayPalette[12], Grey(12));
  backend.QueueColour(kAsked);
  backend.MouseDown(*state.Swatches[12], ui::kLeft);
  backend.Choose(*form.mnuUndo);
  EXPECT_EQ(state.DisplayPalette[12], Grey(12));
  EXPECT_EQ(state.Swatches[12]->BrushColour(), Grey(12));
}

TEST_F(ShownColourTest, AColourStoredExactlyNeedsNoNote) {
  backend.QueueColour(Grey(100));  // a grey of Cb = Cr = 128 comes back as it was
  backend.MouseDown(*state.Swatches[11], ui::kLeft);
  EXPECT_EQ(state.DisplayPalette[11], Grey(100));
  EXPECT_EQ(Status(), "Entry 11: 11, 11, 11 \u2192 100, 100, 100");
}

TEST_F(ShownColourTest, MergedPictureColoursShowTheirEntriesAndComeBackWithoutNewColours) {
  state.PaletteTop = 200;
  const std::vector<std::vector<ui::Colour>> rows = {{kAsked, ui::Rgb(250, 3, 7), Grey(12), kAsked}};
  const std::string path = WritePicture("p.bmp", MakePicture(rows));
  LoadPicture(path);
  EXPECT_EQ(state.PaletteTop, 202);
  ExpectShowsItsEntry(200);
  ExpectShowsItsEntry(201);
  const Bytes indices = state.ImportedGraphic.Pixels;
  EXPECT_EQ(indices, (Bytes{200, 201, 12, 200}));

  // The same picture again: every colour matches the entry it is stored as.
  LoadPicture(path);
  EXPECT_EQ(state.PaletteTop, 202);
  EXPECT_EQ(state.ImportedGraphic.Pixels, indices);
  EXPECT_NE(Status().find("0 new colours"), std::string::npos) << Status();

  // And so does the picture as shown now (an export made after the change).
  LoadPicture(WritePicture("q.bmp", MakePicture({{state.DisplayPalette[200], state.DisplayPalette[201],
                                                  Grey(12), state.DisplayPalette[200]}})));
  EXPECT_EQ(state.PaletteTop, 202);
  EXPECT_EQ(state.ImportedGraphic.Pixels, indices);
}

TEST_F(ShownColourTest, PaletteFileColoursShowTheirEntries) {
  std::array<ui::Colour, 256> colours = state.DisplayPalette;
  colours[10] = kAsked;
  colours[11] = Grey(77);
  temp.Write("p.gpl", WritePaletteFile(PaletteFileFormat::Gimp, colours, "p", 0xFFFF));
  backend.QueueFile(temp / "p.gpl");
  backend.Choose(*form.mnuPLTLoadFile);
  ExpectShowsItsEntry(10);
  EXPECT_EQ(state.DisplayPalette[11], Grey(77));
  EXPECT_EQ(Status(), "Palette file p.gpl: 2 colours changed; 1 is shown as stored, a few steps from the file's colour");

  // The same file again changes nothing: entry 10 would be stored as it is.
  const auto entries = state.PaletteEntries;
  backend.QueueFile(temp / "p.gpl");
  backend.Choose(*form.mnuPLTLoadFile);
  EXPECT_EQ(state.PaletteEntries, entries);
  EXPECT_EQ(Status(), "Palette file p.gpl: 0 colours changed");
}

// Three greys between black (entry 0) and white (entry 1): nearest takes
// black or white for each, the dithers a mix; existing-colours-only adds no
// entry even with free slots.
TEST_F(ShownColourTest, DitherAndExistingColoursOnlyFollowTheMenuAndTheSettings) {
  PaletteEntries palette{};
  palette.fill(GreyEntry(0));
  palette[1] = GreyEntry(255);
  OpenBytes("bw.GUI", OneGraphicScript(palette));
  ASSERT_EQ(state.PaletteTop, 2);
  ui::MemorySettings settings;
  form.KeepSession(settings, "");
  std::vector<ui::Colour> row(8, Grey(100));
  const std::string path = WritePicture("g.bmp", MakePicture({row, row}));

  backend.Choose(*form.mnuExistingColours);
  EXPECT_TRUE(form.mnuExistingColours->Checked());
  LoadPicture(path);
  EXPECT_EQ(state.PaletteTop, 2);
  EXPECT_EQ(state.ImportedGraphic.Pixels, Bytes(16, 0));  // all black, the nearest

  backend.Choose(*form.mnuDitherFloydSteinberg);
  EXPECT_TRUE(form.mnuDitherFloydSteinberg->Checked());
  EXPECT_FALSE(form.mnuDitherNone->Checked());
  LoadPicture(path);
  EXPECT_EQ(state.PaletteTop, 2);
  const Bytes& p = state.ImportedGraphic.Pixels;
  const auto whites = std::count(p.begin(), p.end(), 1);
  EXPECT_GE(whites, 4);  // 100 / 255 of 16 pixels: about 6
  EXPECT_LE(whites, 8);
  EXPECT_NE(Status().find("dithered (floyd-steinberg); existing colours only"), std::string::npos) << Status();

  // The next run reads both back.
  EditorWindow<ui::HeadlessBackend> next;
  next.form.KeepSession(settings, "");
  EXPECT_EQ(next.form.ImportDither(), Dither::FloydSteinberg);
  EXPECT_TRUE(next.form.mnuDitherFloydSteinberg->Checked());
  EXPECT_TRUE(next.form.ExistingColoursOnly());

  // Choosing the checked item again keeps it checked.
  backend.Choose(*form.mnuDitherFloydSteinberg);
  EXPECT_TRUE(form.mnuDitherFloydSteinberg->Checked());
  backend.Choose(*form.mnuDitherNone);
  EXPECT_EQ(settings.List("ImportDither"), std::vector<std::string>{"none"});
}

// ---- the entry editor ----

TEST_F(ShownColourTest, EntryEditorPreviewsKeepsOnOkAsOneStepAndPutsBackOnCancel) {
  backend.QueueColour(std::nullopt);  // a press that changes nothing still names the swatch
  backend.MouseDown(*state.Swatches[11], ui::kLeft);
  ASSERT_EQ(form.LastSwatch(), 11);
  const int left = state.DrawnLeft + 1, top = state.DrawnTop + 1;
  const auto entries = state.PaletteEntries;
  const std::size_t steps = form.History().Count();

  // Escape after a change: nothing stays, no step.
  ui::Colour previewed = 0;
  backend.QueueEntryEdit([&](ui::EntryEditorModel& model) {
    EXPECT_EQ(model.Index(), 11);
    EXPECT_EQ(model.HexText(), "#0B0B0B");
    EXPECT_TRUE(model.SetHex("#3366cc"));
    previewed = ViewPixel(left + 1, top);
    return false;
  });
  backend.Choose(*form.mnuPLTEditEntry);
  EXPECT_EQ(previewed, EntryToDisplay(DisplayToEntry(kAsked, GreyEntry(11))));  // the view followed at once
  EXPECT_EQ(state.PaletteEntries, entries);
  EXPECT_EQ(ViewPixel(left + 1, top), Grey(11));
  EXPECT_EQ(state.Swatches[11]->BrushColour(), Grey(11));
  EXPECT_EQ(form.History().Count(), steps);

  // Bad values change nothing; the stored bytes and alpha as typed; OK.
  backend.QueueEntryEdit([](ui::EntryEditorModel& model) {
    EXPECT_FALSE(model.SetHex("#12345"));
    EXPECT_FALSE(model.SetHex("#12345G"));
    EXPECT_FALSE(model.SetByte(ui::EntryEditorModel::kY, 256));
    EXPECT_FALSE(model.SetByte(ui::EntryEditorModel::kCr, -1));
    EXPECT_EQ(model.Entry(), GreyEntry(11));
    model.SetByte(ui::EntryEditorModel::kY, 94);
    model.SetByte(ui::EntryEditorModel::kCb, 194);
    model.SetByte(ui::EntryEditorModel::kCr, 105);
    model.SetByte(ui::EntryEditorModel::kAlpha, 0x80);
    return true;
  });
  backend.Choose(*form.mnuPLTEditEntry);
  EXPECT_EQ(state.PaletteEntries[11], 0x8069C25Eu);
  ExpectShowsItsEntry(11);
  EXPECT_EQ(ViewPixel(left + 1, top), state.DisplayPalette[11]);
  EXPECT_EQ(form.History().Count(), steps + 1);
  EXPECT_EQ(Status(), "Entry 11 set to Y 94, Cb 194, Cr 105, alpha 128, shown as " +
                          std::to_string(ui::RedOf(state.DisplayPalette[11])) + ", " +
                          std::to_string(ui::GreenOf(state.DisplayPalette[11])) + ", " +
                          std::to_string(ui::BlueOf(state.DisplayPalette[11])));

  backend.Choose(*form.mnuUndo);
  EXPECT_EQ(state.PaletteEntries, entries);
  EXPECT_EQ(ViewPixel(left + 1, top), Grey(11));
}

// The real window takes the hex field on Enter and again when the dialog
// closes and the focus leaves it; the picker opens on the colour shown. Taking
// the colour shown again must not move the entry: a typed colour is stored as
// DisplayToEntry stores it, as `palette set --rgb` does.
TEST_F(ShownColourTest, ATypedHexColourIsStoredOnceHoweverOftenTheFieldIsTaken) {
  struct Case {
    const char* typed;
    ui::Colour asked;
  };
  const Case cases[] = {
      {"#3366cc", kAsked},                  // Y 98, Cb 187, Cr 94; again it would be Cb 185
      {"FF0000", ui::Rgb(255, 0, 0)},       // its Cb wraps
      {"#123456", ui::Rgb(0x12, 0x34, 0x56)},
      {"c0ffee", ui::Rgb(0xC0, 0xFF, 0xEE)},
      {"#808080", ui::Rgb(128, 128, 128)},  // stored exactly
  };
  for (const Case& c : cases) {
    const std::uint32_t before = state.PaletteEntries[12];
    backend.QueueEntryEdit([&](ui::EntryEditorModel& model) {
      EXPECT_TRUE(model.SetHex(c.typed));
      EXPECT_TRUE(model.SetHex(model.HexText()));  // the field's own text, taken on focus-out
      model.SetColour(model.Shown());               // the picker confirmed unchanged
      return true;
    });
    form.EditPaletteEntry(12);
    EXPECT_EQ(state.PaletteEntries[12], DisplayToEntry(c.asked, before)) << c.typed;
    ExpectShowsItsEntry(12);
  }

  // An entry typed as bytes that shows a colour stored otherwise keeps its
  // bytes when that colour is typed: it is the colour it shows already.
  const std::uint32_t typed_bytes = 0xFF5EB962u;  // Y 98, Cb 185, Cr 94: 51, 102, 197
  ASSERT_NE(DisplayToEntry(EntryToDisplay(typed_bytes), typed_bytes), typed_bytes);
  backend.QueueEntryEdit([&](ui::EntryEditorModel& model) {
    model.SetByte(ui::EntryEditorModel::kCb, 185);
    model.SetByte(ui::EntryEditorModel::kY, 98);
    model.SetByte(ui::EntryEditorModel::kCr, 94);
    model.SetByte(ui::EntryEditorModel::kAlpha, 255);
    EXPECT_EQ(model.HexText(), "#3366C5");
    EXPECT_TRUE(model.SetHex("#3366c5"));
    return true;
  });
  form.EditPaletteEntry(12);
  EXPECT_EQ(state.PaletteEntries[12], typed_bytes);
}

TEST_F(ShownColourTest, DoubleClickOnAUsageRowOpensTheEntryEditorForItsEntry) {
  backend.Choose(*form.mnuPLTUsage);
  int asked_for = -1;
  backend.QueueEntryEdit([&](ui::EntryEditorModel& model) {
    asked_for = model.Index();
    model.SetColour(kAsked);
    return true;
  });
  backend.DoubleClick(*form.Usage().lvEntries, 13);
  EXPECT_EQ(asked_for, 13);
  EXPECT_EQ(state.PaletteEntries[13], DisplayToEntry(kAsked, GreyEntry(13)));
  ExpectShowsItsEntry(13);
}

}  // namespace
}  // namespace velmorant::testing
