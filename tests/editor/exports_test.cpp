// Exports: the palette picture and its free file name, one picture per
// graphic, the loaded script, the folder layout and write failures.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "editor_fixture.h"
#include "script/colour.h"
#include "ui/message_text.h"

namespace velmorant::testing {
namespace {

// The colour an entry shows once `asked` is stored in it.
ui::Colour Shown(ui::Colour asked) { return ShownColourFor(asked, 0xFF000000); }

std::uint32_t LE(const Bytes& b, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<std::size_t>(i)];
  return v;
}

// Reads an uncompressed 24- or 32-bit bitmap file, rows either way up.
ui::Bitmap ReadBmp(const Bytes& file) {
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') {
    ADD_FAILURE() << "not a bitmap file";
    return {};
  }
  const std::uint32_t pixels_at = LE(file, 10, 4);
  const auto width = static_cast<std::int32_t>(LE(file, 18, 4));
  const auto height = static_cast<std::int32_t>(LE(file, 22, 4));
  const std::uint32_t bits = LE(file, 28, 2);
  if (LE(file, 30, 4) != 0 || (bits != 24 && bits != 32) || width < 0) {
    ADD_FAILURE() << "bitmap variant not read here: " << bits << " bits";
    return {};
  }
  const std::size_t rows = static_cast<std::size_t>(height < 0 ? -std::int64_t{height} : height);
  const std::size_t row_size = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  if (file.size() < pixels_at + row_size * rows) {
    ADD_FAILURE() << "bitmap file cut short";
    return {};
  }
  ui::Bitmap picture(width, static_cast<int>(rows));
  for (std::size_t r = 0; r < rows; ++r) {
    const std::size_t y = height > 0 ? rows - 1 - r : r;
    for (std::int32_t x = 0; x < width; ++x) {
      const std::size_t at = pixels_at + r * row_size + static_cast<std::size_t>(x) * (bits / 8);
      picture.SetPixel(x, static_cast<int>(y), ui::Rgb(file[at + 2], file[at + 1], file[at]));
    }
  }
  return picture;
}

// Every file below the folder, by its path relative to it.
std::set<std::string> FilesBelow(const std::string& folder) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.insert(std::filesystem::relative(entry.path(), folder).string());
  return files;
}

// Entry 0 is not black, so that a cell can be told from the black gaps.
PaletteEntries ExportPalette() {
  PaletteEntries palette = GreyPalette();
  palette[0] = 0xFFF05A51;  // display 0x000F10EB
  return palette;
}

Bytes OneGraphicScript(const PaletteEntries& palette = ExportPalette()) {
  return MakeScript({MakeGraphic(1, 3, 2, [](int x, int y) { return 1 + x + 3 * y; })}, palette, MakeTable(1));
}

const std::string kPaletteFolder = "Velmorant/Ressource/Pallete/";
const std::string kPictureFolder = "Velmorant/Ressource/Picture/";

TEST_F(EditorTest, PalettePictureIsTheGridOfCellsOnBlack) {
  OpenBytes("fw.bin", MakeFirmware(OneGraphicScript(), true));
  backend.Choose(*form.mnuPLTExtract);
  EXPECT_TRUE(TakeMessages().empty());

  const ui::Bitmap picture = ReadBmp(temp.Read(kPaletteFolder + "palette.bmp"));
  ASSERT_EQ(picture.Width(), 255);
  ASSERT_EQ(picture.Height(), 255);
  for (int y = 0; y < 255; ++y) {
    for (int x = 0; x < 255; ++x) {
      const bool in_cell = x % 16 < 14 && y % 16 < 14;
      const ui::Colour want = in_cell ? state.DisplayPalette[16 * (y / 16) + x / 16] : ui::kBlack;
      ASSERT_EQ(picture.Pixel(x, y), want) << x << "," << y;
    }
  }
  EXPECT_EQ(picture.Pixel(0, 0), 0x000F10EBu);
  EXPECT_EQ(picture.Pixel(13, 13), 0x000F10EBu);
  EXPECT_EQ(picture.Pixel(14, 0), ui::kBlack);
  EXPECT_EQ(picture.Pixel(240, 240), Grey(255));
  EXPECT_EQ(picture.Pixel(253, 253), Grey(255));
  EXPECT_EQ(picture.Pixel(254, 254), ui::kBlack);
}

TEST_F(EditorTest, PaletteExportTakesTheFirstFreeName) {
  OpenBytes("fw.bin", MakeFirmware(OneGraphicScript(), true));
  backend.Choose(*form.mnuPLTExtract);
  const Bytes first = temp.Read(kPaletteFolder + "palette.bmp");
  // A colour changed after the first export shows only in later files.
  form.mnuChecksharedcolor->SetChecked(false);
  backend.QueueColour(kRed);
  backend.MouseDown(*state.Swatches[1], ui::kLeft);
  backend.Choose(*form.mnuPLTExtract);
  backend.Choose(*form.mnuPLTExtract);
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(FilesBelow(temp / kPaletteFolder), (std::set<std::string>{"palette.bmp", "palette1.bmp", "palette2.bmp"}));
  EXPECT_EQ(temp.Read(kPaletteFolder + "palette.bmp"), first);
  EXPECT_EQ(ReadBmp(temp.Read(kPaletteFolder + "palette1.bmp")).Pixel(16, 0), Shown(kRed));
  EXPECT_EQ(ReadBmp(first).Pixel(16, 0), Grey(1));

  std::filesystem::remove(temp / (kPaletteFolder + "palette1.bmp"));
  backend.Choose(*form.mnuPLTExtract);
  EXPECT_EQ(FilesBelow(temp / kPaletteFolder), (std::set<std::string>{"palette.bmp", "palette1.bmp", "palette2.bmp"}));
  EXPECT_EQ(temp.Read(kPaletteFolder + "palette.bmp"), first);
}

// A name is taken by anything that bears it, also a symbolic link to
// nowhere (which a check for the file's existence does not see) and a file
// created after the check: the export never writes through or over it.
TEST_F(EditorTest, PaletteExportSkipsNamesTakenByLinksAndFolders) {
  OpenBytes("fw.bin", MakeFirmware(OneGraphicScript(), true));
  std::filesystem::create_directories(temp / kPaletteFolder);
  std::filesystem::create_symlink(temp / "elsewhere.bmp", temp / (kPaletteFolder + "palette.bmp"));
  std::filesystem::create_directories(temp / (kPaletteFolder + "palette1.bmp"));
  backend.ClearLogs();

  backend.Choose(*form.mnuPLTExtract);

  EXPECT_TRUE(backend.ErrorBoxes().empty());
  EXPECT_TRUE(std::filesystem::is_symlink(temp / (kPaletteFolder + "palette.bmp")));
  EXPECT_FALSE(temp.Exists("elsewhere.bmp"));
  EXPECT_TRUE(std::filesystem::is_directory(temp / (kPaletteFolder + "palette1.bmp")));
  EXPECT_EQ(ReadBmp(temp.Read(kPaletteFolder + "palette2.bmp")).Pixel(16, 0), Grey(1));
}

TEST_F(EditorTest, GraphicPicturesAreNamedByUnsignedIdAndSkipPadBytes) {
  PaletteEntries palette = ExportPalette();
  palette[9] = GreyEntry(9, 0);  // the transparent colour, drawn all the same
  const TTGFX graphics = {
      MakeGraphic(65623, 5, 2, [](int x, int y) { return 1 + x + 5 * y; }, 99),
      MakeGraphic(0x80000001u, 3, 1, [](int x, int) { return 9 + x; }, 98),
  };
  OpenBytes("fw.bin", MakeFirmware(MakeScript(graphics, palette), true));
  ASSERT_TRUE(form.chkUseTranColor->Checked());
  backend.Choose(*form.mnuGFXExtract);
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(FilesBelow(temp / kPictureFolder), (std::set<std::string>{"Im_ID_65623.bmp", "Im_ID_2147483649.bmp"}));

  const std::pair<const char*, std::size_t> files[] = {{"Im_ID_65623.bmp", 0}, {"Im_ID_2147483649.bmp", 1}};
  for (const auto& [name, index] : files) {
    SCOPED_TRACE(name);
    const TGFX& g = state.Graphics[index];
    const ui::Bitmap picture = ReadBmp(temp.Read(kPictureFolder + name));
    ASSERT_EQ(picture.Width(), g.Width);
    ASSERT_EQ(picture.Height(), g.Height);
    for (int y = 0; y < g.Height; ++y)
      for (int x = 0; x < g.Width; ++x)
        EXPECT_EQ(picture.Pixel(x, y), state.DisplayPalette[g.Pixels[y * (g.Width + g.RowPad) + x]]) << x << "," << y;
  }
  EXPECT_EQ(ReadBmp(temp.Read(kPictureFolder + "Im_ID_2147483649.bmp")).Pixel(0, 0), Grey(9));

  // Exporting again overwrites the same files with the colours of now.
  form.mnuChecksharedcolor->SetChecked(false);
  backend.QueueColour(kRed);
  backend.MouseDown(*state.Swatches[6], ui::kLeft);  // pixel (0, 1) of the first
  backend.Choose(*form.mnuGFXExtract);
  EXPECT_EQ(FilesBelow(temp / kPictureFolder), (std::set<std::string>{"Im_ID_65623.bmp", "Im_ID_2147483649.bmp"}));
  EXPECT_EQ(ReadBmp(temp.Read(kPictureFolder + "Im_ID_65623.bmp")).Pixel(0, 1), Shown(kRed));
}

TEST_F(EditorTest, ScriptExportWritesTheUnpackedLoadedScript) {
  const Bytes script = OneGraphicScript();
  OpenBytes("fw_GUI.bin", MakeFirmware(script, true));
  form.mnuChecksharedcolor->SetChecked(false);
  backend.QueueColour(kRed);
  backend.MouseDown(*state.Swatches[1], ui::kLeft);  // edits do not reach this file
  backend.Choose(*form.ExtractVelmorant);
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(temp.Read("Velmorant/fw.GUI"), script);
  EXPECT_EQ(temp.Read("Velmorant/fw.GUI"), state.Script);
}

// Where the three exports go after each way of setting the folders.
enum class Start { Firmware, BareScript, FolderCommandFirst };
struct LayoutCase {
  const char* name;
  Start start;
  std::set<std::string> files;  // inputs and outputs, below the work folder
};

class ExportLayoutTest : public EditorTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ExportLayoutTest, FoldersFollowTheEmptiedLevels) {
  const LayoutCase& c = GetParam();
  if (c.start == Start::FolderCommandFirst) {
    backend.QueueFile(WritePicture("p.bmp", MakePicture({{Grey(1)}})));
    backend.Choose(*form.GetfromDirectory1);
  }
  if (c.start == Start::BareScript)
    OpenBytes("bare.scr", OneGraphicScript());
  else
    OpenBytes("fw.bin", MakeFirmware(OneGraphicScript(), true));
  backend.Choose(*form.mnuPLTExtract);
  backend.Choose(*form.mnuGFXExtract);
  backend.Choose(*form.ExtractVelmorant);
  EXPECT_TRUE(backend.ErrorBoxes().empty());
  EXPECT_EQ(FilesBelow(temp.Path()), c.files);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ExportLayoutTest,
    ::testing::Values(
        LayoutCase{"Firmware", Start::Firmware,
                   {"fw.bin", "Velmorant/fw.GUI", "Velmorant/Ressource/Pallete/palette.bmp",
                    "Velmorant/Ressource/Picture/Im_ID_1.bmp"}},
        LayoutCase{"BareScript", Start::BareScript,
                   {"bare.scr", "bare.GUI", "Ressource/Pallete/palette.bmp", "Ressource/Picture/Im_ID_1.bmp"}},
        LayoutCase{"FolderCommandFirst", Start::FolderCommandFirst,
                   {"p.bmp", "fw.bin", "fw.GUI", "Pallete/palette.bmp", "Picture/Im_ID_1.bmp"}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// Without the Velmorant/ level the script goes beside the opened file, where
// a file of its name is the user's own: it is replaced only on a Yes (No is
// the default, so Enter and Escape keep it). The opened file itself, and
// the program's own folders, are written without a question.
// Each row in a window and folder of its own: an answer that one row's
// export did not take must not answer the next row's question.
TEST(ScriptExportTest, AsksBeforeReplacingTheUsersFile) {
  const Bytes users = {'m', 'i', 'n', 'e'};
  using Window = EditorWindow<ui::HeadlessBackend>;
  const auto open = [](Window& w, const std::string& name, const Bytes& bytes) {
    w.temp.Write(name, bytes);
    w.backend.QueueFile(w.temp / name);
    w.backend.Choose(*w.form.mnuLoadFirmware);
  };
  struct Case {
    const char* name;
    std::function<void(Window&)> open;
    std::string target;
    bool asks;
  };
  const Case cases[] = {
      {"firmware", [&](Window& w) { open(w, "own.bin", MakeFirmware(OneGraphicScript(), true)); },
       "Velmorant/own.GUI", false},
      // A bare script first leaves the level empty for the next files too.
      {"firmware after a bare script",
       [&](Window& w) {
         open(w, "bare.scr", OneGraphicScript());
         open(w, "img.bin", MakeFirmware(OneGraphicScript(), true));
       },
       "img.GUI", true},
      {"bare script", [&](Window& w) { open(w, "demo.scr", OneGraphicScript()); }, "demo.GUI", true},
      {"bare script that is the export's name", [&](Window& w) { open(w, "self.GUI", OneGraphicScript()); },
       "self.GUI", false},
  };
  for (const Case& c : cases) {
    for (const ui::MsgAnswer answer : {ui::MsgAnswer::No, ui::MsgAnswer::Yes}) {
      SCOPED_TRACE(std::string(c.name) + (answer == ui::MsgAnswer::No ? ", No" : ", Yes"));
      Window w;
      w.backend.text_hook = [](const std::string& text) {
        EXPECT_TRUE(ui::EnglishOf(text)) << "no English for \"" << text << "\"";
      };
      c.open(w);
      w.backend.ClearLogs();
      if (c.target != "self.GUI") {
        if (c.target.starts_with("Velmorant/")) ui::CreateFolder(w.temp / "Velmorant");
        w.temp.Write(c.target, users);
      }
      if (c.asks) w.backend.QueueAnswer(answer);
      w.backend.Choose(*w.form.ExtractVelmorant);
      std::vector<std::string> asked;
      for (const ui::MessageRecord& m : w.backend.Messages()) asked.push_back(m.text);
      const std::vector<std::string> question = {"The file \"" + w.temp / c.target +
                                                 "\" already exists. Do you want to replace it?"};
      EXPECT_EQ(asked, c.asks ? question : std::vector<std::string>{});
      EXPECT_TRUE(w.backend.ErrorBoxes().empty());
      const bool kept = c.asks && answer == ui::MsgAnswer::No;
      EXPECT_EQ(w.temp.Read(c.target), kept ? users : OneGraphicScript());
      if (kept) {
        EXPECT_EQ(w.form.StatusBar1->Text(), "Script not exported: " + c.target + " kept");
      }
    }
  }
}

TEST_F(EditorTest, WriteFailureShowsTheErrorBoxAndKeepsEarlierFiles) {
  const TTGFX graphics = {MakeGraphic(1, 2, 2, [](int, int) { return 1; }),
                          MakeGraphic(2, 2, 2, [](int, int) { return 2; }),
                          MakeGraphic(3, 2, 2, [](int, int) { return 3; })};
  OpenBytes("fw.bin", MakeFirmware(MakeScript(graphics, ExportPalette()), true));
  std::filesystem::create_directories(temp / (kPictureFolder + "Im_ID_2.bmp"));
  // A file where the palette's folder should be: its picture cannot be written.
  const std::string palette_folder = kPaletteFolder.substr(0, kPaletteFolder.size() - 1);
  std::filesystem::create_directories(temp / kPaletteFolder);
  std::filesystem::remove(temp / palette_folder);
  temp.Write(palette_folder, Bytes{1});
  backend.ClearLogs();

  backend.Choose(*form.mnuGFXExtract);
  backend.Choose(*form.mnuPLTExtract);

  ASSERT_EQ(backend.ErrorBoxes().size(), 2u);
  EXPECT_NE(backend.ErrorBoxes()[0].find(temp / (kPictureFolder + "Im_ID_2.bmp")), std::string::npos);
  EXPECT_NE(backend.ErrorBoxes()[1].find(temp / (kPaletteFolder + "palette.bmp")), std::string::npos);
  EXPECT_EQ(backend.ErrorTitles()[0], "Velmorant Editor");
  EXPECT_TRUE(temp.Exists(kPictureFolder + "Im_ID_1.bmp"));
  EXPECT_FALSE(temp.Exists(kPictureFolder + "Im_ID_3.bmp"));
  EXPECT_EQ(temp.Read(palette_folder), Bytes{1});
}

}  // namespace
}  // namespace velmorant::testing
