/*
 * Builds the inputs that the editor tests feed to the window, and the means to run a body apart
 * from the test process. Graphics, a palette and a table go into a script, the script goes into a
 * firmware image, and OpenBytes writes such bytes to the temporary folder before the open command
 * reads them. The EditorTest helpers share one backend, on which a dialog's answer is queued
 * before the action that asks for it. InChildWithin rests on InChild and puts its memory figures
 * ahead of the body's report in the same string.
 */
#include "editor_fixture.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "block/gui_block.h"
#include "block/zlib_stream.h"
#include "ui/bmp_file.h"
#include "ui/message_text.h"

namespace velmorant::testing {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmorant-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name only after this call.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern + "/";
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The overload with an error code is needed because an exception leaving a destructor would end
  // the whole test program.
  std::filesystem::remove_all(path_, ignored);
}

void TempFolder::Write(const std::string& name, const Bytes& bytes) const {
  std::ofstream out(path_ + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as empty Bytes; Exists tells it from an empty one.
Bytes TempFolder::Read(const std::string& name) const {
  std::ifstream in(path_ + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempFolder::Exists(const std::string& name) const { return std::filesystem::exists(path_ + name); }

TGFX MakeGraphic(std::uint32_t id, std::uint16_t width, std::uint16_t height,
                 const std::function<std::uint8_t(int, int)>& pixel, std::uint8_t pad) {
  TGFX g;
  g.ID = id;
  g.Width = width;
  g.Height = height;
  g.RowPad = RowPadFor(width);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) g.Pixels.push_back(pixel(x, y));
    // Pad bytes follow each row, so pixel (x, y) lies at y * (Width + RowPad) + x.
    for (int p = 0; p < g.RowPad; ++p) g.Pixels.push_back(pad);
  }
  g.PixelSize = static_cast<std::uint32_t>(g.Pixels.size());
  return g;
}

PaletteEntries GreyPalette() {
  PaletteEntries entries{};
  for (unsigned i = 0; i < 256; ++i) entries[i] = GreyEntry(i);
  return entries;
}

PaletteEntries GreysUpTo(unsigned top) {
  PaletteEntries entries{};
  for (unsigned i = 0; i < 256; ++i) entries[i] = GreyEntry(std::min(i, top));
  return entries;
}

Bytes MakeScript(TTGFX graphics, const PaletteEntries& palette, const Bytes& table) {
  const auto count = static_cast<std::uint32_t>(graphics.size());
  return AssembleScript(graphics, count, palette, table);
}

Bytes MakeTable(std::uint16_t rows) {
  Bytes table(kYtsTag.begin(), kYtsTag.end());
  Append(table, LE16Bytes(0x0102));
  Append(table, LE16Bytes(rows));
  // One row gives 4 + 32 = 36 bytes; the values wrap at 256, so index 37 would hold 259 - 256 = 3.
  for (std::size_t i = 0; i < 4 + 32u * rows; ++i) table.push_back(static_cast<std::uint8_t>(i * 7));
  return table;
}

ui::Bitmap MakePicture(const std::vector<std::vector<ui::Colour>>& rows) {
  // The first row sets the width, so the others must be as long; no rows give a 0 by 0 picture.
  ui::Bitmap picture(rows.empty() ? 0 : static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x)
      picture.SetPixel(static_cast<int>(x), static_cast<int>(y), rows[y][x]);
  return picture;
}

Bytes MakeFirmware(const Bytes& script, bool compress, std::size_t offset, std::size_t size) {
  Bytes image(size);
  // The filler depends on the index alone, so runs repeat exactly: byte 1 is 2654435761 >> 13 =
  // 324027, cut to 187.
  for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
  // Keep the filler free of our own markers.
  for (std::size_t i = 0; i + 1 < size; ++i)
    if (image[i] == 0x0E || image[i] == 0x01) image[i] = 0x5A;
  const Bytes block = BuildGuiBlock(compress ? Deflate(script) : script);
  // The block goes in after the filler is cleaned, or that pass would change its bytes too. The
  // copy checks no bounds: offset plus the block's length must fit in size.
  std::copy(block.begin(), block.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
  return image;
}

EditorTest::EditorTest() {
  backend.SetApplication(&app);
  app.SetTitle(kApplicationTitle);
  // Whatever a test makes the window say, the window in English and the
  // command-line tool must have its English.
  backend.text_hook = [](const std::string& text) {
    // The backend's own complaint about a test that queued too few answers
    // is no text of the program.
    if (text.starts_with("no queued answer")) return;
    EXPECT_TRUE(ui::EnglishOf(text)) << "no English for \"" << text << "\": give it in ui/message_text.cpp";
  };
}

void EditorTest::Open(const std::string& path) {
  backend.QueueFile(path);
  backend.Choose(*form.mnuLoadFirmware);
}

void EditorTest::OpenBytes(const std::string& name, const Bytes& bytes) {
  temp.Write(name, bytes);
  Open(temp / name);
}

std::string EditorTest::WritePicture(const std::string& name, const ui::Bitmap& picture) {
  ui::SaveBitmapToFile(picture, temp / name);
  return temp / name;
}

void EditorTest::LoadPicture(const std::string& path) {
  backend.QueueFile(path);
  backend.Click(*form.cmdLoadGFX);
}

std::vector<std::string> EditorTest::TakeMessages() {
  std::vector<std::string> texts;
  for (const ui::MessageRecord& m : backend.Messages()) texts.push_back(m.text);
  // Error boxes come after the messages whatever order they were shown in; the prefix tells them
  // apart.
  for (const std::string& e : backend.ErrorBoxes()) texts.push_back("error box: " + e);
  backend.ClearLogs();
  return texts;
}

// The body must tell its failures in the returned string: an EXPECT that fails in the child is
// recorded only in the child's memory.
std::string InChild(const std::function<std::string()>& body) {
  int ends[2];
  if (pipe(ends) != 0) return "no pipe";
  const pid_t child = fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    close(ends[0]);
    std::string report;
    try {
      report = body();
    } catch (const std::exception& e) {
      report = std::string("exception: ") + e.what();
    }
    (void)!write(ends[1], report.data(), report.size());
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or be flushed twice.
    _exit(0);
  }
  // While the parent holds a write end itself, the read loop below would never meet the end of the
  // pipe.
  close(ends[1]);
  std::string report;
  char buffer[1024];
  // Reading comes before waitpid: a report larger than the pipe's buffer would leave the child
  // blocked in write and the parent waiting for it.
  for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) report.append(buffer, got);
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // The number is the raw wait status: exit code 1 shows as 256, a kill by signal 9 as 9.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (the child died: " + std::to_string(status) + ")";
  return report;
}

namespace {

// A "Vm...:" line of /proc/self/status, in bytes.
std::uint64_t StatusBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The match must start the line, and the colon keeps a key from matching a longer name.
    if (line.rfind(key + ":", 0) != 0) continue;
    std::istringstream fields(line.substr(key.size() + 1));
    std::uint64_t kib = 0;
    fields >> kib;
    // The file counts in units of 1024 bytes, so 2048 becomes 2097152. A key that is not found
    // gives 0.
    return kib << 10;
  }
  return 0;
}

}  // namespace

LimitedRun InChildWithin(std::uint64_t bound, const std::function<std::string()>& body) {
  // The child tells "<start> <peak>" on its first line, then the body's report.
  const std::string told = InChild([&] {
    const std::uint64_t start_size = StatusBytes("VmSize");
    const std::uint64_t start_rss = StatusBytes("VmRSS");
    // RLIMIT_AS caps the total and not the growth, so the present size is added: 300 MiB held and
    // a bound of 64 MiB give 364 MiB.
    const rlimit limit{start_size + bound, start_size + bound};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return std::string("0 0\nthe address-space limit could not be set\n");
    std::string report;
    try {
      report = body();
    } catch (const std::exception& e) {
      // Caught here and not left to InChild, so that a failed allocation still sends the memory
      // figures.
      report = std::string("exception: ") + e.what();
    }
    return std::to_string(start_rss) + " " + std::to_string(StatusBytes("VmHWM")) + "\n" + report;
  });
  LimitedRun run;
  const std::size_t end = told.find('\n');
  std::istringstream first(told.substr(0, end));
  // A child that died before reporting leaves only InChild's note, without a newline; that text
  // becomes the report and both figures stay 0.
  if (end == std::string::npos || !(first >> run.start_rss >> run.peak_rss)) {
    run = {};
    run.report = told;
    return run;
  }
  run.report = told.substr(end + 1);
  return run;
}

}  // namespace velmorant::testing
