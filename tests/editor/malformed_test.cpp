// Files from strangers: one row per kind of damage, through the open command
// and the picture import of the headless window. Each row checks the boxes
// shown and what the editor kept. The whole table also runs in a child
// process under an address-space limit, which no input may push past.
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "block/gui_block.h"
#include "block/zlib_stream.h"
#include "editor_fixture.h"
#include "ui/bmp_file.h"
#include "sanitizers.h"

namespace velmorant::testing {
namespace {

constexpr std::size_t kFiller = 32;  // bytes before every block: no "Binary Velmorant" notice

// Appends the parts in the order given, so a file layout can be written down field by field as it
// lies on disk.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) Append(all, p);
  return all;
}

Bytes TagOf(const Tag& tag) { return Bytes(tag.begin(), tag.end()); }

// The min lets n pass the end: asking for 50 bytes of 20 gives the 20, with no read past them.
Bytes Prefix(const Bytes& bytes, std::size_t n) {
  return Bytes(bytes.begin(), bytes.begin() + std::min(n, bytes.size()));
}

// The script that every open row starts from. Its two graphics, 300 and 18, are what the row
// "fixed fields past the end" expects to find still in place, so a change in their number breaks
// that row.
Bytes PreviousScript() {
  return MakeScript({MakeGraphic(300, 5, 3, [](int x, int y) { return 10 + x + y; }),
                     MakeGraphic(18, 4, 2, [](int x, int) { return 40 + x; })},
                    GreyPalette());
}

// A block after a little filler, its size field set to `size` and the file
// cut after `keep` bytes of the block (all of it when keep is npos).
Bytes Firmware(const Bytes& payload, std::optional<std::uint16_t> size = std::nullopt,
               std::size_t keep = std::string::npos) {
  // The payload is taken as it is, compressed or not, so rows can pass in a cut stream or plain
  // junk. The damage to the size field and the length is done afterwards, on a block that was well
  // formed.
  Bytes block = BuildGuiBlock(payload);
  // Drops whatever the builder put after the payload. The file then ends with the payload's last
  // byte, and a size field of 0xFFFF really points past the end of the file. The min keeps this
  // from growing the block.
  block.resize(std::min(block.size(), kGuiHeaderSize + payload.size()));
  if (size) {
    // The size field is big-endian at bytes 6 and 7, unlike the little-endian fields of the
    // script: 0x1234 is stored as 12 34.
    block[6] = static_cast<std::uint8_t>(*size >> 8);
    block[7] = static_cast<std::uint8_t>(*size);
  }
  // keep counts from the start of the block, header included. The default npos is larger than any
  // block, so nothing is cut then.
  if (keep < block.size()) block.resize(keep);
  return Join({Bytes(kFiller, 0x33), block});
}

// An XFG chunk with every field given, and its code.
Bytes RawChunk(std::uint32_t length, std::uint32_t id, std::uint32_t pixel_size, std::uint32_t encoded_size,
               const Bytes& code, std::uint16_t width = 4, std::uint16_t height = 1) {
  // The fixed fields take 24 bytes: tag, four 32-bit values, then height before width, although
  // the parameters name width first. Nothing makes the fields agree with each other or with the
  // code, which is what the rows need.
  return Join({TagOf(kXfgTag), LE32Bytes(length), LE32Bytes(id), LE32Bytes(pixel_size), LE32Bytes(encoded_size),
               LE16Bytes(height), LE16Bytes(width), code});
}

// A good 4 x 1 graphic: its code is 04 07 (four 7s).
Bytes GoodChunk(std::uint32_t id, std::uint32_t length = 28) {
  // 28 is 24 bytes of fixed fields plus 4 of code, of which the encoded size counts 2 and the two
  // zeros pad. Passing another length changes just that field and leaves the bytes in place, so
  // the row tests how the scan steps from chunk to chunk.
  return RawChunk(length, id, 4, 2, {0x04, 0x07, 0x00, 0x00});
}

// Puts the graphics before the palette and closes with the end tag. Without the palette a row can
// append a damaged one of its own; what a row joins on after the result comes behind the end tag.
Bytes ScriptOf(std::initializer_list<Bytes> chunks, bool palette = true) {
  Bytes body;
  for (const Bytes& c : chunks) Append(body, c);
  if (palette) Append(body, WritePaletteChunk(GreyPalette()));
  Append(body, TagOf(kDneTag));
  // The header is 12 bytes: tag, the value 12, and the total size, hence body plus 12. Bytes
  // joined on afterwards are not counted in that total.
  return Join({TagOf(kTmsTag), LE32Bytes(12), LE32Bytes(static_cast<std::uint32_t>(body.size() + 12)), body});
}

// A zlib stream whose header asks for a preset dictionary.
Bytes DictionaryStream() {
  z_stream zs{};
  deflateInit(&zs, 1);
  const Bytes dictionary(64, 'd');
  // zlib wants the dictionary after deflateInit and before the first deflate. It then marks the
  // stream header, and inflate stops with Z_NEED_DICT instead of giving data.
  deflateSetDictionary(&zs, dictionary.data(), static_cast<uInt>(dictionary.size()));
  Bytes script = PreviousScript();
  // deflateBound gives room for the worst case, so the one deflate call with Z_FINISH below
  // completes the stream without a loop.
  Bytes out(deflateBound(&zs, script.size()));
  zs.next_in = script.data();
  zs.avail_in = static_cast<uInt>(script.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  // The buffer was sized for the worst case; total_out is what was written. Without this the
  // stream would carry a tail of zeros.
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// One byte more than the bound, packed as tightly as zlib can: it still
// fits the 16-bit size field of a block.
Bytes BombStream() {
  // Deflate shrinks at best by about 1032 to 1, so 67,108,865 zeros come to roughly 65,000 bytes,
  // little below the 65,535 that the size field can hold. A larger bound would no longer fit in a
  // block.
  const Bytes zeros(kMaxInflatedSize + 1, 0);
  uLongf size = compressBound(zeros.size());
  Bytes out(size);
  // size goes in as the room available and comes back as the length written, which the resize
  // below relies on.
  compress2(out.data(), &size, zeros.data(), zeros.size(), 9);
  out.resize(size);
  return out;
}

// 65536 good graphics of 28 bytes each: one more than a script may hold.
Bytes CrowdedScript() {
  Bytes body;
  // The <= is what makes one graphic too many: i runs from 0 to 65535, giving 65536 chunks. The
  // total in the script header is left 0, and the row still expects 65535 graphics to load.
  for (std::uint32_t i = 0; i <= kMaxGraphics; ++i) Append(body, GoodChunk(i));
  return Join({TagOf(kTmsTag), LE32Bytes(12), LE32Bytes(0), WritePaletteChunk(GreyPalette()), body});
}

// Two graphics of 40 MiB each, coded in 660 KB: the second would pass the
// 64 MiB that the graphics of a script may decode to.
Bytes HeavyScript() {
  // The whole-number division gives 330,260 runs of 127 pixels, that is 41,943,020 pixels in
  // 660,520 bytes of code. One such graphic stays under 67,108,864, while two make 83,886,040.
  constexpr std::uint32_t kUnits = (40u << 20) / 127;
  Bytes code;
  for (std::uint32_t i = 0; i < kUnits; ++i) {
    code.push_back(0x7F);
    code.push_back(0x05);
  }
  const auto size = static_cast<std::uint32_t>(code.size());
  // The sizes are consistent with the code, so the graphic decodes without an error, and the limit
  // on the sum is the one thing that can stop the second copy.
  const Bytes chunk = RawChunk(24 + size, 1, kUnits * 127, size, code);
  return Join({TagOf(kTmsTag), LE32Bytes(12), LE32Bytes(0), WritePaletteChunk(GreyPalette()), chunk, chunk});
}

// Chunks 8 bytes apart, each claiming the code up to the script's end: the
// codes kept would add up to the square of the script's size.
Bytes OverlappingScript() {
  Bytes script = Join({TagOf(kTmsTag), LE32Bytes(12), LE32Bytes(0), WritePaletteChunk(GreyPalette())});
  // With a length of 8 a chunk's fixed fields are read out of its neighbours: the id is the next
  // chunk's tag, the pixel size is 8, and the encoded size is the tag of the chunk after that.
  // 8192 such chunks take 65,536 bytes, and codes reaching to the end would add up to about 256
  // MiB.
  for (int i = 0; i < 8192; ++i) Append(script, Join({TagOf(kXfgTag), LE32Bytes(8)}));
  return script;
}

// --- bitmaps -------------------------------------------------------------

void PutLE32(Bytes& b, std::size_t at, std::uint32_t v) {
  const Bytes le = LE32Bytes(v);
  // Overwrites four bytes in place and does not grow b, so at + 4 must not pass its end.
  std::copy(le.begin(), le.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

// A bitmap with a 40-byte header, its colour table and pixel bytes.
Bytes Bmp(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t compression,
          const std::vector<std::uint32_t>& colours, const Bytes& pixels) {
  // Pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per colour:
  // with two colours, at 62.
  const auto offset = static_cast<std::uint32_t>(54 + 4 * colours.size());
  Bytes b = Join({Bytes{'B', 'M'}, LE32Bytes(offset + static_cast<std::uint32_t>(pixels.size())), LE32Bytes(0),
                  LE32Bytes(offset), LE32Bytes(40), LE32Bytes(static_cast<std::uint32_t>(width)),
                  LE32Bytes(static_cast<std::uint32_t>(height)), LE16Bytes(1), LE16Bytes(bits), LE32Bytes(compression),
                  LE32Bytes(static_cast<std::uint32_t>(pixels.size())), LE32Bytes(0), LE32Bytes(0),
                  LE32Bytes(static_cast<std::uint32_t>(colours.size())), LE32Bytes(0)});
  // Colours are given as 0xRRGGBB; written little-endian they come out as blue, green, red, 0, the
  // order a bitmap's colour table uses.
  for (const std::uint32_t c : colours) Append(b, LE32Bytes(c));
  Append(b, pixels);
  return b;
}

// Starts from a well-formed 2 x 2 bitmap and changes just the width at byte 18 and the height at
// byte 22, so a refusal can only come from the claimed size. The cast keeps the bits of a negative
// value: -2 is written as FE FF FF FF.
Bytes Claiming(std::int32_t width, std::int32_t height) {
  Bytes b = ui::EncodeBmp(ui::Bitmap(2, 2));
  PutLE32(b, 18, static_cast<std::uint32_t>(width));
  PutLE32(b, 22, static_cast<std::uint32_t>(height));
  return b;
}

// --- what the editor shows and keeps -------------------------------------

// What a failed open must leave as it was.
struct Loaded {
  Bytes script;
  // Kept apart from ids because the two can differ: after a script with no usable graphic the
  // count is 0 while the earlier graphics remain in the list.
  std::uint32_t count;
  std::vector<std::uint32_t> ids;
  std::array<std::uint32_t, 256> entries;
  std::vector<std::string> items;
  bool graphics_menu;
  std::string graphics_label;
  ui::Colour compressed;
  bool was_compressed;
  std::vector<std::string> header;
  std::optional<BlockBudget> budget;

  static Loaded Of(TformVelmorantEditor& form, const EditorState& state) {
    std::vector<std::uint32_t> ids;
    for (const TGFX& g : state.Graphics) ids.push_back(g.ID);
    // The values are matched to the members by position, so a new member needs its value at the
    // same place here. Everything is copied, since the form and the state change under the next
    // open.
    return {state.Script,
            state.GraphicCount,
            ids,
            state.PaletteEntries,
            form.ListGraphics->Items(),
            form.mnuGFX->Enabled(),
            form.lblGFXNum->Caption(),
            form.shpCompressed->BrushColour(),
            state.WasCompressed,
            {form.lblName->Caption(), form.lblVersion->Caption(), form.lblDate->Caption(), form.lblSize->Caption()},
            form.Budget()};
  }
  // Compares member by member, so a field added to the struct takes part without further code.
  bool operator==(const Loaded&) const = default;
};

// What a failed picture load must leave as it was.
struct Imported {
  ui::Bitmap picture;
  Bytes pixels;
  std::array<ui::Colour, 256> display;
  std::int32_t top;

  static Imported Of(const TformVelmorantEditor& form, const EditorState& state) {
    // Holds both sides of an import, the picture shown and the pixels and palette behind it, so
    // that a load which fails halfway through shows up.
    return {form.imgImport->GetPicture().bitmap, state.ImportedGraphic.Pixels, state.DisplayPalette, state.PaletteTop};
  }
  bool operator==(const Imported&) const = default;
};

enum class Outcome {
  Kept,    // nothing of the loaded script changed, nor the header shown
  Loaded,  // the new script replaced the old one
};

// One damaged file and what opening it must do. The fields are filled by position in OpenRows, so
// their order matters there.
struct OpenRow {
  std::string name;
  std::string file;                                                      // name in the temp folder
  std::function<void(const std::string&)> make;                          // writes the file at the path given
  // Left null, the boxes are not compared at all. That differs from Shows({}), which demands that
  // no box appears.
  std::function<std::vector<std::string>(const std::string&)> messages;  // of the path
  Outcome outcome;
  std::uint32_t graphics = 0;  // after Loaded, when not 0
  // More to check; "" when right.
  std::function<std::string(const TformVelmorantEditor&, const EditorState&)> check;
};

// Has no outcome field: RunPicture expects a single error box from each row and an import left as
// it was.
struct PictureRow {
  std::string name;
  std::string file;
  std::function<void(const std::string&)> make;
  std::function<std::string(const std::string&)> message;  // the error box's text
};

// Binary mode writes the bytes as they are, with no translation of line ends on platforms that do
// it.
void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The bytes move into the returned function, which owns them; the row can write its file long
// after OpenRows has returned.
std::function<void(const std::string&)> Writes(Bytes bytes) {
  return [bytes = std::move(bytes)](const std::string& path) { WriteFile(path, bytes); };
}

// A file that is all zeros but for its first bytes, without taking the disk.
std::function<void(const std::string&)> Sparse(Bytes head, std::uint64_t size) {
  return [head = std::move(head), size](const std::string& path) {
    WriteFile(path, head);
    std::filesystem::resize_file(path, size);
  };
}

// For texts that do not depend on where the file lies; the path is ignored.
std::function<std::vector<std::string>(const std::string&)> Shows(std::vector<std::string> texts) {
  return [texts = std::move(texts)](const std::string&) { return texts; };
}

// Quotes the full path, so the expected text can be built only once the temp folder is known. The
// whole text is compared, down to the final dot.
std::string OpenError(const std::string& path, const std::string& reason) {
  return "error box: Impossible d'ouvrir le fichier \"" + path + "\". " + reason;
}

std::vector<OpenRow> OpenRows() {
  // One graphic, where the script loaded before has two, so a count of 1 shows that the new script
  // took its place.
  const Bytes good = MakeScript({MakeGraphic(7, 3, 2, [](int x, int) { return 90 + x; })}, GreyPalette());
  Bytes cut_stream = Deflate(good);
  cut_stream.resize(cut_stream.size() / 2);
  const std::string bomb_text =
      "error box: The script inflates to more than 64 MiB; the file is not a valid GUI block.";
  const std::string decode_error = "Erreur de décompression";
  // This message quotes the file name without its folder, so Shows is enough here, in contrast to
  // OpenError.
  const auto not_inflating = [](const std::string& file, const std::string& zlib) {
    return Shows({"error box: The compressed script of the GUI block in \"" + file + "\" does not inflate (zlib: " +
                  zlib + "). The file was not opened."});
  };
  // In "tail.bin" the last 7 bytes are a 4-byte signature and 3 more, so the block ends inside its
  // own header. Rows that expect Loaded with Shows({}) are damage the editor reads past in
  // silence, taking what came before it.
  return {
      {"empty file", "empty.bin", Writes({}), Shows({"No Velmorant in this file!"}), Outcome::Kept, 0, nullptr},
      {"a folder", "folder.bin", [](const std::string& p) { std::filesystem::create_directory(p); },
       [](const std::string& p) { return std::vector<std::string>{OpenError(p, "Is a directory")}; }, Outcome::Kept, 0,
       nullptr},
      // Root reads whatever the permissions say: a link to nothing cannot be
      // read by anyone.
      {"dangling link", "gone.bin", [](const std::string& p) { std::filesystem::create_symlink(p + ".missing", p); },
       [](const std::string& p) { return std::vector<std::string>{OpenError(p, "No such file or directory")}; },
       Outcome::Kept, 0, nullptr},
      {"signature in the last 7 bytes", "tail.bin",
       Writes(Join({Bytes(100, 0x33), TagOf(kGuiSignature), {0x00, 0x00, 0x12}})),
       not_inflating("tail.bin", "buffer error"), Outcome::Kept, 0, nullptr},
      {"size 0 over a short file", "size0.bin", Writes(Firmware(Deflate(good), 0, 140)),
       not_inflating("size0.bin", "buffer error"), Outcome::Kept, 0, nullptr},
      {"size 0xFFFF over a short file holding a whole stream", "sizemax.bin", Writes(Firmware(Deflate(good), 0xFFFF)),
       Shows({}), Outcome::Loaded, 1,
       [](const TformVelmorantEditor& f, const EditorState&) {
         // The label repeats the size field, 0xFFFF, and not the length of the short file. The
         // stream itself is whole, so it inflates in spite of the wrong size.
         return f.lblSize->Caption() == "Size : 65535 bytes" ? "" : "shows " + f.lblSize->Caption();
       }},
      {"payload that is not zlib", "notzlib.bin", Writes(Firmware(Bytes(300, 0x55))),
       not_inflating("notzlib.bin", "data error"), Outcome::Kept, 0, nullptr},
      {"cut zlib stream", "cut.bin", Writes(Firmware(cut_stream)), not_inflating("cut.bin", "buffer error"),
       Outcome::Kept, 0, nullptr},
      {"preset-dictionary stream", "dict.bin", Writes(Firmware(DictionaryStream())),
       Shows({"error box: The compressed script needs a preset dictionary, which this program does not have."}),
       Outcome::Kept, 0, nullptr},
      {"stream that inflates past the bound", "bomb.bin", Writes(Firmware(BombStream())), Shows({bomb_text}),
       Outcome::Kept, 0, nullptr},
      {"chunk length 0 ends the scan", "len0.bin", Writes(Firmware(ScriptOf({GoodChunk(1, 0), GoodChunk(2)}))),
       Shows({}), Outcome::Loaded, 1, nullptr},
      {"chunk length that wraps ends the scan", "wrap.bin",
       Writes(Firmware(ScriptOf({GoodChunk(1, 0xFFFFFFF8), GoodChunk(2)}))), Shows({}), Outcome::Loaded, 1, nullptr},
      {"coded bytes past the end", "code.bin",
       Writes(Firmware(Join({ScriptOf({}), RawChunk(1000, 5, 4, 1000, {0x04})}))), Shows({decode_error}),
       Outcome::Loaded, 1, nullptr},
      {"fixed fields past the end", "fields.bin",
       Writes(Firmware(Join({ScriptOf({}), TagOf(kXfgTag), LE32Bytes(24), LE32Bytes(9)}))), Shows({}), Outcome::Loaded,
       0,
       [](const TformVelmorantEditor& f, const EditorState& s) {
         // The appended chunk ends after 12 of its 24 fixed bytes and cannot count as a graphic.
         // The script is replaced all the same, and the label shows 0.
         if (f.lblGFXNum->Caption() != "Graphics : 0 items") return "shows " + f.lblGFXNum->Caption();
         // The list still holds the two graphics of the previous script while the count is 0, so
         // the size of Graphics does not tell how many the current script has.
         return std::string(s.Graphics.size() == 2 && s.GraphicCount == 0 ? "" : "the earlier graphics were dropped");
       }},
      {"palette entries past the end", "palette.bin",
       Writes(Firmware(Join({ScriptOf({GoodChunk(1)}, false), Prefix(WritePaletteChunk(GreyPalette()), 12 + 40)}))),
       Shows({}), Outcome::Loaded, 1,
       [](const TformVelmorantEditor&, const EditorState& s) {
         // 12 bytes of chunk header and 40 of entries leave ten entries of 4 bytes: 9 is the last
         // one read from the file, and 10 the first that has to be 0.
         return s.PaletteEntries[9] == GreyEntry(9) && s.PaletteEntries[10] == 0 && s.PaletteEntries[255] == 0
                    ? ""
                    : "entries past the end are not 0";
       }},
      {"PixelSize 0xFFFFFFFF", "pixelsize.bin",
       Writes(Firmware(ScriptOf({RawChunk(28, 1, 0xFFFFFFFF, 4, {0x04, 0x07, 0x04, 0x09})}))), Shows({decode_error}),
       Outcome::Loaded, 1,
       [](const TformVelmorantEditor&, const EditorState& s) {
         // The code spells out two runs of four, 8 pixels. The bound of 254 is loose, but far
         // below the claimed 4,294,967,295, so a buffer sized by the claim would be caught.
         return s.Graphics[0].Pixels.size() <= 254 ? "" : "pixels beyond the code";
       }},
      {"one graphic more than a script may hold", "crowded.GUI", Writes(CrowdedScript()),
       Shows({"True Velmorant",
              "Too many graphics: only the first 65535 were read. A script may hold at most 65535 "
              "graphics, 64 MiB of pixels, and no more code than its own size."}),
       Outcome::Loaded, 65535, nullptr},
      {"graphics decoding to more than 64 MiB", "heavy.GUI", Writes(HeavyScript()),
       Shows({"True Velmorant",
              "Too many graphics: only the first 1 were read. A script may hold at most 65535 "
              "graphics, 64 MiB of pixels, and no more code than its own size."}),
       Outcome::Loaded, 1, nullptr},
      {"overlapping chunks claiming the rest of the script", "overlap.GUI", Writes(OverlappingScript()), nullptr,
       Outcome::Loaded, 0,
       [](const TformVelmorantEditor&, const EditorState& s) {
         // The row gives no messages because their number depends on how many graphics are kept; a
         // separate test below counts them.
         std::size_t code = 0;
         for (const TGFX& g : s.Graphics) code += g.Encoded.size();
         // Asking for at least one graphic keeps an empty list from passing with a sum of 0.
         return s.GraphicCount > 0 && code <= s.Script.size() ? "" : "the codes kept outgrow the script";
       }},
      {"bare script over 64 MiB", "big.GUI", Sparse(TagOf(kTmsTag), kMaxInflatedSize + 1),
       [](const std::string& p) {
         // The figure is 64 x 1,048,576 + 1, with separators, and written out by hand: it has to
         // follow a change of kMaxInflatedSize.
         return std::vector<std::string>{"error box: The script \"" + p +
                                         "\" is 67,108,865 bytes long; a script may be at most 64 MiB."};
       },
       Outcome::Kept, 0, nullptr},
      {"file over 128 MiB", "huge.bin", Sparse(TagOf(kGuiSignature), ui::kMaxReadSize + 1),
       [](const std::string& p) {
         // 128 MiB is 134,217,728 bytes and the file is one longer. This text prints the numbers
         // without separators.
         return std::vector<std::string>{
             OpenError(p, "Le fichier est trop volumineux (134217729 octets, au plus 134217728).")};
       },
       Outcome::Kept, 0, nullptr},
  };
}

std::vector<PictureRow> PictureRows() {
  const std::string bad = "Image bitmap incorrecte";
  // Black and red. With two entries the valid indices are 0 and 1, which makes the 200 in
  // "index.bmp" fall outside.
  const std::vector<std::uint32_t> two{0x000000, 0xFF0000};
  Bytes cut = ui::EncodeBmp(ui::Bitmap(4, 4));
  cut.resize(cut.size() - 3);
  // The inner function copies the text, since it outlives this call.
  const auto same = [](std::string text) { return [text](const std::string&) { return text; }; };
  // The limits are hit one at a time: 65536 x 1 is too wide but has few pixels, while 9000 x 9000
  // keeps both sides under 65535 and has 81,000,000 pixels. In the overrun row C8 01 asks for 200
  // pixels in a line of 4.
  return {
      {"zero width", "zero.bmp", Writes(Claiming(0, 2)), same(bad)},
      {"zero height", "flat.bmp", Writes(Claiming(2, 0)), same(bad)},
      {"negative width", "negative.bmp", Writes(Claiming(-2, 2)), same(bad)},
      {"wider than 65535", "wide.bmp", Writes(Claiming(65536, 1)),
       same("L'image est trop grande (plus de 65535 pixels de large ou de haut).")},
      {"huge size in a few bytes of run-length code", "huge.bmp", Writes(Bmp(9000, 9000, 8, 1, two, {0x00, 0x01})),
       same("L'image est trop grande pour être chargée (plus de 16777216 pixels).")},
      {"palette index beyond its table", "index.bmp", Writes(Bmp(2, 1, 8, 0, two, {1, 200, 0, 0})), same(bad)},
      {"run-length overrun (BI_RLE8)", "overrun.bmp", Writes(Bmp(4, 2, 8, 1, two, {0xC8, 0x01, 0x00, 0x01})),
       same(bad)},
      {"cut short", "cut.bmp", Writes(cut), same(bad)},
      {"text named .bmp", "text.bmp", Writes(Bytes{'h', 'e', 'l', 'l', 'o', '\n'}), same(bad)},
      {"empty file named .bmp", "empty.bmp", Writes({}), same(bad)},
      {"script named .bmp", "script.bmp", Writes(PreviousScript()), same(bad)},
      {"folder named .bmp", "folder.bmp", [](const std::string& p) { std::filesystem::create_directory(p); },
       [](const std::string& p) { return "Impossible d'ouvrir le fichier \"" + p + "\". Is a directory"; }},
  };
}

// Runs the rows on a window that had a good file and a good picture loaded;
// gives one line per fault found, so that it can run in a child process.
class Table {
 public:
  // File names are appended to folder as they stand, so it has to end in a separator.
  explicit Table(const std::string& folder) : folder_(folder) {
    backend_.SetApplication(&app_);
    app_.SetTitle(kApplicationTitle);
  }

  // Writes all the files before a row runs, so that Run has just to open them. They share one
  // folder, and a row must not reuse another's file name or the two named "previous".
  void Prepare(const std::vector<OpenRow>& open_rows, const std::vector<PictureRow>& picture_rows) {
    WriteFile(folder_ + "previous.bin", MakeFirmware(PreviousScript(), true));
    WriteFile(folder_ + "previous.bmp", ui::EncodeBmp(MakePicture({{ui::Rgb(1, 2, 3), ui::Rgb(200, 0, 0)}})));
    for (const OpenRow& row : open_rows) row.make(folder_ + row.file);
    for (const PictureRow& row : picture_rows) row.make(folder_ + row.file);
  }

  // The rows share one window, and the faults add up in faults_; a second call would report those
  // of the first again.
  std::vector<std::string> Run(const std::vector<OpenRow>& open_rows, const std::vector<PictureRow>& picture_rows) {
    for (const OpenRow& row : open_rows) RunOpen(row);
    for (const PictureRow& row : picture_rows) RunPicture(row);
    return faults_;
  }

 private:
  void Open(const std::string& path) {
    // The path is queued first because the command asks for its file while Choose is running.
    backend_.QueueFile(path);
    backend_.Choose(*form_.mnuLoadFirmware);
  }

  // Gives the boxes since the last call and clears the logs. Message boxes come first and error
  // boxes after them, so the order between the two kinds is not kept.
  std::vector<std::string> Shown() {
    std::vector<std::string> texts;
    for (const ui::MessageRecord& m : backend_.Messages()) texts.push_back(m.text);
    for (const std::string& e : backend_.ErrorBoxes()) texts.push_back("error box: " + e);
    backend_.ClearLogs();
    return texts;
  }

  void Fault(const std::string& row, const std::string& what) { faults_.push_back(row + ": " + what); }

  void RunOpen(const OpenRow& row) {
    // Loads the good file anew for each row, so a row that replaced the script does not affect the
    // next one.
    Open(folder_ + "previous.bin");
    // The result is dropped: the call is there to empty the logs, or boxes from the good file
    // would count against the row.
    Shown();
    const Loaded before = Loaded::Of(form_, state_);
    const std::string caption = form_.Form().Caption();
    const std::string path = folder_ + row.file;
    Open(path);
    const std::vector<std::string> shown = Shown();
    if (row.messages && shown != row.messages(path)) Fault(row.name, "shows " + Listed(shown));
    const Loaded after = Loaded::Of(form_, state_);
    switch (row.outcome) {
      case Outcome::Kept:
        if (!(after == before)) Fault(row.name, "the loaded script changed");
        // Loaded does not hold the caption, so it is compared by itself.
        if (form_.Form().Caption() != caption) Fault(row.name, "the caption changed");
        // Later outputs still go beside the file that is loaded.
        if (state_.WorkFolder != folder_ || state_.BaseName != "previous")
          Fault(row.name, "outputs now go to " + state_.WorkFolder + state_.BaseName);
        break;
      case Outcome::Loaded:
        if (row.graphics != 0 && state_.GraphicCount != row.graphics)
          Fault(row.name, std::to_string(state_.GraphicCount) + " graphics loaded");
        break;
    }
    // Runs for both outcomes and after the general tests, so one row can report several faults.
    if (row.check) {
      const std::string problem = row.check(form_, state_);
      if (!problem.empty()) Fault(row.name, problem);
    }
  }

  void RunPicture(const PictureRow& row) {
    backend_.QueueFile(folder_ + "previous.bmp");
    backend_.Click(*form_.cmdLoadGFX);
    Shown();
    const Imported before = Imported::Of(form_, state_);
    const std::string path = folder_ + row.file;
    backend_.QueueFile(path);
    backend_.Click(*form_.cmdLoadGFX);
    const std::vector<std::string> shown = Shown();
    // Comparing whole lists also catches a second box, or a message box shown next to the error.
    const std::vector<std::string> expected{"error box: " + row.message(path)};
    if (shown != expected) Fault(row.name, "shows " + Listed(shown));
    if (!(Imported::Of(form_, state_) == before)) Fault(row.name, "the imported picture or the palette changed");
  }

  // Cuts the list to four texts, as a script with many damaged graphics can show thousands. Six
  // boxes a to f give "[a | b | c | d | ... 6 boxes]".
  static std::string Listed(const std::vector<std::string>& texts) {
    std::string all = "[";
    for (std::size_t i = 0; i < texts.size() && i < 4; ++i) all += (i ? " | " : "") + texts[i];
    if (texts.size() > 4) all += " | ... " + std::to_string(texts.size()) + " boxes";
    return all + "]";
  }

  std::string folder_;
  ui::HeadlessBackend backend_;
  // Members are built in the order written: app_ takes backend_, and form_ takes app_, state_ and
  // about_. Moving one above what it refers to would hand over an object not yet built.
  ui::Application app_{backend_};
  EditorState state_;
  TformAboutBox about_{state_};
  TformVelmorantEditor form_{app_, state_, about_};
  std::vector<std::string> faults_;
};

TEST(MalformedInputTest, EachRowShowsItsMessageAndKeepsWhatTheRulesSay) {
  TempFolder temp;
  const std::vector<OpenRow> open_rows = OpenRows();
  const std::vector<PictureRow> picture_rows = PictureRows();
  Table table(temp.Path());
  table.Prepare(open_rows, picture_rows);
  // Each fault becomes a failure of its own and the loop goes on, so one run shows every row that
  // went wrong.
  for (const std::string& fault : table.Run(open_rows, picture_rows)) ADD_FAILURE() << fault;
}

TEST(MalformedInputTest, OverlappingChunksShowOneBoxPerDamagedGraphicThenTheLimit) {
  TempFolder temp;
  ui::HeadlessBackend backend;
  ui::Application app{backend};
  EditorState state;
  TformAboutBox about{state};
  TformVelmorantEditor form{app, state, about};
  temp.Write("overlap.GUI", OverlappingScript());
  backend.QueueFile(temp / "overlap.GUI");
  backend.Choose(*form.mnuLoadFirmware);
  const std::vector<ui::MessageRecord>& shown = backend.Messages();
  // One notice for the bare script, one box per graphic and one for the limit make the count plus
  // 2. It is an ASSERT because the lines below index into the list.
  ASSERT_EQ(shown.size(), state.GraphicCount + 2);
  EXPECT_EQ(shown.front().text, "True Velmorant");
  EXPECT_EQ(shown[1].text, "Erreur de décompression");
  // rfind with position 0 looks at the start of the text alone, so a result of 0 means that the
  // text begins with this.
  EXPECT_EQ(shown.back().text.rfind("Too many graphics: only the first " + std::to_string(state.GraphicCount), 0), 0u);
  EXPECT_EQ(form.ListGraphics->Items().size(), state.GraphicCount);
}

// A graphic may claim 65535 x 65535 pixels and hold four: the view draws
// what it holds, and the export refuses a picture of 16 GB.
TEST(MalformedInputTest, HugeGraphicWithFewPixelsIsDrawnButNotExported) {
  TempFolder temp;
  ui::HeadlessBackend backend;
  ui::Application app{backend};
  app.SetTitle(kApplicationTitle);
  EditorState state;
  TformAboutBox about{state};
  TformVelmorantEditor form{app, state, about};
  // Takes the code of the good graphic, four pixels, and overrides the default 4 x 1 with the
  // largest values the 16-bit fields can hold.
  temp.Write("huge.bin", Firmware(ScriptOf({RawChunk(28, 77, 4, 2, {0x04, 0x07, 0, 0}, 0xFFFF, 0xFFFF)})));
  backend.QueueFile(temp / "huge.bin");
  backend.Choose(*form.mnuLoadFirmware);
  ASSERT_EQ(state.GraphicCount, 1u);
  EXPECT_EQ(form.lblWidth->Caption(), "Width: 65535");
  // No error box up to here, so the one counted after the export belongs to the export.
  EXPECT_TRUE(backend.ErrorBoxes().empty());

  backend.Choose(*form.mnuGFXExtract);
  ASSERT_EQ(backend.ErrorBoxes().size(), 1u);
  EXPECT_EQ(backend.ErrorBoxes()[0],
            "The graphic 77 is 65,535 \u00D7 65,535 pixels, too large to export (at most 16,777,216 pixels).");
  // The refusal has to come before the file is created; an empty or partial bitmap left behind
  // would fail here.
  EXPECT_FALSE(temp.Exists("Velmorant/Ressource/Picture/Im_ID_77.bmp"));
}

// --- memory ----------------------------------------------------------------

constexpr std::uint64_t kMemoryBound = std::uint64_t{256} << 20;

// The table runs in a child under an address-space limit of what it holds
// plus 256 MiB; each fault is a line of the report.
TEST(MalformedInputTest, WholeTableStaysWithin256MiBOfAddressSpace) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space";
  TempFolder temp;
  const std::vector<OpenRow> open_rows = OpenRows();
  const std::vector<PictureRow> picture_rows = PictureRows();
  Table table(temp.Path());
  // Done in the parent, so building and writing the files does not count against the child's
  // limit.
  table.Prepare(open_rows, picture_rows);

  const LimitedRun run = InChildWithin(kMemoryBound, [&] {
    std::string report;
    // Running out of memory usually arrives as std::bad_alloc. Caught here, it ends up as a line
    // of the report with the reason, and the child still finishes normally.
    try {
      for (const std::string& fault : table.Run(open_rows, picture_rows)) report += fault + "\n";
    } catch (const std::exception& e) {
      report += std::string("the table stopped: ") + e.what() + "\n";
    }
    return report;
  });
  // Checked first and with ASSERT: a child that died gives no full list of faults, so the
  // remaining lines would say little.
  ASSERT_EQ(run.report.find("(the child died"), std::string::npos) << run.report;
  std::istringstream lines(run.report);
  // The child's failures do not reach this process by themselves; each line of its report is
  // turned back into one here.
  for (std::string line; std::getline(lines, line);) ADD_FAILURE() << line;
  // A peak of 0 would mean that nothing was measured, and the comparison with the bound below
  // would pass without proving anything.
  ASSERT_GT(run.peak_rss, 0u) << run.report;
  std::printf("peak memory of the malformed-input table: %.1f MiB resident, %.1f MiB above the %.1f MiB at its start\n",
              run.peak_rss / 1048576.0, run.PeakAboveStart() / 1048576.0, run.start_rss / 1048576.0);
  RecordProperty("peak_rss_mib", std::to_string(run.peak_rss >> 20));
  // This is resident memory, a second measure next to the address-space limit that the child ran
  // under.
  EXPECT_LE(run.PeakAboveStart(), kMemoryBound);
}

}  // namespace
}  // namespace velmorant::testing
