/*
 * Drives controls as code and as a user would, and checks what their handlers, their form and
 * their peer get to know. Calls such as SetChecked stand for code, calls starting with User for
 * input passed on by a backend; the two can differ in which handlers run, and a disabled control
 * is expected to ignore the user's. A peer attached to a control hears of its property changes and
 * has to be detached first if it dies before the control. Two parameterised suites run tables of
 * cases; the other tests build a form, add controls and read the state back.
 */
#include "ui/controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace ui {
namespace {

// Records what a backend would be told.
class RecordingPeer : public Peer {
 public:
  void Changed(Property what) override { changes.push_back(what); }
  void Focus() override { ++focus_calls; }
  void Destroyed() override { ++destroyed; }
  std::vector<Property> changes;
  int focus_calls = 0;
  int destroyed = 0;
};

// A control that the user changes, built with a handler that records what
// the control holds each time it runs: what the user does to it again, what
// it holds, and how it is taken out of the user's reach.
struct UserControl {
  std::function<void()> act;
  std::function<int()> held;
  std::function<void()> disable;
};

// One row of the table: make plays the whole scenario, so seen is complete when it returns, while
// held is read after one more user action on the disabled control.
struct UserChangeCase {
  const char* name;
  // Builds the control in the form and changes it from code and as the user.
  std::function<UserControl(Form&, std::vector<int>& seen)> make;
  std::vector<int> seen;  // what the handler found each time it ran
  int held;               // what the control holds at the end
};
// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const UserChangeCase& c, std::ostream* out) { *out << c.name; }

UserControl ChangedCheckBox(Form& form, std::vector<int>& seen) {
  auto* box = &form.Add<CheckBox>("chk");
  // Holds plain pointers to the box and the caller's vector, since the handler outlives this
  // function; both must still exist when it runs.
  box->OnClick = [box, seen = &seen] { seen->push_back(box->Checked()); };
  box->SetChecked(true);   // from code: runs, as the editor's transparent check relies on
  box->SetChecked(true);   // unchanged: nothing
  // The box was ticked, so the toggle unticks it and the handler records 0, making {1, 0} in all.
  box->UserClick();        // the user: toggles and runs
  box->SetChecked(false);  // unchanged again
  return {[box] { box->UserClick(); }, [box] { return int{box->Checked()}; }, [box] { box->SetEnabled(false); }};
}

// An auto-check item toggles before its handler runs.
UserControl ChosenAutoCheckItem(Form& form, std::vector<int>& seen) {
  MenuItem* file = &form.Menu().Add("mnuFile", "&File");
  MenuItem* shared = &file->Add("mnuShared", "Check shared color");
  shared->SetAutoCheck(true);
  // Set before the handler exists, so it is not recorded; the first choice then unticks and the
  // second ticks again, giving {0, 1}.
  shared->SetChecked(true);
  shared->OnClick = [shared, seen = &seen] { seen->push_back(shared->Checked()); };
  shared->UserChoose();
  shared->UserChoose();
  // Disables the menu above, not the item, which keeps its own flag and must refuse the user all
  // the same.
  return {[shared] { shared->UserChoose(); }, [shared] { return int{shared->Checked()}; },
          [file] { file->SetEnabled(false); }};
}

// The user's selection runs the handler even on the selected item.
UserControl SelectedListBox(Form& form, std::vector<int>& seen) {
  // Both picks of item 1 are recorded, {1, 1}. SetItemIndex(0) then moves the selection silently,
  // so the refused pick of item 1 must leave 0.
  auto* list = &form.Add<ListBox>("list");
  list->AddItem("a");
  list->AddItem("b");
  list->OnClick = [list, seen = &seen] { seen->push_back(list->ItemIndex()); };
  list->UserSelect(1);
  list->UserSelect(1);
  list->UserSelect(2);    // out of range: nothing
  list->SetItemIndex(0);  // code: no handler
  return {[list] { list->UserSelect(1); }, [list] { return list->ItemIndex(); }, [list] { list->SetEnabled(false); }};
}

// A pick runs the handler only for another item.
UserControl PickedComboBox(Form& form, std::vector<int>& seen) {
  auto* box = &form.Add<ComboBox>("cmb");
  for (const char* item : {"a", "b", "c"}) box->AddItem(item);
  box->OnChange = [box, seen = &seen] { seen->push_back(box->ItemIndex()); };
  box->SetItemIndex(1);  // from code: no handler
  box->UserSelect(1);    // the same item
  box->UserSelect(3);    // out of range
  box->UserSelect(2);
  return {[box] { box->UserSelect(0); }, [box] { return box->ItemIndex(); }, [box] { box->SetEnabled(false); }};
}

class UserChangeTest : public ::testing::TestWithParam<UserChangeCase> {};

// seen is compared twice: before disabling, for the scenario itself, and after, to show that the
// refused action ran no handler. held shows that it changed nothing either.
TEST_P(UserChangeTest, HandlerRunsForTheUsersChangesAndADisabledControlIgnoresThem) {
  Form form("form", "");
  std::vector<int> seen;
  const UserControl control = GetParam().make(form, seen);
  EXPECT_EQ(seen, GetParam().seen);
  control.disable();
  control.act();
  EXPECT_EQ(control.held(), GetParam().held);
  EXPECT_EQ(seen, GetParam().seen);
}

// The last argument names the tests after their cases. GoogleTest wants such names unique and made
// of letters, digits and underscores, so a new case needs a name without spaces.
INSTANTIATE_TEST_SUITE_P(Controls, UserChangeTest,
                         ::testing::Values(UserChangeCase{"CheckBox", ChangedCheckBox, {1, 0}, 0},
                                           UserChangeCase{"AutoCheckMenuItem", ChosenAutoCheckItem, {0, 1}, 1},
                                           UserChangeCase{"ListBox", SelectedListBox, {1, 1}, 0},
                                           UserChangeCase{"ComboBox", PickedComboBox, {2}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// UserClick ticks the box and runs the handler; its SetChecked(false) is a real change and runs it
// again; there the same call changes nothing, which ends the recursion at 2 runs.
TEST(CheckBoxTest, HandlerThatSetsTheStateAgainRunsNestedOnce) {
  Form form("form", "");
  auto& box = form.Add<CheckBox>("chk");
  int runs = 0;
  box.OnClick = [&] {
    ++runs;
    box.SetChecked(false);  // a handler undoing the user's tick
  };
  box.UserClick();
  EXPECT_FALSE(box.Checked());
  EXPECT_EQ(runs, 2);
}

// One menu with a plain item, a separator and an auto-check item. The handlers write the item's
// name to clicks, so a test reads there which choices got through and in what order.
class MenuTest : public ::testing::Test {
 protected:
  MenuTest()
      : file(form.Menu().Add("mnuFile", "&File")),
        open(file.Add("mnuOpen", "&Open")),
        sep(file.Add("N1", "-")),
        shared(file.Add("mnuShared", "Check shared color")) {
    shared.SetAutoCheck(true);
    shared.SetChecked(true);
    for (MenuItem* item : {&open, &sep, &shared}) {
      item->OnClick = [this, item] { clicks.push_back(item->Name()); };
    }
  }
  // Has to stay above the references: members are initialised in order of declaration, and file is
  // made from form.
  Form form{"form", ""};
  MenuItem& file;
  MenuItem& open;
  MenuItem& sep;
  MenuItem& shared;
  std::vector<std::string> clicks;
};

// Reachable must agree with what UserChoose does: the handler runs exactly when the item and the
// menu above it are both enabled.
TEST_F(MenuTest, ReachableOnlyWhenItemAndEveryMenuAboveAreEnabled) {
  struct Case {
    bool file_enabled, open_enabled, reachable;
  };
  for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false},
                       Case{false, false, false}}) {
    file.SetEnabled(c.file_enabled);
    open.SetEnabled(c.open_enabled);
    clicks.clear();
    open.UserChoose();
    EXPECT_EQ(open.Reachable(), c.reachable) << c.file_enabled << c.open_enabled;
    EXPECT_EQ(clicks.size(), c.reachable ? 1u : 0u);
  }
}

TEST_F(MenuTest, SeparatorAndPlainItemsDoNotCheckThemselves) {
  sep.UserChoose();
  open.UserChoose();
  EXPECT_EQ(clicks, (std::vector<std::string>{"mnuOpen"}));
  EXPECT_FALSE(open.Checked());
  // Find looks below the top level, as mnuShared sits inside mnuFile; an unknown name gives null.
  EXPECT_EQ(form.Menu().Find("mnuShared"), &shared);
  EXPECT_EQ(form.Menu().Find("nothing"), nullptr);
}

TEST(ListBoxTest, IndexOutsideTheItemsSelectsNothing) {
  Form form("form", "");
  auto& list = form.Add<ListBox>("list");
  for (const char* item : {"a", "b", "c"}) list.AddItem(item);
  // Asking for 3 just after 2 shows that a bad index clears the selection instead of keeping the
  // old one. The list ends on 1 so that ClearItems has a selection to drop.
  const std::pair<int, int> cases[] = {{0, 0}, {2, 2}, {3, -1}, {-1, -1}, {-7, -1}, {1, 1}};
  for (auto [asked, got] : cases) {
    list.SetItemIndex(asked);
    EXPECT_EQ(list.ItemIndex(), got) << asked;
  }
  list.ClearItems();
  EXPECT_EQ(list.ItemIndex(), -1);
}

TEST(ComboBoxTest, IndexOutsideTheItemsSelectsNothing) {
  Form form("form", "");
  auto& box = form.Add<ComboBox>("cmb");
  for (const char* item : {"a", "b", "c"}) box.AddItem(item);
  // A valid selection first, so that the -1 below comes from index 7 and not from the starting
  // state.
  box.SetItemIndex(2);
  box.SetItemIndex(7);
  EXPECT_EQ(box.ItemIndex(), -1);
}

TEST(ScrollCanvasTest, OriginStaysInsideThePictureAsItAndTheViewChange) {
  Form form("form", "");
  auto& canvas = form.Add<ScrollCanvas>("cnv");
  canvas.SetBounds({0, 0, 100, 50});
  RecordingPeer peer;
  canvas.AttachPeer(&peer);
  int redraws = 0;
  canvas.OnViewChange = [&] { ++redraws; };
  canvas.SetContentSize(400, 60);
  // The furthest origin is content minus view, 400 - 100 = 300 across; the negative y is raised to
  // 0.
  canvas.ScrollTo(1000, -5);
  EXPECT_EQ(canvas.OriginX(), 300);
  EXPECT_EQ(canvas.OriginY(), 0);
  canvas.SetContentSize(150, 60);  // smaller: the origin moves back into it
  EXPECT_EQ(canvas.OriginX(), 50);
  // The wider view moves the origin again, 150 - 120 = 30, and the drawing bitmap takes the size
  // of the view, not of the picture.
  canvas.UserViewResize(120, 40);  // what the backend shows, bars taken off
  EXPECT_EQ(canvas.ViewWidth(), 120);
  EXPECT_EQ(canvas.OriginX(), 30);
  EXPECT_EQ(canvas.Canvas().Width(), 120);
  EXPECT_EQ(canvas.Canvas().Height(), 40);
  // Counted since the handler was set: two content sizes, one scroll from code and one resize come
  // to a single redraw.
  EXPECT_EQ(redraws, 1);
  canvas.UserViewResize(120, 40);  // unchanged: no redraw
  canvas.UserScroll(30, 0);
  EXPECT_EQ(redraws, 1);
  // The arguments are a position, not a step: x goes back to 0, as the press below shows with 5 +
  // 0 and 6 + 20. The furthest y is 60 - 40 = 20.
  canvas.UserScroll(0, 20);
  EXPECT_EQ(canvas.OriginY(), 20);
  EXPECT_EQ(redraws, 2);
  std::vector<int> pressed;
  canvas.OnMouseDown = [&](ShiftState, int x, int y) { pressed = {x, y}; };
  canvas.UserMouseDown(kLeft, 5, 6);  // in picture coordinates
  EXPECT_EQ(pressed, (std::vector<int>{5, 26}));
  canvas.SetEnabled(false);
  canvas.UserMouseDown(kLeft, 1, 1);
  EXPECT_EQ(pressed, (std::vector<int>{5, 26}));
  EXPECT_NE(std::find(peer.changes.begin(), peer.changes.end(), Property::Content), peer.changes.end());
  // peer is declared after form and so dies first; a control still attached would report its end
  // to a dead object.
  canvas.AttachPeer(nullptr);
}

TEST(FormTest, UserResizeKeepsThePlaceAndTellsThePeerNothing) {
  Form form("form", "");
  form.SetBounds({10, 20, 300, 200});
  RecordingPeer peer;
  form.AttachPeer(&peer);
  int layouts = 0;
  form.OnResize = [&] { ++layouts; };
  // The size comes from the user's side, so the peer is not told it back: the form takes the new
  // width and height, keeps 10, 20 and runs OnResize once.
  form.UserResize(500, 400);
  EXPECT_EQ(form.Bounds(), (Rect{10, 20, 500, 400}));
  EXPECT_EQ(layouts, 1);
  EXPECT_TRUE(peer.changes.empty());
  form.AttachPeer(nullptr);
}

TEST(ImageTest, CanvasOfAnEmptyPictureIsABlackBitmapOfTheControlSize) {
  Form form("form", "");
  auto& image = form.Add<Image>("img");
  image.SetBounds({1, 1, 215, 207});
  // Asking for the canvas creates the bitmap: it takes the control's size at this moment, and the
  // picture is a Bitmap from then on.
  Bitmap& canvas = image.Canvas();
  EXPECT_EQ(canvas.Width(), 215);
  EXPECT_EQ(canvas.Height(), 207);
  EXPECT_EQ(canvas, Bitmap(215, 207, kBlack));
  EXPECT_EQ(image.GetPicture().kind, PictureKind::Bitmap);

  canvas.SetPixel(3, 4, kRed);
  image.SetBounds({0, 0, 10, 10});  // the picture keeps its size
  EXPECT_EQ(image.Pixel(3, 4), kRed);
  EXPECT_EQ(image.Canvas().Width(), 215);
}

TEST(ImageTest, IconAndMetafileHaveNoCanvas) {
  Form form("form", "");
  auto& image = form.Add<Image>("img");
  for (PictureKind kind : {PictureKind::Icon, PictureKind::Metafile}) {
    // The picture does carry a 2 x 2 bitmap, so the error must come from its kind alone.
    image.SetPicture({kind, Bitmap(2, 2, kWhite)});
    // A try block, not EXPECT_THROW, because the message is compared too. Without ADD_FAILURE a
    // call that threw nothing would pass.
    try {
      image.Pixel(0, 0);
      ADD_FAILURE() << "no error for a picture without bitmap";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Une image ne peut être modifiée que si elle contient un bitmap");
    }
  }
}

TEST(ButtonTest, ModalResultReachesTheOwningFormAfterTheHandler) {
  Form form("dialog", "");
  // The button sits in a panel, so its result has to climb past the direct parent to the form.
  auto& panel = form.Add<Panel>("panel");
  auto& ok = panel.Add<Button>("ok");
  ok.ModalResult = 1;
  // Starts at -1, so the 0 found later proves that the handler ran, and ran before the result was
  // set.
  int result_seen_by_handler = -1;
  ok.OnClick = [&] { result_seen_by_handler = form.ModalResult(); };
  ok.UserClick();
  EXPECT_EQ(result_seen_by_handler, 0);
  EXPECT_EQ(form.ModalResult(), 1);

  // Cleared first, or the 1 from the earlier click would hide whether the disabled button did
  // anything.
  form.SetModalResult(0);
  ok.SetEnabled(false);
  ok.UserClick();
  EXPECT_EQ(form.ModalResult(), 0);
}

TEST(ShapeTest, MouseDownHandsTheShapeAndThePress) {
  Form form("form", "");
  auto& shape = form.Add<Shape>("shp");
  shape.SetTag(255);
  std::intptr_t tag = -1;
  ShiftState shift = 0;
  int x = 0, y = 0;
  shape.OnMouseDown = [&](Shape& s, ShiftState sh, int px, int py) {
    tag = s.Tag();
    shift = sh;
    x = px;
    y = py;
  };
  shape.UserMouseDown(kRight | kShift, 5, 6);
  EXPECT_EQ(tag, 255);
  EXPECT_EQ(shift, kRight | kShift);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
}

TEST(ControlTest, ShowingFollowsVisibilityAndTheActivePage) {
  Form form("form", "");
  auto& pages = form.Add<PageControl>("pages");
  auto& first = pages.Add<TabSheet>("first");
  auto& second = pages.Add<TabSheet>("second");
  auto& label = second.Add<Label>("lbl");
  pages.SetActivePage(&first);
  // The label's own flag stays set throughout; Showing also needs its sheet to be the active page
  // and the page control to be visible.
  EXPECT_FALSE(label.Showing());
  pages.SetActivePage(&second);
  EXPECT_TRUE(label.Showing());
  pages.SetVisible(false);
  EXPECT_FALSE(label.Showing());
  EXPECT_TRUE(label.Visible());

  Form other("other", "");
  auto& foreign = other.Add<PageControl>("p").Add<TabSheet>("t");
  // A sheet of another page control is refused with an exception, and the active page stays as it
  // was.
  EXPECT_THROW(pages.SetActivePage(&foreign), std::invalid_argument);
  EXPECT_EQ(pages.ActivePage(), &second);
}

TEST(ControlTest, FocusIsRecordedOnTheFormAndPassedToThePeer) {
  Form form("form", "");
  // Nested in a group box, so focus and Find have to work across levels: the form records the
  // list, not its parent.
  auto& list = form.Add<GroupBox>("gb").Add<ListBox>("list");
  auto& other = form.Add<Button>("btn");
  RecordingPeer peer;
  list.AttachPeer(&peer);
  list.SetFocus();
  EXPECT_EQ(form.FocusedControl(), &list);
  EXPECT_TRUE(list.Focused());
  EXPECT_EQ(peer.focus_calls, 1);
  other.SetFocus();
  EXPECT_FALSE(list.Focused());
  EXPECT_EQ(form.Find("list"), &list);
  list.AttachPeer(nullptr);
}

// What a control's peer hears as code sets a property twice to one value:
// the real change once, then nothing.
struct PeerCase {
  const char* name;
  std::function<Control&(Form&)> make;
  std::function<void(Control&)> set;
  std::vector<Property> heard;
};
void PrintTo(const PeerCase& c, std::ostream* out) { *out << c.name; }

Control& AddLabel(Form& form) { return form.Add<Label>("lbl"); }
Control& AddStatusBar(Form& form) { return form.Add<StatusBar>("status"); }
// Unchecked cast: valid only for a control made by AddStatusBar, so a case using it must pair the
// two.
StatusBar& Line(Control& control) { return static_cast<StatusBar&>(control); }

class PeerTest : public ::testing::TestWithParam<PeerCase> {};

TEST_P(PeerTest, HearsOfARealChangeOnly) {
  Form form("form", "");
  Control& control = GetParam().make(form);
  RecordingPeer peer;
  control.AttachPeer(&peer);
  GetParam().set(control);
  GetParam().set(control);
  EXPECT_EQ(peer.changes, GetParam().heard);
  control.AttachPeer(nullptr);
}

// AlreadyVisible expects silence even on the first call, as a new label is visible from the start.
INSTANTIATE_TEST_SUITE_P(
    Properties, PeerTest,
    ::testing::Values(
        PeerCase{"Caption", AddLabel, [](Control& c) { c.SetCaption("x"); }, {Property::Caption}},
        PeerCase{"Bounds", AddLabel, [](Control& c) { c.SetBounds({1, 2, 3, 4}); }, {Property::Bounds}},
        PeerCase{"AlreadyVisible", AddLabel, [](Control& c) { c.SetVisible(true); }, {}},
        PeerCase{"Enabled", AddLabel, [](Control& c) { c.SetEnabled(false); }, {Property::Enabled}},
        PeerCase{"Hint", AddLabel, [](Control& c) { c.SetHint("hint"); }, {Property::Hint}},
        PeerCase{"StatusText", AddStatusBar, [](Control& c) { Line(c).SetText("Wrote a.bin (1 bytes)"); },
                 {Property::Status}},
        PeerCase{"StatusRight", AddStatusBar, [](Control& c) { Line(c).SetRight("Block: 1 / 2 bytes", false); },
                 {Property::Status}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ControlTest, PeerHearsOfTheEnd) {
  // Declared outside the block so that it outlives the form, whose end must reach the label's peer
  // exactly once.
  RecordingPeer peer;
  {
    Form form("form", "");
    form.Add<Label>("lbl").AttachPeer(&peer);
    EXPECT_EQ(peer.destroyed, 0);
  }
  EXPECT_EQ(peer.destroyed, 1);
}

// The right text and its alert are one property: a figure that turns red
// without changing its text must still be painted again.
TEST(StatusBarTest, PeerHearsOfTheAlertAlone) {
  RecordingPeer peer;
  Form form("form", "");
  auto& line = form.Add<StatusBar>("status");
  line.AttachPeer(&peer);
  line.SetText("Wrote a.bin (1 bytes)");
  line.SetRight("Block: 1 / 2 bytes", false);
  line.SetRight("Block: 1 / 2 bytes", true);
  // One for the text, one for the right text, one for the alert alone; comparing only the text
  // would miss the third.
  EXPECT_EQ(peer.changes, std::vector<Property>(3, Property::Status));
  EXPECT_EQ(line.Text(), "Wrote a.bin (1 bytes)");
  EXPECT_EQ(line.RightText(), "Block: 1 / 2 bytes");
  EXPECT_TRUE(line.RightAlert());
  line.AttachPeer(nullptr);
}

// A peer that keeps the part of each canvas change.
class PartPeer : public Peer {
 public:
  explicit PartPeer(const Control& control) : control_(control) {}
  void Changed(Property what) override {
    changes.push_back(what);
    // Asked inside the callback, the moment at which a backend would decide what to repaint.
    if (what == Property::Canvas) parts.push_back(control_.ChangedPart());
  }
  std::vector<Property> changes;
  std::vector<std::optional<Rect>> parts;

 private:
  const Control& control_;
};

GridCell CellOf(int width, int height) { return {Bitmap(width, height), {"a", "b"}, 0}; }

// Three cells of 100 (+ padding) across a view 250 wide: two in the first
// row, one in the second.
TEST(CellGridTest, LaysRowsOutAndRepaintsOnlyTheChangedCell) {
  Form form("form", "");
  auto& grid = form.Add<CellGrid>("grid");
  grid.SetBounds({0, 0, 250, 60});
  grid.SetCells({CellOf(10, 10), CellOf(40, 30), CellOf(10, 10)});
  const int pad = CellGrid::kCellPad;
  // The picture of cell 0 is 10 high, yet its box makes room for the 30 of cell 1 beside it, plus
  // two lines of text.
  EXPECT_EQ(grid.CellBox(0), (Rect{pad, pad, 108, 30 + 3 * pad + 2 * CellGrid::kLineHeight}));
  EXPECT_EQ(grid.CellBox(1).left, pad + 108 + pad);
  EXPECT_EQ(grid.CellBox(2).top, pad + grid.CellBox(0).height + pad);
  // The picture is centred across the box: (108 - 40) / 2 = 34.
  EXPECT_EQ(grid.PictureBox(1), (Rect{grid.CellBox(1).left + 34, grid.CellBox(1).top + pad, 40, 30}));
  EXPECT_EQ(grid.CellAt(grid.CellBox(2).left + 1, grid.CellBox(2).top + 1), 2);
  EXPECT_EQ(grid.CellAt(240, 1), -1);

  PartPeer peer(grid);
  grid.AttachPeer(&peer);
  grid.SetCell(1, CellOf(40, 30));
  ASSERT_EQ(peer.parts.size(), 1u);
  EXPECT_EQ(peer.parts[0], grid.CellBox(1));
  // A cell of another size lays the rows out again.
  grid.SetCell(1, CellOf(200, 30));
  // Content, not Canvas: the rows are laid out anew, so one cell's box no longer covers the
  // change.
  EXPECT_EQ(peer.changes.back(), Property::Content);
  EXPECT_EQ(grid.CellBox(2).top, grid.CellBox(1).top + grid.CellBox(1).height + pad);
  grid.AttachPeer(nullptr);
}

TEST(CellGridTest, OrderLeavesOutUnknownAndRepeatedCellsAndTheCurrentOneScrollsIntoView) {
  Form form("form", "");
  auto& grid = form.Add<CellGrid>("grid");
  grid.SetBounds({0, 0, 120, 60});
  std::vector<GridCell> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(CellOf(10, 10));
  grid.SetCells(std::move(cells));
  // 9 and -1 name no cell and the second 4 is a repeat, which leaves 4, 2, 0. The view is 120
  // wide, room for one box of 108, so they stand in a column.
  grid.SetOrder({4, 9, 2, 4, -1, 0});
  EXPECT_EQ(grid.Order(), (std::vector<int>{4, 2, 0}));
  EXPECT_EQ(grid.CellBox(1), Rect{});
  // The arguments are the cell, then steps across and down. Below 4 comes 2; to the right of 0
  // there is nothing, so it stays.
  EXPECT_EQ(grid.Neighbour(4, 0, 1), 2);
  EXPECT_EQ(grid.Neighbour(0, 1, 0), 0);
  EXPECT_EQ(grid.Neighbour(1, 1, 0), 4);  // not shown: the first shown
  grid.SetCurrent(0);
  const Rect box = grid.CellBox(0);
  // Scrolls just far enough: the box's lower edge plus padding meets the bottom of the view, which
  // is 60 high.
  EXPECT_EQ(grid.ScrollY(), box.top + box.height + CellGrid::kCellPad - 60);
  grid.SetCurrent(4);
  EXPECT_EQ(grid.ScrollY(), 0);
  grid.ScrollTo(1 << 20);
  EXPECT_EQ(grid.ScrollY(), grid.ContentHeight() - 60);
  // A click goes to the cell under it, scrolled.
  int clicked = -1;
  grid.OnCellClick = [&](int cell) { clicked = cell; };
  // CellBox is in content coordinates and UserClick in view coordinates, hence the subtraction.
  grid.UserClick(box.left + 1, box.top + 1 - grid.ScrollY());
  EXPECT_EQ(clicked, 0);
}

}  // namespace
}  // namespace ui
