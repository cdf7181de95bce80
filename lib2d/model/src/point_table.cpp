// The sorted point table of the current detail: ascending (x, y), coincident
// points (closer than 2^-23 in both coordinates) shared and counted.
#include <cmath>
#include <new>

#include "lib2d/alloc2d.h"
#include "lib2d/core_link.h"
#include "model_state.h"

namespace {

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

namespace {

// The index of d's list, rebuilt when it describes another list; null when
// memory ran out (the hook has been told).
PointIndex2D* index_of(Detail* d) {
  PointIndex2D& index = model2d().point_index;
  if (index.serves(d)) return &index;
  try {
    index.rebuild(d);
  } catch (const std::bad_alloc&) {
    on_alloc_failure();
    return nullptr;
  }
  return &index;
}

DetailPoint* last_of(Detail* d) {
  DetailPoint* p = d->points;
  while (p && p->next) p = p->next;
  return p;
}

}  // namespace

DetailPoint* create_point(double x, double y) {
  ModelState2D& m = model2d();
  Detail* d = m.current;
  if (!d) return nullptr;
  DisplayLock2D lock;
  PointIndex2D* index = index_of(d);
  if (!index) return nullptr;
  if (DetailPoint* p = index->coincident(x, y)) {
    ++p->refcount;
    set_detail_changed(1);
    return p;
  }
  // A point that is not a number compares with none: it goes to the end.
  DetailPoint* after = std::isnan(x) || std::isnan(y) ? last_of(d) : index->before(x, y);
  DetailPoint* n = make_point(x, y);
  if (!n) return nullptr;
  try {
    index->insert(n);
  } catch (const std::bad_alloc&) {
    free2d(n);
    on_alloc_failure();
    return nullptr;
  }
  n->refcount = 1;
  link_after(d, after, n);
  index->follow_head(d->points);
  set_detail_changed(1);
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
  if (d->points && !after) after = last_of(d);  // no point appended yet: after the last one
  n->id = after ? after->id + 1 : 1;
  // Appended points keep the file's order; the index follows them while it
  // serves this list, else it is built anew when a point is next looked up.
  PointIndex2D& index = m.point_index;
  bool indexed = index.serves(d);
  if (indexed) {
    try {
      index.insert(n);
    } catch (const std::bad_alloc&) {
      indexed = false;
    }
  }
  link_after(d, after, n);
  if (indexed) index.follow_head(d->points); else index.forget(d);
  m.last_appended = n;
  set_detail_changed(1);
  return n;
}

void release_point(DetailPoint* p) {
  ModelState2D& m = model2d();
  Detail* d = m.current;
  if (!p || !d) return;
  DisplayLock2D lock;
  set_detail_changed(1);
  if (p->refcount > 1) {
    --p->refcount;
    return;
  }
  PointIndex2D& index = m.point_index;
  const bool indexed = index.serves(d);
  if (indexed) index.erase(p);
  if (p->prev) p->prev->next = p->next; else if (d->points == p) d->points = p->next;
  if (p->next) p->next->prev = p->prev;
  if (indexed) index.follow_head(d->points); else index.forget(d);
  if (m.point_id_cursor == p) m.point_id_cursor = nullptr;
  if (m.last_appended == p) m.last_appended = p->prev;
  if (m.preferred_start == p) m.preferred_start = nullptr;
  free2d(p);
}

void forget_point_index(const Detail* d) { model2d().point_index.forget(d); }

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
  return d ? last_of(d) : nullptr;
}
