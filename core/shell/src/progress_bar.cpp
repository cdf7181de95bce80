/*
 * Shows a progress dialog for a long computation and lets the user cancel it. InitProgressBar
 * resets the shared state and has the window opened, ProgressBar then takes the fraction done and
 * answers 1 when the computation should stop, and EndProgressBar has the window closed. Opening
 * and closing run on the main window's thread, so a mutex guards the values the threads exchange.
 */
#include "shell/progress_bar.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/dialog.h"
#include "platform/sync.h"
#include "shell/command_table.h"
#include "shell/command_thread.h"
#include "base/dialog_framework.h"
#include "shell/host_entry.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "model/session.h"

namespace zor::shell {
namespace {

constexpr int kText = 3090;
constexpr int kBar = 3089;
constexpr int kRange = 1024;
constexpr int kNotOpen = 751;

// The bar is shared by the computing command and the window thread.
struct Progress {
  std::mutex mutex;
  HWND window = nullptr;
  int message = 0;
  double shown = 0.0;
  double step = 1.0 / kRange;
  bool cancelled = false;
  DialogPlace place;
};

Progress& pb() { return zor::model::session().state<Progress>(); }

INT_PTR bar_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  Progress& p = pb();
  switch (msg) {
    case WM_INITDIALOG: {
      p.place.restore(dlg);
      int message;
      {
        std::lock_guard lock(p.mutex);
        message = p.message;
      }
      SetDlgItemTextA(dlg, kText, get_message(message));
      SendDlgItemMessageA(dlg, kBar, PBM_SETRANGE, 0, MAKELPARAM(0, kRange));
      RECT r{};
      GetWindowRect(GetDlgItem(dlg, kBar), &r);
      std::lock_guard lock(p.mutex);
      // One pixel of the bar as a fraction: a bar 200 pixels wide gives 0.005, so after 0.500
      // ProgressBar skips 0.504 but sends 0.506, as position 518.
      p.step = r.right > r.left ? 1.0 / (r.right - r.left) : 1.0 / kRange;
      return TRUE;
    }
    case WM_DESTROY:
      p.place.keep(dlg);
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDCANCEL) {
        {
          std::lock_guard lock(p.mutex);
          p.cancelled = true;
        }
        SetRetStat(kInputEsc);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

void request(int action) {
  HWND main = GethWnd();
  // Only the thread that created a window can destroy it, so other threads hand the action over
  // with SendMessageA, which returns once the main window has handled it.
  if (main && GetWindowThreadProcessId(main, nullptr) != GetCurrentThreadId())
    SendMessageA(main, kMsgProgress, static_cast<WPARAM>(action), 0);
  else
    ProgressWindowMessage(action);
}

}  // namespace
}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

void InitProgressBar(int message) {
  {
    std::lock_guard lock(pb().mutex);
    pb().message = message;
    pb().shown = 0.0;
    pb().cancelled = false;
  }
  request(0);
}

int ProgressBar(double fraction) {
  Progress& p = pb();
  HWND bar;
  {
    std::lock_guard lock(p.mutex);
    bar = p.window;
  }
  if (!bar) {
    // Without a window the answer is the same as after a cancel, so a caller that stops on 1 stops
    // here too.
    zor_error_message(kNotOpen);
    return 1;
  }
  // NaN would pass through clamp and has no defined integer conversion, so it counts as 0.
  fraction = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
  bool show = false;
  {
    std::lock_guard lock(p.mutex);
    if (fraction - p.shown > p.step) {
      p.shown = fraction;
      show = true;
    }
  }
  if (show) SendDlgItemMessageA(bar, kBar, PBM_SETPOS, static_cast<WPARAM>(std::trunc(fraction * kRange)), 0);
  // Headless, the person may press the bar's Cancel while it shows.
  take_queued_answer(bar, "ZORPBAR");
  std::lock_guard lock(p.mutex);
  return p.cancelled ? 1 : 0;
}

void EndProgressBar() { request(1); }

double GetProgressBarPos() {
  std::lock_guard lock(pb().mutex);
  return pb().shown;
}

void ProgressWindowMessage(int action) {
  Progress& p = pb();
  if (action == 0) {
    HWND old;
    {
      std::lock_guard lock(p.mutex);
      old = p.window;
    }
    if (old) return;
    // The mutex is not held here: bar_proc locks it in WM_INITDIALOG, and locking a std::mutex
    // twice on one thread can deadlock.
    HWND dlg = ZorCreateDialog(GetResInstance(), "ZORPBAR", GethWndGW(), bar_proc);
    if (dlg) ShowWindow(dlg, SW_SHOW);
    std::lock_guard lock(p.mutex);
    p.window = dlg;
  } else if (action == 1) {
    HWND dlg;
    {
      std::lock_guard lock(p.mutex);
      dlg = p.window;
      p.window = nullptr;
    }
    if (dlg) DestroyWindow(dlg);
  }
}

}  // extern "C"
