// Resumable walks over spline elements: the next segment whose tangent is
// parallel to a direction, and the next intersection of two splines.
#include <algorithm>
#include <cmath>
#include <vector>

#include "lib2d/bezier_numerics.h"
#include "lib2d/context2d.h"
#include "lib2d/detail.h"

namespace {

// Smallest determinant bezier_pair_newton will divide by; at or below it the two tangents count as
// parallel and the search gives up.
constexpr double kEps = 1.1920929e-7;

// The nodes of a spline element in an array, so that segment k (node k to
// node k + 1) is found at once.
std::vector<const SplineNode2D*> spline_nodes(const Element2D* e) {
  // Stops at node_count or at the end of the chain, whichever comes first, so the array can be
  // shorter than node_count says. Callers compare segment numbers with its size before indexing.
  std::vector<const SplineNode2D*> nodes;
  const SplineData2D& s = e->geom.spline;
  for (const SplineNode2D* n = s.nodes; n && static_cast<int>(nodes.size()) < s.node_count; n = n->next)
    nodes.push_back(n);
  return nodes;
}

// Control values of segment k (0-based) of a node array.
void segment_of(const std::vector<const SplineNode2D*>& nodes, int k, double x[4], double y[4]) {
  const SplineNode2D* a = nodes[k];
  const SplineNode2D* b = nodes[k + 1];
  x[0] = a->x, x[1] = a->out_x, x[2] = b->in_x, x[3] = b->x;
  y[0] = a->y, y[1] = a->out_y, y[2] = b->in_y, y[3] = b->y;
}

struct Segment {
  double x[4], y[4];
  double lo;       // local lower bound
  int number;      // counted from 1: global parameter = number - 1 + u
};

// Every intersection the walk reports, in the order it reports them.
struct IntersectionWalk {
  struct Hit {
    double x, y, sa, sb;
  };
  std::vector<Hit> hits;
  // Index of the first hit not yet handed out; it equals hits.size() once the walk is exhausted.
  size_t next = 0;
};

// The walk state between calls; one walk of each kind at a time.
struct SplineWalkState {
  int tangent_segment = 0;
  IntersectionWalk intersections;
};

SplineWalkState& walk_state() {
  return session_context2d().parts.get<SplineWalkState>();
}

// Bounds the four control points, which enclose the whole curve by the convex hull property. The
// lower bound lo is ignored, so the box may be larger than the part in use but cannot miss any of
// it.
void segment_box(const Segment& s, double box[4]) {
  box[0] = box[2] = s.x[0];
  box[1] = box[3] = s.y[0];
  extend_range3(&box[0], s.x[1], s.x[2], s.x[3], &box[2]);
  extend_range3(&box[1], s.y[1], s.y[2], s.y[3], &box[3]);
}

// Boxes {xmin, ymin, xmax, ymax} are apart on an axis when both ends of
// one lie on the same side of the other.
bool boxes_apart(const double a[4], const double b[4]) {
  for (int axis = 0; axis < 2; ++axis) {
    const double lo = b[axis], hi = b[axis + 2];
    if (range_position(lo, a[axis], hi) * range_position(lo, a[axis + 2], hi) == 1) return true;
  }
  return false;
}

// Split list of a segment piece: the sorted cut values strictly inside
// (lo, 1), closer ones than 0.001 dropped, closed by 1.0.
std::vector<double> close_split_list(std::vector<double> cuts, double lo) {
  // Sorting comes first because each cut is compared only with the last one kept. With lo = 0, the
  // cuts {0.8, 0, 0.5, 0.5005} become {0.5, 0.8, 1.0}. The lower bound is not in the list, so
  // callers start their first piece at lo.
  std::sort(cuts.begin(), cuts.end());
  std::vector<double> kept;
  for (double c : cuts) {
    if (c <= lo || c >= 1.0) continue;
    if (!kept.empty() && c - kept.back() < 0.001) continue;
    kept.push_back(c);
  }
  kept.push_back(1.0);
  return kept;
}

// Cuts A where its tangent is parallel to its own chord, so that each piece bends less and
// Newton's start in the middle of a piece lies nearer to a crossing.
std::vector<double> a_splits(const Segment& a) {
  double t1, t2;
  const int n = bezier_tangent_parallel(a.x[0], a.x[3], a.y[0], a.y[3], a.x, a.y, a.lo, 1.0, &t1, &t2);
  std::vector<double> cuts;
  if (n > 0) cuts.push_back(t1);
  if (n > 1) cuts.push_back(t2);
  return close_split_list(cuts, a.lo);
}

// Cuts B where its tangent is parallel to A's chord or to one of the three legs of A's control
// polygon. That is up to eight cuts before close ones are merged.
std::vector<double> b_splits(const Segment& b, const Segment& a) {
  std::vector<double> cuts;
  const int legs[4][2] = {{0, 3}, {0, 1}, {1, 2}, {2, 3}};
  for (const auto& leg : legs) {
    double t1, t2;
    const int n = bezier_tangent_parallel(a.x[leg[0]], a.x[leg[1]], a.y[leg[0]], a.y[leg[1]], b.x,
                                          b.y, b.lo, 1.0, &t1, &t2);
    if (n > 0) cuts.push_back(t1);
    if (n > 1) cuts.push_back(t2);
  }
  return close_split_list(cuts, b.lo);
}

struct SegmentRange {
  int first, last;  // numbers counted from 1
  double first_lo;
};

// A first_param of 1.25 gives first = 2 and first_lo = 0.25. The cap on last matters at the end of
// the spline: with 4 nodes and last_param = 3, trunc + 1 would be 4, but only segments 1 to 3
// exist.
SegmentRange segment_range(const Element2D* e) {
  const SplineData2D& s = e->geom.spline;
  SegmentRange r;
  r.first = static_cast<int>(std::trunc(s.first_param)) + 1;
  r.last = std::min(s.node_count - 1, static_cast<int>(std::trunc(s.last_param)) + 1);
  r.first_lo = s.first_param - std::trunc(s.first_param);
  return r;
}

Segment make_segment(const std::vector<const SplineNode2D*>& nodes, int number, double lo) {
  Segment s;
  segment_of(nodes, number - 1, s.x, s.y);
  s.lo = lo;
  s.number = number;
  return s;
}

void collect_intersections(const Element2D* ea, const Element2D* eb, IntersectionWalk* walk) {
  const auto na = spline_nodes(ea), nb = spline_nodes(eb);
  const SegmentRange ra = segment_range(ea), rb = segment_range(eb);
  if (ra.first > ra.last || rb.first > rb.last) return;
  // Segment number k joins nodes k - 1 and k, so the last number must be below the array size.
  if (ra.last >= static_cast<int>(na.size()) || rb.last >= static_cast<int>(nb.size())) return;

  double whole_a[4] = {1e300, 1e300, -1e300, -1e300};
  for (int k = ra.first; k <= ra.last; ++k) {
    double box[4];
    segment_box(make_segment(na, k, 0), box);
    whole_a[0] = std::min(whole_a[0], box[0]);
    whole_a[1] = std::min(whole_a[1], box[1]);
    whole_a[2] = std::max(whole_a[2], box[2]);
    whole_a[3] = std::max(whole_a[3], box[3]);
  }

  // Global parameters of the last hit kept; -1 lies below any parameter of a spline that starts at
  // 0 or later, so the first hit passes.
  double last_a = -1, last_b = -1;
  double b_lo = rb.first_lo;
  for (int kb = rb.first; kb <= rb.last; ++kb) {
    double a_lo = ra.first_lo;
    for (int ka = ra.first; ka <= ra.last; ++ka) {
      const Segment a = make_segment(na, ka, a_lo);
      const Segment b = make_segment(nb, kb, b_lo);
      double box_a[4], box_b[4];
      segment_box(a, box_a);
      segment_box(b, box_b);
      if (!boxes_apart(box_b, whole_a) && !boxes_apart(box_b, box_a)) {
        const std::vector<double> sa = a_splits(a), sb = b_splits(b, a);
        double b_from = b.lo;
        // Tries every piece of B against every piece of A; a pair yields one hit at most, which is
        // why the splits come first.
        for (double b_to : sb) {
          double a_from = a.lo;
          for (double a_to : sa) {
            double s, t, x, y;
            if (bezier_pair_newton(a.x, a.y, a_from, a_to, b.x, b.y, b_from, b_to, &s, &t, &x, &y)) {
              const double ga = a.number - 1 + s, gb = b.number - 1 + t;
              // Neighbouring pieces can both converge to their common end: s = 1 on segment 1 and
              // s = 0 on segment 2 are both global 1. Such a repeat raises neither parameter and
              // is dropped.
              if (ga > last_a || gb > last_b) {
                last_a = ga;
                last_b = gb;
                walk->hits.push_back({x, y, ga, gb});
              }
            }
            a_from = a_to;
          }
          b_from = b_to;
        }
      }
      // The next segment of A starts at 0, and so does B's piece range.
      a_lo = 0;
      b_lo = 0;
    }
    b_lo = 0;
  }
}

}  // namespace

// Reports one segment per call and returns how many points it holds; the second set of outputs is
// written only when that is 2. Segments without a point are skipped, and 0 ends the walk.
int spline_tangent_parallel_next(const Element2D* spline, int first, double x0, double x1, double y0,
                                 double y1, double* ox1, double* oy1, double* ox2, double* oy2,
                                 double* s1, double* s2) {
  SplineWalkState& st = walk_state();
  const SplineData2D& s = spline->geom.spline;
  if (first) st.tangent_segment = static_cast<int>(std::trunc(s.first_param));
  const auto nodes = spline_nodes(spline);
  for (int k = st.tangent_segment; k < s.last_param; ++k) {
    if (k < 0 || k + 1 >= static_cast<int>(nodes.size())) break;
    double x[4], y[4];
    segment_of(nodes, k, x, y);
    // Clips the segment to the spline's parameter range: for 0.25 to 2.5 the local ranges are
    // [0.25, 1], [0, 1] and [0, 0.5].
    const double lo = std::max(s.first_param - k, 0.0), hi = std::min(s.last_param - k, 1.0);
    double t1, t2;
    const int n = bezier_tangent_parallel(x0, x1, y0, y1, x, y, lo, hi, &t1, &t2);
    if (n > 0) {
      *ox1 = bezier_value(t1, x[0], x[1], x[2], x[3]);
      *oy1 = bezier_value(t1, y[0], y[1], y[2], y[3]);
      *s1 = k + t1;
      if (n > 1) {
        *ox2 = bezier_value(t2, x[0], x[1], x[2], x[3]);
        *oy2 = bezier_value(t2, y[0], y[1], y[2], y[3]);
        *s2 = k + t2;
      }
      st.tangent_segment = k + 1;
      return n;
    }
  }
  // Parks the walk past the last segment, so that further calls with first = 0 keep returning 0.
  st.tangent_segment = static_cast<int>(std::ceil(s.last_param));
  return 0;
}

int spline_intersect_next(const Element2D* a, const Element2D* b, int first, double* x, double* y,
                          double* s_on_a, double* s_on_b) {
  IntersectionWalk& walk = walk_state().intersections;
  if (first) {
    // All hits are computed here; later calls only read the stored list and do not look at a or b
    // again.
    walk = IntersectionWalk();
    collect_intersections(a, b, &walk);
  }
  if (walk.next >= walk.hits.size()) return 0;
  const IntersectionWalk::Hit& h = walk.hits[walk.next++];
  *x = h.x;
  *y = h.y;
  *s_on_a = h.sa;
  *s_on_b = h.sb;
  return 1;
}

// Solves A(s) = B(t) by Newton's method from the middle of both ranges, with at most seven
// evaluations. The outputs are written only on success.
int bezier_pair_newton(const double ax[4], const double ay[4], double a_lo, double a_hi,
                       const double bx[4], const double by[4], double b_lo, double b_hi, double* s,
                       double* t, double* x, double* y) {
  double sa = (a_lo + a_hi) / 2, tb = (b_lo + b_hi) / 2;
  for (int iter = 0; iter < 7; ++iter) {
    double dax, day, dbx, dby;
    const double pax = bezier_value_deriv(sa, ax[0], ax[1], ax[2], ax[3], &dax);
    const double pay = bezier_value_deriv(sa, ay[0], ay[1], ay[2], ay[3], &day);
    const double pbx = bezier_value_deriv(tb, bx[0], bx[1], bx[2], bx[3], &dbx);
    const double pby = bezier_value_deriv(tb, by[0], by[1], by[2], by[3], &dby);
    const double rx = pax - pbx, ry = pay - pby;
    // Jacobian of A(s) - B(t) by (s, t).
    const double det = dax * -dby - -dbx * day;
    if (std::fabs(det) <= kEps) return 0;
    // Cramer's rule for the step that cancels the residual. With A' = (30, 0), B' = (0, 30) and
    // residual (3, -6), det is -900, ds = -0.1 and dt = -0.2, which moves A by -3 in x and B by -6
    // in y.
    const double ds = (-rx * -dby - -dbx * -ry) / det;
    const double dt = (dax * -ry - day * -rx) / det;
    // Keeps the iteration inside its own pieces, so a crossing elsewhere is left to the pair of
    // pieces that contains it.
    sa = std::clamp(sa + ds, a_lo, a_hi);
    tb = std::clamp(tb + dt, b_lo, b_hi);
    // Tests the residual from before this step, so s and t are one step finer than the point
    // returned in x and y.
    if (std::hypot(rx, ry) < 0.001) {
      *s = sa;
      *t = tb;
      *x = pax;
      *y = pay;
      return 1;
    }
  }
  return 0;
}
