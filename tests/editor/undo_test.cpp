// Undo and redo of every editing command, the history's bounds, and the
// questions before edits that no compile has picked up are lost.
#include <map>

#include "editor_fixture.h"
#include "script/colour.h"

namespace velmorant::testing {
namespace {

// The colour an entry shows once `asked` is stored in it.
ui::Colour Shown(ui::Colour asked) { return ShownColourFor(asked, 0xFF000000); }

constexpr ui::Colour kOrange = 0x0080FF;
constexpr ui::Colour kTeal = 0x808000;

// Entry 0 transparent, greys 1..59, then grey 60 to the end: new colours
// go to slot 60 on.
PaletteEntries EditablePalette() {
  PaletteEntries palette = GreysUpTo(60);
  palette[0] = GreyEntry(0, 0);
  return palette;
}

// Three graphics: 0 (4 x 3) uses 0..6, 1 (2 x 2) uses 7 and 8, 2 (3 x 1) uses 9.
Bytes ThreeGraphics() {
  return MakeScript({MakeGraphic(0x11, 4, 3, [](int x, int y) { return x + y; }),
                     MakeGraphic(0x22, 2, 2, [](int x, int) { return 7 + x; }),
                     MakeGraphic(0x33, 3, 1, [](int, int) { return 9; })},
                    EditablePalette());
}

void Put(std::string& out, const void* data, std::size_t size) {
  out.append(static_cast<const char*>(data), size);
}
template <class T>
void Put(std::string& out, const T& value) {
  Put(out, &value, sizeof value);
}
void Put(std::string& out, const std::string& text) {
  Put(out, text.size());
  out += text;
}
void Put(std::string& out, const Bytes& bytes) {
  Put(out, bytes.size());
  Put(out, bytes.data(), bytes.size());
}
void Put(std::string& out, const TGFX& g) {
  for (const std::uint32_t v : {g.EncodedSize, g.ID, g.PixelSize, std::uint32_t{g.Height}, std::uint32_t{g.Width},
                                std::uint32_t{g.RowPad}})
    Put(out, v);
  Put(out, g.Encoded);
  Put(out, g.Pixels);
}
void Put(std::string& out, const ui::Bitmap& b) {
  Put(out, b.Width());
  Put(out, b.Height());
  Put(out, b.Data().data(), b.Data().size() * sizeof(ui::Colour));
}

// The whole editable state, part by part, as bytes.
using Dump = std::map<std::string, std::string>;

Dump DumpState(TformVelmorantEditor& form, EditorState& state) {
  Dump d;
  Put(d["PaletteEntries"], state.PaletteEntries);
  Put(d["DisplayPalette"], state.DisplayPalette);
  Put(d["LoadedPalette"], state.LoadedPalette);
  Put(d["PaletteTop"], state.PaletteTop);
  for (const ui::Shape* s : state.Swatches) {
    Put(d["swatch fills"], s->BrushColour());
    Put(d["swatch hints"], s->Hint());
    Put(d["swatch outlines"], s->PenStyleOf());
  }
  Put(d["shpTranColor"], form.shpTranColor->BrushColour());
  Put(d["shpTranColor"], form.shpTranColor->Tag());
  Put(d["shpTranColor"], form.shpTranColor->PenStyleOf());
  Put(d["chkUseTranColor"], form.chkUseTranColor->Checked());
  Put(d["Graphics"], state.Graphics.size());
  for (const TGFX& g : state.Graphics) Put(d["Graphics"], g);
  Put(d["GraphicCount"], state.GraphicCount);
  Put(d["ImportedGraphic"], state.ImportedGraphic);
  Put(d["imported picture"], form.imgImport->GetPicture().bitmap);
  Put(d["imported picture"], form.imgImport->Bounds());
  Put(d["replace button"], form.cmdGFXReplace->Enabled());
  for (const std::string& item : form.ListGraphics->Items()) Put(d["list"], item);
  Put(d["selection"], form.ListGraphics->ItemIndex());
  Put(d["selection"], state.CurrentIndex);
  Put(d["view"], form.ImageGFX->Canvas());
  for (const std::int32_t v : {state.DrawnLeft, state.DrawnTop, state.DrawnWidth, state.DrawnHeight})
    Put(d["view"], v);
  for (const ui::Label* l : {form.lblDataSize, form.lblUncompressedDataSize, form.lblHeight, form.lblWidth,
                             form.lblOffset, form.lblID, form.lblIndex})
    Put(d["view labels"], l->Caption());
  Put(d["zoom"], form.Zoom().imgZoom->Canvas());
  Put(d["EditRevision"], state.EditRevision);
  return d;
}

std::vector<std::string> Differences(const Dump& a, const Dump& b) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : a)
    if (b.at(name) != bytes) names.push_back(name);
  return names;
}

class UndoTest : public EditorTest {
 protected:
  void OpenScript() {
    OpenBytes("three.GUI", ThreeGraphics());
    form.mnuChecksharedcolor->SetChecked(false);
    backend.ClearLogs();
  }
  void PressSwatch(int index, ui::ShiftState shift) { backend.MouseDown(*state.Swatches[index], shift); }
  void RecolourSwatch(int index, ui::Colour colour) {
    backend.QueueColour(colour);
    PressSwatch(index, ui::kLeft);
  }
  void Select(int index) { backend.Select(*form.ListGraphics, index); }
  bool Undo() { return backend.PressShortcut(form.Form(), "Ctrl+Z"); }
  bool Redo() { return backend.PressShortcut(form.Form(), "Ctrl+Shift+Z"); }
  Dump Now() { return DumpState(form, state); }
};

TEST_F(UndoTest, UndoingAMixedSequenceGivesBackEveryByteAndRedoingItAgain) {
  OpenScript();
  TempFolder pictures;
  pictures.Write("a.bmp", {});
  const std::string folder_picture = pictures / "a.bmp";
  ui::Bitmap teal = MakePicture({{kTeal, Grey(3)}});
  const std::string picture = WritePicture("four.bmp", MakePicture({{kRed, kBlue, Grey(1), Grey(2)},
                                                                    {kRed, kRed, kOrange, Grey(2)},
                                                                    {Grey(5), kBlue, kBlue, kBlue}}));
  std::filesystem::copy_file(WritePicture("teal.bmp", teal), folder_picture,
                             std::filesystem::copy_options::overwrite_existing);
  backend.Choose(*form.mnuGFXZoom);
  const Dump opened = Now();

  // Each command after its selection, which is not a command of its own.
  struct Command {
    int select;
    std::function<void()> act;
  };
  const std::vector<Command> commands = {
      {0, [&] { RecolourSwatch(3, kRed); }},     // a swatch
      {0, [&] { PressSwatch(5, ui::kRight); }},  // the transparent colour
      {0, [&] {                                  // a pixel: graphic 0's (1, 0) holds 1
         backend.QueueColour(kBlue);
         backend.MouseDown(*form.ImageGFX, ui::kLeft, state.DrawnLeft + 2, state.DrawnTop + 1);
       }},
      {0, [&] {  // a pixel in the zoom (8x): (2, 0) holds 2
         backend.QueueColour(kTeal);
         backend.MouseDown(*form.Zoom().imgZoom, ui::kLeft, 2 * 8 + 1, 1);
       }},
      {1, [&] { LoadPicture(picture); }},  // the colour merge
      {2, [&] {
         backend.QueueAnswer(ui::MsgAnswer::Yes);
         backend.Click(*form.cmdGFXReplace);
       }},
      // The reset leaves the view to the next redraw; undo and redo redraw
      // it, so the list is clicked here for the same view.
      {2, [&] {
         backend.Choose(*form.mnuPLTReset);
         Select(2);
       }},
      {1, [&] {
         backend.QueueFile(folder_picture);
         backend.Choose(*form.GetfromDirectory1);
       }},
      {0, [&] {  // a palette file: entries 0 to 2
         const std::string jasc = "JASC-PAL\n0100\n3\n1 1 1\n0 0 255\n255 0 0\n";
         temp.Write("three.pal", Bytes(jasc.begin(), jasc.end()));
         backend.QueueFile(temp / "three.pal");
         backend.Choose(*form.mnuPLTLoadFile);
       }},
  };
  std::vector<Dump> before_each, after_each;
  for (const Command& command : commands) {
    Select(command.select);
    before_each.push_back(Now());
    command.act();
    after_each.push_back(Now());
  }
  ASSERT_TRUE(backend.ErrorBoxes().empty()) << backend.ErrorBoxes().front();
  ASSERT_EQ(form.History().Count(), commands.size());
  // Every command changed something; the replace the graphics.
  for (std::size_t i = 0; i < commands.size(); ++i) EXPECT_NE(after_each[i], before_each[i]) << i;
  EXPECT_NE(after_each[5].at("Graphics"), before_each[5].at("Graphics"));

  for (std::size_t i = commands.size(); i-- > 0;) {
    ASSERT_TRUE(form.mnuUndo->Enabled());
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Differences(Now(), before_each[i]), std::vector<std::string>{}) << "undoing command " << i;
  }
  EXPECT_FALSE(form.mnuUndo->Enabled());
  EXPECT_FALSE(Undo());  // the item is disabled: the key does nothing
  EXPECT_EQ(Differences(Now(), opened), std::vector<std::string>{});

  for (std::size_t i = 0; i < commands.size(); ++i) {
    ASSERT_TRUE(i % 2 == 0 ? Redo() : backend.PressShortcut(form.Form(), "Ctrl+Y"));
    EXPECT_EQ(Differences(Now(), after_each[i]), std::vector<std::string>{}) << "redoing command " << i;
  }
  EXPECT_FALSE(form.mnuRedo->Enabled());
  EXPECT_TRUE(backend.ErrorBoxes().empty());
}

TEST_F(UndoTest, ANewCommandAfterUndoDropsTheRedoBranch) {
  OpenScript();
  RecolourSwatch(3, kRed);
  RecolourSwatch(4, kBlue);
  RecolourSwatch(5, kOrange);
  ASSERT_TRUE(Undo());
  ASSERT_TRUE(Undo());
  RecolourSwatch(2, kTeal);
  EXPECT_FALSE(form.mnuRedo->Enabled());
  EXPECT_FALSE(Redo());
  EXPECT_EQ(form.History().Count(), 2u);
  EXPECT_EQ(state.DisplayPalette[3], Shown(kRed));
  EXPECT_EQ(state.DisplayPalette[4], Grey(4));
  EXPECT_EQ(state.DisplayPalette[2], Shown(kTeal));
  ASSERT_TRUE(Undo());
  ASSERT_TRUE(Undo());
  EXPECT_EQ(state.DisplayPalette[3], Grey(3));
  EXPECT_EQ(state.DisplayPalette[2], Grey(2));
}

// What makes no step: presses that change nothing, cancelled dialogs, the
// view's own controls.
TEST_F(UndoTest, CommandsThatChangeNothingMakeNoStep) {
  OpenScript();
  PressSwatch(200, ui::kLeft);  // not used by the graphic shown
  backend.QueueColour(std::nullopt);
  PressSwatch(3, ui::kLeft);
  backend.QueueFile(std::nullopt);
  backend.Click(*form.cmdLoadGFX);
  Select(1);
  backend.Click(*form.cmdAfter);
  backend.Click(*form.chkUseTranColor);
  EXPECT_EQ(form.History().Count(), 0u);
  EXPECT_FALSE(form.mnuUndo->Enabled());
}

TEST_F(UndoTest, UndoGoesBackToTheGraphicTheEditWasMadeOn) {
  OpenScript();
  RecolourSwatch(3, kRed);
  Select(2);
  ASSERT_TRUE(Undo());
  EXPECT_EQ(form.ListGraphics->ItemIndex(), 0);
  EXPECT_EQ(form.lblID->Caption(), "ID: #00000011");
  EXPECT_EQ(ViewPixel(state.DrawnLeft + 4, state.DrawnTop + 1), Grey(3));  // (3, 0) holds 3
}

TEST_F(UndoTest, TheHistoryKeepsAHundredStepsAndOnlyTheChangedGraphics) {
  OpenScript();
  for (int i = 0; i < 120; ++i) PressSwatch(1 + i % 5, ui::kRight);
  EXPECT_EQ(form.History().Count(), 100u);
  int undone = 0;
  while (Undo()) ++undone;
  EXPECT_EQ(undone, 100);
  EXPECT_EQ(form.shpTranColor->Tag(), 1 + 19 % 5);  // the 21st press is the oldest kept

  // Forty graphics of 128 x 128: a replace keeps the one it changed.
  TTGFX graphics;
  for (std::uint32_t id = 0; id < 40; ++id)
    graphics.push_back(MakeGraphic(id, 128, 128, [](int x, int) { return x % 60; }));
  backend.QueueAnswer(ui::MsgAnswer::Yes);  // the transparent picks are not compiled, but they are no change
  OpenBytes("forty.GUI", MakeScript(graphics, EditablePalette()));
  EXPECT_EQ(form.History().Count(), 0u);
  LoadPicture(WritePicture("one.bmp", MakePicture({{Grey(9)}})));
  Select(7);
  backend.QueueAnswer(ui::MsgAnswer::Yes);
  backend.Click(*form.cmdGFXReplace);
  ASSERT_EQ(form.History().Count(), 2u);
  EXPECT_LT(form.History().MemoryBytes(), 128u * 1024);  // the graphics alone are 640 KiB
  EXPECT_GT(form.History().MemoryBytes(), 16384u);       // the old graphic is in it
}

// ---- changes that no compile has picked up ----

std::string Caption(TformVelmorantEditor& form) { return form.Form().Caption(); }

TEST_F(UndoTest, TheCaptionMarksEditsUntilACompilePicksThemUp) {
  OpenScript();
  const std::string clean = Caption(form);
  ASSERT_EQ(clean.front(), 'V');
  PressSwatch(4, ui::kRight);  // the transparent colour is not compiled
  EXPECT_EQ(Caption(form), clean);
  RecolourSwatch(3, kRed);
  EXPECT_EQ(Caption(form), "*" + clean);
  ASSERT_TRUE(Undo());
  EXPECT_EQ(Caption(form), clean);  // back to what was opened
  ASSERT_TRUE(Redo());
  EXPECT_EQ(Caption(form), "*" + clean);

  backend.QueueAnswer(ui::MsgAnswer::No);  // not compressed
  backend.Choose(*form.mnuScriptCompile);
  EXPECT_EQ(Caption(form), clean);
  backend.ClearLogs();
  ASSERT_TRUE(Undo());  // the compile took the red swatch
  EXPECT_EQ(Caption(form), "*" + clean);
  ASSERT_TRUE(Redo());
  EXPECT_EQ(Caption(form), clean);
  EXPECT_TRUE(backend.RequestClose(form.Form()));
  EXPECT_TRUE(TakeMessages().empty());
}

// The mark says whether the document differs from what was opened or
// compiled, not whether commands ran: a reset back to the loaded colours
// clears it.
TEST_F(UndoTest, EditsThatComeBackToWhatWasOpenedOrCompiledClearTheMark) {
  OpenScript();
  const std::string clean = Caption(form);
  RecolourSwatch(3, kRed);
  ASSERT_EQ(Caption(form), "*" + clean);
  backend.Choose(*form.mnuPLTReset);
  EXPECT_EQ(Caption(form), clean);
  EXPECT_TRUE(backend.RequestClose(form.Form()));  // nothing to lose: no question
  EXPECT_TRUE(TakeMessages().empty());

  RecolourSwatch(5, kGreen);
  backend.QueueAnswer(ui::MsgAnswer::No);  // not compressed
  backend.Choose(*form.mnuScriptCompile);
  backend.Choose(*form.mnuPLTReset);  // now away from what was compiled
  EXPECT_EQ(Caption(form), "*" + clean);
  ASSERT_TRUE(Undo());
  EXPECT_EQ(Caption(form), clean);
}

struct LosingCase {
  const char* name;
  bool edited;
  std::optional<ui::MsgAnswer> answer;
  bool goes_on;
};

class LosingEditsTest : public UndoTest, public ::testing::WithParamInterface<LosingCase> {
 protected:
  void Prepare() {
    OpenScript();
    if (GetParam().edited) RecolourSwatch(3, kRed);
    backend.ClearLogs();
    if (GetParam().answer) backend.QueueAnswer(*GetParam().answer);
  }
  void CheckQuestion(const char* question) {
    const LosingCase& c = GetParam();
    ASSERT_EQ(backend.Messages().size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_EQ(backend.Messages()[0].text, question);
      EXPECT_EQ(backend.Messages()[0].kind, ui::MsgKind::Confirmation);
      // Yes throws the edits away: Enter keeps them.
      EXPECT_EQ(backend.Messages()[0].buttons, ui::MsgButtons::YesNoDefaultNo);
    }
  }
};

TEST_P(LosingEditsTest, ClosingAsksWhileEditsAreNotCompiled) {
  Prepare();
  const Dump kept = Now();
  backend.Choose(*form.mnuExit);
  CheckQuestion(kQuitQuestion);
  EXPECT_EQ(backend.Closed(), GetParam().goes_on);
  if (!GetParam().goes_on) {
    EXPECT_EQ(Differences(Now(), kept), std::vector<std::string>{});
  }
}

TEST_P(LosingEditsTest, OpeningFromTheMenuOrByADropAsksTheSame) {
  temp.Write("other.bin", MakeFirmware(ThreeGraphics(), true));
  for (const bool drop : {false, true}) {
    SCOPED_TRACE(drop ? "drop" : "menu");
    Prepare();
    const Dump kept = Now();
    const std::string caption = Caption(form);
    const std::string folder = state.WorkFolder;
    const std::string base = state.BaseName;
    const std::size_t dialogs = backend.FileDialogs().size();
    if (drop) {
      app.Dispatch([&] { form.Form().OnDropFile(temp / "other.bin"); });
    } else {
      // The menu asks before its file dialog: after a No there is none to
      // answer.
      if (GetParam().goes_on) backend.QueueFile(temp / "other.bin");
      backend.Choose(*form.mnuLoadFirmware);
    }
    CheckQuestion(kOpenQuestion);
    if (GetParam().goes_on) {
      EXPECT_EQ(state.BaseName, "other");
      EXPECT_EQ(form.History().Count(), 0u);
      EXPECT_EQ(Caption(form).front(), 'V');
    } else {
      EXPECT_EQ(Differences(Now(), kept), std::vector<std::string>{});
      EXPECT_EQ(Caption(form), caption);
      EXPECT_EQ(state.WorkFolder, folder);
      EXPECT_EQ(state.BaseName, base);
      EXPECT_TRUE(form.mnuUndo->Enabled());
      // The menu asked before its file dialog: none was shown.
      EXPECT_EQ(backend.FileDialogs().size(), dialogs);
    }
    EXPECT_TRUE(backend.ErrorBoxes().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, LosingEditsTest,
                         ::testing::Values(LosingCase{"NoEdits", false, std::nullopt, true},
                                           LosingCase{"Yes", true, ui::MsgAnswer::Yes, true},
                                           LosingCase{"No", true, ui::MsgAnswer::No, false},
                                           LosingCase{"BoxClosed", true, ui::MsgAnswer::Closed, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UndoTest, TheCommandLineToolNeverAsksAndKeepsNoHistory) {
  form.SetUnattended(true);
  OpenScript();
  RecolourSwatch(3, kRed);
  EXPECT_EQ(form.History().Count(), 0u);
  backend.ClearLogs();
  Open(temp / "three.GUI");  // no answer queued: a question would fail here
  EXPECT_TRUE(backend.RequestClose(form.Form()));
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"True Velmorant"});
  EXPECT_TRUE(backend.ErrorBoxes().empty());
}

// A file opened while a command waits in its redraw belongs to a new
// history: the command leaves no step in it, and undo in the middle of a
// command does nothing.
TEST_F(UndoTest, EventsInsideACommandDoNotMixHistories) {
  OpenScript();
  temp.Write("other.GUI", ThreeGraphics());
  backend.QueueEvent([&] { backend.PressShortcut(form.Form(), "Ctrl+Z"); });
  RecolourSwatch(3, kRed);
  EXPECT_EQ(state.DisplayPalette[3], Shown(kRed));
  EXPECT_EQ(form.History().Count(), 1u);

  backend.QueueEvent([&] {
    backend.QueueAnswer(ui::MsgAnswer::Yes);
    form.Form().OnDropFile(temp / "other.GUI");
  });
  RecolourSwatch(4, kBlue);
  EXPECT_EQ(state.BaseName, "other");
  EXPECT_EQ(form.History().Count(), 0u);
  EXPECT_FALSE(Undo());
  EXPECT_TRUE(backend.ErrorBoxes().empty());
}

// The block budget on the status line follows undo and redo as it follows
// the edits themselves.
TEST_F(UndoTest, TheBlockBudgetFollowsUndoAndRedo) {
  OpenScript();
  const std::string opened = form.StatusBar1->RightText();
  // Eight pixels wide, every neighbour different: longer code than graphic 0.
  const std::vector<ui::Colour> row = {kRed, kBlue, kOrange, kTeal, kRed, kBlue, kOrange, kTeal};
  LoadPicture(WritePicture("wide.bmp", MakePicture({row, row, row})));
  Select(0);
  backend.QueueAnswer(ui::MsgAnswer::Yes);  // another size
  backend.Click(*form.cmdGFXReplace);
  const std::string replaced = form.StatusBar1->RightText();
  ASSERT_NE(replaced, opened);
  ASSERT_TRUE(Undo());
  ASSERT_TRUE(Undo());
  EXPECT_EQ(form.StatusBar1->RightText(), opened);
  ASSERT_TRUE(Redo());
  ASSERT_TRUE(Redo());
  EXPECT_EQ(form.StatusBar1->RightText(), replaced);
}

// Undo and redo tell what they took back or did again: the step's own
// words when its command told any.
TEST_F(UndoTest, UndoAndRedoSayWhatTheyTookBack) {
  OpenScript();
  const std::vector<ui::Colour> row = {kRed, kBlue, kOrange, kTeal};
  LoadPicture(WritePicture("told.bmp", MakePicture({row, row})));
  const std::string loaded = form.StatusBar1->Text();
  ASSERT_EQ(loaded.rfind("Loaded told.bmp", 0), 0u) << loaded;
  Select(0);
  backend.QueueAnswer(ui::MsgAnswer::Yes);  // another size
  backend.Click(*form.cmdGFXReplace);
  EXPECT_EQ(form.StatusBar1->Text(), "Replaced graphic 1 with the picture (4 × 2)");
  ASSERT_TRUE(Undo());
  EXPECT_EQ(form.StatusBar1->Text(), "Undone: Replaced graphic 1 with the picture (4 × 2)");
  ASSERT_TRUE(Undo());
  EXPECT_EQ(form.StatusBar1->Text(), "Undone: " + loaded);
  ASSERT_TRUE(Redo());
  EXPECT_EQ(form.StatusBar1->Text(), "Redone: " + loaded);
}

TEST_F(UndoTest, TheEditMenuComesSecondWithItsShortcuts) {
  const auto& bar = form.Form().Menu().Items();
  ASSERT_EQ(bar[1].get(), form.mnuEdit);
  EXPECT_EQ(bar.back().get(), form.mnuHelp);
  EXPECT_EQ(form.mnuEdit->Caption(), "&تحرير");
  EXPECT_EQ(form.mnuUndo->Caption(), "&تراجع");
  EXPECT_EQ(form.mnuRedo->Caption(), "&إلغاء التراجع");
  EXPECT_EQ(form.mnuUndo->ShortCut(), "Ctrl+Z");
  EXPECT_EQ(form.mnuRedo->ShortCut(), "Ctrl+Shift+Z");
  EXPECT_EQ(form.mnuRedo->OtherShortCuts(), std::vector<std::string>{"Ctrl+Y"});
  EXPECT_FALSE(form.mnuUndo->Enabled());
  EXPECT_FALSE(form.mnuRedo->Enabled());
}

}  // namespace
}  // namespace velmorant::testing
