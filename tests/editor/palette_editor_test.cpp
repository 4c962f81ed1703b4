// The palette editor: swatch presses judged by the buttons held, pixel
// presses that search the outlined swatches, and the palette reset.
#include <functional>
#include <optional>

#include "editor_fixture.h"
#include "script/colour.h"
#include "ui/bmp_file.h"
#include "ui/colour.h"
#include "ui/entry_editor.h"

namespace velmorant::testing {
namespace {

// Sends presses, menu commands and keys to a scripted backend and compares the editor's state
// before and after. A typical test opens a script built in memory, queues the answers its dialogs
// will need, makes the press, then checks dialogs, palettes, swatches and drawn pixels. Answers go
// in first because a press runs its handler, dialogs included, before it returns. Two suites take
// their presses and expected results from tables; the other tests each follow one sequence of
// steps.
constexpr ui::Colour kPureRed = 0x0000FF;
// The top byte is the alpha of the entry being replaced; below it come Cr, Cb and Y, one byte
// each.
constexpr std::uint32_t kRedEntry = 0xFFFF544C;  // Y 76, Cb 84, Cr 255, alpha kept
// What that entry shows: red cannot be stored exactly.
const ui::Colour kRedShown = EntryToDisplay(kRedEntry);
// Stands below kRedShown because it reads it: objects of one source file initialised at run time
// are set up in the order they are written.
const std::string kRedHint = ui::HexColour(kRedShown);
const char* const kSharedQuestion = "Color Used in another graphics! Do you want to modify?";

// The graphic shown (5 x 2, pad bytes 30) uses 10, 11, 20 and 50; the second
// graphic shares 20 and alone uses 40.
//   row 0: 10 11 20 10 11 | 30 30 30
//   row 1: 20 20 11 10 50 | 30 30 30
Bytes TwoGraphicScript(const PaletteEntries& palette = GreyPalette()) {
  static const std::uint8_t kRows[2][5] = {{10, 11, 20, 10, 11}, {20, 20, 11, 10, 50}};
  return MakeScript({MakeGraphic(1, 5, 2, [](int x, int y) { return kRows[y][x]; }, 30),
                     MakeGraphic(2, 4, 1, [](int x, int) { return x == 0 ? 20 : 40; })},
                    palette);
}

// One swatch press and what must follow from it; the last three fields state the outcome. The
// table below fills the fields by position, so their order matters.
struct SwatchCase {
  const char* name;
  int index;
  ui::ShiftState shift;
  bool check_shared;
  std::optional<ui::MsgAnswer> answer;  // to the shared-colour question
  bool cancel_dialog;
  bool asks;
  bool opens_dialog;
  bool recolours;
};

class SwatchPressTest : public EditorTest, public ::testing::WithParamInterface<SwatchCase> {};

// Copies both palettes before the press, changes at most one element of each copy, and compares
// them whole afterwards, so a press that touched a second entry fails too.
TEST_P(SwatchPressTest, ActsOnlyOnUsedIndicesAndAsTheButtonsSay) {
  const SwatchCase& c = GetParam();
  OpenBytes("p.GUI", TwoGraphicScript());
  form.mnuChecksharedcolor->SetChecked(c.check_shared);
  const auto entries = state.PaletteEntries;
  const auto display = state.DisplayPalette;
  // Swatch 11 is the bystander: its hint must stay as it was unless the row presses 11 itself and
  // recolours it.
  const std::string other_hint = state.Swatches[11]->Hint();
  // The tests look for pixel (x, y) of the graphic in the view at DrawnLeft + 1 + x, DrawnTop + 1
  // + y.
  const int left = state.DrawnLeft + 1, top = state.DrawnTop + 1;
  backend.ClearLogs();
  if (c.answer) backend.QueueAnswer(*c.answer);
  if (c.opens_dialog) backend.QueueColour(c.cancel_dialog ? std::nullopt : std::optional(kPureRed));

  backend.MouseDown(*state.Swatches[c.index], c.shift);

  EXPECT_TRUE(backend.ErrorBoxes().empty());
  // Fatal, because element 0 is read next and an empty log has none.
  ASSERT_EQ(backend.Messages().size(), c.asks ? 1u : 0u);
  if (c.asks) {
    EXPECT_EQ(backend.Messages()[0].text, kSharedQuestion);
    EXPECT_EQ(backend.Messages()[0].kind, ui::MsgKind::Confirmation);
    EXPECT_EQ(backend.Messages()[0].buttons, ui::MsgButtons::YesNo);
  }
  ASSERT_EQ(backend.ColourDialogs().size(), c.opens_dialog ? 1u : 0u);
  if (c.opens_dialog) {
    EXPECT_EQ(backend.ColourDialogs()[0].initial, Grey(c.index));
    EXPECT_TRUE(backend.ColourDialogs()[0].full_open);
  }
  auto want_entries = entries;
  auto want_display = display;
  if (c.recolours) {
    // The shown colour is derived from the stored entry, not from the red that was chosen in the
    // dialog.
    want_entries[c.index] = kRedEntry;
    want_display[c.index] = kRedShown;
    EXPECT_EQ(state.Swatches[c.index]->BrushColour(), kRedShown);
    EXPECT_EQ(state.Swatches[c.index]->Hint(), kRedHint);
  }
  EXPECT_EQ(state.PaletteEntries, want_entries);
  EXPECT_EQ(state.DisplayPalette, want_display);
  EXPECT_EQ(state.Swatches[11]->Hint(), c.index == 11 && c.recolours ? kRedHint : other_hint);
  // The view is redrawn with the new colour: pixel (0, 1) holds index 20.
  const ui::Colour shown = ViewPixel(left, top + 1);
  EXPECT_EQ(shown, c.recolours && c.index == 20 ? kRedShown : Grey(20));
  // No row may pick a transparent colour, not even the one holding left and right together, which
  // counts as a left press.
  EXPECT_EQ(form.shpTranColor->Tag(), 0);
}

// With the check on, 10 is used by the shown graphic alone and is ignored, while 20 is shared and
// asks first; a closed box ends like No. With the check off, 30 is accepted because pad bytes
// count as use, but 40 belongs to the other graphic alone and 99 to neither, so both are ignored.
INSTANTIATE_TEST_SUITE_P(
    Presses, SwatchPressTest,
    ::testing::Values(
        SwatchCase{"OnlyThisGraphicCheckOn", 10, ui::kLeft, true, {}, false, false, false, false},
        SwatchCase{"SharedYes", 20, ui::kLeft, true, ui::MsgAnswer::Yes, false, true, true, true},
        SwatchCase{"SharedNo", 20, ui::kLeft, true, ui::MsgAnswer::No, false, true, false, false},
        SwatchCase{"SharedBoxClosed", 20, ui::kLeft, true, ui::MsgAnswer::Closed, false, true, false, false},
        SwatchCase{"SharedYesDialogCancelled", 20, ui::kLeft, true, ui::MsgAnswer::Yes, true, true, true, false},
        SwatchCase{"CheckOffOpensTheDialogAtOnce", 20, ui::kLeft, false, {}, false, false, true, true},
        SwatchCase{"CheckOffUnshared", 11, ui::kLeft, false, {}, false, false, true, true},
        SwatchCase{"UsedOnlyInPadBytes", 30, ui::kLeft, false, {}, false, false, true, true},
        SwatchCase{"UsedOnlyByAnotherGraphic", 40, ui::kLeft, false, {}, false, false, false, false},
        SwatchCase{"Unused", 99, ui::kLeft, false, {}, false, false, false, false},
        SwatchCase{"MiddleButton", 20, ui::kMiddle, false, {}, false, false, false, false},
        SwatchCase{"LeftAndRightHeldIsALeftPress", 20, ui::kLeft | ui::kRight, false, {}, false, false, true,
                   true},
        // Shift and Ctrl with a left press select swatches (a range, one
        // more) instead; see palette_ranges_test.cpp.
        SwatchCase{"LeftWithShiftKeySelects", 20, ui::kLeft | ui::kShift, false, {}, false, false, false, false},
        SwatchCase{"LeftWithCtrlKeySelects", 20, ui::kLeft | ui::kCtrl, false, {}, false, false, false, false}),
    [](const ::testing::TestParamInfo<SwatchCase>& info) { return std::string(info.param.name); });

TEST_F(EditorTest, RecolouringKeepsTheEntrysAlpha) {
  PaletteEntries palette = GreyPalette();
  palette[10] = GreyEntry(10, 0x80);
  // Alpha 1 keeps this entry apart from alpha 0, which the load takes as the mark of a transparent
  // colour.
  palette[11] = GreyEntry(11, 0x01);
  OpenBytes("a.GUI", TwoGraphicScript(palette));
  // With the check on, a press on 10 would be ignored, because no other graphic uses it.
  form.mnuChecksharedcolor->SetChecked(false);
  for (int index : {10, 11}) {
    backend.QueueColour(kPureRed);
    backend.MouseDown(*state.Swatches[index], ui::kLeft);
  }
  EXPECT_EQ(state.PaletteEntries[10], 0x80FF544Cu);
  EXPECT_EQ(state.PaletteEntries[11], 0x01FF544Cu);
  // Edits go to PaletteEntries; LoadedPalette keeps the colours of the file, which the reset gives
  // back.
  EXPECT_EQ(state.LoadedPalette[10], GreyEntry(10, 0x80));
}

// Ticks the checkbox first, then moves the transparent index with right presses. While the box is
// ticked, pixels of the chosen index are left undrawn and appear black.
TEST_F(EditorTest, RightPressOnAUsedSwatchPicksTheTransparentColourAndRedraws) {
  OpenBytes("t.GUI", TwoGraphicScript());
  backend.ClearLogs();
  backend.Click(*form.chkUseTranColor);
  ASSERT_TRUE(form.chkUseTranColor->Checked());
  const int left = state.DrawnLeft + 1, top = state.DrawnTop + 1;
  // Shows that pixel (1, 0) was drawn before the press; without this a black pixel afterwards
  // would prove little.
  ASSERT_EQ(ViewPixel(left + 1, top), Grey(11));

  backend.MouseDown(*state.Swatches[11], ui::kRight);
  EXPECT_EQ(form.shpTranColor->Tag(), 11);
  EXPECT_EQ(form.shpTranColor->BrushColour(), Grey(11));
  EXPECT_TRUE(form.chkUseTranColor->Checked());
  EXPECT_EQ(ViewPixel(left + 1, top), ui::kBlack);  // index 11 is no longer drawn
  EXPECT_EQ(ViewPixel(left, top), Grey(10));

  // An index of the pad bytes reacts too; one the graphic does not hold, not.
  backend.MouseDown(*state.Swatches[30], ui::kRight);
  EXPECT_EQ(form.shpTranColor->Tag(), 30);
  backend.MouseDown(*state.Swatches[40], ui::kRight);
  EXPECT_EQ(form.shpTranColor->Tag(), 30);
  EXPECT_TRUE(backend.ColourDialogs().empty());
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(EditorTest, PressesBeforeAnyGraphicIsLoadedDoNothing) {
  backend.MouseDown(*state.Swatches[0], ui::kLeft);
  backend.MouseDown(*state.Swatches[0], ui::kRight);
  backend.MouseDown(*form.ImageGFX, ui::kLeft, 10, 10);
  EXPECT_TRUE(backend.ColourDialogs().empty());
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(state.DisplayPalette, EditorState().DisplayPalette);
}

TEST_F(EditorTest, PressesWithNoGraphicSelectedDoNothing) {
  OpenBytes("s.GUI", TwoGraphicScript());
  backend.ClearLogs();
  // With the check off, a left press on the used swatch 10 would open the colour dialog, so only
  // the missing selection can hold it back.
  form.mnuChecksharedcolor->SetChecked(false);
  form.ListGraphics->SetItemIndex(-1);
  const int left = state.DrawnLeft + 1, top = state.DrawnTop + 1;
  backend.MouseDown(*state.Swatches[10], ui::kLeft);
  backend.MouseDown(*state.Swatches[10], ui::kRight);
  backend.MouseDown(*form.ImageGFX, ui::kLeft, left, top);
  EXPECT_TRUE(backend.ColourDialogs().empty());
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(form.shpTranColor->Tag(), 0);
}

// Pixel presses. The graphic shown is 4 x 1: 50 60 7 last, where 50 and 60
// have the same display colour; the second graphic holds `shared`.
struct PixelCase {
  const char* name;
  bool check_shared;
  std::vector<std::uint8_t> shared;
  std::vector<ui::MsgAnswer> answers;
  int x;                       // pixel of the graphic pressed; -1: the background
  std::uint8_t last;           // the graphic's last pixel
  ui::ShiftState shift;
  std::optional<ui::Colour> chosen;  // nullopt: the dialog is cancelled
  std::size_t questions;
  std::size_t dialogs;
  int edited;  // -1: none
};

class PixelPressTest : public EditorTest, public ::testing::WithParamInterface<PixelCase> {};

// One press may try several swatches. The search goes up through the entries the graphic uses and
// considers those shown in the pixel's colour. With the check on it passes over unshared ones and
// asks about shared ones: No goes on to the next, Yes opens the dialog and ends the search.
TEST_P(PixelPressTest, EditsTheFirstQualifyingSwatchInIndexOrder) {
  const PixelCase& c = GetParam();
  PaletteEntries palette = GreyPalette();
  // Two entries with one colour make the search order decide, not the index stored in the pressed
  // pixel.
  palette[60] = palette[50];
  const std::uint8_t shown[4] = {50, 60, 7, c.last};
  TTGFX graphics = {MakeGraphic(1, 4, 1, [&](int x, int) { return shown[x]; })};
  std::vector<std::uint8_t> other = c.shared;
  // Keeps the second graphic at least one pixel wide when nothing is shared. The shown graphic
  // holds 50, 60, 7 and either 7 or 0, so the extra 8 shares nothing.
  other.push_back(8);
  graphics.push_back(MakeGraphic(2, static_cast<std::uint16_t>(other.size()), 1, [&](int x, int) { return other[x]; }));
  OpenBytes("px.GUI", MakeScript(graphics, palette));
  form.mnuChecksharedcolor->SetChecked(c.check_shared);
  const auto display = state.DisplayPalette;
  const auto entries = state.PaletteEntries;
  backend.ClearLogs();
  for (ui::MsgAnswer a : c.answers) backend.QueueAnswer(a);
  if (c.dialogs != 0) backend.QueueColour(c.chosen);

  // Column 0 of the view serves as the background; pixel 1 of the graphic is pressed at DrawnLeft
  // + 2.
  const int x = c.x < 0 ? 0 : state.DrawnLeft + 1 + c.x;
  backend.MouseDown(*form.ImageGFX, c.shift, x, state.DrawnTop + 1);

  EXPECT_TRUE(backend.ErrorBoxes().empty());
  EXPECT_EQ(backend.Messages().size(), c.questions);
  for (const ui::MessageRecord& m : backend.Messages()) EXPECT_EQ(m.text, kSharedQuestion);
  ASSERT_EQ(backend.ColourDialogs().size(), c.dialogs);
  for (const auto& dialog : backend.ColourDialogs()) EXPECT_TRUE(dialog.full_open);
  auto want_display = display;
  auto want_entries = entries;
  if (c.edited >= 0) {
    EXPECT_EQ(backend.ColourDialogs()[0].initial, display[c.edited]);
    want_display[c.edited] = kRedShown;
    want_entries[c.edited] = kRedEntry;
    EXPECT_EQ(state.Swatches[c.edited]->Hint(), kRedHint);
  }
  EXPECT_EQ(state.DisplayPalette, want_display);
  EXPECT_EQ(state.PaletteEntries, want_entries);
}

using A = ui::MsgAnswer;
// In NoThenYes the press hits 50, which is shared and asks; No moves on to 60, which has the same
// colour and is shared too, and Yes edits it. In NothingShared neither of the two is shared, so no
// question comes. A background press searches for black: with 7 as the last pixel the graphic uses
// no black entry, with 0 it uses entry 0, which is edited.
INSTANTIATE_TEST_SUITE_P(
    Presses, PixelPressTest,
    ::testing::Values(
        // Pixel 1 holds 60, but 50 comes first with the same colour.
        PixelCase{"CheckOffFirstIndexWins", false, {}, {}, 1, 7, ui::kLeft, kPureRed, 0, 1, 50},
        PixelCase{"UnsharedSkippedSilently", true, {60}, {A::Yes}, 1, 7, ui::kLeft, kPureRed, 1, 1, 60},
        PixelCase{"NoToEachSwatch", true, {50, 60}, {A::No, A::No}, 0, 7, ui::kLeft, kPureRed, 2, 0, -1},
        PixelCase{"NoThenYes", true, {50, 60}, {A::No, A::Yes}, 0, 7, ui::kLeft, kPureRed, 2, 1, 60},
        PixelCase{"NothingShared", true, {}, {}, 0, 7, ui::kLeft, kPureRed, 0, 0, -1},
        PixelCase{"CancelTriesNoFurtherSwatch", false, {}, {}, 1, 7, ui::kLeft, std::nullopt, 0, 1, -1},
        PixelCase{"BackgroundWithoutBlackSwatch", false, {}, {}, -1, 7, ui::kLeft, kPureRed, 0, 0, -1},
        PixelCase{"BackgroundEditsOutlinedBlack", false, {}, {}, -1, 0, ui::kLeft, kPureRed, 0, 1, 0},
        PixelCase{"RightPressDoesNothing", false, {}, {}, 2, 7, ui::kRight, kPureRed, 0, 0, -1}),
    [](const ::testing::TestParamInfo<PixelCase>& info) { return std::string(info.param.name); });

// Entry 11 is at (1, 0) and (2, 1), so one press on the first must recolour both pixels, while
// entry 10 at (0, 0) stays grey.
TEST_F(EditorTest, PixelPressRedrawsWithTheNewColour) {
  OpenBytes("r.GUI", TwoGraphicScript());
  form.mnuChecksharedcolor->SetChecked(false);
  const int left = state.DrawnLeft + 1, top = state.DrawnTop + 1;
  backend.QueueColour(kPureRed);
  backend.MouseDown(*form.ImageGFX, ui::kLeft, left + 1, top);  // index 11
  EXPECT_EQ(ViewPixel(left + 1, top), kRedShown);
  EXPECT_EQ(ViewPixel(left + 2, top + 1), kRedShown);
  EXPECT_EQ(ViewPixel(left, top), Grey(10));
}

// Entries with alpha 0 at 3 and 200; 5 is the one whose reset colour wraps.
PaletteEntries ResetPalette() {
  PaletteEntries palette = GreyPalette();
  // Two entries with alpha 0 let the reset test tell which one is picked: the higher index, 200,
  // not 3.
  palette[3] = GreyEntry(3, 0);
  palette[200] = GreyEntry(200, 0);
  palette[5] = 0xFFFFFFFF;
  palette[12] = 0xFFF05A51;
  return palette;
}

// The reset gives back the palette as it was right after the load: the
// entries, the colours shown for them (the load's conversion, which is what
// the device shows), and the view drawn with them.
TEST_F(EditorTest, ResetPutsTheLoadedColoursBackAndRedraws) {
  const PaletteEntries loaded = ResetPalette();
  TTGFX graphics = {MakeGraphic(1, 4, 1, [](int x, int) { return std::uint8_t(x == 0 ? 10 : x == 1 ? 5 : 12); })};
  OpenBytes("reset.GUI", MakeScript(graphics, loaded));
  ASSERT_EQ(form.shpTranColor->Tag(), 200);
  const auto display_loaded = state.DisplayPalette;
  ASSERT_EQ(display_loaded[12], 0x000F10EBu);
  ASSERT_EQ(display_loaded[5], EntryToDisplay(0xFFFFFFFF));
  form.mnuChecksharedcolor->SetChecked(false);
  // Three changes follow, a recoloured entry, another transparent index and an unticked box, and
  // the reset has to take back each of them.
  backend.QueueColour(kPureRed);
  backend.MouseDown(*state.Swatches[10], ui::kLeft);
  backend.MouseDown(*state.Swatches[12], ui::kRight);  // transparent colour now 12
  backend.Click(*form.chkUseTranColor);                 // and unchecked
  ASSERT_FALSE(form.chkUseTranColor->Checked());
  const int left = state.DrawnLeft + 1, top = state.DrawnTop + 1;
  ASSERT_EQ(ViewPixel(left, top), kRedShown);
  const std::int32_t top_before = state.PaletteTop;
  backend.ClearLogs();

  backend.Choose(*form.mnuPLTReset);

  EXPECT_EQ(state.PaletteEntries, loaded);
  EXPECT_EQ(state.LoadedPalette, loaded);
  EXPECT_EQ(state.DisplayPalette, display_loaded);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(state.Swatches[i]->BrushColour(), display_loaded[i]) << i;
    EXPECT_EQ(state.Swatches[i]->Hint(), ui::HexColour(display_loaded[i])) << i;
  }
  // The highest alpha-0 entry is the transparent colour again, checked.
  EXPECT_EQ(form.shpTranColor->Tag(), 200);
  EXPECT_EQ(form.shpTranColor->BrushColour(), Grey(200));
  EXPECT_TRUE(form.chkUseTranColor->Checked());
  // The view shows the loaded colours at once, the transparent 200 unused.
  EXPECT_EQ(ViewPixel(left, top), Grey(10));
  EXPECT_EQ(ViewPixel(left + 1, top), display_loaded[5]);
  // Entry 12 is drawn in its own colour again because the transparent index has gone back to 200.
  EXPECT_EQ(ViewPixel(left + 2, top), ui::Rgb(0xEB, 0x10, 0x0F));
  EXPECT_EQ(state.Swatches[10]->PenStyleOf(), ui::PenStyle::Solid);
  EXPECT_EQ(state.Swatches[200]->PenStyleOf(), ui::PenStyle::Clear);
  EXPECT_EQ(state.PaletteTop, top_before);
  EXPECT_TRUE(TakeMessages().empty());
}

// No entry of this palette has alpha 0, so the reset has no transparent colour to go back to and
// leaves the one picked by the right press.
TEST_F(EditorTest, ResetWithoutTransparentEntryKeepsTheTransparentColour) {
  OpenBytes("g.GUI", TwoGraphicScript());
  backend.MouseDown(*state.Swatches[11], ui::kRight);
  backend.Choose(*form.mnuPLTReset);
  EXPECT_EQ(form.shpTranColor->Tag(), 11);
  EXPECT_FALSE(form.chkUseTranColor->Checked());
  EXPECT_EQ(state.PaletteEntries, GreyPalette());
}

// Each palette command says what it did, and its undo and redo say it again.
TEST_F(EditorTest, PaletteCommandsSayWhatTheyDidAndUndoRepeatsIt) {
  OpenBytes("p.GUI", TwoGraphicScript());
  form.mnuChecksharedcolor->SetChecked(false);
  TempFolder pictures;
  ui::SaveBitmapToFile(MakePicture({{kPureRed, 0x00FF00}}), pictures / "a.bmp");
  struct Step {
    const char* told;
    std::function<void()> act;
  };
  const Step steps[] = {
      // A grey is stored exactly, so the words name only the change.
      {"Entry 11: 11, 11, 11 \u2192 100, 100, 100",
       [&] {
         backend.QueueColour(ui::Rgb(100, 100, 100));
         backend.MouseDown(*state.Swatches[11], ui::kLeft);
       }},
      {"Entry 20 is the transparent colour", [&] { backend.MouseDown(*state.Swatches[20], ui::kRight); }},
      {"Palette reset to the file's colours", [&] { backend.Choose(*form.mnuPLTReset); }},
  };
  // Each round ends with a redo, so its step is in force when the next one starts; the reset thus
  // finds a changed colour to take back.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.told);
    // Overwrites the text left by the round before, so the next check can only pass on words
    // written by the step itself.
    form.ReportStatus("before");
    step.act();
    EXPECT_EQ(form.StatusBar1->Text(), step.told);
    backend.Choose(*form.mnuUndo);
    EXPECT_EQ(form.StatusBar1->Text(), std::string("Undone: ") + step.told);
    backend.Choose(*form.mnuRedo);
    EXPECT_EQ(form.StatusBar1->Text(), std::string("Redone: ") + step.told);
  }
  // The folder's colours: which folder, how many pictures, how many colours.
  backend.QueueFile(pictures / "a.bmp");
  backend.Choose(*form.GetfromDirectory1);
  const std::string told = "Colours of " + pictures.Path() + ": 1 picture, 1 new colour";
  EXPECT_EQ(form.StatusBar1->Text(), told);
  backend.Choose(*form.mnuUndo);
  EXPECT_EQ(form.StatusBar1->Text(), "Undone: " + told);
}

// Without a mouse: Tab reaches one swatch, the arrows move the focus (and
// the tab stop) over the grid, Enter or Space recolours, T picks the
// transparent colour; keys do nothing while the grid lacks the focus.
TEST_F(EditorTest, PaletteGridWorksFromTheKeyboard) {
  OpenBytes("k.GUI", TwoGraphicScript());
  form.mnuChecksharedcolor->SetChecked(false);
  ui::Form& window = form.Form();
  EXPECT_FALSE(backend.PressKey(window, "Right"));
  EXPECT_TRUE(state.Swatches[0]->TabStop());
  state.Swatches[0]->SetFocus();
  // With 16 swatches to a row the focus goes from 0 to 16, 17, 18, 19, 20, 4, 20, 19 and 20.
  for (const char* key : {"Down", "Right", "Right", "Right", "Right", "Up", "Down", "Left", "Right"})
    EXPECT_TRUE(backend.PressKey(window, key)) << key;
  EXPECT_EQ(form.GridFocus(), 20);
  EXPECT_TRUE(state.Swatches[20]->Focused());
  EXPECT_TRUE(state.Swatches[20]->TabStop());
  EXPECT_FALSE(state.Swatches[0]->TabStop());
  EXPECT_EQ(form.StatusBar1->Text(), "Entry 20: 20, 20, 20");
  for (const char* key : {"Return", "Space"}) {
    // The first letter gives each key its own grey, 82 for Return and 83 for Space, so the second
    // recolouring cannot pass on the result of the first.
    const ui::Colour grey = ui::Rgb(key[0], key[0], key[0]);  // stored exactly
    backend.QueueColour(grey);
    EXPECT_TRUE(backend.PressKey(window, key));
    EXPECT_EQ(state.DisplayPalette[20], grey) << key;
  }
  EXPECT_TRUE(backend.PressKey(window, "T"));
  EXPECT_EQ(form.shpTranColor->Tag(), 20);
  EXPECT_EQ(form.History().Count(), 3u);
  // The edges hold; Home and End go along the row.
  for (const char* key : {"Up", "Up", "End", "Right"}) backend.PressKey(window, key);
  // From 20 the first Up goes to 4 and the second is held by the top edge; End goes to 15, and
  // Right is held there instead of wrapping to 16.
  EXPECT_EQ(form.GridFocus(), 15);
  backend.PressKey(window, "Ctrl+End");
  EXPECT_EQ(form.GridFocus(), 255);
  form.ListGraphics->SetFocus();
  EXPECT_FALSE(backend.PressKey(window, "Left"));
  EXPECT_EQ(form.GridFocus(), 255);
}

// Shift+Enter opens the entry editor for the focused swatch; OK keeps its
// edit as one step, Escape changes nothing.
TEST_F(EditorTest, ShiftEnterOnThePaletteGridEditsTheFocusedEntry) {
  OpenBytes("k.GUI", TwoGraphicScript());
  ui::Form& window = form.Form();
  state.Swatches[0]->SetFocus();
  // Goes to 16, 17 and 18. Neither graphic uses entry 18, so the editor opens even where a plain
  // left press would do nothing.
  for (const char* key : {"Down", "Right", "Right"}) backend.PressKey(window, key);
  ASSERT_EQ(form.GridFocus(), 18);
  const auto entries = state.PaletteEntries;
  const std::size_t steps = form.History().Count();

  struct Case {
    const char* key;
    bool ok;
  };
  // Both names of the Enter key are tried. The cancelled rounds come first, so the entry still has
  // its loaded value when the last round is accepted.
  for (const Case& c : {Case{"Shift+Return", false}, Case{"Shift+Enter", false}, Case{"Shift+Return", true}}) {
    SCOPED_TRACE(c.key);
    int asked_for = -1;
    // The callback plays the user inside the editor. It sets the colour even in the rounds it
    // cancels, so those prove that a changed model is dropped.
    backend.QueueEntryEdit([&](ui::EntryEditorModel& model) {
      asked_for = model.Index();
      model.SetHex("#3366cc");
      return c.ok;
    });
    EXPECT_TRUE(backend.PressKey(window, c.key));
    EXPECT_EQ(asked_for, 18);
    EXPECT_EQ(form.GridFocus(), 18);
    if (!c.ok) {
      EXPECT_EQ(state.PaletteEntries, entries);
      EXPECT_EQ(form.History().Count(), steps);
    }
  }
  // The old entry is passed along because the conversion takes the alpha from it.
  EXPECT_EQ(state.PaletteEntries[18], DisplayToEntry(ui::Rgb(0x33, 0x66, 0xCC), entries[18]));
  EXPECT_EQ(form.History().Count(), steps + 1);
}

}  // namespace
}  // namespace velmorant::testing
