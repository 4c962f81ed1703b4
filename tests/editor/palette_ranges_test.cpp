// Ranges of palette entries: selecting several swatches on the grid, by
// keyboard and in the usage window, and the two commands on the selection,
// "Adjust colours" and "Gradient", with their guard, undo and status words.
#include <gmock/gmock.h>

#include <optional>

#include "editor_fixture.h"
#include "script/colour.h"
#include "script/colour_adjust.h"
#include "ui/colour.h"
#include "ui/colour_adjust.h"

namespace velmorant::testing {
namespace {

// Builds selections of palette entries with presses and keys, runs the two commands that work on
// them, and checks the result in the stored entries, the swatches and the view. A plain press
// fixes where a range starts and a Shift press where it ends; Adjust and Gradient then work on
// that selection. Expected colours come from the same colour functions and pass through the stored
// form, because storing can alter them. Undo is checked against copies taken before the command.
constexpr ui::Colour kRed = ui::Rgb(200, 30, 40);
constexpr ui::Colour kBlue = ui::Rgb(20, 40, 210);

// Entries 10 and 15 red and blue, the others grey. Graphic 0 uses 10 .. 15;
// graphic 1 uses 14 only.
PaletteEntries RangePalette() {
  PaletteEntries palette = GreyPalette();
  palette[10] = DisplayToEntry(kRed, 0xFF000000);
  palette[15] = DisplayToEntry(kBlue, 0xFF000000);
  return palette;
}

// Graphic 0 is a single row, 10 to 15 from left to right, so entry i can be checked at Shown(i -
// 10). Graphic 1 is one pixel of 14, which makes 14 the sole shared entry.
Bytes RangeScript() {
  return MakeScript({MakeGraphic(1, 6, 1, [](int x, int) { return static_cast<std::uint8_t>(10 + x); }),
                     MakeGraphic(2, 1, 1, [](int, int) { return std::uint8_t{14}; })},
                    RangePalette());
}

std::string RgbText(ui::Colour c) {
  return std::to_string(ui::RedOf(c)) + ", " + std::to_string(ui::GreenOf(c)) + ", " + std::to_string(ui::BlueOf(c));
}

class PaletteRangesTest : public EditorTest {
 protected:
  void SetUp() override {
    OpenBytes("r.GUI", RangeScript());
    // Off, so a plain press on a used swatch reaches the colour dialog and no command stops to
    // ask; the guard test turns it on again.
    form.mnuChecksharedcolor->SetChecked(false);
  }
  const std::string& Status() const { return form.StatusBar1->Text(); }
  // Collects the swatches marked as selected on the grid, in rising order. This can differ from
  // SelectedEntries: an entry chosen by a plain press is selected but has no ring.
  std::vector<int> Outlined() const {
    std::vector<int> selected;
    for (int i = 0; i < 256; ++i)
      if (state.Swatches[i]->Selected()) selected.push_back(i);
    return selected;
  }
  // A plain press on a used swatch opens the colour dialog: cancelled here.
  void PlainPress(int i) {
    backend.QueueColour(std::nullopt);
    backend.MouseDown(*state.Swatches[i], ui::kLeft);
  }
  // Selects first to last, both included. The plain press sets the start of the range and leaves
  // the palette as it was, since its dialog is cancelled.
  void Select(int first, int last) {
    PlainPress(first);
    backend.MouseDown(*state.Swatches[last], ui::kLeft | ui::kShift);
  }
  bool Edited() { return form.Form().Caption().starts_with("*"); }
  // The view's pixel of graphic 0 at x.
  ui::Colour Shown(int x) { return ViewPixel(state.DrawnLeft + 1 + x, state.DrawnTop + 1); }
};

TEST_F(PaletteRangesTest, ShiftAndCtrlPressesSelectAndAPlainPressSelectsOne) {
  EXPECT_FALSE(form.mnuPLTAdjust->Enabled());
  EXPECT_FALSE(form.mnuPLTGradient->Enabled());
  PlainPress(11);
  EXPECT_EQ(form.SelectedEntries(), std::vector<int>{11});
  EXPECT_EQ(backend.ColourDialogs().size(), 1u);  // the plain press still recolours
  EXPECT_TRUE(form.mnuPLTAdjust->Enabled());
  // One entry is enough to adjust, but a gradient needs an entry at each end.
  EXPECT_FALSE(form.mnuPLTGradient->Enabled());

  struct Step {
    int swatch;
    ui::ShiftState keys;
    std::vector<int> selected;
  };
  // The rows build on each other. From the start at 11, Shift on 14 gives 11 to 14; Shift on 9
  // then gives 9 to 11 and drops 12 to 14. The Ctrl press that takes 10 away still moves the start
  // there, so Shift on 15 selects 10 again.
  const Step steps[] = {
      {14, ui::kShift, {11, 12, 13, 14}},       // a range from the last plain press
      {9, ui::kShift, {9, 10, 11}},             // the range starts there still
      {13, ui::kCtrl, {9, 10, 11, 13}},         // Ctrl adds one
      {10, ui::kCtrl, {9, 11, 13}},             // and takes one away
      {15, ui::kShift, {10, 11, 12, 13, 14, 15}},  // from the last Ctrl press
      {17, ui::kShift | ui::kCtrl, {10, 11, 12, 13, 14, 15, 16, 17}},
  };
  for (const Step& step : steps) {
    backend.MouseDown(*state.Swatches[step.swatch], ui::kLeft | step.keys);
    EXPECT_EQ(form.SelectedEntries(), step.selected) << step.swatch;
    EXPECT_EQ(Outlined(), step.selected) << step.swatch;
  }
  EXPECT_EQ(backend.ColourDialogs().size(), 1u);  // no modifier press recolours
  EXPECT_EQ(Status(), "Entries 10\u201317 selected (8)");
  EXPECT_TRUE(form.mnuPLTGradient->Enabled());
  EXPECT_FALSE(form.CanUndo());  // a selection is no edit

  // A plain press selects its entry alone, and draws no ring: a press
  // changes no swatch's look.
  PlainPress(12);
  EXPECT_EQ(form.SelectedEntries(), std::vector<int>{12});
  EXPECT_TRUE(Outlined().empty());
  // Ctrl on the only selected entry empties the selection; the second Ctrl press puts 12 back,
  // this time with a ring.
  backend.MouseDown(*state.Swatches[12], ui::kLeft | ui::kCtrl);
  EXPECT_TRUE(form.SelectedEntries().empty());
  backend.MouseDown(*state.Swatches[12], ui::kLeft | ui::kCtrl);
  EXPECT_EQ(Outlined(), std::vector<int>{12});
  // A right press leaves the selection.
  backend.MouseDown(*state.Swatches[13], ui::kRight);
  EXPECT_EQ(Outlined(), std::vector<int>{12});
  // Another file: nothing selected.
  Select(10, 12);
  OpenBytes("s.GUI", RangeScript());
  EXPECT_TRUE(Outlined().empty());
  EXPECT_FALSE(form.mnuPLTAdjust->Enabled());
}

TEST_F(PaletteRangesTest, ShiftWithTheArrowsSelectsFromTheKeyboard) {
  ui::Form& window = form.Form();
  state.Swatches[0]->SetFocus();
  // Plain arrows also move the start of a later range: after 16, 17 and 18 it is at 18.
  for (const char* key : {"Down", "Right", "Right"}) backend.PressKey(window, key);  // 18
  EXPECT_TRUE(backend.PressKey(window, "Shift+Right"));
  EXPECT_TRUE(backend.PressKey(window, "Shift+Right"));
  EXPECT_EQ(form.SelectedEntries(), (std::vector<int>{18, 19, 20}));
  // One row up from 20 is 4. The range still starts at 18, so it turns round to 4 to 18 and lets
  // 19 and 20 go.
  EXPECT_TRUE(backend.PressKey(window, "Shift+Up"));
  EXPECT_EQ(form.GridFocus(), 4);
  EXPECT_EQ(form.SelectedEntries().front(), 4);
  EXPECT_EQ(form.SelectedEntries().back(), 18);
  // Takes the focused entry, 4, out of the selection, which leaves 5 as the lowest.
  EXPECT_TRUE(backend.PressKey(window, "Ctrl+Space"));
  EXPECT_EQ(form.SelectedEntries().front(), 5);
}

TEST_F(PaletteRangesTest, TheUsageWindowAndTheGridShareTheSelection) {
  backend.Choose(*form.mnuPLTUsage);
  ui::ListView& list = *form.Usage().lvEntries;
  backend.Click(list, 20, 0);
  backend.Click(list, 23, ui::kShift);
  backend.Click(list, 30, ui::kCtrl);
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{20, 21, 22, 23, 30}));
  EXPECT_EQ(Outlined(), (std::vector<int>{20, 21, 22, 23, 30}));
  EXPECT_EQ(list.Selected(), 30);
  // The other way round: a choice made on the grid must replace the one in the open window.
  Select(11, 13);
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{11, 12, 13}));
  EXPECT_EQ(form.Usage().SelectedEntry(), 13);
}

TEST_F(PaletteRangesTest, GradientFillsTheSelectionInOkLabAsOneEdit) {
  Select(10, 15);
  const auto entries_before = state.PaletteEntries;
  const auto display_before = state.DisplayPalette;
  // Taken from the display palette, not from kRed and kBlue, because the gradient runs between the
  // colours as shown.
  const ui::Colour first = state.DisplayPalette[10], last = state.DisplayPalette[15];
  backend.Choose(*form.mnuPLTGradient);
  // The ends are compared as stored entries: converting them again could change their bits.
  EXPECT_EQ(state.PaletteEntries[10], entries_before[10]);  // its ends stay exactly
  EXPECT_EQ(state.PaletteEntries[15], entries_before[15]);
  for (int i = 11; i < 15; ++i) {
    // Six entries make five steps, so entry 12 is step 2 of 5.
    const PaletteEntry stored = DisplayToEntry(GradientColour(first, last, i - 10, 5), entries_before[i]);
    EXPECT_EQ(state.PaletteEntries[i], stored) << i;
    EXPECT_EQ(state.DisplayPalette[i], EntryToDisplay(stored)) << i;
    EXPECT_EQ(state.Swatches[i]->BrushColour(), EntryToDisplay(stored)) << i;
    EXPECT_EQ(Shown(i - 10), EntryToDisplay(stored)) << i;
  }
  // Four of the six selected entries change, as the two ends keep theirs.
  const std::string words =
      "Entries 10\u201315: gradient from " + RgbText(first) + " to " + RgbText(last) + " (4 changed)";
  EXPECT_EQ(Status(), words);
  EXPECT_TRUE(Edited());
  EXPECT_EQ(form.History().Count(), 1u);

  const auto entries_after = state.PaletteEntries;
  backend.Choose(*form.mnuUndo);
  EXPECT_EQ(state.PaletteEntries, entries_before);
  EXPECT_EQ(state.DisplayPalette, display_before);
  EXPECT_EQ(Shown(2), display_before[12]);
  EXPECT_FALSE(Edited());
  EXPECT_EQ(Status(), "Undone: " + words);
  backend.Choose(*form.mnuRedo);
  EXPECT_EQ(state.PaletteEntries, entries_after);
  EXPECT_EQ(Status(), "Redone: " + words);
}

// The index sets the position, not the place in the selection: 12 between 10 and 15 is step 2 of
// 5, not the midpoint of three. The unselected 11 and 13 keep their entries.
TEST_F(PaletteRangesTest, GradientOverEntriesApartPlacesEachByItsIndex) {
  PlainPress(10);
  backend.MouseDown(*state.Swatches[12], ui::kLeft | ui::kCtrl);
  backend.MouseDown(*state.Swatches[15], ui::kLeft | ui::kCtrl);
  const auto before = state.PaletteEntries;
  const ui::Colour first = state.DisplayPalette[10], last = state.DisplayPalette[15];
  backend.Choose(*form.mnuPLTGradient);
  EXPECT_EQ(state.DisplayPalette[12], ShownColourFor(GradientColour(first, last, 2, 5), before[12]));
  EXPECT_EQ(state.PaletteEntries[11], before[11]);
  EXPECT_EQ(state.PaletteEntries[13], before[13]);
  EXPECT_THAT(Status(), ::testing::StartsWith("Entries 10, 12, 15: gradient"));
}

TEST_F(PaletteRangesTest, AdjustPreviewsKeepsOnOkAsOneEditAndTellsWhatItDid) {
  Select(10, 13);
  const auto before = state.DisplayPalette;
  const ColourAdjustment turn{120, -20, 10};
  // The callback acts as the user while the dialog is open, so the checks inside it see the
  // preview; returning true stands for OK.
  backend.QueueColourAdjust([&](ui::ColourAdjustModel& model) {
    EXPECT_EQ(model.Entries(), "10\u201313");
    // 181 and -101 are out of range: Set returns false, and the preview below still has lightness
    // 0.
    EXPECT_FALSE(model.Set(ui::ColourAdjustModel::kHue, 181));
    EXPECT_FALSE(model.Set(ui::ColourAdjustModel::kLightness, -101));
    model.Set(ui::ColourAdjustModel::kHue, 120);
    // The view shows each change at once.
    EXPECT_EQ(Shown(0), ShownColourFor(AdjustColour(before[10], {120, 0, 0}), RangePalette()[10]));
    model.Set(ui::ColourAdjustModel::kSaturation, -20);
    model.Set(ui::ColourAdjustModel::kLightness, 10);
    return true;
  });
  backend.Choose(*form.mnuPLTAdjust);
  for (int i = 10; i <= 13; ++i) {
    // Worked out from the colours before the dialog with all three values at once. Stacking one
    // preview on another would convert several times and could end elsewhere.
    const PaletteEntry stored = DisplayToEntry(AdjustColour(before[i], turn), RangePalette()[i]);
    EXPECT_EQ(state.PaletteEntries[i], stored) << i;
    EXPECT_EQ(state.DisplayPalette[i], EntryToDisplay(stored)) << i;
    EXPECT_EQ(Shown(i - 10), EntryToDisplay(stored)) << i;
  }
  EXPECT_EQ(state.DisplayPalette[14], before[14]);
  // The words use a true minus sign (U+2212) and an en dash, so plain hyphens would not match.
  const std::string words = "Entries 10\u201313: hue +120\u00B0, saturation \u221220%, lightness +10% (4 changed)";
  EXPECT_EQ(Status(), words);
  EXPECT_EQ(form.History().Count(), 1u);
  EXPECT_TRUE(Edited());
  backend.Choose(*form.mnuUndo);
  EXPECT_EQ(state.DisplayPalette, before);
  EXPECT_EQ(state.PaletteEntries, RangePalette());
  EXPECT_EQ(Status(), "Undone: " + words);
}

TEST_F(PaletteRangesTest, CancellingAnAdjustmentPutsEverythingBack) {
  Select(10, 15);
  const auto entries = state.PaletteEntries;
  const auto display = state.DisplayPalette;
  const std::string status = Status();
  // Two ways to end with nothing done: cancel after a change, or bring the value back to 0 and
  // accept.
  for (const bool ok_with_nothing : {false, true}) {
    backend.QueueColourAdjust([&](ui::ColourAdjustModel& model) {
      model.Set(ui::ColourAdjustModel::kLightness, -60);
      EXPECT_NE(Shown(1), display[11]);
      if (ok_with_nothing) model.Set(ui::ColourAdjustModel::kLightness, 0);
      return ok_with_nothing;
    });
    backend.Choose(*form.mnuPLTAdjust);
    EXPECT_EQ(state.PaletteEntries, entries);
    EXPECT_EQ(state.DisplayPalette, display);
    for (int i = 10; i <= 15; ++i) EXPECT_EQ(state.Swatches[i]->BrushColour(), display[i]);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(Shown(x), display[10 + x]);
    // Accepting without a change must not leave an empty step in the history either.
    EXPECT_FALSE(form.CanUndo());
    EXPECT_FALSE(Edited());
  }
}

// With "Check shared color" on, one question when an entry of the range is
// used by another graphic than the one shown, as a press on such a swatch asks.
TEST_F(PaletteRangesTest, TheSharedColourGuardAsksOnceForTheRange) {
  form.mnuChecksharedcolor->SetChecked(true);
  form.ListGraphics->SetItemIndex(0);
  // PlainPress does not fit here, since it queues a colour for a dialog that will not open. The
  // press still fixes the start of the range at 10.
  backend.MouseDown(*state.Swatches[10], ui::kLeft);  // used by graphic 0 alone: the press does nothing
  backend.MouseDown(*state.Swatches[13], ui::kLeft | ui::kShift);
  ASSERT_EQ(form.SelectedEntries(), (std::vector<int>{10, 11, 12, 13}));
  backend.ClearLogs();
  const auto before = state.PaletteEntries;
  backend.Choose(*form.mnuPLTGradient);  // none is shared: no question
  EXPECT_TRUE(backend.Messages().empty());
  EXPECT_NE(state.PaletteEntries, before);
  backend.Choose(*form.mnuUndo);

  // The start is still 10, so the selection grows to 10 to 15 and takes in 14.
  backend.MouseDown(*state.Swatches[15], ui::kLeft | ui::kShift);  // 14 is shared with graphic 1
  backend.QueueAnswer(ui::MsgAnswer::No);
  backend.Choose(*form.mnuPLTGradient);
  ASSERT_EQ(backend.Messages().size(), 1u);
  EXPECT_EQ(backend.Messages()[0].text, "Color Used in another graphics! Do you want to modify?");
  EXPECT_EQ(state.PaletteEntries, before);
  backend.QueueAnswer(ui::MsgAnswer::No);
  backend.Choose(*form.mnuPLTAdjust);  // No: the dialog does not open
  EXPECT_TRUE(backend.ColourAdjustDialogs().empty());
  backend.QueueAnswer(ui::MsgAnswer::Yes);
  backend.Choose(*form.mnuPLTGradient);
  EXPECT_NE(state.PaletteEntries[14], before[14]);
}

}  // namespace
}  // namespace velmorant::testing
