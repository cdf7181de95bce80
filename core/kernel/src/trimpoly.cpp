/*
 * Cuts a polyline into the parameter intervals that lie in a region bounded by closed loops, with
 * loop 0 as the outline and later loops as holes. Points are triples of doubles, of which only x
 * and y are used. Loops are added first; split then finds candidate segment pairs through the box
 * trees, classifies each crossing, merges the crossings per loop and joins the results into one
 * sorted list of breaks. Consecutive pairs of breaks bound the kept intervals, and a parameter is
 * the segment index plus the fraction along it. Two polygons split by the same polyline can then
 * be intersected.
 */
#include "kernel/trimpoly.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <new>

#include "kernel/giassert.h"

namespace {

constexpr const char* gi_assert_unit = "TRIMPOLY";
// Equals 2^-23 and serves both as a distance in the plane and as a gap between parameters, so
// changing it moves both tolerances.
constexpr double kEps = 1.1920928955078125e-07;

// The comparison is exact, so the last point must repeat the first bit for bit in x and y; z may
// differ.
bool closed(const double* points, int count) {
  const double* last = points + 3 * (count - 1);
  return points[0] == last[0] && points[1] == last[1];
}

bool loop_ok(const double* points, int count) {
  if (!points) {
    GI_FAIL("invalid argument | zero ptr");
    return false;
  }
  if (count < 2) {
    GI_FAIL("invalid argument | too few points");
    return false;
  }
  if (!closed(points, count)) {
    GI_FAIL("invalid argument | not a loop");
    return false;
  }
  return true;
}

// Signed offset of p from the line o -> a (positive on its left) and the
// projection of p onto it (0 at o, 1 at a).
bool offset_and_projection(const double* o, const double* a, const double* p, double* offset, double* proj) {
  const double dx = a[0] - o[0], dy = a[1] - o[1], wx = p[0] - o[0], wy = p[1] - o[1];
  const double len = std::sqrt(dx * dx + dy * dy);
  if (!(len > 0)) {
    GI_FAIL("coincident points");
    *offset = 0;
    *proj = 0;
    return false;
  }
  *offset = (dx * wy - dy * wx) / len;
  *proj = (dx * wx + dy * wy) / (len * len);
  return true;
}

// Each half-axis belongs to exactly one quadrant, so opposite directions are always two quadrants
// apart: (1, 0) gives 0 and (-1, 0) gives 2.
int quadrant(double dx, double dy) {
  if (dx > 0 && dy >= 0) return 0;
  if (dx <= 0 && dy > 0) return 1;
  if (dx < 0 && dy <= 0) return 2;
  if (dx >= 0 && dy < 0) return 3;
  return 0;  // dx = dy = 0
}

}  // namespace

namespace trim_detail {

// Uses the sign of the doubled shoelace area: clockwise loops and loops of zero area give 1. The
// wrapped last term adds nothing, since the last point equals the first.
int LoopIsReversed(const double* points, int count) {
  if (!loop_ok(points, count)) return 0;
  double sum = 0;
  for (int k = 0; k < count; ++k) {
    const double* a = points + 3 * k;
    const double* b = points + 3 * ((k + 1) % count);
    sum += a[0] * b[1] - a[1] * b[0];
  }
  return sum <= 0 ? 1 : 0;
}

// Sums the quarter turns seen from p: 1 is inside, -1 outside and 0 on the loop within kEps. From
// the centre of a counterclockwise unit square the quadrants run 2, 3, 0, 1, 2, the turns add up
// to 4, and the result is 1.
int PointInLoop(const double p[2], const double* points, int count) {
  const double* prev = points + 3 * (count - 1);
  double pdx = prev[0] - p[0], pdy = prev[1] - p[1];
  int pq = quadrant(pdx, pdy);
  int sum = 0;
  for (int k = 0; k < count; ++k) {
    const double* q = points + 3 * k;
    const double dx = q[0] - p[0], dy = q[1] - p[1];
    if (std::fabs(dx) < kEps && std::fabs(dy) < kEps && std::hypot(dx, dy) < kEps) return 0;
    const int qq = quadrant(dx, dy);
    int delta = qq - pq;
    // An edge through p has its ends on opposite sides of p, so the boundary test is needed only
    // when the quadrant changes.
    if (delta != 0) {
      // p on the edge from the previous vertex?
      const double ex = dx - pdx, ey = dy - pdy, e2 = ex * ex + ey * ey;
      if (e2 > 0) {
        const double s = -(pdx * ex + pdy * ey) / e2;
        if (s >= 0 && s <= 1 && std::fabs(pdx * ey - pdy * ex) / std::sqrt(e2) < kEps) return 0;
      }
    }
    if (delta == 2 || delta == -2) {
      // A jump of two quadrants could go either way round p; the cross product of the two vertex
      // directions settles it, positive meaning counterclockwise.
      const double c = (dy - pdy) * pdx - (dx - pdx) * pdy;
      if (std::fabs(c) <= kEps) return 0;
      delta = c <= 0 ? -2 : 2;
    } else if (delta == 3) {
      delta = -1;
    } else if (delta == -3) {
      delta = 1;
    }
    sum += delta;
    pdx = dx;
    pdy = dy;
    pq = qq;
  }
  return sum / 4 != 0 ? 1 : -1;
}

// Returns true when the segments meet, with t and t2 as fractions along P0 -> P1. Code 1 means
// passing to the kept side of the loop, 0 leaving it, and -1 running along it from t to t2;
// otherwise t and t2 are equal.
bool SegmentCrossing(const double* L0, const double* L1, int reversed, const double* P0, const double* P1,
                     double* t, double* t2, int* code) {
  if (!L0 || !L1 || !P0 || !P1 || !t || !t2 || !code) {
    GI_FAIL("invalid argument | zero ptr");
    return false;
  }
  if (reversed != 0 && reversed != 1) GI_FAIL("invalid argument | invalid direction");
  double dP0, sP0, dP1, sP1, dL0, sL0, dL1, sL1;
  if (!offset_and_projection(L0, L1, P0, &dP0, &sP0) || !offset_and_projection(L0, L1, P1, &dP1, &sP1) ||
      !offset_and_projection(P0, P1, L0, &dL0, &sL0) || !offset_and_projection(P0, P1, L1, &dL1, &sL1))
    return false;
  // An end of the polyline segment on the loop segment fixes the crossing
  // at that end.
  if (std::fabs(dP0) < kEps) {
    dP0 = 0;
    // Pins the lower end of the loop segment's projection to 0, so the clamps below return exactly
    // 0 instead of a value slightly off the vertex.
    if (sP0 >= 0 && sP0 <= 1) (sL0 < sL1 ? sL0 : sL1) = 0;
  }
  if (std::fabs(dP1) < kEps) {
    dP1 = 0;
    if (sP1 >= 0 && sP1 <= 1) (sL0 > sL1 ? sL0 : sL1) = 1;
  }
  if (std::fabs(dL0) < kEps) dL0 = 0;
  if (std::fabs(dL1) < kEps) dL1 = 0;
  if (!(dP0 * dP1 <= 0 && dL0 * dL1 <= 0)) return false;
  if (dP0 == 0 && dP1 == 0) {
    *code = -1;
    if (sL0 > sL1) std::swap(sL0, sL1);
    *t = std::clamp(sL0, 0.0, 1.0);
    *t2 = std::clamp(sL1, 0.0, 1.0);
    return true;
  }
  // Going from right to left of L0 -> L1 enters a counterclockwise loop; the reversed flag swaps
  // the two codes.
  int c = (dP1 > 0 || dP0 < 0) ? 1 : 0;
  if (reversed == 1) c = 1 - c;
  *code = c;
  // Weights each projection by the other end's distance. With distances 1 and 3 and projections
  // 0.2 and 0.6, x is (0.6 * 1 + 0.2 * 3) / 4 = 0.3.
  const double a0 = std::fabs(dL0), a1 = std::fabs(dL1);
  double x;
  if (dP0 == 0)
    x = 0;
  else if (dP1 == 0)
    x = 1;
  else
    x = a0 + a1 != 0 ? (sL1 * a0 + sL0 * a1) / (a0 + a1) : (sL0 + sL1) / 2;
  x = std::clamp(x, 0.0, 1.0);
  x = std::clamp(x, std::min(sL0, sL1), std::max(sL0, sL1));
  *t = x;
  *t2 = x;
  return true;
}

// Appends this loop's breaks and tells whether the polyline starts and ends on the kept side;
// start stays -1 if no break arises. With count 4, code 1 at 0.5 and code 0 at 2.25 give both
// values as breaks, with start and end 0.
void MergeLoopCrossings(std::vector<double>& breaks, std::vector<double> t, std::vector<int> codes, int* start,
                        int* end, int count) {
  if (t.size() != codes.size()) {
    GI_FAIL("invalid argument | invalid lists");
    return;
  }
  if (t.empty()) {
    GI_FAIL("invalid argument | empty list");
    return;
  }
  std::vector<std::size_t> order(t.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return t[a] < t[b]; });
  *start = *end = -1;
  // S is the side after the last group: -1 unknown, 0 running along the loop, 1 off the kept side,
  // 2 on it.
  int S = -1;
  double last = -1.0, first = count + 1;
  const double polyline_end = count - 1;
  for (std::size_t g = 0; g < order.size();) {
    std::size_t h = g + 1;
    while (h < order.size() && t[order[h]] - t[order[h - 1]] <= kEps) ++h;
    // Hits within kEps count as one event, since a crossing at a shared vertex is found once for
    // each adjoining segment. An odd number of overlap ends means that a run along the loop starts
    // or stops here.
    int a = 0, l = 0, e = 0;
    for (std::size_t k = g; k < h; ++k) {
      const int c = codes[order[k]];
      (c < 0 ? a : (c == 0 ? l : e)) += 1;
    }
    const int D = e > l ? 2 : (e < l ? 1 : S);
    const bool odd = a % 2 == 1;
    const double group_first = t[order[g]], group_last = t[order[h - 1]];
    const bool at_end = group_last == polyline_end;
    const double v = h == order.size() ? group_last : group_first;
    bool output;
    if (S != 0) {
      if (odd) {
        // A run along the loop counts as kept, so its start is a break unless the polyline was
        // already on the kept side.
        output = S != 2;
        S = 0;
      } else {
        output = D != S;
        S = D;
      }
    } else if (!odd && !at_end) {
      output = false;
    } else {
      output = D == 1 || at_end;
      S = D;
    }
    if (output) {
      breaks.push_back(v);
      if (v < first) {
        first = v;
        *start = ((D == 1 && v > 0) || (group_first == 0 && odd)) ? 1 : 0;
      }
      if (v > last) {
        last = v;
        if (D == 2 && v < polyline_end)
          *end = 1;
        else
          *end = ((at_end && odd) || D == -1) ? 1 : 0;
      }
    } else if (v > last && S > 0) {
      // Without a break the side may still have become known, for instance when an overlap ends by
      // turning inward, so end must follow it.
      last = v;
      *end = S == 2 ? 1 : 0;
    }
    g = h;
  }
}

}  // namespace trim_detail

using namespace trim_detail;

TrimPolygon::TrimPolygon(int n) {
  if (n < 1) {
    GI_FAIL("invalid argument | nothing to be splitted by");
    return;
  }
  loops = new (std::nothrow) Loop[n];
  // After a failed allocation the count is 0, and add_loop then rejects every index.
  n_loops = loops ? n : 0;
}

TrimPolygon::~TrimPolygon() {
  delete[] loops;
  delete polyline;
}

// Keeps the pointer and does not copy the points here, so the array must outlive later splits. The
// flag is flipped for holes, which makes their outside the kept side: a counterclockwise loop 1
// gets 1. Rejected input leaves the slot unchanged.
int TrimPolygon::add_loop(int i, const double* points, int count) {
  if (i < 0 || i >= n_loops) {
    GI_FAIL("invalid argument | invlid index");
    return 0;
  }
  if (!loop_ok(points, count)) return 0;
  Loop& loop = loops[i];
  loop.points = points;
  loop.count = count;
  loop.tree.build(points, count);
  loop.reversed = LoopIsReversed(points, count);
  if (i >= 1) loop.reversed = 1 - loop.reversed;
  return loop.reversed;
}

void TrimPolygon::reset() {
  delete polyline;
  polyline = nullptr;
  polyline_points = 0;
  breaks.clear();
}

void TrimPolygon::split_by_loop(int i, const double* points, int count, int* start, int* end) {
  const Loop& loop = loops[i];
  *start = *end = -1;
  std::vector<double> ts;
  std::vector<int> codes;
  if (loop.points) {
    BoxTreePairSearch pairs(polyline, &loop.tree);
    BoxTreeNode *a, *b;
    for (pairs.next_pair(&a, &b); a && b; pairs.next_pair(&a, &b)) {
      const int pi = polyline->leaf_index(a), li = loop.tree.leaf_index(b);
      double t, t2;
      int code;
      if (!SegmentCrossing(loop.points + 3 * li, loop.points + 3 * (li + 1), loop.reversed, points + 3 * pi,
                           points + 3 * (pi + 1), &t, &t2, &code))
        continue;
      ts.push_back(pi + t);
      codes.push_back(code);
      if (code == -1) {
        ts.push_back(pi + t2);
        codes.push_back(-1);
      }
    }
  }
  if (!ts.empty()) {
    MergeLoopCrossings(breaks, ts, codes, start, end, count);
    GI_CHECK(!breaks.empty(), "empty contour");
  }
  if (*start != -1 || !loop.points) return;
  // No crossing decided it: the first vertex (or edge midpoint) off the
  // loop tells whether the whole polyline lies inside.
  int r = 0;
  // Midpoints are tried too because a chord between two loop vertices has both its ends on the
  // loop, which decides nothing.
  for (int k = 0; k < count && r == 0; ++k) {
    const double* v = points + 3 * k;
    r = PointInLoop(v, loop.points, loop.count);
    if (r == 0 && k > 0) {
      const double mid[2] = {(v[-3] + v[0]) / 2, (v[-2] + v[1]) / 2};
      r = PointInLoop(mid, loop.points, loop.count);
    }
  }
  if (i >= 1) r = -r;
  *start = *end = r >= 0 ? 1 : 0;
}

void TrimPolygon::split(const double* points, int count) {
  if (!points) {
    GI_FAIL("invalid argument | zero ptr");
    return;
  }
  if (count < 2) {
    GI_FAIL("invalid argument | too few points");
    return;
  }
  // Comes after the argument checks, so a rejected call keeps the previous result.
  reset();
  polyline = new (std::nothrow) BoxTree(points, count);
  if (!polyline) return;
  polyline_points = count;
  std::vector<double> B;
  breaks.swap(B);
  int inside_start = 0, inside_end = 0;
  for (int i = 0; i < n_loops; ++i) {
    int start, end;
    split_by_loop(i, points, count, &start, &end);
    inside_start += start;
    inside_end += end;
  }
  B.swap(breaks);
  std::sort(B.begin(), B.end());
  // A point can miss at most one condition, being outside the outline or inside one hole. With two
  // holes, a start in one of them counts 1 + 0 + 1 = 2, which is n_loops - 1.
  GI_CHECK((inside_start == n_loops - 1 || inside_start == n_loops) &&
               (inside_end == n_loops - 1 || inside_end == n_loops),
           "invalid counter");
  const double polyline_end = count - 1;
  if (inside_start == n_loops && (B.empty() || B.front() != 0)) B.insert(B.begin(), 0.0);
  if (inside_end == n_loops && (B.empty() || B.back() != polyline_end)) B.push_back(polyline_end);
  std::vector<double> kept;
  for (std::size_t k = 0; k < B.size(); ++k)
    if (k == 0 || B[k] - B[k - 1] > kEps) kept.push_back(B[k]);
  // Restores the exact last value when near duplicates were dropped, so an interval reaching the
  // end still stops at count - 1.
  if (!kept.empty()) kept.back() = B.back();
  breaks.clear();
  if (kept.size() >= 2) breaks = kept;
}

double TrimPolygon::break_value(int k) const {
  if (breaks.empty()) {
    GI_FAIL("too few breaks");
    return 0.0;
  }
  if (k < 0 || k >= static_cast<int>(breaks.size())) {
    GI_FAIL("index off range");
    return 0.0;
  }
  return breaks[k];
}

// Walks both sorted interval lists and advances the one whose interval ends first. {0, 2, 3, 5}
// with {1, 4} gives {1, 2, 3, 4}; intervals that only touch yield nothing. Only the point counts
// are compared, so the caller must have split both by the same polyline.
void TrimPolygon::intersect(const TrimPolygon& other) {
  if (polyline_points != other.polyline_points || polyline_points <= 1) {
    GI_FAIL("polylines incompatible");
    return;
  }
  if (breaks.size() % 2 || other.breaks.size() % 2) GI_FAIL("trim failure");
  std::vector<double> out;
  std::size_t a = 0, b = 0;
  while (a + 1 < breaks.size() && b + 1 < other.breaks.size()) {
    const double lo = std::max(breaks[a], other.breaks[b]), hi = std::min(breaks[a + 1], other.breaks[b + 1]);
    if (lo < hi) {
      out.push_back(lo);
      out.push_back(hi);
    }
    if (breaks[a + 1] >= other.breaks[b + 1])
      b += 2;
    else
      a += 2;
  }
  breaks.swap(out);
}
