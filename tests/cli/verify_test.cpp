// verify: every check passes on sound files and each damage fails its own.
#include <map>
#include <set>

#include "block/gui_block.h"
#include "block/zlib_stream.h"
#include "cli_fixture.h"

namespace velmorant::testing {
namespace {

using ::testing::HasSubstr;

// The names exactly as verify prints them, since they are compared with the keys Verdicts returns.
// The length also serves as the expected number of lines, so a new check belongs in this list.
const std::vector<std::string> kChecks = {"found", "crc", "size", "payload", "script", "graphics", "round trip"};

// "PASS  crc: detail" lines, by check name: the verdict.
std::map<std::string, std::string> Verdicts(const CliRun& run) {
  std::map<std::string, std::string> verdicts;
  for (const std::string& line : run.OutLines()) {
    // The first colon ends the name; later ones belong to the detail.
    const std::size_t colon = line.find(':');
    // The verdict takes four characters and two spaces follow, so the name starts at 6. In "PASS
    // crc: detail" the colon is at 9 and substr(6, 3) gives "crc". A repeated name overwrites the
    // earlier one, so this suits the output for a single file.
    if (line.size() > 6 && colon != std::string::npos) verdicts[line.substr(6, colon - 6)] = line.substr(0, 4);
  }
  return verdicts;
}

TEST(CliVerify, SoundFilesPassAndABareScriptSkipsTheBlockChecks) {
  TempFolder temp;
  temp.Write("fw.bin", MakeFirmware(SampleScript(), true));
  temp.Write("s.GUI", SampleScript());
  const CliRun firmware = RunCli({"verify", temp / "fw.bin"});
  EXPECT_EQ(firmware.exit_code, 0) << firmware.out;
  std::map<std::string, std::string> expected;
  for (const std::string& check : kChecks) expected[check] = "PASS";
  EXPECT_EQ(Verdicts(firmware), expected);
  EXPECT_THAT(firmware.out, HasSubstr("PASS  found: GUI block at 0x00020000\n"));
  EXPECT_THAT(firmware.out, HasSubstr("PASS  graphics: 2 decode to their pixel size\n"));

  const CliRun script = RunCli({"verify", temp / "s.GUI"});
  EXPECT_EQ(script.exit_code, 0) << script.out;
  // Without a block around the script these three have nothing to check. SKIP does not count as a
  // failure: the exit code stays 0.
  for (const char* check : {"crc", "size", "payload"}) expected[check] = "SKIP";
  EXPECT_EQ(Verdicts(script), expected);
}

// A palette entry that holds the graphic tag, after the graphics, is read as
// one more graphic; assembled again it comes twice.
Bytes ScriptWithTagInPalette() {
  PaletteEntries palette = GreyPalette();
  const std::uint32_t fake[] = {0x47465801, 28, 0x99, 4, 2, 0x00040001, 0x00000704};
  // Fills entries 100 to 106, well inside the 256. The script then reads as 3 graphics, two real
  // ones and this one; written out again it appears both as a graphic and within the palette,
  // which makes the 4 in the message of the round trip case.
  std::copy(std::begin(fake), std::end(fake), palette.begin() + 100);
  return MakeScript({MakeGraphic(0x101, 6, 4, [](int x, int y) { return 10 + x + 6 * y; }),
                     MakeGraphic(0x202, 5, 3, [](int x, int y) { return 60 + (x + y) % 3; })},
                    palette);
}

// The set names every check that must fail, and the detail is a piece of the output.
struct Damage {
  const char* name;
  std::function<Bytes()> file;
  std::set<std::string> failing;
  const char* detail;
};

TEST(CliVerify, EachDamageFailsItsCheck) {
  const Bytes script = SampleScript();
  // The lambdas hold the script by reference, which is fine because they are called inside this
  // test.
  const Damage cases[] = {
      {"stored CRC changed",
       [&] {
         // Flips one bit of the stored checksum in the block at 0x20000. The bytes it covers stay
         // as they were, so nothing else fails.
         Bytes image = MakeFirmware(script, true);
         image[0x20000 + 13] ^= 0x40;
         return image;
       },
       {"crc"}, "FAIL  crc: stored 0x"},
      {"size field past the end",
       [&] {
         Bytes block = BuildGuiBlock(script);
         // Cuts the file right after the script, leaving the 128 bytes before it and the script
         // itself.
         block.resize(128 + script.size());
         // Byte 7 is the low byte of the big-endian size at offset 4, so the block now claims 8
         // bytes more than before.
         block[7] += 8;
         return block;
       },
       // The CRC is computed over what the file holds: the bytes it was made of.
       {"size"}, "; the block runs past the end\n"},
      {"cut zlib stream",
       [&] {
         Bytes block = BuildGuiBlock(Deflate(script));
         // The size field counts 112 bytes besides the stream, so size - 112 is the stream's
         // length. The cut keeps the 128 bytes in front and half the stream.
         block.resize(128 + (BE32At(block, 4) - 112) / 2);
         return block;
       },
       {"crc", "size", "payload"}, "FAIL  payload: The compressed script of the GUI block in \""},
      {"no palette",
       [&] {
         Bytes bad = script;
         // Spoils the last of the tag's four bytes, so the palette is no longer found.
         bad[FindTag(bad, kTlpTag) + 3] = 'Q';
         return bad;
       },
       {"script"}, "FAIL  script: no palette\n"},
      {"graphic does not decode",
       [&] {
         Bytes bad = script;
         // The graphic now promises 36 bytes while its data still decodes to 32.
         bad[FindTag(bad, kXfgTag) + 12] += 4;
         return bad;
       },
       {"graphics"}, "FAIL  graphics: do not decode: 0x00000101 gives 32 of 36 bytes\n"},
      {"round trip differs", ScriptWithTagInPalette, {"round trip"}, "FAIL  round trip: 4 graphics instead of 3\n"},
      {"nothing in it", [] { return Bytes(64, 0); }, {"found"}, "FAIL  found: no GUI block signature and no script tag\n"},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    temp.Write("f", c.file());
    const CliRun run = RunCli({"verify", temp / "f"});
    EXPECT_EQ(run.exit_code, 1);
    std::set<std::string> failing;
    for (const auto& [check, verdict] : Verdicts(run))
      if (verdict == "FAIL") failing.insert(check);
    // Equality, not inclusion: a damage that also fails another check is an error here.
    EXPECT_EQ(failing, c.failing) << run.out;
    EXPECT_THAT(run.out, HasSubstr(c.detail));
    // Every check must print a line even when an earlier one failed, so a run that stops at the
    // first failure is caught.
    EXPECT_EQ(Verdicts(run).size(), kChecks.size());
  }
}

TEST(CliVerify, SeveralFilesAreLabelledAndOneFailureFailsTheRun) {
  TempFolder temp;
  temp.Write("a.bin", MakeFirmware(SampleScript(), true));
  // The missing file comes second and the sound one must still get its verdicts, under its own
  // path as a label.
  const CliRun run = RunCli({"verify", temp / "a.bin", temp / "gone.bin"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.out, HasSubstr(temp / "a.bin" + "\nPASS  found: "));
  EXPECT_THAT(run.out, HasSubstr(temp / "gone.bin" + "\nFAIL  read: the file cannot be read\n"));
  // The reason goes to stderr, while stdout carries the short FAIL line under the name "read",
  // which is not among kChecks.
  EXPECT_THAT(run.err, HasSubstr(temp / "gone.bin" + ": error: cannot open " + temp / "gone.bin" +
                                          ": No such file or directory\n"));
}

}  // namespace
}  // namespace velmorant::testing
