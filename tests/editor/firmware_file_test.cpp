// The open command reads a file in pieces; what it takes from it must be
// what the block readers give on the whole file in memory, wherever the
// signature, the tags and the header's texts fall against the pieces.
#include "block/firmware_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "block/crc32_mpeg2.h"
#include "block/gui_block.h"
#include "block/zlib_stream.h"
#include "script/chunks.h"
#include "theme/pixel_hash.h"
#include "tests/editor/editor_fixture.h"
#include "ui/file_system.h"

namespace velmorant::testing {
namespace {

constexpr std::size_t kPiece = ui::InputFile::kPieceSize;

Bytes Filler(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(0x20 + i % 61);
  return bytes;
}

// A block at `at` of a file of `size` filler bytes: the signature and the
// fields that follow, as `header` gives them.
Bytes WithBlock(std::size_t size, std::size_t at, const Bytes& header) {
  Bytes file = Filler(size);
  std::copy(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(std::min(header.size(), size - at)),
            file.begin() + static_cast<std::ptrdiff_t>(at));
  return file;
}

Bytes Header(std::uint32_t size_field) {
  Bytes header(kGuiHeaderSize, 0);
  std::copy(kGuiSignature.begin(), kGuiSignature.end(), header.begin());
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<std::uint8_t>(size_field >> (24 - 8 * i));
  Append(header, Bytes{1, 2, 3});
  return header;
}

// The same header with no zero byte in its texts.
Bytes HeaderWithoutZeros(std::uint32_t size_field) {
  Bytes header = Header(size_field);
  std::fill(header.begin() + 16, header.end(), 'x');
  return header;
}

// What the open command found in the whole file, by the block readers.
struct Reference {
  std::size_t at;
  GuiBlockView view;
  bool script_tag;
  std::uint32_t crc;
};

Reference Expected(const Bytes& file) {
  Reference r{FindGuiSignature(file), {}, false, 0};
  if (r.at == kNotFound) {
    r.script_tag = FindTag(file, kTmsTag) != kNotFound;
    return r;
  }
  r.view = ReadGuiBlock(file, r.at);
  std::uint32_t size_field = 0;
  for (std::size_t i = 4; i < 8; ++i) size_field = size_field << 8 | (r.at + i < file.size() ? file[r.at + i] : 0u);
  const std::size_t first = std::min(file.size(), r.at + 16);
  const std::size_t last = static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), std::uint64_t{first} + size_field));
  r.crc = Crc32Mpeg2(file.data() + first, last - first);
  return r;
}

TEST(FirmwareFileTest, TakesWhatTheBlockReadersFindInTheWholeFile) {
  const Bytes script = MakeScript({MakeGraphic(0x10, 8, 4, [](int x, int y) { return x + y; })}, GreyPalette());
  Bytes bare_large = script;
  Append(bare_large, Filler(kPiece + 100));
  Bytes tag_across = Filler(2 * kPiece);
  std::copy(kTmsTag.begin(), kTmsTag.end(), tag_across.begin() + kPiece - 2);
  Bytes two_blocks = WithBlock(3 * kPiece, 2 * kPiece + 5, Header(200));
  std::copy(kGuiSignature.begin(), kGuiSignature.end(), two_blocks.begin() + kPiece + 9);
  Bytes texts_run_on = WithBlock(4 * kPiece, 100, HeaderWithoutZeros(0x1000));
  std::fill(texts_run_on.begin() + 100 + 16, texts_run_on.begin() + 2 * kPiece + 17, 'y');
  texts_run_on[2 * kPiece + 17] = 0;

  // The most that is held of the file: the longest block that the size
  // field can give, unless the header's texts run on.
  const std::size_t block = kGuiHeaderSize + 0xFFFF - 112;
  struct Case {
    const char* name;
    Bytes file;
    std::size_t most_held;
  };
  const Case cases[] = {
      {"an image", MakeFirmware(script, true), block},
      {"a plain block", MakeFirmware(script, false, 0, kGuiSlotSize), block},
      {"the signature across two pieces", WithBlock(3 * kPiece, kPiece - 2, Header(5000)), block},
      {"the second of two signatures in the pieces", two_blocks, block},
      {"a block cut by the end of the file", WithBlock(kPiece + 60, kPiece, Header(3000)), block},
      {"a size field beyond the block", WithBlock(3 * kPiece, 10, Header(0x01000000)), block},
      {"header texts without a zero, to the end", WithBlock(2 * kPiece + 70000, 5, HeaderWithoutZeros(300)),
       2 * kPiece + 70000},
      {"header texts whose zero lies far on", texts_run_on, 2 * kPiece + 17 - 100 + 1},
      {"a bare script", script, 0},
      {"a bare script longer than a piece", bare_large, 0},
      {"the script tag across two pieces", tag_across, 0},
      {"nothing", Filler(kPiece + 3), 0},
      {"an empty file", {}, 0},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    ui::WriteWholeFile(dir / "file.bin", c.file);
    const FirmwareFile read = ReadFirmwareFile(dir / "file.bin", true);
    const Reference expected = Expected(c.file);
    EXPECT_EQ(read.size, c.file.size()) << c.name;
    ASSERT_EQ(read.block_offset, expected.at) << c.name;
    if (expected.at == kNotFound) {
      EXPECT_EQ(read.script_tag, expected.script_tag) << c.name;
      EXPECT_EQ(read.whole, expected.script_tag ? c.file : Bytes()) << c.name;
      continue;
    }
    const GuiBlockView view = ReadGuiBlock(read.block, 0);
    EXPECT_EQ(view.size, expected.view.size) << c.name;
    EXPECT_EQ(view.name, expected.view.name) << c.name;
    EXPECT_EQ(view.version, expected.view.version) << c.name;
    EXPECT_EQ(view.date, expected.view.date) << c.name;
    EXPECT_EQ(view.payload, expected.view.payload) << c.name;
    EXPECT_EQ(read.computed_crc, expected.crc) << c.name;
    EXPECT_LE(read.block.size(), c.most_held) << c.name;
  }
}

// With recovery on, the open hashes the file from its own reads: every byte
// goes to the sink once and in order, wherever the reads stop and start,
// and the hash is the one of the whole file (what was computed before from
// a read of its own). What the open takes stays the same.
TEST(FirmwareFileTest, TheSinkGetsTheWholeFileOnceInOrder) {
  const Bytes script = MakeScript({MakeGraphic(0x10, 8, 4, [](int x, int y) { return x + y; })}, GreyPalette());
  const std::size_t large = ui::InputFile::kLargeFileSize;
  Bytes bare_large = script;
  Append(bare_large, Filler(kPiece + 101));
  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {
      {"an empty file", {}},
      {"one byte", Filler(1)},
      {"a piece less one", Filler(kPiece - 1)},
      {"a piece", Filler(kPiece)},
      {"a piece and one", Filler(kPiece + 1)},
      {"an odd size of several pieces", Filler(3 * kPiece + 12345)},
      {"a large file, read in large pieces", Filler(large + 4097)},
      {"an image", MakeFirmware(script, true)},
      {"a block near the end of a large file", WithBlock(large + 333, large - 2 * kPiece, Header(5000))},
      {"a block across two pieces", WithBlock(3 * kPiece + 7, kPiece - 2, Header(5000))},
      {"a block cut by the end of the file", WithBlock(kPiece + 61, kPiece, Header(3000))},
      {"header texts without a zero, to the end", WithBlock(2 * kPiece + 70001, 5, HeaderWithoutZeros(300))},
      {"a bare script", script},
      {"a bare script longer than a piece", bare_large},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    ui::WriteWholeFile(dir / "file.bin", c.file);
    Bytes seen;
    Sha256Stream hash;
    const FirmwareFile read = ReadFirmwareFile(dir / "file.bin", true, [&](const std::uint8_t* data, std::size_t size) {
      seen.insert(seen.end(), data, data + size);
      hash.Add(data, size);
    });
    EXPECT_TRUE(read.read_whole) << c.name;
    EXPECT_TRUE(seen == c.file) << c.name << ": " << seen.size() << " bytes of " << c.file.size();
    EXPECT_EQ(hash.Hex(), Sha256Hex(c.file)) << c.name;
    EXPECT_EQ(read.stamp, ui::StampOf(dir / "file.bin")) << c.name;

    const FirmwareFile plain = ReadFirmwareFile(dir / "file.bin", true);
    EXPECT_EQ(read.block_offset, plain.block_offset) << c.name;
    EXPECT_TRUE(read.block == plain.block) << c.name;
    EXPECT_TRUE(read.whole == plain.whole) << c.name;
    EXPECT_EQ(read.computed_crc, plain.computed_crc) << c.name;
    EXPECT_FALSE(plain.read_whole) << c.name;
  }
}

TEST(FirmwareFileTest, FindsTheFirstSignatureForInsert) {
  TempFolder dir;
  for (std::size_t at : {std::size_t{0}, kPiece - 1, kPiece + 7}) {
    ui::WriteWholeFile(dir / "image.bin", WithBlock(2 * kPiece, at, Header(200)));
    EXPECT_EQ(FindGuiSignature(ui::InputFile(dir / "image.bin")), at);
  }
  ui::WriteWholeFile(dir / "image.bin", Filler(2 * kPiece));
  EXPECT_EQ(FindGuiSignature(ui::InputFile(dir / "image.bin")), kNotFound);
}

}  // namespace
}  // namespace velmorant::testing
