/*
 * Checks that scripts written chunk by chunk read back as the same graphics, palette and table,
 * and fixes what the readers give for cut or falsified ones. The helpers lay out chunks as plain
 * bytes and Join puts them in file order, so a case can spoil a single field. The round trip runs
 * AssembleScript and then ReadScript over seeded random graphics; the other tests compare single
 * chunks byte for byte or list the graphics a scan finds. AssembleScript and WriteGraphicChunk
 * store a coded size in the records they are given, so both are also run twice on the same data.
 */
#include "script/chunks.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "script/rle.h"

namespace velmorant {
namespace {

Bytes TagBytes(const Tag& tag) { return Bytes(tag.begin(), tag.end()); }

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) Append(all, p);
  return all;
}

// An XFG chunk laid out by hand, so that its fields can be made wrong.
struct RawGraphic {
  std::uint32_t id = 1;
  // Set apart from the code, so that a case can claim more pixels than its code describes.
  std::uint32_t pixel_size = 0;
  Bytes code;
  std::uint16_t height = 1;
  std::uint16_t width = 1;
  std::optional<std::uint32_t> chunk_length;  // default: 24 + code + fill
  std::optional<std::uint32_t> encoded_size;  // default: code length

  Bytes Chunk() const {
    // Rounds the code up to a multiple of 4: 7 bytes take 1 of fill and 10 take 2. The outer % 4
    // turns the 4 that a code of 8 bytes would get into 0.
    const std::size_t fill = (4 - code.size() % 4) % 4;
    Bytes chunk = TagBytes(kXfgTag);
    // The length counts from the tag on: five fields of 4 bytes and two of 2 make 24, then code
    // and fill. An override changes only the number written, not the bytes laid out.
    Append(chunk,
           LE32Bytes(chunk_length.value_or(static_cast<std::uint32_t>(24 + code.size() + fill))));
    Append(chunk, LE32Bytes(id));
    Append(chunk, LE32Bytes(pixel_size));
    Append(chunk, LE32Bytes(encoded_size.value_or(static_cast<std::uint32_t>(code.size()))));
    Append(chunk, LE16Bytes(height));
    Append(chunk, LE16Bytes(width));
    Append(chunk, code);
    chunk.resize(chunk.size() + fill, 0);
    return chunk;
  }
};

// A 2 x 3 graphic (rows of 4 bytes) coded as two repeats.
RawGraphic SmallGraphic(std::uint32_t id) {
  // The code means four 7s and four 9s, which fill 2 rows of 3 pixels and 1 pad byte. The two
  // empty values let Chunk work out the length and the coded size.
  return RawGraphic{id, 8, {0x04, 0x07, 0x04, 0x09}, 2, 3, {}, {}};
}

// The size must not pass bytes.size(), as nothing here checks the end iterator.
Bytes Prefix(const Bytes& bytes, std::size_t size) {
  return Bytes(bytes.begin(), bytes.begin() + size);
}

// Twelve bytes, so the next chunk starts on a multiple of 4. The last field is where
// AssembleScript puts the script's total size; the reading tests leave it 0.
Bytes Header() { return Join({TagBytes(kTmsTag), LE32Bytes(12), LE32Bytes(0)}); }

PaletteEntries NumberedPalette() {
  PaletteEntries entries{};
  // Every entry differs, entry 10 being 0xFF0A0A0A, so a shifted or swapped entry shows.
  for (std::uint32_t i = 0; i < 256; ++i) entries[i] = 0xFF000000u | (i * 0x010101u);
  return entries;
}

Bytes TableChunk(std::uint16_t rows) {
  Bytes chunk = TagBytes(kYtsTag);
  Append(chunk, LE16Bytes(0xBEEF));
  Append(chunk, LE16Bytes(rows));
  // With the 8 bytes before it this makes 12 + 32 * rows: 44 bytes for one row, 76 for two.
  for (std::size_t i = 0; i < 4 + 32u * rows; ++i) chunk.push_back(static_cast<std::uint8_t>(i));
  return chunk;
}

std::vector<std::uint32_t> Ids(const std::vector<ReadGraphic>& graphics) {
  std::vector<std::uint32_t> ids;
  for (const ReadGraphic& g : graphics) ids.push_back(g.graphic.ID);
  return ids;
}

// Builds runs of 1 to 9 bytes, about two thirds of them of value 5, and lets about a quarter of
// the bytes take value + k, which breaks runs up. The encoder so meets both repeats and literals.
// EncodedSize is left for the writer to set.
TGFX MakeGraphic(std::mt19937& rng, std::uint32_t id, std::uint16_t width, std::uint16_t height) {
  TGFX g;
  g.ID = id;
  g.Width = width;
  g.Height = height;
  g.RowPad = RowPadFor(width);
  g.PixelSize = static_cast<std::uint32_t>(height) * (width + g.RowPad);
  g.Pixels.resize(g.PixelSize);
  for (std::size_t i = 0; i < g.Pixels.size();) {
    // The last run is held to the bytes that remain; without the limit it would write past Pixels.
    const std::size_t run = std::min<std::size_t>(g.Pixels.size() - i, 1 + rng() % 9);
    const auto value = static_cast<std::uint8_t>(rng() % 3 == 0 ? rng() : 5);
    for (std::size_t k = 0; k < run; ++k) g.Pixels[i + k] = rng() % 4 == 0 ? value + k : value;
    i += run;
  }
  return g;
}

TEST(AssembleScriptTest, ReadingBackGivesTheSameGraphicsAndPalette) {
  std::mt19937 rng(5);
  TTGFX graphics;
  // Every remainder by 4 occurs, as do an empty row and one of 130 bytes, longer than the 127 that
  // a repeat byte 0x7F gives.
  const std::uint16_t widths[] = {1, 2, 3, 4, 5, 7, 8, 33, 0, 130};
  for (std::size_t i = 0; i < std::size(widths); ++i) {
    graphics.push_back(MakeGraphic(rng, 300 + static_cast<std::uint32_t>(i), widths[i],
                                   static_cast<std::uint16_t>(1 + i * 3)));
  }
  PaletteEntries palette = NumberedPalette();
  palette[3] = 0x00123456;  // alpha 0 stays as it is
  // Holds a table but no palette or graphics, so those in the result can come only from the
  // arguments.
  const Bytes loaded = Join({Header(), TableChunk(2), TagBytes(kDneTag)});

  const Bytes script =
      AssembleScript(graphics, static_cast<std::uint32_t>(graphics.size()), palette, loaded);

  ASSERT_GE(script.size(), 16u);
  EXPECT_EQ(Bytes(script.begin(), script.begin() + 4), TagBytes(kTmsTag));
  EXPECT_EQ(ReadLE32(script, 4), 12u);
  EXPECT_EQ(ReadLE32(script, 8), script.size());
  EXPECT_EQ(Bytes(script.end() - 4, script.end()), TagBytes(kDneTag));
  EXPECT_EQ(CopyTableChunk(script), TableChunk(2));

  const ScriptContents read = ReadScript(script);
  ASSERT_TRUE(read.palette.has_value());
  EXPECT_EQ(*read.palette, palette);
  EXPECT_TRUE(read.has_graphic_tag);
  ASSERT_EQ(read.graphics.size(), graphics.size());
  for (std::size_t i = 0; i < graphics.size(); ++i) {
    SCOPED_TRACE(i);
    const TGFX& in = graphics[i];
    const TGFX& out = read.graphics[i].graphic;
    // Encoded afresh from the pixels, so the expected size rests on neither record. For 7 coded
    // bytes, the graphic read back has 7 and the one written has 8.
    const std::uint32_t m = static_cast<std::uint32_t>(RleEncodeWindow(in.Pixels).size());
    EXPECT_TRUE(read.graphics[i].DecodedOk());
    EXPECT_TRUE(DecodesWhole(out));
    EXPECT_EQ(out.ID, in.ID);
    EXPECT_EQ(out.Width, in.Width);
    EXPECT_EQ(out.Height, in.Height);
    EXPECT_EQ(out.PixelSize, in.PixelSize);
    EXPECT_EQ(out.RowPad, in.RowPad);
    EXPECT_EQ(out.Pixels, in.Pixels);
    EXPECT_EQ(out.EncodedSize, m);                   // read back without the fill
    EXPECT_EQ(in.EncodedSize, m + (4 - m % 4) % 4);  // the record keeps the fill
  }

  // These copies already hold the sizes grown by the first call, so an equal script shows that the
  // sizes do not feed into the output.
  TTGFX again = graphics;
  EXPECT_EQ(AssembleScript(again, static_cast<std::uint32_t>(again.size()), palette, loaded),
            script);

  // The look-only form gives the same script and leaves the coded sizes.
  TTGFX looked_at = graphics;
  // A filled size is a multiple of 4, so 7 could not survive if one were stored.
  for (TGFX& g : looked_at) g.EncodedSize = 7;
  EXPECT_EQ(AssembleScriptOf(looked_at, static_cast<std::uint32_t>(looked_at.size()), palette, loaded),
            script);
  for (const TGFX& g : looked_at) EXPECT_EQ(g.EncodedSize, 7u);
}

TEST(AssembleScriptTest, NoGraphicsAndNoTable) {
  TTGFX none;
  const PaletteEntries palette = NumberedPalette();
  const Bytes script = AssembleScript(none, 0, palette, Bytes{});
  // 12 bytes of header, 1036 of palette and 4 of end tag make 1052.
  EXPECT_EQ(script, Join({TagBytes(kTmsTag), LE32Bytes(12), LE32Bytes(1052),
                          WritePaletteChunk(palette), TagBytes(kDneTag)}));

  const Bytes with_table = AssembleScript(none, 0, palette, Join({Header(), TableChunk(1)}));
  EXPECT_EQ(with_table.size(), 1052u + 44u);
  EXPECT_EQ(ReadLE32(with_table, 8), 1052u + 44u);

  // A count past the table writes only the graphics that exist.
  TTGFX one(1);  // no pixels: a 24-byte chunk
  EXPECT_EQ(AssembleScript(one, 5, palette, Bytes{}).size(), 1052u + 24u);
}

TEST(WriteGraphicChunkTest, LayoutAndFill) {
  TGFX g;
  g.ID = 0x12C;
  g.Width = 8;
  g.Height = 1;
  g.PixelSize = 8;
  // The code is 81 41 (one literal), 05 42 (five repeats) and 82 43 44 (two literals). One zero
  // fills it to 8, so the chunk length is 24 + 8 = 32 while the coded size in the chunk stays 7.
  g.Pixels = {0x41, 0x42, 0x42, 0x42, 0x42, 0x42, 0x43, 0x44};  // codes to 7 bytes
  const Bytes expected = Join({TagBytes(kXfgTag),
                               LE32Bytes(32),
                               LE32Bytes(0x12C),
                               LE32Bytes(8),
                               LE32Bytes(7),
                               LE16Bytes(1),
                               LE16Bytes(8),
                               {0x81, 0x41, 0x05, 0x42, 0x82, 0x43, 0x44, 0x00}});
  EXPECT_EQ(WriteGraphicChunk(g), expected);
  EXPECT_EQ(g.EncodedSize, 8u);
  EXPECT_EQ(WriteGraphicChunk(g), expected);  // the grown EncodedSize is not reused
  EXPECT_EQ(g.EncodedSize, 8u);
}

TEST(WritePaletteChunkTest, Layout) {
  const PaletteEntries palette = NumberedPalette();
  const Bytes chunk = WritePaletteChunk(palette);
  ASSERT_EQ(chunk.size(), 1036u);
  // The last four bytes are 0x040C = 1036, the whole chunk: 12 bytes, then 256 entries of 4.
  EXPECT_EQ(Bytes(chunk.begin(), chunk.begin() + 12),
            (Bytes{0x01, 'T', 'L', 'P', 0x00, 0x01, 0x00, 0x01, 0x0C, 0x04, 0x00, 0x00}));
  EXPECT_EQ(ReadLE32(chunk, 12 + 4 * 255), palette[255]);
}

TEST(CopyTableChunkTest, Cases) {
  const Bytes table = TableChunk(2);  // 76 bytes
  struct Case {
    std::string name;
    Bytes script;
    Bytes expected;
  };
  // The row count sets how much is copied, up to the script's end: 2 rows ask for 76 bytes, but
  // when 50 are left, 50 come back. With the row count itself cut, the 7 bytes present are
  // returned.
  const Case cases[] = {
      {"none", Join({Header(), TagBytes(kDneTag)}), {}},
      {"whole", Join({Header(), table, TagBytes(kDneTag)}), table},
      {"cut by the end", Join({Header(), Prefix(table, 50)}), Prefix(table, 50)},
      {"row count cut by the end", Join({Header(), TagBytes(kYtsTag), {0xAA, 0xBB, 0x01}}),
       Join({TagBytes(kYtsTag), {0xAA, 0xBB, 0x01}})},
      {"first of two", Join({table, TableChunk(0)}), table},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CopyTableChunk(c.script), c.expected);
  }
}

TEST(ReadPaletteTest, EntriesAfterTheFirstTagAndCutEntries) {
  const PaletteEntries palette = NumberedPalette();
  const Bytes chunk = WritePaletteChunk(palette);
  EXPECT_FALSE(ReadPalette(Join({Header(), TagBytes(kDneTag)})).has_value());

  // Found at any offset, even an odd one.
  const auto odd =
      ReadPalette(Join({{0x00, 0x00, 0x00}, chunk, WritePaletteChunk(PaletteEntries{})}));
  ASSERT_TRUE(odd.has_value());
  EXPECT_EQ(*odd, palette);

  // Cut inside entry 10: its two present bytes are kept, the rest read 0.
  const auto cut = ReadPalette(Prefix(chunk, 12 + 4 * 10 + 2));
  ASSERT_TRUE(cut.has_value());
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ((*cut)[i], palette[i]);
  // The low bytes of 0xFF0A0A0A come first in the script, so 0x0A0A is left.
  EXPECT_EQ((*cut)[10], palette[10] & 0xFFFF);
  for (std::size_t i = 11; i < 256; ++i) EXPECT_EQ((*cut)[i], 0u);
}

struct ScanCase {
  std::string name;
  Bytes script;
  std::vector<std::uint32_t> ids;
};

TEST(ReadGraphicsTest, ScanCases) {
  RawGraphic tag_in_code = SmallGraphic(2);
  // The tag sits 28 bytes after the chunk's own, on the scan's 4-byte grid.
  tag_in_code.code = {0x87, 0xAA, 0xBB, 0xCC, 0x01, 'X', 'F', 'G', 0x01, 0x07};
  RawGraphic zero_length = SmallGraphic(3);
  // A step of 0 would meet the same chunk again without end, so the scan has to stop after listing
  // it once.
  zero_length.chunk_length = 0;
  RawGraphic wrapping = SmallGraphic(4);
  // In 32 bits the sum is 4, which would send the scan back into the header.
  wrapping.chunk_length = 0xFFFFFFF8;  // 12 + this passes 2^32
  RawGraphic short_length = SmallGraphic(5);
  // The chunk is at 12, so the scan goes on at 20, its ID field, and by fours reaches the next
  // chunk at 40.
  short_length.chunk_length = 8;  // lands inside its own fields, then steps by 4

  PaletteEntries palette = NumberedPalette();
  // Entry 5, 0xFF050505, is then taken as the chunk length and leads past the end, so nothing is
  // listed after 77.
  palette[4] = 0x47465801;  // the bytes 01 58 46 47
  palette[6] = 77;          // read as that graphic's ID
  // Eight bytes in all, so the tag is off the grid but whatever follows stays on it.
  const Bytes odd_tag = Join({{0x00, 0x00}, TagBytes(kXfgTag), {0x00, 0x00}});

  // A graphic is listed once its 24 fixed bytes are there: 23 drop it, and 24 keep it even with no
  // code behind them.
  const ScanCase cases[] = {
      {"no tag", Join({Header(), WritePaletteChunk(NumberedPalette())}), {}},
      {"two graphics",
       Join({Header(), SmallGraphic(1).Chunk(), SmallGraphic(2).Chunk(), TagBytes(kDneTag)}),
       {1, 2}},
      {"tag inside coded bytes is jumped over",
       Join({Header(), tag_in_code.Chunk(), SmallGraphic(9).Chunk(), TagBytes(kDneTag)}),
       {2, 9}},
      {"palette entry after the graphics starts a graphic",
       Join({Header(), SmallGraphic(1).Chunk(), WritePaletteChunk(palette), TagBytes(kDneTag)}),
       {1, 77}},
      {"tag off the 4-byte grid is not seen",
       Join({Header(), SmallGraphic(1).Chunk(), odd_tag, TagBytes(kDneTag)}),
       {1}},
      {"first tag anywhere anchors the scan",
       Join({{0x00}, SmallGraphic(1).Chunk(), SmallGraphic(2).Chunk()}),
       {1, 2}},
      {"chunk length 0 ends the scan",
       Join({Header(), zero_length.Chunk(), SmallGraphic(2).Chunk(), TagBytes(kDneTag)}),
       {3}},
      {"wrapping chunk length ends the scan",
       Join({Header(), wrapping.Chunk(), SmallGraphic(2).Chunk(), TagBytes(kDneTag)}),
       {4}},
      {"short chunk length still moves on",
       Join({Header(), short_length.Chunk(), SmallGraphic(2).Chunk(), TagBytes(kDneTag)}),
       {5, 2}},
      {"cut fixed fields: not listed, earlier ones stay",
       Join({Header(), SmallGraphic(1).Chunk(), Prefix(SmallGraphic(2).Chunk(), 23)}),
       {1}},
      {"fixed fields exactly at the end",
       Join({Header(), Prefix(SmallGraphic(6).Chunk(), 24)}),
       {6}},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Ids(ReadGraphics(c.script)), c.ids);
  }
}

TEST(ReadGraphicsTest, CodedBytesCutByTheEnd) {
  const Bytes chunk = SmallGraphic(1).Chunk();                   // code 04 07 04 09
  const Bytes script = Join({Header(), Prefix(chunk, 24 + 3)});  // code 04 07 04
  const auto graphics = ReadGraphics(script);
  ASSERT_EQ(graphics.size(), 1u);
  const TGFX& g = graphics[0].graphic;
  // The size stays as the chunk states it, while Encoded holds only the 3 bytes present.
  EXPECT_EQ(g.EncodedSize, 4u);
  EXPECT_EQ(g.Encoded, (Bytes{0x04, 0x07, 0x04}));
  EXPECT_EQ(graphics[0].decoded, 8u);                    // the cut repeat still counts...
  EXPECT_EQ(g.Pixels, (Bytes{7, 7, 7, 7, 0, 0, 0, 0}));  // ...but writes nothing
  EXPECT_EQ(g.RowPad, 1);
  EXPECT_FALSE(graphics[0].DecodedOk());  // although the count matches PixelSize
  EXPECT_FALSE(DecodesWhole(g));

  // A literal cut short counts its whole length and copies what is there.
  RawGraphic literal = SmallGraphic(2);
  literal.code = {0x88, 1, 2, 3, 4, 5, 6, 7, 8};
  const Bytes whole = literal.Chunk();
  const auto cut = ReadGraphics(Join({Header(), Prefix(whole, 24 + 5)}));
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].decoded, 8u);
  EXPECT_EQ(cut[0].graphic.Pixels, (Bytes{1, 2, 3, 4, 0, 0, 0, 0}));
}

TEST(ReadGraphicsTest, PixelSizeLargerThanTheCodeCanDescribe) {
  struct Case {
    std::string name;
    std::uint32_t pixel_size;
    Bytes code;
    std::size_t allocated;
    std::uint32_t decoded;
  };
  // A repeat pair gives at most 127 pixels, so 16 code bytes give 8 * 127 = 1016 whatever the
  // claimed size. A lone last byte counts as a pair: 3 bytes give 254. Sizing the buffer by
  // PixelSize instead would ask for 4 GiB for a 40-byte chunk.
  const Case cases[] = {
      {"huge size in a 40-byte chunk", 0xFFFFFFFF, Bytes(16, 0x7F), 127 * 8, 127 * 8},
      {"no code at all", 1000, {}, 0, 0},
      {"just over the limit", 255, {0x7F, 0x01, 0x7F, 0x02}, 254, 254},
      {"odd code length", 0xFFFFFFFF, {0x7F, 0x01, 0x7F}, 254, 254},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawGraphic raw = SmallGraphic(1);
    raw.pixel_size = c.pixel_size;
    raw.code = c.code;
    const auto graphics = ReadGraphics(Join({Header(), raw.Chunk()}));
    ASSERT_EQ(graphics.size(), 1u);
    EXPECT_EQ(graphics[0].graphic.PixelSize, c.pixel_size);
    EXPECT_EQ(graphics[0].graphic.Pixels.size(), c.allocated);
    EXPECT_EQ(graphics[0].decoded, c.decoded);
    EXPECT_FALSE(graphics[0].DecodedOk());
    EXPECT_FALSE(DecodesWhole(graphics[0].graphic));
  }
}

TEST(ReadScriptTest, TinyScripts) {
  // Each source is 8 bytes, short of a graphic's 24 fixed bytes and of the first palette entry at
  // offset 12. No prefix may therefore list a graphic, and a palette that is found must be all
  // zeros.
  const Bytes sources[] = {Join({TagBytes(kXfgTag), LE32Bytes(24)}),
                           Join({TagBytes(kTlpTag), LE32Bytes(7)}), Bytes(8, 0x01)};
  for (const Bytes& source : sources) {
    for (std::size_t size = 0; size <= source.size(); ++size) {
      SCOPED_TRACE(size);
      const Bytes script = Prefix(source, size);
      const ScriptContents read = ReadScript(script);
      EXPECT_TRUE(read.graphics.empty());
      if (read.palette) {
        for (std::size_t i = 0; i < 256; ++i) ASSERT_EQ((*read.palette)[i], 0u);
      }
    }
  }
  // The flag tells of the tag alone, so it is true here although no graphic is listed.
  EXPECT_TRUE(ReadScript(Join({TagBytes(kXfgTag), LE32Bytes(24)})).has_graphic_tag);
  EXPECT_FALSE(ReadScript(Join({TagBytes(kXfgTag), LE32Bytes(24)})).palette.has_value());
}

}  // namespace
}  // namespace velmorant
