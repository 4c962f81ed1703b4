/*
 * Keeps the three adjustment values inside their ranges and hands the whole set to the preview
 * callback after each real change.
 */
#include "ui/colour_adjust.h"

namespace ui {

int ColourAdjustModel::ValueOf(Field field) const {
  switch (field) {
    case kHue: return values_.hue;
    case kSaturation: return values_.saturation;
    case kLightness: return values_.lightness;
  }
  return 0;
}

bool ColourAdjustModel::Set(Field field, int value) {
  if (value < Lowest(field) || value > Highest(field)) return false;
  int& slot = field == kHue ? values_.hue : field == kSaturation ? values_.saturation : values_.lightness;
  // Setting the current value again succeeds without another preview.
  if (slot == value) return true;
  slot = value;
  if (request_.preview) request_.preview(values_);
  return true;
}

}  // namespace ui
