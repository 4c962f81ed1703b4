// theme.json: what export writes reads back equal; a malformed manifest is
// refused with the file and the field named.
#include <gmock/gmock.h>

#include <functional>

#include "theme/manifest.h"
#include "theme/pixel_hash.h"

namespace velmorant::testing {
namespace {

using ::testing::HasSubstr;

// Builds one manifest, writes it as text and reads it back. The good path expects an equal
// manifest, also for a script source without a header. The malformed cases each edit that written
// text in one place and expect a ManifestError that names the file, the field and the problem.
// They search for exact pieces such as "id": 7, so the sample's values and the writer's spacing
// are part of what the table relies on.
ThemeManifest SampleManifest() {
  ThemeManifest m;
  m.source_file = "demo.bin";
  m.source_kind = "firmware";
  m.header = ThemeHeader{"Velmorant", "0.0.0", "2007-07-09"};
  m.compressed = true;
  // Repeats i in all four bytes, alpha included, so entry 255 is 0xFFFFFFFF.
  for (std::uint32_t i = 0; i < 256; ++i) m.palette[i] = i * 0x01010101u;
  m.palette[0] = 0x00FF8000;  // alpha 0: transparent, kept exactly
  // The first id is 65537, which the IdTwice case gives to the second graphic as well. That second
  // one is 0 wide, so it has no pixels and its hash is that of no bytes.
  m.graphics = {{0x10001, 30, 15, std::string(64, 'a')}, {7, 0, 4, Sha256Hex({})}};
  return m;
}

TEST(ThemeManifest, WhatIsWrittenReadsBackEqual) {
  const ThemeManifest m = SampleManifest();
  const std::string text = WriteThemeManifest(m);
  EXPECT_EQ(ReadThemeManifest(text, "theme.json"), m);
  // Entries as info --json shows them, alpha byte first.
  EXPECT_THAT(text, HasSubstr("\"00FF8000\""));
  ThemeManifest script = m;
  script.source_kind = "script";
  script.header.reset();
  EXPECT_EQ(ReadThemeManifest(WriteThemeManifest(script), "theme.json"), script);
}

TEST(ThemeManifest, HashesAreReadInEitherCaseAndKeptInLowerCase) {
  ThemeManifest m = SampleManifest();
  std::string text = WriteThemeManifest(m);
  const std::size_t at = text.find(std::string(64, 'a'));
  // 64 characters replace 64, so only the case of the digits changes and the text stays valid
  // JSON.
  text.replace(at, 64, std::string(64, 'A'));
  EXPECT_EQ(ReadThemeManifest(text, "theme.json").graphics[0].pixels_sha256, std::string(64, 'a'));
}

TEST(ThemeManifest, PixelIndicesLeaveOutThePadBytes) {
  TGFX g;
  g.Width = 3;
  g.Height = 2;
  g.RowPad = 1;
  // Each row is 3 pixels and 1 pad byte, so the second row starts at byte 4 and the two 9s must
  // not appear in the result.
  g.Pixels = {1, 2, 3, 9, 4, 5, 6, 9};
  EXPECT_EQ(PixelIndices(g), (Bytes{1, 2, 3, 4, 5, 6}));
  // Leaves 1, 2, 3, 9, 4: the second row keeps its first pixel and loses two.
  g.Pixels.resize(5);  // damaged: the missing pixels count as 0
  EXPECT_EQ(PixelIndices(g), (Bytes{1, 2, 3, 4, 0, 0}));
  EXPECT_EQ(Sha256Hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// The field is the path expected from ManifestError, counted from 0 as in graphics[1].id. It is
// empty where the text as a whole is at fault.
struct MalformedCase {
  const char* name;
  std::function<std::string(std::string)> edit;  // of the text export writes
  const char* field;
  const char* problem;
};

// Changes the first match only. When nothing matches, the test is marked failed and the text comes
// back unchanged, so no exception hides which piece was missing.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Captures both texts by value, since the function is stored in the table and called long after
// these parameters are gone.
std::function<std::string(std::string)> Swap(std::string from, std::string to) {
  return [=](std::string text) { return Replace(std::move(text), from, to); };
}

class MalformedManifestTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedManifestTest, NamesTheFileAndTheField) {
  const MalformedCase& c = GetParam();
  const std::string text = c.edit(WriteThemeManifest(SampleManifest()));
  try {
    ReadThemeManifest(text, "night/theme.json");
    FAIL() << "read: " << text;
  } catch (const ManifestError& e) {
    EXPECT_EQ(e.Field(), c.field);
    // With a field the message starts like "night/theme.json: palette[0]: "; with an empty one the
    // problem follows the file name directly.
    const std::string prefix = std::string("night/theme.json: ") + c.field + (*c.field ? ": " : "");
    EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix) << e.what();
    EXPECT_THAT(e.what(), HasSubstr(c.problem));
  }
}

// 1e820 is beyond a double, whose limit is about 1.8e308, so the parser fails before a field is
// known and the field is empty. HeaderNotAnObject moves the old header under "x", and
// GraphicsNotAList moves the old list under "old", so both texts remain valid JSON. ShortPalette
// takes out one entry and leaves 255. The names become parts of test names, so they must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedManifestTest,
    ::testing::Values(
        MalformedCase{"NotJson", [](std::string t) { return t.substr(0, t.size() / 2); }, "", "not valid JSON"},
        MalformedCase{"NumberBeyondAnyType", Swap("\"id\": 7", "\"id\": 1e820"), "", "number overflow"},
        MalformedCase{"NotAnObject", [](std::string) { return std::string("[1, 2]"); }, "", "one JSON object"},
        MalformedCase{"OtherFormat", Swap("velmorant-theme", "gimp"), "format", "velmorant-theme"},
        MalformedCase{"NewerVersion", Swap("\"format_version\": 1", "\"format_version\": 2"), "format_version",
                      "2 is not a version"},
        MalformedCase{"NoSource", Swap("\"source\"", "\"origin\""), "source", "missing"},
        MalformedCase{"UnknownKind", Swap("\"firmware\"", "\"flash\""), "source.kind", "firmware"},
        MalformedCase{"HeaderNotAnObject", Swap("\"header\": {", "\"header\": 5, \"x\": {"), "header",
                      "an object"},
        MalformedCase{"HeaderDateNumber", Swap("\"2007-07-09\"", "20070709"), "header.date", "a text"},
        MalformedCase{"CompressedText", Swap("\"compressed\": true", "\"compressed\": \"yes\""), "compressed",
                      "true or false"},
        MalformedCase{"ShortPalette", Swap("\"00FF8000\",", ""), "palette", "256 entries"},
        MalformedCase{"EntryOfSevenDigits", Swap("\"00FF8000\"", "\"0FF8000\""), "palette[0]",
                      "8 hexadecimal digits"},
        MalformedCase{"EntryAsNumber", Swap("\"00FF8000\"", "16744448"), "palette[0]", "a text"},
        MalformedCase{"EntryNotHex", Swap("\"00FF8000\"", "\"00FF800G\""), "palette[0]", "8 hexadecimal"},
        MalformedCase{"NegativeId", Swap("\"id\": 7", "\"id\": -7"), "graphics[1].id", "whole number"},
        MalformedCase{"FractionalHeight", Swap("\"height\": 15", "\"height\": 15.5"), "graphics[0].height",
                      "whole number from 0 to 65535"},
        MalformedCase{"TooWide", Swap("\"width\": 30", "\"width\": 65536"), "graphics[0].width", "0 to 65535"},
        MalformedCase{"IdTwice", Swap("\"id\": 7", "\"id\": 65537"), "graphics[1].id", "listed twice"},
        MalformedCase{"ShortHash", Swap(std::string(64, 'a'), "abc"), "graphics[0].pixels_sha256",
                      "64 hexadecimal digits"},
        MalformedCase{"GraphicsNotAList", Swap("\"graphics\": [", "\"graphics\": \"none\", \"old\": ["), "graphics",
                      "a list"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmorant::testing
