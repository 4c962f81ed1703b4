#pragma once
// The font system's start, begun early on a thread of its own. The first
// font the window looks up makes fontconfig read its configuration and its
// font caches, the largest part of a start that shows text. That reading
// needs no window, so it can run while Qt connects to the display and
// builds its platform, instead of after them.
#include <thread>

namespace ui {

class FontConfigWarmUp {
 public:
  // Starts the reading, or nothing if no thread can be made (the window's
  // first font lookup then reads the configuration as it always does).
  FontConfigWarmUp() noexcept;
  // Waits for the reading: the thread never outlives its owner.
  ~FontConfigWarmUp();
  FontConfigWarmUp(const FontConfigWarmUp&) = delete;
  FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

  // Waits until the configuration is loaded. Call it before anything asks
  // Qt for a font: fontconfig is safe to start from two threads at once,
  // but both would then read the whole configuration.
  void Join() noexcept;

 private:
  std::thread thread_;
};

}  // namespace ui
