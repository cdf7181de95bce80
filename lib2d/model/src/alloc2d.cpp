#include "lib2d/alloc2d.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "lib2d/core_link.h"

namespace {
std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_fail_countdown{0};
}  // namespace

void* alloc2d(size_t size) {
  int64_t n = g_fail_countdown.load();
  if (n > 0 && g_fail_countdown.fetch_sub(1) == 1) {
    on_alloc_failure();
    return nullptr;
  }
  void* p = std::calloc(1, size ? size : 1);
  if (!p) {
    on_alloc_failure();
    return nullptr;
  }
  ++g_live;
  return p;
}

void free2d(void* p) {
  if (!p) return;
  --g_live;
  std::free(p);
}

char* dup_text2d(const char* text, size_t length) {
  char* s = static_cast<char*>(alloc2d(length + 1));
  if (s && length) std::memcpy(s, text, length);
  return s;
}

int64_t live_blocks2d() { return g_live.load(); }

void fail_allocation_after2d(int64_t n) { g_fail_countdown = n > 0 ? n : 0; }
