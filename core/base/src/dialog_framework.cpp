/*
 * Opens, places, tracks and answers the core's dialogs. A modeless dialog goes from
 * modeless_request, which crosses to the main window's thread when the caller runs on another, to
 * create_modeless or destroy_modeless, which keep its descriptor in a slot table. Dialog
 * procedures place their windows through DialogPlace, whose restore and keep push and pop the
 * stack of open dialogs; MouseAnswerTopDialog posts to the top of that stack. A button's status
 * goes through hand_dialog_status to the waiting command, or is picked up by wait_dialog_answer or
 * take_handed_status.
 */
#include "base/dialog_framework.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "base/session_states.h"
#include "platform/sync.h"
#include "platform/ui_driver.h"
#include "base/resources.h"
#include "base/command_queries.h"
#include "base/window_messages.h"
#include "base/model_file_stream.h"
#include "base/input_wait.h"
#include "base/messages.h"
#include "base/shell_state.h"

namespace zor::shell {
namespace {

constexpr int kStackSize = 16;
constexpr int kOutOfMemory = 201;
constexpr size_t kNameLimit = 255;

// Module state of the dialog framework. The stack and the positions are
// touched by dialog procedures; a modal dialog runs in its command thread
// while the window thread may place a modeless one, so they are locked.
struct Framework {
  // Guards stack, top and names; the atomics below are used without it.
  std::mutex mutex;
  HWND stack[kStackSize] = {};
  int top = -1;
  std::atomic<int> mouse_answers{1};
  std::map<HWND, std::string> names;
  std::vector<ModelessDialog*> table;  // touched by the window thread only
  std::atomic<int> handed{0};
  std::atomic<bool> handed_set{false};
};

Framework& fw() { return zor::base::session_state<Framework>(); }

bool on_window_thread(HWND main) { return GetWindowThreadProcessId(main, nullptr) == GetCurrentThreadId(); }

void window_size(HWND w, int* width, int* height) {
  RECT r{};
  GetWindowRect(w, &r);
  *width = r.right - r.left;
  *height = r.bottom - r.top;
}

// Screen point of the graphic window's bottom edge at client x of the main window.
POINT main_client_point(int client_x) {
  int gx = 0, gy = 0, gw = 0, gh = 0;
  GetGWRect(&gx, &gy, &gw, &gh);
  // The graphic rectangle is in client coordinates of the main window, so gy + gh is its bottom
  // edge there; without a main window the point stays unconverted.
  POINT p{client_x, gy + gh};
  if (HWND main = GethWnd()) ClientToScreen(main, &p);
  return p;
}

void create_modeless(ModelessDialog* d) {
  Framework& f = fw();
  // An open dialog is left as it is, so a repeated request makes no second window and takes no
  // second slot.
  if (d->window) return;
  d->window = ZorCreateDialog(d->instance ? d->instance : GetResInstance(), d->name, GethWndGW(), d->proc);
  if (!d->window) return;
  // The first freed slot is reused before the table grows: {A, null, C} gives slot 1, {A, B} grows
  // and gives slot 2. Entries never move, so a slot number stays valid while its dialog is open.
  int slot = -1;
  for (size_t i = 0; i < f.table.size(); ++i)
    if (!f.table[i]) {
      slot = static_cast<int>(i);
      break;
    }
  if (slot < 0) {
    try {
      f.table.push_back(nullptr);
    } catch (const std::bad_alloc&) {
      zor_error_message(kOutOfMemory);
      DestroyWindow(d->window);
      d->window = nullptr;
      return;
    }
    slot = static_cast<int>(f.table.size()) - 1;
  }
  f.table[static_cast<size_t>(slot)] = d;
  d->slot = slot;
  ShowWindow(d->window, SW_SHOW);
  if (d->notify) d->notify(0);
}

void destroy_modeless(ModelessDialog* d) {
  Framework& f = fw();
  // Slot -1 marks a dialog that is not open, so closing it again does nothing; InitCommentDialog
  // relies on this when it closes before opening.
  if (d->slot < 0 || d->slot >= static_cast<int>(f.table.size())) return;
  // Notified while the window still exists, so the callback can still read its controls.
  if (d->notify) d->notify(1);
  f.table[static_cast<size_t>(d->slot)] = nullptr;
  if (d->window) DestroyWindow(d->window);
  d->window = nullptr;
  d->slot = -1;
}

}  // namespace

void DialogPlace::restore(HWND dialog, FirstPlace first) {
  if (x == -1 && first != FirstPlace::Centred) {
    if (first == FirstPlace::LowerRight)
      DefaultDialogOrigin(dialog, &x, &y);
    else
      GetBottomLeftPos(dialog, &x, &y);
    SetDialogOrigin(dialog, x, y, 0);
    return;
  }
  // A centred dialog leaves x and y at -1 here; they get real values when keep runs on closing.
  SetDialogOrigin(dialog, x, y, x == -1 ? 1 : 0);
}

void DialogPlace::keep(HWND dialog) { GetDialogOrigin(dialog, &x, &y); }

// SendMessageA returns only after the window thread has handled the message, so the caller can
// read dialog->window straight afterwards, null if creation failed.
void modeless_request(int action, ModelessDialog* dialog) {
  HWND main = GethWnd();
  if (main && !on_window_thread(main))
    SendMessageA(main, kMsgModeless, static_cast<WPARAM>(action), reinterpret_cast<LPARAM>(dialog));
  else
    ModelessDialogMessage(action, dialog);
}

bool modeless_takes_message(MSG* msg) {
  for (ModelessDialog* d : fw().table)
    if (d && d->window && IsDialogMessageA(d->window, msg)) return true;
  return false;
}

// Freed slots are counted too, so a loop over the slots must expect null from modeless_slot.
int modeless_slots() { return static_cast<int>(fw().table.size()); }
ModelessDialog* modeless_slot(int slot) {
  return slot >= 0 && slot < modeless_slots() ? fw().table[static_cast<size_t>(slot)] : nullptr;
}

HWND modeless_window(const char* name) {
  for (ModelessDialog* d : fw().table)
    if (d && d->window && name && std::strcmp(d->name, name) == 0) return d->window;
  return nullptr;
}

HWND open_dialog_at(int index) {
  std::lock_guard lock(fw().mutex);
  return index >= 0 && index < kStackSize ? fw().stack[index] : nullptr;
}

int open_dialog_top() {
  std::lock_guard lock(fw().mutex);
  return fw().top;
}

void reset_open_dialogs() {
  std::lock_guard lock(fw().mutex);
  for (HWND& h : fw().stack) h = nullptr;
  fw().top = -1;
}

void hand_dialog_status(int status) {
  // The value is stored before the flag, so a thread that sees the flag set also finds the status.
  fw().handed = status;
  fw().handed_set = true;
  SetRetStat(status);
}

bool take_handed_status(int* status) {
  // The exchange clears the flag as it reads it, so one press is taken once.
  if (!fw().handed_set.exchange(false)) return false;
  if (status) *status = fw().handed;
  return true;
}

bool take_queued_answer(HWND dialog, const char* name) {
  auto pending = plat::ui::pending_answers();
  // Only the front of the queue is looked at, so an answer meant for another dialog stays there
  // and the order is kept.
  if (!dialog || pending.empty() || pending.front().kind != plat::ui::AnswerKind::Dialog ||
      pending.front().dialog.name != name)
    return false;
  plat::apply_dialog_answer(dialog, plat::ui::take_dialog(name));
  return true;
}

int wait_dialog_answer(HWND dialog, const char* name) {
  // Cleared first, so an applied answer that hands over no status gives 0 and not the status of an
  // earlier dialog.
  fw().handed = 0;
  if (take_queued_answer(dialog, name)) return fw().handed;
  return zor_get_alternative_u(0);
}

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

INT_PTR ZorDialogBox(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc) {
  return DialogBoxParamA(instance, name, owner, proc, reinterpret_cast<LPARAM>(name));
}

HWND ZorCreateDialog(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc) {
  HWND dlg = CreateDialogParamA(instance, name, owner, proc, 0);
  // CreateDialogParamA has already sent WM_INITDIALOG by now, so the procedure runs its
  // initialisation before the name is attached.
  if (dlg && name) ZorSetDlgName(dlg, name);
  return dlg;
}

int ZorSetDlgName(HWND dialog, const char* name) {
  if (!dialog || !name) return 0;
  std::string kept(name, strnlen(name, kNameLimit));
  std::lock_guard lock(fw().mutex);
  fw().names[dialog] = std::move(kept);
  return 1;
}

void GetDialogOrigin(HWND dialog, int* x, int* y) {
  {
    std::lock_guard lock(fw().mutex);
    Framework& f = fw();
    if (f.top >= 0) {
      f.stack[f.top] = nullptr;
      --f.top;
    }
    // Windows may give the same handle to a later window, which must not inherit this name.
    f.names.erase(dialog);
  }
  RECT r{};
  GetWindowRect(dialog, &r);
  if (x) *x = r.left;
  if (y) *y = r.top;
}

void SetDialogOrigin(HWND dialog, int x, int y, int centre) {
  {
    // The lock covers the stack only: SetWindowPos below can call the dialog procedure, which may
    // come back to functions that take this non-recursive mutex.
    std::lock_guard lock(fw().mutex);
    Framework& f = fw();
    // The stack holds the last sixteen: a seventeenth wraps to the first.
    f.top = f.top + 1 >= kStackSize ? 0 : f.top + 1;
    f.stack[f.top] = dialog;
  }
  if (centre) {
    int gx = 0, gy = 0, gw = 0, gh = 0;
    GetGWRect(&gx, &gy, &gw, &gh);
    POINT origin{gx, gy};
    if (HWND main = GethWnd()) ClientToScreen(main, &origin);
    int w = 0, h = 0;
    window_size(dialog, &w, &h);
    // Half the spare width goes on each side: a graphic window at screen x 100, 800 wide, puts a
    // 300 wide dialog at 350.
    x = origin.x + (gw - w) / 2;
    y = origin.y + (gh - h) / 2;
  }
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void GetBottomLeftPos(HWND dialog, int* x, int* y) {
  int w = 0, h = 0;
  window_size(dialog, &w, &h);
  POINT p = main_client_point(0);
  if (x) *x = p.x;
  if (y) *y = p.y - h;
}

void DefaultDialogOrigin(HWND dialog, int* x, int* y) {
  int w = 0, h = 0, cw = 0, ch = 0;
  window_size(dialog, &w, &h);
  GetMainClientSize(&cw, &ch);
  // With the client area's right edge at screen x 1200, a 300 wide dialog starts at 900.
  POINT p = main_client_point(cw);
  if (x) *x = p.x - w;
  if (y) *y = p.y - h;
}

int SetMouseAnswersDialogs(int on) { return fw().mouse_answers.exchange(on); }

int MouseAnswerTopDialog(int button) {
  if (!fw().mouse_answers) return 0;
  HWND top;
  {
    std::lock_guard lock(fw().mutex);
    top = fw().top >= 0 ? fw().stack[fw().top] : nullptr;
  }
  if (!top || (button != 1 && button != 2)) return 0;
  // Posted, not sent: the click's handler goes on at once and the dialog's own thread handles the
  // answer later.
  PostMessageA(top, WM_COMMAND, button == 1 ? IDOK : IDCANCEL, 0);
  return 1;
}

// For actions 0 and 1 descriptor is a ModelessDialog pointer, otherwise a slot number carried in
// the pointer; a null pointer, or a slot that is empty or out of range, is ignored.
void ModelessDialogMessage(int action, void* descriptor) {
  if (action == 0) {
    if (descriptor) create_modeless(static_cast<ModelessDialog*>(descriptor));
  } else if (action == 1) {
    if (descriptor) destroy_modeless(static_cast<ModelessDialog*>(descriptor));
  } else if (ModelessDialog* d = modeless_slot(static_cast<int>(reinterpret_cast<intptr_t>(descriptor)))) {
    if (d->notify) d->notify(action);
  }
}

}  // extern "C"
