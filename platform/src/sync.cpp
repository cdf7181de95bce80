/*
 * Provides Windows-style threads, events, waits and critical sections on top of the C++ standard
 * library. A handle is a number that a table maps to a shared object; running threads and waits
 * keep their own reference, so closing a handle neither stops a thread nor breaks a wait in
 * progress. Events and threads share a signalled flag, and a change that may let a wait finish
 * wakes every waiter to recheck its own objects. Thread bodies run detached, and an exception
 * leaving one becomes a failure code and a stored message.
 */
#include "platform/sync.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "window_impl.h"

namespace plat {
namespace {

// Every waitable state change happens under this one mutex and wakes
// every waiter, which keeps waits on several objects simple and exact.
struct WaitState {
  std::mutex mutex;
  std::condition_variable cv;
};
WaitState& wait_state() {
  static WaitState* w = new WaitState;  // never destroyed: detached threads may wait at exit
  return *w;
}
std::mutex& g_wait_mutex = wait_state().mutex;
std::condition_variable& g_wait_cv = wait_state().cv;

struct Waitable : handles::Object {
  bool signalled = false;  // guarded by g_wait_mutex
  // When set, a wait that succeeds clears the signal again, so one SetEvent() lets one waiter
  // through.
  bool auto_reset = false;
};

struct Event : Waitable {};

struct ThreadObject : Waitable {
  DWORD id = 0;
  DWORD exit_code = STILL_ACTIVE;  // guarded by g_wait_mutex
  bool suspended = false;          // guarded by g_wait_mutex
};

struct HandleTable {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<handles::Object>> objects;
  std::mutex failures_mutex;
  std::vector<std::string> failures;
};
HandleTable& handle_table() {
  static HandleTable* t = new HandleTable;  // never destroyed, as the wait state
  return *t;
}
std::mutex& g_table_mutex = handle_table().mutex;
auto& g_table = handle_table().objects;
std::mutex& g_failures_mutex = handle_table().failures_mutex;
auto& g_failures = handle_table().failures;
// Guarded by g_table_mutex. add() steps by 4 before use, so the first handle is 0x10004, and
// closing a handle does not free its number for reuse.
uintptr_t g_next_handle = 0x10000;

// Notifies after unlocking, so woken threads do not run straight into a held mutex.
void signal(Waitable& w) {
  {
    std::lock_guard lk(g_wait_mutex);
    w.signalled = true;
  }
  g_wait_cv.notify_all();
}

// Returns once the new thread has reported its id, which happens before the suspended check; a
// suspended thread therefore does not block its creator.
HANDLE launch(std::function<DWORD()> f, bool suspended, DWORD* id_out) {
  auto t = std::make_shared<ThreadObject>();
  t->suspended = suspended;
  HANDLE h = handles::add(t);
  std::promise<DWORD> id_promise;
  std::future<DWORD> id_future = id_promise.get_future();
  // The lambda owns a reference to t, so the thread can still record its result after its handle
  // is closed.
  std::thread([t, f = std::move(f), id_promise = std::move(id_promise)]() mutable {
    t->id = GetCurrentThreadId();
    id_promise.set_value(t->id);
    {
      std::unique_lock lk(g_wait_mutex);
      g_wait_cv.wait(lk, [&] { return !t->suspended; });
    }
    // Stays in place if f() throws.
    DWORD code = ZOR_THREAD_FAILED;
    try {
      code = f();
    } catch (const std::exception& e) {
      std::lock_guard lk(g_failures_mutex);
      g_failures.push_back("thread " + std::to_string(t->id) + ": " + e.what());
    } catch (...) {
      std::lock_guard lk(g_failures_mutex);
      g_failures.push_back("thread " + std::to_string(t->id) + ": unknown exception");
    }
    {
      std::lock_guard lk(g_wait_mutex);
      // Set under the same lock as the signal, so whoever sees the thread finished also reads its
      // final exit code.
      t->exit_code = code;
      t->signalled = true;
    }
    g_wait_cv.notify_all();
  }).detach();
  DWORD id = id_future.get();
  if (id_out) *id_out = id;
  return h;
}

// Null for an unknown handle and for one of another kind: SetEvent() on a thread's handle returns
// FALSE.
template <class T>
std::shared_ptr<T> get_as(HANDLE h) {
  return std::dynamic_pointer_cast<T>(handles::get(h));
}

}  // namespace

namespace handles {

HANDLE add(std::shared_ptr<Object> object) {
  std::lock_guard lk(g_table_mutex);
  g_next_handle += 4;
  g_table[g_next_handle] = std::move(object);
  return reinterpret_cast<HANDLE>(g_next_handle);
}

std::shared_ptr<Object> get(HANDLE handle) {
  std::lock_guard lk(g_table_mutex);
  auto it = g_table.find(reinterpret_cast<uintptr_t>(handle));
  return it == g_table.end() ? nullptr : it->second;
}

}  // namespace handles

HANDLE start_thread(std::function<DWORD()> f) { return launch(std::move(f), false, nullptr); }

// Returns a copy; the messages stay stored, so later calls return them again.
std::vector<std::string> thread_failures() {
  std::lock_guard lk(g_failures_mutex);
  return g_failures;
}

}  // namespace plat

using namespace plat;

DWORD GetCurrentThreadId() { return plat::win::current_thread_id(); }

// The cut to 32 bits makes the count wrap after 2^32 ms, about 49.7 days; unsigned subtraction of
// two values still gives the right span across one wrap.
DWORD GetTickCount() {
  using namespace std::chrono;
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

HANDLE CreateEventA(void*, BOOL manual_reset, BOOL initial_state, const char*) {
  auto e = std::make_shared<Event>();
  e->auto_reset = !manual_reset;
  e->signalled = initial_state != 0;
  return handles::add(e);
}

BOOL SetEvent(HANDLE event) {
  auto e = get_as<Event>(event);
  if (!e) return FALSE;
  signal(*e);
  return TRUE;
}

// Wakes nobody, as clearing a signal cannot complete a wait.
BOOL ResetEvent(HANDLE event) {
  auto e = get_as<Event>(event);
  if (!e) return FALSE;
  std::lock_guard lk(g_wait_mutex);
  e->signalled = false;
  return TRUE;
}

HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE start, void* param, DWORD flags, DWORD* thread_id) {
  if (!start) return nullptr;
  return launch([start, param] { return start(param); }, (flags & CREATE_SUSPENDED) != 0, thread_id);
}

uintptr_t _beginthreadex(void*, unsigned, unsigned (*start)(void*), void* param, unsigned flags, unsigned* thread_id) {
  if (!start) return 0;
  DWORD id = 0;
  HANDLE h = launch([start, param] { return static_cast<DWORD>(start(param)); }, (flags & CREATE_SUSPENDED) != 0, &id);
  if (thread_id) *thread_id = id;
  return reinterpret_cast<uintptr_t>(h);
}

// Suspension is a flag and not a count: the result is 1 if the thread was held at its start,
// otherwise 0, and one call releases it.
DWORD ResumeThread(HANDLE thread) {
  auto t = get_as<ThreadObject>(thread);
  if (!t) return static_cast<DWORD>(-1);
  DWORD was;
  {
    std::lock_guard lk(g_wait_mutex);
    was = t->suspended ? 1 : 0;
    t->suspended = false;
  }
  g_wait_cv.notify_all();
  return was;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exit_code) {
  auto t = get_as<ThreadObject>(thread);
  if (!t || !exit_code) return FALSE;
  std::lock_guard lk(g_wait_mutex);
  *exit_code = t->exit_code;
  return TRUE;
}

// All handles are resolved before waiting, so one bad handle fails the call without consuming any
// signal.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles_in, BOOL wait_all, DWORD timeout_ms) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles_in) return WAIT_FAILED;
  std::vector<std::shared_ptr<Waitable>> objs;
  for (DWORD i = 0; i < count; ++i) {
    auto w = get_as<Waitable>(handles_in[i]);
    if (!w) return WAIT_FAILED;
    objs.push_back(std::move(w));
  }
  // Must run with g_wait_mutex held, so that testing and clearing are one step. With wait_all no
  // auto-reset signal is cleared until all objects are signalled. Otherwise the lowest signalled
  // index wins: with objects 1 and 2 set, the result is WAIT_OBJECT_0 + 1 and object 2 stays set.
  auto ready = [&]() -> DWORD {
    if (wait_all) {
      for (auto& o : objs)
        if (!o->signalled) return WAIT_TIMEOUT;
      for (auto& o : objs)
        if (o->auto_reset) o->signalled = false;
      return WAIT_OBJECT_0;
    }
    for (DWORD i = 0; i < count; ++i) {
      if (!objs[i]->signalled) continue;
      if (objs[i]->auto_reset) objs[i]->signalled = false;
      return WAIT_OBJECT_0 + i;
    }
    return WAIT_TIMEOUT;
  };
  // Fixed once, so wake-ups meant for other waiters do not lengthen the timeout.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::unique_lock lk(g_wait_mutex);
  for (;;) {
    DWORD r = ready();
    if (r != WAIT_TIMEOUT || timeout_ms == 0) return r;
    if (timeout_ms == INFINITE) {
      g_wait_cv.wait(lk);
    } else if (g_wait_cv.wait_until(lk, deadline) == std::cv_status::timeout) {
      // A signal may have come just as the time ran out, so the objects are checked a last time.
      return ready();
    }
  }
}

DWORD WaitForSingleObject(HANDLE handle, DWORD timeout_ms) { return WaitForMultipleObjects(1, &handle, FALSE, timeout_ms); }

BOOL CloseHandle(HANDLE handle) {
  std::lock_guard lk(g_table_mutex);
  return g_table.erase(reinterpret_cast<uintptr_t>(handle)) ? TRUE : FALSE;
}

void InitializeCriticalSection(CRITICAL_SECTION* cs) {
  // Recursive, so the owning thread may enter again; it must leave as many times as it entered.
  if (cs) cs->impl = new std::recursive_mutex;
}

void DeleteCriticalSection(CRITICAL_SECTION* cs) {
  if (!cs) return;
  delete static_cast<std::recursive_mutex*>(cs->impl);
  cs->impl = nullptr;
}

// The section must be initialized and not yet deleted: impl is used unchecked, here and in the two
// calls below.
void EnterCriticalSection(CRITICAL_SECTION* cs) { static_cast<std::recursive_mutex*>(cs->impl)->lock(); }

void LeaveCriticalSection(CRITICAL_SECTION* cs) { static_cast<std::recursive_mutex*>(cs->impl)->unlock(); }

BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs) { return static_cast<std::recursive_mutex*>(cs->impl)->try_lock(); }
