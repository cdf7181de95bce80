/*
 * Runs one transfer behind a modeless dialog and reports how it ended. A single loop polls the
 * sender, shows a changed percentage and then serves the window's messages, so a press of Stop
 * reaches the sender with a later poll. When the dialog cannot be created the transfer still runs,
 * with progress and result on the standard output.
 */
#include "dncrun/progress_window.h"

#include <cstdio>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "zvcnccom/port_devices.h"

namespace dncrun {
namespace {

constexpr const char* kLibrary = "dncrun";
constexpr int kFileText = 100;
constexpr int kProgressBar = 101;
constexpr int kBytesText = 102;
enum Text { kSending = 1, kBytes = 2, kSent = 3, kNotSent = 4, kStoppedText = 5, kPortFailure = 6, kCaption = 7 };

std::string text(int id) { return plat::get_message(id, kLibrary); }

// The looked-up message is the printf format, so its placeholders must match args in order and
// type. Text beyond 599 bytes is cut.
template <class... Args>
std::string format(int id, Args... args) {
  char buf[600];
  std::snprintf(buf, sizeof buf, text(id).c_str(), args...);
  return buf;
}

INT_PTR progress_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL) {
    // The pointer is stored only after the dialog has been created, so it can still be null here.
    // Stopping is a request: the window stays open until the sender has ended.
    auto* transfer = reinterpret_cast<Transfer*>(GetWindowLongPtrA(dlg, DWLP_USER));
    if (transfer) transfer->request_stop();
    EnableWindow(GetDlgItem(dlg, IDCANCEL), FALSE);
    return TRUE;
  }
  return FALSE;
}

// Messages for the window (the Stop button among them) while the sender runs.
void pump(HWND dlg) {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    // A message the dialog has handled must not be dispatched a second time.
    if (!IsDialogMessageA(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
}

}  // namespace

Outcome RunTransferWindow(int port, const std::string& nc_path) {
  const std::string port_text = zvcnc::port_name(port);
  Transfer transfer(port, nc_path);
  HWND dlg = CreateDialogParamA(plat::res::instance(kLibrary), "DNCPROGRESS", nullptr, progress_proc, 0);
  if (dlg) {
    SetWindowLongPtrA(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(&transfer));
    SetDlgItemTextA(dlg, kFileText, format(kSending, nc_path.c_str(), port_text.c_str()).c_str());
    SendDlgItemMessageA(dlg, kProgressBar, PBM_SETRANGE32, 0, 100);
  }
  std::string error;
  Outcome outcome = Outcome::kNotStarted;
  if (transfer.start(&error)) {
    int shown = -1;
    for (;;) {
      // The wait of up to 50 ms paces the loop and bounds how long window messages lie unserved
      // here.
      const bool running = transfer.poll(50);
      if (transfer.percent() != shown && transfer.percent() >= 0) {
        shown = transfer.percent();
        std::printf("%d %%\n", shown);
        std::fflush(stdout);
        if (dlg) {
          SendDlgItemMessageA(dlg, kProgressBar, PBM_SETPOS, static_cast<WPARAM>(shown), 0);
          SetDlgItemTextA(dlg, kBytesText, format(kBytes, transfer.bytes(), shown).c_str());
        }
      }
      if (dlg) pump(dlg);
      // Tested after the update, so the progress read by the last poll is still shown.
      if (!running) break;
    }
    outcome = transfer.finish();
  }
  // The dialog holds a raw pointer to transfer and so must go before it.
  if (dlg) DestroyWindow(dlg);

  std::string result;
  switch (outcome) {
    case Outcome::kSent: result = format(kSent, nc_path.c_str(), port_text.c_str()); break;
    case Outcome::kStopped: result = format(kStoppedText, nc_path.c_str()); break;
    case Outcome::kFailed: result = format(kNotSent, nc_path.c_str(), port_text.c_str()); break;
    case Outcome::kNotStarted: result = format(kPortFailure, port_text.c_str(), error.c_str()); break;
  }
  std::printf("%s\n", result.c_str());
  std::fflush(stdout);
  MessageBoxA(nullptr, result.c_str(), text(kCaption).c_str(),
              MB_OK | (outcome == Outcome::kSent ? MB_ICONINFORMATION : MB_ICONWARNING));
  return outcome;
}

}  // namespace dncrun
