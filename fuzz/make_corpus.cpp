// Writes the starting inputs of the fuzz targets: scripts, blocks and firmware
// images made with the program's own writers, run-length codes, and small
// bitmaps of every depth and compression the loader is meant to read, PNG and
// GIF pictures, palette files of the three formats, and theme manifests.
// Usage: make_corpus <folder>; it fills <folder>/{open,script,rle,picture,palette,manifest,recovery}.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "block/gui_block.h"
#include "block/zlib_stream.h"
#include "script/bytes.h"
#include "script/chunks.h"
#include "script/palette_file.h"
#include "script/rle.h"
#include "theme/manifest.h"
#include "session/recovery_copy.h"
#include "ui/bmp_file.h"
#include "ui/png_file.h"
#include "fuzz/png_builder.h"

using namespace velmorant;
namespace fs = std::filesystem;

namespace {

// Replaces a file of the same name, so a second run into the same folder renews the corpus instead
// of adding to it. Binary mode keeps line-feed bytes from being translated on platforms that do
// so.
void Save(const fs::path& folder, const std::string& name, const Bytes& bytes) {
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The left half of each row holds seed and the right half seed + y, so row 0 is one single run and
// later rows have two. Width 5 and height 3 give two left and three right pixels plus 3 pad bytes
// a row, 24 bytes in all. Encoded and EncodedSize keep their empty defaults.
TGFX Graphic(std::uint32_t id, std::uint16_t width, std::uint16_t height, std::uint8_t seed) {
  TGFX g;
  g.ID = id;
  g.Width = width;
  g.Height = height;
  g.RowPad = RowPadFor(width);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) g.Pixels.push_back(static_cast<std::uint8_t>(x < width / 2 ? seed : seed + y));
    g.Pixels.insert(g.Pixels.end(), g.RowPad, 0);
  }
  g.PixelSize = static_cast<std::uint32_t>(g.Pixels.size());
  return g;
}

PaletteEntries Palette() {
  PaletteEntries entries{};
  // Packed from the lowest byte up: Y, Cb, Cr, alpha. As 37 is odd, i * 37 % 256 takes each value
  // once, so no two entries are equal. Entry 1 becomes 0xFFFE8025.
  for (std::uint32_t i = 0; i < 256; ++i) entries[i] = (i * 37 % 256) | 0x80u << 8 | (255 - i) << 16 | 0xFFu << 24;
  entries[3] &= 0x00FFFFFF;  // one transparent entry
  return entries;
}

// The tag, two 16-bit fields, then 4 bytes and 32 more for each row: two rows give 68 bytes after
// the fields. The row count written must match the bytes that follow, which is why both come from
// rows.
Bytes Table(std::uint16_t rows) {
  Bytes table(kYtsTag.begin(), kYtsTag.end());
  Append(table, LE16Bytes(0x0102));
  Append(table, LE16Bytes(rows));
  for (std::size_t i = 0; i < 4 + 32u * rows; ++i) table.push_back(static_cast<std::uint8_t>(i * 7));
  return table;
}

// The graphics come by value, so AssembleScript is handed this function's own list and the
// caller's stays as it was. An empty list gives a count of 0, which is how the palette-only script
// is made.
Bytes Script(TTGFX graphics, const Bytes& table = {}) {
  const auto count = static_cast<std::uint32_t>(graphics.size());
  return AssembleScript(graphics, count, Palette(), table);
}

// The block as the compile command builds it, cut after its payload: the
// slot's zero fill adds nothing for the fuzzer.
Bytes Block(const Bytes& payload) {
  Bytes block = BuildGuiBlock(payload);
  block.resize(kGuiHeaderSize + payload.size());
  return block;
}

// Printable bytes from 0x20 to 0x6F, repeating every 80, to stand around a block as other firmware
// content.
Bytes Filler(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(0x20 + i % 0x50);
  return bytes;
}

void WriteScriptsAndBlocks(const fs::path& root) {
  const Bytes two = Script({Graphic(0x12C, 5, 3, 9), Graphic(0x12D, 4, 2, 200)});
  const Bytes tabled = Script({Graphic(7, 7, 1, 40)}, Table(2));
  const Bytes palette_only = Script({});
  const Bytes wide = Script({Graphic(1, 300, 1, 17)});
  // The first element fixes the type of the whole list. Its name decays to const char*, so names
  // of different lengths fit the same pair type.
  for (const auto& [name, script] : {std::pair{"two_graphics.GUI", two},
                                     {"table.GUI", tabled},
                                     {"palette_only.GUI", palette_only},
                                     {"wide.GUI", wide}}) {
    Save(root / "script", name, script);
  }
  Save(root / "open", "bare_script.GUI", two);
  Save(root / "open", "block_plain.bin", Block(two));
  Save(root / "open", "block_deflated.bin", Block(Deflate(tabled)));
  // The block starts at offset 256, behind filler, and 64 more filler bytes follow it, so a reader
  // has to find it inside the image instead of at the start.
  Bytes firmware = Filler(256);
  Append(firmware, Block(Deflate(two)));
  Append(firmware, Filler(64));
  Save(root / "open", "firmware.bin", firmware);
}

// The layout is a 16-bit pixel count, a 32-bit code length and then the code. The length is passed
// apart from the code so that a seed can state one that differs from the bytes present.
Bytes RleSeed(std::uint16_t pixels, std::uint32_t length, const Bytes& code) {
  Bytes seed = LE16Bytes(pixels);
  Append(seed, LE32Bytes(length));
  Append(seed, code);
  return seed;
}

void WriteCodes(const fs::path& root) {
  Bytes mixed;
  // The first 140 pixels are one run of 7; the other 160 cycle through 0 to 4, so no two
  // neighbours there are equal. Both encoders thus meet a long run and a long stretch without
  // runs.
  for (int i = 0; i < 300; ++i) mixed.push_back(static_cast<std::uint8_t>(i < 140 ? 7 : i % 5));
  const Bytes window = RleEncodeWindow(mixed);
  const Bytes pairs = RleEncodePairs(mixed);
  Save(root / "rle", "window.bin", RleSeed(300, static_cast<std::uint32_t>(window.size()), window));
  Save(root / "rle", "pairs.bin", RleSeed(300, static_cast<std::uint32_t>(pairs.size()), pairs));
  // The length field says 4 although six code bytes follow, so the stated end falls inside the
  // code, right after 0x85 and one more byte.
  Save(root / "rle", "overrun.bin", RleSeed(8, 4, {0x7F, 0x01, 0x85, 1, 2, 3}));
  Save(root / "rle", "empty_controls.bin", RleSeed(65, 3, {0x00, 0x41, 0x42}));
}

// A bitmap file: headers, colour table and pixel bytes as given.
Bytes Bmp(std::uint32_t header_size, std::int32_t width, std::int32_t height, std::uint16_t bits,
          std::uint32_t compression, const std::vector<std::uint32_t>& colours, const Bytes& pixels,
          const Bytes& masks = {}) {
  // The 12-byte core header has 16-bit dimensions, no compression field and three-byte colour
  // entries; the larger headers have 32-bit dimensions and four-byte entries.
  const bool core = header_size == 12;
  const std::uint32_t entry = core ? 3 : 4;
  // Pixels start after the file header, the info header, the masks and the colour table. For
  // mono.bmp that is 14 + 40 + 0 + 4 * 2 = 62, and its 8 pixel bytes make a file size of 70.
  const auto offset = static_cast<std::uint32_t>(14 + header_size + masks.size() + entry * colours.size());
  Bytes b{'B', 'M'};
  Append(b, LE32Bytes(offset + static_cast<std::uint32_t>(pixels.size())));
  Append(b, LE32Bytes(0));
  Append(b, LE32Bytes(offset));
  Append(b, LE32Bytes(header_size));
  if (core) {
    Append(b, LE16Bytes(static_cast<std::uint16_t>(width)));
    Append(b, LE16Bytes(static_cast<std::uint16_t>(height)));
    Append(b, LE16Bytes(1));
    Append(b, LE16Bytes(bits));
  } else {
    Append(b, LE32Bytes(static_cast<std::uint32_t>(width)));
    // A negative height keeps its bit pattern in the cast: -2 is stored as 0xFFFFFFFE, which marks
    // rows stored top first.
    Append(b, LE32Bytes(static_cast<std::uint32_t>(height)));
    Append(b, LE16Bytes(1));
    Append(b, LE16Bytes(bits));
    Append(b, LE32Bytes(compression));
    Append(b, LE32Bytes(static_cast<std::uint32_t>(pixels.size())));
    Append(b, LE32Bytes(2835));
    Append(b, LE32Bytes(2835));
    Append(b, LE32Bytes(static_cast<std::uint32_t>(colours.size())));
    Append(b, LE32Bytes(0));
    // 54 bytes are written by now, so a 40-byte header is left unchanged and a 124-byte one gains
    // 84 zeros. A header size between 12 and 40 would cut fields off here.
    b.resize(14 + header_size, 0);  // the rest of a V4 or V5 header
  }
  Append(b, masks);
  for (const std::uint32_t c : colours) {
    // A colour 0xRRGGBB in low-byte-first order is blue, green, red, zero, as the table wants it;
    // a core table takes just the first three.
    const Bytes bgr = LE32Bytes(c);
    b.insert(b.end(), bgr.begin(), bgr.begin() + entry);
  }
  Append(b, pixels);
  return b;
}

void WritePictures(const fs::path& root) {
  const fs::path dir = root / "picture";
  ui::Bitmap rgb(3, 2);
  rgb.SetPixel(0, 0, ui::Rgb(255, 0, 0));
  rgb.SetPixel(1, 1, ui::Rgb(0, 128, 255));
  Save(dir, "rgb24.bmp", ui::EncodeBmp(rgb));
  const std::vector<std::uint32_t> four{0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  Save(dir, "mono.bmp", Bmp(40, 8, 2, 1, 0, {0x000000, 0xFFFFFF}, {0xA5, 0, 0, 0, 0x5A, 0, 0, 0}));
  // Rows are padded to 4 bytes: five 4-bit pixels fill two and a half, so 0x01 0x23 0x00 0 reads
  // as indices 0, 1, 2, 3, 0.
  Save(dir, "indexed4.bmp", Bmp(40, 5, 2, 4, 0, four, {0x01, 0x23, 0x00, 0, 0x32, 0x10, 0x30, 0}));
  Save(dir, "indexed8.bmp", Bmp(40, 3, 2, 8, 0, four, {0, 1, 2, 0, 3, 2, 1, 0}));
  // 04 02 is four pixels of index 2 and 00 00 ends the row. 00 04 announces four literal indices,
  // 1 2 3 1, and 00 01 ends the bitmap.
  Save(dir, "rle8.bmp", Bmp(40, 4, 2, 8, 1, four, {0x04, 0x02, 0x00, 0x00, 0x00, 0x04, 1, 2, 3, 1, 0x00, 0x01}));
  // In the 4-bit form a run alternates the two halves of its byte, so 04 12 gives 1, 2, 1, 2.
  Save(dir, "rle4.bmp", Bmp(40, 4, 2, 4, 2, four, {0x04, 0x12, 0x00, 0x00, 0x04, 0x33, 0x00, 0x01}));
  Save(dir, "rgb555.bmp", Bmp(40, 2, 2, 16, 0, {}, {0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C, 0xFF, 0x7F}));
  Bytes masks;
  for (const std::uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) Append(masks, LE32Bytes(m));
  Save(dir, "rgb565.bmp", Bmp(40, 2, 2, 16, 3, {}, {0x1F, 0x00, 0xE0, 0x07, 0x00, 0xF8, 0xFF, 0xFF}, masks));
  const Bytes argb{1, 2, 3, 255, 4, 5, 6, 128, 7, 8, 9, 0, 10, 11, 12, 255};
  Save(dir, "rgb32.bmp", Bmp(40, 2, 2, 32, 0, {}, argb));
  // Same pixel bytes as rgb32.bmp, but here the first stored row is the top one, while there it is
  // the bottom one.
  Save(dir, "topdown32.bmp", Bmp(40, 2, -2, 32, 0, {}, argb));
  Save(dir, "v5_32.bmp", Bmp(124, 2, 2, 32, 0, {}, argb));
  // A core header has no colour count: its table holds 2^bits entries.
  std::vector<std::uint32_t> sixteen(16);
  // The factor spreads i over three bytes without a carry: entry 15 is 0xF0E10F. The second pixel
  // row of core4.bmp starts with index 15 and so reaches the end of the table.
  for (std::uint32_t i = 0; i < 16; ++i) sixteen[i] = i * 0x100F01;
  Save(dir, "core4.bmp", Bmp(12, 3, 2, 4, 0, sixteen, {0x01, 0x20, 0, 0, 0xF3, 0x40, 0, 0}));
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// All the bytes of a literal, NULs inside included.
template <std::size_t N>
Bytes Raw(const char (&text)[N]) {
  // N counts the literal's closing NUL, so one byte is left off: "Comment\0\0" gives 9 bytes, both
  // written NULs included.
  return Bytes(text, text + N - 1);
}

// An indexed PNG as the graphics export writes it, with two transparent
// entries, and the smallest GIF: one pixel whose colour is transparent.
void WriteOtherPictures(const fs::path& root) {
  ui::IndexedPicture png;
  png.width = 5;
  png.height = 3;
  for (std::uint32_t i = 0; i < 256; ++i) {
    png.colours[i] = ui::Rgb(i, 255 - i, i * 7);
    png.alpha[i] = i == 3 || i == 200 ? 0 : 255;
  }
  // Multiples of 17 up to 238, so no pixel uses entry 3 or 200: the transparency shows in the
  // colour table alone.
  for (int i = 0; i < 15; ++i) png.indices.push_back(static_cast<std::uint8_t>(i * 17 % 256));
  Save(root / "picture", "indexed.png", ui::EncodeIndexedPng(png));
  // PNGs that no writer of ours makes: true colour with alpha at 16 bits,
  // grey with text chunks, and both inside icons (with a bitmap image).
  namespace pb = png_builder;
  // The leading 0 is the row's filter type, none. Each pixel is four 16-bit samples, high byte
  // first: red 0x1234, green 0x0080, blue 0xFFFF, alpha 0x8000.
  Bytes rgba16 = {0};
  for (int x = 0; x < 3; ++x) rgba16.insert(rgba16.end(), {0x12, 0x34, 0, 0x80, 0xFF, 0xFF, 0x80, 0x00});
  // Filter type 1 adds the pixel to the left, modulo 256: the pixels decode to 10 20 30, then 15
  // 25 35, then 9 25 35, where 15 + 250 wraps.
  Bytes rgb8 = {1, 10, 20, 30, 5, 5, 5, 250, 0, 0};
  const Bytes deep = pb::Png(3, 1, 16, 6, rgba16);
  const Bytes texts = pb::Png(3, 1, 8, 2, rgb8,
                              Concat(pb::Chunk("tEXt", Raw("Title\0seed")),
                                     pb::Chunk("zTXt", Concat(Raw("Comment\0\0"), pb::Deflated(Bytes(64, 'a'))))));
  Save(root / "picture", "rgba16.png", deep);
  Save(root / "picture", "texts.png", texts);
  Save(root / "picture", "two-images.ico", pb::Icon({texts, deep}));
  Save(root / "picture", "indexed-in.ico", pb::Icon({ui::EncodeIndexedPng(png)}));
  Save(root / "picture", "pixel.gif",
       {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF,
        0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B});
}

// The palette target's first byte chooses the format: 0 GIMP, 1 JASC, 2 Adobe.
void WritePaletteFiles(const fs::path& root) {
  std::array<DisplayColour, 256> colours{};
  for (std::uint32_t i = 0; i < 256; ++i) colours[i] = ui::Rgb(i, i * 3, 255 - i);
  const auto save = [&](const std::string& name, std::uint8_t format, Bytes file) {
    file.insert(file.begin(), format);
    Save(root / "palette", name, file);
  };
  save("full.gpl", 0, WritePaletteFile(PaletteFileFormat::Gimp, colours));
  save("full.pal", 1, WritePaletteFile(PaletteFileFormat::Jasc, colours));
  save("full.act", 2, WritePaletteFile(PaletteFileFormat::Adobe, colours, "", 5));
  Bytes short_act = WritePaletteFile(PaletteFileFormat::Adobe, colours);
  // Leaves 256 colours of three bytes and nothing after them, the short form of the format.
  short_act.resize(768);
  save("short.act", 2, short_act);
  // Mixes CRLF line ends, a comment, an empty line, padded numbers, and names set off by a space
  // or a tab.
  const std::string gimp = "GIMP Palette\r\nName: two\r\n# a comment\r\n\r\n255 0 0 red\r\n  0 128 255\tsky blue\r\n";
  save("crlf_named.gpl", 0, Bytes(gimp.begin(), gimp.end()));
  const std::string jasc = "JASC-PAL\n0100\n3\n1 2 3\n4 5 6\n7 8 9\n";
  save("three.pal", 1, Bytes(jasc.begin(), jasc.end()));
}

// A manifest as export writes it, one from a bare script, and a few that the
// reader refuses at different fields.
void WriteManifests(const fs::path& root) {
  ThemeManifest manifest;
  manifest.source_file = "demo.bin";
  manifest.source_kind = "firmware";
  manifest.header = ThemeHeader{"Velmorant", "0.0.0", "2007-07-09"};
  manifest.compressed = true;
  manifest.palette = Palette();
  // The first ID, 65537, does not fit in 16 bits. Each hash text has 64 characters, the length of
  // a SHA-256 in hex, which the manifest target requires of what the reader accepts.
  manifest.graphics = {{0x10001, 30, 15, std::string(64, 'a')}, {7, 0, 4, std::string(64, '0')}};
  const auto save = [&](const std::string& name, const std::string& text) {
    Save(root / "manifest", name, Bytes(text.begin(), text.end()));
  };
  const std::string full = WriteThemeManifest(manifest);
  save("firmware.json", full);
  ThemeManifest script = manifest;
  script.source_kind = "script";
  script.header.reset();
  script.compressed = false;
  script.graphics.clear();
  save("script.json", WriteThemeManifest(script));
  const auto broken = [&](const std::string& name, const std::string& from, const std::string& to) {
    std::string text = full;
    // Changes the first match only. If the writer's spelling changes and from is not found,
    // replace throws on the npos position, so the run stops instead of saving an unbroken manifest
    // under a name that says otherwise.
    text.replace(text.find(from), from.size(), to);
    save(name, text);
  };
  broken("wrong_version.json", "\"format_version\": 1", "\"format_version\": 2");
  broken("short_entry.json", "\"FF", "\"F");
  // 65537 is the ID 0x10001 of the first graphic, so both graphics now carry the same one.
  broken("duplicate_id.json", "\"id\": 7", "\"id\": 65537");
  broken("wide.json", "\"width\": 30", "\"width\": 65536");
  broken("cut.json", "\"graphics\"", "\"graphics\" ]");
}

// A copy as the window writes it, one without a script, and a few that the
// reader refuses: cut short, a changed byte, a field out of range.
void WriteRecoveryCopies(const fs::path& root) {
  RecoveryCopy copy;
  copy.original = {"/home/user/samples/demo.bin", {1048576, 1765000000123456789}, std::string(64, 'a')};
  copy.saved_at = 1765891920;
  copy.script = {0x01, 'T', 'M', 'S', 0, 0, 0, 0, 'D', 'N', 'E'};
  copy.transparent_index = 7;
  copy.transparent_colour = 0xFF00FF;
  copy.transparent_checked = true;
  copy.shown = 4;
  const Bytes full = EncodeRecoveryCopy(copy);
  Save(root / "recovery", "copy.bin", full);
  RecoveryCopy empty = copy;
  empty.script.clear();
  empty.shown = -1;
  Save(root / "recovery", "no_script.bin", EncodeRecoveryCopy(empty));
  Save(root / "recovery", "cut.bin", Bytes(full.begin(), full.end() - 3));
  Bytes changed = full;
  // Flips the lowest bit of the last byte and keeps the length, so the size alone cannot give the
  // change away.
  changed.back() ^= 1;
  Save(root / "recovery", "changed_byte.bin", changed);
  const std::string text(full.begin(), full.end());
  std::string wide = text;
  // 21 is the length of the searched text, digit included, and must follow any change to it. 700
  // lies past 255, the last palette index.
  wide.replace(wide.find("\"transparent_index\":7"), 21, "\"transparent_index\":700");
  Save(root / "recovery", "index_out_of_range.bin", Bytes(wide.begin(), wide.end()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  // The writers share nothing but the root, so their order is free. Two of them fill the picture
  // folder, where a name used by both would leave just the later file.
  WriteScriptsAndBlocks(root);
  WriteCodes(root);
  WritePictures(root);
  WriteOtherPictures(root);
  WritePaletteFiles(root);
  WriteManifests(root);
  WriteRecoveryCopies(root);
  return 0;
}
