// The one place of the layer that reads picture files: Qt's image readers do
// the decoding (ui/picture_decoder.h), everything else here is about
// refusing bad input with the user's message.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "core/text.h"
#include "ui/file_system.h"
#include "ui/picture.h"
#include "ui/picture_decoder.h"
#include "ui/png_chunks.h"

namespace ui {

namespace {

// The largest bitmap of kMaxPicturePixels (32 bits a pixel) with room for
// its headers, palette and a colour profile.
constexpr std::uint64_t kMaxPictureFile = kMaxPicturePixels * 4 + (std::uint64_t{1} << 20);

constexpr const char* kBadBitmap = "Image bitmap incorrecte";
constexpr const char* kBadIcon = "Icône incorrecte";
constexpr const char* kBadPng = "Image PNG incorrecte";
constexpr const char* kBadGif = "Image GIF incorrecte";
constexpr const char* kBadJpeg = "Image JPEG incorrecte";

// The extension as the user wrote it, without its dot; empty when the file
// name has no dot.
std::string ExtensionOf(const std::string& path) {
  const std::string name = FileNameOf(path);
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::uint32_t LE(const Bytes& b, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | b[at + i];
  return value;
}

// Checks what Qt's reader lets pass: a bitmap whose pixel rows stop before
// the header says they end (Qt would fill the rest with garbage), and sizes
// our 16-bit graphics cannot hold. Compressed bitmaps have no fixed length.
void CheckBitmapHeader(const Bytes& b) {
  if (b.size() < 18 || b[0] != 'B' || b[1] != 'M') throw std::runtime_error(kBadBitmap);
  const std::uint64_t pixels_at = LE(b, 10, 4);
  const std::uint32_t header_size = LE(b, 14, 4);
  if (header_size != 12 && header_size < 40) throw std::runtime_error(kBadBitmap);
  if (b.size() < 14ull + header_size) throw std::runtime_error(kBadBitmap);
  const bool core = header_size == 12;
  const std::int64_t width = core ? std::int64_t{LE(b, 18, 2)} : std::int64_t{static_cast<std::int32_t>(LE(b, 18, 4))};
  const std::int64_t height = core ? std::int64_t{LE(b, 20, 2)} : std::int64_t{static_cast<std::int32_t>(LE(b, 22, 4))};
  const std::uint32_t bits = LE(b, core ? 24 : 28, 2);
  const std::uint32_t compression = core ? 0 : LE(b, 30, 4);
  if (width <= 0 || height == 0) throw std::runtime_error(kBadBitmap);
  if (PictureTooLarge(width, height < 0 ? -height : height)) throw std::runtime_error(kPictureTooLarge);
  const bool fixed_rows = compression == 0 || compression == 3 || compression == 6;
  if (!fixed_rows) return;
  const std::uint64_t row_size = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
  if (b.size() < pixels_at + row_size * rows) throw std::runtime_error(kBadBitmap);
}

// Qt's reader gives the size of a GIF's first frame, and then makes a
// picture of the whole logical screen: the screen is what must fit.
void CheckGifScreen(const Bytes& b) {
  if (b.size() < 10) return;
  const std::int64_t width = LE(b, 6, 2);
  const std::int64_t height = LE(b, 8, 2);
  if (width * height > kMaxPicturePixels) throw std::runtime_error(kPictureTooMuchMemory);
}

// A damaged PNG named: a theme or a folder reads many.
std::string BadPngFile(const std::string& path) {
  return std::string(kBadPng) + " (\"" + velmorant::EscapedForMessage(path) + "\")";
}

Picture DecodeFile(const std::string& path, const char* format, const char* bad_message) {
  Bytes bytes = ReadWholeFile(path, kMaxPictureFile);
  const std::string_view kind(format);
  if (kind == "BMP") CheckBitmapHeader(bytes);
  if (kind == "GIF") CheckGifScreen(bytes);
  if (kind == "PNG") {
    bytes = KeepPictureChunks(bytes);
    if (ImageDataDamaged(bytes)) throw std::runtime_error(BadPngFile(path));
    try {
      return DecodePicture(std::move(bytes), format, bad_message);
    } catch (const std::runtime_error& e) {
      if (std::string_view(e.what()) == kBadPng) throw std::runtime_error(BadPngFile(path));
      throw;
    }
  }
  if (kind == "ICO") bytes = KeepIconPictureChunks(bytes);
  return DecodePicture(std::move(bytes), format, bad_message);
}

}  // namespace

Picture PictureFromPng(Bytes png) {
  if (png.size() > kMaxPictureFile) throw std::runtime_error(kPictureTooMuchMemory);
  Bytes kept = KeepPictureChunks(png);
  if (ImageDataDamaged(kept)) throw std::runtime_error(kBadPng);
  return DecodePicture(std::move(kept), "PNG", kBadPng);
}

std::optional<PictureSize> DeclaredPictureSize(const std::string& path) {
  const InputFile file(path, kMaxPictureFile);
  const Bytes b = file.Read(0, 32);
  const auto be32 = [&b](std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
  };
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.size() >= 24 && std::equal(std::begin(kPng), std::end(kPng), b.begin()) &&
      std::string_view(reinterpret_cast<const char*>(&b[12]), 4) == "IHDR")
    return PictureSize{be32(16), be32(20)};
  if (b.size() >= 10 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F') return PictureSize{LE(b, 6, 2), LE(b, 8, 2)};
  if (b.size() >= 26 && b[0] == 'B' && b[1] == 'M') {
    if (LE(b, 14, 4) == 12) return PictureSize{LE(b, 18, 2), LE(b, 20, 2)};
    const std::int64_t height = static_cast<std::int32_t>(LE(b, 22, 4));
    return PictureSize{LE(b, 18, 4), static_cast<std::uint32_t>(height < 0 ? -height : height)};
  }
  return std::nullopt;
}

Picture LoadPictureFile(const std::string& path) {
  const std::string extension = ExtensionOf(path);
  const std::string kind = Lower(extension);
  if (kind == "bmp") return DecodeFile(path, "BMP", kBadBitmap);
  if (kind == "png") return DecodeFile(path, "PNG", kBadPng);
  if (kind == "gif") return DecodeFile(path, "GIF", kBadGif);
  if (kind == "jpg" || kind == "jpeg") return DecodeFile(path, "JPEG", kBadJpeg);
  if (kind == "ico") return {PictureKind::Icon, DecodeFile(path, "ICO", kBadIcon).bitmap};
  if (kind == "wmf" || kind == "emf") {
    // Nothing here can draw a metafile; the file must still be readable.
    ReadWholeFile(path, kMaxPictureFile);
    return {PictureKind::Metafile, Bitmap()};
  }
  throw std::runtime_error("Extension de fichier image inconnue (." + extension + ")");
}

}  // namespace ui
