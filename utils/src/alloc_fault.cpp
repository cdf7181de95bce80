/*
 * Makes a chosen number of upcoming growths fail, counting them down in an atomic that concurrent
 * callers can share.
 */
#include "utils/alloc_fault.h"

#include <atomic>

namespace utils::testing {
namespace {
std::atomic<int> g_pending{0};
}

void fail_next_growths(int n) { g_pending = n > 0 ? n : 0; }

bool growth_fails() {
  int n = g_pending.load();
  while (n > 0) {
    // A failed exchange reloads n, so each pending failure is handed out once.
    if (g_pending.compare_exchange_weak(n, n - 1)) return true;
  }
  return false;
}

}  // namespace utils::testing
