#pragma once
// The settings of the window, kept by QSettings in the desktop's place for
// them: $XDG_CONFIG_HOME/velmorant/velmorant-editor.conf on Linux.
#include <QSettings>

#include "ui/settings.h"

namespace ui {

class QtSettings : public Settings {
 public:
  QtSettings();
  std::vector<std::string> List(const std::string& key) const override;
  // Written to disk at once: the program may be killed before it exits.
  void SetList(const std::string& key, const std::vector<std::string>& values) override;

 private:
  mutable QSettings settings_;
};

}  // namespace ui
