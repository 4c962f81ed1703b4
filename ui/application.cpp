#include "ui/application.h"

#include <iostream>
#include <stdexcept>

namespace ui {

namespace {

std::string TextOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Erreur inconnue";
  }
}

}  // namespace

void Application::Dispatch(const std::function<void()>& handler) {
  if (!handler) return;
  try {
    handler();
  } catch (...) {
    HandleException(std::current_exception());
  }
}

void Application::HandleException(std::exception_ptr error) {
  if (!error) return;
  const std::string text = TextOf(error);
  // The error box is the last place an error can go; if even that fails the
  // event loop must not see an exception, so the text goes to stderr.
  try {
    backend_.ShowErrorBox(title_, text);
  } catch (...) {
    std::cerr << title_ << ": " << text << '\n';
  }
}

}  // namespace ui
