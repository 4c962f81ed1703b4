#pragma once
#include "core/editor_state.h"
#include "ui/controls.h"

namespace velmorant {

// The about box: a fixed dialog whose version line is set each time it shows.
class TformAboutBox {
 public:
  explicit TformAboutBox(const EditorState& state);
  ui::Form& Form() { return form_; }
  // Sets the version line; draws the logos the first time.
  void FormShow();

  ui::Panel* Panel1 = nullptr;
  ui::Image* ProgramIcon = nullptr;
  ui::Label* ProductName = nullptr;
  ui::Label* Version = nullptr;
  ui::Label* Comments = nullptr;
  ui::Image* Image1 = nullptr;
  ui::Button* OKButton = nullptr;

 private:
  void DrawLogos();

  const EditorState& state_;
  ui::Form form_;
};

}  // namespace velmorant
