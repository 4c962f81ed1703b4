// The graphics menu's choice of how an imported picture takes the palette's
// colours: nearest colour, Floyd–Steinberg or ordered dithering, and
// whether it may add colours; both kept between runs.
#include "app/main_window.h"

namespace velmorant {
namespace {

constexpr const char* kDitherKey = "ImportDither";
constexpr const char* kExistingColoursKey = "ImportExistingColoursOnly";

}  // namespace

void TformVelmorantEditor::SetImportDither(Dither method) {
  import_dither_ = method;
  mnuDitherNone->SetChecked(method == Dither::None);
  mnuDitherFloydSteinberg->SetChecked(method == Dither::FloydSteinberg);
  mnuDitherBayer->SetChecked(method == Dither::Bayer4);
  if (settings_ != nullptr) settings_->SetList(kDitherKey, {DitherName(method)});
}

void TformVelmorantEditor::SetExistingColoursOnly(bool on) {
  existing_colours_only_ = on;
  mnuExistingColours->SetChecked(on);
  if (settings_ != nullptr) settings_->SetList(kExistingColoursKey, {on ? "1" : "0"});
}

// A value the settings hold that this program does not know leaves the
// choice as it is.
void TformVelmorantEditor::ReadImportOptions() {
  if (settings_ == nullptr) return;
  const std::vector<std::string> dither = settings_->List(kDitherKey);
  if (!dither.empty())
    if (const std::optional<Dither> method = DitherNamed(dither.front())) SetImportDither(*method);
  const std::vector<std::string> existing = settings_->List(kExistingColoursKey);
  if (!existing.empty()) SetExistingColoursOnly(existing.front() == "1");
}

}  // namespace velmorant
