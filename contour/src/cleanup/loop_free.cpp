#include "loop_free.h"

#include <bit>
#include <cstdint>
#include <new>

#include "geom_util.h"
#include "tolerances_internal.h"

using cgeom::T;

namespace {

// Equal bit for bit: a NaN matches itself, and 0 does not match -0. (The
// differences of all six values are gathered before one test: most
// elements compared are equal, and the values are read in place rather
// than copied out first.)
__attribute__((always_inline)) inline std::uint64_t Bits(double v) {
  return std::bit_cast<std::uint64_t>(v);
}

__attribute__((always_inline)) inline bool SamePoint(const BCntElement* e, double x, double y,
                                                     double cumLength, double cx, double cy,
                                                     double radius, int arcDir) {
  const std::uint64_t differ = (Bits(x) ^ Bits(e->x)) | (Bits(y) ^ Bits(e->y)) |
                               (Bits(cumLength) ^ Bits(e->cumLength)) |
                               (Bits(cx) ^ Bits(e->cx)) | (Bits(cy) ^ Bits(e->cy)) |
                               (Bits(radius) ^ Bits(e->radius));
  return e->arcDir == arcDir && differ == 0;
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
    if (!e && i == c.size) return true;
  }
  return false;
}
