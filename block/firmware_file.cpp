#include "block/firmware_file.h"

#include <algorithm>
#include <exception>

#include "block/crc32_mpeg2.h"
#include "block/gui_block.h"
#include "block/zlib_stream.h"
#include "script/chunks.h"
#include "ui/file_system.h"

namespace velmorant {
namespace {

// The header's last text field starts here.
constexpr std::size_t kDateOffset = 48;
constexpr std::size_t kTagOverlap = 3;

std::uint32_t BE32Or0(const Bytes& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | (at + i < bytes.size() ? bytes[at + i] : 0u);
  return value;
}

// Finds the first signature and, in the pieces before it, the script tag.
// A file that fits in one piece is kept when it may be a bare script.
void FindBlock(const ui::InputFile& in, FirmwareFile& file) {
  in.Scan(0, kTagOverlap, [&](std::uint64_t at, const std::uint8_t* data, std::size_t size) {
    const std::size_t found = FindTag(data, size, kGuiSignature);
    if (found != kNotFound) {
      file.block_offset = static_cast<std::size_t>(at + found);
      return false;
    }
    if (!file.script_tag) file.script_tag = FindTag(data, size, kTmsTag) != kNotFound;
    if (at == 0 && size < in.PieceSize() && file.script_tag && size <= kMaxInflatedSize)
      file.whole.assign(data, data + size);
    return true;
  });
}

// The header, then the payload that its 16-bit size gives.
void ReadBlock(const ui::InputFile& in, FirmwareFile& file) {
  file.block = in.Read(file.block_offset, kGuiHeaderSize);
  if (file.block.size() < kGuiHeaderSize) return;
  const std::size_t size = std::size_t{file.block[6]} << 8 | file.block[7];
  if (size > kGuiHeaderSize - 16) {
    const Bytes payload = in.Read(file.block_offset + kGuiHeaderSize, size - (kGuiHeaderSize - 16));
    file.block.insert(file.block.end(), payload.begin(), payload.end());
  }
}

// A header text without a zero byte runs on to the end of the file: read on
// until one follows the last text's start.
void ReadTextsToTheirEnd(const ui::InputFile& in, FirmwareFile& file) {
  const auto texts = file.block.begin() + static_cast<std::ptrdiff_t>(std::min(kDateOffset, file.block.size()));
  if (std::find(texts, file.block.end(), std::uint8_t{0}) != file.block.end()) return;
  in.Scan(file.block_offset + file.block.size(), 0, [&](std::uint64_t, const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* zero = std::find(data, data + size, std::uint8_t{0});
    const bool found = zero != data + size;
    file.block.insert(file.block.end(), data, found ? zero + 1 : zero);
    return !found;
  });
}

// The bytes that the size field covers run past the block read only when
// the field is larger than the 16 bits that the window reads.
std::uint32_t BlockCrc(const ui::InputFile& in, const FirmwareFile& file) {
  const std::uint64_t end = 16 + std::uint64_t{BE32Or0(file.block, 4)};
  const std::size_t first = std::min<std::size_t>(16, file.block.size());
  const std::size_t last = static_cast<std::size_t>(std::min<std::uint64_t>(end, file.block.size()));
  std::uint32_t crc = Crc32Mpeg2(file.block.data() + first, last - first);
  if (last == end || file.block_offset + std::uint64_t{last} >= file.size) return crc;
  const std::uint64_t from = file.block_offset + std::uint64_t{last};
  const std::uint64_t until = file.block_offset + end;
  in.Scan(from, 0, [&](std::uint64_t at, const std::uint8_t* data, std::size_t size) {
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(size, until - at));
    crc = Crc32Mpeg2(data, take, crc);
    return at + take < until;
  });
  return crc;
}

}  // namespace

std::size_t FindGuiSignature(const ui::InputFile& in) {
  std::size_t offset = kNotFound;
  in.Scan(0, kTagOverlap, [&](std::uint64_t at, const std::uint8_t* data, std::size_t size) {
    const std::size_t found = FindTag(data, size, kGuiSignature);
    if (found != kNotFound) offset = static_cast<std::size_t>(at + found);
    return found == kNotFound;
  });
  return offset;
}

namespace {

void ReadFrom(const ui::InputFile& in, bool with_crc, FirmwareFile& file) {
  FindBlock(in, file);
  if (file.block_offset == kNotFound) {
    if (file.script_tag && file.whole.empty() && file.size <= kMaxInflatedSize) file.whole = in.Read(0, file.size);
    return;
  }
  ReadBlock(in, file);
  ReadTextsToTheirEnd(in, file);
  if (with_crc) file.computed_crc = BlockCrc(in, file);
}

// The open has what it needs: a file that fails to read past it still
// opens, only without its hash.
bool ReadToTheEnd(const ui::InputFile& in) {
  try {
    in.FollowToEnd();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

FirmwareFile ReadFirmwareFile(const std::string& path, bool with_crc, const ui::ByteSink& whole_file) {
  ui::InputFile in(path);
  if (whole_file) in.Follow(whole_file);
  FirmwareFile file;
  file.size = in.Size();
  file.stamp = in.Stamp();
  ReadFrom(in, with_crc, file);
  if (whole_file) file.read_whole = ReadToTheEnd(in);
  return file;
}

}  // namespace velmorant
