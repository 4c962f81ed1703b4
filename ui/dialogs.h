#pragma once
#include <optional>
#include <string>

#include "ui/colour.h"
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
  virtual MsgAnswer Message(MsgKind kind, const std::string& text, MsgButtons buttons) = 0;
  // Shows a form modally; runs its OnShow first; returns its modal result.
  virtual int ShowModal(Form& form) = 0;
};

}  // namespace ui
