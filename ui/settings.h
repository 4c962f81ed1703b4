#pragma once
// What the program keeps between runs (the recent-files list): lists of
// texts under a key. The window keeps them with the desktop's settings
// (ui/qt/qt_settings.h); tests, and a run started with --no-settings, keep
// them in memory only.
#include <map>
#include <string>
#include <vector>

namespace ui {

class Settings {
 public:
  virtual ~Settings() = default;
  // Empty when nothing is kept under `key`.
  virtual std::vector<std::string> List(const std::string& key) const = 0;
  virtual void SetList(const std::string& key, const std::vector<std::string>& values) = 0;
};

// Settings that live as long as the object and are never written anywhere.
class MemorySettings : public Settings {
 public:
  std::vector<std::string> List(const std::string& key) const override {
    const auto found = lists_.find(key);
    return found == lists_.end() ? std::vector<std::string>{} : found->second;
  }
  void SetList(const std::string& key, const std::vector<std::string>& values) override { lists_[key] = values; }

 private:
  std::map<std::string, std::vector<std::string>> lists_;
};

}  // namespace ui
