/*
 * Builds the editor's main window in code: first the controls, then the menu, then the handlers,
 * and last the palette swatches and the title. The constructor runs these steps in that order
 * because the later ones follow pointers that the earlier ones fill. A user's action enters
 * through a callback set here, and those that edit the palette, a graphic or the imported picture
 * pass through AsStep to become undoable commands. The zoom, usage and overview windows share the
 * editor state with this one and report back through callbacks of the same kind.
 */
#include "app/main_window.h"

#include "ui/colour.h"

namespace velmorant {
namespace {

// Palette grid: 16 x 16 swatches of 12 x 12 at a pitch of 13.
constexpr int kGridLeft = 424;
constexpr int kGridTop = 74;
// The pitch is one pixel more than the size, which leaves a gap between swatches. Entry 255, in
// row 15 and column 15, starts at 424 + 15 * 13 = 619 and 74 + 15 * 13 = 269, so the grid ends at
// 631 across and 281 down.
constexpr int kSwatchPitch = 13;
constexpr int kSwatchSize = 12;
constexpr ui::Colour kSwatchStartColour = 0x110F11;

// Adds a control under `parent`, sets it up and returns it, so that the caller can keep its
// address. An empty caption means that none is set, leaving the control as it was made. `caption`
// must not be null, because its first character is read. Hints are switched on here, so a hint
// text given later needs no further call.
template <class T>
T& Place(ui::Control& parent, const char* name, ui::Rect bounds, const char* caption = "") {
  T& control = parent.Add<T>(name);
  control.SetBounds(bounds);
  if (*caption != '\0') control.SetCaption(caption);
  control.SetShowHint(true);
  return control;
}

}  // namespace

TformVelmorantEditor::TformVelmorantEditor(ui::Application& app, EditorState& state,
                                           TformAboutBox& about)
    : app_(app), state_(state), about_(about), form_("formVelmorantEditor", ""), zoom_(state), usage_(state), overview_(state) {
  form_.SetBounds({137, 157, 721, 469});
  form_.SetResizable(false);
  form_.SetShowHint(true);
  BuildControls();
  BuildMenu();
  ConnectHandlers();
  dlgOpenFirmware.filter =
      "firmware [*.bin]|*.bin|Velmorant [*.GUI]|*.gui|firmware, Velmorant [*.bin; *.GUI]|*.bin; *.GUI";
  // Filters are counted from one: 3 picks the last of the three pairs above, which takes both
  // firmware and GUI files.
  dlgOpenFirmware.filter_index = 3;
  dlgOpenFirmware.default_ext = "*.bin";
  dlgImgOpen.filter =
      "Toutes les images (*.bmp;*.png;*.gif;*.jpg;*.jpeg)|*.bmp;*.png;*.gif;*.jpg;*.jpeg|"
      "Tous (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|Fichier image JPEG (*.jpg)|*.jpg|"
      "Fichier image JPEG (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|Image PNG (*.png)|*.png|Image GIF (*.gif)|*.gif";
  dlgImgOpen.filter_index = 1;
  dlgImgOpen.picture_preview = true;
  dlgTheme.filter = "Theme (theme.json)|theme.json|JSON (*.json)|*.json";
  dlgTheme.filter_index = 1;
  dlgSheet.filter = "Sheet (*.png)|*.png";
  dlgSheet.filter_index = 1;
  // Has to happen before the about box first shows: its DrawLogos fills only an empty picture, so
  // an icon set here stays, and without one the box draws its palette grid. The application's icon
  // must therefore be set before this window is constructed, as main does.
  if (!app.Icon().Empty()) about_.ProgramIcon->SetPicture({ui::PictureKind::Icon, app.Icon()});
  FormCreate();
}

// Creates parents before their children, since each control is added to one that already exists.
// Bounds are left, top, width and height, measured within the parent: ImageGFX at 1, 1 lies one
// pixel inside PanelGFX, not in the corner of the window.
void TformVelmorantEditor::BuildControls() {
  imgPLT = &Place<ui::Image>(form_, "imgPLT", {672, 157, 255, 255});
  imgPLT->SetVisible(false);
  PageControl1 = &Place<ui::PageControl>(form_, "PageControl1", {0, 0, 649, 465});

  tsGeneral = &Place<ui::TabSheet>(*PageControl1, "tsGeneral", {}, "المعلومات");
  GroupBox1 = &Place<ui::GroupBox>(*tsGeneral, "GroupBox1", {8, 32, 329, 145}, "الهيدر");
  lblName = &Place<ui::Label>(*GroupBox1, "lblName", {18, 22, 37, 13}, "الاسم: ");
  lblVersion = &Place<ui::Label>(*GroupBox1, "lblVersion", {18, 44, 41, 13}, "النوع :");
  lblDate = &Place<ui::Label>(*GroupBox1, "lblDate", {18, 66, 29, 13}, "التاريخ :");
  lblSize = &Place<ui::Label>(*GroupBox1, "lblSize", {18, 88, 29, 13}, "Size : ");
  GroupBox2 = &Place<ui::GroupBox>(*tsGeneral, "GroupBox2", {8, 184, 329, 153}, "خاص");
  shpCompressed = &Place<ui::Shape>(*GroupBox2, "shpCompressed", {24, 24, 24, 25});
  shpCompressed->SetType(ui::ShapeType::Circle);
  shpCompressed->SetBrushColour(ui::kRed);
  Label1 = &Place<ui::Label>(*GroupBox2, "Label1", {57, 30, 106, 13}, " GUI Data مضغوط");
  GroupBox3 = &Place<ui::GroupBox>(*tsGeneral, "GroupBox3", {344, 32, 289, 305}, "الجرافيك ");
  lblPLTNumColor = &Place<ui::Label>(*GroupBox3, "lblPLTNumColor", {16, 32, 85, 13}, "الالوان : 0 لون");
  lblGFXNum = &Place<ui::Label>(*GroupBox3, "lblGFXNum", {16, 56, 84, 13}, "الجلاافيك: 0 items");

  tsGraphix = &Place<ui::TabSheet>(*PageControl1, "tsGraphix", {}, "الجرافيك");
  gbGFXInfo = &Place<ui::GroupBox>(*tsGraphix, "gbGFXInfo", {0, 0, 641, 65}, "Graphic Information ");
  lblDataSize = &Place<ui::Label>(*gbGFXInfo, "lblDataSize", {32, 21, 58, 13}, "Data Size: 0");
  lblUncompressedDataSize = &Place<ui::Label>(*gbGFXInfo, "lblUncompressedDataSize", {146, 21, 132, 13},
                                              "Uncompressed Data Size: 0");
  lblHeight = &Place<ui::Label>(*gbGFXInfo, "lblHeight", {32, 45, 46, 13}, "Height : 0");
  lblWidth = &Place<ui::Label>(*gbGFXInfo, "lblWidth", {148, 44, 43, 13}, "Width : 0");
  lblOffset = &Place<ui::Label>(*gbGFXInfo, "lblOffset", {496, 22, 43, 13}, "Offset:  0");
  lblID = &Place<ui::Label>(*gbGFXInfo, "lblID", {336, 21, 106, 13}, "Graphic ID :  #000000");
  ListGraphics = &Place<ui::ListBox>(*tsGraphix, "ListGraphics", {0, 64, 193, 281});
  ListGraphics->ItemHeight = 13;
  PanelGFX = &Place<ui::Panel>(*tsGraphix, "PanelGFX", {200, 72, 217, 209});
  // One pixel smaller than the panel on each side (1 + 215 + 1 = 217 across, 1 + 207 + 1 = 209
  // down), so the picture does not cover the panel's edge.
  ImageGFX = &Place<ui::Image>(*PanelGFX, "ImageGFX", {1, 1, 215, 207});
  ImageGFX->Transparent = true;
  lblIndex = &Place<ui::Label>(*tsGraphix, "lblIndex", {296, 288, 17, 13}, "0/0");
  cmdBefore = &Place<ui::Button>(*tsGraphix, "cmdBefore", {237, 284, 25, 25}, "<");
  cmdAfter = &Place<ui::Button>(*tsGraphix, "cmdAfter", {346, 283, 25, 25}, ">");
  cmdGFXReplace = &Place<ui::Button>(*tsGraphix, "cmdGFXReplace", {216, 336, 169, 25}, "تغير الجرافيك المبدل");
  // There is no imported picture yet that could replace a graphic.
  cmdGFXReplace->SetEnabled(false);
  // Starts hidden on the top left corner of swatch 0, at 424, 74. ConnectHandlers gives it the
  // same mouse handler as the swatches.
  shpHide = &Place<ui::Shape>(*tsGraphix, "shpHide", {424, 74, 9, 8});
  shpHide->SetPen(ui::kBlack, ui::PenStyle::Solid, 2);
  shpHide->SetVisible(false);
  lblSameColourInPLT = &Place<ui::Label>(*tsGraphix, "lblSameColourInPLT", {448, 288, 169, 13},
                                         "Same colours in the palette :  0");
  // Keeps the width of 169 whatever number the caption comes to hold.
  lblSameColourInPLT->AutoSize = false;
  chkUseTranColor = &Place<ui::CheckBox>(*tsGraphix, "chkUseTranColor", {448, 312, 130, 17},
                                         "Use Tranparent Color :");
  chkUseTranColor->SetEnabled(false);
  shpTranColor = &Place<ui::Shape>(*tsGraphix, "shpTranColor", {578, 309, 24, 24});
  shpTranColor->SetPen(ui::kBlack, ui::PenStyle::Solid, 2);
  shpTranColor->SetBrushColour(ui::kWhite);
  shpTranColor->SetTag(0);

  TabSheet1 = &Place<ui::TabSheet>(*PageControl1, "TabSheet1", {}, "تعديل");
  imgImport = &Place<ui::Image>(*TabSheet1, "imgImport", {8, 16, 97, 105});
  // The control takes the size of its picture, so 97 by 105 holds only until one is loaded. This
  // is why ImportSide keeps the bounds next to the picture.
  imgImport->AutoSize = true;
  cmdLoadGFX = &Place<ui::Button>(*TabSheet1, "cmdLoadGFX", {312, 16, 75, 25}, "تحميل الجرافيك");

  // The window opens on the graphics tab, although it is the second sheet.
  PageControl1->SetActivePage(tsGraphix);
  StatusBar1 = &form_.Add<ui::StatusBar>("StatusBar1");
}

// Items appear in the order they are added, a caption of "-" makes a separator, and "&" marks the
// letter that reaches the item from the keyboard. Handlers come later, in ConnectHandlers, so a
// new item needs a line there as well, and one in the list at the end if it must wait for an open
// document.
void TformVelmorantEditor::BuildMenu() {
  ui::MenuItem& bar = form_.Menu();
  mnuFile = &bar.Add("mnuFile", "&الملف");
  mnuLoadFirmware = &mnuFile->Add("mnuLoadFirmware", "&تحميل الملف");
  mnuLoadFirmware->SetShortCut("Ctrl+O");
  mnuRecentFiles = &mnuFile->Add("mnuRecentFiles", "الملفات الأخيرة");
  // The slots are made once, hidden and without text, so that a change of the recent files need
  // not rebuild the menu. Names count from one and the array from zero: slot 0 is mnuRecentFile1.
  for (std::size_t i = 0; i < kMaxRecentFiles; ++i) {
    mnuRecentFile[i] = &mnuRecentFiles->Add("mnuRecentFile" + std::to_string(i + 1), "");
    mnuRecentFile[i]->SetVisible(false);
  }
  mnuFile->Add("N1", "-");
  mnuExit = &mnuFile->Add("mnuExit", "&خروج");
  mnuExit->SetShortCut("Ctrl+Q");

  // Edit stands second, after the file menu, as on every desktop.
  mnuEdit = &bar.Add("mnuEdit", "&تحرير");
  mnuUndo = &mnuEdit->Add("mnuUndo", "&تراجع");
  mnuUndo->SetShortCut("Ctrl+Z");
  mnuRedo = &mnuEdit->Add("mnuRedo", "&إلغاء التراجع");
  mnuRedo->SetShortCut("Ctrl+Shift+Z");
  mnuRedo->SetOtherShortCuts({"Ctrl+Y"});
  mnuEdit->Add("N4", "-");
  mnuCopyGraphic = &mnuEdit->Add("mnuCopyGraphic", "&نسخ الجرافيك");
  mnuCopyGraphic->SetShortCut("Ctrl+C");
  mnuPasteGraphic = &mnuEdit->Add("mnuPasteGraphic", "&لصق الجرافيك");
  mnuPasteGraphic->SetShortCut("Ctrl+V");

  mnuPalette = &bar.Add("mnuPalette", "الال&وان");
  mnuPLTExtract = &mnuPalette->Add("mnuPLTExtract", "&استخراج");
  mnuPLTReset = &mnuPalette->Add("mnuPLTReset", "&اعادة");
  GetfromDirectory1 = &mnuPalette->Add("GetfromDirectory1", "&تحميل من المجلد");
  mnuPLTSaveFile = &mnuPalette->Add("mnuPLTSaveFile", "استخراج ملف الالوان");
  mnuPLTLoadFile = &mnuPalette->Add("mnuPLTLoadFile", "تحميل ملف الالوان");
  mnuPalette->Add("N2", "-");
  mnuChecksharedcolor = &mnuPalette->Add("mnuChecksharedcolor", "Check shared color");
  mnuChecksharedcolor->SetChecked(true);
  // A click flips the mark and ConnectHandlers attaches nothing to this item, so the choice, on at
  // the start, is held by the mark itself.
  mnuChecksharedcolor->SetAutoCheck(true);
  mnuPalette->Add("N5", "-");
  mnuPLTUsage = &mnuPalette->Add("mnuPLTUsage", "استخدام الالوان");
  // The range commands come before the entry editor, which stays the
  // menu's last item.
  mnuPLTAdjust = &mnuPalette->Add("mnuPLTAdjust", "ضبط الالوان...");
  mnuPLTGradient = &mnuPalette->Add("mnuPLTGradient", "تدرج الالوان");
  mnuPLTEditEntry = &mnuPalette->Add("mnuPLTEditEntry", "تحرير المدخل...");

  mnuGFX = &bar.Add("mnuGFX", "ال&جرافيك");
  mnuGFXExtract = &mnuGFX->Add("mnuGFXExtract", "استخراج");
  mnuGFXExtractPng = &mnuGFX->Add("mnuGFXExtractPng", "استخراج PNG");
  mnuGFXZoom = &mnuGFX->Add("mnuGFXZoom", "&تكبير");
  mnuGFXZoom->SetShortCut("Ctrl+M");
  mnuGFXOverview = &mnuGFX->Add("mnuGFXOverview", "كل الجرافيك");
  mnuGFXOverview->SetShortCut("Ctrl+G");
  mnuGFX->Add("N6", "-");
  mnuDitherNone = &mnuGFX->Add("mnuDitherNone", "استيراد: أقرب لون");
  mnuDitherFloydSteinberg = &mnuGFX->Add("mnuDitherFloydSteinberg", "استيراد: تنقيط Floyd–Steinberg");
  mnuDitherBayer = &mnuGFX->Add("mnuDitherBayer", "استيراد: تنقيط Bayer 4×4");
  mnuExistingColours = &mnuGFX->Add("mnuExistingColours", "استيراد: الألوان الموجودة فقط");
  for (ui::MenuItem* item : {mnuDitherNone, mnuDitherFloydSteinberg, mnuDitherBayer, mnuExistingColours})
    item->SetAutoCheck(true);
  // Matches the nearest colour import that the window starts with; the two other dither marks and
  // the existing colours switch start off.
  mnuDitherNone->SetChecked(true);

  mnuScript = &bar.Add("mnuScript", "&Velmorant");
  mnuScriptCompile = &mnuScript->Add("mnuScriptCompile", "&تجميع");
  mnuScriptInsert = &mnuScript->Add("mnuScriptInsert", "&دمج في الفلاش");
  mnuCreateGUIfile = &mnuScript->Add("mnuCreateGUIfile", "&ابتكار GUI file");
  mnuScript->Add("N3", "-");
  ExtractVelmorant = &mnuScript->Add("ExtractVelmorant", "&استخراج Velmorant");
  mnuScript->Add("N4", "-");
  mnuThemeExport = &mnuScript->Add("mnuThemeExport", "تصدير الثيم");
  mnuThemeApply = &mnuScript->Add("mnuThemeApply", "تطبيق الثيم");
  mnuSheetExport = &mnuScript->Add("mnuSheetExport", "تصدير الورقة");
  mnuSheetImport = &mnuScript->Add("mnuSheetImport", "استيراد الورقة");

  mnuHelp = &bar.Add("mnuHelp", "&مساعدة");
  mnuHelpAbout = &mnuHelp->Add("mnuHelpAbout", "&عن البرنامج");

  // These commands have nothing to work on before a document is open. mnuGFX and mnuScript are
  // whole menus, so their items cannot be reached either. mnuScriptInsert and mnuCreateGUIfile are
  // listed besides their menu because enabling mnuScript must not enable them with it.
  for (ui::MenuItem* item : {mnuRecentFiles, mnuPLTExtract, mnuPLTReset, mnuPLTSaveFile, mnuPLTLoadFile, mnuPLTUsage, mnuPLTEditEntry,
                             mnuPLTAdjust, mnuPLTGradient,
                             mnuGFX, mnuScript, mnuScriptInsert, mnuCreateGUIfile, mnuUndo, mnuRedo, mnuCopyGraphic, mnuPasteGraphic})
    item->SetEnabled(false);
}

// Every lambda holds `this`, so the window object must stay at its address while its controls can
// still call back. A command that changes what the undo history keeps belongs in AsStep; one that
// only navigates, shows or exports is connected directly. Undo and redo are connected directly
// too, as a recorded undo would itself become a step to undo.
void TformVelmorantEditor::ConnectHandlers() {
  mnuLoadFirmware->OnClick = [this] { mnuLoadFirmwareClick(); };
  // `i` is captured by value, so each item remembers its own slot after the loop has ended.
  for (std::size_t i = 0; i < kMaxRecentFiles; ++i) mnuRecentFile[i]->OnClick = [this, i] { mnuRecentFileClick(i); };
  mnuExit->OnClick = [this] { mnuExitClick(); };
  mnuPLTExtract->OnClick = [this] { mnuPLTExtractClick(); };
  mnuPLTReset->OnClick = AsStep([this] { mnuPLTResetClick(); });
  GetfromDirectory1->OnClick = AsStep([this] { GetfromDirectory1Click(); });
  mnuGFXExtract->OnClick = [this] { mnuGFXExtractClick(); };
  mnuGFXExtractPng->OnClick = [this] { mnuGFXExtractPngClick(); };
  mnuPLTSaveFile->OnClick = [this] { mnuPLTSaveFileClick(); };
  mnuPLTLoadFile->OnClick = AsStep([this] { mnuPLTLoadFileClick(); });
  mnuGFXZoom->OnClick = [this] { mnuGFXZoomClick(); };
  mnuDitherNone->OnClick = [this] { SetImportDither(Dither::None); };
  mnuDitherFloydSteinberg->OnClick = [this] { SetImportDither(Dither::FloydSteinberg); };
  mnuDitherBayer->OnClick = [this] { SetImportDither(Dither::Bayer4); };
  // AutoCheck has flipped the mark by the time this runs, so the new state is what gets passed on.
  // The three dither items pass a fixed value instead and do not depend on their marks.
  mnuExistingColours->OnClick = [this] { SetExistingColoursOnly(mnuExistingColours->Checked()); };
  mnuPLTUsage->OnClick = [this] { mnuPLTUsageClick(); };
  mnuGFXOverview->OnClick = [this] { mnuGFXOverviewClick(); };
  overview_.OnGraphicChosen = [this](std::size_t graphic) { UsageGraphicChosen(graphic); };
  overview_.OnPictureDropped =
      AsStep([this](std::size_t graphic, const std::string& path) { OverviewPictureDropped(graphic, path); });
  overview_.OnOtherKey = [this](const std::string& keys) { return ZoomOtherKey(keys); };
  mnuPLTEditEntry->OnClick = AsStep([this] { mnuPLTEditEntryClick(); });
  usage_.OnEntryActivated = AsStep([this](int entry) { EditPaletteEntry(entry); });
  // Choosing an entry only selects, so it is no step, while activating one edits it and goes
  // through AsStep above.
  usage_.OnEntryChosen = [this](int entry) {
    UsageSelectionChanged();
    UsageEntryChosen(entry);
  };
  mnuPLTAdjust->OnClick = AsStep([this] { mnuPLTAdjustClick(); });
  mnuPLTGradient->OnClick = AsStep([this] { mnuPLTGradientClick(); });
  usage_.OnGraphicChosen = [this](std::size_t graphic) { UsageGraphicChosen(graphic); };
  usage_.OnSwap = AsStep([this] { UsageSwapClick(); });
  usage_.OnMerge = AsStep([this] { UsageMergeClick(); });
  // Undo, redo and the other shortcuts of the menus work there too.
  usage_.Form().OnKeyDown = [this](const std::string& keys) { return ZoomOtherKey(keys); };
  mnuScriptCompile->OnClick = [this] { mnuScriptCompileClick(); };
  mnuScriptInsert->OnClick = [this] { mnuScriptInsertClick(); };
  mnuCreateGUIfile->OnClick = [this] { mnuCreateGUIfileClick(); };
  ExtractVelmorant->OnClick = [this] { ExtractVelmorantClick(); };
  mnuThemeExport->OnClick = [this] { mnuThemeExportClick(); };
  mnuThemeApply->OnClick = AsStep([this] { mnuThemeApplyClick(); });
  mnuSheetExport->OnClick = [this] { mnuSheetExportClick(); };
  mnuSheetImport->OnClick = AsStep([this] { mnuSheetImportClick(); });
  mnuHelpAbout->OnClick = [this] { mnuHelpAboutClick(); };
  mnuUndo->OnClick = [this] { mnuUndoClick(); };
  mnuRedo->OnClick = [this] { mnuRedoClick(); };
  mnuCopyGraphic->OnClick = [this] { mnuCopyGraphicClick(); };
  mnuPasteGraphic->OnClick = AsStep([this] { mnuPasteGraphicClick(); });

  ListGraphics->OnClick = [this] { ListGraphicsClick(); };
  cmdBefore->OnClick = [this] { cmdBeforeClick(); };
  cmdAfter->OnClick = [this] { cmdAfterClick(); };
  cmdGFXReplace->OnClick = AsStep([this] { cmdGFXReplaceClick(); });
  cmdLoadGFX->OnClick = AsStep([this] { cmdLoadGFXClick(); });
  chkUseTranColor->OnClick = [this] { chkUseTranColorClick(); };
  ImageGFX->OnMouseDown =
      AsStep([this](ui::ShiftState shift, int x, int y) { ImageGFXMouseDown(shift, x, y); });
  shpHide->OnMouseDown = AsStep([this](ui::Shape& s, ui::ShiftState shift, int x, int y) {
    shpHideMouseDown(s, shift, x, y);
  });
  // A dropped file takes the same path as a FILE given on the command line.
  form_.OnDropFile = [this](const std::string& path) { OpenFile(path); };
  form_.OnKeyDown = [this](const std::string& keys) { return PaletteGridKey(keys); };
  zoom_.OnPixelMouseDown = AsStep([this](ui::ShiftState shift, int shown, PixelSpot spot) {
    ZoomPixelMouseDown(shift, shown, spot);
  });
  // The step is recorded when the stroke ends, and by then the pixels have changed. The stroke
  // therefore hands over the old ones in `before`, since the history does not find changes in
  // graphics by comparing.
  zoom_.OnStrokeDone = AsStep([this](int shown, Bytes& before) { ZoomStrokeDone(shown, before); });
  // The print of the opened content has to be taken before the first pixel changes. Taken at the
  // stroke's end it would describe the edited graphic, and undoing the stroke would no longer be
  // seen as a return to what was opened.
  zoom_.OnStrokeStart = [this] { TakeOpenedPrint(); };
  zoom_.OnPixelsChanged = [this](int shown, const PixelRect& changed) { RedrawViewPixels(shown, changed); };
  zoom_.OnOtherKey = [this](const std::string& keys) { return ZoomOtherKey(keys); };
  // The zoom window is built from the state alone, so the backend's timer is lent to it here.
  zoom_.Later = [this](int milliseconds, std::function<void()> task) {
    app_.GetBackend().CallLater(milliseconds, std::move(task));
  };
  // The run's recovery folder goes as soon as the window may close: what
  // follows is no longer the user's work.
  form_.OnCloseQuery = [this] {
    // When the user decides to stay, this returns before EndSession, and the recovery folder
    // remains for the edits that are still open.
    if (!MayDiscardEdits(kQuitQuestion)) return false;
    EndSession();
    return true;
  };
}

// Fills the grid row by row, so entry i stands in row i / 16 and column i % 16. Entry 37 is in row
// 2, column 5, at 424 + 5 * 13 = 489 and 74 + 2 * 13 = 100. Needs tsGraphix, so it runs after
// BuildControls.
void TformVelmorantEditor::FormCreate() {
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      const int i = r * 16 + c;
      ui::Shape& swatch = tsGraphix->Add<ui::Shape>("Swatch" + std::to_string(i));
      swatch.SetPen(ui::kBlack, ui::PenStyle::Clear, 1);
      swatch.SetBrushColour(kSwatchStartColour);
      swatch.SetBounds({kGridLeft + kSwatchPitch * c, kGridTop + kSwatchPitch * r, kSwatchSize, kSwatchSize});
      // The tag repeats the index in state_.Swatches: all swatches share one handler, which is
      // given the shape and can tell the entry from it.
      swatch.SetTag(i);
      swatch.SetShowHint(true);
      swatch.OnMouseDown = AsStep([this](ui::Shape& s, ui::ShiftState shift, int x, int y) {
        shpHideMouseDown(s, shift, x, y);
      });
      // The state holds plain pointers to shapes that belong to the tab, so they may be used only
      // while this window exists.
      state_.Swatches[i] = &swatch;
    }
  }
  // Only the focused swatch is made a tab stop here, so that the Tab key need not walk through 256
  // of them. It comes after the loop because the pointer is set there, and grid_focus_ must lie
  // within 0 to 255.
  state_.Swatches[grid_focus_]->SetTabStop(true);
  ImageGFX->Canvas();  // a new canvas is black
  SetStartCaption();
  UpdateBudget();
}

void TformVelmorantEditor::SetStartCaption() {
  form_.SetCaption(std::string(kApplicationTitle) + " - " + state_.VersionText + " - " + kCredit);
}

// Builds the title anew from its parts instead of adding to the present one, so the name of a
// second document replaces that of the first.
void TformVelmorantEditor::ShowDocumentName() {
  form_.SetCaption(std::string(kApplicationTitle) + " - " + state_.VersionText + " - " + kCredit + " - " +
                   state_.BaseName);
}

void TformVelmorantEditor::mnuExitClick() { app_.GetBackend().Close(form_); }

void TformVelmorantEditor::mnuHelpAboutClick() { app_.GetDialogs().ShowModal(about_.Form()); }

// Changes the shared dialog options in place and returns the same object, ready to pass on. Title
// and folder are both written each time, so nothing of an earlier purpose is left: without
// `in_work_folder` the folder is emptied. Filters and the other options stay as the constructor
// set them.
ui::FileDialogOptions& TformVelmorantEditor::ForPurpose(ui::FileDialogOptions& dialog, const char* title,
                                                       bool in_work_folder) {
  dialog.title = title;
  dialog.initial_folder = in_work_folder ? state_.WorkFolder : std::string();
  return dialog;
}

ui::MsgAnswer TformVelmorantEditor::Ask(ui::MsgKind kind, const std::string& text, ui::MsgButtons buttons) {
  return app_.GetDialogs().Message(kind, text, buttons);
}

}  // namespace velmorant
