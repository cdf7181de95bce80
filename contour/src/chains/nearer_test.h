#pragma once
// The test of the nearest-point searches that tells an element no nearer to
// a point than a limit from its box, before measuring it (not installed).
#include "contour/records.h"
#include "geom_util.h"
#include "point_tests.h"
#include "run_box.h"

// An element is measured at a point of it, or for an arc at the point of its
// circle nearest (x, y) when that lies within tolNinth of the arc's side of
// its chord and off its chord's ends by no more, or (from within tolNinth of
// its centre) as its radius: no nearer than the arc's box widened by four
// times that.
struct NearerTest {
  double x, y, limit, reach, widen;
  NearerTest(double px, double py, double lim)
      : x(px), y(py), limit(lim), reach(lim * (1 + 1e-12) + 1e-12),
        widen(4 * cgeom::T().tolNinth) {}
  // Whether e, reached from p, measures nearer than the limit.
  bool Nearer(const BCntElement* p, const BCntElement* e) const {
    if (StretchBoxBeyond(x, y, StretchBox(p->x, p->y, e, e->x, e->y),
                         e->arcDir == 0 ? 0.0 : widen, reach))
      return false;
    return ElementDistance(x, y, p, e) < limit;
  }
};
