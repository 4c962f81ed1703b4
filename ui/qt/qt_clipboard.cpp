/*
 * Moves pictures to and from the desktop clipboard, preferring raw PNG bytes over Qt's decoded
 * image. A decoded image is size-checked, encoded as PNG and read back, so both routes end in
 * PictureFromPng. An absent picture gives nullopt; a decoded one that is too big or won't encode
 * throws.
 */
#include "ui/qt/qt_clipboard.h"

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <stdexcept>

#include "ui/picture_decoder.h"

namespace ui {
namespace {

constexpr const char* kPngType = "image/png";

Bytes ToBytes(const QByteArray& data) { return Bytes(data.begin(), data.end()); }

// An image that another program offered in some other form: written as PNG
// and read back as a PNG file is, within the same bounds.
Picture FromImage(const QImage& image) {
  if (PictureTooLarge(image.width(), image.height())) throw std::runtime_error(kPictureTooLarge);
  // Widened before multiplying: 50000 x 50000 is 2,500,000,000, more than a 32-bit int holds.
  if (std::int64_t{image.width()} * image.height() > kMaxPicturePixels)
    throw std::runtime_error(kPictureTooMuchMemory);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) throw std::runtime_error("The picture on the clipboard cannot be read.");
  return PictureFromPng(ToBytes(png));
}

}  // namespace

void QtClipboard::PutPng(const Bytes& png) {
  const QByteArray data(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size()));
  auto* mime = new QMimeData;
  mime->setData(kPngType, data);
  mime->setImageData(QImage::fromData(data, "PNG"));
  // The clipboard takes ownership of mime, so it must not be deleted here.
  QGuiApplication::clipboard()->setMimeData(mime);
}

std::optional<Picture> QtClipboard::GetPicture() {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (mime == nullptr) return std::nullopt;
  if (mime->hasFormat(kPngType)) return PictureFromPng(ToBytes(mime->data(kPngType)));
  if (!mime->hasImage()) return std::nullopt;
  const QImage image = qvariant_cast<QImage>(mime->imageData());
  // An offered image can still convert to a null one, which counts as no picture.
  if (image.isNull()) return std::nullopt;
  return FromImage(image);
}

}  // namespace ui
