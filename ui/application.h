#pragma once
#include <exception>
#include <functional>
#include <string>

#include "ui/bitmap.h"
#include "ui/clipboard.h"
#include "ui/dialogs.h"

namespace ui {

class Form;
class Application;

// What a windowing backend provides to the application object.
class Backend : public Dialogs {
 public:
  // The application whose Dispatch runs the user's events; the application
  // object registers itself when it is created.
  virtual void SetApplication(Application*) {}
  // Runs the events that are waiting, then returns.
  virtual void ProcessMessages() = 0;
  // The default error box: an error that a handler did not handle.
  virtual void ShowErrorBox(const std::string& title, const std::string& text) = 0;
  // Creates whatever shows the form and its controls (peers).
  virtual void Realize(Form& form) = 0;
  // Shows a form beside the others without waiting for it (a tool window);
  // brings it to the front when it shows already. Runs its OnShow first.
  virtual void Show(Form& form) = 0;
  // Shows the main form and runs the message loop until it closes.
  virtual int Run(Form& main_form) = 0;
  virtual void Close(Form& form) = 0;
  virtual Clipboard& GetClipboard() = 0;
  // Runs `task` through the application's dispatch once the message loop
  // is idle and at least `milliseconds` have passed: work that must not
  // hold up the command that asked for it.
  virtual void CallLater(int milliseconds, std::function<void()> task) = 0;
};

class Application {
 public:
  explicit Application(Backend& backend) : backend_(backend) { backend_.SetApplication(this); }
  ~Application() { backend_.SetApplication(nullptr); }
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }
  // The program's own icon, that of its windows and desktop files, as a
  // picture whose clear pixels have the colour of its bottom-left pixel;
  // empty when none was given.
  const Bitmap& Icon() const { return icon_; }
  void SetIcon(Bitmap icon) { icon_ = std::move(icon); }
  Dialogs& GetDialogs() { return backend_; }
  Backend& GetBackend() { return backend_; }
  Clipboard& GetClipboard() { return backend_.GetClipboard(); }

  void ProcessMessages() { backend_.ProcessMessages(); }
  // Runs one event handler. An error it does not handle ends it and is
  // shown in the default error box titled with the application title; the
  // program goes on.
  void Dispatch(const std::function<void()>& handler);
  void HandleException(std::exception_ptr error);

  int Run(Form& main_form) { return backend_.Run(main_form); }

 private:
  Backend& backend_;
  std::string title_;
  Bitmap icon_;
};

}  // namespace ui
