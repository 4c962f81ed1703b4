// Qt's image readers behind DecodePicture (no QGuiApplication is needed for
// QImage), with the checks of what they let pass.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <span>
#include <utility>

#include "ui/picture_decoder.h"

namespace ui {

namespace {

// The fuzz build decodes smaller pictures, so that an input that declares
// a large one costs a thousandth of a second and not a tenth.
#ifdef VELMORANT_FUZZ_DECODED_PIXELS
constexpr std::int64_t kDecodedPixels = VELMORANT_FUZZ_DECODED_PIXELS;
#else
constexpr std::int64_t kDecodedPixels = kMaxPicturePixels;
#endif
// Qt decodes a 16-bit PNG at 8 bytes a pixel: it may allocate that much
// for one image and no more. What ends in our bitmap is 4 bytes a pixel.
constexpr int kAllocationLimitMb = static_cast<int>(std::max<std::int64_t>(1, kDecodedPixels * 8 >> 20));
// Rows converted at a time, so that the picture is never held twice whole.
constexpr int kStripRows = 64;

// Refuse before decoding what would not fit (Qt's own limit would only say
// "damaged").
bool TooMuchMemory(std::int64_t width, std::int64_t height) { return width * height > kDecodedPixels; }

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

// Converts a strip of rows at a time: the decoded picture and our bitmap
// are held, never a third copy of the whole.
Picture ToPicture(const QImage& image) {
  Picture picture{PictureKind::Bitmap, Bitmap()};
  KeepIndices(image, picture);
  const bool alpha = image.hasAlphaChannel();
  picture.bitmap = Bitmap(image.width(), image.height());
  if (alpha) picture.alpha.reserve(static_cast<std::size_t>(image.width()) * image.height());
  for (int top = 0; top < image.height(); top += kStripRows) {
    const int rows = std::min(kStripRows, image.height() - top);
    const QImage strip = image.copy(0, top, image.width(), rows).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < rows; ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(strip.constScanLine(y));
      const std::span<Colour> out = picture.bitmap.Row(top + y);
      for (int x = 0; x < image.width(); ++x) {
        out[static_cast<std::size_t>(x)] = Rgb(qRed(row[x]), qGreen(row[x]), qBlue(row[x]));
        if (alpha) picture.alpha.push_back(static_cast<std::uint8_t>(qAlpha(row[x])));
      }
    }
  }
  return picture;
}

// A damaged picture is refused with the user's message; the readers' own
// warnings ("JPEG datastream contains no image") would only add noise on
// standard error. QT_LOGGING_RULES can still show them.
void QuietReaders() {
  static std::once_flag once;
  std::call_once(once, [] { QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*.warning=false")); });
}

QImage Decode(const Bytes& bytes, const char* format, const char* bad_message) {
  QuietReaders();
  QImageReader::setAllocationLimit(kAllocationLimitMb);
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  const QSize size = reader.size();
  if (size.isValid() && PictureTooLarge(size.width(), size.height())) throw std::runtime_error(kPictureTooLarge);
  if (size.isValid() && TooMuchMemory(size.width(), size.height())) throw std::runtime_error(kPictureTooMuchMemory);
  QImage image;
  if (!reader.read(&image) || image.isNull()) throw std::runtime_error(bad_message);
  if (PictureTooLarge(image.width(), image.height())) throw std::runtime_error(kPictureTooLarge);
  // Qt's limit counts the bytes of what it decoded: one byte a pixel when
  // indexed, four once converted.
  if (TooMuchMemory(image.width(), image.height())) throw std::runtime_error(kPictureTooMuchMemory);
  if (IndexBeyondTable(image)) throw std::runtime_error(bad_message);
  return image;
}

}  // namespace

// The file's bytes are freed before the conversion, which needs the most.
Picture DecodePicture(Bytes bytes, const char* format, const char* bad_message) {
  const QImage image = Decode(bytes, format, bad_message);
  Bytes().swap(bytes);
  return ToPicture(image);
}

}  // namespace ui
