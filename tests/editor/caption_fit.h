#pragma once
// Whether every caption of a window on the Qt backend can be read whole.
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/qt/qt_backend.h"

namespace velmorant::testing {

// Every caption of the labels, check boxes, buttons, tabs and list column
// headings below `parent`
// that is wider than the room its control gives it, in the language the
// window shows now: a label grows with its text, so its room ends at its
// parent's edge or at the next control to its right on its row.
std::vector<std::string> CutCaptions(ui::QtBackend& backend, ui::Control& parent);

}  // namespace velmorant::testing
