#pragma once
// Drives the real main window through the headless backend: a test queues
// the answers of the dialogs, acts on the controls, and reads back the
// message boxes, the controls and the editor state.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "app/about_box.h"
#include "app/main_window.h"
#include "core/editor_state.h"
#include "script/chunks.h"
#include "script/colour.h"
#include "ui/application.h"
#include "ui/bitmap.h"
#include "ui/headless/headless_backend.h"

namespace velmorant::testing {

// Runs `body` in a child process and gives back what it reported ("" when
// all was right), with a note when the child died: what the body does to
// its process (limits, faults) cannot touch the rest of the tests.
std::string InChild(const std::function<std::string()>& body);

// What a body run under an address-space limit reported, and the resident
// memory of its child.
struct LimitedRun {
  std::string report;           // the body's, with InChild's note when the child died
  std::uint64_t start_rss = 0;  // bytes resident as the body began
  std::uint64_t peak_rss = 0;   // the child's highest resident bytes; 0 when it died untold
  std::uint64_t PeakAboveStart() const { return peak_rss > start_rss ? peak_rss - start_rss : 0; }
};

// Runs `body` in a child process (as InChild does) whose address space may
// grow no more than `bound` bytes beyond what it holds as the body starts:
// an allocation past that fails there, as on a machine without the memory.
// AddressSanitizer reserves terabytes of address space, so the tests that
// use this skip under it (kAddressSanitizer).
LimitedRun InChildWithin(std::uint64_t bound, const std::function<std::string()>& body);

// A folder under /tmp that is removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  // The folder's path with its trailing "/".
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }
  void Write(const std::string& name, const Bytes& bytes) const;
  Bytes Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

// Pure red, green and blue (a colour keeps blue in its high byte).
constexpr ui::Colour kRed = 0x0000FF;
constexpr ui::Colour kGreen = 0x00FF00;
constexpr ui::Colour kBlue = 0xFF0000;
inline ui::Colour Grey(unsigned v) { return ui::Rgb(v, v, v); }

// A graphic whose pixel (x, y) is pixel(x, y); pad bytes hold `pad`.
TGFX MakeGraphic(std::uint32_t id, std::uint16_t width, std::uint16_t height,
                 const std::function<std::uint8_t(int x, int y)>& pixel, std::uint8_t pad = 0);
// Entries whose display colour is the grey (i, i, i) for index i: 256
// different colours, all opaque.
PaletteEntries GreyPalette();
constexpr PaletteEntry GreyEntry(unsigned y, unsigned alpha = 0xFF) {
  return y | 0x80u << 8 | 0x80u << 16 | alpha << 24;
}
// Greys 0 to top - 1, then grey `top` in every entry from `top` on: the
// first new colour of a picture goes to entry `top`, and the entries from
// there share one colour.
PaletteEntries GreysUpTo(unsigned top);
// A script as the compile command writes it.
Bytes MakeScript(TTGFX graphics, const PaletteEntries& palette, const Bytes& table = {});
// A YTS table chunk with n rows.
Bytes MakeTable(std::uint16_t rows);
// A picture whose row y holds the colours rows[y], left to right.
ui::Bitmap MakePicture(const std::vector<std::vector<ui::Colour>>& rows);
// A firmware image of `size` bytes holding the block of `script` at `offset`.
Bytes MakeFirmware(const Bytes& script, bool compress, std::size_t offset = 0x20000,
                   std::size_t size = 0x100000);

// The main window and what it is built from, on backend B, and a folder for
// the files a test writes.
template <class B>
struct EditorWindow {
  B backend;
  ui::Application app{backend};
  EditorState state;
  TformAboutBox about{state};
  TformVelmorantEditor form{app, state, about};
  TempFolder temp;
};

// Every text its boxes and file dialogs show must have its English
// (ui/message_text.h): a test fails for one that has none.
class EditorTest : public ::testing::Test, protected EditorWindow<ui::HeadlessBackend> {
 protected:
  EditorTest();

  // Chooses the open command and answers its dialog with `path`.
  void Open(const std::string& path);
  // Writes the bytes into the temp folder under `name`, then opens them.
  void OpenBytes(const std::string& name, const Bytes& bytes);
  // Saves the picture as a bitmap file in the temp folder; gives its path.
  std::string WritePicture(const std::string& name, const ui::Bitmap& picture);
  // Presses the load-picture button and answers its dialog with `path`.
  void LoadPicture(const std::string& path);
  // The texts of the message boxes shown since the last call, and clears.
  std::vector<std::string> TakeMessages();
  ui::Colour ViewPixel(int x, int y) { return form.ImageGFX->Canvas().Pixel(x, y); }
};

}  // namespace velmorant::testing
