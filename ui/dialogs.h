#pragma once
#include <optional>
#include <string>

#include "ui/colour.h"

namespace ui {

// An open-file dialog's settings. The filter is "caption|patterns|caption|
// patterns..."; patterns are separated by ";". filter_index counts from 1.
struct FileDialogOptions {
  std::string filter;
  int filter_index = 1;
  std::string default_ext;
  bool picture_preview = false;
};

enum class MsgKind { Information, Warning, Error, Confirmation, Plain };
enum class MsgButtons { Yes, YesNo, Ok };
enum class MsgAnswer { Yes, No, Ok, Closed };

class Form;

// Every question the program asks the user.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The chosen path, or nothing when cancelled.
  virtual std::optional<std::string> OpenFile(const FileDialogOptions& options) = 0;
  // The chosen colour, or nothing when cancelled.
  virtual std::optional<Colour> ChooseColour(Colour initial, bool full_open) = 0;
  virtual MsgAnswer Message(MsgKind kind, const std::string& text, MsgButtons buttons) = 0;
  // Shows a form modally; runs its OnShow first; returns its modal result.
  virtual int ShowModal(Form& form) = 0;
};

}  // namespace ui
