#include "lib2d/alloc2d.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "lib2d/core_link.h"
#include "platform/fault_injection.h"

namespace {
// Blocks of every detail and thread: a process-wide tally, atomic since
// the machining threads allocate too.
std::atomic<int64_t> g_live{0};
}  // namespace

void* alloc2d(size_t size) {
  if (plat::fault::fails(plat::fault::Point::allocation)) {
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

// The hooks of core_link.h: they do nothing.
void on_alloc_failure() {}
void on_write_error(const char*, std::FILE*) {}
