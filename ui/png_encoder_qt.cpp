// Indexed PNG files through Qt's image writer: QImage's Format_Indexed8 with
// a colour table is written as PLTE, and the table's alpha as tRNS.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <cstring>
#include <stdexcept>

#include "ui/png_file.h"

namespace ui {

// Copies the picture's colour table and index rows into a QImage and has Qt write it to memory; an
// empty or mismatched picture, a null image or a failed write throws, so no partial PNG is
// returned.
Bytes EncodeIndexedPng(const IndexedPicture& picture) {
  // Widened before multiplying, so that large sides do not overflow int; the sign checks below
  // catch negative ones.
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  if (picture.width <= 0 || picture.height <= 0 || picture.indices.size() != pixels)
    throw std::runtime_error("A picture without pixels cannot be written as PNG.");
  QImage image(picture.width, picture.height, QImage::Format_Indexed8);
  if (image.isNull()) throw std::runtime_error("Not enough memory for the PNG picture.");
  QList<QRgb> table(256);
  for (int i = 0; i < 256; ++i) {
    const Colour c = picture.colours[i];
    table[i] = qRgba(static_cast<int>(RedOf(c)), static_cast<int>(GreenOf(c)), static_cast<int>(BlueOf(c)),
                     picture.alpha[i]);
  }
  image.setColorTable(table);
  // Row by row, since QImage pads scan lines to four bytes while the indices are packed: at width
  // 5, row 2 starts at index 10 but at image byte 16.
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(image.scanLine(y), picture.indices.data() + static_cast<std::size_t>(y) * picture.width,
                static_cast<std::size_t>(picture.width));
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "PNG");
  if (!writer.write(image)) throw std::runtime_error("PNG: " + writer.errorString().toStdString());
  return Bytes(data.begin(), data.end());
}

}  // namespace ui
