#pragma once
// Boxes that hold every point a chain's elements can measure: their points
// and, for each arc, its whole circle.
#include <algorithm>
#include <cmath>
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "contour/records.h"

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
#if defined(__SSE2__)
    // Both coordinates at once (y follows x, cy follows cx in the record, y0
    // follows x0 and y1 x1 here): the packed minimum and maximum give their
    // first operand where it compares below (above) the second, and the
    // second otherwise, the very choice of Widen's std::min and std::max
    // with the new value second, zeros of either sign and NaNs included.
    static_assert(offsetof(BCntElement, y) == offsetof(BCntElement, x) + sizeof(double));
    static_assert(offsetof(BCntElement, cy) == offsetof(BCntElement, cx) + sizeof(double));
    __m128d lo = _mm_set_pd(b.y0, b.x0), hi = _mm_set_pd(b.y1, b.x1);
    for (const BCntElement* e = first; e; e = e->next) {
      const __m128d p = _mm_loadu_pd(&e->x);
      lo = _mm_min_pd(p, lo);
      hi = _mm_max_pd(p, hi);
      if (e == first || e->arcDir == 0) continue;
      const __m128d c = _mm_loadu_pd(&e->cx), r = _mm_set1_pd(std::fabs(e->radius));
      lo = _mm_min_pd(_mm_sub_pd(c, r), lo);
      hi = _mm_max_pd(_mm_add_pd(c, r), hi);
    }
    b.x0 = _mm_cvtsd_f64(lo);
    b.y0 = _mm_cvtsd_f64(_mm_unpackhi_pd(lo, lo));
    b.x1 = _mm_cvtsd_f64(hi);
    b.y1 = _mm_cvtsd_f64(_mm_unpackhi_pd(hi, hi));
#else
    b.Widen(first->x, first->y, first->x, first->y);
    for (const BCntElement* e = first->next; e; e = e->next) {
      b.Widen(e->x, e->y, e->x, e->y);
      b.WidenByCircle(e);
    }
#endif
    return b;
  }
};
