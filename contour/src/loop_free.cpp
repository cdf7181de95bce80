/*
 * Remembers element chains by value, each with the tolerances in force when it was added, so that
 * a later chain can be recognised by its contents rather than its address.
 */
#include "loop_free.h"

#include <cstring>
#include <new>

#include "geom_util.h"

using cgeom::T;

namespace {

// Equal bit for bit: a NaN matches itself, and 0 does not match -0.
bool Same(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

bool SamePoint(const BCntElement* e, double x, double y, double cumLength, double cx, double cy,
               double radius, int arcDir) {
  // Doubles alone leave no padding for the byte comparison to trip on; the int arcDir is compared
  // apart.
  const double kept[6] = {x, y, cumLength, cx, cy, radius};
  const double now[6] = {e->x, e->y, e->cumLength, e->cx, e->cy, e->radius};
  return e->arcDir == arcDir && Same(kept, now, sizeof kept);
}

}  // namespace

void LoopFreeChains::Add(const BCntElement* first) {
  try {
    size_t count = 0;
    for (const BCntElement* e = first; e; e = e->next) ++count;
    Chain c{T(), std::unique_ptr<Point[]>(new Point[count]), count};
    Point* p = c.points.get();
    for (const BCntElement* e = first; e; e = e->next, ++p)
      *p = {e->x, e->y, e->cumLength, e->cx, e->cy, e->radius, e->arcDir};
    // Reached only once the copy is complete: where memory runs out, the chain goes unrecorded and
    // Holds simply fails to find it.
    chains_.push_back(std::move(c));
  } catch (const std::bad_alloc&) {
  }
}

bool LoopFreeChains::Holds(const BCntElement* first) const {
  for (const Chain& c : chains_) {
    if (!SameTolerances(c.tolerances, T())) continue;
    const BCntElement* e = first;
    size_t i = 0;
    for (; e && i < c.size; e = e->next, ++i) {
      const Point& p = c.points[i];
      if (!SamePoint(e, p.x, p.y, p.cumLength, p.cx, p.cy, p.radius, p.arcDir)) break;
    }
    // Both must end together: against 3 kept points, a chain of 4 stops at i = 3 with e still set,
    // no match.
    if (!e && i == c.size) return true;
  }
  return false;
}
