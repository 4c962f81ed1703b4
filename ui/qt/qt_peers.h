#pragma once
// Peers: what keeps a Qt widget or action in step with one model control or
// menu item. Model changes reach the widget through Changed(); the user's
// actions on the widget reach the model through the backend's dispatch.
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>

#include "ui/controls.h"

namespace ui {

class QtBackend;

class ControlPeer : public Peer {
 public:
  ControlPeer(QtBackend& backend, Control& control, QWidget* widget);

  void Changed(Property what) override;
  void Focus() override;
  void Destroyed() override;

  // A form's peer also holds its window (the widget is its client area);
  // a tab sheet's peer holds the tab widget its page sits in.
  void SetWindow(QWidget* window) { window_ = window; }
  void SetTabs(QTabWidget* tabs) { tabs_ = tabs; }
  // Hooks the widget's signals to the model; then shows every property.
  void Connect();
  void SyncAll();
  // Leaves the model without touching the widget (the backend deletes it).
  void Detach();
  Control* Model() const { return control_; }

 private:
  void Apply(Property what);
  void ApplyCaption();
  void ApplyBounds();
  void ApplyFormBounds();
  void ApplyVisible();
  void ApplyItems();
  void ApplyItemIndex();
  void ApplyActivePage();
  void UpdateCanvas();
  void ConnectListBox();
  void ConnectListView();
  void ApplyListViewItems();
  void ApplyListViewSelection();
  void UserTurnsPage(int index);
  void UserSelects(int row);

  QtBackend& backend_;
  Control* control_;
  QPointer<QWidget> widget_;
  QPointer<QWidget> window_;
  QPointer<QTabWidget> tabs_;
  // Goes before the widget: the focus leaving a widget taken down must not
  // reach a form that is being destroyed.
  QPointer<QObject> focus_tracker_;
  // A list's click on the row that is already current changes no row, yet
  // it is a click the handler must see.
  bool row_changed_by_mouse_ = false;
  bool repeat_click_ = false;
};

class MenuPeer : public Peer {
 public:
  MenuPeer(QtBackend& backend, MenuItem& item, QAction* action, QMenu* menu);

  void Changed(Property what) override;
  void Destroyed() override;
  void Detach();
  void SyncAll();
  MenuItem* Model() const { return item_; }

 private:
  void Chosen();

  QtBackend& backend_;
  MenuItem* item_;
  QPointer<QAction> action_;
  QPointer<QMenu> menu_;
};

}  // namespace ui
