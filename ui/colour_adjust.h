#pragma once
// The "Adjust colours" dialog's fields without a toolkit: a hue shift in
// degrees and saturation and lightness changes in per cent, for the palette
// entries selected. Every change is shown at once through `preview`. The Qt
// dialog and the headless backend both work on this model.
#include <functional>
#include <string>

namespace ui {

struct ColourAdjustValues {
  int hue = 0;
  int saturation = 0;
  int lightness = 0;
  bool operator==(const ColourAdjustValues&) const = default;
};

struct ColourAdjustRequest {
  // The entries adjusted, as the title names them ("12–20").
  std::string entries;
  // Called with the values after each change, to show them in the window.
  std::function<void(const ColourAdjustValues& values)> preview;
};

class ColourAdjustModel {
 public:
  enum Field { kHue = 0, kSaturation = 1, kLightness = 2 };
  static constexpr int Lowest(Field field) { return field == kHue ? -180 : -100; }
  static constexpr int Highest(Field field) { return field == kHue ? 180 : 100; }

  explicit ColourAdjustModel(ColourAdjustRequest request) : request_(std::move(request)) {}
  const ColourAdjustValues& Values() const { return values_; }
  const std::string& Entries() const { return request_.entries; }
  int ValueOf(Field field) const;
  // False (and nothing changes) for a value outside the field's range.
  bool Set(Field field, int value);

 private:
  ColourAdjustRequest request_;
  ColourAdjustValues values_;
};

}  // namespace ui
