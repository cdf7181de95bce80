#pragma once
// Boxes of points, of stretches of elements and of runs of parts, and the
// tests that tell a point or a box out of a box's reach (not installed).
#include <algorithm>
#include <cmath>

#include "geom_util.h"

struct RunBox {
  double xmin, ymin, xmax, ymax;
  void Widen(const RunBox& o) {
    xmin = cgeom::Min(xmin, o.xmin);
    ymin = cgeom::Min(ymin, o.ymin);
    xmax = cgeom::Max(xmax, o.xmax);
    ymax = cgeom::Max(ymax, o.ymax);
  }
};

// The box of the points (sx, sy) and (ex, ey) as cgeom::Min and cgeom::Max
// make it, NaN coordinates included: the plain comparisons unless one test
// finds a NaN. A box is built for every segment a search measures. The
// careful way is kept out of line, out of its callers' inlining.
[[gnu::cold, gnu::noinline]] inline RunBox CarefulPointsBox(double sx, double sy, double ex,
                                                            double ey) {
  return {cgeom::Min(sx, ex), cgeom::Min(sy, ey), cgeom::Max(sx, ex), cgeom::Max(sy, ey)};
}
inline RunBox PointsBox(double sx, double sy, double ex, double ey) {
  using cgeom::PlainMax, cgeom::PlainMin;
  if (cgeom::NoNaN(sx + sy + ex + ey)) [[likely]]
    return {PlainMin(sx, ex), PlainMin(sy, ey), PlainMax(sx, ex), PlainMax(sy, ey)};
  return CarefulPointsBox(sx, sy, ex, ey);
}

// The box of the boxes of parts first..last (boxOf(part) gives a part's), as
// RunBox::Widen gathers it from the first, NaN coordinates included: the
// plain comparisons throughout, and the careful ones again (out of line)
// where the sum of every coordinate shows a NaN.
template <typename Part, typename BoxOfPart>
[[gnu::cold, gnu::noinline]] RunBox CarefulHullOf(const Part* first, const Part* last,
                                                  BoxOfPart boxOf) {
  RunBox b = boxOf(*first);
  for (const Part* p = first + 1; p <= last; ++p) b.Widen(boxOf(*p));
  return b;
}
template <typename Part, typename BoxOfPart>
[[gnu::always_inline]] inline RunBox HullOf(const Part* first, const Part* last,
                                            BoxOfPart boxOf) {
  using cgeom::PlainMax, cgeom::PlainMin;
  RunBox b = boxOf(*first);
  double sum = b.xmin + b.ymin + b.xmax + b.ymax;
  for (const Part* p = first + 1; p <= last; ++p) {
    const RunBox& o = boxOf(*p);
    b = {PlainMin(b.xmin, o.xmin), PlainMin(b.ymin, o.ymin), PlainMax(b.xmax, o.xmax),
         PlainMax(b.ymax, o.ymax)};
    sum += o.xmin + o.ymin + o.xmax + o.ymax;
  }
  if (cgeom::NoNaN(sum)) [[likely]]
    return b;
  return CarefulHullOf(first, last, boxOf);
}

// True when the boxes lie more than `reach` apart (false for any NaN).
inline bool RunBoxesApart(const RunBox& a, const RunBox& b, double reach) {
  return a.xmin - b.xmax > reach || b.xmin - a.xmax > reach || a.ymin - b.ymax > reach ||
         b.ymin - a.ymax > reach;
}

// The box StretchBox gives for an arc e whose sagitta over the stretch
// (cgeom::ArcSagittaTo's value, negative for more than a half turn) is
// measured already.
inline RunBox StretchArcBox(double sx, double sy, const BCntElement* e, double ex, double ey,
                            double sag) {
  RunBox b = PointsBox(sx, sy, ex, ey);
  if (sag >= 0) return {b.xmin - sag, b.ymin - sag, b.xmax + sag, b.ymax + sag};
  const double r = std::fabs(e->radius);
  b.Widen({e->cx - r, e->cy - r, e->cx + r, e->cy + r});
  return b;
}

// A box around every point of the stretch of e from (sx, sy) to (ex, ey):
// its chord's box widened by the arc's sagitta, or by the whole circle for
// an arc of more than a half turn.
inline RunBox StretchBox(double sx, double sy, const BCntElement* e, double ex, double ey) {
  if (e->arcDir == 0) return PointsBox(sx, sy, ex, ey);
  return StretchArcBox(sx, sy, e, ex, ey,
                       cgeom::ArcSagittaTo(sx, sy, ex, ey, e->cx, e->cy, e->radius, e->arcDir));
}

// Whether (x, y) lies farther than `reach` from the box widened by `widen`
// along x or y (false for any NaN).
inline bool StretchBoxBeyond(double x, double y, const RunBox& b, double widen, double reach) {
  const double gap = std::max(std::max(b.xmin - widen - x, x - b.xmax - widen),
                              std::max(b.ymin - widen - y, y - b.ymax - widen));
  return gap > reach;
}
