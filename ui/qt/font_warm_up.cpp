#include "ui/qt/font_warm_up.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace ui {

// FcInit loads the default configuration and makes it the current one;
// once it is loaded, the call Qt's font database makes at its start finds
// it and returns at once. fontconfig is thread-safe since 2.10.91.
FontConfigWarmUp::FontConfigWarmUp() noexcept {
  try {
    thread_ = std::thread([] { FcInit(); });
  } catch (const std::system_error&) {
    // No thread: the configuration is read at the first font lookup.
  }
}

FontConfigWarmUp::~FontConfigWarmUp() { Join(); }

void FontConfigWarmUp::Join() noexcept {
  if (!thread_.joinable()) return;
  try {
    thread_.join();
  } catch (const std::system_error&) {
    // Only a thread joining itself fails here, which the owner never is.
  }
}

}  // namespace ui
