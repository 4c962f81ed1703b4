/*
 * Builds a flash image in memory around the GUI block it is given. MakeFirmwareImage fills a
 * buffer, then the Write functions lay down the vector table, header, code, strings, CRC table,
 * settings and trailer through one shared Writer, whose position carries over from one to the next
 * unless a function seeks. One Dice supplies the numbers for both code areas and the settings, so
 * the order of the calls decides the bytes. The trailer comes last because it sums what the others
 * wrote.
 */
#include "tools/make-samples/firmware.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string_view>

#include "block/gui_block.h"
#include "script/bytes.h"

namespace samples {
namespace {

using velmorant::Bytes;

constexpr std::uint32_t kFlashBase = 0x08000000;
constexpr std::uint32_t kRamTop = 0x20020000;

// Where the regions of the image start and end.
constexpr std::size_t kCodeStart = 0x400;
constexpr std::size_t kCodeEnd = 0x1A000;
constexpr std::size_t kStringsStart = 0x1A000;
// The GUI block has 0x10000 bytes up to here. The second code area is written after it and would
// cover the end of a longer block.
constexpr std::size_t kMoreCodeStart = kBlockOffset + 0x10000;
constexpr std::size_t kMoreCodeEnd = 0x48000;
constexpr std::size_t kSettingsStart = 0x48000;

class Writer {
 public:
  explicit Writer(Bytes& image) : image_(image) {}
  std::size_t At() const { return at_; }
  void Seek(std::size_t at) { at_ = at; }
  // at() checks the position, so a write past the end of the image throws.
  void Byte(std::uint8_t b) { image_.at(at_++) = b; }
  // Low byte first: 0xBDF0 is stored as F0 BD.
  void Half(std::uint16_t v) {
    Byte(v & 0xFF);
    Byte(v >> 8);
  }
  void Word(std::uint32_t v) {
    Half(v & 0xFFFF);
    Half(v >> 16);
  }
  void Text(std::string_view text) {
    for (char c : text) Byte(static_cast<std::uint8_t>(c));
    Byte(0);
  }
  void Align(std::size_t to, std::uint8_t fill) {
    while (at_ % to != 0) Byte(fill);
  }

 private:
  Bytes& image_;
  std::size_t at_ = 0;
};

// std::mt19937's sequence is fixed by the C++ standard; the distributions
// are not, so numbers are cut down by hand.
class Dice {
 public:
  // The remainder lies in 0 to n - 1, and n must not be zero. An added or dropped call shifts the
  // numbers that later calls get.
  std::uint32_t Below(std::uint32_t n) { return engine_() % n; }
  std::uint32_t Word() { return engine_(); }

 private:
  std::mt19937 engine_{0x56454C4D};
};

// Writes 64 words, 0x100 bytes, so the table ends where WriteImageHeader starts. It does not seek
// and relies on a new Writer standing at 0.
void WriteVectorTable(Writer& w) {
  w.Word(kRamTop);
  w.Word(kFlashBase + 0x4C1);  // reset, a Thumb address
  for (int i = 2; i < 7; ++i) w.Word(kFlashBase + 0x4F9 + 4 * i);
  for (int i = 7; i < 11; ++i) w.Word(0);  // reserved
  for (int i = 11; i < 16; ++i) w.Word(kFlashBase + 0x519);
  // Six of these 48 entries get an address of their own and the rest share one: entry 18 is 0x2A31
  // + 0x480, or 0x2EB1 above the base.
  for (int i = 16; i < 64; ++i) w.Word(i % 9 == 0 ? kFlashBase + 0x2A31 + 0x40 * i : kFlashBase + 0x519);
}

void WriteImageHeader(Writer& w) {
  w.Seek(0x100);
  w.Text("VLMR");
  w.Seek(0x108);
  w.Word(0x00010402);  // version 1.4.2
  w.Word(static_cast<std::uint32_t>(kImageSize));
  w.Word(static_cast<std::uint32_t>(kBlockOffset));
  w.Text("demo-watch 1.4.2 (sample image)");
}

// Halfwords that read like Thumb code: pushes, moves, loads, compares,
// branches and calls, with a pop and a literal pool at the end.
void WriteFunction(Writer& w, Dice& dice) {
  w.Half(static_cast<std::uint16_t>(0xB5F0 - 0x10 * dice.Below(4)));  // push {..., lr}
  const std::uint32_t length = 8 + dice.Below(120);
  static constexpr std::array<std::uint16_t, 10> kOpcodes{0x2000, 0x6800, 0x6000, 0x4800, 0x2800,
                                                          0xD000, 0x1C00, 0x4600, 0xE000, 0x4770};
  for (std::uint32_t i = 0; i < length; ++i) {
    if (dice.Below(9) == 0) {  // bl: two halfwords
      w.Half(0xF000 | static_cast<std::uint16_t>(dice.Below(0x800)));
      w.Half(0xF800 | static_cast<std::uint16_t>(dice.Below(0x800)));
      continue;
    }
    const std::uint16_t op = kOpcodes[dice.Below(kOpcodes.size())];
    w.Half(static_cast<std::uint16_t>(op | dice.Below(0x100)));
  }
  w.Half(0xBDF0);  // pop {r4-r7, pc}
  w.Align(4, 0x00);
  const std::uint32_t pool = 1 + dice.Below(5);
  static constexpr std::array<std::uint32_t, 4> kBases{kFlashBase, 0x20000000, 0x40021000, 0x40010800};
  for (std::uint32_t i = 0; i < pool; ++i) w.Word(kBases[dice.Below(kBases.size())] + 4 * dice.Below(0x400));
  if (dice.Below(4) == 0) w.Half(0xBF00);  // nop between functions
  w.Align(4, 0x00);
}

// Starts a function only while more than 0x300 bytes are left. The longest takes 0x218 (a push,
// 127 calls of 4 bytes, a pop, 5 pool words and a padded nop), so none runs past the end. The
// remainder keeps the buffer's fill.
void WriteCode(Writer& w, Dice& dice, std::size_t start, std::size_t end) {
  w.Seek(start);
  while (w.At() + 0x300 < end) WriteFunction(w, dice);
}

void WriteStrings(Writer& w) {
  static constexpr std::array<std::string_view, 24> kStrings{"Velmorant demo watch",
                                                             "Battery low",
                                                             "Charging...",
                                                             "Battery full",
                                                             "Settings",
                                                             "Volume",
                                                             "Brightness",
                                                             "Wi-Fi",
                                                             "Connecting to %s",
                                                             "Connected",
                                                             "Lock screen",
                                                             "Home",
                                                             "Do not disturb",
                                                             "Alarm %02d:%02d",
                                                             "Firmware %d.%d.%d",
                                                             "Update available",
                                                             "ERR: flash write failed at 0x%08X",
                                                             "ERR: GUI block CRC mismatch",
                                                             "assert failed: %s:%d",
                                                             "gui: block at 0x%05X",
                                                             "gui: %u graphics, %u colours",
                                                             "boot: reset cause %02X",
                                                             "rtc: time not set",
                                                             "Hello"};
  w.Seek(kStringsStart);
  for (std::string_view s : kStrings) {
    w.Text(s);
    w.Align(4, 0x00);
  }
}

// The CRC-32 table (reflected 0xEDB88320), as firmware often carries it.
void WriteCrcTable(Writer& w) {
  // There is no seek, so the table lands on the next multiple of 0x100 after the strings and must
  // be written after them.
  w.Align(0x100, 0x00);
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t v = i;
    // For i = 128, seven shifts leave 1 and the eighth step gives 0xEDB88320.
    for (int k = 0; k < 8; ++k) v = (v & 1) ? (v >> 1) ^ 0xEDB88320u : v >> 1;
    w.Word(v);
  }
}

// Records of a settings page, with the unused fields left zero.
void WriteSettings(Writer& w, Dice& dice) {
  w.Seek(kSettingsStart);
  w.Text("CFG1");
  // Each record is 16 bytes. The first starts at 0x48005, after the zero that Text adds.
  for (std::uint32_t record = 0; record < 48; ++record) {
    w.Half(static_cast<std::uint16_t>(0x100 + record));
    w.Half(static_cast<std::uint16_t>(dice.Below(4) == 0 ? 0 : dice.Below(1000)));
    w.Word(0);
    w.Word(record % 3 == 0 ? dice.Word() : 0);
    w.Word(0xFFFFFFFF);
  }
}

void WriteTrailer(Writer& w, const Bytes& image) {
  std::uint32_t sum = 0;
  // Bytes 1, 2, 3 would give (1 * 31 + 2) * 31 + 3 = 1026; larger sums wrap at 32 bits. The last
  // 16 bytes are left out because they hold the trailer itself.
  for (std::size_t i = 0; i < kImageSize - 16; ++i) sum = sum * 31 + image[i];
  w.Seek(kImageSize - 16);
  w.Text("VLMR-END");
  // Text has just put its closing zero on this byte, so the seek goes back by one and the size is
  // written over it.
  w.Seek(kImageSize - 8);
  w.Word(static_cast<std::uint32_t>(kImageSize));
  w.Word(sum);
}

}  // namespace

Bytes MakeFirmwareImage(const Bytes& gui_block) {
  Bytes image(kImageSize, 0xFF);  // erased flash
  // Bytes that nothing writes later stay zero up to kCodeEnd and 0xFF after it.
  std::fill(image.begin(), image.begin() + kCodeEnd, 0x00);
  Writer w(image);
  Dice dice;
  WriteVectorTable(w);
  WriteImageHeader(w);
  WriteCode(w, dice, kCodeStart, kCodeEnd);
  WriteStrings(w);
  WriteCrcTable(w);
  std::copy(gui_block.begin(), gui_block.end(), image.begin() + kBlockOffset);
  WriteCode(w, dice, kMoreCodeStart, kMoreCodeEnd);
  WriteSettings(w, dice);
  WriteTrailer(w, image);
  if (velmorant::FindGuiSignature(image) != kBlockOffset) {
    throw std::logic_error("the filler bytes hold a GUI block signature before the block");
  }
  return image;
}

}  // namespace samples
