#pragma once
// What applying a theme did, for the box and status line of the window and
// for the command line (text or JSON).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/editor_state.h"

namespace velmorant {

// A graphic whose size in the theme is not its size in the firmware.
struct ResizedGraphic {
  std::uint32_t id = 0;
  unsigned theme_width = 0;
  unsigned theme_height = 0;
  unsigned firmware_width = 0;
  unsigned firmware_height = 0;
};

struct ThemeReport {
  std::size_t palette_changed = 0;  // entries whose stored value changed
  // Every graphic that took new pixels: from its unedited picture, at the
  // indices it was exported with, or from a picture that no longer matches
  // its recorded pixels, imported as a picture is.
  std::vector<std::uint32_t> replaced;
  // Every graphic whose picture gave the size and indices it already held:
  // left as read.
  std::vector<std::uint32_t> unchanged;
  // Of those replaced or unchanged, the ones imported as pictures.
  std::vector<std::uint32_t> edited;
  std::vector<ResizedGraphic> resized;
  bool resized_applied = false;  // replaced at the theme's size (and listed as replaced); else kept
  std::vector<std::uint32_t> kept;             // in the firmware, not in the theme
  std::vector<std::uint32_t> ignored;          // in the theme, not in the firmware
  std::vector<std::uint32_t> without_picture;  // listed, but Im_ID_<id>.png is missing: kept
  // Listed, but Im_ID_<id>.png is a link leading out of the theme folder: not
  // read, kept.
  std::vector<std::uint32_t> outside_folder;
  // Of the block compile would build now.
  std::optional<BlockBudget> budget;

  // Every graphic of each side found its match and took it.
  bool AllMatched() const;
};

// Several lines, for the window's box and the command line.
std::string ThemeReportText(const ThemeReport& report);
// One line, for the status line.
std::string ThemeReportSummary(const ThemeReport& report);

}  // namespace velmorant
