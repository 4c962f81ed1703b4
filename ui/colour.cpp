#include "ui/colour.h"

#include <cstdio>

namespace ui {

std::string HexColour(Colour c) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(c));
  return text;
}

}  // namespace ui
