#include "ui/qt/qt_settings.h"

#include <QByteArray>
#include <QStringList>

namespace ui {

namespace {

// Paths are bytes in the file system's encoding; kept as such, any path
// comes back as it was, also one that is not valid UTF-8.
QVariant ToVariant(const std::vector<std::string>& values) {
  QVariantList list;
  for (const std::string& value : values) list << QByteArray(value.data(), static_cast<qsizetype>(value.size()));
  return list;
}

}  // namespace

QtSettings::QtSettings() : settings_(QSettings::NativeFormat, QSettings::UserScope, "velmorant", "velmorant-editor") {}

std::vector<std::string> QtSettings::List(const std::string& key) const {
  std::vector<std::string> values;
  for (const QVariant& value : settings_.value(QString::fromStdString(key)).toList()) {
    const QByteArray bytes = value.toByteArray();
    values.emplace_back(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }
  return values;
}

void QtSettings::SetList(const std::string& key, const std::vector<std::string>& values) {
  settings_.setValue(QString::fromStdString(key), ToVariant(values));
  settings_.sync();
}

}  // namespace ui
