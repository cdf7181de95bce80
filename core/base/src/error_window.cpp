#include "base/error_window.h"

#include <atomic>
#include <mutex>
#include <string>

#include "platform/dialog.h"
#include "platform/sync.h"
#include "platform/ui_driver.h"
#include "base/resources.h"
#include "base/window_messages.h"
#include "base/shell_state.h"

namespace zor::shell {
namespace {

constexpr const char* kTemplate = "ERRMES";
constexpr int kTextControl = 3188;

struct Texts {
  std::string text;
  std::string caption;
};

// The modeless error window: text and caption are copied, so the caller's
// buffers may change at once. Only the window thread creates and destroys it.
struct ErrorWindow {
  std::mutex mutex;
  bool open = false;
  HWND window = nullptr;
  Texts texts;
};

ErrorWindow& ew() {
  static ErrorWindow w;
  return w;
}

// The descriptor the window thread recognises in the modeless-dialog message.
int g_descriptor = 0;

void note(const Texts& t, const char* how) {
  plat::ui::record({plat::ui::ShownKind::Dialog, t.caption, t.text, std::string(kTemplate) + " " + how});
}

INT_PTR CALLBACK_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp, bool modal) {
  switch (msg) {
    case WM_INITDIALOG: {
      const auto* t = reinterpret_cast<const Texts*>(lp);
      if (t) {
        SetWindowTextA(dlg, t->caption.c_str());
        SetDlgItemTextA(dlg, kTextControl, t->text.c_str());
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        if (modal)
          EndDialog(dlg, LOWORD(wp));
        else
          CloseErrorWindow();
        return TRUE;
      }
      break;
  }
  return FALSE;
}

INT_PTR modal_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) { return CALLBACK_proc(dlg, msg, wp, lp, true); }
INT_PTR modeless_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) { return CALLBACK_proc(dlg, msg, wp, lp, false); }

bool on_window_thread(HWND main) { return GetWindowThreadProcessId(main, nullptr) == GetCurrentThreadId(); }

}  // namespace

bool error_window_open() {
  std::lock_guard lock(ew().mutex);
  return ew().open;
}

void* error_window_descriptor() { return &g_descriptor; }

void error_window_message(int action) {
  ErrorWindow& w = ew();
  if (action == 0) {
    Texts t;
    {
      std::lock_guard lock(w.mutex);
      // Closed again before the window thread came to it.
      if (!w.open || w.window) return;
      t = w.texts;
    }
    HWND dlg = CreateDialogParamA(GetResInstance(), kTemplate, GethWnd(), modeless_proc, reinterpret_cast<LPARAM>(&t));
    if (dlg) SetWindowPos(dlg, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    std::lock_guard lock(w.mutex);
    w.window = dlg;
  } else {
    HWND dlg;
    {
      std::lock_guard lock(w.mutex);
      dlg = w.window;
      w.window = nullptr;
    }
    if (dlg && IsWindow(dlg)) DestroyWindow(dlg);
  }
}

HWND error_window_handle() {
  std::lock_guard lock(ew().mutex);
  return ew().window;
}

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

void ShowErrorDialog(HWND owner, const char* text, const char* caption) {
  Texts t{text ? text : "", caption ? caption : ""};
  note(t, "modal");
  // The dialog only informs: with no queued answer it is closed with OK.
  if (DialogBoxParamA(GetResInstance(), kTemplate, owner, modal_proc, reinterpret_cast<LPARAM>(&t)) == -1)
    plat::ui::take_dialog(kTemplate, IDOK);
}

void ShowErrorWindow(const char* text, const char* caption) {
  CloseErrorWindow();
  ErrorWindow& w = ew();
  Texts t{text ? text : "", caption ? caption : ""};
  {
    std::lock_guard lock(w.mutex);
    w.texts = t;
    w.open = true;
  }
  note(t, "modeless");
  // Posted, not sent: the caller may hold the display lock, which the
  // window thread may be waiting for.
  if (HWND main = GethWnd()) PostMessageA(main, kMsgModeless, 0, reinterpret_cast<LPARAM>(error_window_descriptor()));
}

void CloseErrorWindow() {
  {
    std::lock_guard lock(ew().mutex);
    if (!ew().open) return;
    ew().open = false;
  }
  HWND main = GethWnd();
  if (!main) return;
  // The window thread closes it, at once when it is the caller.
  if (on_window_thread(main))
    error_window_message(1);
  else
    PostMessageA(main, kMsgModeless, 1, reinterpret_cast<LPARAM>(error_window_descriptor()));
}

}  // extern "C"
