// Writes the sample files of the repository: a firmware image with a
// compressed script in its GUI block, a bare script in a night palette,
// pictures to import, and the program's icon. Every run writes the same
// bytes; a test checks that the committed files are what this program makes.
//
//   velmorant-make-samples ROOT    writes ROOT/samples/... and ROOT/data/icons/...
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "block/gui_block.h"
#include "block/zlib_stream.h"
#include "script/bytes.h"
#include "script/chunks.h"
#include "tools/make-samples/app_icon.h"
#include "tools/make-samples/artwork.h"
#include "tools/make-samples/firmware.h"
#include "tools/make-samples/palette.h"
#include "tools/make-samples/pictures.h"
#include "ui/bmp_file.h"
#include "ui/file_system.h"

namespace samples {
namespace {

using velmorant::Bytes;

constexpr const char* kAppId = "io.github.velmorant.Editor";

struct TableRow {
  std::uint16_t screen, x, y;
  std::uint32_t graphic;
  const char* name;
};

// The YTS table: where each screen of the device puts which graphic. The
// editor carries it along unread; its rows are 32 bytes.
Bytes LayoutTable() {
  static constexpr TableRow kRows[] = {{1, 8, 4, 0x2004, "status.lock"},      {1, 170, 4, 0x2003, "status.wifi"},
                                       {1, 200, 4, 0x2001, "status.battery"}, {1, 96, 60, 0x5030, "clock.digits"},
                                       {2, 46, 64, 0x1000, "settings.panel"}, {2, 88, 184, 0x4001, "settings.scale"},
                                       {2, 8, 210, 0x3001, "nav.back"},       {2, 216, 210, 0x3002, "nav.next"},
                                       {3, 112, 40, 0x3003, "menu.up"},       {3, 112, 200, 0x3004, "menu.down"},
                                       {3, 20, 120, 0x2005, "menu.home"},     {3, 60, 120, 0x2006, "menu.settings"}};
  Bytes table(velmorant::kYtsTag.begin(), velmorant::kYtsTag.end());
  velmorant::Append(table, velmorant::LE16Bytes(1));
  velmorant::Append(table, velmorant::LE16Bytes(std::size(kRows)));
  velmorant::Append(table, velmorant::LE32Bytes(32));
  for (const TableRow& row : kRows) {
    for (std::uint16_t v : {row.screen, row.x, row.y, std::uint16_t{0}})
      velmorant::Append(table, velmorant::LE16Bytes(v));
    velmorant::Append(table, velmorant::LE32Bytes(row.graphic));
    Bytes name(20, 0);
    std::copy(row.name, row.name + std::char_traits<char>::length(row.name), name.begin());
    velmorant::Append(table, name);
  }
  return table;
}

Bytes MakeScript(const velmorant::PaletteEntries& palette) {
  velmorant::TTGFX graphics;
  for (const Artwork& art : AllArtwork()) graphics.push_back(art.raster.ToGraphic(art.id));
  const auto count = static_cast<std::uint32_t>(graphics.size());
  return velmorant::AssembleScript(graphics, count, palette, LayoutTable());
}

// The image must open as the editor expects: the block found at its place,
// the payload taken for compressed, and the script read back whole.
void CheckReadsBack(const Bytes& image, const Bytes& script) {
  const velmorant::GuiBlockView block = velmorant::ReadGuiBlock(image, velmorant::FindGuiSignature(image));
  if (velmorant::IsPlainScript(block.payload)) throw std::logic_error("the compressed script reads as plain");
  if (velmorant::Inflate(block.payload) != script) throw std::logic_error("the block does not give the script back");
  const velmorant::ScriptContents contents = velmorant::ReadScript(script);
  for (const velmorant::ReadGraphic& g : contents.graphics) {
    if (!g.DecodedOk()) throw std::logic_error("a graphic does not decode");
  }
  if (contents.graphics.size() != AllArtwork().size()) throw std::logic_error("graphics lost in the script");
}

void Write(const std::filesystem::path& root, const std::string& name, const Bytes& bytes) {
  const std::filesystem::path path = root / name;
  std::filesystem::create_directories(path.parent_path());
  ui::WriteWholeFile(path.string(), bytes);
  std::printf("%-60s %8zu bytes\n", name.c_str(), bytes.size());
}

void WriteSamples(const std::filesystem::path& root) {
  const velmorant::PaletteEntries day = MakePalette(DayDesign);
  const Bytes script = MakeScript(day);
  const Bytes image = MakeFirmwareImage(velmorant::BuildGuiBlock(velmorant::Deflate(script)));
  CheckReadsBack(image, script);
  Write(root, "samples/demo.bin", image);
  Write(root, "samples/night.theme.GUI", MakeScript(MakePalette(NightDesign)));
  for (const Picture& picture : ImportPictures(day)) {
    Write(root, "samples/pictures/" + picture.file_name, ui::EncodeBmp(picture.bitmap));
  }
}

void WriteIcons(const std::filesystem::path& root) {
  const std::string svg = AppIconSvg();
  Write(root, std::string("data/icons/hicolor/scalable/apps/") + kAppId + ".svg", Bytes(svg.begin(), svg.end()));
  const std::string png = std::string("data/icons/hicolor/48x48/apps/") + kAppId + ".png";
  std::filesystem::create_directories((root / png).parent_path());
  SaveAppIconPng((root / png).string(), 48);
  std::printf("%-60s %8ju bytes\n", png.c_str(), static_cast<std::uintmax_t>(std::filesystem::file_size(root / png)));
}

}  // namespace
}  // namespace samples

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]).rfind('-', 0) == 0) {
    std::fprintf(stderr,
                 "Usage: velmorant-make-samples ROOT\n"
                 "Writes the sample firmware, script and pictures into ROOT/samples and the\n"
                 "program's icons into ROOT/data/icons (ROOT is the repository's top folder).\n");
    return argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") ? 0 : 2;
  }
  try {
    samples::WriteSamples(argv[1]);
    samples::WriteIcons(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velmorant-make-samples: %s\n", error.what());
    return 1;
  }
  return 0;
}
