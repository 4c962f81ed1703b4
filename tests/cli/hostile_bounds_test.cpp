// Bounds that hold before the work they bound: a PNG whose image data
// inflates far past its size, theme pictures that together declare more
// pixels than the program takes, and theme manifests made to cost memory or
// to flood a message. Each row's exit, message and the length of what
// reaches stderr, run under an address-space limit where the sanitizers
// allow one. The figures /usr/bin/time -v gives for them are in
// docs/manual.md (Limits).
#include <zlib.h>

#include <filesystem>
#include <functional>

#include "cli_fixture.h"
#include "fuzz/png_builder.h"
#include "sanitizers.h"
#include "ui/file_system.h"

namespace velmorant::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
namespace pb = png_builder;

constexpr std::uint64_t kAddressSpace = std::uint64_t{768} << 20;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string TextOf(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A zlib stream of `mib` MiB of zeros, made from one compressed MiB repeated
// (each ends in a full flush, so the pieces join), about 1 KB a MiB. Its
// check value is wrong: nothing should read that far.
Bytes ZerosStream(int mib) {
  z_stream z{};
  deflateInit(&z, 9);
  const Bytes zeros(1 << 20, 0);
  const auto piece = [&](int flush, bool with_zeros) {
    Bytes out(deflateBound(&z, zeros.size()) + 64);
    z.next_in = const_cast<std::uint8_t*>(zeros.data());
    z.avail_in = with_zeros ? static_cast<uInt>(zeros.size()) : 0;
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  Bytes stream = piece(Z_FULL_FLUSH, true);
  const Bytes repeated = piece(Z_FULL_FLUSH, true);
  for (int i = 2; i < mib; ++i) stream.insert(stream.end(), repeated.begin(), repeated.end());
  const Bytes end = piece(Z_FINISH, false);
  stream.insert(stream.end(), end.begin(), end.end());
  deflateEnd(&z);
  return stream;
}

// A 6 x 4 grey PNG (the size of graphic 257) whose one IDAT inflates to
// `mib` MiB.
Bytes InflatingPng(int mib) {
  Bytes png = pb::Signature();
  for (const Bytes& chunk : {pb::Chunk("IHDR", pb::Header(6, 4, 8, 0)), pb::Chunk("IDAT", ZerosStream(mib)),
                             pb::Chunk("IEND", {})})
    png.insert(png.end(), chunk.begin(), chunk.end());
  return png;
}

// A 16-bit RGBA PNG header of side x side pixels with one row of data: the
// decoder would allocate 8 bytes a pixel before finding it short.
Bytes DeclaredOnly(std::uint32_t side) { return pb::Png(side, side, 16, 6, Bytes(1 + 8 * side, 0)); }

std::string Repeated(const std::string& piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

struct Row {
  const char* name;
  // Changes the theme folder (a copy of a good one) or writes the picture.
  std::function<void(const std::string& folder)> plant;
  bool apply;  // theme apply on the folder, else rebuild --replace 257=folder/Im_ID_257.png
  std::string message;
};

TEST_F(CliTest, HostileThemesAndPicturesStopAtTheirBounds) {
  temp.Write("in.bin", MakeFirmware(SampleScript(), true));
  ASSERT_EQ(RunCli({"theme", "export", temp / "in.bin", "--out", temp / "good"}).exit_code, 0);
  const std::string manifest = TextOf(temp.Read("good/theme.json"));
  const std::size_t first_entry = manifest.find('"', manifest.find("\"palette\"") + 10);
  const auto write = [](const std::string& path, const std::string& text) { ui::WriteWholeFile(path, Text(text)); };
  const std::string big_value = std::string(3'000'000, 'A');
  const Row rows[] = {
      {"PNG data inflating to 1 GiB",
       [](const std::string& f) { ui::WriteWholeFile(f + "Im_ID_257.png", InflatingPng(1024)); }, false,
       "Im_ID_257.png: invalid PNG picture"},
      {"two pictures declaring 4096 x 4096 at 16 bits",
       [](const std::string& f) {
         for (const char* name : {"Im_ID_257.png", "Im_ID_514.png"}) ui::WriteWholeFile(f + name, DeclaredOnly(4096));
       },
       true, "hold more than 16,777,216 pixels together"},
      {"theme.json of 5 MiB",
       [&](const std::string& f) { write(f + "theme.json", manifest + std::string(5 << 20, ' ')); }, true,
       "the file is too large (" + std::to_string(manifest.size() + (5 << 20)) + " bytes, at most 4194304)"},
      {"theme.json of 4 MiB of empty objects",
       [&](const std::string& f) { write(f + "theme.json", "[" + Repeated("{},", 1'300'000) + "{}]"); }, true,
       "theme.json: holds more than 394234 values"},
      {"theme.json nested 100,000 deep",
       [&](const std::string& f) { write(f + "theme.json", std::string(100'000, '[') + std::string(100'000, ']')); },
       true, "theme.json: nests more than 16 levels deep"},
      {"a palette entry of 3 million characters",
       [&](const std::string& f) {
         write(f + "theme.json", manifest.substr(0, first_entry + 1) + big_value + manifest.substr(first_entry + 9));
       },
       true, "must be 8 hexadecimal digits, not \"" + std::string(200, 'A') + "… (3000000 bytes)\""},
      {"a text of 3 million characters never closed",
       [&](const std::string& f) { write(f + "theme.json", "{\"format\": \"" + big_value); }, true,
       "last read: '\"" + std::string(199, 'A') + "… (3000001 bytes)'"},
      {"NUL and garbage after the JSON",
       [&](const std::string& f) { write(f + "theme.json", manifest + std::string(1, '\0') + "garbage"); }, true,
       "theme.json: not valid JSON: a NUL byte at byte " + std::to_string(manifest.size() + 1)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = temp / "theme/";
    fs::remove_all(folder);
    fs::copy(temp / "good", folder);
    row.plant(folder);
    const std::vector<std::string> args =
        row.apply ? std::vector<std::string>{"theme", "apply", folder, temp / "in.bin", "--out", temp / "out.bin"}
                  : std::vector<std::string>{"rebuild", temp / "in.bin", "--replace", "257=" + folder + "Im_ID_257.png",
                                             "--out", temp / "out.bin"};
    const CliRun run = RunCli(args, kAddressSanitizer ? 0 : kAddressSpace);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr(row.message));
    EXPECT_LT(run.err.size(), 1000u);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(temp.Exists("out.bin"));
  }
}

}  // namespace
}  // namespace velmorant::testing
