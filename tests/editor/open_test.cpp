// The open command and the script load: input kinds, names, header, folders,
// palette, graphics list and what survives from the previous file.
#include "editor_fixture.h"

#include "block/gui_block.h"
#include "block/zlib_stream.h"
#include "script/colour.h"

namespace velmorant::testing {
namespace {

using OpenTest = EditorTest;

// The common good script: graphics 300 and 18, in that order. The tests compare state.Script with
// a fresh call, so it has to give the same bytes each time.
Bytes TwoGraphicScript() {
  return MakeScript({MakeGraphic(300, 5, 3, [](int x, int y) { return 10 + x + y; }),
                     MakeGraphic(18, 4, 2, [](int x, int) { return 40 + x; })},
                    GreyPalette(), MakeTable(2));
}

TEST_F(OpenTest, EachKindOfFileGivesItsMessageAndFolders) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<std::string> messages;
    const char* script_folder;
    bool header_shown;
  };
  const Bytes script = TwoGraphicScript();
  Bytes bare_block = BuildGuiBlock(Deflate(script));
  // From the whole image to the bare script: the image opens without a notice, the other two
  // announce themselves and leave the script folder empty.
  const Case cases[] = {
      {"fw.bin", MakeFirmware(script, true), {}, "Velmorant/", true},
      {"blk.bin", bare_block, {"Binary Velmorant"}, "", true},
      {"s.GUI", script, {"True Velmorant"}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    // The cases share one form and state. A case that empties the folder would otherwise leave its
    // value to the next, so the default is put back first.
    state.ScriptFolder = EditorState().ScriptFolder;
    // A marker text: if it is still there after the open, the header labels were not touched,
    // which is what a bare script must do.
    form.lblName->SetCaption("before");
    folder.Write(c.name, c.bytes);
    Open(folder / c.name);
    EXPECT_EQ(TakeMessages(), c.messages);
    EXPECT_EQ(state.ScriptFolder, c.script_folder);
    EXPECT_EQ(state.WorkFolder, folder.Path());
    EXPECT_EQ(state.GraphicCount, 2u);
    EXPECT_EQ(form.lblName->Caption(), c.header_shown ? "Name : Velmorant" : "before");
  }
}

TEST_F(OpenTest, MessageBoxesOfTheOpenCommandHaveTheSingleButtonYes) {
  OpenBytes("a.bin", BuildGuiBlock(TwoGraphicScript()));
  OpenBytes("b.GUI", TwoGraphicScript());
  OpenBytes("c.bin", Bytes(100, 0x33));
  // The three opens are not followed by TakeMessages, so their boxes pile up in one log and can be
  // checked by index.
  ASSERT_EQ(backend.Messages().size(), 3u);
  EXPECT_EQ(backend.Messages()[0].kind, ui::MsgKind::Information);
  EXPECT_EQ(backend.Messages()[2].kind, ui::MsgKind::Error);
  EXPECT_EQ(backend.Messages()[2].text, "No Velmorant in this file!");
  for (const ui::MessageRecord& m : backend.Messages()) EXPECT_EQ(m.buttons, ui::MsgButtons::Yes);
}

TEST_F(OpenTest, BaseNameIsCutAtTheFirstDotThenAtTheFirstGuiMark) {
  // The dot comes first: "rev2.1_GUI.bin" becomes "rev2" and its mark is already gone, while
  // "my_GUI_v2.bin" first loses ".bin" and is then cut at "_GUI". The mark is matched by case, so
  // "lower_gui" stays whole.
  const std::pair<const char*, const char*> cases[] = {
      {"box_GUI.bin", "box"},     {"rev2.1_GUI.bin", "rev2"}, {"demo.fw.bin", "demo"},
      {"my_GUI_v2.bin", "my"},    {"plain", "plain"},         {"lower_gui.bin", "lower_gui"},
  };
  for (const auto& [file, base] : cases) {
    OpenBytes(file, TwoGraphicScript());
    EXPECT_EQ(state.BaseName, base) << file;
  }
}

TEST_F(OpenTest, FileWithNothingUsableKeepsTheLoadedScript) {
  OpenBytes("fw.bin", MakeFirmware(TwoGraphicScript(), true));
  const Bytes loaded = state.Script;
  // The name would give the base name "junk", so finding "fw" below shows that the failed open did
  // not set it.
  OpenBytes("junk_GUI.dat", Bytes(4096, 0x42));
  EXPECT_EQ(TakeMessages().back(), "No Velmorant in this file!");
  EXPECT_EQ(state.Script, loaded);
  EXPECT_EQ(state.GraphicCount, 2u);
  EXPECT_EQ(form.ListGraphics->Items().size(), 2u);
  EXPECT_TRUE(form.mnuGFX->Enabled());
  EXPECT_EQ(state.WorkFolder, temp.Path());
  EXPECT_EQ(state.BaseName, "fw");
}

// A file that could not be opened, or held nothing to open, leaves the
// outputs of the loaded one where they were: beside it, under its name.
TEST_F(OpenTest, FilesThatCannotBeOpenedChangeNeitherWorkFolderNorBaseName) {
  OpenBytes("fw.bin", MakeFirmware(TwoGraphicScript(), true));
  std::filesystem::create_directories(temp / "other");
  temp.Write("other/junk.bin", Bytes(4096, 0x42));
  // Three ways to fail: a file with nothing to open, a path that does not exist, and a folder.
  for (const char* name : {"other/junk.bin", "other/missing.bin", "other"}) {
    Open(temp / name);
    EXPECT_EQ(state.WorkFolder, temp.Path()) << name;
    EXPECT_EQ(state.BaseName, "fw") << name;
  }
  // The commands run after the failed opens, so the files they write show which folder and name
  // are in use.
  backend.Choose(*form.mnuScriptCompile);  // compressed again without a question
  backend.Choose(*form.mnuCreateGUIfile);
  EXPECT_TRUE(temp.Exists("VElmorant_TEST.GUI"));
  EXPECT_TRUE(temp.Exists("fw New VElmorant.GUI"));
  EXPECT_FALSE(temp.Exists("other/VElmorant_TEST.GUI"));
  EXPECT_FALSE(temp.Exists("other/junk New VElmorant.GUI"));
}

TEST_F(OpenTest, HeaderLabelsCaptionAndCompressionIndicator) {
  OpenBytes("demo.bin", MakeFirmware(TwoGraphicScript(), true));
  // Compressing the same script again gives the same length, so the expected size can be worked
  // out here. The label counts 112 bytes more than the compressed script.
  const std::size_t compressed_size = Deflate(TwoGraphicScript()).size();
  EXPECT_EQ(form.lblName->Caption(), "Name : Velmorant");
  EXPECT_EQ(form.lblVersion->Caption(), "Version : 0.0.0");
  EXPECT_EQ(form.lblDate->Caption(), "Date : 2007-07-09");
  EXPECT_EQ(form.lblSize->Caption(), "Size : " + std::to_string(compressed_size + 112) + " bytes");
  EXPECT_EQ(form.shpCompressed->BrushColour(), ui::kGreen);
  EXPECT_TRUE(state.WasCompressed);
  EXPECT_EQ(state.Script, TwoGraphicScript());
  const std::string caption = form.Form().Caption();
  EXPECT_EQ(caption.rfind("Velmorant Editor - 0.6 - ", 0), 0u);
  // " - demo" is 7 characters long. The middle of the caption is left out of both checks.
  EXPECT_EQ(caption.substr(caption.size() - 7), " - demo");

  // The second open shows that the indicator goes back to red, and not just that it can turn
  // green.
  OpenBytes("plain.bin", MakeFirmware(TwoGraphicScript(), false));
  EXPECT_EQ(form.shpCompressed->BrushColour(), ui::kRed);
  EXPECT_FALSE(state.WasCompressed);
}

TEST_F(OpenTest, HeaderTextsShowTheirBytesAsSingleByteCharacters) {
  Bytes block = BuildGuiBlock(TwoGraphicScript());
  block[16] = 0;                     // an empty name
  const char version[] = "v\xE9.1";  // a Latin-1 e with acute accent, then its zero
  // Five bytes: v, E9, the dot, 1 and the closing zero. The zero has to be copied too, or the rest
  // of the old version would follow. The escape ends at the dot because a dot is not a hex digit.
  std::copy(version, version + 5, block.begin() + 32);
  OpenBytes("hdr.bin", block);
  EXPECT_EQ(form.lblName->Caption(), "Name : ");
  // The one byte E9 is shown as U+00E9, which takes two bytes in the caption's UTF-8.
  EXPECT_EQ(form.lblVersion->Caption(), "Version : v\u00E9.1");
}

// The header shown and the compression stay the block's; the caption names
// the script, whose graphics the window shows and whose name the outputs take.
TEST_F(OpenTest, BareScriptKeepsCompressionStateAndHeaderOfThePreviousBlock) {
  OpenBytes("fw.bin", MakeFirmware(TwoGraphicScript(), true));
  const std::string name = form.lblName->Caption();
  EXPECT_EQ(form.Form().Caption(), "Velmorant Editor - 0.6 - Velmorant team - fw");
  Bytes script = MakeScript({MakeGraphic(1, 4, 1, [](int, int) { return 1; })}, GreyPalette());
  // Four bytes in front of the tag: the script must still be found, and kept from the start of the
  // file.
  script.insert(script.begin(), {'h', 'e', 'a', 'd'});
  OpenBytes("other.theme.GUI", script);
  EXPECT_TRUE(state.WasCompressed);
  EXPECT_EQ(form.shpCompressed->BrushColour(), ui::kGreen);
  EXPECT_EQ(form.lblName->Caption(), name);
  EXPECT_EQ(form.Form().Caption(), "Velmorant Editor - 0.6 - Velmorant team - other");
  EXPECT_EQ(state.BaseName, "other");
  EXPECT_EQ(state.Script, script);  // the bytes before the tag too
  EXPECT_EQ(state.GraphicCount, 1u);

  // An edit marks it; the name stays.
  form.mnuChecksharedcolor->SetChecked(false);
  // The colour is queued before the click, because the click on the swatch asks for it.
  backend.QueueColour(0x0000FF);
  backend.MouseDown(*state.Swatches[1], ui::kLeft);
  EXPECT_EQ(form.Form().Caption(), "*Velmorant Editor - 0.6 - Velmorant team - other");
}

TEST_F(OpenTest, BareScriptOpenedFirstIsNamedInTheCaption) {
  OpenBytes("night.theme.GUI", MakeScript({MakeGraphic(1, 4, 1, [](int, int) { return 1; })}, GreyPalette()));
  EXPECT_EQ(form.Form().Caption(), "Velmorant Editor - 0.6 - Velmorant team - night");
}

// An open that fails changes nothing a later command names or builds from:
// the header shown, the caption, the compression, the folder and base name
// of the outputs, the budget. Compile, create and export then still write
// the good file's work under its own name.
TEST_F(OpenTest, FailedInflateSaysWhatFailedAndChangesNothing) {
  OpenBytes("good.bin", MakeFirmware(TwoGraphicScript(), true));
  const std::string caption = form.Form().Caption();
  const std::vector<std::string> header{form.lblName->Caption(), form.lblVersion->Caption(),
                                        form.lblDate->Caption(), form.lblSize->Caption()};
  // Copied before the failing open, as are the caption and the header, to have values to compare
  // with afterwards.
  const std::optional<BlockBudget> budget = form.Budget();
  Bytes stream = Deflate(TwoGraphicScript());
  // With half the stream, inflate uses up its input before the end, which zlib reports as a buffer
  // error and not as damaged data.
  stream.resize(stream.size() / 2);  // cut short
  Bytes image = MakeFirmware({}, false);
  const Bytes block = BuildGuiBlock(stream);
  // Overwrites part of the image in place, so the image has to be long enough to hold the block
  // from 0x20000 on.
  std::copy(block.begin(), block.end(), image.begin() + 0x20000);
  // Clears what the good open logged, so the single error box counted below belongs to the bad
  // one.
  backend.ClearLogs();
  OpenBytes("bad.bin", image);

  ASSERT_EQ(backend.ErrorBoxes().size(), 1u);
  EXPECT_EQ(backend.ErrorBoxes()[0],
            "The compressed script of the GUI block in \"bad.bin\" does not inflate (zlib: buffer error). "
            "The file was not opened.");
  EXPECT_EQ(form.StatusBar1->Text(), "Could not open bad.bin");
  EXPECT_EQ((std::vector<std::string>{form.lblName->Caption(), form.lblVersion->Caption(), form.lblDate->Caption(),
                                      form.lblSize->Caption()}),
            header);
  EXPECT_EQ(form.Form().Caption(), caption);
  EXPECT_TRUE(state.WasCompressed);
  EXPECT_EQ(form.shpCompressed->BrushColour(), ui::kGreen);
  EXPECT_EQ(state.WorkFolder, temp.Path());
  EXPECT_EQ(state.BaseName, "good");
  EXPECT_EQ(state.Script, TwoGraphicScript());
  EXPECT_EQ(state.GraphicCount, 2u);
  EXPECT_EQ(form.Budget(), budget);

  backend.Choose(*form.mnuScriptCompile);  // compressed again without a question
  backend.Choose(*form.mnuCreateGUIfile);
  backend.Choose(*form.ExtractVelmorant);
  // Still the one box from the failed open: compile, create and export ran without an error of
  // their own.
  EXPECT_TRUE(backend.ErrorBoxes().size() == 1u) << backend.ErrorBoxes().back();
  // Names and contents are both compared, since a file with the right name could still be built
  // from the wrong script.
  EXPECT_EQ(temp.Read("good New VElmorant.GUI"), state.CompiledScript);
  EXPECT_EQ(temp.Read("Velmorant/good.GUI"), TwoGraphicScript());
  EXPECT_FALSE(temp.Exists("bad New VElmorant.GUI"));
  EXPECT_FALSE(temp.Exists("Velmorant/bad.GUI"));
}

TEST_F(OpenTest, OnlyTheFirstSignatureCounts) {
  const Bytes first = MakeScript({MakeGraphic(1, 4, 1, [](int, int) { return 1; })}, GreyPalette());
  Bytes image = MakeFirmware(first, false, 0x1000, 0x40000);
  const Bytes second = BuildGuiBlock(TwoGraphicScript());
  // The second block is whole and holds two graphics, so a count of 1 tells that the first was
  // read.
  std::copy(second.begin(), second.end(), image.begin() + 0x20000);
  OpenBytes("two.bin", image);
  EXPECT_EQ(state.GraphicCount, 1u);
}

TEST_F(OpenTest, ListEntriesNumberTheGraphicsAndShowTheirIdInHex) {
  TTGFX graphics;
  // The ids run from 300 to 310, shown as 0000012C to 00000136. The twelfth uses the top bit and
  // would come out wrong if the id were treated as a signed number.
  for (std::uint32_t i = 0; i < 11; ++i) graphics.push_back(MakeGraphic(300 + i, 2, 2, [](int, int) { return 5; }));
  graphics.push_back(MakeGraphic(0xDEADBEEF, 2, 2, [](int, int) { return 5; }));
  OpenBytes("list.GUI", MakeScript(graphics, GreyPalette()));
  const std::vector<std::string>& items = form.ListGraphics->Items();
  ASSERT_EQ(items.size(), 12u);
  EXPECT_EQ(items[0], "001 - ID :  : 0000012C");
  EXPECT_EQ(items[10], "011 - ID :  : 00000136");
  EXPECT_EQ(items[11], "012 - ID :  : DEADBEEF");
  EXPECT_EQ(form.lblGFXNum->Caption(), "Graphics : 12 items");
  EXPECT_EQ(form.ListGraphics->ItemIndex(), 0);
  // The list counts from 0 and the label from 1, so item 0 of twelve reads "1/12".
  EXPECT_EQ(form.lblIndex->Caption(), "1/12");
  EXPECT_TRUE(form.ListGraphics->Focused());
}

TEST_F(OpenTest, PaletteStatisticsCountTheTrailingRunAndEqualPairs) {
  struct Case {
    const char* name;
    std::function<PaletteEntry(unsigned)> entry;
    int top;
    const char* colours;
    const char* same;
  };
  // The top is the index where the run of equal entries at the end begins: 255 when the last
  // stands alone, 0 when all are equal. Equal pairs are counted below that run: 3, 4 and 5 alike
  // make the pairs 3-4, 3-5 and 4-5, hence 3.
  const Case cases[] = {
      {"all different", [](unsigned i) { return GreyEntry(i); }, 255, "palette : 255 colours",
       "Same colours in the palette: 0"},
      {"all equal", [](unsigned) { return GreyEntry(9); }, 0, "palette : 0 colours",
       "Same colours in the palette: 0"},
      // 0..99 grey, 100..255 the same: the run starts at 100; 3 and 5 repeat 4.
      {"trailing run", [](unsigned i) { return GreyEntry(i == 3 || i == 5 ? 4 : i < 100 ? i : 200); }, 100,
       "palette : 100 colours", "Same colours in the palette: 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaletteEntries palette{};
    for (unsigned i = 0; i < 256; ++i) palette[i] = c.entry(i);
    OpenBytes("pal.GUI", MakeScript({MakeGraphic(1, 1, 1, [](int, int) { return 0; })}, palette));
    EXPECT_EQ(state.PaletteTop, c.top);
    EXPECT_EQ(form.lblPLTNumColor->Caption(), c.colours);
    EXPECT_EQ(form.lblSameColourInPLT->Caption(), c.same);
  }
}

TEST_F(OpenTest, PaletteLoadFillsEntriesDisplayColoursAndSwatchHints) {
  PaletteEntries palette = GreyPalette();
  // An entry that is not grey, so swapped channels would show. Grey ones such as C8C8C8 look the
  // same in any order.
  palette[7] = 0xFFF05A51;
  OpenBytes("p.GUI", MakeScript({MakeGraphic(1, 1, 1, [](int, int) { return 0; })}, palette));
  EXPECT_EQ(state.PaletteEntries, palette);
  // Right after a load both copies of the palette are equal.
  EXPECT_EQ(state.LoadedPalette, palette);
  EXPECT_EQ(state.DisplayPalette[7], 0x000F10EBu);
  EXPECT_EQ(state.Swatches[7]->BrushColour(), 0x000F10EBu);
  EXPECT_EQ(state.Swatches[7]->Hint(), "000F10EB");
  EXPECT_EQ(state.Swatches[200]->Hint(), "00C8C8C8");
  EXPECT_TRUE(form.mnuPLTExtract->Enabled());
  EXPECT_TRUE(form.mnuPLTReset->Enabled());
}

TEST_F(OpenTest, HighestTransparentEntryBecomesTheTransparentColourWithoutARedraw) {
  PaletteEntries palette = GreyPalette();
  // Two transparent entries, to show that the higher one, 200, is taken and not the first one
  // found.
  palette[3] = GreyEntry(3, 0);
  palette[200] = GreyEntry(200, 0);
  // A script without graphics gives the redraw nothing to draw, so the count of 0 below can be
  // checked.
  OpenBytes("t.GUI", MakeScript({}, palette));
  EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"True Velmorant", "No graphics!"}));
  EXPECT_EQ(form.shpTranColor->Tag(), 200);
  EXPECT_EQ(form.shpTranColor->BrushColour(), EntryToDisplay(palette[200]));
  EXPECT_TRUE(form.chkUseTranColor->Checked());
  EXPECT_FALSE(form.chkUseTranColor->Enabled());
  EXPECT_EQ(form.lblDataSize->Caption(), "Transparence");
  EXPECT_EQ(backend.ProcessMessagesCalls(), 0);  // no redraw ran
  EXPECT_EQ(form.lblGFXNum->Caption(), "Graphics : 0 items");
  EXPECT_TRUE(form.ListGraphics->Items().empty());
  EXPECT_FALSE(form.mnuGFX->Enabled());
}

TEST_F(OpenTest, LoadingAPaletteUnchecksTheBoxAndRedrawsWhenItWasChecked) {
  OpenBytes("a.GUI", MakeScript({MakeGraphic(1, 2, 2, [](int, int) { return 1; })}, GreyPalette()));
  backend.Click(*form.chkUseTranColor);
  ASSERT_TRUE(form.chkUseTranColor->Checked());
  // Counted after the click, which may redraw as well, so the difference below belongs to the
  // second open.
  const int redraws = backend.ProcessMessagesCalls();
  OpenBytes("b.GUI", MakeScript({MakeGraphic(2, 2, 2, [](int, int) { return 1; })}, GreyPalette()));
  EXPECT_FALSE(form.chkUseTranColor->Checked());
  // Clearing the box runs its handler while the new script has no graphic
  // yet, so only the drawing of the first graphic redraws.
  EXPECT_EQ(backend.ProcessMessagesCalls(), redraws + 1);
  // With no transparent entry the previous transparent colour stays.
  EXPECT_EQ(form.shpTranColor->BrushColour(), ui::kWhite);
}

TEST_F(OpenTest, NoPaletteKeepsTheListAndDisablesTheScriptMenus) {
  OpenBytes("a.GUI", TwoGraphicScript());
  // A bare script has no earlier compression to go by, so the compile asks; the answer must be
  // queued before the command runs.
  backend.QueueAnswer(ui::MsgAnswer::No);
  backend.Choose(*form.mnuScriptCompile);  // enables insert and create
  ASSERT_TRUE(form.mnuScriptInsert->Enabled());
  TakeMessages();
  Bytes no_palette(kTmsTag.begin(), kTmsTag.end());
  Append(no_palette, MakeScript({}, GreyPalette()));
  const std::size_t tlp = FindTag(no_palette, kTlpTag);
  // One changed byte hides the palette tag and leaves the length of the script and all offsets as
  // they were.
  no_palette[tlp + 1] = 'X';
  OpenBytes("np.GUI", no_palette);
  EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"True Velmorant", "No palette!"}));
  EXPECT_EQ(form.lblPLTNumColor->Caption(), "Palette : 0 colours");
  EXPECT_EQ(state.GraphicCount, 0u);
  // The count drops to 0 while the two earlier graphics and their list entries stay, so the two
  // numbers disagree after such a load.
  EXPECT_EQ(state.Graphics.size(), 2u);
  EXPECT_EQ(form.ListGraphics->Items().size(), 2u);
  // Insert and create were enabled by the compile above, so for these two the check shows a real
  // change.
  for (ui::MenuItem* item : {form.mnuGFX, form.mnuPLTExtract, form.mnuPLTReset, form.mnuScript,
                             form.mnuScriptInsert, form.mnuCreateGUIfile})
    EXPECT_FALSE(item->Enabled()) << item->Name();
  EXPECT_EQ(state.DisplayPalette[200], 0x00C8C8C8u);  // the palette survives
}

TEST_F(OpenTest, EachGraphicThatDecodesWrongGivesOneMessageAndLoadingGoesOn) {
  TTGFX graphics = {MakeGraphic(1, 4, 2, [](int, int) { return 1; }),
                    MakeGraphic(2, 4, 2, [](int, int) { return 2; }),
                    MakeGraphic(3, 4, 2, [](int, int) { return 3; })};
  Bytes script = MakeScript(graphics, GreyPalette());
  // Make the first and third claim more pixels than their code gives.
  std::size_t p = FindTag(script, kXfgTag);
  for (int i = 0; i < 3; ++i) {
    // Byte 12 of a chunk is the low byte of its pixel size. 4 x 2 is 8 pixels, and 9 asks for one
    // more than the code gives. The second graphic is left alone to show that a good one between
    // two bad ones adds no message.
    if (i != 1) script[p + 12] = 9;
    // Bytes 4 to 7 hold the chunk's length, which leads to the next tag. The step comes after the
    // change, so p still points at the chunk being altered.
    p += ReadLE32(script, p + 4);
  }
  OpenBytes("bad.GUI", script);
  EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"True Velmorant", "Erreur de décompression",
                                                      "Erreur de décompression"}));
  EXPECT_EQ(state.GraphicCount, 3u);
  // TakeMessages emptied the log, so nothing was shown beyond the three texts compared.
  ASSERT_EQ(backend.Messages().size(), 0u);
}

TEST_F(OpenTest, DecompressionMessageIsAPlainBoxWithOk) {
  Bytes script = MakeScript({MakeGraphic(1, 4, 2, [](int, int) { return 1; })}, GreyPalette());
  script[FindTag(script, kXfgTag) + 12] = 9;
  OpenBytes("bad.GUI", script);
  ASSERT_EQ(backend.Messages().size(), 2u);
  // Index 0 is the notice for the bare script. The raw records are read because TakeMessages gives
  // texts without kind or buttons.
  EXPECT_EQ(backend.Messages()[1].kind, ui::MsgKind::Plain);
  EXPECT_EQ(backend.Messages()[1].buttons, ui::MsgButtons::Ok);
}

TEST_F(OpenTest, ImportedPictureAndCompileOutputsSurviveANewOpen) {
  OpenBytes("a.GUI", TwoGraphicScript());
  // Set directly in the state, without going through the import command.
  state.ImportedGraphic = MakeGraphic(0, 3, 3, [](int, int) { return 4; });
  backend.QueueAnswer(ui::MsgAnswer::No);
  backend.Choose(*form.mnuScriptCompile);
  const Bytes compiled = state.CompiledBlock;
  // Guards the comparison below: two empty blocks would also be equal.
  ASSERT_FALSE(compiled.empty());
  OpenBytes("b.GUI", MakeScript({MakeGraphic(5, 4, 1, [](int, int) { return 1; })}, GreyPalette()));
  EXPECT_EQ(state.ImportedGraphic.Width, 3);
  EXPECT_EQ(state.CompiledBlock, compiled);
  // The compiled block survives, but the commands that would use it are switched off, since it
  // belongs to the earlier script.
  EXPECT_FALSE(form.mnuScriptInsert->Enabled());
  EXPECT_FALSE(form.mnuCreateGUIfile->Enabled());
}

}  // namespace
}  // namespace velmorant::testing
