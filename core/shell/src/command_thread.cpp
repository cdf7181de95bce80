#include "shell/command_thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>

#include "platform/report_sink.h"
#include "platform/sync.h"
#include "platform/ui_driver.h"
#include "platform/window.h"
#include "shell/command_table.h"
#include "base/error_window.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "model/session.h"
#include "shell/shell_services.h"
#include "shell/status_bar.h"
#include "shell/toolbar.h"

namespace zor::shell {
namespace {

// How often a waiting command looks whether the UI driver holds its input.
constexpr DWORD kInputPollMs = 5;
constexpr unsigned kDefaultInputWaitMs = 2000;

struct Framework {
  Framework() {
    InitializeCriticalSection(&command_lock);
    InitializeCriticalSection(&transparent_lock);
  }
  // The locks live as long as the process: a command thread that outlives
  // the tear-down must never meet a deleted lock.
  CRITICAL_SECTION command_lock;
  CRITICAL_SECTION transparent_lock;

  std::mutex events_mutex;  // guards the event handles themselves
  HANDLE ordinary_event = nullptr;
  HANDLE transparent_event = nullptr;

  std::atomic<int> status{0};
  std::atomic<int> point_x{0};
  std::atomic<int> point_y{0};
  std::atomic<int> transparent{0};
  std::atomic<int> accepting{1};
  std::atomic<int> ordinary{0};  // an ordinary command runs (computes or waits)
  std::atomic<int> blocked{0};
  std::atomic<int> cursor{0};
  std::atomic<unsigned> wait_limit{kDefaultInputWaitMs};

  std::mutex idle_mutex;
  std::condition_variable idle_cv;
  int running = 0;
};

// The session's: it lives as long as the process, so a detached command
// thread that ends while the process exits still signals its condition
// variable, which must not have been destroyed under it.
Framework& fw() { return zor::model::session().state<Framework>(); }

// The kind of command the calling thread runs. PointWait waits on the event
// of its own kind: the shared transparent flag may already name a newer
// transparent command, whose end would leave this one waiting on the wrong
// event for good.
thread_local bool t_transparent = false;

constexpr unsigned kTransparentIds[] = {2101,  2102,  2103,  2104,  2105,  2106,  2107,  2108,  2109,  2110,  2111,
                                        2112,  2113,  2114,  2115,  2202,  2505,  40016, 40047, 40332, 40333, 40334,
                                        40335, 40336, 40337, 40338, 40339, 40340, 40530, 40546, 40547, 40554, 40555,
                                        40556, 40557, 40558, 40559, 40591, 40615, 40616, 40617};
static_assert(std::size(kTransparentIds) == 41);

void signal_event(bool transparent) {
  std::lock_guard lock(fw().events_mutex);
  HANDLE e = transparent ? fw().transparent_event : fw().ordinary_event;
  if (e) SetEvent(e);
}

void reset_event(bool transparent) {
  std::lock_guard lock(fw().events_mutex);
  HANDLE e = transparent ? fw().transparent_event : fw().ordinary_event;
  if (e) ResetEvent(e);
}

// Waits for the event of one kind for at most ms; true when it was signalled.
bool wait_event(bool transparent, DWORD ms) {
  HANDLE e;
  {
    std::lock_guard lock(fw().events_mutex);
    e = transparent ? fw().transparent_event : fw().ordinary_event;
  }
  if (!e) {
    Sleep(ms);
    return false;
  }
  return WaitForSingleObject(e, ms) == WAIT_OBJECT_0;
}

// Status s for the command of one kind: the error window is closed first.
void hand_over(int status, bool transparent) {
  CloseErrorWindow();
  fw().status = status;
  signal_event(transparent);
}

void request_cursor(int shape) {
  fw().cursor = shape;
  RequestCursor(shape);
}

// A picture answer stands before the input it is taken for.
bool driver_input_next() {
  auto pending = plat::ui::pending_answers();
  return !pending.empty() &&
         (pending.front().kind == plat::ui::AnswerKind::Input || pending.front().kind == plat::ui::AnswerKind::Picture);
}

void thread_started() {
  std::lock_guard lock(fw().idle_mutex);
  ++fw().running;
}

void thread_ended() {
  // Notified under the lock, so that a waiter that sees the count reach 0
  // is ordered after this thread's last use of the framework.
  std::lock_guard lock(fw().idle_mutex);
  --fw().running;
  fw().idle_cv.notify_all();
}

// Runs a handler; a failure inside it ends the command, never the process.
void dispatch_guarded(unsigned id) {
  try {
    DispatchCommand(id);
  } catch (const std::exception& e) {
    plat::report(0, "command " + std::to_string(id) + " ended by an error: " + e.what());
  } catch (...) {
    plat::report(0, "command " + std::to_string(id) + " ended by an unknown error");
  }
}

void run_transparent(unsigned id) {
  Framework& f = fw();
  EnterCriticalSection(&f.transparent_lock);
  f.transparent = 1;
  t_transparent = true;
  request_cursor(1);
  UpdateCommandButtons(id, 1, 1);
  hand_over(kInputEnd, true);
  dispatch_guarded(id);
  UpdateCommandButtons(id, 0, 1);
  // A view command may have undone, redone or deleted: the buttons follow
  // the journal, unless an ordinary command owns them for its take-back.
  if (!f.ordinary) UpdateUndoButtons();
  request_cursor(0);
  f.transparent = 0;
  t_transparent = false;
  LeaveCriticalSection(&f.transparent_lock);
}

void run_ordinary(unsigned id) {
  Framework& f = fw();
  // A command that waits for input returns from PointWait with -2 and ends.
  hand_over(kInputCancelled, false);
  EnterCriticalSection(&f.command_lock);
  f.ordinary = 1;
  request_cursor(1);
  EnableUndo(0);
  EnableRedo(0);
  // The old status is cleared before the command shows as computing, so an
  // Esc given once it computes is never overwritten by the clearing.
  hand_over(kInputEnd, false);
  f.accepting = 0;
  UpdateCommandButtons(id, 1, 0);
  dispatch_guarded(id);
  UpdateCommandButtons(id, 0, 0);
  f.accepting = 1;
  f.ordinary = 0;
  UpdateUndoButtons();
  request_cursor(0);
  DeletePendingEntities();
  zor_end_command_message();
  LeaveCriticalSection(&f.command_lock);
}

void command_thread(unsigned id) {
  Framework& f = fw();
  ReleaseToolbarButton(id);
  CloseErrorWindow();
  if (!f.accepting) {
    // An ordinary command computes: refused with a beep, nothing else.
    SOUND();
    ClearPendingPanelButton();
  } else {
    if (f.transparent) {
      hand_over(kInputCancelled, true);
      EnterCriticalSection(&f.transparent_lock);
      LeaveCriticalSection(&f.transparent_lock);
    }
    if (IsTransparentCommand(id)) {
      run_transparent(id);
    } else if (f.blocked) {
      SOUND();
      ClearPendingPanelButton();
    } else {
      run_ordinary(id);
    }
  }
  // The error window is never the foreground window here: no one focuses it.
  CloseErrorWindow();
}

}  // namespace

void init_command_locks() { fw(); }

void create_input_events() {
  std::lock_guard lock(fw().events_mutex);
  // Auto-reset, created signalled.
  if (!fw().ordinary_event) fw().ordinary_event = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  if (!fw().transparent_event) fw().transparent_event = CreateEventA(nullptr, FALSE, TRUE, nullptr);
}

void end_command_framework(unsigned timeout_ms) {
  // Commands still waiting for input are told to end, then given time to.
  if (running_commands() > 0) {
    hand_over(kInputCancelled, true);
    hand_over(kInputCancelled, false);
    wait_commands_idle(timeout_ms);
  }
  std::lock_guard lock(fw().events_mutex);
  if (fw().ordinary_event) CloseHandle(fw().ordinary_event);
  if (fw().transparent_event) CloseHandle(fw().transparent_event);
  fw().ordinary_event = fw().transparent_event = nullptr;
  fw().status = 0;
  fw().transparent = 0;
  fw().accepting = 1;
  fw().blocked = 0;
}

void start_command(unsigned id) {
  thread_started();
  HANDLE h = plat::start_thread([id]() -> DWORD {
    command_thread(id);
    thread_ended();
    return 0;
  });
  if (h)
    CloseHandle(h);
  else
    thread_ended();
}

void give_input(int status, bool has_point, int x, int y) {
  if (has_point) {
    fw().point_x = x;
    fw().point_y = y;
  }
  hand_over(status, fw().transparent != 0);
}

void give_list_input() {
  fw().status = kInputPoint;
  signal_event(false);
}

int running_commands() {
  std::lock_guard lock(fw().idle_mutex);
  return fw().running;
}

bool wait_commands_idle(unsigned timeout_ms) {
  std::unique_lock lock(fw().idle_mutex);
  return fw().idle_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), [] { return fw().running == 0; });
}

bool command_computing() { return fw().accepting == 0; }

void set_input_wait_limit(unsigned ms) { fw().wait_limit = ms; }
unsigned input_wait_limit() { return fw().wait_limit; }
int requested_cursor() { return fw().cursor; }

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

// Registered as the core's PointWait (base/command_queries.h).
static void point_wait(int* x, int* y, int* status) {
  Framework& f = fw();
  const bool transparent = t_transparent;
  reset_event(transparent);
  // The keys go to the main window, unless the person works in another
  // window in front (the program editor's text, a dialog).
  if (HWND main = GethWnd()) {
    HWND front = GetForegroundWindow();
    if (!front || front == main) SetFocus(main);
  }
  request_cursor(0);
  // A new command may start while this one waits.
  const int saved_accepting = f.accepting.exchange(1);
  struct Restore {
    int accepting;
    ~Restore() {
      fw().accepting = accepting;
      request_cursor(1);
    }
  } restore{saved_accepting};

  const unsigned limit = f.wait_limit;
  DWORD start = GetTickCount();
  while (!wait_event(transparent, kInputPollMs)) {
    // While a transparent command takes the input, this one only waits.
    if (transparent != (f.transparent != 0)) {
      start = GetTickCount();
      continue;
    }
    // Headless, the UI driver stands for the person: its next answer, when
    // it is input, is given now.
    if (driver_input_next()) {
      plat::ui::InputAnswer a = plat::ui::take_input(zor::shell::status_pane_text(kMessagePane));
      give_input(a.status, a.has_point, a.x, a.y);
      continue;
    }
    // A person at the screen takes the time they need.
    if (limit && GetTickCount() - start >= limit && !plat::ui::person_answers()) {
      // Nobody answers: the driver fails fast with a clear error, which
      // ends the command cleanly.
      plat::ui::take_input(zor::shell::status_pane_text(kMessagePane));
    }
  }
  if (x) *x = f.point_x;
  if (y) *y = f.point_y;
  const int s = f.status.exchange(0);
  if (status) *status = s;
}


static int esc_hit() { return fw().status < 0 ? 1 : 0; }

void CancelTransparentCommand() {
  Framework& f = fw();
  if (!f.transparent) return;
  hand_over(kInputCancelled, true);
  EnterCriticalSection(&f.transparent_lock);
  LeaveCriticalSection(&f.transparent_lock);
}

int IsTransparentCommand(unsigned id) {
  return std::find(std::begin(kTransparentIds), std::end(kTransparentIds), id) != std::end(kTransparentIds) ? 1 : 0;
}

int SetCommandsBlocked(int flag) { return fw().blocked.exchange(flag ? 1 : 0); }

}  // extern "C"

// The layers below the shell wait for input and ask for Esc through
// base/command_queries.h; the framework answers from the moment the core is
// loaded.
[[maybe_unused]] static const bool g_queries_registered =
    (zor::base::register_command_queries({point_wait, esc_hit, [](int status) { zor::shell::give_input(status); }}), true);
