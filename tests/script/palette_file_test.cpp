// Palette files: what we write reads back equal in each format, files of
// other programs' forms read, and every malformed file is refused with its
// file and line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "script/palette_file.h"

namespace velmorant {
namespace {

using ::testing::HasSubstr;

// A literal passed here becomes a std::string first, and that conversion stops at the first NUL,
// so input with a NUL inside has to go through Raw.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
// All the bytes of a literal, a NUL inside included.
template <std::size_t N>
Bytes Raw(const char (&text)[N]) {
  // N counts the literal's closing NUL, so N - 1 leaves it out: "ab" has N = 3 and gives two
  // bytes.
  return Bytes(text, text + N - 1);
}

std::array<DisplayColour, 256> Rainbow() {
  std::array<DisplayColour, 256> colours{};
  // Red sits in the low byte, green in bits 8 to 15, blue in bits 16 to 23. Entry 0 is (0, 255, 0)
  // and entry 1 is (7, 254, 13), the values spelled out in the written forms below. As 7 and 13
  // are odd, each channel takes every value of 0..255 once, so swapped channels or shifted entries
  // show up in a comparison.
  for (std::uint32_t i = 0; i < 256; ++i) colours[i] = (i * 7 % 256) | (255 - i) << 8 | (i * 13 % 256) << 16;
  return colours;
}

class WrittenPalette : public ::testing::TestWithParam<PaletteFileFormat> {};

TEST_P(WrittenPalette, ReadsBackEqual) {
  const auto colours = Rainbow();
  // The writer's bytes go straight to the reader in memory. Index 7 is passed as the transparent
  // one for all three formats, whether or not the format can carry it.
  const PaletteFileContents read = ReadPaletteFile(GetParam(), WritePaletteFile(GetParam(), colours, "x", 7), "p");
  EXPECT_THAT(read.colours, ::testing::ElementsAreArray(colours));
  // Adobe gives the 7 back; the two text formats lose it and must report nullopt, not some index.
  EXPECT_EQ(read.transparent, GetParam() == PaletteFileFormat::Adobe ? std::optional<int>(7) : std::nullopt);
}

// The round trip covers just the formats listed here; a new one has to be added to be tested.
INSTANTIATE_TEST_SUITE_P(EachFormat, WrittenPalette,
                         ::testing::Values(PaletteFileFormat::Gimp, PaletteFileFormat::Jasc,
                                           PaletteFileFormat::Adobe));

TEST(PaletteFile, WrittenFormsAreTheUsualOnes) {
  const auto colours = Rainbow();
  // GIMP numbers are padded to three columns, and each colour gets a tab and a generated "Index n"
  // name.
  const Bytes gimp = WritePaletteFile(PaletteFileFormat::Gimp, colours, "demo");
  EXPECT_THAT(std::string(gimp.begin(), gimp.end()),
              ::testing::StartsWith("GIMP Palette\nName: demo\nColumns: 16\n#\n  0 255   0\tIndex 0\n  7 254  13\tIndex 1\n"));
  // JASC lines end in CR LF, the third line is the colour count, and the numbers are not padded.
  const Bytes jasc = WritePaletteFile(PaletteFileFormat::Jasc, colours);
  EXPECT_THAT(std::string(jasc.begin(), jasc.end()), ::testing::StartsWith("JASC-PAL\r\n0100\r\n256\r\n0 255 0\r\n"));
  const Bytes adobe = WritePaletteFile(PaletteFileFormat::Adobe, colours);
  // 256 colours of 3 bytes make 768, and a tail of 4 follows. This is an ASSERT because the
  // iterators below would leave a shorter array.
  ASSERT_EQ(adobe.size(), 772u);
  EXPECT_EQ(Bytes(adobe.begin() + 3, adobe.begin() + 6), (Bytes{7, 254, 13}));
  // The tail is two 16-bit numbers, high byte first: 0x0100 is the count, 256, and 0xFFFF means
  // that no colour is transparent.
  EXPECT_EQ(Bytes(adobe.begin() + 768, adobe.end()), (Bytes{0x01, 0x00, 0xFF, 0xFF}));
}

std::string Lines(const std::string& head, int count, const std::string& line) {
  std::string text = head;
  // The caller's line has to bring its own line end; without it the copies would run together into
  // one line.
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

TEST(PaletteFile, ReadsOtherProgramsForms) {
  // One input gathers what the reader must tolerate: a UTF-8 byte order mark, CR LF, header
  // fields, a comment, an empty line, a tab between numbers and a colour name of two words.
  const PaletteFileContents gimp = ReadPaletteFile(
      PaletteFileFormat::Gimp,
      Text("\xEF\xBB\xBFGIMP Palette\r\nName: warm\r\nColumns: 4\r\n# comment\r\n\r\n255 0 0 Red\r\n 0\t128 255 sky "
           "blue\r\n"),
      "warm.gpl");
  // Red is the low byte, so 255 0 0 reads as 0x0000FF and 0 128 255 as 0xFF8000.
  EXPECT_EQ(gimp.colours, (std::vector<DisplayColour>{0x0000FF, 0xFF8000}));
  const PaletteFileContents jasc =
      ReadPaletteFile(PaletteFileFormat::Jasc, Text("JASC-PAL\n0100\n2\n1 2 3\n4 5 6\n\n"), "two.pal");
  // Bare LF line ends and an empty line after the last colour are accepted too.
  EXPECT_EQ(jasc.colours, (std::vector<DisplayColour>{0x030201, 0x060504}));
  // Leading zeros in the count, as in the colour values.
  const PaletteFileContents zeros =
      ReadPaletteFile(PaletteFileFormat::Jasc, Text(Lines("JASC-PAL\n0100\n0010\n", 10, "007 08 9\n")), "ten.pal");
  // Leading zeros do not mean octal: "0010" is ten colours, not eight, and "08" is a plain 8.
  EXPECT_EQ(zeros.colours, std::vector<DisplayColour>(10, 0x090807));
  Bytes act(772, 0);
  act[0] = 9;
  // The count is 2 and the transparent index 0xFFFF, so of the 256 stored entries two come back,
  // (9, 0, 0) and black, with no transparent one.
  act[768] = 0x00, act[769] = 0x02, act[770] = 0xFF, act[771] = 0xFF;
  const PaletteFileContents adobe = ReadPaletteFile(PaletteFileFormat::Adobe, act, "two.act");
  EXPECT_EQ(adobe.colours, (std::vector<DisplayColour>{9, 0}));
  EXPECT_EQ(adobe.transparent, std::nullopt);
  // Without the 4-byte tail there is no count, and all 256 entries are taken.
  EXPECT_EQ(ReadPaletteFile(PaletteFileFormat::Adobe, Bytes(768, 1), "a.act").colours.size(), 256u);
}

// One refused input. The name becomes part of the test's name, so it must be unique and hold
// nothing but letters, digits and underscores; the message is compared as a whole, not searched
// for.
struct Malformed {
  const char* name;
  PaletteFileFormat format;
  Bytes bytes;
  const char* message;
};

class MalformedPalette : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedPalette, IsRefusedNamingFileAndLine) {
  const Malformed& c = GetParam();
  // A try block is used in place of EXPECT_THROW because the text of the error is what counts. The
  // path is just a name here, the same for all formats, since the format is passed separately.
  try {
    ReadPaletteFile(c.format, c.bytes, "/tmp/in.pal");
    FAIL() << "read without an error";
  } catch (const PaletteFileError& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
  }
}

Bytes Act(std::size_t size, std::uint16_t count, std::uint16_t transparent) {
  Bytes act(size, 0);
  // A size below 772 has no room for the tail, so count and transparent are ignored and the result
  // is all zeros.
  if (size < 772) return act;
  act[768] = static_cast<std::uint8_t>(count >> 8), act[769] = static_cast<std::uint8_t>(count);
  act[770] = static_cast<std::uint8_t>(transparent >> 8), act[771] = static_cast<std::uint8_t>(transparent);
  return act;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedPalette,
    ::testing::Values(
        Malformed{"gimp_header", PaletteFileFormat::Gimp, Text("GIMP Palete\n1 2 3\n"),
                  "/tmp/in.pal: line 1: a GIMP palette starts with \"GIMP Palette\""},
        Malformed{"gimp_empty", PaletteFileFormat::Gimp, {},
                  "/tmp/in.pal: line 1: a GIMP palette starts with \"GIMP Palette\""},
        Malformed{"gimp_over_255", PaletteFileFormat::Gimp, Text("GIMP Palette\n#\n1 2 3\n10 256 0\n"),
                  "/tmp/in.pal: line 4: the green value \"256\" is outside 0..255"},
        Malformed{"gimp_not_a_number", PaletteFileFormat::Gimp, Text("GIMP Palette\n1 2 x3\n"),
                  "/tmp/in.pal: line 2: \"x3\" is not a number"},
        Malformed{"gimp_negative", PaletteFileFormat::Gimp, Text("GIMP Palette\n-1 2 3\n"),
                  "/tmp/in.pal: line 2: \"-1\" is not a number"},
        Malformed{"gimp_truncated_line", PaletteFileFormat::Gimp, Text("GIMP Palette\n1 2"),
                  "/tmp/in.pal: line 2: the blue value is missing"},
        Malformed{"gimp_257", PaletteFileFormat::Gimp, Text(Lines("GIMP Palette\n", 257, "1 2 3\n")),
                  "/tmp/in.pal: line 258: more than 256 colours"},
        Malformed{"jasc_header", PaletteFileFormat::Jasc, Text("JASC_PAL\n0100\n1\n1 2 3\n"),
                  "/tmp/in.pal: line 1: a JASC palette starts with \"JASC-PAL\""},
        Malformed{"jasc_version", PaletteFileFormat::Jasc, Text("JASC-PAL\n0200\n1\n1 2 3\n"),
                  "/tmp/in.pal: line 2: the version is \"0200\", not \"0100\""},
        Malformed{"jasc_count_text", PaletteFileFormat::Jasc, Text("JASC-PAL\n0100\nmany\n"),
                  "/tmp/in.pal: line 3: \"many\" is not a number of colours"},
        Malformed{"jasc_257", PaletteFileFormat::Jasc, Text("JASC-PAL\n0100\n257\n"),
                  "/tmp/in.pal: line 3: more than 256 colours (\"257\")"},
        Malformed{"jasc_truncated", PaletteFileFormat::Jasc, Text("JASC-PAL\r\n0100\r\n3\r\n1 2 3\r\n4 5 6\r\n"),
                  "/tmp/in.pal: line 6: the file ends after 2 of 3 colours"},
        Malformed{"jasc_no_count", PaletteFileFormat::Jasc, Text("JASC-PAL\n0100\n"),
                  "/tmp/in.pal: line 3: the number of colours is missing"},
        Malformed{"jasc_value", PaletteFileFormat::Jasc, Text("JASC-PAL\n0100\n1\n1 2 999\n"),
                  "/tmp/in.pal: line 4: the blue value \"999\" is outside 0..255"},
        Malformed{"jasc_four_numbers", PaletteFileFormat::Jasc, Text("JASC-PAL\n0100\n1\n1 2 3 4\n"),
                  "/tmp/in.pal: line 4: more than three numbers: \"4\""},
        Malformed{"jasc_extra_colour", PaletteFileFormat::Jasc, Text("JASC-PAL\n0100\n1\n1 2 3\n4 5 6\n"),
                  "/tmp/in.pal: line 5: more colours than the 1 the file announces"},
        Malformed{"jasc_count_0256_zeros", PaletteFileFormat::Jasc, Text("JASC-PAL\n0100\n00257\n"),
                  "/tmp/in.pal: line 3: more than 256 colours (\"00257\")"},
        Malformed{"gimp_no_colours", PaletteFileFormat::Gimp, Text("GIMP Palette\nName: none\n# only this\n"),
                  "/tmp/in.pal: line 4: the file holds no colours; a palette file needs at least one"},
        Malformed{"jasc_no_colours", PaletteFileFormat::Jasc, Text("JASC-PAL\n0100\n000\n"),
                  "/tmp/in.pal: line 3: the file holds no colours; a palette file needs at least one"},
        // The file's bytes are quoted, never obeyed or cut: ESC, a NUL, a
        // C1 control, a broken UTF-8 byte and a backslash written out;
        // letters of other scripts kept.
        Malformed{"gimp_control_bytes", PaletteFileFormat::Gimp,
                  Raw("GIMP Palette\n\x1B[2J\x1B]0;x\x07 0 0\n"),
                  "/tmp/in.pal: line 2: \"\\x1B[2J\\x1B]0;x\\x07\" is not a number"},
        Malformed{"gimp_nul_and_more", PaletteFileFormat::Gimp,
                  Raw("GIMP Palette\n1 2 a\0b\xC2\x9B\xFF\\\xD9\x84\n"),
                  "/tmp/in.pal: line 2: \"a\\x00b\\xC2\\x9B\\xFF\\\\\xD9\x84\" is not a number"},
        Malformed{"act_truncated", PaletteFileFormat::Adobe, Act(767, 0, 0),
                  "/tmp/in.pal: 767 bytes; an Adobe colour table has 768 or 772 bytes"},
        Malformed{"act_count_257", PaletteFileFormat::Adobe, Act(772, 257, 0xFFFF),
                  "/tmp/in.pal: byte 768: the table says it holds 257 colours; it holds 1 to 256"},
        Malformed{"act_transparent", PaletteFileFormat::Adobe, Act(772, 16, 16),
                  "/tmp/in.pal: byte 770: the transparent index 16 is not one of the table's 16 colours"}),
    [](const ::testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

TEST(PaletteFile, FormatComesFromTheExtension) {
  EXPECT_EQ(PaletteFormatOfName("a/b.GPL"), PaletteFileFormat::Gimp);
  EXPECT_EQ(PaletteFormatOfName("b.pal"), PaletteFileFormat::Jasc);
  EXPECT_EQ(PaletteFormatOfName("b.Act"), PaletteFileFormat::Adobe);
  // A dot in a directory name does not count as an extension, and upper or lower case makes no
  // difference in the names above.
  EXPECT_EQ(PaletteFormatOfName("x.gpl/palette"), std::nullopt);
  EXPECT_EQ(PaletteFormatOfName("palette.txt"), std::nullopt);
}

}  // namespace
}  // namespace velmorant
