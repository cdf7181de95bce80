#include "base/command_queries.h"

#include "platform/sync.h"

namespace {

// Hooks the shell fills once as it loads, the same for every session.
// Zero until the shell registers: constant-initialised, so registering from
// another library's start-up never meets an unconstructed table.
zor::base::CommandQueries g_queries{};

// The display lock lives as long as the process: a command thread that
// outlives the tear-down must never meet a deleted lock.
CRITICAL_SECTION& display_lock() {
  static CRITICAL_SECTION* lock = [] {
    static CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    return &cs;
  }();
  return *lock;
}

}  // namespace

namespace zor::base {

void register_command_queries(const CommandQueries& queries) { g_queries = queries; }
CommandQueries registered_command_queries() { return g_queries; }

}  // namespace zor::base

extern "C" {

void PointWait(int* x, int* y, int* status) {
  if (g_queries.point_wait) return g_queries.point_wait(x, y, status);
  if (x) *x = 0;
  if (y) *y = 0;
  if (status) *status = -1;
}

int zor_esc_hit() { return g_queries.esc_hit ? g_queries.esc_hit() : 0; }

void SetRetStat(int status) {
  if (g_queries.set_ret_stat) g_queries.set_ret_stat(status);
}

void EnterDisplay() { EnterCriticalSection(&display_lock()); }
void LeaveDisplay() { LeaveCriticalSection(&display_lock()); }

}  // extern "C"
