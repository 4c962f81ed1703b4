#pragma once
// The backend that shows our forms with Qt Widgets. A QApplication must exist
// before it is created and while it lives.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/application.h"
#include "ui/controls.h"
#include "ui/qt/qt_clipboard.h"
#include "ui/settings.h"

class QDialog;
class QIcon;
class QFileDialog;
class QMenuBar;
class QMessageBox;
class QMenu;
class QWidget;

namespace ui {

class ControlPeer;
class MenuPeer;

class QtBackend : public Backend {
 public:
  QtBackend();
  ~QtBackend() override;
  QtBackend(const QtBackend&) = delete;
  QtBackend& operator=(const QtBackend&) = delete;

  // The application whose Dispatch runs the user's events (and whose title
  // the message boxes carry); set by the application object itself.
  void SetApplication(Application* app) override { app_ = app; }

  // Backend
  std::optional<std::string> OpenFile(const FileDialogOptions& options) override;
  std::optional<FileChoice> ChooseFile(const FileDialogOptions& options) override;
  std::optional<Colour> ChooseColour(Colour initial, bool full_open) override;
  // ui/qt/qt_entry_editor.cpp
  std::optional<std::uint32_t> EditEntry(const EntryEditorRequest& request) override;
  // ui/qt/qt_colour_adjust.cpp
  std::optional<ColourAdjustValues> AdjustColours(const ColourAdjustRequest& request) override;
  MsgAnswer Message(MsgKind kind, const std::string& text, MsgButtons buttons) override;
  // ui/qt/qt_recovery_list.cpp
  std::vector<MsgAnswer> AskRecoveries(const std::string& text, const std::vector<RecoveryRow>& rows) override;
  int ShowModal(Form& form) override;
  void Show(Form& form) override;
  void ProcessMessages() override;
  void ShowErrorBox(const std::string& title, const std::string& text) override;
  // Creates the widgets of every control that has none yet; calling it again
  // after controls were added builds only the new ones.
  void Realize(Form& form) override;
  int Run(Form& main_form) override;
  void Close(Form& form) override;
  QtClipboard& GetClipboard() override { return clipboard_; }
  void CallLater(int milliseconds, std::function<void()> task) override;
  // Keeps the place and size of every window shown beside the main one in
  // `settings` (none: nothing is kept), and gives them back when the window
  // shows again in a later run.
  void KeepWindowPlaces(Settings* settings) { window_places_ = settings; }
  // Keeps the place of the window of `form` now.
  void SaveWindowPlace(const Form& form);

  // The widget that shows a control (a form's client area for a form), and
  // a form's window; nullptr when not realised. A control on a page of tabs
  // that has not shown yet is built first.
  QWidget* WidgetOf(const Control& control) const;
  QWidget* WindowOf(const Form& form) const;
  bool SaveScreenshot(const Form& form, const std::string& png_path);
  // The icon drawn side x side over `background`, with its clear pixels in
  // kIconKey: what an image control shows as the program's icon.
  static Bitmap IconBitmap(const QIcon& icon, int side, Colour background);
  static constexpr Colour kIconKey = 0xFF00FF;

  // Shows the texts of message boxes and error boxes, the titles of file
  // dialogs and the captions of their filters in English
  // (ui/message_text.h); by default they show as the program wrote them.
  // The captions of controls follow the installed QTranslator.
  void SetEnglishTexts(bool english) { english_texts_ = english; }

  // When set, these replace the modal boxes (tests, where a modal box would
  // wait for a user who never comes).
  std::function<void(const std::string& title, const std::string& text)> error_box_hook;
  std::function<MsgAnswer(MsgKind, const std::string& text, MsgButtons)> message_hook;
  std::function<std::vector<MsgAnswer>(const std::string& text, const std::vector<RecoveryRow>&)> recovery_list_hook;
  std::function<std::optional<FileChoice>(const FileDialogOptions&)> file_dialog_hook;
  std::function<std::optional<Colour>(Colour initial)> colour_dialog_hook;

  // The open dialog that OpenFile shows, ready to run, its texts in the
  // language chosen.
  std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogOptions& options, QWidget* parent = nullptr);
  // "caption|*.a;*.b|..." as Qt name filters "caption (*.a *.A *.b *.B)".
  static QStringList NameFilters(const std::string& filter);

  // For the peers: runs a user's event through the application and ends a
  // modal form whose result was set by it.
  void DispatchEvent(const std::function<void()>& handler);
  void Forget(const Control& control);
  // The form whose window this is; nullptr for none.
  Form* FormOfWindow(const QWidget* window) const;

 private:
  MsgAnswer AskRecoverDiscardLater(QMessageBox& box);
  // A text of a box or a dialog as it is shown: in English when asked.
  std::string Shown(const std::string& text) const;
  QWidget* BuildWindow(Form& form, bool dialog);
  QMenuBar* BuildMenuBar(MenuItem& root, QWidget* window);
  void BuildMenuItems(MenuItem& parent, QMenu& menu);
  void BuildChildren(Control& control, QWidget* container);
  void BuildControl(Control& control, QWidget* container);
  // A page of tabs other than the one shown is built without its controls:
  // they are built when the page first shows, or when a widget of them is
  // asked for. The window then shows sooner.
  bool BuildsLater(const Control& control) const;
  void BuildPageOfWidget(const QWidget* page);
  void BuildPagesAbove(const Control& control);
  void Unrealize(Form& form);
  void Place(const Form& form, QWidget* window);
  // A window shown for the first time beside the others: where it was last
  // time, else beside them, whole on the screen.
  void PlaceBesideOthers(const Form& form, QWidget* window);
  void EndModalIfDone();

  Application* app_ = nullptr;
  std::vector<std::unique_ptr<ControlPeer>> control_peers_;
  std::vector<std::unique_ptr<MenuPeer>> menu_peers_;
  std::map<const Control*, QPointer<QWidget>> widgets_;
  std::map<const Form*, QPointer<QWidget>> windows_;
  std::map<const Control*, Control*> unbuilt_pages_;  // pages whose controls wait (see BuildsLater)
  std::vector<Form*> modal_forms_;
  QString last_folder_;
  Settings* window_places_ = nullptr;
  bool english_texts_ = false;
  QtClipboard clipboard_;
  std::unique_ptr<QObject> key_filter_;
  std::unique_ptr<QObject> focus_after_boxes_;
  // The owner of CallLater's timers: none fires once the backend is gone.
  QObject timers_;
};

}  // namespace ui
