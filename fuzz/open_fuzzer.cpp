// The whole open command on a file holding the input: block search, header,
// inflate, parse, decode and the first redraw, through the headless window.
// The window is made once (making it costs four times an open) and each
// input is opened on what the one before left, as a user opening files one
// after another would.
#include <algorithm>

#include "app/about_box.h"
#include "app/main_window.h"
#include "core/editor_state.h"
#include "fuzz/fuzz_input.h"
#include "ui/application.h"
#include "ui/headless/headless_backend.h"

using namespace velmorant;

namespace {

struct Editor {
  ui::HeadlessBackend backend;
  ui::Application app{backend};
  EditorState state;
  TformAboutBox about{state};
  TformVelmorantEditor form{app, state, about};

  Editor() { app.SetTitle(kApplicationTitle); }
};

// What the editor promises whatever the file held.
void CheckState(const EditorState& state) {
  fuzz::Require(state.GraphicCount <= state.Graphics.size(), "more graphics counted than held");
  fuzz::Require(state.GraphicCount <= kMaxGraphics, "more graphics than the limit");
  std::size_t code = 0;
  for (const TGFX& g : state.Graphics) {
    fuzz::Require(g.Pixels.size() <= g.PixelSize, "pixels beyond PixelSize");
    code += g.Encoded.size();
  }
  // Graphics kept from an earlier file (when the new one had none) came
  // from another script.
  if (state.GraphicCount == state.Graphics.size())
    fuzz::Require(code <= state.Script.size(), "codes outgrow the script");
  fuzz::Require(state.Script.size() <= (std::size_t{64} << 20), "script beyond its bound");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("firmware.bin", data, size);
  static Editor* const editor = new Editor;
  editor->backend.QueueFile(path);
  editor->backend.Choose(*editor->form.mnuLoadFirmware);
  CheckState(editor->state);
  editor->backend.ClearLogs();
  return 0;
}
