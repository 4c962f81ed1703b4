#include "ui/colour.h"

#include <cstdio>

namespace ui {

// By hand rather than with snprintf: the window writes one for each of the
// 256 swatches whenever a palette is loaded.
std::string HexColour(Colour c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i, c >>= 4) text[i] = kDigits[c & 15];
  return text;
}

}  // namespace ui
