// Converting the checked APT files in a worker thread, one row at once from
// the list menu, and the engine's progress, message and string callbacks.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "manager.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "post/post.h"

namespace postzor {
namespace {

constexpr int kBarScale = 100;
// Asks the window's thread to recolour a row's program cell (wParam: row);
// the colour table belongs to that thread.
constexpr UINT kRecolourRow = WM_APP + 1;
// Asks it to show the busy state on the Run and Stop buttons (wParam: 0/1).
constexpr UINT kShowBusy = WM_APP + 2;

// Returns the path at a position of the kScriptPaths box, or an empty string when the position
// does not exist.
std::string script_path_at(HWND dialog, int position) {
  char buf[260] = {};
  const LRESULT len = SendDlgItemMessageA(dialog, kScriptPaths, CB_GETLBTEXTLEN, static_cast<WPARAM>(position), 0);
  // CB_GETLBTEXT takes no buffer size, so the length has to be checked before the text is fetched.
  // A path of 259 characters still fits with its terminator; one of 260 is refused.
  if (len < 0 || len >= static_cast<LRESULT>(sizeof buf)) return {};
  SendDlgItemMessageA(dialog, kScriptPaths, CB_GETLBTEXT, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(buf));
  return buf;
}

// Does nothing while no dialog is set, so the engine callbacks can use it without a window.
void set_bar(int id, int position) {
  if (HWND d = manager().dialog) SendDlgItemMessageA(d, id, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void end_of_run(HWND dialog) {
  SetDlgItemTextA(dialog, kStatusField, "");
  set_bar(kFileBar, 0);
  set_bar(kTotalBar, 0);
}

// The worker reads the choices once, then walks the rows in list order. It never tests for Stop
// itself: Stop clears the pane's busy flag, and ConvertOneFile then refuses each remaining row.
DWORD batch_thread() {
  Manager& m = manager();
  HWND dialog = m.dialog;
  AptFilePane& pane = m.pane;
  const LRESULT group = SendDlgItemMessageA(dialog, kGroupChoice, CB_GETCURSEL, 0, 0);
  const LRESULT script = SendDlgItemMessageA(dialog, kScriptChoice, CB_GETCURSEL, 0, 0);
  const int rows = pane.itemCount();
  // Nothing has been shown as busy yet at this point, so clearing the flag set by StartBatch is
  // enough to allow another run.
  if (pane.countMarked() == 0 || group == CB_ERR || script == CB_ERR) {
    pane.SetBusy(false);
    return 0;
  }
  // SendMessageA returns only after the window's thread has handled the message, so that thread
  // has to keep serving messages while the worker runs.
  SendMessageA(dialog, kShowBusy, 1, 0);
  const std::string path = script_path_at(dialog, static_cast<int>(script));
  // A row's mark is read when the loop reaches it, not when the batch starts.
  for (int row = 0; row < rows; ++row)
    if (pane.isMarked(row)) ConvertOneFile(row, path, kStatusField);
  end_of_run(dialog);
  pane.SetBusy(false);
  SendMessageA(dialog, kShowBusy, 0, 0);
  return 0;
}

// lp carries a pair: first is the prompt, second the caller's answer buffer. The pointer is parked
// in DWLP_USER because later messages do not bring it again.
INT_PTR edit_string_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* text = reinterpret_cast<std::pair<const char*, char*>*>(GetWindowLongPtrA(dlg, DWLP_USER));
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrA(dlg, DWLP_USER, lp);
    text = reinterpret_cast<std::pair<const char*, char*>*>(lp);
    SetDlgItemTextA(dlg, 1004, text->first);
    SetDlgItemTextA(dlg, 1003, text->second);
    return TRUE;
  }
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    // The 256 must match the size of the buffer in OnPostEditString. On Cancel the buffer is left
    // alone.
    if (LOWORD(wp) == IDOK) GetDlgItemTextA(dlg, 1003, text->second, 256);
    EndDialog(dlg, LOWORD(wp) == IDOK ? 1 : 0);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

// Messages the batch sends to the window's thread.
bool HandleBatchMessage(HWND dialog, UINT msg, WPARAM wp) {
  if (msg == kRecolourRow) {
    manager().pane.RecolourProgramCell(static_cast<int>(wp));
    return true;
  }
  if (msg == kShowBusy) {
    manager().pane.SetBusy(wp != 0, kRunButton, kStopButton);
    if (!wp) manager().pane.UpdateRunButton();
    (void)dialog;
    return true;
  }
  return false;
}

BarPositions AdvanceProgress(BatchProgress* p, double fraction, int checked_rows) {
  // StartBatch only raises the request; the first progress call of the run answers it. The row
  // count is then fixed, so marks changed later do not alter each file's share.
  if (p->reset_request) {
    p->file_count = checked_rows;
    p->base = 0;
    p->reset_request = false;
  }
  BarPositions out;
  if (fraction > 0.96) {
    out.file = kBarScale;
    p->last_file = 0;
    // Taking the last total instead of adding a share lets several calls above 0.96 for the same
    // file leave base unchanged.
    p->base = p->last_total;
    return out;
  }
  // With no row checked at the reset the run is a single row: it is the whole run.
  const int files = p->file_count > 0 ? p->file_count : 1;
  const int file = static_cast<int>(kBarScale * fraction);
  const int total = p->base + static_cast<int>(kBarScale * fraction / files);
  if (file != p->last_file) out.file = file;
  if (total != p->last_total) out.total = total;
  p->last_file = file;
  p->last_total = total;
  return out;
}

// The marked rows are counted on each call, but AdvanceProgress uses the count only when a reset
// is pending. A position of -1 leaves its bar untouched.
int OnPostProgress(double fraction) {
  Manager& m = manager();
  const BarPositions pos = AdvanceProgress(&m.progress, fraction, m.pane.countMarked());
  if (pos.file >= 0) set_bar(kFileBar, pos.file);
  if (pos.total >= 0) set_bar(kTotalBar, pos.total);
  return 1;
}

// The sign of code does not affect the text: 15 and -15 both load string 20015. It decides only
// whether the bars go back to zero, which happens for zero and positive codes.
int OnPostMessage(const char* prefix, int code, va_list args) {
  std::string text;
  if (prefix) {
    text = std::string(prefix).substr(0, 258);
    text += "\r";
  }
  const std::string format = LoadResText(20000 + (code < 0 ? -code : code));
  char formatted[260] = {};
  va_list copy;
  // Formatting consumes a va_list, so it works on a copy and the caller's list stays usable.
  va_copy(copy, args);
  std::vsnprintf(formatted, sizeof formatted, format.c_str(), copy);
  va_end(copy);
  text += formatted;
  MessageBoxA(manager().dialog, text.c_str(), "error", MB_OK | MB_ICONWARNING);
  if (code >= 0) {
    set_bar(kFileBar, 0);
    set_bar(kTotalBar, 0);
  }
  return 1;
}

int OnPostEditString(const char* prompt, char* answer) {
  char buffer[256] = {};
  std::string copied = prompt ? std::string(prompt).substr(0, 519) : std::string();
  // The pair points into two locals. They outlive its use because DialogBoxParamA returns only
  // when the dialog has closed.
  std::pair<const char*, char*> texts{copied.c_str(), buffer};
  const INT_PTR r = DialogBoxParamA(plat::res::instance("zorres"), "EDITSTR_BOX", manager().dialog, edit_string_proc,
                                    reinterpret_cast<LPARAM>(&texts));
  // A dialog that could not be shown is a cancel: the engine never goes on
  // with an answer nobody gave.
  if (r != 1) return 0;
  // The answer buffer must hold 256 bytes. It is written only after OK, so a cancel leaves the
  // engine's text as it was.
  std::snprintf(answer, 256, "%s", buffer);
  return 1;
}

void StartBatch() {
  Manager& m = manager();
  // One batch at a time; the entries stay as they are while it runs.
  if (m.pane.busy()) return;
  if (m.batch) {
    WaitForSingleObject(m.batch, INFINITE);
    CloseHandle(m.batch);
    m.batch = nullptr;
  }
  // Both flags must be set before the thread starts: the first progress call needs the reset, and
  // ConvertOneFile refuses every row while the pane is not busy.
  m.progress.reset_request = true;
  m.pane.SetBusy(true);
  // The worker does not close its own handle. It stays in m.batch after the run until the next
  // StartBatch or WaitForBatch closes it.
  m.batch = plat::start_thread(batch_thread);
}

void WaitForBatch() {
  Manager& m = manager();
  if (!m.batch) return;
  // The worker's SendMessageA calls finish only when this thread retrieves messages. Waiting in
  // slices of 20 ms and emptying the queue between them keeps both threads from blocking each
  // other.
  while (WaitForSingleObject(m.batch, 20) == WAIT_TIMEOUT) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  CloseHandle(m.batch);
  m.batch = nullptr;
}

// Serves the batch and the single-row command; both must have set the pane busy first. True means
// the conversion was run, whatever the converter returned.
bool ConvertOneFile(int row, const std::string& script, int status_id) {
  Manager& m = manager();
  AptFilePane& pane = m.pane;
  const std::string apt = pane.AptPath(row);
  const std::string program = pane.ProgramPath(row);
  const bool named = row >= 0 && row < static_cast<int>(pane.entries().size()) && !pane.entries()[row].program_name.empty();
  if (!pane.busy() || apt.empty() || program.empty() || !named || !status_id || !pane.window() || !m.dialog) return false;
  // The hot item marks the row in work: customDraw leaves its text in the default colour until -1
  // is set below.
  SendMessageA(pane.window(), LVM_SETHOTITEM, static_cast<WPARAM>(row), 0);
  SetDlgItemTextA(m.dialog, status_id, apt.c_str());
  // A function placed in m.convert takes the place of the engine's Post.
  const auto convert = m.convert ? m.convert : Post;
  convert(plat::resolve_path(apt).c_str(), plat::resolve_path(program).c_str(), plat::resolve_path(script).c_str());
  SendMessageA(pane.window(), LVM_SETHOTITEM, static_cast<WPARAM>(-1), 0);
  SendMessageA(m.dialog, kRecolourRow, static_cast<WPARAM>(row), 0);
  return true;
}

// Runs on the caller's thread, without a worker. It sets the busy flag itself because
// ConvertOneFile demands it.
bool ConvertSingleFile(int row) {
  Manager& m = manager();
  const LRESULT script = SendDlgItemMessageA(m.dialog, kScriptChoice, CB_GETCURSEL, 0, 0);
  if (script == CB_ERR || m.pane.busy()) return false;
  const std::string path = script_path_at(m.dialog, static_cast<int>(script));
  m.pane.SetBusy(true, kRunButton, kStopButton);
  const bool done = ConvertOneFile(row, path, kStatusField);
  if (done) {
    set_bar(kTotalBar, kBarScale);
    // Keeps the full bar visible for half a second before end_of_run clears it.
    Sleep(500);
  }
  m.pane.SetBusy(false, kRunButton, kStopButton);
  m.pane.UpdateRunButton();
  end_of_run(m.dialog);
  return done;
}

}  // namespace postzor
