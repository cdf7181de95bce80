/*
 * Shows a speed slider and a play/pause button, and passes the user's actions to the playing
 * command through a single mutex-guarded request. The dialog procedure writes the speed, the
 * paused flag and the request; DinPathGetParams polls and clears the request. Polling gives 0
 * before InitDinPathDialog and after EndDinPathDialog.
 */
#include "shell/playback_panel.h"

#include <cmath>
#include <mutex>

#include "base/resources.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "shell/command_thread.h"
#include "base/dialog_framework.h"
#include "shell/dialog_utils.h"
#include "model/session.h"

namespace zor::shell {
namespace {

constexpr int kTrackbar = 3382;
constexpr int kPlayPause = 3380;
constexpr int kRequestSpeed = 1, kRequestPause = 2, kRequestPlay = 3;

INT_PTR panel_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

// Shared by the window thread's panel and the playing command.
struct Playback {
  std::mutex mutex;
  bool open = false;
  double speed = 0.5;
  bool paused = false;
  // One slot, not a queue: pausing and resuming between two polls leaves only kRequestPlay to be
  // seen.
  int request = 0;
  DialogPlace place;
  ModelessDialog dialog{"DINPATH", nullptr, -1, panel_proc, nullptr};
};

Playback& P() { return zor::model::session().state<Playback>(); }

// The play and pause button shows its state by picture and by name.
void show_state(HWND dlg, bool playing) {
  SetDlgItemTextA(dlg, kPlayPause, playing ? "Пауза" : "Продолжить");
  HBITMAP picture = LoadBitmapA(GetResInstance(), playing ? "DP_PAUSE" : "DP_PLAY");
  // BM_SETIMAGE returns the picture it replaces; without deleting it, one bitmap would leak per
  // toggle.
  auto old = reinterpret_cast<HBITMAP>(SendDlgItemMessageA(dlg, kPlayPause, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture)));
  if (old) DeleteObject(old);
}

void toggle(HWND dlg) {
  Playback& p = P();
  bool playing;
  {
    // The lock ends before the window is touched or the command is woken, so neither happens with
    // the mutex held.
    std::lock_guard lock(p.mutex);
    p.paused = !p.paused;
    p.request = p.paused ? kRequestPause : kRequestPlay;
    playing = !p.paused;
  }
  if (dlg) show_state(dlg, playing);
  // The command waits while paused: going on wakes it.
  if (playing) hand_dialog_status(kInputPoint);
}

INT_PTR panel_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  Playback& p = P();
  switch (msg) {
    case WM_INITDIALOG: {
      p.place.restore(dlg, FirstPlace::LowerRight);
      double speed;
      {
        std::lock_guard lock(p.mutex);
        speed = p.speed;
        // Each new window starts as playing, even if the last one was left paused.
        p.paused = false;
      }
      SetTrackbarFraction(dlg, kTrackbar, speed, 0);
      show_state(dlg, true);
      return TRUE;
    }
    case WM_DESTROY:
      p.place.keep(dlg);
      // Setting a null picture hands back the current one, which can then be deleted.
      if (auto picture = reinterpret_cast<HBITMAP>(SendDlgItemMessageA(dlg, kPlayPause, BM_SETIMAGE, IMAGE_BITMAP, 0)))
        DeleteObject(picture);
      return FALSE;
    case WM_HSCROLL: {
      const double speed = GetTrackbarFraction(dlg, kTrackbar, 0);
      std::lock_guard lock(p.mutex);
      p.speed = speed;
      // A waiting pause or play is not overwritten. The new speed still arrives, since
      // DinPathGetParams delivers the speed with whatever request is pending.
      if (p.request == 0) p.request = kRequestSpeed;
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == kPlayPause) {
        toggle(dlg);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        hand_dialog_status(kInputEsc);
        return TRUE;
      }
      break;
  }
  return FALSE;
}


}  // namespace
}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

void InitDinPathDialog(double speed) {
  Playback& p = P();
  {
    std::lock_guard lock(p.mutex);
    // Clamped to the slider's 0 to 1, so 1.7 becomes 1.0 and NaN becomes 0.0.
    p.speed = std::isnan(speed) || speed < 0 ? 0.0 : speed > 1 ? 1.0 : speed;
    p.request = 0;
    p.open = true;
  }
  modeless_request(0, &p.dialog);
  take_queued_answer(p.dialog.window, "DINPATH");
}

int DinPathGetParams(double* speed) {
  Playback& p = P();
  std::lock_guard lock(p.mutex);
  if (!p.open) return 0;
  const int r = p.request;
  // With no request pending the caller's speed is left alone.
  if (r != 0 && speed) *speed = p.speed;
  p.request = 0;
  return r;
}

void DinPathContinuePlay() { toggle(P().dialog.window); }

void EndDinPathDialog() {
  modeless_request(1, &P().dialog);
  std::lock_guard lock(P().mutex);
  P().open = false;
}

}  // extern "C"
