// The sorted point table of the current detail: ascending (x, y), coincident
// points (closer than 2^-23 in both coordinates) shared and counted.
#include <cmath>

#include "lib2d/alloc2d.h"
#include "lib2d/core_link.h"
#include "model_state.h"

namespace {

bool coincident(const DetailPoint* p, double x, double y) {
  return std::fabs(p->x - x) < kPointEps2D && std::fabs(p->y - y) < kPointEps2D;
}

DetailPoint* make_point(double x, double y) {
  DetailPoint* p = alloc_record2d<DetailPoint>();
  if (!p) return nullptr;
  p->x = x;
  p->y = y;
  return p;
}

void link_after(Detail* d, DetailPoint* after, DetailPoint* p) {
  if (!after) {  // becomes the first
    p->prev = nullptr;
    p->next = d->points;
    if (d->points) d->points->prev = p;
    d->points = p;
    return;
  }
  p->prev = after;
  p->next = after->next;
  if (after->next) after->next->prev = p;
  after->next = p;
}

}  // namespace

int compare_points(const DetailPoint* a, double x, double y) {
  return a->x > x || (a->x == x && a->y > y);
}

DetailPoint* create_point(double x, double y) {
  ModelState2D& m = model2d();
  Detail* d = m.current;
  if (!d) return nullptr;
  DisplayLock2D lock;
  DetailPoint* p = d->points ? (m.point_search ? m.point_search : d->points) : nullptr;
  DetailPoint* insert_after = nullptr;
  if (p) {
    // From the cursor, walk towards the new point until it is found or
    // passed; the cursor stays at the last point compared.
    const bool backward = !coincident(p, x, y) && compare_points(p, x, y);
    for (;;) {
      m.point_search = p;
      if (coincident(p, x, y)) {
        ++p->refcount;
        m.changed = 1;
        return p;
      }
      const bool greater = compare_points(p, x, y);
      if (backward && !greater) {
        insert_after = p;
        break;
      }
      if (!backward && greater) {
        insert_after = p->prev;
        break;
      }
      DetailPoint* q = backward ? p->prev : p->next;
      if (!q) {
        insert_after = backward ? nullptr : p;
        break;
      }
      p = q;
    }
  }
  DetailPoint* n = make_point(x, y);
  if (!n) return nullptr;
  n->refcount = 1;
  link_after(d, insert_after, n);
  if (!m.point_search) m.point_search = n;
  m.changed = 1;
  return n;
}

DetailPoint* append_point(double x, double y) {
  ModelState2D& m = model2d();
  Detail* d = m.current;
  if (!d) return nullptr;
  DisplayLock2D lock;
  DetailPoint* n = make_point(x, y);
  if (!n) return nullptr;
  DetailPoint* after = d->points ? m.last_appended : nullptr;
  if (d->points && !after) {  // no point appended yet: after the last one
    after = d->points;
    while (after->next) after = after->next;
  }
  n->id = after ? after->id + 1 : 1;
  link_after(d, after, n);
  m.last_appended = n;
  m.changed = 1;
  return n;
}

void release_point(DetailPoint* p) {
  ModelState2D& m = model2d();
  Detail* d = m.current;
  if (!p || !d) return;
  DisplayLock2D lock;
  m.changed = 1;
  if (p->refcount > 1) {
    --p->refcount;
    return;
  }
  if (p->prev) p->prev->next = p->next; else if (d->points == p) d->points = p->next;
  if (p->next) p->next->prev = p->prev;
  if (m.point_search == p) m.point_search = nullptr;
  if (m.point_id_cursor == p) m.point_id_cursor = nullptr;
  if (m.last_appended == p) m.last_appended = p->prev;
  if (m.preferred_start == p) m.preferred_start = nullptr;
  free2d(p);
}

DetailPoint* find_point_by_id(int32_t id) {
  ModelState2D& m = model2d();
  Detail* d = m.current;
  if (!d || id <= 0) return nullptr;
  DetailPoint* c = m.point_id_cursor;
  if (id == 1 || !c || c->id == 0) c = d->points;
  DetailPoint* found = nullptr;
  if (c && c->id < id) {
    for (DetailPoint* p = c; p; p = p->next)
      if (p->id == id) { found = p; break; }
  } else {
    for (DetailPoint* p = c; p; p = p->prev)
      if (p->id == id) { found = p; break; }
  }
  if (!found)
    for (DetailPoint* p = d->points; p; p = p->next)
      if (p->id == id) { found = p; break; }
  m.point_id_cursor = found ? found : d->points;
  return found;
}

DetailPoint* last_point() {
  Detail* d = model2d().current;
  if (!d || !d->points) return nullptr;
  DetailPoint* p = d->points;
  while (p->next) p = p->next;
  return p;
}
