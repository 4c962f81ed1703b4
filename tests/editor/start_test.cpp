// The window as the program starts, the about box, exit, and the default
// error box.
#include "editor_fixture.h"

namespace velmorant::testing {
namespace {

using StartTest = EditorTest;

// Enabled() is each item's own flag, whatever its parent's: mnuGFXExtract is expected enabled
// although mnuGFX above it is not. What a user can really choose is Reachable(), which takes the
// parent into account, so a change to either flag has to be checked against both.
TEST_F(StartTest, MenusStartAsTheWindowDefinesThem) {
  struct Case { ui::MenuItem* item; bool enabled; };
  const Case cases[] = {
      {form.mnuLoadFirmware, true}, {form.mnuExit, true},          {form.mnuPLTExtract, false},
      {form.mnuPLTReset, false},    {form.GetfromDirectory1, true}, {form.mnuChecksharedcolor, true},
      {form.mnuGFX, false},         {form.mnuGFXExtract, true},     {form.mnuScript, false},
      {form.mnuScriptCompile, true}, {form.mnuScriptInsert, false}, {form.mnuCreateGUIfile, false},
      {form.ExtractVelmorant, true}, {form.mnuHelpAbout, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.item->Enabled(), c.enabled) << c.item->Name();
  EXPECT_TRUE(form.mnuChecksharedcolor->Checked());
  EXPECT_FALSE(form.cmdGFXReplace->Enabled());
  EXPECT_FALSE(form.chkUseTranColor->Enabled());
  EXPECT_FALSE(form.chkUseTranColor->Checked());
  // Items of a disabled menu cannot be reached although enabled themselves.
  EXPECT_FALSE(form.mnuGFXExtract->Reachable());
}

// The file menu first, edit second, help last; each top-level menu has its
// Alt letter.
TEST_F(StartTest, MenuBarOrderAndAltLetters) {
  std::vector<std::string> names;
  for (const auto& item : form.Form().Menu().Items()) {
    names.push_back(item->Name());
    // The ampersand in a caption marks the Alt letter. Only its presence is checked, so two menus
    // sharing a letter would still pass.
    EXPECT_NE(item->Caption().find('&'), std::string::npos) << item->Name();
  }
  // Comparing whole vectors fixes the order and the number of top-level menus at once; a new menu
  // has to be added here.
  EXPECT_EQ(names, (std::vector<std::string>{"mnuFile", "mnuEdit", "mnuPalette", "mnuGFX", "mnuScript", "mnuHelp"}));
}

// Each file dialog says what the file is for; once a file was opened they
// start in the work folder, the open dialog in the folder of the file open.
TEST_F(StartTest, FileDialogsSayWhatTheyAreForAndStartInTheWorkFolder) {
  struct Case {
    const char* title;
    // A callable, because some dialogs are reached through a menu item or button and others by
    // calling the handler directly. The insert item, for one, is still disabled in the first
    // round, when no file is open.
    std::function<void()> show;
    bool in_work_folder;
  };
  const Case cases[] = {
      {"Open firmware or script", [&] { backend.Choose(*form.mnuLoadFirmware); }, true},
      {"Insert into firmware image", [&] { form.mnuScriptInsertClick(); }, true},
      {"Load picture", [&] { backend.Click(*form.cmdLoadGFX); }, true},
      {"Add the colours of a folder's pictures", [&] { backend.Choose(*form.GetfromDirectory1); }, true},
      {"Save palette file", [&] { form.mnuPLTSaveFileClick(); }, true},
      {"Load palette file", [&] { form.mnuPLTLoadFileClick(); }, true},
  };
  // Both rounds use the same form, so the order matters: the empty initial folder can only be seen
  // before the first file is opened.
  for (const bool opened : {false, true}) {
    if (opened) OpenBytes("fw.GUI", MakeScript({MakeGraphic(1, 2, 2, [](int, int) { return 1; })}, GreyPalette()));
    for (const Case& c : cases) {
      // The backend's log grows with each dialog; without clearing it, the count of one below
      // would fail from the second case on.
      backend.ClearLogs();
      // Answering with no file cancels the dialog, so no case changes the folder that the next one
      // expects.
      backend.QueueFile(std::nullopt);
      c.show();
      ASSERT_EQ(backend.FileDialogs().size(), 1u) << c.title;
      EXPECT_EQ(backend.FileDialogs()[0].title, c.title);
      // The && binds tighter than the ?:, so the work folder is expected only when both conditions
      // hold, and an empty string otherwise.
      EXPECT_EQ(backend.FileDialogs()[0].initial_folder, opened && c.in_work_folder ? temp.Path() : "") << c.title;
    }
  }
  // An insert elsewhere moves the work folder, not the file open.
  TempFolder other;
  other.Write("img.bin", Bytes(16, 0));
  backend.QueueFile(other / "img.bin");
  form.mnuScriptInsertClick();
  // Drops the insert dialog from the log, so that entry 0 below is the open dialog.
  backend.ClearLogs();
  backend.QueueFile(std::nullopt);
  backend.Choose(*form.mnuLoadFirmware);
  ASSERT_EQ(backend.FileDialogs().size(), 1u);
  EXPECT_EQ(backend.FileDialogs()[0].initial_folder, temp.Path());
}

// The about box shows the program's own icon, the one its windows carry.
TEST(AboutBoxTest, ShowsTheProgramsOwnIcon) {
  ui::HeadlessBackend backend;
  ui::Application app{backend};
  ui::Bitmap icon(32, 32, 0xFF00FF);
  icon.FillRect(4, 4, 28, 28, 0x523A41);
  // The icon is set before the box and the form are built, and the first checks run before the box
  // is shown: the icon must be in place from construction on.
  app.SetIcon(icon);
  EditorState state;
  TformAboutBox about{state};
  TformVelmorantEditor form{app, state, about};
  EXPECT_EQ(about.ProgramIcon->GetPicture().kind, ui::PictureKind::Icon);
  EXPECT_EQ(about.ProgramIcon->GetPicture().bitmap, icon);
  EXPECT_TRUE(about.ProgramIcon->Transparent);

  // The logo is drawn when the box first shows, beside the icon, which stays.
  EXPECT_EQ(about.Image1->GetPicture().kind, ui::PictureKind::None);
  backend.Choose(*form.mnuHelpAbout);
  EXPECT_EQ(about.Image1->GetPicture().kind, ui::PictureKind::Bitmap);
  EXPECT_EQ(about.Image1->GetPicture().bitmap.Width(), 145);
  EXPECT_EQ(about.ProgramIcon->GetPicture().bitmap, icon);
}

TEST(AboutBoxTest, WithoutAProgramIconShowsItsOwnLogo) {
  ui::HeadlessBackend backend;
  ui::Application app{backend};
  EditorState state;
  TformAboutBox about{state};
  TformVelmorantEditor form{app, state, about};
  // With no SetIcon call before it, the picture expected after showing is a Bitmap, not an Icon,
  // which tells the fallback logo from a program icon.
  backend.Choose(*form.mnuHelpAbout);
  EXPECT_EQ(about.ProgramIcon->GetPicture().kind, ui::PictureKind::Bitmap);
  EXPECT_EQ(about.ProgramIcon->GetPicture().bitmap.Width(), 32);
}

TEST_F(StartTest, GraphicsTabShowsDarkGridBlackViewAndEmptyList) {
  EXPECT_EQ(form.PageControl1->ActivePage(), form.tsGraphix);
  for (int i = 0; i < 256; ++i) {
    const ui::Shape& swatch = *state.Swatches[i];
    ASSERT_EQ(swatch.Tag(), i);
    EXPECT_EQ(swatch.Parent(), form.tsGraphix);
    EXPECT_EQ(swatch.BrushColour(), 0x110F11u);
    EXPECT_EQ(swatch.PenStyleOf(), ui::PenStyle::Clear);
    EXPECT_EQ(swatch.Hint(), "");
    // Sixteen swatches to a row, 12 pixels wide at a step of 13, which leaves a gap of one. Swatch
    // 17 is in column 1, row 1, so it sits at 437, 87.
    EXPECT_EQ(swatch.Bounds(), (ui::Rect{424 + 13 * (i % 16), 74 + 13 * (i / 16), 12, 12}));
  }
  // The last swatch in plain numbers, as a check on the formula: 424 + 13 * 15 = 619 and 74 + 13 *
  // 15 = 269.
  EXPECT_EQ(state.Swatches[255]->Bounds(), (ui::Rect{619, 269, 12, 12}));
  const ui::Bitmap& view = form.ImageGFX->Canvas();
  ASSERT_EQ(view.Width(), 215);
  ASSERT_EQ(view.Height(), 207);
  EXPECT_EQ(view, ui::Bitmap(215, 207, ui::kBlack));
  EXPECT_TRUE(form.ListGraphics->Items().empty());
  EXPECT_EQ(form.lblIndex->Caption(), "0/0");
  EXPECT_EQ(form.shpTranColor->BrushColour(), ui::kWhite);
  EXPECT_EQ(form.shpTranColor->Tag(), 0);
  // Searching backwards from position 0 can match only at the very start, so this tests the prefix
  // and leaves the rest of the caption open.
  EXPECT_EQ(form.Form().Caption().rfind("Velmorant Editor - 0.6 - ", 0), 0u);
}

TEST_F(StartTest, StateHoldsItsStartValues) {
  EXPECT_EQ(state.WorkFolder, "");
  EXPECT_EQ(state.BaseName, "");
  EXPECT_EQ(state.GraphicCount, 0u);
  EXPECT_EQ(state.PaletteTop, 0);
  EXPECT_EQ(state.PaletteEntries, PaletteEntries{});
  EXPECT_EQ(state.DisplayPalette, PaletteEntries{});
  // These pieces end in a slash and are joined into export paths such as
  // Velmorant/Ressource/Pallete/palette.bmp, so their spelling is part of the folder names on
  // disk.
  EXPECT_EQ(state.ScriptFolder, "Velmorant/");
  EXPECT_EQ(state.ResourceFolder, "Ressource/");
  EXPECT_EQ(state.PaletteFolder, "Pallete/");
  EXPECT_EQ(state.PictureFolder, "Picture/");
}

TEST_F(StartTest, AboutBoxShowsTheVersionEveryTime) {
  for (int shown = 1; shown <= 2; ++shown) {
    backend.Choose(*form.mnuHelpAbout);
    // The log is not cleared between rounds, so the count equals the round number. The second
    // round also catches a caption that grows each time the box is shown.
    EXPECT_EQ(backend.ModalForms().size(), static_cast<std::size_t>(shown));
    EXPECT_EQ(about.Version->Caption(), "Version 0.6");
  }
}

TEST_F(StartTest, ExitClosesAtOnceWithoutAQuestion) {
  OpenBytes("demo.bin", MakeFirmware(MakeScript({MakeGraphic(1, 4, 4, [](int, int) { return 3; })},
                                                GreyPalette()),
                                     true));
  // Clears whatever the open logged, so that a message found below can only come from the exit.
  backend.ClearLogs();
  backend.Choose(*form.mnuExit);
  EXPECT_TRUE(backend.Closed());
  EXPECT_TRUE(backend.Messages().empty());
}

TEST_F(StartTest, AnUnhandledErrorShowsTheErrorBoxAndTheProgramGoesOn) {
  Open(temp / "missing.bin");
  ASSERT_EQ(backend.ErrorBoxes().size(), 1u);
  EXPECT_NE(backend.ErrorBoxes()[0].find(temp / "missing.bin"), std::string::npos);
  // A failed open must leave the work folder and base name at their start values.
  EXPECT_EQ(state.WorkFolder, "");
  EXPECT_EQ(state.BaseName, "");

  OpenBytes("good.GUI", MakeScript({MakeGraphic(7, 4, 2, [](int x, int) { return x; })}, GreyPalette()));
  EXPECT_EQ(state.GraphicCount, 1u);
  // Still one, the box from the missing file: the second open added none.
  EXPECT_EQ(backend.ErrorBoxes().size(), 1u);
}

}  // namespace
}  // namespace velmorant::testing
