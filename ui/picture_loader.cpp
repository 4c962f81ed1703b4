// The one place of the layer that reads picture files: Qt's image readers do
// the decoding (no QGuiApplication is needed for QImage), everything else
// here is about refusing bad input with the user's message.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "ui/file_system.h"
#include "ui/picture.h"

namespace ui {

namespace {

constexpr int kMaxSide = 65535;
// A picture becomes a graphic of the device, far smaller than this; the
// bound keeps a tiny compressed file from claiming gigabytes. Its pixels end
// as 4 bytes each, so Qt may allocate that much for one image and no more.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 24;
constexpr int kAllocationLimitMb = static_cast<int>(kMaxPixels * 4 >> 20);
// The largest bitmap of kMaxPixels (32 bits a pixel) with room for its
// headers, palette and a colour profile.
constexpr std::uint64_t kMaxPictureFile = kMaxPixels * 4 + (std::uint64_t{1} << 20);

constexpr const char* kBadBitmap = "Image bitmap incorrecte";
constexpr const char* kBadIcon = "Icône incorrecte";
constexpr const char* kBadPng = "Image PNG incorrecte";
constexpr const char* kBadGif = "Image GIF incorrecte";
constexpr const char* kTooLarge = "L'image est trop grande (plus de 65535 pixels de large ou de haut).";
constexpr const char* kTooMuchMemory = "L'image est trop grande pour être chargée (plus de 16777216 pixels).";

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

bool TooLarge(std::int64_t width, std::int64_t height) { return width > kMaxSide || height > kMaxSide; }

// Refuse before decoding what would not fit (Qt's own limit would only say
// "damaged").
bool TooMuchMemory(std::int64_t width, std::int64_t height) { return width * height > kMaxPixels; }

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
  if (TooLarge(width, height < 0 ? -height : height)) throw std::runtime_error(kTooLarge);
  const bool fixed_rows = compression == 0 || compression == 3 || compression == 6;
  if (!fixed_rows) return;
  const std::uint64_t row_size = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
  if (b.size() < pixels_at + row_size * rows) throw std::runtime_error(kBadBitmap);
}

// A pixel of an indexed picture that points past its colour table: Qt would
// quietly show the table's last colour, or white.
bool IndexBeyondTable(const QImage& image) {
  const int colours = image.colorCount();
  if (image.format() == QImage::Format_Indexed8) {
    for (int y = 0; y < image.height(); ++y) {
      const uchar* row = image.constScanLine(y);
      if (std::any_of(row, row + image.width(), [colours](uchar i) { return i >= colours; })) return true;
    }
    return false;
  }
  const bool mono = image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
  if (!mono || colours >= 2) return false;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelIndex(x, y) >= colours) return true;
  return false;
}

// An 8-bit picture with a colour table keeps its table and indices beside
// the colours, so that the import can take the indices as they are. An
// 8-bit grey picture counts as one whose table is the grey ramp: Qt writes
// an indexed picture with exactly that table as such.
void KeepIndices(const QImage& image, Picture& picture) {
  if (image.format() == QImage::Format_Grayscale8) {
    for (int i = 0; i < 256; ++i) picture.colour_table.push_back(Rgb(i, i, i));
  } else if (image.format() == QImage::Format_Indexed8) {
    for (const QRgb c : image.colorTable()) picture.colour_table.push_back(Rgb(qRed(c), qGreen(c), qBlue(c)));
  } else {
    return;
  }
  picture.indices.reserve(static_cast<std::size_t>(image.width()) * image.height());
  for (int y = 0; y < image.height(); ++y) {
    const uchar* row = image.constScanLine(y);
    picture.indices.insert(picture.indices.end(), row, row + image.width());
  }
}

// Converts in place where Qt can, so that the picture is not held twice.
Picture ToPicture(QImage image) {
  Picture picture{PictureKind::Bitmap, Bitmap()};
  KeepIndices(image, picture);
  const bool alpha = image.hasAlphaChannel();
  image.convertTo(QImage::Format_ARGB32);
  picture.bitmap = Bitmap(image.width(), image.height());
  if (alpha) picture.alpha.reserve(static_cast<std::size_t>(image.width()) * image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      picture.bitmap.SetPixel(x, y, Rgb(qRed(row[x]), qGreen(row[x]), qBlue(row[x])));
      if (alpha) picture.alpha.push_back(static_cast<std::uint8_t>(qAlpha(row[x])));
    }
  }
  return picture;
}

QImage Decode(const Bytes& bytes, const char* format, const char* bad_message) {
  QImageReader::setAllocationLimit(kAllocationLimitMb);
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  const QSize size = reader.size();
  if (size.isValid() && TooLarge(size.width(), size.height())) throw std::runtime_error(kTooLarge);
  if (size.isValid() && TooMuchMemory(size.width(), size.height())) throw std::runtime_error(kTooMuchMemory);
  QImage image;
  if (!reader.read(&image) || image.isNull()) throw std::runtime_error(bad_message);
  if (TooLarge(image.width(), image.height())) throw std::runtime_error(kTooLarge);
  // Qt's limit counts the bytes of what it decoded: one byte a pixel when
  // indexed, four once converted.
  if (TooMuchMemory(image.width(), image.height())) throw std::runtime_error(kTooMuchMemory);
  if (IndexBeyondTable(image)) throw std::runtime_error(bad_message);
  return image;
}

// The file's bytes are freed before the conversion, which needs the most.
QImage DecodeFile(const std::string& path, const char* format, const char* bad_message) {
  const Bytes bytes = ReadWholeFile(path, kMaxPictureFile);
  if (std::string_view(format) == "BMP") CheckBitmapHeader(bytes);
  return Decode(bytes, format, bad_message);
}

}  // namespace

Picture LoadPictureFile(const std::string& path) {
  const std::string extension = ExtensionOf(path);
  const std::string kind = Lower(extension);
  if (kind == "bmp") return ToPicture(DecodeFile(path, "BMP", kBadBitmap));
  if (kind == "png") return ToPicture(DecodeFile(path, "PNG", kBadPng));
  if (kind == "gif") return ToPicture(DecodeFile(path, "GIF", kBadGif));
  if (kind == "ico") return {PictureKind::Icon, ToPicture(DecodeFile(path, "ICO", kBadIcon)).bitmap};
  if (kind == "wmf" || kind == "emf") {
    // Nothing here can draw a metafile; the file must still be readable.
    ReadWholeFile(path, kMaxPictureFile);
    return {PictureKind::Metafile, Bitmap()};
  }
  throw std::runtime_error("Extension de fichier image inconnue (." + extension + ")");
}

}  // namespace ui
