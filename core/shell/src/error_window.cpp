#include "shell/error_window.h"

#include <mutex>
#include <string>

#include "platform/ui_driver.h"

namespace zor::shell {
namespace {

constexpr const char* kTemplate = "ERRMES";

// The modeless error window: text and caption are copied, so the caller's
// buffers may change at once.
struct ErrorWindow {
  std::mutex mutex;
  bool open = false;
  std::string text;
  std::string caption;
};

ErrorWindow& window() {
  static ErrorWindow w;
  return w;
}

void show(const char* text, const char* caption, const char* how) {
  plat::ui::record({plat::ui::ShownKind::Dialog, caption ? caption : "", text ? text : "", std::string(kTemplate) + " " + how});
}

}  // namespace

bool error_window_open() {
  std::lock_guard lock(window().mutex);
  return window().open;
}

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

void ShowErrorDialog(HWND owner, const char* text, const char* caption) {
  show(text, caption, "modal");
  // The dialog only informs: with no queued answer it is closed with OK.
  plat::ui::take_dialog(kTemplate, 1);
}

void ShowErrorWindow(const char* text, const char* caption) {
  CloseErrorWindow();
  ErrorWindow& w = window();
  {
    std::lock_guard lock(w.mutex);
    w.text = text ? text : "";
    w.caption = caption ? caption : "";
    w.open = true;
  }
  show(text, caption, "modeless");
}

void CloseErrorWindow() {
  std::lock_guard lock(window().mutex);
  window().open = false;
}

}  // extern "C"
