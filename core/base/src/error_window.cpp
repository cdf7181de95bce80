#include "base/error_window.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>

#include "platform/dialog.h"
#include "base/session_states.h"
#include "platform/owner_draw.h"
#include "platform/sync.h"
#include "platform/ui_driver.h"
#include "base/resources.h"
#include "base/window_messages.h"
#include "base/shell_state.h"
#include "base/resources.h"
#include "base/dialog_framework.h"
#include "base/window_messages.h"
#include "base/model_file_stream.h"
#include "base/text_extent.h"

namespace zor::shell {
namespace {

constexpr const char* kTemplate = "ERRMES";
constexpr int kTextControl = 3188;
constexpr int kIconControl = 3190;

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
  DialogPlace place;
};

ErrorWindow& ew() { return zor::base::session_state<ErrorWindow>(); }

// The dialog grows or shrinks to its widest line plus ten characters,
// keeping its height; the text keeps its top-left corner and the OK button
// is centred.
int widest_line(const std::string& text) {
  int widest = 0;
  for (std::string_view line : split_lines(text)) widest = std::max(widest, tabbed_text_width(line));
  return widest;
}

void fit_to_text(HWND dlg, const std::string& text) {
  const int widest = widest_line(text);
  RECT r{};
  GetWindowRect(dlg, &r);
  const int width = error_dialog_width(text);
  SetWindowPos(dlg, nullptr, 0, 0, width, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
  HWND label = GetDlgItem(dlg, kTextControl);
  RECT lr{};
  GetWindowRect(label, &lr);
  POINT tl{lr.left, lr.top};
  ScreenToClient(dlg, &tl);
  MoveWindow(label, tl.x, tl.y, widest, lr.bottom - lr.top, TRUE);
  if (HWND ok = GetDlgItem(dlg, IDOK)) {
    RECT client{}, br{};
    GetClientRect(dlg, &client);
    GetWindowRect(ok, &br);
    POINT btl{br.left, br.top};
    ScreenToClient(dlg, &btl);
    MoveWindow(ok, (client.right - (br.right - br.left)) / 2, btl.y, br.right - br.left, br.bottom - br.top, TRUE);
  }
}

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
        fit_to_text(dlg, t->text);
      }
      ew().place.restore(dlg);
      return TRUE;
    }
    case WM_DESTROY:
      ew().place.keep(dlg);
      return FALSE;
    case WM_DRAWITEM: {
      // The owner-drawn control beside the text shows the exclamation icon.
      const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (!d || d->CtlID != static_cast<UINT>(kIconControl)) return FALSE;
      DrawIcon(d->hDC, d->rcItem.left, d->rcItem.top, LoadIconA(nullptr, IDI_EXCLAMATION));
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

int error_dialog_width(const std::string& text) { return widest_line(text) + 10 * char_width(); }

bool error_window_open() {
  std::lock_guard lock(ew().mutex);
  return ew().open;
}

// The descriptor the window thread recognises in the modeless-dialog
// message: the window's own state, which no other dialog shares.
void* error_window_descriptor() { return &ew(); }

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
