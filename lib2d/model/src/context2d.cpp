#include "lib2d/context2d.h"

#include <cstdio>
#include <cstdlib>

#include "lib2d/detail.h"

namespace {

// The root of the library's state: a run of the program is one 2D session,
// which holds its own context and knows the detail context in force.
struct Session2D {
  DetailContext2D own;
  std::atomic<DetailContext2D*> active{nullptr};  // null: own
  SessionContext2D context;
};

// Made once and never destroyed: the parts hold lists of C-style records
// (fonts, details, toolpath groups) that the run frees where it means to;
// destroying the parts at exit would free the holders and leave those
// records behind, and would run after other libraries' statics are gone.
Session2D& session() {
  static Session2D& s = *new Session2D;
  return s;
}

// Hands out the part numbers; a number, once given, never changes.
constinit std::atomic<std::size_t> g_next_slot{0};

}  // namespace

std::size_t next_context_part_slot2d() { return g_next_slot.fetch_add(1, std::memory_order_relaxed); }

void too_many_context_parts2d(std::size_t limit) {
  std::fprintf(stderr, "zor2d: more than %zu kinds of context part\n", limit);
  std::abort();
}

DetailContext2D& detail_context2d() {
  Session2D& s = session();
  DetailContext2D* active = s.active.load(std::memory_order_acquire);
  return active ? *active : s.own;
}

SessionContext2D& session_context2d() { return session().context; }

DetailContext2D* own_context2d(Detail* d) {
  if (!d) return nullptr;
  if (!d->context) d->context = new DetailContext2D(detail_context2d());
  return d->context;
}

void activate_detail_context2d(Detail* d) {
  Session2D& s = session();
  DetailContext2D* active = s.active.load(std::memory_order_acquire);
  if (!d) {
    if (active) s.own = *active;
    s.active.store(nullptr, std::memory_order_release);
    return;
  }
  s.active.store(own_context2d(d), std::memory_order_release);
}

void release_detail_context2d(Detail* d) {
  if (!d || !d->context) return;
  Session2D& s = session();
  if (s.active.load(std::memory_order_acquire) == d->context) {
    s.own = *d->context;
    s.active.store(nullptr, std::memory_order_release);
  }
  delete d->context;
  d->context = nullptr;
}
