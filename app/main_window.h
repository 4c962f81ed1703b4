#pragma once
// The main window: every control of it, and every command of the editor as a
// handler of one of its controls. The handlers are defined in the folder of
// their subsystem (block/, script/, workbench/); this class only gathers them.
#include <array>
#include <bitset>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/about_box.h"
#include "app/edit_history.h"
#include "block/firmware_file.h"
#include "core/editor_state.h"
#include "script/chunks.h"
#include "session/recent_files.h"
#include "session/recovery_folder.h"
#include "theme/sheet.h"
#include "theme/theme_report.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/png_file.h"
#include "ui/settings.h"
#include "workbench/overview_window.h"
#include "workbench/colour_match.h"
#include "workbench/usage_window.h"
#include "workbench/zoom_window.h"

namespace velmorant {

inline constexpr const char* kApplicationTitle = "Velmorant Editor";
inline constexpr const char* kCredit = "Velmorant team";
// Asked before edits that no compile has picked up are lost.
inline constexpr const char* kQuitQuestion =
    "The changes have not been compiled! Do you want to quit and lose them?";
inline constexpr const char* kOpenQuestion =
    "The changes have not been compiled! Do you want to open another file and lose them?";

// The titles of the file dialogs: what the file chosen is for.
// "12–20", "3, 7, 12–20": palette entries as the status line names them.
std::string EntriesText(const std::vector<int>& entries);

inline constexpr const char* kOpenFileTitle = "Open firmware or script";
inline constexpr const char* kInsertFileTitle = "Insert into firmware image";
inline constexpr const char* kLoadPictureTitle = "Load picture";
inline constexpr const char* kFolderColoursTitle = "Add the colours of a folder's pictures";
inline constexpr const char* kSavePaletteFileTitle = "Save palette file";
inline constexpr const char* kLoadPaletteFileTitle = "Load palette file";
inline constexpr const char* kApplyThemeTitle = "Apply theme: choose its theme.json";
inline constexpr const char* kImportSheetTitle = "Import sheet: choose its PNG";

// The recovery copy is written at most this often while edits go on.
inline constexpr std::chrono::milliseconds kRecoveryInterval{1000};
// The file a recovery copy was made on, as it is now.
enum class OriginalState { Same, Gone, Changed };

class TformVelmorantEditor {
 public:
  TformVelmorantEditor(ui::Application& app, EditorState& state, TformAboutBox& about);
  ui::Form& Form() { return form_; }
  EditorState& State() { return state_; }

  // ---- app/main_window.cpp ----
  void FormCreate();
  void mnuExitClick();
  void mnuHelpAboutClick();
  // Every command that changes what compile would pick up (the palette
  // entries, the graphics) calls this once it has changed them. A command
  // that changed a graphic names it and hands over its value before the
  // change: the undo step keeps that, and the graphic as it is at the end of
  // the command, and nothing of the other graphics.
  void ScriptEdited(std::optional<GraphicEdit> graphic = std::nullopt);

  // ---- app/status_line.cpp ----
  // What a command tells on the status line. Paths are shown relative to
  // the work folder, figures with thousands separators.
  void ReportStatus(const std::string& text);
  // The same in red: something the user must see before going on.
  void ReportAlert(const std::string& text);
  // "Wrote <path> (N bytes)".
  void ReportWritten(const std::string& path, std::uint64_t bytes);
  // Writes the file whole (ui::WriteWholeFile) and reports it; when the
  // write fails, the status line says so and the error goes on.
  void WriteAndReport(const std::string& path, const Bytes& bytes);
  // "Exported N <things> to <folder>".
  void ReportExported(std::size_t count, const std::string& things, const std::string& folder);
  // `path` without the work folder in front, when it lies below it.
  std::string RelativeToWorkFolder(const std::string& path) const;
  // After an open and after every edit: the block budget is out of date.
  // It is computed again and shown at the right of the status line, at once
  // unless the window is unattended (nobody reads that status line).
  void UpdateBudget();
  // The budget of the script held now, computed first when an open or an
  // edit made it out of date; none while no script is loaded.
  const std::optional<BlockBudget>& Budget();

  // ---- app/undo_commands.cpp ----
  void mnuUndoClick();
  void mnuRedoClick();
  // Runs a command of the user as one step of the undo history: whatever
  // it changes in the palette, the graphics, the imported picture or the
  // list is taken back by one undo. `AsStep` wraps a handler so.
  void RunAsStep(const std::function<void()>& command);
  template <class Handler>
  auto AsStep(Handler handler) {
    return [this, handler](auto&&... args) { RunAsStep([&] { handler(args...); }); };
  }
  bool CanUndo() const { return history_.steps.CanUndo(); }
  bool CanRedo() const { return history_.steps.CanRedo(); }
  const undo::History<EditStep>& History() const { return history_.steps; }
  // A loaded script replaced the one before: a new history, no changes that
  // compile has not picked up, and a new LoadRevision.
  void StartNewHistory();
  // Compile picked up the script as it is now.
  void ScriptPickedUp();
  // Edits exist that no compile has picked up since the script was opened.
  bool HasUnsavedEdits() const;
  // True when nothing would be lost, or the user answers Yes to `question`.
  bool MayDiscardEdits(const char* question);
  // For the command-line tool: no history, no questions about edits, and
  // the budget and the graphics view only when asked for (Budget(), View()).
  void SetUnattended(bool on);

  // ---- session/session_commands.cpp ----
  // Keeps the recent-files list in `settings` and, unless `recovery_root`
  // is empty, a recovery copy of unsaved edits in a folder of this run
  // under it. Without this call (the command-line tool, --no-settings)
  // nothing is kept between runs.
  void KeepSession(ui::Settings& settings, const std::string& recovery_root);
  // At start: asks about each copy that a run which died left, newest
  // first, until one is recovered.
  void OfferRecovery();
  // A clean exit: this run's recovery folder goes.
  void EndSession();
  // After every command that may have changed the document: the recovery
  // copy is written (or removed, without unsaved edits) once the message
  // loop is idle, and at most once per kRecoveryInterval.
  void RecoveryDue();
  // Writes or removes the copy now; false when it could not be written.
  bool KeepRecoveryCopyNow();
  // What the copy holds for the document as it is now.
  RecoveryCopy TakeRecoveryCopy() const;
  void mnuRecentFileClick(std::size_t index);
  // The file to open, as ReadFirmwareFile reads it, unless `read` holds it
  // already. With recovery on, `original` is what the recovery copy will
  // name it by: its stamp and hash, made from the open's own reads.
  FirmwareFile ReadToOpen(const std::string& path, std::optional<FirmwareFile> read,
                          std::optional<OriginalFile>& original) const;
  // A file was opened: it heads the recent-files list, and the recovery
  // copy will name it as `original` (nothing: the file could not be read
  // whole, and the copy names it by its path alone).
  void NoteOpened(const std::string& path, std::optional<OriginalFile> original);
  const std::optional<RecoveryRun>& Recovery() const { return recovery_; }

  // ---- block/open_command.cpp ----
  void mnuLoadFirmwareClick();
  // The open command after its dialog: what a path given at start or
  // dropped on the window runs too. `read` is what ReadFirmwareFile(path)
  // gave, when the caller has read the file already.
  void OpenFile(const std::string& path, std::optional<FirmwareFile> read = std::nullopt);

  // ---- block/compile_commands.cpp ----
  void mnuScriptCompileClick();
  void mnuScriptInsertClick();
  void mnuCreateGUIfileClick();
  // Insert after its dialog.
  void InsertIntoFile(const std::string& path);
  // The compile after its test file and question: CompiledScript, deflated
  // when `compress`, wrapped into CompiledBlock; enables insert and create.
  void BuildCompiledBlock(bool compress);
  // The length of the block compile builds for `script` (deflated when
  // `compress`) before its zero padding.
  static std::size_t BlockLengthOf(const Bytes& script, bool compress);
  // The budget of the block compile would build now, compressed as compile
  // would choose without asking (the opened block's state; a bare script
  // plain); none while no script is loaded.
  std::optional<BlockBudget> ComputeBudget();
  // Insert without its dialog: writes `out` as the image at `image_path`
  // with CompiledBlock over its first GUI block slot, streaming the image
  // through a small buffer. Nothing is written when the image holds no
  // block, nor (after an error box) when the block does not fit the slot.
  enum class InsertOutcome { Written, NoBlock, DoesNotFit };
  InsertOutcome InsertCompiledBlock(const std::string& image_path, const std::string& out);

  // ---- script/script_loader.cpp ----
  void ParseScript(const Bytes& script);
  // The first slot that a new colour takes, as the open command finds it:
  // the start of the run of equal colours that ends the palette.
  static std::int32_t PaletteTopOf(const std::array<std::uint32_t, 256>& colours);
  Bytes AssembleScript();

  // ---- script/palette_loader.cpp ----
  void LoadPaletteEntries(const PaletteEntries& values);
  void TakeTransparentEntry(int index, ui::Colour colour);
  // Stores the entry of DisplayPalette[index], keeping its alpha byte.
  void DisplayToEntry(int index);
  // Entry `index` takes the colour `asked` (its alpha byte kept); its
  // display colour and swatch then show what the stored entry gives, as the
  // device and the file opened again show it. Gives that colour.
  ui::Colour StoreColour(int index, ui::Colour asked);
  // "Entry 12 stored as 53, 103, 202; asked 51, 102, 204", or "" when the
  // colour shown is the one asked for.
  static std::string StoredColourNote(int index, ui::Colour asked, ui::Colour shown);
  // Swatch i shows colour c: fill and hint.
  void PaintSwatch(int index, ui::Colour colour);

  // ---- workbench/viewer.cpp ----
  void ListGraphicsClick();
  // The graphics view as the window shows it. The unattended window paints
  // it only here, when asked for: nobody looks at its view otherwise.
  ui::Bitmap& View();
  // Draws the pixels `changed` of graphic `shown` again, if it is the one
  // in the view, and repaints only them (a stroke of the zoom window).
  void RedrawViewPixels(int shown, const PixelRect& changed);
  void cmdBeforeClick();
  void cmdAfterClick();
  void chkUseTranColorClick();

  // ---- workbench/palette_editor.cpp ----
  void shpHideMouseDown(ui::Shape& swatch, ui::ShiftState shift, int x, int y);
  void ImageGFXMouseDown(ui::ShiftState shift, int x, int y);
  // A press on pixel `spot` of graphic `shown` in the zoom window.
  void ZoomPixelMouseDown(ui::ShiftState shift, int shown, PixelSpot spot);
  void mnuPLTResetClick();
  // The palette grid by keyboard: arrows move the focus ring over the
  // swatches, Enter or Space is a left press on the swatch, T or Shift+F10
  // a right one. False for a key the grid does not use, or when it does not
  // have the focus.
  bool PaletteGridKey(const std::string& keys);
  // The swatch that Tab reaches; it has the focus ring while it has the focus.
  int GridFocus() const { return grid_focus_; }
  void MoveGridFocus(int index);
  bool IsColourShared(std::uint32_t current, int index) const;

  // ---- workbench/entry_editor.cpp ----
  // The colours menu's entry editor: for the swatch last pressed, else
  // entry 0.
  void mnuPLTEditEntryClick();
  // Edits entry `index` in the entry editor: the view and zoom show each
  // change at once; OK keeps the last (one edit), Cancel puts it back.
  void EditPaletteEntry(int index);
  // Entry `index` takes the stored bytes `entry`, alpha included: the
  // swatch, the view and the zoom follow. The transparent pick stays.
  void SetPaletteEntry(int index, std::uint32_t entry);
  // The swatch the entry editor of the colours menu is for.
  int LastSwatch() const { return last_swatch_; }

  // ---- workbench/palette_ranges.cpp ----
  // The entries selected on the grid and in the usage window, ascending.
  std::vector<int> SelectedEntries() const;
  // Selects `entries` (Shift clicks start from `anchor`); outlines them on
  // the grid and in the usage window, and enables the range commands.
  void SelectEntries(const std::vector<int>& entries, int anchor);
  // A press on swatch `index` with `shift`'s modifiers: none selects it
  // alone, Ctrl adds or takes it away, Shift selects from the anchor to it.
  void SelectSwatch(int index, ui::ShiftState shift);
  // The usage window's list selected other rows.
  void UsageSelectionChanged();
  // "Adjust colours": hue, saturation and lightness of the selected
  // entries, previewed in the view and zoom; OK keeps it as one edit.
  void mnuPLTAdjustClick();
  // "Gradient": the selected entries between the first and the last take
  // the colours between theirs, interpolated in OKLab; one edit.
  void mnuPLTGradientClick();

  // ---- workbench/picture_import.cpp ----
  void cmdLoadGFXClick();
  // What the load-picture button does with the picture it read: it goes to
  // the edit tab, its colours into the palette unless its indices agree,
  // and it is coded, ready to replace a graphic. Gives how many colours
  // joined the palette.
  std::size_t TakeImportedPicture(ui::Picture picture);
  void cmdGFXReplaceClick();
  // Puts `imported` in the place of graphic `index`. A picture of the
  // graphic's own size keeps the graphic's pad bytes.
  void ReplaceGraphic(std::size_t index, const TGFX& imported);
  void GetfromDirectory1Click();
  // Gives how many palette slots took a new colour.
  std::size_t MergePictureColours();
  int PaletteIndexOf(ui::Colour colour) const;
  // Codes the picture in imgImport into state_.ImportedGraphic: a whole
  // graphic, its rows padded to 4 bytes and RowPad saying so.
  void EncodeImportedPicture();
  // Is the picture in imgImport indexed, with a colour table equal to the
  // display palette at every index its pixels use? Then its indices are
  // taken as they are, without a colour merge.
  bool PictureIndicesAgree() const;
  // A picture's colour table with each colour that is not on the display
  // palette but that an entry would be stored as replaced by that entry's
  // display colour: a picture exported with the colours asked for still
  // agrees with the palette that stores them.
  std::vector<ui::Colour> TableAsShown(std::span<const ui::Colour> table) const;
  // The index each index of the picture in imgImport stands for, when its
  // colour table agrees (every index for itself) or is the display palette
  // with one entry moved to the front, as GIMP writes it; nothing when the
  // picture's colours must be merged.
  std::optional<std::array<std::uint8_t, 256>> PictureIndexMap() const;
  // The palette index whose display colour looks nearest to `colour`.
  int NearestPaletteIndex(ui::Colour colour) const;

  // ---- workbench/import_dither.cpp ----
  // How an imported picture's colours become palette indices (the graphics
  // menu's dither items, kept in the settings), and whether it may add
  // colours to the palette at all.
  Dither ImportDither() const { return import_dither_; }
  bool ExistingColoursOnly() const { return existing_colours_only_; }
  void SetImportDither(Dither method);
  void SetExistingColoursOnly(bool on);
  // Reads both from the settings (KeepSession).
  void ReadImportOptions();

  // ---- workbench/zoom_window.cpp ----
  void mnuGFXZoomClick();
  // Shows the view's graphic in the zoom window, as the view shows it.
  void RedrawZoom();
  TformZoom& Zoom() { return zoom_; }
  // A stroke of the zoom window changed graphic `shown`, whose pixel array
  // was `before`: one edit.
  void ZoomStrokeDone(int shown, Bytes& before);
  // A key pressed in the zoom window that it does not use: the shortcuts of
  // this window's menus work there too.
  bool ZoomOtherKey(const std::string& keys);

  // ---- workbench/overview_window.cpp ----
  void mnuGFXOverviewClick();
  TformOverview& Overview() { return overview_; }
  // Shows the graphics as they are now in the overview (when it was
  // opened): only the cells that changed are drawn again.
  void RefreshOverview();
  // Graphic `graphic` changed or is about to: its cell is drawn again at
  // the next refresh.
  void NoteGraphicChanged(std::size_t graphic);
  // A picture file dropped on a cell of the overview: it is loaded as the
  // load-picture button loads it and replaces that graphic (with the size
  // question); one edit.
  void OverviewPictureDropped(std::size_t graphic, const std::string& path);

  // ---- workbench/usage_window.cpp ----
  void mnuPLTUsageClick();
  TformUsage& Usage() { return usage_; }
  // Shows the palette and the graphics as they are now in the usage window
  // (when it was opened).
  void RefreshUsage();
  // The transparent index while "Use Tranparent Color" is ticked, else -1.
  int UsedTransparentIndex() const;
  void UsageEntryChosen(int entry);
  void UsageGraphicChosen(std::size_t graphic);
  // The window's buttons: ask first, then swap or merge its entries A and B.
  void UsageSwapClick();
  void UsageMergeClick();
  // Swaps palette entries a and b and every visible pixel of index a with
  // b in every graphic: every picture looks as it did; the transparent
  // index goes with its entry. One edit; gives how many graphics changed.
  std::size_t SwapPaletteEntries(std::uint8_t a, std::uint8_t b);
  // Every visible pixel of index `from` takes index `to`; the palette stays.
  std::size_t MergePaletteEntry(std::uint8_t from, std::uint8_t to);

  // ---- workbench/exports.cpp ----
  void mnuPLTExtractClick();
  void mnuGFXExtractClick();
  void ExtractVelmorantClick();
  bool ScriptExportReplacesUsersFile(const std::string& path) const;
  void ExportPaletteBitmap();
  void ExportGraphicBitmap(std::uint32_t index);
  void mnuGFXExtractPngClick();
  // Graphic number index as an 8-bit indexed PNG; a graphic without pixels
  // gives no file.
  void ExportGraphicPng(std::uint32_t index);
  // Graphic number index as the indexed PNG export writes it (none wider
  // than the export allows).
  ui::IndexedPicture IndexedPictureOf(std::uint32_t index) const;
  // The same picture, written to `path`.
  void WriteGraphicPng(std::uint32_t index, const std::string& path);
  // Runs `export_one` for every graphic (true when it wrote a picture) and
  // reports on the status line how many pictures went where.
  void ExportEachGraphic(const std::function<bool(std::uint32_t index)>& export_one);

  // ---- workbench/graphic_clipboard.cpp ----
  void mnuCopyGraphicClick();
  void mnuPasteGraphicClick();
  // ---- theme/theme_commands.cpp ----
  void mnuThemeExportClick();
  void mnuThemeApplyClick();
  // Writes the theme of the loaded script into `folder` (which must exist):
  // Im_ID_<id>.png for each graphic as the PNG export writes it,
  // palette.gpl, and theme.json last. Gives the paths written.
  std::vector<std::string> ExportTheme(const std::string& folder);
  // Applies the theme of `folder`: the palette takes the manifest's entries,
  // each graphic whose ID the theme holds takes its picture. Graphics of
  // another size are replaced when `allow_resize` says so; without it the
  // user is asked once for all. Nothing changes when theme.json or a
  // picture cannot be read (the error goes on). Nothing when another file
  // was opened while a question was shown.
  std::optional<ThemeReport> ApplyTheme(const std::string& folder, std::optional<bool> allow_resize);

  // ---- theme/sheet_commands.cpp ----
  void mnuSheetExportClick();
  void mnuSheetImportClick();
  // Writes every graphic with pixels into one indexed PNG at `png_path` (as
  // the PNG export writes a graphic) and the JSON of their places at
  // `data_path`; `columns` 0 for a sheet near a square. Gives the paths
  // written. Nothing is written when the sheet would be too large.
  std::vector<std::string> ExportSheet(const std::string& png_path, const std::string& data_path, unsigned columns,
                                       unsigned padding);
  // Each frame of the sheet replaces its graphic as a loaded picture would.
  // Frames of another size are taken when `allow_resize` says so; without
  // it the user is asked once for all. Nothing changes when the sheet or its
  // JSON is bad (the error names the file and the frame). Nothing when
  // another file was opened while a question was shown.
  std::optional<SheetReport> ImportSheet(const std::string& png_path, const std::string& data_path,
                                         std::optional<bool> allow_resize);

  // ---- workbench/palette_files.cpp ----
  void mnuPLTSaveFileClick();
  void mnuPLTLoadFileClick();
  // The display palette as a palette file; the format by the extension of
  // `path`, else by `filter_index` of dlgPaletteFile.
  void SavePaletteFile(const std::string& path, int filter_index);
  // Carries the colours of a palette file into the palette (its format by
  // its extension, else by `filter_index` of the save dialog's filters, else
  // by its first bytes when that is 0): each entry whose
  // colour changes is stored as a palette edit stores it; then the
  // transparent entry is taken again and the graphic redrawn. A malformed
  // file changes nothing.
  void LoadPaletteFile(const std::string& path, int filter_index);

  // ---- controls, by the names the handlers use ----
  ui::Image* imgPLT = nullptr;
  ui::PageControl* PageControl1 = nullptr;
  ui::TabSheet* tsGeneral = nullptr;
  ui::GroupBox* GroupBox1 = nullptr;
  ui::Label* lblName = nullptr;
  ui::Label* lblVersion = nullptr;
  ui::Label* lblDate = nullptr;
  ui::Label* lblSize = nullptr;
  ui::GroupBox* GroupBox2 = nullptr;
  ui::Shape* shpCompressed = nullptr;
  ui::Label* Label1 = nullptr;
  ui::GroupBox* GroupBox3 = nullptr;
  ui::Label* lblPLTNumColor = nullptr;
  ui::Label* lblGFXNum = nullptr;
  ui::TabSheet* tsGraphix = nullptr;
  ui::GroupBox* gbGFXInfo = nullptr;
  ui::Label* lblDataSize = nullptr;
  ui::Label* lblUncompressedDataSize = nullptr;
  ui::Label* lblHeight = nullptr;
  ui::Label* lblWidth = nullptr;
  ui::Label* lblOffset = nullptr;
  ui::Label* lblID = nullptr;
  ui::ListBox* ListGraphics = nullptr;
  ui::Panel* PanelGFX = nullptr;
  ui::Image* ImageGFX = nullptr;
  ui::Label* lblIndex = nullptr;
  ui::Button* cmdBefore = nullptr;
  ui::Button* cmdAfter = nullptr;
  ui::Button* cmdGFXReplace = nullptr;
  ui::Shape* shpHide = nullptr;
  ui::Label* lblSameColourInPLT = nullptr;
  ui::CheckBox* chkUseTranColor = nullptr;
  ui::Shape* shpTranColor = nullptr;
  ui::TabSheet* TabSheet1 = nullptr;
  ui::Image* imgImport = nullptr;
  ui::Button* cmdLoadGFX = nullptr;
  ui::StatusBar* StatusBar1 = nullptr;

  ui::MenuItem* mnuFile = nullptr;
  ui::MenuItem* mnuLoadFirmware = nullptr;
  ui::MenuItem* mnuRecentFiles = nullptr;
  std::array<ui::MenuItem*, kMaxRecentFiles> mnuRecentFile{};
  ui::MenuItem* mnuExit = nullptr;
  ui::MenuItem* mnuPalette = nullptr;
  ui::MenuItem* mnuPLTExtract = nullptr;
  ui::MenuItem* mnuPLTReset = nullptr;
  ui::MenuItem* GetfromDirectory1 = nullptr;
  ui::MenuItem* mnuPLTSaveFile = nullptr;
  ui::MenuItem* mnuPLTLoadFile = nullptr;
  ui::MenuItem* mnuChecksharedcolor = nullptr;
  ui::MenuItem* mnuPLTUsage = nullptr;
  ui::MenuItem* mnuPLTEditEntry = nullptr;
  ui::MenuItem* mnuPLTAdjust = nullptr;
  ui::MenuItem* mnuPLTGradient = nullptr;
  ui::MenuItem* mnuGFX = nullptr;
  ui::MenuItem* mnuGFXExtract = nullptr;
  ui::MenuItem* mnuGFXExtractPng = nullptr;
  ui::MenuItem* mnuGFXZoom = nullptr;
  ui::MenuItem* mnuGFXOverview = nullptr;
  ui::MenuItem* mnuDitherNone = nullptr;
  ui::MenuItem* mnuDitherFloydSteinberg = nullptr;
  ui::MenuItem* mnuDitherBayer = nullptr;
  ui::MenuItem* mnuExistingColours = nullptr;
  ui::MenuItem* mnuScript = nullptr;
  ui::MenuItem* mnuScriptCompile = nullptr;
  ui::MenuItem* mnuScriptInsert = nullptr;
  ui::MenuItem* mnuCreateGUIfile = nullptr;
  ui::MenuItem* ExtractVelmorant = nullptr;
  ui::MenuItem* mnuThemeExport = nullptr;
  ui::MenuItem* mnuThemeApply = nullptr;
  ui::MenuItem* mnuSheetExport = nullptr;
  ui::MenuItem* mnuSheetImport = nullptr;
  ui::MenuItem* mnuHelp = nullptr;
  ui::MenuItem* mnuHelpAbout = nullptr;
  ui::MenuItem* mnuEdit = nullptr;
  ui::MenuItem* mnuUndo = nullptr;
  ui::MenuItem* mnuRedo = nullptr;
  ui::MenuItem* mnuCopyGraphic = nullptr;
  ui::MenuItem* mnuPasteGraphic = nullptr;

  ui::FileDialogOptions dlgOpenFirmware;
  ui::FileDialogOptions dlgImgOpen;
  ui::FileDialogOptions dlgPaletteFile;
  ui::FileDialogOptions dlgTheme;
  ui::FileDialogOptions dlgSheet;

 private:
  void BuildControls();
  void BuildMenu();
  void ConnectHandlers();
  void SetStartCaption();
  // The caption names the file whose content the window shows (BaseName);
  // the mark of unsaved edits is put back by ShowEditState.
  void ShowDocumentName();
  // OpenFile once the user agreed to lose unsaved edits.
  void OpenWithoutAsking(const std::string& path, std::optional<FirmwareFile> read);
  // The open command's work; OpenFile reports a failure of it.
  void OpenAndReport(const std::string& path, std::optional<FirmwareFile> read);
  // The list's selected graphic, or -1 when none of the loaded ones is.
  int ShownGraphic() const;
  // The shared-colour guard of the palette editor: may index change?
  bool MayChangeColour(int shown, int index);
  // The selection shown on the grid, in the usage window (its current row
  // `current`) and by the range commands' enabled state.
  void ShowSelection(int current);
  // The status line names the entries selected (several, or none).
  void ReportSelection();
  // The shared-colour guard for a range: with the check on, one question
  // when any of `entries` is used by another graphic than the one shown.
  bool MaySelectionChange(const std::vector<int>& entries);
  // Entry `index` takes the stored form of `colour`; a colour it showed
  // already (`display_before`) keeps `entry_before`. True when it changed.
  bool SetShownColour(int index, ui::Colour colour, std::uint32_t entry_before, ui::Colour display_before);
  // Asks the colour dialog for swatch index's new colour and applies it.
  void ChangeSwatchColour(int index);
  // What a left press on a pixel of colour `pressed` does: edits the first
  // outlined swatch of that colour that may be changed.
  void RecolourPressedColour(int shown, ui::Colour pressed);
  ui::MsgAnswer Ask(ui::MsgKind kind, const std::string& text, ui::MsgButtons buttons);
  // A file dialog titled by its purpose; one that picks a file to work with
  // starts in the work folder, once there is one.
  ui::FileDialogOptions& ForPurpose(ui::FileDialogOptions& dialog, const char* title, bool in_work_folder);
  // The work folder and base name of the outputs, from the file opened.
  void UseFileNames(const std::string& path);
  // Ask for a box whose answer does not matter: false when another script
  // was loaded while it was shown, and the caller must stop.
  bool AskAndStillLoaded(ui::MsgKind kind, const std::string& text, ui::MsgButtons buttons);
  // Where the view's last redraw drew its graphic.
  ui::Rect DrawnRect() const;
  // Fills that with black (unattended: when the view is painted).
  void EraseDrawn();
  // Is graphic `shown` still the one shown, of the script counted `loaded`?
  bool StillShown(int shown, std::uint64_t loaded) const;
  std::string OutputFolder(const std::string& leaf) const;
  // The picture dialog, starting where the last picture came from.
  ui::FileDialogOptions& PictureDialog(const char* title);
  // The theme's pictures read and checked against the loaded graphics,
  // before anything changes; see theme/theme_commands.cpp.
  struct ThemePlan;
  ThemePlan PlanTheme(const std::string& folder, ThemeReport& report) const;
  // The palette takes the theme's stored entries; gives how many changed.
  std::size_t TakeThemePalette(const PaletteEntries& entries);
  // A theme picture that no longer matches its recorded pixels, imported as
  // the load-picture command imports it; the edit tab is left as it was.
  TGFX ImportEditedPicture(const ui::Picture& picture);
  // The sheet's frames cut out and matched with the loaded graphics, before
  // anything changes; see theme/sheet_commands.cpp.
  struct SheetPlan;
  SheetPlan PlanSheet(const std::string& png_path, const std::string& data_path, SheetReport& report) const;
  // The undo history's view of the editor.
  EditSide CaptureSide(int item_index, std::uint32_t current_index) const;
  PaletteSide CapturePalette() const;
  ImportSide CaptureImport() const;
  void ReadSeenState();
  bool RecordChanges(EditStep& step);
  void KeepGraphicBefore(GraphicEdit edit);
  void ApplySide(const EditSide& side);
  void ApplyPalette(const PaletteSide& palette);
  void ApplyImport(const ImportSide& import);
  // `loaded` is the LoadRevision the command started with: a command during
  // which a file was opened records nothing.
  // `reports`: how many texts the status line had shown when the command
  // began; a step keeps the text its command told.
  void CommitStep(EditStep step, std::uint64_t loaded, std::uint64_t reports);
  ContentPrint PrintContent() const;
  bool BackToPickedUp() const;
  // The print of what was opened, when no edit has come since: before the
  // first command, and before a stroke's first pixel (which the stroke
  // changes before its command at the release).
  void TakeOpenedPrint();
  void TakePickedUpGraphics();
  std::size_t ChangeGraphicsUsing(std::uint8_t a, std::uint8_t b, const std::function<bool(TGFX&)>& change);
  // The undo and redo items and the caption's "*" follow the history.
  void ShowEditState();
  // Recovery at start (session/session_commands.cpp).
  enum class RecoveryChoice { Recovered, Discarded, Later };
  RecoveryChoice OfferLeftRun(const LeftRun& run);
  void OfferLeftRuns(const std::vector<LeftRun>& runs);
  void RemoveDeadRunsLater(std::string root, std::vector<std::string> names);
  RecoveryChoice RecoverLeftRun(LeftRunHold& hold, const std::string& folder, OriginalState original);
  void TurnRecoveryOff(const std::string& why);
  void LayRecoveredCopy(const RecoveryCopy& copy, bool over_original);
  void ShowRecentFiles(const std::vector<std::string>& list);
  void ReportRecoveryFailure(const std::string& reason);

  ui::Application& app_;
  EditorState& state_;
  TformAboutBox& about_;
  ui::Form form_;
  TformZoom zoom_;
  TformUsage usage_;
  TformOverview overview_;
  EditHistory history_;
  // The graphics as the file was opened or last compiled, for the
  // overview's marks; taken with the history's print of them.
  std::shared_ptr<const TTGFX> picked_up_graphics_;
  std::uint64_t picked_up_takes_ = 0;
  std::uint64_t status_reports_ = 0;  // texts the status line has shown
  bool unattended_ = false;
  std::string last_picture_folder_;
  // The folder of the file whose content the window shows: the open dialog
  // starts there.
  std::string opened_folder_;
  int grid_focus_ = 0;
  // What the last coding of an imported picture found, for the status line.
  struct ImportIndexing {
    std::optional<int> moved_entry;  // a reordered table: the entry moved to the front
    std::size_t ambiguous = 0;       // merged pixels whose colour several entries hold
    bool kept_indices = false;       // the picture's own indices were taken
  };
  ImportIndexing import_indexing_;
  Dither import_dither_ = Dither::None;
  int last_swatch_ = -1;
  // The palette entries selected, and where a Shift press's range starts.
  std::bitset<256> selection_;
  int selection_anchor_ = -1;
  // Drawn on the grid: a selection made with Shift or Ctrl, or of several
  // entries; not the one entry of a plain press.
  bool selection_marked_ = false;
  // A palette was loaded from the script held now.
  bool palette_open_ = false;
  bool existing_colours_only_ = false;
  // What the unattended window's last redraw of the view would have drawn,
  // until View() paints it; and where View() painted before.
  struct ViewDrawing {
    TGFX graphic;  // without its code
    std::array<std::uint32_t, 256> palette;
    ui::Rect place;  // the graphic's top-left pixel, and its size
    std::intptr_t hidden = -1;
  };
  std::optional<ViewDrawing> unpainted_view_;
  ui::Rect painted_view_;
  // What is kept between runs; see KeepSession.
  ui::Settings* settings_ = nullptr;
  std::optional<RecoveryRun> recovery_;
  std::optional<OriginalFile> original_;  // of the file opened last
  bool recovery_due_ = false;             // a write waits for its time
  std::chrono::steady_clock::time_point last_recovery_write_{};
  bool recovery_failing_ = false;         // reported once, until a write succeeds
};

}  // namespace velmorant
