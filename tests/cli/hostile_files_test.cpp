// Hostile pictures and palette files, made here byte by byte, through the
// command-line tool as a user would run it: each row's exit, its message,
// whether anything was written, and where it matters the memory the tool may
// take (an address-space limit set on its process).
#include <algorithm>
#include <functional>

#include "cli_fixture.h"
#include "fuzz/png_builder.h"
#include "sanitizers.h"

namespace velmorant::testing {
namespace {

using ::testing::HasSubstr;
using namespace std::string_literals;
namespace pb = png_builder;

// What the tool maps before it reads any picture (its libraries, Qt's among
// them) is far below this; a picture may add 256 MB to it.
constexpr std::uint64_t kAddressSpace = std::uint64_t{768} << 20;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A 16 x 16 grey picture (greys the palette holds) carrying `count`
// compressed text chunks of about 7.7 KB, each inflating to 7.9 MB.
Bytes TextChunkBomb(int count, const char* type) {
  static const Bytes inflated = pb::Deflated(Bytes(7900000, 'A'));
  const bool international = std::string(type) == "iTXt";
  const Bytes head = international ? Join({Text("Comment"), Bytes{0, 1, 0, 0, 0}}) : Join({Text("Comment"), Bytes{0, 0}});
  const Bytes chunk = pb::Chunk(type, Join({head, inflated}));
  Bytes chunks;
  for (int i = 0; i < count; ++i) chunks.insert(chunks.end(), chunk.begin(), chunk.end());
  Bytes rows;
  for (int y = 0; y < 16; ++y) {
    rows.push_back(0);
    for (int x = 0; x < 16; ++x) rows.push_back(static_cast<std::uint8_t>(x * 16 + y));
  }
  return pb::Png(16, 16, 8, 0, rows, chunks);
}

// side x side pixels, pixel i of colour number i (red its low byte).
Bytes AllColours(int side) {
  Bytes rows;
  for (int y = 0; y < side; ++y) {
    rows.push_back(1);  // Sub: each byte less its left neighbour's
    for (int x = 0; x < side; ++x) {
      const std::uint32_t n = static_cast<std::uint32_t>(y * side + x), left = n - (x > 0);
      for (int c = 0; c < 3; ++c)
        rows.push_back(static_cast<std::uint8_t>((n >> (8 * c)) - (x > 0 ? left >> (8 * c) : 0)));
    }
  }
  return pb::Png(side, side, 8, 2, rows);
}

// A GIF whose logical screen is 5000 x 5000 and whose one frame is 1 x 1.
Bytes WideScreenGif() {
  return {'G', 'I', 'F', '8', '9', 'a', 0x88, 0x13, 0x88, 0x13, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF,
          0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
}

struct Row {
  const char* name;
  const char* file;
  Bytes bytes;
  std::vector<std::string> command;  // "@" stands for the file, "%" for the output
  int exit_code;
  std::string message;  // a part of what the tool writes on standard error
  bool limited;         // run under the address-space limit
};

TEST_F(CliTest, HostileFilesAreRefusedOrReadWithinBounds) {
  temp.Write("in.bin", MakeFirmware(SampleScript(), true));
  const std::vector<std::string> replace = {"rebuild", temp / "in.bin", "--out", "%", "--replace", "257=@"};
  const std::vector<std::string> palette = {"palette", "import", temp / "in.bin", "@", "--out", "%"};
  const std::string ten_colours = "JASC-PAL\r\n0100\r\n0010\r\n" + [] {
    std::string lines;
    for (int i = 0; i < 10; ++i) lines += "0" + std::to_string(i) + " 7 007\r\n";
    return lines;
  }();
  const Row rows[] = {
      {"ten zTXt chunks", "bomb10.png", TextChunkBomb(10, "zTXt"), replace, 0, "replacing it all the same", true},
      {"a hundred iTXt chunks", "bomb100.png", TextChunkBomb(100, "iTXt"), replace, 0, "replacing it all the same",
       true},
      {"text-chunk bomb in an icon", "bomb.ico", pb::Icon({TextChunkBomb(10, "zTXt")}), replace, 1,
       "error: A .ico picture cannot be imported: only .bmp, .png, .gif, .jpg and .jpeg pictures can.", true},
      {"metafile", "logo.wmf", Bytes{1, 2, 3}, replace, 1,
       "error: A .wmf picture cannot be imported: only .bmp, .png, .gif, .jpg and .jpeg pictures can.", false},
      // Colours the palette's entries would be stored as are not missing.
      {"all colours, 1024 x 1024", "colours.png", AllColours(1024), replace, 1,
       "error: Too much colors for the palette! 1048501 colours were coded as the nearest colour of the palette.",
       true},
      {"GIF screen of 25 million pixels", "screen.gif", WideScreenGif(), replace, 1,
       "error: the picture is too large to load (more than 16777216 pixels)", true},
      {"escape sequences and a NUL in a palette line", "escape.gpl",
       Text("GIMP Palette\n\x1B]0;owned\x07\x1B[2J\0tail 0 0\n"s), palette, 1,
       "escape.gpl: line 2: \"\\x1B]0;owned\\x07\\x1B[2J\\x00tail\" is not a number", false},
      {"JASC count with leading zeros", "ten.pal", Text(ten_colours), palette, 0, "", false},
      {"palette file without colours", "none.gpl", Text("GIMP Palette\nName: empty\n#\n"), palette, 1,
       "none.gpl: line 4: the file holds no colours; a palette file needs at least one", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    temp.Write(row.file, row.bytes);
    const std::string out = temp / (std::string(row.file) + ".out.bin");
    std::vector<std::string> args;
    for (std::string arg : row.command) {
      if (const std::size_t at = arg.find('@'); at != std::string::npos) arg.replace(at, 1, temp / row.file);
      if (arg == "%") arg = out;
      args.push_back(arg);
    }
    const CliRun run = RunCli(args, row.limited && !kAddressSanitizer ? kAddressSpace : 0);
    EXPECT_EQ(run.exit_code, row.exit_code) << run.err;
    EXPECT_THAT(run.err, HasSubstr(row.message));
    EXPECT_EQ(temp.Exists(std::string(row.file) + ".out.bin"), row.exit_code == 0);
    // Nothing from a file reaches the terminal as a control byte.
    EXPECT_TRUE(std::none_of(run.err.begin(), run.err.end(),
                             [](char c) { return (c >= 0 && c < 0x20 && c != '\n') || c == 0x7F; }))
        << run.err;
  }
}

}  // namespace
}  // namespace velmorant::testing
