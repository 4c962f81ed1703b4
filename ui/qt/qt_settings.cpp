#include "ui/qt/qt_settings.h"

#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>

#include "core/text.h"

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

std::optional<std::string> QtSettings::Unusable() {
  // Where QSettings keeps the user's settings of this organisation and program.
  const QString path =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/velmorant/velmorant-editor.conf";
  const std::string file = QFile::encodeName(path).toStdString();
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return std::nullopt;  // none yet: QSettings makes it
  const std::string quoted = "\"" + velmorant::EscapedForMessage(file) + "\"";
  if (!S_ISREG(info.st_mode))
    return "Settings not used: " + quoted + " is not an ordinary file; it was left as it is.";
  if (static_cast<std::uint64_t>(info.st_size) > kMaxFileSize)
    return "Settings not used: " + quoted + " is larger than 1 MiB; it was left as it is.";
  return std::nullopt;
}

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
