#include "platform/sync.h"

#include <chrono>
#include <thread>

#include "window_impl.h"

DWORD GetCurrentThreadId() { return plat::win::current_thread_id(); }

DWORD GetTickCount() {
  using namespace std::chrono;
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
