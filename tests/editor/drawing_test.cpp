// Drawing in the zoom window, driven through the headless backend: each tool
// with the mouse and keys gives exactly the expected pixels, a stroke is one
// undo step made at its release, Escape takes it back, only the changed
// rectangle is painted while it goes, and the clipboard carries the graphic
// out and back.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "script/colour.h"
#include "core/text.h"
#include "script/chunks.h"
#include "ui/png_file.h"
#include "workbench/zoom_window.h"

namespace velmorant::testing {
namespace {

// The colour an entry shows once `asked` is stored in it.
ui::Colour Shown(ui::Colour asked) { return ShownColourFor(asked, 0xFF000000); }

// None of the sample rows holds this index, so a pad byte that gets drawn over, or a pixel read
// from the padding, shows up in the comparisons.
constexpr std::uint8_t kPad = 99;
constexpr int kScale = 8;  // the zoom window's start

// The two functions are inverses for the indices 0 to 9. Since 0 and 7 come back as '.' and '#',
// expected rows must be written with those and not with the digits '0' and '7'.
std::uint8_t IndexOfChar(char c) { return c == '.' ? 0 : c == '#' ? 7 : static_cast<std::uint8_t>(c - '0'); }
char CharOfIndex(std::uint8_t i) { return i == 0 ? '.' : i == 7 ? '#' : static_cast<char>('0' + i); }

// Graphic 0, 6 x 3 with 2 pad bytes a row ('.' 0, the transparent index;
// '#' 7, the index the left button draws with in these tests).
const std::vector<std::string> kStart{"112211", "1.2..1", "112211"};

// The first row sets the width, so `rows` must not be empty and no row may be shorter than the
// first: the callback reads rows[y][x] unchecked.
TGFX FromRows(std::uint32_t id, const std::vector<std::string>& rows) {
  return MakeGraphic(id, static_cast<std::uint16_t>(rows[0].size()), static_cast<std::uint16_t>(rows.size()),
                     [&](int x, int y) { return IndexOfChar(rows[y][x]); }, kPad);
}

// A recording peer: the parts of a canvas repainted, and the notices seen.
struct Recorder : ui::Peer {
  // Recording begins with construction, so a test decides by where it declares the recorder which
  // notices it leaves out. The destructor detaches again, or the control would keep a pointer to a
  // dead object.
  explicit Recorder(ui::Control& c) : control(c) { control.AttachPeer(this); }
  ~Recorder() override { control.AttachPeer(nullptr); }
  void Changed(ui::Property what) override {
    // The changed part is read while the notice is being delivered, which gives one entry for each
    // Canvas notice; other properties are ignored.
    if (what == ui::Property::Canvas) parts.push_back(control.ChangedPart());
  }
  ui::Control& control;
  std::vector<std::optional<ui::Rect>> parts;
};

// Turns spots given in graphic pixels into mouse events on the zoom canvas and reads the result
// back from the editor's state. A test that compares with start_pixels or draws with index 7 must
// call OpenSample first, which sets up both.
class DrawingTest : public EditorTest {
 protected:
  // Entry 0 is transparent; entry 2 is no grey of its own index, so that the
  // palette is no grey ramp (which Qt's PNG writer would store as grey).
  static PaletteEntries Palette() {
    PaletteEntries palette = GreyPalette();
    palette[0] = GreyEntry(0, 0);
    // The clipboard tests lean on this entry too: a copied picture must show Grey(200) at index 2,
    // and a pasted Grey(200) pixel must come back as index 2.
    palette[2] = GreyEntry(200);
    return palette;
  }
  // Extra graphics go behind the sample, so the sample stays at index 0, where Rows and the tests
  // look for it. The function returns void because ASSERT_EQ needs that.
  void OpenSample(const TTGFX& extra = {}) {
    TTGFX graphics{FromRows(1, kStart)};
    graphics.insert(graphics.end(), extra.begin(), extra.end());
    OpenBytes("d.GUI", MakeScript(graphics, Palette()));
    backend.Choose(*form.mnuGFXZoom);
    backend.MouseDown(*zoom().imgPalette, ui::kLeft, 7 * kStripCell + 1, 1);  // the first index: 7
    ASSERT_EQ(zoom().FirstIndex(), 7);
    TakeMessages();  // what the open said
    // Taken last, as the state that undo, Escape and the "*" are measured against. It holds the
    // pad bytes as well: 3 rows of 8 bytes.
    start_pixels = state.Graphics[0].Pixels;
  }
  TformZoom& zoom() { return form.Zoom(); }
  ui::ScrollCanvas& canvas() { return *zoom().imgZoom; }
  // The centre of a zoomed pixel: 2 gives 20, in the middle of 16 to 23. Negative spots work too,
  // -3 giving -20, which lies outside the canvas. It holds only while the window keeps its
  // starting scale.
  static int At(int v) { return v * kScale + kScale / 2; }
  // The backend takes the shift state before the position for a press or release, but after it for
  // a move.
  void Press(PixelSpot s, ui::ShiftState shift) { backend.MouseDown(canvas(), shift, At(s.x), At(s.y)); }
  void Move(PixelSpot s, ui::ShiftState shift) { backend.MouseMove(canvas(), At(s.x), At(s.y), shift); }
  void Release(PixelSpot s, ui::ShiftState shift) { backend.MouseUp(canvas(), shift, At(s.x), At(s.y)); }
  // Press at the first spot, move through the others, release at the last.
  void Drag(const std::vector<PixelSpot>& path, ui::ShiftState button, ui::ShiftState modifiers = 0) {
    // The path needs at least one spot. With exactly one, the loop sends no move and the drag is a
    // plain click. The modifiers stay held from press to release.
    Press(path.front(), button | modifiers);
    for (std::size_t i = 1; i < path.size(); ++i) Move(path[i], button | modifiers);
    Release(path.back(), button | modifiers);
  }
  // Steps from row to row by Width + RowPad but copies only Width pixels, so padding never appears
  // here; tests that care about it compare Pixels directly.
  std::vector<std::string> Rows() const {
    const TGFX& g = state.Graphics[0];
    std::vector<std::string> rows(g.Height, std::string(g.Width, '?'));
    for (int y = 0; y < g.Height; ++y)
      for (int x = 0; x < g.Width; ++x) rows[y][x] = CharOfIndex(g.Pixels[y * (g.Width + g.RowPad) + x]);
    return rows;
  }
  bool Marked() { return form.Form().Caption().front() == '*'; }

  Bytes start_pixels;
};

// One drag with one tool. The spots are graphic pixels and may lie outside the graphic; `expected`
// is the whole picture afterwards, so a stray pixel fails the case as surely as a missing one.
struct GestureCase {
  // Used unchanged as the suffix of the test's name, so it must be unique and made of letters,
  // digits or underscores.
  const char* name;
  const char* key;
  std::vector<PixelSpot> path;
  ui::ShiftState button;
  ui::ShiftState modifiers;
  std::vector<std::string> expected;
};

// In the line case the first preview, to (2, 2), covers (1, 1) and (2, 2); both must hold their
// old values once the line ends at (5, 2). In the fill cases a click on (3, 1) reaches (4, 1) but
// not (1, 1), which the 2 between them cuts off, unless Shift replaces the index everywhere. The
// pencil's fast move has no event between columns 0 and 5, yet the whole row must be drawn.
const GestureCase kGestures[] = {
    {"PencilJoinsAFastMove", "B", {{0, 1}, {5, 1}}, ui::kLeft, 0, {"112211", "######", "112211"}},
    {"PencilRightButtonErases", "B", {{3, 0}, {3, 2}}, ui::kRight, 0, {"112.11", "1.2..1", "112.11"}},
    {"PencilAcrossTheEdges", "B", {{4, -3}, {4, 5}}, ui::kLeft, 0, {"1122#1", "1.2.#1", "1122#1"}},
    {"LineShowsOnlyItsLastPreview", "L", {{0, 0}, {2, 2}, {5, 2}}, ui::kLeft, 0, {"##2211", "1.##.1", "1122##"}},
    {"RectangleOutline", "U", {{1, 0}, {3, 1}, {4, 2}}, ui::kLeft, 0, {"1####1", "1#2.#1", "1####1"}},
    {"RectangleFilledWithShift", "U", {{4, 2}, {1, 0}}, ui::kLeft, ui::kShift, {"1####1", "1####1", "1####1"}},
    {"FillStopsAtItsBorder", "G", {{3, 1}}, ui::kLeft, 0, {"112211", "1.2##1", "112211"}},
    {"FillWithShiftReplacesTheIndexEverywhere", "G", {{3, 1}}, ui::kLeft, ui::kShift,
     {"112211", "1#2##1", "112211"}},
    {"FillRightButtonErases", "G", {{2, 0}}, ui::kRight, 0, {"11..11", "1....1", "11..11"}},
};

class GestureTest : public DrawingTest, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(GestureTest, GivesThePixelsAsOneStepThatUndoAndRedoRestoreByteForByte) {
  const GestureCase& c = GetParam();
  OpenSample();
  // The key must come before the drag, since the window opens on another tool.
  ASSERT_TRUE(backend.PressKey(zoom().Form(), c.key));
  Drag(c.path, c.button, c.modifiers);
  EXPECT_EQ(Rows(), c.expected);
  const Bytes after = state.Graphics[0].Pixels;
  // A row takes 8 bytes, 6 pixels and 2 of padding, so offset 6 is the first pad byte.
  for (int y = 0; y < 3; ++y) EXPECT_EQ(after[y * 8 + 6], kPad) << y;
  EXPECT_EQ(form.History().Count(), 1u);
  EXPECT_TRUE(Marked());
  std::size_t changed = 0;
  // Counts bytes that differ, not pixels written. The right-button pencil case writes three
  // pixels, but (3, 1) was already '.', so the status text must say 2.
  for (std::size_t i = 0; i < after.size(); ++i) changed += after[i] != start_pixels[i];
  const std::string told = std::string(ToolCaption(zoom().Tool())) + ": " + std::to_string(changed) + " pixels of graphic 1 changed";
  EXPECT_EQ(form.StatusBar1->Text(), told);

  backend.PressKey(zoom().Form(), "Ctrl+Z");  // the main window's shortcut, from the zoom window
  EXPECT_EQ(state.Graphics[0].Pixels, start_pixels);
  // Undoing the only step brings back the opened state, so the "*" must go as well; the redo below
  // sets it again.
  EXPECT_FALSE(Marked());
  EXPECT_EQ(form.StatusBar1->Text(), "Undone: " + told);
  backend.PressShortcut(form.Form(), "Ctrl+Y");
  EXPECT_EQ(state.Graphics[0].Pixels, after);
  EXPECT_TRUE(Marked());
  EXPECT_EQ(form.StatusBar1->Text(), "Redone: " + told);
  EXPECT_TRUE(backend.ErrorBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Tools, GestureTest, ::testing::ValuesIn(kGestures),
                         [](const ::testing::TestParamInfo<GestureCase>& info) { return info.param.name; });

TEST_F(DrawingTest, TheWindowOpensOnRecolourWithTheTransparentIndexOnTheRightButton) {
  // Opened without OpenSample, which would pick index 7 and hide the default being tested.
  OpenBytes("d.GUI", MakeScript({FromRows(1, kStart)}, Palette()));
  EXPECT_EQ(zoom().Tool(), DrawingTool::Recolour);
  EXPECT_TRUE(zoom().cmdTools[0]->Down());
  EXPECT_EQ(zoom().SecondIndex(), 0);
  EXPECT_EQ(zoom().FirstIndex(), 1);
  EXPECT_EQ(zoom().lblSecond->Caption(), "0");
  PaletteEntries palette = Palette();
  // Entry 0 is now opaque and entry 11 transparent, so the right button must follow to 11 and the
  // left one gets 0. This shows that neither default is a fixed number.
  palette[0] = GreyEntry(0);
  palette[11] = GreyEntry(11, 0);
  OpenBytes("e.GUI", MakeScript({FromRows(1, kStart)}, palette));
  EXPECT_EQ(zoom().SecondIndex(), 11);
  EXPECT_EQ(zoom().FirstIndex(), 0);
  EXPECT_EQ(zoom().shpSecond->BrushColour(), Grey(11));
}

TEST_F(DrawingTest, KeysButtonsAndTheStripChooseToolsAndIndices) {
  OpenSample();
  const struct {
    const char* key;
    DrawingTool tool;
  } keys[] = {{"B", DrawingTool::Pencil},    {"L", DrawingTool::Line}, {"U", DrawingTool::Rectangle},
              {"G", DrawingTool::Fill},      {"I", DrawingTool::Eyedropper}, {"R", DrawingTool::Recolour}};
  for (const auto& k : keys) {
    EXPECT_TRUE(backend.PressKey(zoom().Form(), k.key)) << k.key;
    EXPECT_EQ(zoom().Tool(), k.tool) << k.key;
    // Exactly one button may be down after each key. The check also ties the order of cmdTools to
    // that of kTools.
    for (std::size_t i = 0; i < kTools.size(); ++i) EXPECT_EQ(zoom().cmdTools[i]->Down(), kTools[i].tool == k.tool);
  }
  backend.Click(*zoom().cmdTools[1]);
  EXPECT_EQ(zoom().Tool(), DrawingTool::Pencil);
  // A key without a meaning here must be reported as not handled.
  EXPECT_FALSE(backend.PressKey(zoom().Form(), "X"));
  EXPECT_FALSE(backend.PressKey(zoom().Form(), "Esc"));  // no stroke to cancel

  backend.PressKey(zoom().Form(), "]");
  EXPECT_EQ(zoom().FirstIndex(), 8);
  EXPECT_EQ(zoom().lblFirst->Caption(), "8");
  EXPECT_EQ(zoom().shpFirst->BrushColour(), Grey(8));
  // The strip's corner is index 0, the lowest, so the next step down has to wrap.
  backend.MouseDown(*zoom().imgPalette, ui::kLeft, 0, 0);
  backend.PressKey(zoom().Form(), "[");
  EXPECT_EQ(zoom().FirstIndex(), 255);  // steps round
  backend.MouseDown(*zoom().imgPalette, ui::kRight, 3 * kStripCell, 1 * kStripCell + 4);  // 32 + 3
  EXPECT_EQ(zoom().SecondIndex(), 35);
  // The right button changes only the second index; the first keeps the 255 from the wrap.
  EXPECT_EQ(zoom().FirstIndex(), 255);
  EXPECT_EQ(form.History().Count(), 0u);
}

TEST_F(DrawingTest, EyedropperAndAltPickWithoutDrawing) {
  OpenSample();
  backend.PressKey(zoom().Form(), "I");
  Drag({{0, 0}}, ui::kRight);
  EXPECT_EQ(zoom().SecondIndex(), 1);
  // Alt or Ctrl held (a window manager may take Alt): the pencil picks as
  // long as the button is down.
  for (const ui::ShiftState key : {ui::kAlt, ui::kCtrl}) {
    backend.PressKey(zoom().Form(), "B");
    // Each round starts from 7 again. Otherwise the second would begin with the 2 picked in the
    // first, and a move that picked nothing could go unnoticed.
    backend.MouseDown(*zoom().imgPalette, ui::kLeft, 7 * kStripCell + 1, 1);
    Press({1, 1}, ui::kLeft | key);
    EXPECT_EQ(zoom().FirstIndex(), 0);
    Move({2, 1}, ui::kLeft | key);
    EXPECT_EQ(zoom().FirstIndex(), 2);
    Release({2, 1}, ui::kLeft | key);
  }
  EXPECT_EQ(state.Graphics[0].Pixels, start_pixels);
  // Checks the buttons 1 to 4; button 0, Recolour, is left out.
  for (std::size_t i = 1; i < 5; ++i) EXPECT_NE(zoom().cmdTools[i]->Hint().find("Ctrl+click"), std::string::npos);
  EXPECT_EQ(form.History().Count(), 0u);
  EXPECT_FALSE(Marked());
}

TEST_F(DrawingTest, EscapeDuringAStrokeLeavesNothingChanged) {
  OpenSample();
  for (const char* key : {"B", "L", "U"}) {
    backend.PressKey(zoom().Form(), key);
    Press({0, 0}, ui::kLeft);
    Move({5, 2}, ui::kLeft);
    // Without this check a tool that drew nothing at all would pass the rest of the loop.
    ASSERT_NE(state.Graphics[0].Pixels, start_pixels) << key;
    EXPECT_TRUE(backend.PressKey(zoom().Form(), "Esc"));
    EXPECT_EQ(state.Graphics[0].Pixels, start_pixels) << key;
    // Pixel (5, 2) is 1 in the sample. Both windows must show it again at once, not just the
    // stored pixels.
    EXPECT_EQ(canvas().Canvas().Pixel(At(5), At(2)), Grey(1)) << key;
    EXPECT_EQ(ViewPixel(state.DrawnLeft + 1 + 5, state.DrawnTop + 1 + 2), Grey(1)) << key;
    // The button is still down after Escape, so the moves and the release that follow must not
    // take the stroke up again.
    Move({3, 1}, ui::kLeft);
    Release({3, 1}, ui::kLeft);
    EXPECT_EQ(state.Graphics[0].Pixels, start_pixels) << key;
  }
  EXPECT_EQ(form.History().Count(), 0u);
  EXPECT_FALSE(Marked());
}

TEST_F(DrawingTest, DrawingThePixelsBackClearsTheMark) {
  OpenSample();
  backend.PressKey(zoom().Form(), "B");
  Drag({{0, 0}, {2, 0}}, ui::kLeft);
  ASSERT_TRUE(Marked());
  // The stroke covered 1, 1, 2 with 7. Two more strokes put these indices back, so the mark has to
  // follow the pixels and not the number of steps, which is 3 by the end.
  backend.MouseDown(*zoom().imgPalette, ui::kLeft, 1 * kStripCell, 0);  // index 1
  Drag({{0, 0}, {1, 0}}, ui::kLeft);
  backend.MouseDown(*zoom().imgPalette, ui::kLeft, 2 * kStripCell, 0);  // index 2
  Drag({{2, 0}}, ui::kLeft);
  EXPECT_EQ(state.Graphics[0].Pixels, start_pixels);
  EXPECT_FALSE(Marked());
  EXPECT_EQ(form.History().Count(), 3u);
}

TEST_F(DrawingTest, AStrokeThatChangesNothingIsNoStep) {
  OpenSample();
  backend.PressKey(zoom().Form(), "B");
  backend.MouseDown(*zoom().imgPalette, ui::kLeft, 1 * kStripCell, 0);  // index 1
  Drag({{0, 0}, {1, 0}}, ui::kLeft);
  EXPECT_EQ(form.History().Count(), 0u);
  EXPECT_FALSE(Marked());
}

// While the mouse moves only the changed pixels are painted, in both
// windows; the "*" and the block budget wait for the release.
TEST_F(DrawingTest, MovesRepaintTheChangedRectangleAndTheReleaseMarksAndCountsOnce) {
  OpenSample();
  backend.PressKey(zoom().Form(), "B");
  const std::string budget = form.StatusBar1->RightText();
  // Pressed before the recorders exist, so that `parts` holds only what the move paints.
  Press({0, 1}, ui::kLeft);
  Recorder zoomed(canvas());
  Recorder view(*form.ImageGFX);
  Move({2, 1}, ui::kLeft);
  // One notice covering columns 0 to 2 of row 1: it starts at y = 8 and is 3 * 8 + 1 = 25 wide and
  // 9 high. The main window shows the same pixels unscaled, as 3 x 1.
  EXPECT_EQ(zoomed.parts, (std::vector<std::optional<ui::Rect>>{ui::Rect{0, 8, 3 * kScale + 1, kScale + 1}}));
  const int left = state.DrawnLeft + 1, top = state.DrawnTop + 1;
  EXPECT_EQ(view.parts, (std::vector<std::optional<ui::Rect>>{ui::Rect{left, top + 1, 3, 1}}));
  EXPECT_EQ(canvas().Canvas().Pixel(At(2), At(1)), Grey(7));
  EXPECT_EQ(ViewPixel(left + 2, top + 1), Grey(7));
  EXPECT_FALSE(Marked());
  EXPECT_EQ(form.StatusBar1->RightText(), budget);
  Move({5, 1}, ui::kLeft);
  EXPECT_EQ(form.StatusBar1->RightText(), budget);
  Release({5, 1}, ui::kLeft);
  EXPECT_TRUE(Marked());
  EXPECT_NE(form.StatusBar1->RightText(), budget);  // the row's code grew
  EXPECT_EQ(form.StatusBar1->RightText(), "Block: " + WithThousands(form.Budget()->block_bytes) + " / 65,536 bytes");
}

TEST_F(DrawingTest, AStepKeepsOnlyTheDrawnGraphic) {
  OpenSample({MakeGraphic(2, 400, 300, [](int x, int y) { return std::uint8_t((x * y) % 251); })});
  backend.PressKey(zoom().Form(), "B");
  Drag({{0, 0}, {5, 2}}, ui::kLeft);
  ASSERT_EQ(form.History().Count(), 1u);
  // The second graphic alone has 120,000 pixels, so a step that copied every graphic could not
  // stay below this.
  EXPECT_LT(form.History().MemoryBytes(), 400u * 300u);
}

TEST_F(DrawingTest, CompileBuildsTheBlockFromTheDrawnPixels) {
  OpenSample();
  backend.PressKey(zoom().Form(), "U");
  Drag({{1, 0}, {4, 2}}, ui::kLeft, ui::kShift);
  // Queued first, because the question comes up while Choose is running.
  backend.QueueAnswer(ui::MsgAnswer::No);  // not compressed
  backend.Choose(*form.mnuScriptCompile);
  const std::vector<ReadGraphic> read = ReadGraphics(state.CompiledScript);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_TRUE(read[0].DecodedOk());
  EXPECT_EQ(read[0].graphic.Pixels, state.Graphics[0].Pixels);
  // Row 1, column 2 was 2 before the filled rectangle, which proves that the block holds the drawn
  // pixels and not the opened ones.
  EXPECT_EQ(read[0].graphic.Pixels[8 + 2], 7);
  EXPECT_FALSE(Marked());
}

// ---- the clipboard ----

TEST_F(DrawingTest, CopyPutsTheIndexedPngOfTheExportOnTheClipboard) {
  OpenSample();
  EXPECT_TRUE(backend.PressKey(zoom().Form(), "Ctrl+C"));
  const std::optional<Bytes>& png = backend.GetClipboard().Png();
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(*png, ui::EncodeIndexedPng(form.IndexedPictureOf(0)));
  const ui::Picture picture = ui::PictureFromPng(*png);
  ASSERT_EQ(picture.colour_table.size(), 256u);
  EXPECT_EQ(picture.colour_table[2], Grey(200));
  // The picture has no row padding, so the expected list is the 18 pixels alone, row after row.
  std::vector<std::uint8_t> indices;
  for (const std::string& row : kStart)
    for (char c : row) indices.push_back(IndexOfChar(c));
  EXPECT_EQ(picture.indices, indices);
  EXPECT_EQ(picture.alpha[6 + 1], 0);  // pixel (1, 1) holds the transparent index
  EXPECT_EQ(form.StatusBar1->Text(), "Copied graphic 1 (6 \u00D7 3) to the clipboard");
}

TEST_F(DrawingTest, PastingTheCopiedGraphicBringsItsIndicesBackInOneStep) {
  OpenSample();
  backend.Choose(*form.mnuCopyGraphic);
  backend.PressKey(zoom().Form(), "G");
  Drag({{0, 0}}, ui::kLeft, ui::kShift);  // every 1 becomes 7
  const Bytes drawn = state.Graphics[0].Pixels;
  ASSERT_NE(drawn, start_pixels);
  EXPECT_TRUE(backend.PressKey(zoom().Form(), "Ctrl+V"));
  EXPECT_EQ(state.Graphics[0].Pixels, start_pixels);  // pad bytes too
  EXPECT_TRUE(TakeMessages().empty());
  // The fill and the paste; copying adds no step. The undo below therefore takes back the paste
  // alone.
  EXPECT_EQ(form.History().Count(), 2u);
  backend.Choose(*form.mnuUndo);
  EXPECT_EQ(state.Graphics[0].Pixels, drawn);
}

TEST_F(DrawingTest, APastedPictureOfColoursIsMergedAndAnotherSizeAsked) {
  OpenSample();
  // Grey(7) and Grey(200) are already in the palette, at 7 and 2, while red is not and needs an
  // entry of its own.
  backend.GetClipboard().SetPicture({ui::PictureKind::Bitmap, MakePicture({{Grey(7), Grey(200)}, {kRed, Grey(7)}})});
  backend.QueueAnswer(ui::MsgAnswer::Yes);
  backend.Choose(*form.mnuPasteGraphic);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"The graphics has not the same size! Do you want to continue?"});
  const TGFX& g = state.Graphics[0];
  ASSERT_EQ(g.Width, 2);
  const std::uint8_t red = static_cast<std::uint8_t>(form.PaletteIndexOf(kRed));
  // Compared through Shown, because an entry may not show exactly the colour that was asked for.
  EXPECT_EQ(state.DisplayPalette[red], Shown(kRed));  // merged into the palette
  // The new rows are 2 pixels and 2 zero pad bytes, 4 bytes each; the old padding of 99 is gone.
  EXPECT_EQ(g.Pixels, (Bytes{7, 2, 0, 0, red, 7, 0, 0}));
  EXPECT_EQ(form.History().Count(), 1u);
}

TEST_F(DrawingTest, AClipboardWithoutAPictureChangesNothingAndSaysSo) {
  OpenSample();
  backend.GetClipboard().SetNoPicture();
  // A copy, so that a colour merged by mistake would be noticed.
  const auto palette = state.DisplayPalette;
  backend.Choose(*form.mnuPasteGraphic);
  EXPECT_EQ(form.StatusBar1->Text(), "The clipboard holds no picture: nothing was pasted");
  EXPECT_EQ(state.Graphics[0].Pixels, start_pixels);
  EXPECT_EQ(state.DisplayPalette, palette);
  EXPECT_EQ(form.History().Count(), 0u);
  EXPECT_FALSE(Marked());
  EXPECT_TRUE(TakeMessages().empty());
}

}  // namespace
}  // namespace velmorant::testing
