#pragma once
// The real main window on the Qt backend, on the offscreen platform: shown,
// its message boxes answered Yes, and the texts of its message boxes and
// error boxes recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.h"
#include "qt_test_environment.h"
#include "ui/qt/qt_backend.h"

namespace velmorant::testing {

class QtEditorTest : public ::testing::Test, protected EditorWindow<ui::QtBackend> {
 protected:
  QtEditorTest();

  // Message boxes by their text, error boxes as "error box: " and theirs.
  std::vector<std::string> messages;
};

}  // namespace velmorant::testing
