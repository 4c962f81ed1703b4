/*
 * Turns a filled-in ThemeReport into words: a text of several lines, a one-line summary, and a yes
 * or no on whether everything matched. The text grows by appending to one string, and a list of
 * graphics that is empty leaves no line in it. The report is only read here. Both the summary and
 * AllMatched treat a resized graphic as a mismatch only while resized_applied is false.
 */
#include "theme/theme_report.h"

#include "core/text.h"

namespace velmorant {
namespace {

std::string Count(std::size_t n, const char* one, const char* many) {
  return WithThousands(n) + " " + (n == 1 ? one : many);
}

// "65537, 65538 and 65540"; IDs in decimal, as the pictures are named.
std::string IdList(const std::vector<std::uint32_t>& ids) {
  std::string text;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) text += i + 1 == ids.size() ? " and " : ", ";
    text += std::to_string(ids[i]);
  }
  return text;
}

std::string SizeText(unsigned width, unsigned height) { return std::to_string(width) + " \u00D7 " + std::to_string(height); }

void Line(std::string& out, const std::string& what, const std::vector<std::uint32_t>& ids) {
  if (!ids.empty()) out += what + ": " + IdList(ids) + "\n";
}

void ResizedLines(std::string& out, const ThemeReport& r) {
  if (r.resized.empty()) return;
  out += Count(r.resized.size(), "graphic differs", "graphics differ") + " in size, " +
         (r.resized_applied ? "replaced at the theme's size:\n" : "kept as before:\n");
  for (const ResizedGraphic& g : r.resized) {
    out += "  " + std::to_string(g.id) + ": " + SizeText(g.theme_width, g.theme_height) + " in the theme, " +
           SizeText(g.firmware_width, g.firmware_height) + " in the firmware\n";
  }
}

}  // namespace

// The edited list and the budget play no part, so a theme can match in full and still give a block
// that does not fit.
bool ThemeReport::AllMatched() const {
  return (resized.empty() || resized_applied) && kept.empty() && ignored.empty() && without_picture.empty() &&
         outside_folder.empty();
}

std::string ThemeReportText(const ThemeReport& r) {
  std::string out = "Palette: " + Count(r.palette_changed, "entry", "entries") + " changed\n";
  out += "Graphics: " + WithThousands(r.replaced.size()) + " replaced, " + WithThousands(r.unchanged.size()) +
         " unchanged\n";
  Line(out, "Edited pictures, imported as pictures", r.edited);
  ResizedLines(out, r);
  Line(out, "Kept, not in the theme", r.kept);
  Line(out, "Ignored, not in the firmware", r.ignored);
  Line(out, "Kept, their picture is missing from the theme", r.without_picture);
  Line(out, "Kept, their picture is a link out of the theme folder (not read)", r.outside_folder);
  if (const auto& b = r.budget) {
    out += "Block: " + WithThousands(b->block_bytes) + " of " + WithThousands(b->slot) + " bytes";
    // The excess is worked out only once Fits() has said no: 1200 bytes for a slot of 1000 give
    // 200 over.
    out += b->Fits() ? "\n" : ", " + WithThousands(b->block_bytes - b->slot) + " bytes over: it does not fit\n";
  }
  return out;
}

std::string ThemeReportSummary(const ThemeReport& r) {
  // With resized_applied set, the resized graphics are already among the replaced, and counting
  // them here would report them twice. With 2 resized and 1 kept, the line says 3 not matched, or
  // 1 when the sizes were applied.
  const std::size_t skipped = (r.resized_applied ? 0 : r.resized.size()) + r.kept.size() + r.ignored.size() +
                              r.without_picture.size() + r.outside_folder.size();
  std::string text = "Theme applied: " + Count(r.replaced.size(), "graphic", "graphics") + " replaced, " +
                     WithThousands(r.unchanged.size()) + " unchanged, " +
                     Count(r.palette_changed, "palette entry", "palette entries") + " changed";
  if (skipped > 0) text += ", " + WithThousands(skipped) + " not matched";
  return text;
}

}  // namespace velmorant
