/*
 * Checks the GUI block code in both directions: reading a block at a given offset of a file,
 * finding its signature, telling plain from compressed scripts, and building a new block. Small
 * helpers assemble blocks from a 16-byte header, 112 bytes of fields and a payload, and
 * table-driven cases then cut, lengthen or falsify them. The last test runs the whole path: build,
 * embed in an image, find, read, check the CRC and unpack.
 */
#include "block/gui_block.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "block/crc32_mpeg2.h"
#include "block/zlib_stream.h"
#include "script/bytes.h"

namespace velmorant {
namespace {

using namespace std::literals;

// Inputs holding a zero byte must be passed as sv literals; a plain literal would end at its first
// zero.
Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) Append(all, part);
  return all;
}

// A copy whose allocation ends at its last byte, so that the address
// sanitizer catches any read past the end of the file.
Bytes Exact(const Bytes& bytes) { return Bytes(bytes.begin(), bytes.end()); }

// Unchecked: length may not exceed the size of bytes.
Bytes Cut(const Bytes& bytes, std::size_t length) {
  return Bytes(bytes.begin(), bytes.begin() + length);
}

// The upper bytes are widened before the shift, since a byte of 0x80 or more shifted by 24 would
// not fit a signed int. Needs four bytes from at.
std::uint32_t BE32At(const Bytes& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The bytes go 1, 8, 15 and so on, repeating after 256. Neighbours differ by 7 modulo 256, so the
// signature (0E then F1) and the TMS tag (01 then 54) cannot turn up in it by chance.
Bytes Pattern(std::size_t size, std::uint8_t first = 1) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(first + i * 7);
  return bytes;
}

// A 16-byte text field as firmware writes it: the text, a zero, FF to the end.
Bytes Field(std::string_view text) {
  Bytes field = Text(text);
  field.push_back(0);
  // "1.2" becomes 3 characters, a zero and 12 bytes of FF. A text of 16 characters would lose its
  // zero here, so unterminated fields are made with Text instead.
  field.resize(16, 0xFF);
  return field;
}

// 16 + 16 + 16 + 64 = 112 bytes, provided that each replaced field is 16 bytes long too.
Bytes Fields(const Bytes& name = Field("Velmorant"), const Bytes& version = Field("1.2"),
             const Bytes& date = Field("2020-01-01")) {
  return Join({name, version, date, Bytes(64, 0xFF)});
}

// Signature, size field, slot length, a dummy CRC, then the 112 bytes of
// fields and whatever payload follows.
Bytes Block(std::uint32_t size_field, const Bytes& fields, const Bytes& payload) {
  // The size field is not derived from the payload, so a case can claim more or less than is
  // there. The reading cases expect their results despite the dummy CRC.
  return Join({Bytes(kGuiSignature.begin(), kGuiSignature.end()), BE32Bytes(size_field),
               BE32Bytes(65536), Bytes{0xDE, 0xAD, 0xBE, 0xEF}, fields, payload});
}

const Bytes kPrefix(5, 0xAA);  // the block sits at offset 5 of the file

// One file and what reading its block at offset 5 must give; size is the number as stored, even
// where the file holds less.
struct ReadCase {
  std::string what;
  Bytes file;
  std::uint16_t size;
  std::string name;
  std::string version;
  std::string date;
  Bytes payload;
};

std::vector<ReadCase> ReadCases() {
  const Bytes ten = Pattern(10);
  // Longer than the 8917 bytes its case expects (0x2345 = 9029, less 112), so there the size field
  // ends the payload, not the end of the file.
  const Bytes long_payload = Pattern(9000);
  std::vector<ReadCase> cases = {
      {"zero-ended texts, image goes on after the payload",
       Join({kPrefix, Block(122, Fields(), ten), Bytes(20, 0)}), 122, "Velmorant", "1.2",
       "2020-01-01", ten},
      {"name starting with a zero byte", Join({kPrefix, Block(122, Fields(Field("")), ten)}),
       122, "", "1.2", "2020-01-01", ten},
      {"name without a zero runs on into the version",
       Join({kPrefix, Block(122, Fields(Text("NNNNNNNNNNNNNNNN"), Field("abc")), ten)}), 122,
       "NNNNNNNNNNNNNNNNabc", "abc", "2020-01-01", ten},
      {"fields run on to the block's end",
       Join({kPrefix, Text("\x0E\xF1\x01\x00\x00\x00\x00\x05"sv), Bytes(8, 0x01),
             Bytes(24, 'x')}),
       5, std::string(24, 'x'), std::string(8, 'x'), "", {}},
      {"only bytes 6 and 7 of the size field count",
       Join({kPrefix, Block(0x00012345, Fields(), long_payload)}), 9029, "Velmorant", "1.2",
       "2020-01-01", Cut(long_payload, 8917)},
      {"payload cut short by the end of the file",
       Join({kPrefix, Block(112 + 1000, Fields(), Pattern(50))}), 1112, "Velmorant", "1.2",
       "2020-01-01", Pattern(50)},
      {"size 112 has no payload", Join({kPrefix, Block(112, Fields(), ten)}), 112, "Velmorant",
       "1.2", "2020-01-01", {}},
      {"size below 112 has no payload", Join({kPrefix, Block(12, Fields(), ten)}), 12,
       "Velmorant", "1.2", "2020-01-01", {}},
      {"block ends inside the fill",
       Join({kPrefix, Cut(Block(212, Fields(), {}), 100)}),
       212, "Velmorant", "1.2", "2020-01-01", {}},
  };
  // A block cut within its first 8 bytes: the missing size bytes count as 0.
  const Bytes head = {0x0E, 0xF1, 0x01, 0x00, 0x12, 0x34, 0x56, 0x78};
  // Indexed by the length kept. With 7 bytes only the high size byte 0x56 is there, giving 0x5600;
  // 0x12 and 0x34 lie in the upper half of the field and never count.
  const std::uint16_t sizes[] = {0, 0, 0, 0, 0, 0, 0, 0x5600, 0x5678};
  for (std::size_t length = 0; length <= 8; ++length) {
    cases.push_back({"block of " + std::to_string(length) + " bytes at the end of the file",
                     Join({kPrefix, Cut(head, length)}), sizes[length],
                     "", "", "", {}});
  }
  return cases;
}

TEST(ReadGuiBlock, ReadsSizeTextsAndPayloadWithinTheFile) {
  for (const ReadCase& c : ReadCases()) {
    SCOPED_TRACE(c.what);
    const Bytes file = Exact(c.file);
    const GuiBlockView view = ReadGuiBlock(file, kPrefix.size());
    EXPECT_EQ(view.size, c.size);
    EXPECT_EQ(view.name, c.name);
    EXPECT_EQ(view.version, c.version);
    EXPECT_EQ(view.date, c.date);
    EXPECT_EQ(view.payload, c.payload);
  }
}

// Offset 8 in a file of 5 bytes: an unsigned "size minus offset" would wrap to a huge count
// instead of going negative.
TEST(ReadGuiBlock, OffsetPastTheEndReadsNothing) {
  const Bytes file = Exact(kPrefix);
  const GuiBlockView view = ReadGuiBlock(file, file.size() + 3);
  EXPECT_EQ(view.size, 0);
  EXPECT_TRUE(view.name.empty());
  EXPECT_TRUE(view.payload.empty());
}

TEST(FindGuiSignature, FindsTheFirstOccurrence) {
  const Bytes sig(kGuiSignature.begin(), kGuiSignature.end());
  // Two copies, so that a search returning the later one fails.
  Bytes image(0x30000, 0xFF);
  std::copy(sig.begin(), sig.end(), image.begin() + 0x20000);
  std::copy(sig.begin(), sig.end(), image.begin() + 0x28000);
  struct Case {
    std::string what;
    Bytes file;
    std::size_t found;
  };
  // In the partial match, 0E F1 01 is followed by another 0E: the search must take that byte as a
  // new start, not skip it, to find offset 3.
  const Case cases[] = {
      {"empty file", {}, kNotFound},
      {"no signature", Pattern(1000), kNotFound},
      {"at offset 0", Join({sig, Pattern(10)}), 0},
      {"twice in an image", image, 0x20000},
      {"after a partial match", Join({Bytes{0x0E, 0xF1, 0x01}, sig}), 3},
      {"cut by the end of the file", Join({Pattern(9), Bytes{0x0E, 0xF1, 0x01}}), kNotFound},
      {"last four bytes", Join({Pattern(9), sig}), 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindGuiSignature(Exact(c.file)), c.found) << c.what;
  }
}

TEST(IsPlainScript, LooksForTheTmsTagAnywhere) {
  struct Case {
    std::string what;
    Bytes payload;
    bool plain;
  };
  // A zlib-looking start does not outweigh the tag: the bytes 01 54 4D 53 decide, wherever they
  // stand, and their case matters.
  const Case cases[] = {
      {"empty", {}, false},
      {"tag at the start", Text("\x01TMS rest"sv), true},
      {"tag inside a zlib-looking payload", Text("\x78\x01\x02\x01TMS\x05"sv), true},
      {"tag cut by the end", Text("\x78\x01\x01TM"sv), false},
      {"lower-case letters", Text("\x01tms"sv), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlainScript(Exact(c.payload)), c.plain) << c.what;
}

// The fixed fields of every block this program writes, byte by byte.
const std::string_view kOurFields =
    "Velmorant" "\0" "\xFF\xFF\xFF\xFF\xFF\xFF"
    "0.0.0" "\0" "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
    "2007-07-09" "\0" "\xFF\xFF\xFF\xFF\xFF"sv;

TEST(BuildGuiBlock, LaysOutHeaderFieldsPayloadAndPadding) {
  struct Case {
    std::size_t payload_size;
    std::size_t block_size;
    Bytes size_field;
  };
  // The size field is payload plus 112, so 1000 gives 1112 = 0x458. Header, fields and payload
  // fill 65536 bytes exactly at 65408 (16 + 112 + 65408); one byte more makes the block grow by
  // one, without padding to another boundary.
  const Case cases[] = {
      {0, 65536, {0x00, 0x00, 0x00, 0x70}},
      {1000, 65536, {0x00, 0x00, 0x04, 0x58}},
      {65408, 65536, {0x00, 0x00, 0xFF, 0xF0}},
      {65409, 65537, {0x00, 0x00, 0xFF, 0xF1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "payload of " << c.payload_size << " bytes");
    const Bytes payload = Pattern(c.payload_size);
    const Bytes block = BuildGuiBlock(payload);
    ASSERT_EQ(block.size(), c.block_size);
    // Where the payload stops and the zero padding starts.
    const std::size_t end = 16 + 112 + c.payload_size;
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 4), (Bytes{0x0E, 0xF1, 0x01, 0x00}));
    EXPECT_EQ(Bytes(block.begin() + 4, block.begin() + 8), c.size_field);
    // Stays 65536 even for the block of 65537 bytes.
    EXPECT_EQ(Bytes(block.begin() + 8, block.begin() + 12), (Bytes{0x00, 0x01, 0x00, 0x00}));
    // The CRC covers the fields and the payload, but neither the header nor the padding.
    EXPECT_EQ(Bytes(block.begin() + 12, block.begin() + 16),
              BE32Bytes(Crc32Mpeg2Bytewise(block.data() + 16, end - 16)));
    EXPECT_EQ(Bytes(block.begin() + 16, block.begin() + 64), Text(kOurFields));
    EXPECT_EQ(Bytes(block.begin() + 64, block.begin() + 128), Bytes(64, 0xFF));
    EXPECT_EQ(Bytes(block.begin() + 128, block.begin() + end), payload);
    // Empty for the two largest payloads, which leave no room for padding.
    EXPECT_EQ(Bytes(block.begin() + end, block.end()), Bytes(block.size() - end, 0));
  }
}

// A block written by this program, inside an image, is found and read again
// as the open command reads it.
TEST(BuildGuiBlock, ReadsBackFromAFirmwareImage) {
  // Begins with the tag, so the uncompressed round is recognised as plain.
  const Bytes script = Join({Text("\x01TMS"sv), Pattern(3000)});
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "plain");
    const Bytes payload = compressed ? Deflate(script) : script;
    // The FF before and the 0x33 after differ from the block's zero padding; the payload read back
    // must include none of them.
    const Bytes image = Join({Bytes(0x20000, 0xFF), BuildGuiBlock(payload), Bytes(100, 0x33)});
    const std::size_t offset = FindGuiSignature(image);
    ASSERT_EQ(offset, 0x20000u);
    const GuiBlockView view = ReadGuiBlock(image, offset);
    EXPECT_EQ(view.name, "Velmorant");
    EXPECT_EQ(view.version, "0.0.0");
    EXPECT_EQ(view.date, "2007-07-09");
    EXPECT_EQ(view.size, payload.size() + 112);
    EXPECT_EQ(view.payload, payload);
    // The stored size doubles as the length under the CRC, as both count the 112 bytes of fields
    // plus the payload.
    EXPECT_EQ(BE32At(image, offset + 12),
              Crc32Mpeg2(image.data() + offset + 16, view.size));
    // The deflated bytes must not contain the tag, or the payload would be taken for a plain
    // script and not be inflated.
    EXPECT_EQ(IsPlainScript(view.payload), !compressed);
    EXPECT_EQ(compressed ? Inflate(view.payload) : view.payload, script);
  }
}

}  // namespace
}  // namespace velmorant
