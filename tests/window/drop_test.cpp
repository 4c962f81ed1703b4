// Files dropped on a window, on Qt's offscreen platform: the backend takes
// exactly one local file to the form's OnDropFile, after the drop has been
// answered; the main window opens it as the open command does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "tests/editor/qt_editor_fixture.h"
#include "ui/qt/qt_backend.h"

namespace velmorant::testing {
namespace {

// Drags `urls` over the window and drops them; gives whether the window
// took both. The handler has not run yet: it waits for the event loop.
bool DragAndDrop(QWidget* window, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &enter);
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &drop);
  return enter.isAccepted() && drop.isAccepted();
}

struct DragCase {
  const char* name;
  QList<QUrl> urls;
  bool taken;
};
void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }

class DropOnFormTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(DropOnFormTest, TakesOneLocalFileOnly) {
  ui::QtBackend backend;
  ui::Application app(backend);
  ui::Form form("formDrop", "drop here");
  form.SetBounds({0, 0, 200, 100});
  std::vector<std::string> dropped;
  form.OnDropFile = [&dropped](const std::string& path) { dropped.push_back(path); };
  backend.Realize(form);
  backend.WindowOf(form)->show();
  EXPECT_EQ(DragAndDrop(backend.WindowOf(form), GetParam().urls), GetParam().taken);
  EXPECT_TRUE(dropped.empty());
  QApplication::processEvents();
  if (GetParam().taken) {
    EXPECT_EQ(dropped, std::vector<std::string>{"/tmp/some folder/fw_GUI.bin"});
  } else {
    EXPECT_TRUE(dropped.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drags, DropOnFormTest,
    ::testing::Values(DragCase{"OneFile", {QUrl::fromLocalFile("/tmp/some folder/fw_GUI.bin")}, true},
                      DragCase{
                          "TwoFiles", {QUrl::fromLocalFile("/tmp/a.bin"), QUrl::fromLocalFile("/tmp/b.bin")}, false},
                      DragCase{"RemoteAddress", {QUrl("https://example.org/fw.bin")}, false},
                      DragCase{"NoFile", {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DropOnFormWithoutHandler, RefusesTheDrag) {
  ui::QtBackend backend;
  ui::Application app(backend);
  ui::Form form("formNoDrop", "");
  backend.Realize(form);
  EXPECT_FALSE(DragAndDrop(backend.WindowOf(form), {QUrl::fromLocalFile("/tmp/fw.bin")}));
}

// The real main window.
class DropOnEditorTest : public QtEditorTest {
 protected:
  bool Drop(const std::string& path) {
    const bool taken = DragAndDrop(backend.WindowOf(form.Form()), {QUrl::fromLocalFile(QString::fromStdString(path))});
    QApplication::processEvents();
    return taken;
  }
};

TEST_F(DropOnEditorTest, ADroppedFirmwareOpensLikeTheOpenCommand) {
  temp.Write("watch_GUI.bin",
             MakeFirmware(MakeScript({MakeGraphic(7, 9, 5, [](int x, int) { return x; })}, GreyPalette()), true));
  ASSERT_TRUE(Drop(temp / "watch_GUI.bin"));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(state.WorkFolder, temp.Path());
  EXPECT_EQ(state.BaseName, "watch");
  EXPECT_EQ(state.GraphicCount, 1u);
  EXPECT_EQ(form.Form().Caption(), "Velmorant Editor - 0.6 - Velmorant team - watch");
}

TEST_F(DropOnEditorTest, DroppedFilesGiveTheOpenCommandsMessages) {
  temp.Write("menu.GUI", MakeScript({MakeGraphic(7, 4, 4, [](int, int) { return 1; })}, GreyPalette()));
  temp.Write("notes.txt", Bytes{'h', 'i'});
  const struct {
    const char* file;
    std::string message;
  } cases[] = {
      {"menu.GUI", "True Velmorant"},
      {"notes.txt", "No Velmorant in this file!"},
      // Not there: the read fails inside the handler and reaches the
      // default error box; the window goes on.
      {"gone.bin", "error box: "},
  };
  for (const auto& c : cases) {
    messages.clear();
    EXPECT_TRUE(Drop(temp / c.file)) << c.file;
    ASSERT_EQ(messages.size(), 1u) << c.file;
    EXPECT_EQ(messages[0].substr(0, c.message.size()), c.message) << c.file;
    EXPECT_EQ(state.BaseName, "menu");  // a file that could not be opened names nothing
  }
}

}  // namespace
}  // namespace velmorant::testing
