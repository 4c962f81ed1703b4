#pragma once
#include <optional>
#include <string>
#include <vector>

#include "ui/colour.h"
#include "ui/colour_adjust.h"
#include "ui/entry_editor.h"

namespace ui {

// An open-file dialog's settings. The filter is "caption|patterns|caption|
// patterns..."; patterns are separated by ";". filter_index counts from 1.
struct FileDialogOptions {
  std::string filter;
  int filter_index = 1;
  std::string default_ext;
  bool picture_preview = false;
  // A save dialog: any new or existing name may be given. When the name has
  // no extension, the chosen filter's first pattern gives it one.
  bool save = false;
  // What the dialog is for, as its title; empty gives the toolkit's own.
  std::string title;
  // Where it starts; empty leaves that to the backend (the folder of the
  // last file chosen).
  std::string initial_folder;
  // A save dialog's name to start with, without extension: it shows with
  // the chosen filter's, and follows when another filter is chosen.
  std::string suggested_name;
};

// A file chosen in a dialog, and the filter entry (from 1) chosen with it.
struct FileChoice {
  std::string path;
  int filter_index = 1;
};

enum class MsgKind { Information, Warning, Error, Confirmation, Plain };
// YesNoDefaultNo: a question whose Yes throws work away, so that Enter keeps it.
// RecoverDiscardLater: what to do with the copy of a run that died; Enter
// recovers, Escape and the close button answer Later.
enum class MsgButtons { Yes, YesNo, YesNoDefaultNo, Ok, RecoverDiscardLater };
inline bool AsksYesOrNo(MsgButtons buttons) {
  return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoDefaultNo;
}
enum class MsgAnswer { Yes, No, Ok, Closed, Recover, Discard, Later };
// The captions of the RecoverDiscardLater buttons.
inline constexpr const char* kRecoverButton = "Recover";
inline constexpr const char* kDiscardButton = "Discard";
inline constexpr const char* kLaterButton = "Later";

// One copy in the question about several runs that died, newest first.
struct RecoveryRow {
  std::string file;  // the file's name
  std::string time;  // "14:32", or "2026-12-15 14:32" for another day
  std::string note;  // "the file is gone", "the file has changed", or empty
  bool operator==(const RecoveryRow&) const = default;
};
// The captions of that question: its columns and its buttons for all rows.
inline constexpr const char* kRecoveryFileColumn = "File";
inline constexpr const char* kRecoveryTimeColumn = "Saved";
inline constexpr const char* kRecoveryChoiceColumn = "Do";
inline constexpr const char* kRecoveryNoteColumn = "Note";
inline constexpr const char* kOkButton = "OK";
inline constexpr const char* kDiscardAllButton = "Discard all";
inline constexpr const char* kLaterAllButton = "Later for all";

class Form;

// Every question the program asks the user.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The chosen path, or nothing when cancelled.
  virtual std::optional<std::string> OpenFile(const FileDialogOptions& options) = 0;
  // The same dialog (or a save dialog), telling also which filter was chosen.
  virtual std::optional<FileChoice> ChooseFile(const FileDialogOptions& options) = 0;
  // The chosen colour, or nothing when cancelled.
  virtual std::optional<Colour> ChooseColour(Colour initial, bool full_open) = 0;
  // The entry editor of one palette entry: the entry on OK, nothing on
  // Cancel or Escape. It previews each change through the request.
  virtual std::optional<std::uint32_t> EditEntry(const EntryEditorRequest& request) = 0;
  // "Adjust colours" for the palette entries selected: the values on OK,
  // nothing on Cancel or Escape. It previews each change through the request.
  virtual std::optional<ColourAdjustValues> AdjustColours(const ColourAdjustRequest& request) = 0;
  virtual MsgAnswer Message(MsgKind kind, const std::string& text, MsgButtons buttons) = 0;
  // Asks once what to do with each of several recovery copies: one answer
  // a row, Recover, Discard or Later, and at most one row Recover (one
  // document is edited at a time). It starts with the first row Recover and
  // the others Later; Escape and the close button answer Later for all.
  virtual std::vector<MsgAnswer> AskRecoveries(const std::string& text, const std::vector<RecoveryRow>& rows) = 0;
  // Shows a form modally; runs its OnShow first; returns its modal result.
  virtual int ShowModal(Form& form) = 0;
};

}  // namespace ui
