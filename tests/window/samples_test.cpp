// The committed samples, opened and used as the manual's tour (docs/manual.md) does: what the
// editor shows for them, what the import pictures do, and where every output
// file goes.
#include <filesystem>
#include <set>

#include "tests/editor/editor_fixture.h"
#include "ui/bmp_file.h"
#include "ui/picture.h"

namespace velmorant::testing {
namespace {

// Gives each test its own copies of the samples, so that what the editor writes beside an opened
// file lands in the temp folder and the committed samples stay as they are.
class SamplesTest : public EditorTest {
 protected:
  // Copies a sample into the temp folder (the tour writes beside it).
  std::string Sample(const std::string& name) {
    // Only the file name is kept: "pictures/sunset.bmp" becomes "sunset.bmp" directly in the temp
    // folder.
    const std::string to = temp / std::filesystem::path(name).filename().string();
    // copy_file throws when the target exists, so a test can copy each sample only once and must
    // keep the returned path to use it again.
    std::filesystem::copy_file(std::string(VELMORANT_SAMPLES_DIR) + "/" + name, to);
    return to;
  }
  void OpenSample(const std::string& name) { Open(Sample(name)); }
  // Gives the position of the first graphic with this ID, or -1 if there is none. The callers use
  // the result as an index unchecked, so the ID has to be in the opened sample.
  int IndexOfId(std::uint32_t id) const {
    for (std::uint32_t i = 0; i < state.GraphicCount; ++i)
      if (state.Graphics[i].ID == id) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(SamplesTest, TheFirmwareOpensWithItsPanelPaletteAndTable) {
  OpenSample("demo.bin");
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(state.BaseName, "demo");
  EXPECT_EQ(state.ScriptFolder, "Velmorant/");
  EXPECT_TRUE(state.WasCompressed);
  EXPECT_EQ(form.lblName->Caption(), "Name : Velmorant");
  EXPECT_EQ(form.Form().Caption(), "Velmorant Editor - 0.6 - Velmorant team - demo");
  ASSERT_EQ(state.GraphicCount, 24u);
  // The list counts from 1 and shows the ID in hexadecimal: 0x1000 is the 4096 in the name of the
  // picture file the tour extracts.
  EXPECT_EQ(form.ListGraphics->Items()[0], "001 - ID :  : 00001000");
  EXPECT_EQ(form.lblIndex->Caption(), "1/24");
  EXPECT_EQ(form.lblPLTNumColor->Caption(), "palette : 80 colours");
  EXPECT_EQ(form.lblSameColourInPLT->Caption(), "Same colours in the palette: 0");
  // Entry 0 is the transparent one, and the view leaves it out.
  EXPECT_TRUE(form.chkUseTranColor->Checked());
  EXPECT_EQ(form.shpTranColor->Tag(), 0);
  // The sample's graphics cover every row padding from 0 to 3 between them; replacing its graphics
  // must keep that spread.
  std::set<int> pads;
  for (std::uint32_t i = 0; i < state.GraphicCount; ++i) pads.insert(state.Graphics[i].RowPad);
  EXPECT_EQ(pads, (std::set<int>{0, 1, 2, 3}));
  const Bytes table = CopyTableChunk(state.Script);
  EXPECT_EQ(table.size(), 12u + 32u * 12u);
}

TEST_F(SamplesTest, TheBareScriptHasTheSameGraphicsInAnotherPalette) {
  OpenSample("demo.bin");
  // Held by value, because the second open loads into the same state, and a reference would
  // compare the night script with itself.
  const TTGFX day = state.Graphics;
  const auto day_colours = state.DisplayPalette;
  OpenSample("night.theme.GUI");
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"True Velmorant"});
  EXPECT_EQ(state.BaseName, "night");
  // An ASSERT, since the loop below indexes the new graphics by the old count.
  ASSERT_EQ(state.GraphicCount, day.size());
  for (std::size_t i = 0; i < day.size(); ++i) EXPECT_EQ(state.Graphics[i].Pixels, day[i].Pixels) << i;
  EXPECT_NE(state.DisplayPalette, day_colours);
  EXPECT_EQ(state.DisplayPalette[0], day_colours[0]);  // the transparent key
}

struct PictureCase {
  const char* file;
  std::uint32_t replaces;  // the ID of the graphic it goes over
  // Whether replacing this graphic brings up a question, which the test answers with Yes.
  bool asks_about_size;
  // True if every distinct colour of the picture is new to the palette; false if none has to be
  // added.
  bool adds_colours;
};

// GoogleTest finds this by argument-dependent lookup and names the file in its messages instead of
// dumping the bytes of the struct.
void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.file; }

// SamplesTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class SamplePictureTest : public SamplesTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(SamplePictureTest, ImportsAndReplaces) {
  const PictureCase& c = GetParam();
  OpenSample("demo.bin");
  const std::string picture = Sample(std::string("pictures/") + c.file);
  const ui::Bitmap bitmap = ui::LoadPictureFile(picture).bitmap;
  // A set, because the palette grows by distinct colours, not by pixels: from the sample's 80 to
  // 80 plus the size of this set.
  std::set<ui::Colour> colours(bitmap.Data().begin(), bitmap.Data().end());
  // The selection decides which graphic the replace command below overwrites.
  backend.Select(*form.ListGraphics, IndexOfId(c.replaces));
  LoadPicture(picture);
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(state.PaletteTop, c.adds_colours ? 80 + static_cast<int>(colours.size()) : 80);
  // Queued before the click, because the question comes up while the click is being handled.
  backend.QueueAnswer(ui::MsgAnswer::Yes);
  backend.Click(*form.cmdGFXReplace);
  const std::vector<std::string> asked = TakeMessages();
  EXPECT_EQ(asked.size(), c.asks_about_size ? 1u : 0u);
  // Looked up by ID again: the graphic keeps its ID when its size and pixels are replaced.
  const TGFX& replaced = state.Graphics[IndexOfId(c.replaces)];
  EXPECT_EQ(replaced.Width, bitmap.Width());
  EXPECT_EQ(replaced.Height, bitmap.Height());
  EXPECT_EQ(replaced.Pixels, state.ImportedGraphic.Pixels);
}

INSTANTIATE_TEST_SUITE_P(Pictures, SamplePictureTest,
                         ::testing::Values(PictureCase{"battery-charging.bmp", 0x2001, false, false},
                                           PictureCase{"back-arrow.bmp", 0x3001, true, false},
                                           PictureCase{"sunset.bmp", 0x1000, true, true}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the name
                           // is cut at the first "-" or ".": "battery-charging.bmp" gives
                           // "battery". The first words of the files must therefore differ.
                           std::string name = info.param.file;
                           return name.substr(0, name.find_first_of("-."));
                         });

// Every file of the tour, where the manual says it goes.
TEST_F(SamplesTest, TheTourWritesItsFilesBesideTheSample) {
  const std::string image = Sample("demo.bin");
  Open(image);
  // Compiling comes before inserting, as the last check expects the script written here inside the
  // new image.
  backend.Choose(*form.mnuScriptCompile);  // compressed sample: no question
  // The file has to be queued before the insert command, which asks for one while it runs.
  backend.QueueFile(image);
  backend.Choose(*form.mnuScriptInsert);
  backend.Choose(*form.mnuCreateGUIfile);
  backend.Choose(*form.mnuPLTExtract);
  backend.Choose(*form.mnuGFXExtract);
  backend.Choose(*form.ExtractVelmorant);
  EXPECT_TRUE(TakeMessages().empty());
  for (const char* name : {"VElmorant_TEST.GUI", "demo_NEW_GUI.bin", "demo New VElmorant.GUI", "Velmorant/demo.GUI",
                           "Velmorant/Ressource/Pallete/palette.bmp", "Velmorant/Ressource/Picture/Im_ID_4096.bmp",
                           "Velmorant/Ressource/Picture/Im_ID_20537.bmp"}) {
    EXPECT_TRUE(temp.Exists(name)) << name;
  }
  // The new image opens again as "demo_NEW", with the compiled script.
  Open(temp / "demo_NEW_GUI.bin");
  // The base name leaves out the "_GUI.bin" ending but keeps "_NEW", so further output from this
  // image would not take the names of the first one's.
  EXPECT_EQ(state.BaseName, "demo_NEW");
  EXPECT_EQ(state.Script, temp.Read("VElmorant_TEST.GUI"));
}

// The same two commands put their files under "Velmorant/" for the firmware; for a bare script
// they write straight beside it. The base name ends at the first dot, so "night.theme.GUI" gives
// "night.GUI".
TEST_F(SamplesTest, ExportsOfTheBareScriptSkipTheVelmorantFolder) {
  OpenSample("night.theme.GUI");
  backend.Choose(*form.mnuPLTExtract);
  backend.Choose(*form.ExtractVelmorant);
  EXPECT_TRUE(temp.Exists("Ressource/Pallete/palette.bmp"));
  EXPECT_TRUE(temp.Exists("night.GUI"));
  EXPECT_FALSE(temp.Exists("Velmorant"));
}

}  // namespace
}  // namespace velmorant::testing
