#pragma once
// The settings of the window, kept by QSettings in the desktop's place for
// them: $XDG_CONFIG_HOME/velmorant/velmorant-editor.conf on Linux.
#include <QSettings>

#include <cstdint>
#include <optional>
#include <string>

#include "ui/settings.h"

namespace ui {

class QtSettings : public Settings {
 public:
  // The recent-files list of a few hundred entries takes some kilobytes.
  static constexpr std::uint64_t kMaxFileSize = std::uint64_t{1} << 20;
  // Why the settings file cannot be used, when it cannot: it is no ordinary
  // file (a pipe would hang QSettings before any window), or it is larger
  // than kMaxFileSize. Such a file is neither read nor written. Looked at
  // without opening it.
  static std::optional<std::string> Unusable();

  QtSettings();
  std::vector<std::string> List(const std::string& key) const override;
  // Written to disk at once: the program may be killed before it exits.
  void SetList(const std::string& key, const std::vector<std::string>& values) override;

 private:
  mutable QSettings settings_;
};

}  // namespace ui
