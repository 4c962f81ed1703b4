// The Qt backend on Qt's offscreen platform: widgets built from the model,
// model changes shown, user actions dispatched, and the real modal boxes
// driven from a timer so that nothing waits for a user.
#include "ui/qt/qt_backend.h"

#include <gtest/gtest.h>

#include "qt_test_environment.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QTableWidget>
#include <QFileDialog>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <stdexcept>
#include <sys/stat.h>
#include <fstream>
#include <functional>
#include <optional>

#include "temp_folder.h"
#include "ui/application.h"
#include "ui/bmp_file.h"
#include "ui/controls.h"
#include "ui/qt/qt_settings.h"

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace ui {
namespace {


// Runs `action` on the modal widget as soon as the modal loop has started.
template <class Widget>
void WhenModal(std::function<void(Widget&)> action) {
  // The zero timer fires once an event loop runs, which is the one inside the blocking call that
  // follows. WhenModal must therefore be called before that call, and whatever the action captures
  // by reference must live until it returns. The action itself is copied into the timer's lambda,
  // since this function has returned by then.
  QTimer::singleShot(0, [action] {
    auto* widget = qobject_cast<Widget*>(QApplication::activeModalWidget());
    // An unexpected modal widget is closed as well as reported, so that the blocking call returns
    // and the test fails instead of hanging.
    if (widget == nullptr) {
      ADD_FAILURE() << "no modal widget of the expected kind";
      if (QApplication::activeModalWidget() != nullptr) QApplication::activeModalWidget()->close();
      return;
    }
    action(*widget);
  });
}

QRect RectOf(const Rect& r) { return QRect(r.left, r.top, r.width, r.height); }

// grab renders the widget on request, so pixels can be read even when the window was never shown.
// The coordinates are the widget's own.
QColor PixelOf(QWidget* widget, int x, int y) { return widget->grab().toImage().pixelColor(x, y); }

// Builds one model form with two pages, the second active, before any widget exists. A test then
// calls backend.Realize to create the widgets, or Show when it needs a visible window for focus,
// mouse or tooltip events. Model objects are reached through the pointers below, their widgets
// through backend.WidgetOf.
class QtBackendTest : public ::testing::Test {
 protected:
  QtBackendTest() {
    app.SetTitle("Velmorant Editor");
    // Errors are collected here, because the real error box is modal and would stop the test.
    backend.error_box_hook = [this](const std::string& title, const std::string& text) {
      errors.push_back(title + ": " + text);
    };
    form.SetBounds({30, 40, 420, 300});
    pages = &form.Add<PageControl>("PageControl1");
    pages->SetBounds({0, 0, 420, 300});
    general = &pages->Add<TabSheet>("tsGeneral");
    general->SetCaption("المعلومات");
    graphix = &pages->Add<TabSheet>("tsGraphix");
    graphix->SetCaption("الجرافيك");
    group = &general->Add<GroupBox>("GroupBox1");
    group->SetBounds({8, 32, 329, 145});
    group->SetCaption("الهيدر");
    label = &group->Add<Label>("lblName");
    label->SetBounds({18, 22, 150, 13});
    label->SetCaption("الاسم: ");
    check = &graphix->Add<CheckBox>("chkUseTranColor");
    check->SetBounds({248, 212, 130, 17});
    check->SetCaption("Use Tranparent Color :");
    shape = &graphix->Add<Shape>("shpTranColor");
    shape->SetBounds({378, 209, 24, 24});
    shape->SetPen(kRed, PenStyle::Solid, 2);
    shape->SetBrushColour(kGreen);
    list = &graphix->Add<ListBox>("ListGraphics");
    list->SetBounds({0, 64, 193, 120});
    for (const char* item : {"#000001", "#000002", "#000003"}) list->AddItem(item);
    list->SetItemIndex(0);
    image = &graphix->Add<Image>("ImageGFX");
    image->SetBounds({200, 72, 20, 20});
    // Set before the widgets are built, so Realize itself has to carry the active page over.
    pages->SetActivePage(graphix);
  }

  // Waits until the window is exposed, so that simulated input and visibility checks have a window
  // on the screen to work on. A failed assertion here ends only this method, not the calling test.
  void Show() {
    backend.Realize(form);
    QWidget* window = backend.WindowOf(form);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }

  // The order matters: app refers to backend, and members are destroyed in reverse, so form goes
  // first while the backend it was realized with is still alive.
  QtBackend backend;
  Application app{backend};
  Form form{"TformTest", "Velmorant Editor - 0.6"};
  PageControl* pages;
  TabSheet* general;
  TabSheet* graphix;
  GroupBox* group;
  Label* label;
  CheckBox* check;
  Shape* shape;
  ListBox* list;
  Image* image;
  std::vector<std::string> errors;
};

TEST_F(QtBackendTest, RealizedWidgetsHaveTheModelsKindAndGeometry) {
  backend.Realize(form);
  QWidget* window = backend.WindowOf(form);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle().toStdString(), "Velmorant Editor - 0.6");
  // WidgetOf(form) is the area that has the model's size; WindowOf(form) is the top-level window
  // around it.
  EXPECT_EQ(backend.WidgetOf(form)->size(), QSize(420, 300));
  window->adjustSize();
  EXPECT_EQ(window->minimumSize(), window->maximumSize());  // not resizable
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(QApplication::font().pointSize(), 8);

  EXPECT_NE(qobject_cast<QTabWidget*>(backend.WidgetOf(*pages)), nullptr);
  EXPECT_NE(qobject_cast<QGroupBox*>(backend.WidgetOf(*group)), nullptr);
  EXPECT_NE(qobject_cast<QLabel*>(backend.WidgetOf(*label)), nullptr);
  EXPECT_NE(qobject_cast<QCheckBox*>(backend.WidgetOf(*check)), nullptr);
  EXPECT_NE(qobject_cast<QListWidget*>(backend.WidgetOf(*list)), nullptr);
  // The group and label lie on the page that is not active, so this also shows that widgets are
  // built for hidden pages. Geometry is compared relative to the parent, as the model states it.
  for (Control* c : std::initializer_list<Control*>{pages, group, label, check, shape, list, image}) {
    ASSERT_NE(backend.WidgetOf(*c), nullptr) << c->Name();
    EXPECT_EQ(backend.WidgetOf(*c)->geometry(), RectOf(c->Bounds())) << c->Name();
  }
  auto* tabs = static_cast<QTabWidget*>(backend.WidgetOf(*pages));
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0).toStdString(), "المعلومات");
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(static_cast<QGroupBox*>(backend.WidgetOf(*group))->title().toStdString(), "الهيدر");
  auto* qlist = static_cast<QListWidget*>(backend.WidgetOf(*list));
  EXPECT_EQ(qlist->count(), 3);
  EXPECT_EQ(qlist->currentRow(), 0);
}

TEST_F(QtBackendTest, ModelChangesReachTheWidgets) {
  backend.Realize(form);
  auto* qlabel = static_cast<QLabel*>(backend.WidgetOf(*label));
  label->SetCaption("Name: GUI");
  // Set between two captions to show that a later caption does not undo the bold font.
  label->SetBold(true);
  label->SetCaption("Name: GUI2");
  EXPECT_EQ(qlabel->text().toStdString(), "Name: GUI2");
  EXPECT_TRUE(qlabel->font().bold());
  label->SetCaption(std::string(80, 'W'));  // longer than the label's width: it grows
  EXPECT_GT(qlabel->width(), 150);
  // The label grows to the right; its left edge stays where the model put it.
  EXPECT_EQ(qlabel->x(), 18);

  check->SetEnabled(false);
  EXPECT_FALSE(backend.WidgetOf(*check)->isEnabled());
  check->SetChecked(true);
  EXPECT_TRUE(static_cast<QCheckBox*>(backend.WidgetOf(*check))->isChecked());
  shape->SetVisible(false);
  // isHidden tells that the widget was hidden explicitly. isVisible would be false here in any
  // case, since the window was never shown.
  EXPECT_TRUE(backend.WidgetOf(*shape)->isHidden());
  shape->SetBounds({1, 2, 12, 12});
  EXPECT_EQ(backend.WidgetOf(*shape)->geometry(), QRect(1, 2, 12, 12));
  shape->SetHint("00FF00");
  EXPECT_EQ(backend.WidgetOf(*shape)->toolTip(), "00FF00");

  auto* qlist = static_cast<QListWidget*>(backend.WidgetOf(*list));
  list->AddItem("#000004");
  list->SetItemIndex(3);
  EXPECT_EQ(qlist->count(), 4);
  EXPECT_EQ(qlist->currentRow(), 3);
  list->ClearItems();
  // Clearing the model removes the rows and also the selection, which Qt reports as row -1.
  EXPECT_EQ(qlist->count(), 0);
  EXPECT_EQ(qlist->currentRow(), -1);

  auto* tabs = static_cast<QTabWidget*>(backend.WidgetOf(*pages));
  pages->SetActivePage(general);
  EXPECT_EQ(tabs->currentIndex(), 0);
  // This page is no longer the active one, so its tab text has to be updated without it being in
  // front.
  graphix->SetCaption("تعديل");
  EXPECT_EQ(tabs->tabText(1).toStdString(), "تعديل");
  form.SetCaption("Velmorant Editor - 0.6 - GUI");
  EXPECT_EQ(backend.WindowOf(form)->windowTitle().toStdString(), "Velmorant Editor - 0.6 - GUI");
}

TEST_F(QtBackendTest, UserTurningThePageReachesTheModel) {
  Show();
  auto* tabs = static_cast<QTabWidget*>(backend.WidgetOf(*pages));
  // Changing the index on the widget emits the same signal as a user's click on the tab, so the
  // change travels from widget to model.
  tabs->setCurrentIndex(0);
  EXPECT_EQ(pages->ActivePage(), general);
  // The label lies on the general page, so Showing depends on the page the user has just chosen.
  EXPECT_TRUE(label->Showing());
}

TEST_F(QtBackendTest, CheckBoxClickRunsTheHandlerOnceAndErrorsReachTheErrorBox) {
  backend.Realize(form);
  auto* box = static_cast<QCheckBox*>(backend.WidgetOf(*check));
  int runs = 0;
  bool fail = false;
  // Counts every run, failing ones too: one user click, one change from code, one failing click
  // and one last click make the 4 expected at the end.
  check->OnClick = [&] {
    ++runs;
    if (fail) throw std::runtime_error("data error");
  };
  box->click();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(check->Checked());
  EXPECT_TRUE(box->isChecked());

  check->SetChecked(false);  // from code: the handler runs (model), the widget follows
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(box->isChecked());

  fail = true;
  box->click();
  // The exception must not pass through Qt's event handling. It is caught on the way and reaches
  // the hook with the application's title.
  EXPECT_EQ(errors, (std::vector<std::string>{"Velmorant Editor: data error"}));
  fail = false;
  box->click();
  EXPECT_EQ(runs, 4);
  // The failing click had already checked the box, and that state was kept; this is why the next
  // click leaves it unchecked.
  EXPECT_FALSE(check->Checked());
  EXPECT_FALSE(box->isChecked());
}

TEST_F(QtBackendTest, ListSelectionsOfTheUserRunTheHandlerAndThoseOfTheModelDoNot) {
  Show();
  auto* qlist = static_cast<QListWidget*>(backend.WidgetOf(*list));
  std::vector<int> seen;
  list->OnClick = [&] { seen.push_back(list->ItemIndex()); };
  qlist->setFocus();
  // The selection starts on row 0, so one key press moves it to row 1 and runs the handler once.
  QTest::keyClick(qlist, Qt::Key_Down);
  EXPECT_EQ(seen, (std::vector<int>{1}));

  list->SetItemIndex(2);
  EXPECT_EQ(qlist->currentRow(), 2);
  // The widget followed the model to row 2, but the handler was not run again.
  EXPECT_EQ(seen.size(), 1u);

  const QPoint first = qlist->visualItemRect(qlist->item(0)).center();
  // Clicks go to the viewport, because that child receives the mouse events of an item view and
  // visualItemRect uses its coordinates.
  QTest::mouseClick(qlist->viewport(), Qt::LeftButton, {}, first);
  // Worked out again, since the first click may have scrolled the list.
  const QPoint again = qlist->visualItemRect(qlist->item(0)).center();
  QTest::mouseClick(qlist->viewport(), Qt::LeftButton, {}, again);
  // The 1 comes from the key, the first 0 from the click that left row 2.
  EXPECT_EQ(seen, (std::vector<int>{1, 0, 0}));  // a click on the selected item counts too
}

TEST_F(QtBackendTest, ShapeAndImagePressesArriveInModelTerms) {
  Show();
  ShiftState shape_shift = 0;
  QPoint shape_at;
  shape->OnMouseDown = [&](Shape&, ShiftState shift, int x, int y) {
    shape_shift = shift;
    shape_at = QPoint(x, y);
  };
  QTest::mousePress(backend.WidgetOf(*shape), Qt::RightButton, Qt::ShiftModifier, QPoint(3, 4));
  // Button and modifier keys arrive combined as bits of one value.
  EXPECT_EQ(shape_shift, kRight | kShift);
  EXPECT_EQ(shape_at, QPoint(3, 4));

  // Stretched over 20 x 20 widget pixels, each pixel of this 2 x 2 bitmap covers 10 x 10. A press
  // at (15, 5) therefore falls on column 1, row 0.
  image->SetPicture({PictureKind::Bitmap, Bitmap(2, 2)});
  image->Stretch = true;
  QPoint image_at;
  image->OnMouseDown = [&](ShiftState, int x, int y) { image_at = QPoint(x, y); };
  QTest::mousePress(backend.WidgetOf(*image), Qt::LeftButton, {}, QPoint(15, 5));
  EXPECT_EQ(image_at, QPoint(1, 0));  // in bitmap pixels, not widget pixels
}

TEST_F(QtBackendTest, ShapesPaintTheirOutlineInsideTheirBounds) {
  backend.Realize(form);
  // The same widget is used throughout; later changes to the model repaint it rather than replace
  // it.
  QWidget* outlined = backend.WidgetOf(*shape);
  EXPECT_EQ(PixelOf(outlined, 0, 0), QColor(Qt::red));
  EXPECT_EQ(PixelOf(outlined, 1, 1), QColor(Qt::red));
  // The pen is 2 wide and drawn inward, so in a 24 x 24 shape it covers pixels 0 to 1 and 22 to
  // 23, and the brush starts at pixel 2.
  EXPECT_EQ(PixelOf(outlined, 2, 2), QColor(0, 128, 0));
  EXPECT_EQ(PixelOf(outlined, 23, 23), QColor(Qt::red));

  // A swatch: no outline, so the old toolkit fills one pixel less each way.
  shape->SetBounds({378, 209, 12, 12});
  shape->SetPen(kBlack, PenStyle::Clear, 1);
  // Red and blue are equal here, so this check says nothing about the order of the channels.
  shape->SetBrushColour(0x110F11);
  EXPECT_EQ(PixelOf(outlined, 0, 0), QColor(0x11, 0x0F, 0x11));
  EXPECT_EQ(PixelOf(outlined, 10, 10), QColor(0x11, 0x0F, 0x11));
  // With 12 x 12 bounds the fill covers pixels 0 to 10, and row and column 11 stay unpainted.
  EXPECT_NE(PixelOf(outlined, 11, 11), QColor(0x11, 0x0F, 0x11));
}

TEST_F(QtBackendTest, ImagesPaintTheirBitmapWithTheTransparentColourLeftOut) {
  backend.Realize(form);
  QWidget* widget = backend.WidgetOf(*image);
  Bitmap& canvas = image->Canvas();  // 20 x 20, black
  ASSERT_EQ(canvas.Width(), 20);
  canvas.FillRect(0, 0, 10, 10, Rgb(1, 2, 200));
  // The drawing went straight into the bitmap, so the image has to be told that its content
  // changed.
  image->Invalidate();
  EXPECT_EQ(PixelOf(widget, 5, 5), QColor(1, 2, 200));
  EXPECT_EQ(PixelOf(widget, 15, 15), QColor(Qt::black));

  image->Transparent = true;  // the bottom-left pixel is black: black is not painted
  image->Invalidate();
  EXPECT_EQ(PixelOf(widget, 5, 5), QColor(1, 2, 200));
  // Only the colour is known to be absent: what shows through at this place is whatever lies
  // behind the image.
  EXPECT_NE(PixelOf(widget, 15, 15), QColor(Qt::black));
}

TEST_F(QtBackendTest, MenuBarFollowsTheMenuModel) {
  MenuItem& file = form.Menu().Add("mnuFile", "&الملف");
  MenuItem& open = file.Add("mnuLoadFirmware", "&تحميل الملف");
  // A caption of a single dash makes a separator, not an item.
  file.Add("N1", "-");
  MenuItem& shared = file.Add("mnuChecksharedcolor", "Check shared color");
  // With this set, triggering the item flips its check mark without help from the handler.
  shared.SetAutoCheck(true);
  shared.SetChecked(true);
  MenuItem& gfx = form.Menu().Add("mnuGFX", "&الجرافيك");
  gfx.Add("mnuGFXExtract", "استخراج");
  gfx.SetEnabled(false);
  int shared_runs = 0;
  shared.OnClick = [&] { ++shared_runs; };
  open.OnClick = [] { throw std::runtime_error("stream error"); };
  backend.Realize(form);

  // The bar belongs to the window's layout, so it is looked up there and not among the form's
  // controls.
  auto* bar = qobject_cast<QMenuBar*>(backend.WindowOf(form)->layout()->menuBar());
  ASSERT_NE(bar, nullptr);
  const QList<QAction*> top = bar->actions();
  ASSERT_EQ(top.size(), 2);
  EXPECT_EQ(top[0]->text().toStdString(), "&الملف");
  EXPECT_FALSE(top[1]->isEnabled());
  const QList<QAction*> items = top[0]->menu()->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_TRUE(items[2]->isCheckable());
  EXPECT_TRUE(items[2]->isChecked());
  EXPECT_FALSE(items[0]->isCheckable());

  items[2]->trigger();
  // One trigger runs the handler once and turns the mark from on to off, in the model and in the
  // menu alike.
  EXPECT_EQ(shared_runs, 1);
  EXPECT_FALSE(shared.Checked());
  EXPECT_FALSE(items[2]->isChecked());
  items[0]->trigger();
  EXPECT_EQ(errors, (std::vector<std::string>{"Velmorant Editor: stream error"}));
  // Menu changes reach the widgets after Realize too, not only while the menu is being built.
  gfx.SetEnabled(true);
  EXPECT_TRUE(top[1]->isEnabled());
}

// A side window opens beside the windows shown, never off the screen, even
// when its form was laid out for a wider screen.
TEST_F(QtBackendTest, FormsPlacedOffTheScreenComeBackOntoIt) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // In order: on the screen, beyond its right and bottom edges, beyond the right edge alone, and
  // beyond the left and top edges.
  const Rect cases[] = {{30, 40, 300, 200}, {5000, 3000, 300, 200}, {5000, 40, 300, 200}, {-400, -300, 300, 200}};
  for (const Rect& bounds : cases) {
    SCOPED_TRACE(testing::Message() << bounds.left << "," << bounds.top);
    // Fixed and resizable windows are both tried, since the limits on their size differ.
    for (const bool resizable : {false, true}) {
      Form side("formSide", "side");
      side.SetBounds(bounds);
      side.SetResizable(resizable);
      backend.Show(side);
      // The frame geometry is used so that the title bar and borders must be on the screen too.
      // contains asks for the whole rectangle, not an overlap.
      EXPECT_TRUE(screen.contains(backend.WindowOf(side)->frameGeometry())) << "resizable " << resizable;
      // Closed while the form still exists; it is destroyed at the end of each turn of the loop.
      backend.Close(side);
    }
  }
}

TEST_F(QtBackendTest, ModalFormEndsWithItsButtonsResultOrCancel) {
  Form about("TformAboutBox", "عن");
  about.SetBounds({0, 0, 330, 237});
  about.SetCentreOnScreen(true);
  auto& version = about.Add<Panel>("Panel1").Add<Label>("Version");
  auto& ok = about.Add<Button>("OKButton");
  ok.SetBounds({127, 204, 75, 25});
  ok.SetCaption("نعم");
  ok.Default = true;
  ok.ModalResult = 1;
  int shows = 0;
  // The number in the caption shows how often the form was shown, and that a caption set in OnShow
  // still reaches the dialog.
  about.OnShow = [&] { version.SetCaption("Version " + std::to_string(++shows)); };

  backend.Realize(about);  // built as a plain window first: rebuilt as a dialog
  // The button's widget is looked up inside the action, because ShowModal rebuilds the form and a
  // pointer taken earlier would belong to the old window.
  WhenModal<QDialog>([&](QDialog&) { static_cast<QPushButton*>(backend.WidgetOf(ok))->click(); });
  EXPECT_EQ(backend.ShowModal(about), 1);
  // Still 1, so building the window with Realize did not run OnShow.
  EXPECT_EQ(static_cast<QLabel*>(backend.WidgetOf(version))->text(), "Version 1");

  WhenModal<QDialog>([](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
  // No button has the result 2; it is what ending the dialog with Escape gives.
  EXPECT_EQ(backend.ShowModal(about), 2);
  EXPECT_EQ(shows, 2);
  EXPECT_FALSE(backend.WindowOf(about)->isVisible());
}

TEST_F(QtBackendTest, MessageBoxesAnswerAsTheUserChose) {
  struct Case {
    MsgButtons buttons;
    QMessageBox::StandardButton press;  // NoButton: Escape
    MsgAnswer answer;
  };
  const Case cases[] = {
      {MsgButtons::YesNo, QMessageBox::No, MsgAnswer::No},
      {MsgButtons::YesNo, QMessageBox::Yes, MsgAnswer::Yes},
      {MsgButtons::YesNo, QMessageBox::NoButton, MsgAnswer::Closed},
      {MsgButtons::Yes, QMessageBox::Yes, MsgAnswer::Yes},
      {MsgButtons::Ok, QMessageBox::Ok, MsgAnswer::Ok},
  };
  for (const Case& c : cases) {
    QString title;
    bool cancel_hidden = false;
    WhenModal<QMessageBox>([&](QMessageBox& box) {
      title = box.windowTitle();
      // Every box carries a hidden Cancel button. Without one, QMessageBox would take Escape as a
      // press on No, the only button with that role, and Closed could not be told from No.
      cancel_hidden = !box.button(QMessageBox::Cancel)->isVisible();
      if (c.press == QMessageBox::NoButton) {
        QTest::keyClick(&box, Qt::Key_Escape);
      } else {
        box.button(c.press)->click();
      }
    });
    EXPECT_EQ(backend.Message(MsgKind::Warning, "The graphics has not the same size! Do you want to continue?",
                              c.buttons),
              c.answer);
    EXPECT_EQ(title.toStdString(), "Velmorant Editor");
    EXPECT_TRUE(cancel_hidden);
  }
}

TEST_F(QtBackendTest, DefaultErrorBoxShowsTitleAndText) {
  // Without the hook, the error goes to the real message box, which the action below has to end.
  backend.error_box_hook = nullptr;
  QString shown;
  WhenModal<QMessageBox>([&](QMessageBox& box) {
    shown = box.windowTitle() + "|" + box.text();
    box.accept();
  });
  app.Dispatch([] { throw std::runtime_error("Image bitmap incorrecte"); });
  EXPECT_EQ(shown.toStdString(), "Velmorant Editor|Image bitmap incorrecte");
}

TEST_F(QtBackendTest, FileDialogSettingsComeFromTheOptions) {
  // The filter is a list of caption and pattern pairs separated by bars. Each pattern is given in
  // both cases, so *.bmp becomes "*.bmp *.BMP" and matches files named either way.
  EXPECT_EQ(QtBackend::NameFilters("Tous (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|Bitmaps (*.bmp)|*.bmp"),
            (QStringList{"Tous (*.jpg;*.jpeg;*.bmp) (*.jpg *.JPG *.jpeg *.JPEG *.bmp *.BMP)",
                         "Bitmaps (*.bmp) (*.bmp *.BMP)"}));
  FileDialogOptions options;
  options.filter = "firmware [*.bin]|*.bin|Velmorant [*.GUI]|*.gui|firmware, Velmorant [*.bin; *.GUI]|*.bin; *.GUI";
  // The index counts from 1, so 3 selects the third pair.
  options.filter_index = 3;
  options.default_ext = "*.bin";
  const auto dialog = backend.MakeFileDialog(options);
  EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
  // The case that was written comes first and the other follows, so *.GUI gives "*.GUI *.gui". The
  // blank after the semicolon is dropped.
  EXPECT_EQ(dialog->nameFilters(),
            (QStringList{"firmware [*.bin] (*.bin *.BIN)", "Velmorant [*.GUI] (*.gui *.GUI)",
                         "firmware, Velmorant [*.bin; *.GUI] (*.bin *.BIN *.GUI *.gui)"}));
  EXPECT_EQ(dialog->selectedNameFilter(), "firmware, Velmorant [*.bin; *.GUI]");  // shown without the variants
  // The leading "*." of the option is removed, since Qt expects the bare suffix.
  EXPECT_EQ(dialog->defaultSuffix(), "bin");
  EXPECT_EQ(dialog->findChild<QLabel*>("picturePreview"), nullptr);

  options.picture_preview = true;
  const auto preview = backend.MakeFileDialog(options);
  EXPECT_NE(preview->findChild<QLabel*>("picturePreview"), nullptr);

  // Titled by its purpose and started where it is told, when it is told.
  ui_test::TempFolder folder;
  options.title = "Load picture";
  options.initial_folder = folder.Path();
  const auto placed = backend.MakeFileDialog(options);
  EXPECT_EQ(placed->windowTitle(), "Load picture");
  // The folder's path ends in a slash and absolutePath does not, so one is added for the
  // comparison.
  EXPECT_EQ(placed->directory().absolutePath() + "/", QString::fromStdString(folder.Path()));
}

TEST_F(QtBackendTest, OpenFileAndColourDialogsReturnTheChoiceOrNothing) {
  ui_test::TempFolder dir;
  const std::string path = dir / "firmware.BIN";
  // Only the file's existence matters here: an open dialog accepts no name that is not there. Its
  // upper-case extension also has to pass the lower-case filter.
  SaveBitmapToFile(Bitmap(1, 1), path);
  WhenModal<QFileDialog>([&](QFileDialog& dialog) {
    dialog.selectFile(QString::fromStdString(path));
    // accept is not public in QFileDialog, so it is called by name through the meta-object system.
    QMetaObject::invokeMethod(&dialog, "accept");
  });
  FileDialogOptions firmware;
  firmware.filter = "firmware [*.bin]|*.bin";
  firmware.filter_index = 1;
  firmware.default_ext = "*.bin";
  EXPECT_EQ(backend.OpenFile(firmware), path);
  WhenModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  // A rejected dialog gives no value, which keeps it apart from any chosen path. Default options
  // are enough to open it.
  EXPECT_EQ(backend.OpenFile({}), std::nullopt);

  QColor initial;
  WhenModal<QColorDialog>([&](QColorDialog& dialog) {
    // Read before the colour is changed, to check that the dialog started from the colour passed
    // in.
    initial = dialog.currentColor();
    dialog.setCurrentColor(QColor(0x12, 0x34, 0x56));
    dialog.accept();
  });
  EXPECT_EQ(backend.ChooseColour(Rgb(1, 2, 3), true), Rgb(0x12, 0x34, 0x56));
  EXPECT_EQ(initial, QColor(1, 2, 3));
  WhenModal<QColorDialog>([](QColorDialog& dialog) { dialog.reject(); });
  // Black is 0, so a cancelled choice must come back as no value and not as a colour.
  EXPECT_EQ(backend.ChooseColour(0, true), std::nullopt);
}

TEST_F(QtBackendTest, SaveDialogGivesTheChosenFilterAndItsExtension) {
  ui_test::TempFolder dir;
  FileDialogOptions options;
  options.filter = "GIMP (*.gpl)|*.gpl|JASC (*.pal)|*.pal|Adobe (*.act)|*.act";
  // Selects the second pair, JASC. No default extension is given, so the suffix "pal" has to come
  // from that pair's pattern.
  options.filter_index = 2;
  options.save = true;
  QString suffix;
  bool save_mode = false;
  WhenModal<QFileDialog>([&](QFileDialog& dialog) {
    suffix = dialog.defaultSuffix();
    save_mode = dialog.acceptMode() == QFileDialog::AcceptSave;
    // The name is chosen without an extension, so the ".pal" in the result was added by the
    // dialog.
    dialog.selectFile(QString::fromStdString(dir / "colours"));
    QMetaObject::invokeMethod(&dialog, "accept");
  });
  const std::optional<FileChoice> choice = backend.ChooseFile(options);
  EXPECT_TRUE(save_mode);
  EXPECT_EQ(suffix, "pal");
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->path, dir / "colours.pal");
  EXPECT_EQ(choice->filter_index, 2);
}

TEST_F(QtBackendTest, HintsShowOnlyWhenTheControlAsksForThem) {
  Show();
  QWidget* widget = backend.WidgetOf(*shape);
  shape->SetHint("0000FF00");
  // Sends the tooltip event directly instead of waiting for the pointer to rest. sendEvent returns
  // after the event was handled, so the result can be read at once.
  const auto ask = [widget] {
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(widget, &event);
  };
  ask();
  EXPECT_FALSE(QToolTip::isVisible());
  shape->SetShowHint(true);
  ask();
  EXPECT_EQ(QToolTip::text(), "0000FF00");
  // The tooltip is shared by the whole process, so it is hidden here to keep it out of later
  // tests.
  QToolTip::hideText();
}

TEST_F(QtBackendTest, ControlsAddedLaterAreBuiltByTheNextRealize) {
  Show();
  auto& swatch = graphix->Add<Shape>("swatch255");
  swatch.SetBounds({619, 269, 12, 12});
  // Adding a control changes only the model; its widget is missing until the next Realize.
  EXPECT_EQ(backend.WidgetOf(swatch), nullptr);
  backend.Realize(form);
  ASSERT_NE(backend.WidgetOf(swatch), nullptr);
  EXPECT_EQ(backend.WidgetOf(swatch)->geometry(), QRect(619, 269, 12, 12));
  // Qt leaves a child added to a visible parent hidden until it is shown, so Realize has to show
  // the new widget itself.
  EXPECT_TRUE(backend.WidgetOf(swatch)->isVisible());
}

TEST_F(QtBackendTest, ProcessMessagesRunsWaitingEventsAndScreenshotsAreSaved) {
  bool ran = false;
  // A queued call runs only when events are processed, so ran stays false until ProcessMessages is
  // called.
  QMetaObject::invokeMethod(qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
  app.ProcessMessages();
  EXPECT_TRUE(ran);

  Show();
  ui_test::TempFolder dir;
  ASSERT_TRUE(backend.SaveScreenshot(form, dir / "window.png"));
  const QImage shot(QString::fromStdString(dir / "window.png"));
  // The picture covers the whole window and not just the form's own area.
  EXPECT_EQ(shot.size(), backend.WindowOf(form)->size());
}

TEST_F(QtBackendTest, RunShowsTheMainFormUntilItIsClosed) {
  int shows = 0;
  bool visible_while_running = false;
  form.OnShow = [&] { ++shows; };
  // Queued before Run, so it fires inside Run's event loop. Closing the main form ends that loop;
  // without it the test would never return.
  QTimer::singleShot(0, [&] {
    visible_while_running = backend.WindowOf(form)->isVisible();
    backend.Close(form);
  });
  EXPECT_EQ(app.Run(form), 0);
  EXPECT_EQ(shows, 1);
  EXPECT_TRUE(visible_while_running);
  // The position can still be read after closing, because the window is hidden but not destroyed.
  EXPECT_EQ(backend.WindowOf(form)->pos(), QPoint(30, 40));
}

TEST(QtBackendLifetimeTest, EitherSideMayGoFirst) {
  auto form = std::make_unique<Form>("f", "f");
  auto& label = form->Add<Label>("l");
  form->Menu().Add("m", "&M").Add("i", "&I");
  {
    // This backend dies at the end of the block while the form and its widgets' model objects live
    // on.
    QtBackend backend;
    backend.Realize(*form);
    ASSERT_NE(backend.WidgetOf(label), nullptr);
  }
  label.SetCaption("after the backend");  // no peer left to call
  // Menu items have to let go of the first backend just as controls do.
  form->Menu().Find("i")->SetEnabled(false);

  QtBackend backend;
  // The same form can be realized again by another backend once the first is gone.
  backend.Realize(*form);
  // A QPointer turns null when its widget is destroyed, which makes the check after the form's end
  // possible.
  QPointer<QWidget> window = backend.WindowOf(*form);
  form.reset();
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(backend.WidgetOf(label), nullptr);
}

// A settings file that QSettings would hang on (a pipe) or take hundreds of
// megabytes for is not used: the reason is said and the file left alone.
TEST(QtSettingsTest, OnlyASmallOrdinaryFileIsUsed) {
  ui_test::TempFolder config;
  // Kept so that the variable can be restored at the end; other tests run in the same process.
  const std::string old = qEnvironmentVariable("XDG_CONFIG_HOME").toStdString();
  // Drops the slash at the end of the folder's path.
  const std::string home = config.Path().substr(0, config.Path().size() - 1);
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  const std::string folder = config / "velmorant";
  const std::string file = folder + "/velmorant-editor.conf";
  std::filesystem::create_directory(folder);
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string reason;  // empty: used
  };
  // The cases build on each other and must stay in this order: the small file is created once,
  // resized twice, then replaced by a pipe, and the pipe by a folder. The size limit is inclusive,
  // so exactly 1 MiB is still used and one byte more is not.
  const Case cases[] = {
      {"none yet", [] {}, ""},
      {"a small file", [&] { std::ofstream(file) << "[General]\n"; }, ""},
      {"exactly 1 MiB", [&] { std::filesystem::resize_file(file, QtSettings::kMaxFileSize); }, ""},
      {"one byte more", [&] { std::filesystem::resize_file(file, QtSettings::kMaxFileSize + 1); },
       "is larger than 1 MiB; it was left as it is."},
      {"a pipe", [&] { std::filesystem::remove(file), ::mkfifo(file.c_str(), 0600); },
       "is not an ordinary file; it was left as it is."},
      {"a folder", [&] { std::filesystem::remove(file), std::filesystem::create_directory(file); },
       "is not an ordinary file; it was left as it is."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    const std::optional<std::string> unusable = QtSettings::Unusable();
    if (c.reason.empty()) {
      EXPECT_FALSE(unusable) << *unusable;
    } else {
      ASSERT_TRUE(unusable);
      EXPECT_EQ(*unusable, "Settings not used: \"" + file + "\" " + c.reason);
    }
  }
  // An unset variable and an empty one both read as empty here, and both end up unset.
  if (old.empty()) ::unsetenv("XDG_CONFIG_HOME");
  else ::setenv("XDG_CONFIG_HOME", old.c_str(), 1);
}

TEST_F(QtBackendTest, TheRecoveryListAnswersARowEachWithOneRecoverAtMost) {
  const std::vector<RecoveryRow> rows = {
      {"b.bin", "14:32", ""}, {"a.bin", "14:20", "the file has changed"}, {"c.bin", "2026-12-15 09:00", "the file is gone"}};
  struct Case {
    const char* name;
    std::function<void(QDialog&)> act;
    std::vector<MsgAnswer> answers;
  };
  // Column 2 of each row holds a combo box as its cell widget. Its entries are, by index, 0 for
  // Recover, 1 for Discard and 2 for Later.
  const auto combo = [](QDialog& d, int row) {
    return qobject_cast<QComboBox*>(d.findChild<QTableWidget*>()->cellWidget(row, 2));
  };
  // Finds the button by its caption, so it works on the same constants that label the buttons.
  const auto press = [](QDialog& d, const char* caption) {
    for (QPushButton* button : d.findChildren<QPushButton*>())
      if (button->text() == caption) button->click();
  };
  const Case cases[] = {
      {"as it starts, Enter", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Return); },
       {MsgAnswer::Recover, MsgAnswer::Later, MsgAnswer::Later}},
      {"another row recovered takes it from the first",
       [&](QDialog& d) {
         combo(d, 2)->setCurrentIndex(0);
         combo(d, 1)->setCurrentIndex(1);
         // Choosing Recover in row 2 has moved row 0 from Recover to Later, since at most one row
         // may be recovered.
         EXPECT_EQ(combo(d, 0)->currentIndex(), 2);
         press(d, kOkButton);
       },
       {MsgAnswer::Later, MsgAnswer::Discard, MsgAnswer::Recover}},
      {"discard all", [&](QDialog& d) { press(d, kDiscardAllButton); },
       {MsgAnswer::Discard, MsgAnswer::Discard, MsgAnswer::Discard}},
      {"Escape: later for all", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
       {MsgAnswer::Later, MsgAnswer::Later, MsgAnswer::Later}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WhenModal<QDialog>([&](QDialog& d) {
      QTableWidget* table = d.findChild<QTableWidget*>();
      ASSERT_NE(table, nullptr);
      EXPECT_EQ(table->rowCount(), 3);
      EXPECT_EQ(table->item(1, 0)->text(), "a.bin");
      EXPECT_EQ(table->item(2, 1)->text(), "2026-12-15 09:00");
      EXPECT_EQ(table->item(2, 3)->text(), "the file is gone");
      c.act(d);
      // Ends the dialog if the action did not, so that AskRecoveries returns and the failure shows
      // up in the answers.
      if (d.isVisible()) d.reject();
    });
    // The answers come back in the order of the rows, one for each, including rows whose file has
    // changed or is gone.
    EXPECT_EQ(backend.AskRecoveries("2 runs", rows), c.answers);
  }
}

}  // namespace
}  // namespace ui
