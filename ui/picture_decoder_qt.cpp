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
#include <utility>

#include "ui/picture_decoder.h"

namespace ui {

namespace {

// The pixels end as 4 bytes each, so Qt may allocate that much for one
// image and no more.
constexpr int kAllocationLimitMb = static_cast<int>(kMaxPicturePixels * 4 >> 20);

// Refuse before decoding what would not fit (Qt's own limit would only say
// "damaged").
bool TooMuchMemory(std::int64_t width, std::int64_t height) { return width * height > kMaxPicturePixels; }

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
  QImage image = Decode(bytes, format, bad_message);
  Bytes().swap(bytes);
  return ToPicture(std::move(image));
}

}  // namespace ui
