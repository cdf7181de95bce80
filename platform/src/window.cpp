/*
 * Implements the Win32 window and message calls on tables of its own: windows by handle, window
 * classes, and one message queue per thread. A posted message waits in the queue of the thread
 * that owns the window and comes out through next_message, which serves both GetMessageA and
 * PeekMessageA. A sent message runs at once if the caller owns the window; otherwise it is handed
 * to the owner's queue, and the sender waits while serving calls sent to itself. Window procedures
 * run with none of these locks held, so functions change state under the window lock, release it
 * and then send. Painting and stacking effects reach a real display only when the screen module is
 * active.
 */
#include <algorithm>
#include <atomic>
#include <cctype>
#include <unordered_map>
#include <utility>

#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "screen_frames.h"
#include "screen_input.h"
#include "platform/sync.h"
#include "window_impl.h"

namespace plat::win {
namespace {

// The name is compared without regard to case. The cursor is the one field that can change after
// registration.
struct ClassInfo {
  std::string name;
  WNDPROC proc;
  HINSTANCE instance;
  UINT style;
  LONG_PTR cursor = 0;
};

// The tables outlive every thread, also threads still running while the
// process exits: they are made once and never destroyed.
struct Tables {
  std::mutex mutex;
  // Keyed by the handle's value. The shared pointers let code go on using a window that another
  // call has just removed from the table.
  std::unordered_map<uintptr_t, std::shared_ptr<Window>> windows;
  std::vector<ClassInfo> classes;
  std::mutex queues_mutex;
  // Weak, so that this table does not keep the queue of an ended thread alive. It is used to find
  // a thread by its id.
  std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> queues;
  std::vector<HWND> top_order;  // top-level windows, bottom first
  // One capture for the whole process, not one per thread.
  HWND capture = nullptr;
  LayerRequestFn layer_requests = nullptr;
};
Tables& tables() {
  static Tables* t = new Tables;
  return *t;
}

// Lock order: a queue's mutex may be taken before the window lock, never
// the other way round.
std::mutex& g_mutex = tables().mutex;
auto& g_windows = tables().windows;
auto& g_classes = tables().classes;
std::mutex& g_queues_mutex = tables().queues_mutex;
auto& g_queues = tables().queues;
auto& g_top_order = tables().top_order;
// Guarded by the window lock. CreateWindowExA adds 4 before use, so the first handle is 0x1004,
// and a handle of 0 can keep its meaning of no window.
uintptr_t g_next_handle = 0x1000;

// Starts at 1, because 0 in t_thread_id means that the thread has no number yet.
std::atomic<DWORD> g_next_thread_id{1};
std::atomic<UINT_PTR> g_next_timer_id{0x7F00};

bool iequal(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Sets done under the mutex of the sender's queue, the one send holds while it tests the flag. Set
// without it, done could change between the sender's test and its wait, and the wake would be
// lost.
void complete(const std::shared_ptr<SentCall>& call) {
  {
    std::lock_guard lk(call->sender->mutex);
    call->done = true;
  }
  call->sender->cv.notify_all();
}

// The windows of a thread that ended go with it, without messages (there
// is no thread left to handle them).
void forget_windows_of(DWORD thread) {
  std::lock_guard lk(g_mutex);
  for (auto it = g_windows.begin(); it != g_windows.end();) {
    if (it->second->thread_id != thread) {
      ++it;
      continue;
    }
    // The handles are copied before the erase, since the entry and its window may be gone
    // afterwards.
    HWND gone = it->second->handle;
    HWND parent = it->second->parent;
    std::erase(g_top_order, gone);
    if (tables().capture == gone) tables().capture = nullptr;
    it = g_windows.erase(it);
    // The parent may have been erased earlier in this loop, so it is looked up again. If it
    // belongs to another thread it lives on, and its list must lose the handle.
    auto pit = g_windows.find(reinterpret_cast<uintptr_t>(parent));
    if (pit != g_windows.end()) {
      auto& ch = pit->second->children;
      ch.erase(std::remove(ch.begin(), ch.end(), gone), ch.end());
    }
  }
}

// A thread's queue dies with the thread: messages still waiting for it
// are answered with 0 so that their senders go on.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder() {
    // The thread never asked for a queue, so there is nothing to close.
    if (!queue) return;
    std::deque<std::shared_ptr<SentCall>> pending;
    {
      // alive is cleared and the waiting calls are taken in one locked step. send and post_to test
      // alive under the same mutex, so nothing can slip into the queue after this.
      std::lock_guard lk(queue->mutex);
      queue->alive = false;
      pending.swap(queue->sent);
    }
    // Done after this queue's mutex is released, since complete locks the queue of the sender.
    for (auto& c : pending) complete(c);
    forget_windows_of(queue->thread_id);
    std::lock_guard lk(g_queues_mutex);
    g_queues.erase(queue->thread_id);
  }
};
thread_local QueueHolder t_queue;
thread_local DWORD t_thread_id = 0;
// Key state that came with the last input message this thread removed; input_keys_of_thread
// returns it.
thread_local DWORD t_input_keys = 0;

// Runs a message on the calling thread, which must be the one that owns the window. Internal
// requests are handled first and do not reach the window procedure.
LRESULT dispatch_direct(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kDestroyRequest) return DestroyWindow(hwnd);
  if (msg == kFocusRequest) {
    SetFocus(hwnd);
    return 0;
  }
  // The half-open range from kFirstLayerRequest up to kDestroyRequest belongs to the handler set
  // by set_layer_request_handler. Without a handler or a living window the answer is 0.
  if (msg >= kFirstLayerRequest && msg < kDestroyRequest) {
    LayerRequestFn handler = nullptr;
    {
      std::lock_guard lk(g_mutex);
      handler = tables().layer_requests;
    }
    return handler && IsWindow(hwnd) ? handler(hwnd, msg, wp, lp) : 0;
  }
  // The procedure is copied under the lock and called without it, because it will usually call
  // back into functions that lock again, and may even destroy its own window.
  WNDPROC proc = nullptr;
  {
    std::lock_guard lk(g_mutex);
    auto it = g_windows.find(reinterpret_cast<uintptr_t>(hwnd));
    if (it == g_windows.end()) return 0;
    proc = it->second->proc;
  }
  return proc ? proc(hwnd, msg, wp, lp) : 0;
}

// Handles one call from another thread. complete runs whether the handler returned or threw, so
// the sender is released in both cases.
void serve(const std::shared_ptr<SentCall>& call) {
  auto q = current_queue();
  // A counter and not a flag: a handler that itself waits in send can serve further calls.
  // InSendMessage reads it.
  ++q->in_send;
  try {
    call->result = dispatch_direct(call->hwnd, call->msg, call->wp, call->lp);
  } catch (...) {
    // The exception travels to the sender, which rethrows it, and does not unwind the message loop
    // of this thread.
    call->error = std::current_exception();
  }
  --q->in_send;
  complete(call);
}

// Handles every message other threads sent to this one; lk holds q's
// mutex and is released while a message is handled.
void serve_waiting(ThreadQueue& q, std::unique_lock<std::mutex>& lk) {
  while (!q.sent.empty()) {
    auto c = q.sent.front();
    // Taken out before it is handled, since the handler may run a message loop of its own, which
    // would otherwise find the same call again.
    q.sent.pop_front();
    lk.unlock();
    serve(c);
    lk.lock();
  }
}

bool in_filter(const MSG& m, HWND hwnd, UINT min, UINT max) {
  // A window filter lets messages for its descendants through as well. IsChild takes the window
  // lock while the caller holds a queue's mutex, which the lock order allows.
  if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) return false;
  // Two zeros mean no limit on the message number.
  if (min == 0 && max == 0) return true;
  return m.message >= min && m.message <= max;
}

MSG make_msg(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wp;
  m.lParam = lp;
  m.time = GetTickCount();
  return m;
}

// A window of this thread that waits for WM_PAINT; taking the message
// clears its flag (the update rectangle stays until validated).
HWND take_paint(DWORD thread, HWND filter, bool remove) {
  // Called with the queue's mutex held; taking the window lock second keeps the lock order.
  std::lock_guard lk(g_mutex);
  for (auto& [k, w] : g_windows) {
    if (w->thread_id == thread && w->invalid && (!filter || w->handle == filter)) {
      if (remove) w->invalid = false;
      return w->handle;
    }
  }
  return nullptr;
}

// The next message of the calling thread: 1 a message, 0 WM_QUIT, -1 none
// (only when wait is false).
int next_message(MSG* out, HWND hwnd, UINT min, UINT max, bool remove, bool wait) {
  auto q = current_queue();
  std::unique_lock lk(q->mutex);
  // Each pass looks in a fixed order: calls sent by other threads, posted messages, the quit flag,
  // due timers, painting. Posted messages that pass the filter are therefore handled before a quit
  // is reported, and WM_PAINT comes when nothing else is waiting.
  for (;;) {
    // Must come before the queue is read, because it lets go of the lock while a handler runs and
    // the handler may post, set timers or quit.
    serve_waiting(*q, lk);
    for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
      if (!in_filter(it->msg, hwnd, min, max)) continue;
      *out = it->msg;
      // The key state is taken over only with a message that is really removed; a peek leaves the
      // earlier state.
      if (remove && (it->keys & kInputKeysValid)) t_input_keys = it->keys;
      if (remove) q->posted.erase(it);
      return out->message == WM_QUIT ? 0 : 1;
    }
    // The quit is a flag and not a queued message, so no filter can hold it back. A peek without
    // removal leaves it set.
    if (q->quit) {
      *out = make_msg(nullptr, WM_QUIT, static_cast<WPARAM>(q->quit_code), 0);
      if (remove) q->quit = false;
      return 0;
    }
    auto now = std::chrono::steady_clock::now();
    // Points into the timer list, so it is found anew in each pass.
    Timer* next = nullptr;
    for (auto& t : q->timers)
      if ((!hwnd || t.hwnd == hwnd) && (!next || t.due < next->due)) next = &t;
    if (next && next->due <= now && in_filter(make_msg(next->hwnd, WM_TIMER, 0, 0), hwnd, min, max)) {
      *out = make_msg(next->hwnd, WM_TIMER, next->id, reinterpret_cast<LPARAM>(next->proc));
      // The next time counts from now and not from the time that was missed, so a late timer does
      // not catch up. A 100 ms timer noticed 350 ms late gives one message, and the next follows
      // 100 ms after it.
      if (remove) next->due = now + next->interval;
      return 1;
    }
    // WM_PAINT is made from the window's invalid flag at this point, so several invalidations in a
    // row end in one paint message.
    if ((min == 0 && max == 0) || (WM_PAINT >= min && WM_PAINT <= max)) {
      if (HWND p = take_paint(q->thread_id, hwnd, remove)) {
        *out = make_msg(p, WM_PAINT, 0, 0);
        return 1;
      }
    }
    // A caller that waits sleeps until it is notified or the earliest timer is due, and then the
    // whole pass starts over. A wake without cause costs one more pass.
    if (!wait) return -1;
    if (next) q->cv.wait_until(lk, next->due);
    else q->cv.wait(lk);
  }
}

// Wakes a thread after a change made under the window lock, such as an invalid flag. Taking and
// releasing the queue's mutex first makes sure the thread is either still before its checks or
// already asleep; a notify between the two would be lost. Call it without the window lock, or the
// lock order is broken.
void wake(const std::shared_ptr<ThreadQueue>& q) {
  if (!q) return;
  { std::lock_guard lk(q->mutex); }
  q->cv.notify_all();
}

// Returns FALSE for a missing queue and for a thread that has ended, whose queue nobody reads any
// more.
BOOL post_to(const std::shared_ptr<ThreadQueue>& q, const MSG& m, DWORD keys = 0) {
  if (!q) return FALSE;
  {
    std::lock_guard lk(q->mutex);
    if (!q->alive) return FALSE;
    q->posted.push_back({m, keys});
  }
  q->cv.notify_all();
  return TRUE;
}

std::shared_ptr<ThreadQueue> queue_of(HWND hwnd) {
  std::lock_guard lk(g_mutex);
  auto it = g_windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == g_windows.end() ? nullptr : it->second->queue;
}

// A child's rectangle is relative to its parent's client area, so the loop adds each ancestor's
// corner and frame. A child at left 10 in a window at left 100 with a frame of 4 lands at 114.
RECT screen_rect(HWND hwnd) {
  RECT r{0, 0, 0, 0};
  std::lock_guard lk(g_mutex);
  auto it = g_windows.find(reinterpret_cast<uintptr_t>(hwnd));
  if (it == g_windows.end()) return r;
  r = it->second->rect;
  bool child = (it->second->style & WS_CHILD) != 0;
  HWND p = it->second->parent;
  while (child && p) {
    auto pit = g_windows.find(reinterpret_cast<uintptr_t>(p));
    // A missing ancestor ends the climb with what has been added so far.
    if (pit == g_windows.end()) break;
    const LONG dx = pit->second->rect.left + pit->second->frame.left, dy = pit->second->rect.top + pit->second->frame.top;
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    // The first ancestor without WS_CHILD has screen coordinates, so the climb stops once its
    // offset is added.
    child = (pit->second->style & WS_CHILD) != 0;
    p = pit->second->parent;
  }
  return r;
}

RECT client_of(const Window& w) {
  // Starts at 0,0 and never has a negative size: a width of 200 with frames of 4 on both sides
  // gives 192, a width of 5 gives 0.
  return RECT{0, 0, std::max<LONG>(0, w.rect.right - w.rect.left - w.frame.left - w.frame.right),
              std::max<LONG>(0, w.rect.bottom - w.rect.top - w.frame.top - w.frame.bottom)};
}

// On the screen a window that shows or changes its size paints afresh.
void repaint_on_screen(HWND hwnd) {
  if (plat::screen::look()) InvalidateRect(hwnd, nullptr, TRUE);
}

// A window shown, hidden, moved or gone changes the screen without drawing.
void screen_changed() {
  if (plat::screen::look()) plat::screen::changed();
}

}  // namespace

std::mutex& lock() { return g_mutex; }

// The pointer keeps the object alive but does not lock it. Use with, or hold lock(), to work on
// fields that other threads may change.
std::shared_ptr<Window> find(HWND hwnd) {
  std::lock_guard lk(g_mutex);
  auto it = g_windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == g_windows.end() ? nullptr : it->second;
}

// f runs with the window lock held, and the mutex is not recursive. It must not send messages or
// call functions that lock again, so callers copy values out and act afterwards. False means there
// is no such window.
bool with(HWND hwnd, const std::function<void(Window&)>& f) {
  std::lock_guard lk(g_mutex);
  auto it = g_windows.find(reinterpret_cast<uintptr_t>(hwnd));
  if (it == g_windows.end()) return false;
  f(*it->second);
  return true;
}

// Numbers are given out on first use and are this module's own, not those of the operating system.
DWORD current_thread_id() {
  if (t_thread_id == 0) t_thread_id = g_next_thread_id++;
  return t_thread_id;
}

// Makes the queue on the thread's first call and enters it in the table. Until then
// PostThreadMessageA cannot reach the thread.
std::shared_ptr<ThreadQueue> current_queue() {
  if (!t_queue.queue) {
    auto q = std::make_shared<ThreadQueue>();
    q->thread_id = current_thread_id();
    t_queue.queue = q;
    std::lock_guard lk(g_queues_mutex);
    g_queues[q->thread_id] = q;
  }
  return t_queue.queue;
}

// Handles what is waiting and returns without sleeping. A dialog, if given, gets the first look at
// each message.
void pump_pending(HWND dialog) {
  MSG m;
  int r;
  std::vector<MSG> thread_messages;  // not a modal loop's to take: kept for the thread's own loop
  while ((r = next_message(&m, nullptr, 0, 0, true, false)) >= 0) {
    if (r == 0) {  // keep the quit for the outer loop
      PostQuitMessage(static_cast<int>(m.wParam));
      // The loop must end here, because the quit just put back would be found again at once,
      // without end.
      break;
    }
    // Messages without a window are set aside; posting them back at once would make this loop meet
    // them again. A timer with a callback is the exception, since DispatchMessageA can run it
    // without a window.
    if (!m.hwnd && !(m.message == WM_TIMER && m.lParam)) thread_messages.push_back(m);
    else if (!dialog || !IsDialogMessageA(dialog, &m)) DispatchMessageA(&m);
  }
  // Posted in the order they were taken, behind anything that arrived meanwhile.
  for (const MSG& t : thread_messages) PostMessageA(nullptr, t.message, t.wParam, t.lParam);
}

// WM_COMMAND carries the control's id in the low word and the code in the high word. A control
// without a parent or owner stays silent.
void notify_parent_command(HWND control, UINT code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(GetDlgCtrlID(control)), code),
               reinterpret_cast<LPARAM>(control));
}

LRESULT notify_parent(HWND control, UINT code) {
  HWND parent = GetParent(control);
  if (!parent) return 0;
  // Living on the stack is enough, because SendMessageA returns only after the parent has handled
  // the message.
  NMHDR hdr{control, static_cast<UINT_PTR>(GetDlgCtrlID(control)), code};
  return SendMessageA(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

// Null tells CreateWindowExA that the class is not registered.
WNDPROC class_proc(const std::string& class_name) {
  std::lock_guard lk(g_mutex);
  for (const auto& c : g_classes)
    if (iequal(c.name, class_name)) return c.proc;
  return nullptr;
}

UINT class_style(const std::string& class_name) {
  std::lock_guard lk(g_mutex);
  for (const auto& c : g_classes)
    if (iequal(c.name, class_name)) return c.style;
  return 0;
}

void set_layer_request_handler(LayerRequestFn fn) {
  std::lock_guard lk(g_mutex);
  tables().layer_requests = fn;
}

// Takes the window's screen rectangle and moves in by the frame. The size comes from client_of,
// whose left and top are 0, so right and bottom serve as width and height.
RECT client_screen_rect(HWND hwnd) {
  RECT r = screen_rect(hwnd);
  RECT frame{}, client{};
  with(hwnd, [&](Window& w) {
    frame = w.frame;
    client = client_of(w);
  });
  return RECT{r.left + frame.left, r.top + frame.top, r.left + frame.left + client.right, r.top + frame.top + client.bottom};
}

std::vector<HWND> top_level_order() {
  std::lock_guard lk(g_mutex);
  return g_top_order;
}

namespace {

// The top-level window a window belongs to (itself when it is one).
HWND top_level_of_locked(HWND hwnd) {
  // The limit of 64 levels ends the climb even if the parent links form a ring.
  for (int depth = 0; hwnd && depth < 64; ++depth) {
    auto it = g_windows.find(reinterpret_cast<uintptr_t>(hwnd));
    if (it == g_windows.end()) return nullptr;
    if (!(it->second->style & WS_CHILD)) return hwnd;
    hwnd = it->second->parent;
  }
  return nullptr;
}

// Whether a top-level window is owned by owner, directly or through its
// own owners; an owner that is a child window (a dialog of the graphic
// window) stands for its top-level window.
bool owned_by_locked(HWND hwnd, HWND owner) {
  for (int depth = 0; hwnd && depth < 64; ++depth) {
    auto it = g_windows.find(reinterpret_cast<uintptr_t>(hwnd));
    if (it == g_windows.end()) return false;
    // Climbs one owner at a time. For a dialog owned by a second dialog that the main window owns,
    // the second step reaches the main window.
    hwnd = top_level_of_locked(it->second->owner);
    if (hwnd == owner) return true;
  }
  return false;
}

}  // namespace

void raise_window(HWND hwnd) {
  std::lock_guard lk(g_mutex);
  // Child windows, unknown handles and null are not in the order, so callers may pass them without
  // a check.
  if (std::find(g_top_order.begin(), g_top_order.end(), hwnd) == g_top_order.end()) return;
  // The windows it owns stay above it, in their order: a click on the main
  // window never hides its dialogs.
  std::vector<HWND> lifted{hwnd}, rest;
  // With the order main, dialog of main, other, raising main lifts main and dialog and leaves
  // other, giving other, main, dialog.
  for (HWND h : g_top_order) {
    if (h == hwnd) continue;
    (owned_by_locked(h, hwnd) ? lifted : rest).push_back(h);
  }
  rest.insert(rest.end(), lifted.begin(), lifted.end());
  g_top_order = std::move(rest);
}

// Works for any thread that has a queue; null if the thread is unknown or has ended.
HWND focus_of_thread(DWORD thread_id) {
  std::shared_ptr<ThreadQueue> q;
  {
    std::lock_guard lk(g_queues_mutex);
    auto it = g_queues.find(thread_id);
    if (it != g_queues.end()) q = it->second.lock();
  }
  if (!q) return nullptr;
  // The focus field is guarded by the window lock and not by the queue's own mutex.
  std::lock_guard lk(g_mutex);
  return q->focus;
}

// Computes the frame again after a change of style or menu. Without a screen, and for child
// windows, there is nothing to do.
void frame_changed(HWND hwnd) {
  if (!plat::screen::look()) return;
  DWORD style = 0;
  bool top = false;
  if (!with(hwnd, [&](Window& w) {
        style = w.style;
        top = !(w.style & WS_CHILD);
      }) ||
      !top)
    return;
  // Worked out between the two locked steps, so no lock is held while the frame is measured.
  const RECT frame = frame_for(hwnd, style, GetMenu(hwnd) != nullptr);
  RECT before{}, after{};
  with(hwnd, [&](Window& w) {
    before = client_of(w);
    w.frame = frame;
    after = client_of(w);
  });
  // The outer rectangle stays, so a thicker frame makes the client area smaller. WM_SIZE goes out
  // only if that area really changed.
  if (before.right != after.right || before.bottom != after.bottom)
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<unsigned>(after.right), static_cast<unsigned>(after.bottom)));
  repaint_on_screen(hwnd);
}

}  // namespace plat::win

using namespace plat::win;

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
  std::lock_guard lk(g_mutex);
  for (auto& c : g_classes) {
    if (iequal(c.name, wc->lpszClassName)) return 0;  // already registered
  }
  g_classes.push_back({wc->lpszClassName, wc->lpfnWndProc, wc->hInstance, wc->style, reinterpret_cast<LONG_PTR>(wc->hCursor)});
  // Registered atoms start at 0xC000; the first class here gets 0xC001, so a success can't be
  // mistaken for the 0 of a failure.
  return static_cast<ATOM>(0xC000 + g_classes.size());
}

// Supports the cursor and no other index. The class name is copied out first, because the table
// search takes the lock that with has just released.
LONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
  std::string cls;
  if (index != GCLP_HCURSOR || !with(hwnd, [&](Window& w) { cls = w.class_name; })) return 0;
  std::lock_guard lk(g_mutex);
  for (const auto& c : g_classes)
    if (iequal(c.name, cls)) return c.cursor;
  return 0;
}

LONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  std::string cls;
  if (index != GCLP_HCURSOR || !with(hwnd, [&](Window& w) { cls = w.class_name; })) return 0;
  std::lock_guard lk(g_mutex);
  // exchange stores the new cursor and hands back the old one, which is what the call returns.
  for (auto& c : g_classes)
    if (iequal(c.name, cls)) return std::exchange(c.cursor, value);
  return 0;
}

// Windows already made keep working, since each has its own copy of the procedure.
BOOL UnregisterClassA(const char* name, HINSTANCE) {
  if (!name) return FALSE;
  std::lock_guard lk(g_mutex);
  auto it = std::find_if(g_classes.begin(), g_classes.end(), [&](const ClassInfo& c) { return iequal(c.name, name); });
  if (it == g_classes.end()) return FALSE;
  g_classes.erase(it);
  return TRUE;
}

// Null means an unknown class, a dead parent or a WM_CREATE handler that refused. WM_CREATE has
// been handled before the handle is returned.
HWND CreateWindowExA(DWORD ex_style, const char* class_name, const char* title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu_or_id, HINSTANCE instance, void* param) {
  // Comes before the class lookup, so that the built-in control names can be found.
  register_builtin_classes();
  if (!class_name) return nullptr;
  WNDPROC proc = class_proc(class_name);
  if (!proc) return nullptr;
  if (parent && !IsWindow(parent)) return nullptr;
  auto w = std::make_shared<Window>();
  w->class_name = class_name;
  w->class_style = class_style(class_name);
  w->proc = proc;
  w->text = title ? title : "";
  w->style = style;
  w->ex_style = ex_style;
  // Enabled and visible live in fields of their own from here on; GetWindowLongPtrA puts them back
  // into the style it reports.
  w->enabled = (style & WS_DISABLED) == 0;
  w->visible = (style & WS_VISIBLE) != 0;
  // CW_USEDEFAULT is a marker and not a coordinate. It must be replaced before the rectangle is
  // computed, or the sums would overflow.
  if (x == CW_USEDEFAULT) x = 0;
  if (y == CW_USEDEFAULT) y = 0;
  if (width == CW_USEDEFAULT) width = 800;
  if (height == CW_USEDEFAULT) height = 600;
  w->rect = RECT{x, y, x + width, y + height};
  w->instance = instance;
  // Two arguments change meaning with WS_CHILD: a child has a parent and a control id, other
  // windows have an owner and a menu.
  if (style & WS_CHILD) {
    w->parent = parent;
    w->id = static_cast<int>(reinterpret_cast<intptr_t>(menu_or_id));
  } else {
    w->owner = parent;
    w->menu = menu_or_id;
  }
  // The window belongs to the creating thread for good: its messages go to this queue, and its
  // procedure runs there.
  w->queue = current_queue();
  w->thread_id = current_thread_id();
  {
    std::lock_guard lk(g_mutex);
    g_next_handle += 4;
    w->handle = reinterpret_cast<HWND>(g_next_handle);
    auto pit = g_windows.find(reinterpret_cast<uintptr_t>(parent));
    // IsWindow was asked earlier without keeping the lock, so the parent is looked up again in the
    // same locked step that adds the child.
    if (w->parent && pit == g_windows.end()) return nullptr;  // the parent went meanwhile
    // Entered before WM_CREATE is sent, because the handler is given the handle and will use it.
    g_windows[g_next_handle] = w;
    if (w->parent) pit->second->children.push_back(w->handle);
    else g_top_order.push_back(w->handle);
  }
  if (!w->parent && plat::screen::look()) w->frame = frame_for(w->handle, style, menu_or_id != nullptr);
  repaint_on_screen(w->handle);
  // The structure lists the fields in reverse order of the call: height before width and y before
  // x.
  CREATESTRUCTA cs{param, instance, menu_or_id, parent, height, width, y, x, static_cast<LONG>(style), title, class_name, ex_style};
  // A return of -1 refuses the window. It then goes through the normal teardown, so its procedure
  // still sees WM_DESTROY and WM_NCDESTROY.
  if (SendMessageA(w->handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(w->handle);
    return nullptr;
  }
  return w->handle;
}

BOOL IsWindow(HWND hwnd) { return find(hwnd) != nullptr; }

// The order is: owned windows, WM_DESTROY, children, WM_NCDESTROY, removal from the tables. A
// handler of WM_DESTROY can thus still use the child windows.
BOOL DestroyWindow(HWND hwnd) {
  auto w = find(hwnd);
  if (!w) return FALSE;
  // Handlers must run on the owning thread, so the request is sent there and the caller waits for
  // the result.
  if (w->thread_id != current_thread_id()) return static_cast<BOOL>(SendMessageA(hwnd, kDestroyRequest, 0, 0));
  std::vector<HWND> owned, children;
  {
    std::lock_guard lk(g_mutex);
    // A handler of WM_DESTROY may call DestroyWindow again for the same window; the flag ends that
    // second call at once.
    if (w->destroying) return TRUE;
    w->destroying = true;
    // Collected under the lock and destroyed after it, since each DestroyWindow call locks for
    // itself and changes the table.
    for (auto& [k, o] : g_windows)
      if (o->owner == hwnd) owned.push_back(o->handle);
  }
  for (HWND o : owned) DestroyWindow(o);
  SendMessageA(hwnd, WM_DESTROY, 0, 0);
  {
    std::lock_guard lk(g_mutex);
    // Read after WM_DESTROY, whose handler may have added or removed children. A copy is needed
    // because each child takes itself off the list as it goes.
    children = w->children;
  }
  for (HWND c : children) DestroyWindow(c);
  SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
  {
    std::lock_guard lk(g_mutex);
    // w still holds the window, so its fields can be used below.
    g_windows.erase(reinterpret_cast<uintptr_t>(hwnd));
    if (w->parent) {
      auto it = g_windows.find(reinterpret_cast<uintptr_t>(w->parent));
      if (it != g_windows.end()) {
        auto& ch = it->second->children;
        ch.erase(std::remove(ch.begin(), ch.end(), hwnd), ch.end());
      }
    }
    // No handle to the dead window may stay as focus, active window, capture or in the stacking
    // order, or later calls would hand it out.
    if (w->queue->focus == hwnd) w->queue->focus = nullptr;
    if (w->queue->active == hwnd) w->queue->active = nullptr;
    if (tables().capture == hwnd) tables().capture = nullptr;
    std::erase(g_top_order, hwnd);
    w->ended = true;
  }
  screen_changed();
  {
    // Timers are guarded by the queue's mutex. It is taken after the window lock is released,
    // because the lock order forbids the reverse nesting.
    std::lock_guard lk(w->queue->mutex);
    auto& t = w->queue->timers;
    t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd; }), t.end());
  }
  return TRUE;
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCCREATE: return TRUE;
    case WM_SETTEXT: {
      const char* t = reinterpret_cast<const char*>(lp);
      // The answer is the result of with, and SetWindowTextA reports it as success.
      return with(hwnd, [&](Window& w) { w.text = t ? t : ""; });
    }
    case WM_GETTEXT: {
      std::string t;
      // The text is copied out first, so the caller's buffer is written without the lock held.
      with(hwnd, [&](Window& w) { t = w.text; });
      return plat::copy_bounded(t, reinterpret_cast<char*>(lp), static_cast<int>(wp));
    }
    case WM_GETTEXTLENGTH: {
      LRESULT n = 0;
      with(hwnd, [&](Window& w) { n = static_cast<LRESULT>(w.text.size()); });
      return n;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    // A procedure that does not paint still has to clear the update state, or BeginPaint would
    // later report an area that is out of date.
    case WM_PAINT: ValidateRect(hwnd, nullptr); return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_NCHITTEST: return plat::screen::default_hit_test(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    case WM_ERASEBKGND: return 1;
    default: return 0;
  }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return proc ? proc(hwnd, msg, wp, lp) : 0;
}

int GetClassNameA(HWND hwnd, char* buf, int size) {
  std::string n;
  if (!with(hwnd, [&](Window& w) { n = w.class_name; })) return 0;
  return plat::copy_bounded(n, buf, size);
}

namespace plat::win {
namespace {

// Sends a message to a window and waits for its answer, handling what
// other threads send to this one meanwhile; with a limit (ms, -1 none) the
// wait may end first, leaving the message to be handled unseen. False when
// there is no answer (no window, its thread gone, the limit reached).
bool send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, int limit_ms, LRESULT* result) {
  auto w = find(hwnd);
  if (!w) return false;
  // Within one thread the procedure is called directly, ahead of anything waiting in the queue.
  if (w->thread_id == current_thread_id()) {
    *result = dispatch_direct(hwnd, msg, wp, lp);
    return true;
  }
  auto target = w->queue;
  auto self = current_queue();
  // Shared by both sides: after a timeout the sender leaves while the other thread may still be
  // working on the call.
  auto call = std::make_shared<SentCall>();
  call->hwnd = hwnd;
  call->msg = msg;
  call->wp = wp;
  call->lp = lp;
  call->sender = self;
  {
    std::lock_guard lk(target->mutex);
    // Tested under the same mutex with which an ending thread clears alive. A call is therefore
    // either refused here or answered by the QueueHolder.
    if (!target->alive) return false;
    target->sent.push_back(call);
  }
  target->cv.notify_all();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(limit_ms, 0));
  std::unique_lock lk(self->mutex);
  for (;;) {
    // Serving while waiting is what lets two threads send to each other without a deadlock: each
    // answers the other's call before its own is done.
    serve_waiting(*self, lk);
    if (call->done) break;
    // complete notifies this queue when the answer is there, and so do new calls and posts, so the
    // loop tests done again after each wake.
    if (limit_ms < 0) self->cv.wait(lk);
    else if (self->cv.wait_until(lk, deadline) == std::cv_status::timeout && !call->done) return false;
  }
  lk.unlock();
  // An unlimited send passes the handler's exception on as if it had been called directly. A
  // limited one reports it as no answer.
  if (call->error) {
    if (limit_ms >= 0) return false;
    std::rethrow_exception(call->error);
  }
  *result = call->result;
  return true;
}

}  // namespace
}  // namespace plat::win

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = 0;
  // A missing answer and an answer of 0 look the same here; send_with_timeout tells them apart.
  return plat::win::send(hwnd, msg, wp, lp, -1, &r) ? r : 0;
}

bool plat::win::send_with_timeout(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, int timeout_ms, LRESULT* result) {
  // Negative values would mean no limit to send, so they are raised to 0.
  return send(hwnd, msg, wp, lp, std::max(timeout_ms, 0), result);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Without a window the message goes to the caller's own queue.
  return post_to(hwnd ? queue_of(hwnd) : current_queue(), make_msg(hwnd, msg, wp, lp));
}

namespace plat::win {

BOOL post_input(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, DWORD keys) {
  // The extra bit marks the key state as present, so that no keys pressed, a state of 0, is still
  // taken over by next_message.
  return post_to(queue_of(hwnd), make_msg(hwnd, msg, wp, lp), keys | kInputKeysValid);
}

DWORD input_keys_of_thread() { return t_input_keys; }

}  // namespace plat::win

// The message has no window, so DispatchMessageA drops it; the receiving thread must look at it in
// its own loop.
BOOL PostThreadMessageA(DWORD thread_id, UINT msg, WPARAM wp, LPARAM lp) {
  std::shared_ptr<ThreadQueue> q;
  {
    std::lock_guard lk(g_queues_mutex);
    auto it = g_queues.find(thread_id);
    if (it != g_queues.end()) q = it->second.lock();
  }
  return post_to(q, make_msg(nullptr, msg, wp, lp));
}

// Leaves a flag on the calling thread's queue. A second call before it is read replaces the exit
// code.
void PostQuitMessage(int exit_code) {
  auto q = current_queue();
  {
    std::lock_guard lk(q->mutex);
    q->quit = true;
    q->quit_code = exit_code;
  }
  q->cv.notify_all();
}

namespace {

struct Hook {
  DWORD thread;
  HOOKPROC proc;
  uintptr_t id;
};

struct Hooks {
  std::mutex mutex;
  std::vector<Hook> list;
  // Lets run_hooks return without locking in the usual case of no hooks, as it runs for the
  // messages taken by GetMessageA and PeekMessageA.
  std::atomic<size_t> count{0};
  uintptr_t next = 0x100;
};

Hooks& hooks() {
  static Hooks* h = new Hooks;
  return *h;
}

// The message hooks of the calling thread see a message taken from its queue.
void run_hooks(MSG* msg) {
  if (hooks().count == 0) return;
  // The procedures are copied and called without the lock, so a hook may install or remove hooks
  // itself.
  std::vector<HOOKPROC> procs;
  {
    std::lock_guard lk(hooks().mutex);
    for (const Hook& h : hooks().list)
      if (h.thread == current_thread_id()) procs.push_back(h.proc);
  }
  for (HOOKPROC p : procs) p(HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(msg));
}

}  // namespace

// Supports message hooks only. A thread id of 0 means the calling thread here, not all threads.
HHOOK SetWindowsHookExA(int id, HOOKPROC proc, HINSTANCE, DWORD thread_id) {
  if (id != WH_GETMESSAGE || !proc) return nullptr;
  std::lock_guard lk(hooks().mutex);
  const uintptr_t h = hooks().next++;
  hooks().list.push_back({thread_id ? thread_id : current_thread_id(), proc, h});
  ++hooks().count;
  return reinterpret_cast<HHOOK>(h);
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  std::lock_guard lk(hooks().mutex);
  auto& l = hooks().list;
  auto it = std::find_if(l.begin(), l.end(), [&](const Hook& h) { return h.id == reinterpret_cast<uintptr_t>(hook); });
  if (it == l.end()) return FALSE;
  l.erase(it);
  --hooks().count;
  return TRUE;
}

// run_hooks calls each hook of the thread itself, so there is no next one to call from inside a
// hook.
LRESULT CallNextHookEx(HHOOK, int, WPARAM, LPARAM) { return 0; }

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT min_filter, UINT max_filter) {
  if (!msg) return -1;
  const int r = next_message(msg, hwnd, min_filter, max_filter, true, true);
  // A WM_QUIT gives 0 and skips the hooks. Loops end on that 0.
  if (r > 0) run_hooks(msg);
  return r;
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT min_filter, UINT max_filter, UINT remove) {
  if (!msg) return FALSE;
  const int r = next_message(msg, hwnd, min_filter, max_filter, (remove & PM_REMOVE) != 0, false);
  if (r > 0 && (remove & PM_REMOVE)) run_hooks(msg);
  // A quit counts as a message found, so TRUE covers 0 as well; only -1 means nothing was waiting.
  return r >= 0;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  // A timer set with a callback carries it in lParam. This comes before the window test, because
  // such a timer may have no window.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  return dispatch_direct(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

BOOL InSendMessage() { return current_queue()->in_send > 0; }

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
  std::shared_ptr<ThreadQueue> q = hwnd ? queue_of(hwnd) : current_queue();
  if (!q) return 0;
  // A timer without a window gets a number of its own and the id passed in is ignored, so
  // KillTimer needs the returned value.
  if (!hwnd) id = g_next_timer_id++;
  // At least 1 ms: a timer with no interval would be due in every pass of next_message and keep
  // WM_PAINT from ever getting its turn.
  auto interval = std::chrono::milliseconds(std::max<UINT>(elapse_ms, 1));
  {
    std::lock_guard lk(q->mutex);
    auto it = std::find_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    Timer t{hwnd, id, interval, std::chrono::steady_clock::now() + interval, proc};
    // The same window and id restart the existing timer with the new interval and callback.
    if (it != q->timers.end()) *it = t;
    else q->timers.push_back(t);
  }
  // A thread asleep in next_message has to work out its waiting time again, since the new timer
  // may be due first.
  q->cv.notify_all();
  // 0 would read as failure, so a window timer with id 0 reports 1.
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::shared_ptr<ThreadQueue> q = hwnd ? queue_of(hwnd) : current_queue();
  if (!q) return FALSE;
  std::lock_guard lk(q->mutex);
  auto it = std::find_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == q->timers.end()) return FALSE;
  q->timers.erase(it);
  return TRUE;
}

BOOL SetWindowTextA(HWND hwnd, const char* text) {
  if (!IsWindow(hwnd)) return FALSE;
  // Goes through WM_SETTEXT and not straight to the field, so a control's procedure can react to
  // the new text.
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetWindowTextA(HWND hwnd, char* buf, int size) {
  if (!buf || size <= 0) return 0;
  // Leaves an empty string in the buffer if the window is gone and nothing answers.
  buf[0] = 0;
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buf)));
}

int GetWindowTextLengthA(HWND hwnd) { return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

// Returns whether the window was disabled before, not whether the call worked. WM_ENABLE is sent
// only when the state changes.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool was_disabled = false, changed = false;
  if (!with(hwnd, [&](Window& w) {
        was_disabled = !w.enabled;
        changed = w.enabled != (enable != 0);
        w.enabled = enable != 0;
      }))
    return FALSE;
  if (changed) SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was_disabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  bool e = false;
  with(hwnd, [&](Window& w) { e = w.enabled; });
  return e;
}

// Any command but SW_HIDE simply shows the window. The result is the earlier visibility, so FALSE
// also stands for a missing window.
BOOL ShowWindow(HWND hwnd, int cmd) {
  bool was = false, changed = false;
  const bool show = cmd != SW_HIDE;
  if (!with(hwnd, [&](Window& w) {
        was = w.visible;
        changed = w.visible != show;
        w.visible = show;
      }))
    return FALSE;
  if (changed) SendMessageA(hwnd, WM_SHOWWINDOW, show, 0);
  if (changed && show) {
    raise_window(hwnd);
    repaint_on_screen(hwnd);
  }
  if (changed) screen_changed();
  return was;
}

BOOL IsWindowVisible(HWND hwnd) {
  bool v = false;
  with(hwnd, [&](Window& w) { v = w.visible; });
  return v;
}

// The window to insert behind is ignored: without SWP_NOZORDER the window goes to the top.
BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int width, int height, UINT flags) {
  RECT r{};
  if (!with(hwnd, [&](Window& w) {
        if (!(flags & SWP_NOMOVE)) {
          // right and bottom move first, because they need the old left and top. A window from 10
          // to 110 moved to x = 30 gets right = 110 + 20 = 130, and then left = 30.
          w.rect.right += x - w.rect.left;
          w.rect.bottom += y - w.rect.top;
          w.rect.left = x;
          w.rect.top = y;
        }
        if (!(flags & SWP_NOSIZE)) {
          // Uses the corner as the move above left it, so moving and sizing in one call work
          // together.
          w.rect.right = w.rect.left + width;
          w.rect.bottom = w.rect.top + height;
        }
        r = w.rect;
      }))
    return FALSE;
  if (!(flags & SWP_NOMOVE)) SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<unsigned>(r.left), static_cast<unsigned>(r.top)));
  if (!(flags & SWP_NOSIZE)) {
    RECT c{};
    // WM_SIZE reports the client area, which is smaller than the given size by the frame.
    GetClientRect(hwnd, &c);
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<unsigned>(c.right), static_cast<unsigned>(c.bottom)));
    repaint_on_screen(hwnd);
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  if (!(flags & SWP_NOZORDER)) raise_window(hwnd);
  screen_changed();
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  // SWP_NOZORDER keeps the window's place in the stacking order.
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER);
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (!rect || !IsWindow(hwnd)) return FALSE;
  *rect = screen_rect(hwnd);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  if (!rect) return FALSE;
  return with(hwnd, [&](Window& w) { *rect = client_of(w); });
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  if (!pt || !IsWindow(hwnd)) return FALSE;
  // The client rectangle's corner on the screen is the origin of client coordinates: subtract it
  // here, add it in ClientToScreen.
  RECT r = client_screen_rect(hwnd);
  pt->x -= r.left;
  pt->y -= r.top;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  if (!pt || !IsWindow(hwnd)) return FALSE;
  RECT r = client_screen_rect(hwnd);
  pt->x += r.left;
  pt->y += r.top;
  return TRUE;
}

HWND GetParent(HWND hwnd) {
  HWND p = nullptr;
  // For a window without WS_CHILD this is its owner, so notifications from an owned window reach
  // the owner.
  with(hwnd, [&](Window& w) { p = (w.style & WS_CHILD) ? w.parent : w.owner; });
  return p;
}

HWND SetParent(HWND hwnd, HWND parent) {
  HWND old = nullptr;
  std::lock_guard lk(g_mutex);
  auto it = g_windows.find(reinterpret_cast<uintptr_t>(hwnd));
  if (it == g_windows.end()) return nullptr;
  old = it->second->parent;
  // The handle leaves the old parent's list before it joins the new one, so it does not stand in
  // both.
  if (old) {
    auto pit = g_windows.find(reinterpret_cast<uintptr_t>(old));
    if (pit != g_windows.end()) {
      auto& ch = pit->second->children;
      ch.erase(std::remove(ch.begin(), ch.end(), hwnd), ch.end());
    }
  }
  it->second->parent = parent;
  auto nit = g_windows.find(reinterpret_cast<uintptr_t>(parent));
  if (nit != g_windows.end()) nit->second->children.push_back(hwnd);
  return old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  std::lock_guard lk(g_mutex);
  auto it = g_windows.find(reinterpret_cast<uintptr_t>(hwnd));
  if (it == g_windows.end()) return nullptr;
  const Window& w = *it->second;
  switch (cmd) {
    case GW_OWNER: return w.owner;
    case GW_CHILD: return w.children.empty() ? nullptr : w.children.front();
    case GW_HWNDNEXT: {
      auto pit = g_windows.find(reinterpret_cast<uintptr_t>(w.parent));
      // Windows without a parent end here, so the next sibling is known for children only, in the
      // order they were added.
      if (pit == g_windows.end()) return nullptr;
      auto& ch = pit->second->children;
      auto pos = std::find(ch.begin(), ch.end(), hwnd);
      return (pos == ch.end() || pos + 1 == ch.end()) ? nullptr : *(pos + 1);
    }
  }
  return nullptr;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  std::lock_guard lk(g_mutex);
  auto it = g_windows.find(reinterpret_cast<uintptr_t>(hwnd));
  // Climbs through any number of levels and stops at the first window without WS_CHILD, so an
  // owned window is not a child of its owner.
  while (it != g_windows.end() && (it->second->style & WS_CHILD)) {
    if (it->second->parent == parent) return TRUE;
    it = g_windows.find(reinterpret_cast<uintptr_t>(it->second->parent));
  }
  return FALSE;
}

int GetDlgCtrlID(HWND hwnd) {
  int id = 0;
  with(hwnd, [&](Window& w) { id = w.id; });
  return id;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  LONG_PTR v = 0;
  with(hwnd, [&](Window& w) {
    switch (index) {
      case GWLP_WNDPROC: v = reinterpret_cast<LONG_PTR>(w.proc); break;
      case GWLP_HINSTANCE: v = reinterpret_cast<LONG_PTR>(w.instance); break;
      case GWLP_HWNDPARENT: v = reinterpret_cast<LONG_PTR>(w.owner); break;
      case GWLP_ID: v = w.id; break;
      case GWL_STYLE:
        // The two bits come from the live fields, since ShowWindow and EnableWindow change those
        // and not the stored style.
        v = static_cast<LONG_PTR>((w.style & ~(WS_VISIBLE | WS_DISABLED)) | (w.visible ? WS_VISIBLE : 0) | (w.enabled ? 0 : WS_DISABLED));
        break;
      case GWL_EXSTYLE: v = w.ex_style; break;
      case GWLP_USERDATA: v = w.user_data; break;
      // The dialog slots read as 0 on windows that are not dialogs.
      case DWLP_MSGRESULT: v = w.is_dialog ? w.msg_result : 0; break;
      case DWLP_DLGPROC: v = w.is_dialog ? reinterpret_cast<LONG_PTR>(w.dlgproc) : 0; break;
      case DWLP_USER: v = w.is_dialog ? w.dlg_user : 0; break;
    }
  });
  return v;
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  LONG_PTR old = 0;
  bool style_set = false;
  with(hwnd, [&](Window& w) {
    switch (index) {
      case GWLP_WNDPROC: old = reinterpret_cast<LONG_PTR>(w.proc); w.proc = reinterpret_cast<WNDPROC>(value); break;
      case GWLP_HINSTANCE: old = reinterpret_cast<LONG_PTR>(w.instance); w.instance = reinterpret_cast<HINSTANCE>(value); break;
      case GWLP_HWNDPARENT: old = reinterpret_cast<LONG_PTR>(w.owner); w.owner = reinterpret_cast<HWND>(value); break;
      case GWLP_ID: old = w.id; w.id = static_cast<int>(value); break;
      case GWL_STYLE:
        old = static_cast<LONG_PTR>(w.style);
        w.style = static_cast<DWORD>(value);
        // Keeps the separate fields in step with the new style. No WM_SHOWWINDOW or WM_ENABLE is
        // sent for it.
        w.visible = (w.style & WS_VISIBLE) != 0;
        w.enabled = (w.style & WS_DISABLED) == 0;
        style_set = true;
        break;
      case GWL_EXSTYLE: old = w.ex_style; w.ex_style = static_cast<DWORD>(value); break;
      case GWLP_USERDATA: old = w.user_data; w.user_data = value; break;
      case DWLP_MSGRESULT: if (w.is_dialog) { old = w.msg_result; w.msg_result = value; } break;
      case DWLP_DLGPROC: if (w.is_dialog) { old = reinterpret_cast<LONG_PTR>(w.dlgproc); w.dlgproc = reinterpret_cast<DLGPROC>(value); } break;
      case DWLP_USER: if (w.is_dialog) { old = w.dlg_user; w.dlg_user = value; } break;
    }
  });
  // Done after with has returned, because frame_changed locks again and may send WM_SIZE.
  if (style_set) frame_changed(hwnd);
  return old;
}

HWND SetFocus(HWND hwnd) {
  HWND prev;
  auto q = current_queue();
  bool elsewhere = false;
  {
    std::lock_guard lk(g_mutex);
    prev = q->focus;
    // Setting the same focus again sends no messages, which also stops a focus handler that sets
    // its own window from looping.
    if (prev == hwnd) return prev;
    if (hwnd) {
      auto it = g_windows.find(reinterpret_cast<uintptr_t>(hwnd));
      if (it == g_windows.end()) return nullptr;
      // A window of another thread cannot take this thread's focus; on the
      // screen that thread is asked to give it the focus (as a person's
      // click would), headless nothing happens.
      elsewhere = it->second->thread_id != current_thread_id();
    }
    if (!elsewhere) {
      // A window that is gone must not get WM_KILLFOCUS or be returned as the previous focus.
      if (prev && !g_windows.count(reinterpret_cast<uintptr_t>(prev))) prev = nullptr;  // destroyed meanwhile
      q->focus = hwnd;
    }
  }
  if (elsewhere) {
    if (plat::screen::look()) PostMessageA(hwnd, kFocusRequest, 0, 0);
    return nullptr;
  }
  // Sent after the lock is released and after the field has changed, so GetFocus inside either
  // handler gives the new window.
  if (prev) SendMessageA(prev, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd) SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(prev), 0);
  return prev;
}

HWND GetFocus() {
  auto q = current_queue();
  std::lock_guard lk(g_mutex);
  return q->focus;
}

HWND SetActiveWindow(HWND hwnd) {
  auto q = current_queue();
  HWND prev;
  {
    std::lock_guard lk(g_mutex);
    prev = q->active;
    q->active = hwnd;
  }
  // Has no effect for null and for child windows, which have no place in the stacking order.
  raise_window(hwnd);
  return prev;
}

HWND GetActiveWindow() {
  auto q = current_queue();
  std::lock_guard lk(g_mutex);
  return q->active;
}

HWND SetCapture(HWND hwnd) {
  std::lock_guard lk(g_mutex);
  // A null or unknown handle clears the capture. The previous holder is returned but gets no
  // message about it.
  return std::exchange(tables().capture, g_windows.count(reinterpret_cast<uintptr_t>(hwnd)) ? hwnd : nullptr);
}

BOOL ReleaseCapture() {
  std::lock_guard lk(g_mutex);
  tables().capture = nullptr;
  return TRUE;
}

HWND GetCapture() {
  std::lock_guard lk(g_mutex);
  return tables().capture;
}

BOOL BringWindowToTop(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  raise_window(hwnd);
  return TRUE;
}

BOOL SetForegroundWindow(HWND hwnd) {
  SetActiveWindow(hwnd);
  return IsWindow(hwnd);
}

// On the screen the window in front is the one the person works in,
// whichever thread owns it; headless it is the thread's active window.
HWND GetForegroundWindow() { return plat::screen::is_open() ? plat::screen::active_window() : GetActiveWindow(); }

HWND GetDesktopWindow() { return nullptr; }

HWND FindWindowA(const char* class_name, const char* title) {
  std::lock_guard lk(g_mutex);
  HWND best = nullptr;
  uintptr_t best_key = UINTPTR_MAX;
  // Null for the class or the title means that any will do. The class is compared without regard
  // to case, the title exactly.
  for (auto& [k, w] : g_windows) {
    if (w->style & WS_CHILD) continue;
    if (class_name && !iequal(w->class_name, class_name)) continue;
    if (title && w->text != title) continue;
    // Handles grow by 4 with each new window, so the smallest key is the oldest one.
    if (k < best_key) {  // the oldest match, independent of table order
      best_key = k;
      best = w->handle;
    }
  }
  return best;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id) {
  DWORD t = 0;
  with(hwnd, [&](Window& w) { t = w.thread_id; });
  // All windows live in this process, so one fixed number serves as its id.
  if (process_id) *process_id = 1;
  return t;
}

// Grows the update rectangle to the smallest one that covers the old and the new area: 0,0,10,10
// joined with 20,5,30,8 gives 0,0,30,10. A null rect means the whole client area.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL) {
  std::shared_ptr<ThreadQueue> q;
  if (!with(hwnd, [&](Window& w) {
        RECT r = rect ? *rect : client_of(w);
        bool empty = w.update.right <= w.update.left || w.update.bottom <= w.update.top;
        // An empty rectangle is replaced and not joined, or its zeros would stretch the area to
        // the top left corner.
        if (empty) w.update = r;
        else w.update = RECT{std::min(w.update.left, r.left), std::min(w.update.top, r.top), std::max(w.update.right, r.right),
                             std::max(w.update.bottom, r.bottom)};
        w.invalid = true;
        q = w.queue;
      }))
    return FALSE;
  // After with has returned, since wake takes the queue's mutex and the lock order forbids doing
  // that under the window lock.
  wake(q);
  return TRUE;
}

// Clears the whole update area, whatever rectangle is passed.
BOOL ValidateRect(HWND hwnd, const RECT*) {
  return with(hwnd, [&](Window& w) {
    w.invalid = false;
    w.update = RECT{0, 0, 0, 0};
  });
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  bool any = false;
  with(hwnd, [&](Window& w) {
    any = w.update.right > w.update.left && w.update.bottom > w.update.top;
    if (rect) *rect = w.update;
  });
  return any;
}

BOOL UpdateWindow(HWND hwnd) {
  bool any = false;
  with(hwnd, [&](Window& w) {
    any = w.invalid;
    // Cleared before sending, so the message loop does not deliver a second WM_PAINT. The update
    // rectangle stays for BeginPaint to report.
    w.invalid = false;
  });
  if (any) SendMessageA(hwnd, WM_PAINT, 0, 0);
  return IsWindow(hwnd);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  if (ps) {
    *ps = PAINTSTRUCT{};
    // Has to be read before ValidateRect empties it.
    GetUpdateRect(hwnd, &ps->rcPaint, FALSE);
  }
  ValidateRect(hwnd, nullptr);
  HDC hdc = GetDC(hwnd);
  if (ps) ps->hdc = hdc;
  return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
  return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
  if (!placement) return FALSE;
  return with(hwnd, [&](Window& w) {
    placement->flags = 0;
    placement->showCmd = w.visible ? SW_SHOWNORMAL : SW_HIDE;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    // The current rectangle, so passing the structure to SetWindowPlacement puts the window back
    // where it was.
    placement->rcNormalPosition = w.rect;
  });
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
  if (!placement || !IsWindow(hwnd)) return FALSE;
  const RECT& r = placement->rcNormalPosition;
  MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  ShowWindow(hwnd, static_cast<int>(placement->showCmd));
  return TRUE;
}

// Fixed values, so layouts computed from them come out the same on every machine. Other indexes
// give 0.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return 1280;
    case SM_CYSCREEN: return 1024;
    case SM_CXICON:
    case SM_CYICON: return 32;
    default: return 0;
  }
}
