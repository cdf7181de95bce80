#pragma once
// Boxes that hold every point a chain's elements can measure: their points
// and, for each arc, its whole circle.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include "contour/records.h"
#include "pair_bounds.h"

// A box that holds every point of a chain: its points and, for each arc,
// its whole circle (whatever an arc's points measure lies on or inside it).
struct ChainBox {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void Widen(double x0w, double y0w, double x1w, double y1w) {
    x0 = std::min(x0, x0w);
    y0 = std::min(y0, y0w);
    x1 = std::max(x1, x1w);
    y1 = std::max(y1, y1w);
  }
  // An arc's whole circle.
  void WidenByCircle(const BCntElement* e) {
    if (e->arcDir == 0) return;
    const double r = std::fabs(e->radius);
    Widen(e->cx - r, e->cy - r, e->cx + r, e->cy + r);
  }
  // The box of the stretch that reaches e from (px, py).
  static ChainBox OfStretch(double px, double py, const BCntElement* e) {
    ChainBox b;
    b.Widen(std::min(px, e->x), std::min(py, e->y), std::max(px, e->x), std::max(py, e->y));
    b.WidenByCircle(e);
    return b;
  }
  // The box of all the chain's stretches: its points and its arcs' circles.
  static ChainBox OfChain(const BCntElement* first) {
    ChainBox b;
    // Both coordinates at once (y follows x, cy follows cx in the record, y0
    // follows x0 and y1 x1 here): the pair bounds make the very choice of
    // Widen's std::min and std::max with the new value second, zeros of
    // either sign and NaNs included.
    static_assert(offsetof(BCntElement, y) == offsetof(BCntElement, x) + sizeof(double));
    static_assert(offsetof(BCntElement, cy) == offsetof(BCntElement, cx) + sizeof(double));
    static_assert(offsetof(ChainBox, y0) == offsetof(ChainBox, x0) + sizeof(double));
    static_assert(offsetof(ChainBox, y1) == offsetof(ChainBox, x1) + sizeof(double));
    CoordPair lo = LoadPair(&b.x0), hi = LoadPair(&b.x1);
    for (const BCntElement* e = first; e; e = e->next) {
      const CoordPair p = LoadPair(&e->x);
      lo = LowerBound(lo, p);
      hi = UpperBound(hi, p);
      if (e == first || e->arcDir == 0) continue;
      const CoordPair c = LoadPair(&e->cx), r = PairOf(std::fabs(e->radius));
      lo = LowerBound(lo, SubPairs(c, r));
      hi = UpperBound(hi, AddPairs(c, r));
    }
    StorePair(&b.x0, lo);
    StorePair(&b.x1, hi);
    return b;
  }
};
