#pragma once
// The lower and upper bounds of a box widened by points, both coordinates of
// a point (x and y, or the x and y edges of a box, side by side in memory)
// taken at once.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "geom_util.h"

#if defined(__SSE2__)
using CoordPair = __m128d;
inline CoordPair LoadPair(const double* xy) { return _mm_loadu_pd(xy); }
inline void StorePair(double* xy, CoordPair p) { _mm_storeu_pd(xy, p); }
inline CoordPair PairOf(double v) { return _mm_set1_pd(v); }
inline CoordPair AddPairs(CoordPair a, CoordPair b) { return _mm_add_pd(a, b); }
inline CoordPair SubPairs(CoordPair a, CoordPair b) { return _mm_sub_pd(a, b); }
// In each coordinate, v where it compares below (above) bound, bound
// otherwise: the choice of std::min(bound, v) (std::max), zeros of either
// sign and NaNs included. It is also the choice of geom_util.h's Min(bound,
// v) (Max) wherever bound is a number: a NaN v leaves bound, a tie keeps
// bound. Only a NaN bound, which Min passes over, is chosen differently.
inline CoordPair LowerBound(CoordPair bound, CoordPair v) { return _mm_min_pd(v, bound); }
inline CoordPair UpperBound(CoordPair bound, CoordPair v) { return _mm_max_pd(v, bound); }
// Marks, in each coordinate, whether p or any pair marked before is a NaN.
inline CoordPair MarkNaN(CoordPair marks, CoordPair p) {
  return _mm_or_pd(marks, _mm_cmpunord_pd(p, p));
}
inline CoordPair NoMarks() { return _mm_setzero_pd(); }
inline bool AnyMarked(CoordPair marks) { return _mm_movemask_pd(marks) != 0; }
#else
struct CoordPair {
  double x, y;
};
inline CoordPair LoadPair(const double* xy) { return {xy[0], xy[1]}; }
inline void StorePair(double* xy, CoordPair p) {
  xy[0] = p.x;
  xy[1] = p.y;
}
inline CoordPair PairOf(double v) { return {v, v}; }
inline CoordPair AddPairs(CoordPair a, CoordPair b) { return {a.x + b.x, a.y + b.y}; }
inline CoordPair SubPairs(CoordPair a, CoordPair b) { return {a.x - b.x, a.y - b.y}; }
// A coordinate at a time: PlainMin and PlainMax make the packed choice,
// NaNs included.
inline CoordPair LowerBound(CoordPair bound, CoordPair v) {
  return {cgeom::PlainMin(bound.x, v.x), cgeom::PlainMin(bound.y, v.y)};
}
inline CoordPair UpperBound(CoordPair bound, CoordPair v) {
  return {cgeom::PlainMax(bound.x, v.x), cgeom::PlainMax(bound.y, v.y)};
}
inline CoordPair MarkNaN(CoordPair marks, CoordPair p) {
  return {marks.x != 0 || p.x != p.x ? 1.0 : 0.0, marks.y != 0 || p.y != p.y ? 1.0 : 0.0};
}
inline CoordPair NoMarks() { return {0, 0}; }
inline bool AnyMarked(CoordPair marks) { return marks.x != 0 || marks.y != 0; }
#endif
