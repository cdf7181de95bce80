// The planner's state and progress, and its first stages: boundary
// polylines to segments clipped to the surface's box, and the crossings
// cut so that segments meet only at their ends.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/command_queries.h"
#include "base/messages.h"
#include "kernel/step_uv.h"
#include "model/surface_eval.h"
#include "strategies/uv_plan.h"

namespace zor::strategies::uvplan {
namespace {

constexpr int kMsgProgress = 341;
constexpr double kGuard = 1e-10;
constexpr double kExtendAccuracy = 0.01;
constexpr int kExtendLimit = 10000;  // steps of one end extension

// Both compare coordinate by coordinate, not by distance. A gap of exactly kEps satisfies neither,
// so one is not the plain negation of the other.
bool differs(const UvPoint& a, const UvPoint& b) { return std::fabs(a.u - b.u) > kEps || std::fabs(a.v - b.v) > kEps; }
bool coincide(const UvPoint& a, const UvPoint& b) { return std::fabs(a.u - b.u) < kEps && std::fabs(a.v - b.v) < kEps; }

long system_seconds() { return static_cast<long>(std::time(nullptr)); }

}  // namespace

// One state is shared by all planner stages in the process, so two plans cannot be worked on side
// by side.
UvPlanState& uv_plan_state() {
  static UvPlanState state;
  return state;
}

// Nodes hold pointers to segments, so the containers are emptied together. The box, the serial
// counters and the progress stay until UvPlanReset.
void UvPlanFree() {
  UvPlanState& s = uv_plan_state();
  s.segments.clear();
  s.endpoints.clear();
  s.nodes.clear();
  s.vertices.clear();
  s.relations.clear();
  s.loops.clear();
  s.spans.clear();
  s.path.clear();
  s.span_group.clear();
  s.span_order.clear();
  s.groups.clear();
}

// The box starts inverted, so the first boundary point sets both its minimum and its maximum. The
// extension length and clock_fn are left as they are.
void UvPlanReset() {
  UvPlanFree();
  UvPlanState& s = uv_plan_state();
  s.serial = 0;
  s.loop_serial = 0;
  s.pass_counter = s.span_counter = -1;
  s.min_u = s.min_v = 1e10;
  s.max_u = s.max_v = -1e10;
  s.pitch = 0.001;
  s.sn = 0.0;
  s.cs = 1.0;
  s.progress = 0.0;
  s.progress_time = 0;
  s.esc_counter = 0;
}

int UvPlanProgress(double p) {
  UvPlanState& s = uv_plan_state();
  if (zor_esc_hit()) return kEscaped;
  const long now = s.clock_fn ? s.clock_fn() : system_seconds();
  // Escape is polled on each call, but a message needs either a second gone and 0.01 of advance,
  // or a jump of 5. Callers that fall behind pass progress + 0.02, which is enough for the first
  // rule.
  if ((now - s.progress_time >= 1 && p >= s.progress + 0.01) || p >= s.progress + 5.0) {
    s.progress_time = now;
    const double t = std::trunc(p);
    // Whole numbers are shown when they still advance by more than one: from 45, a value of 47.3
    // is reported as 47, but 45.6 stays 45.6.
    s.progress = t > s.progress + 1 ? t : p;
    zor_message(kMsgProgress, s.progress);
  }
  return kOk;
}

int UvPlanTick(double step, double cap) { return UvPlanProgress(std::min(uv_plan_state().progress + step, cap)); }

// ---- Boundary ----

void UvPlanBoxCrossing(double ua, double va, double ub, double vb, double* u, double* v) {
  // Expects a outside the box and b inside or on it, and falls back to b when no edge is met. In a
  // box from 0 to 10, a = (-5,4) and b = (5,6) give (0,5).
  const UvPlanState& s = uv_plan_state();
  *u = ub;
  *v = vb;
  if (std::min(ua, ub) < s.min_u && s.min_u <= std::max(ua, ub) && std::fabs(ub - ua) > kGuard) {
    const double c = vb + (va - vb) * (s.min_u - ub) / (ua - ub);
    // Past a corner the line can meet this edge's extension outside the box, and then the
    // remaining edges are tried: from (-5,-15) to (5,5) u = 0 gives v = -5, so the result is
    // (2.5,0) on the lower edge.
    if (s.min_v <= c && c <= s.max_v) {
      *u = s.min_u, *v = c;
      return;
    }
  }
  if (std::min(ua, ub) <= s.max_u && s.max_u < std::max(ua, ub) && std::fabs(ub - ua) > kGuard) {
    const double c = vb + (va - vb) * (s.max_u - ub) / (ua - ub);
    if (s.min_v <= c && c <= s.max_v) {
      *u = s.max_u, *v = c;
      return;
    }
  }
  if (std::min(va, vb) < s.min_v && s.min_v <= std::max(va, vb) && std::fabs(vb - va) > kGuard) {
    *u = ub + (ua - ub) * (s.min_v - vb) / (va - vb), *v = s.min_v;
    return;
  }
  if (std::min(va, vb) <= s.max_v && s.max_v < std::max(va, vb) && std::fabs(vb - va) > kGuard) {
    *u = ub + (ua - ub) * (s.max_v - vb) / (va - vb), *v = s.max_v;
  }
}

namespace {

bool outside_box(double u, double v) {
  const UvPlanState& s = uv_plan_state();
  return u < s.min_u || u > s.max_u || v < s.min_v || v > s.max_v;
}
// A point on the box edge is neither outside nor strictly inside, so extend_open_ends leaves an
// end there alone.
bool strictly_inside(double u, double v) {
  const UvPlanState& s = uv_plan_state();
  return s.min_u < u && u < s.max_u && s.min_v < v && v < s.max_v;
}

void plan_point(const SurfaceData* surface, double u, double v, double P[3]) {
  double d[5][3];
  GeomQuery(surface, u, v, P, d[0], d[1], d[2], d[3], d[4]);
}

// Moves the end (u, v) away from its neighbour (qu, qv) until its surface
// point lies the extension length away in plan, or the box stops it.
void extend_end(const SurfaceData* surface, double qu, double qv, double* eu, double* ev) {
  // Marches from the end in steps of twice its distance to the neighbour, then halves the step
  // once the plan distance passes E. With E = 5, a step of 2 and plan lengths equal to parameter
  // lengths, it tries 2, 4, 6 and then 5. The distance is measured from the original end P0,
  // ignoring height.
  const double E = uv_plan_state().extension;
  double su = 2 * (*eu - qu), sv = 2 * (*ev - qv);
  double bu = *eu, bv = *ev;
  enum { kMarching, kClipped, kHalving } mode = kMarching;
  double P0[3];
  plan_point(surface, *eu, *ev, P0);
  for (int n = 0; n < kExtendLimit; ++n) {
    double cu = bu + su, cv = bv + sv;
    if (outside_box(cu, cv)) {
      UvPlanBoxCrossing(cu, cv, qu, qv, &cu, &cv);
      su = cu - bu, sv = cv - bv;
      mode = kClipped;
    }
    double P[3];
    plan_point(surface, cu, cv, P);
    const double d = std::hypot(P[0] - P0[0], P[1] - P0[1]);
    // Stops at the box edge if E is not exceeded there, at E within the accuracy, or when the step
    // has vanished. The end is written only here, so running out of steps leaves it unmoved.
    if ((mode == kClipped && d <= E) || std::fabs(d - E) < kExtendAccuracy || std::hypot(cu - bu, cv - bv) < kEps) {
      *eu = cu, *ev = cv;
      return;
    }
    if (mode == kMarching) {
      if (d > E) {
        su *= 0.5, sv *= 0.5;
        mode = kHalving;
      } else {
        bu = cu, bv = cv;
      }
    } else if (d >= E) {
      su *= 0.5, sv *= 0.5;
      mode = kHalving;
    } else {
      bu = cu, bv = cv;
      su *= 0.5, sv *= 0.5;
    }
  }
}

void extend_open_ends(const SurfaceData* surface, UVCurve* c) {
  const int n = c->n;
  if (!surface || n < 2 || kBridge >= uv_plan_state().extension) return;
  const UvPoint first{c->u[0], c->v[0]}, last{c->u[n - 1], c->v[n - 1]};
  // A closed polyline has no open end to lengthen.
  if (!differs(first, last)) return;
  if (strictly_inside(first.u, first.v)) {
    // Repeated points give no direction, so the nearest point that really differs serves as the
    // neighbour.
    for (int i = 1; i < n; ++i)
      if (differs(UvPoint{c->u[i], c->v[i]}, first)) {
        extend_end(surface, c->u[i], c->v[i], &c->u[0], &c->v[0]);
        break;
      }
  }
  if (strictly_inside(last.u, last.v)) {
    for (int i = n - 2; i >= 0; --i)
      if (differs(UvPoint{c->u[i], c->v[i]}, last)) {
        extend_end(surface, c->u[i], c->v[i], &c->u[n - 1], &c->v[n - 1]);
        break;
      }
  }
}

UvSegment& new_segment() {
  UvPlanState& s = uv_plan_state();
  s.segments.emplace_back();
  UvSegment& seg = s.segments.back();
  // The pieces of a later cut copy this id, so it names the original run and is not unique among
  // segments.
  seg.id = ++s.serial;
  return seg;
}

void take(std::vector<UvPoint>& pts, const UvPoint& p) {
  if (pts.empty() || differs(p, pts.back())) pts.push_back(p);
}

// The runs of a later polyline inside the closed box, each a segment whose
// ends that left the box lie on its edge.
void clip_polyline(const UVCurve* c) {
  const int n = c->n;
  auto P = [&](int i) { return UvPoint{c->u[i], c->v[i]}; };
  int k = 0;
  while (k < n) {
    // start is the point before the run, -1 if the run begins the polyline and -2 while none is
    // found; end is the first point outside again, or the last point. With points 0 and 3 outside,
    // start = 0 and end = 3, and the segment is crossing, 1, 2, crossing.
    int start = -2, end = -1;
    bool closed = false;
    for (int i = k; i < n; ++i) {
      const bool out = outside_box(c->u[i], c->v[i]);
      if (start == -2 && !out) {
        start = i - 1;
      } else if (start != -2 && out) {
        end = i, closed = true;
        break;
      }
      if (start != -2 && i == n - 1) end = i;
    }
    if (start == -2) return;
    std::vector<UvPoint> pts;
    if (start == -1 && !closed) {
      for (int i = 0; i < n; ++i) take(pts, P(i));
    } else {
      UvPoint a = P(0);
      if (start >= 0) UvPlanBoxCrossing(c->u[start], c->v[start], c->u[start + 1], c->v[start + 1], &a.u, &a.v);
      pts.push_back(a);
      for (int i = start + 1; i <= end - 1; ++i) take(pts, P(i));
      UvPoint b = P(end);
      if (closed) UvPlanBoxCrossing(c->u[end], c->v[end], c->u[end - 1], c->v[end - 1], &b.u, &b.v);
      take(pts, b);
    }
    new_segment().pts = std::move(pts);
    if (!closed) return;
    // The point that ended this run may also be the outside point before the next one, so the scan
    // resumes on it and not after it.
    k = end;
  }
}

}  // namespace

// The first curve is taken whole and defines the box; later ones are extended in place and then
// clipped to it. An empty segment list marks the first curve, so call UvPlanReset beforehand, or
// the old box would merely grow.
int UvPlanBoundary(const SurfaceData* surface, UVCurve* list) {
  UvPlanState& s = uv_plan_state();
  int result = kOk;
  try {
    for (UVCurve* c = list; c; c = c->next) {
      if (s.segments.empty()) {
        UvSegment& seg = new_segment();
        for (int i = 0; i < c->n; ++i) {
          seg.pts.push_back(UvPoint{c->u[i], c->v[i]});
          s.min_u = std::min(s.min_u, c->u[i]), s.max_u = std::max(s.max_u, c->u[i]);
          s.min_v = std::min(s.min_v, c->v[i]), s.max_v = std::max(s.max_v, c->v[i]);
        }
        s.in_min_u = s.min_u + kEps, s.in_max_u = s.max_u - kEps;
        s.in_min_v = s.min_v + kEps, s.in_max_v = s.max_v - kEps;
        continue;
      }
      extend_open_ends(surface, c);
      clip_polyline(c);
    }
  } catch (const std::bad_alloc&) {
    s.segments.clear();
    result = kNoMemory;
  }
  // The list is given up on both paths, success and lack of memory, so the caller must not use it
  // afterwards.
  FreeUVCurves(&list);
  return result;
}

// ---- Crossings ----

int UvEdgeCrossing(const UvPoint& a1, const UvPoint& a2, const UvPoint& b1, const UvPoint& b2, UvPoint* x) {
  // Works in a frame along edge A: t is the distance from a1 along it, s the signed distance
  // across it. Returns 1 with the crossing in x, else 0.
  const double LA = std::hypot(a2.u - a1.u, a2.v - a1.v), LB = std::hypot(b2.u - b1.u, b2.v - b1.v);
  if (LA < kEps && LB < kEps) {
    if (std::hypot(a1.u - b1.u, a1.v - b1.v) >= kEps) return 0;
    *x = a1;
    return 1;
  }
  // A point-like edge A is tested as the point against edge B.
  if (LA < kEps) {
    UvPoint foot;
    if (UvPointEdgeDistance(a1, b1, b2, &foot, kEps) >= kEps) return 0;
    *x = a1;
    return 1;
  }
  const double du = (a2.u - a1.u) / LA, dv = (a2.v - a1.v) / LA;
  auto along = [&](const UvPoint& b) { return (b.u - a1.u) * du + (b.v - a1.v) * dv; };
  auto across = [&](const UvPoint& b) { return (b.v - a1.v) * du - (b.u - a1.u) * dv; };
  const double t1 = along(b1), s1 = across(b1), t2 = along(b2), s2 = across(b2);
  // The limits differ on purpose of order along A: with A from (0,0) to (10,0), an edge B rising
  // from (0,0) is accepted, but one rising from (10,0) is rejected.
  if (std::min(s1, s2) > kEps || std::max(s1, s2) < -kEps || std::max(t1, t2) < -kEps ||
      std::min(t1, t2) > LA - kEps)
    return 0;
  // Parallel edges count only when they share less than kEps of length, as when they meet end to
  // end. A longer overlap has no single crossing and gives 0.
  if (std::fabs(s1 - s2) < kEps) {
    double tmin = std::min(t1, t2), tmax = std::max(t1, t2);
    if (tmax - tmin < kEps) {
      *x = b1;
      return 1;
    }
    tmax = std::min(tmax, LA);
    tmin = std::max(tmin, 0.0);
    if (std::fabs(tmin - tmax) >= kEps) return 0;
    *x = UvPoint{a1.u + tmin * du, a1.v + tmin * dv};
    return 1;
  }
  // Finds where s becomes zero on B: t1 = 2, s1 = 3 and t2 = 6, s2 = -1 give t = 5.
  const double t = t1 - s1 * (t1 - t2) / (s1 - s2);
  if (!(-kEps < t && t < LA + kEps)) return 0;
  *x = UvPoint{a1.u + t * du, a1.v + t * dv};
  return 1;
}

// Edge k runs from point k-1 to k. Cutting edge 2 of five points gives 0, 1, x and x, 2, 3, 4; a
// point that coincides with x is replaced by it. A crossing at the segment's own end cuts nothing
// yet also returns kOk.
int UvPlanSplitSegment(SegmentList::iterator* it, const UvPoint& x, int k) {
  UvSegment& S = **it;
  const std::vector<UvPoint>& P = S.pts;
  const int n = static_cast<int>(P.size());
  if ((coincide(x, P[0]) && k == 1) || (coincide(x, P[n - 1]) && k == n - 1)) return kOk;
  UvSegment A, B;
  A.id = B.id = S.id;
  A.start_kind = S.start_kind, A.end_kind = 1;
  B.start_kind = 1, B.end_kind = S.end_kind;
  const int a_end = coincide(x, P[k - 1]) ? k - 1 : k;
  A.pts.assign(P.begin(), P.begin() + a_end);
  A.pts.push_back(x);
  B.pts.push_back(x);
  B.pts.insert(B.pts.end(), P.begin() + (coincide(x, P[k]) ? k + 1 : k), P.end());
  SegmentList& list = uv_plan_state().segments;
  // Both pieces are complete by now, because S and P refer to the erased element. Inserting the
  // second piece first and the other before it keeps their order and leaves the iterator on the
  // first.
  auto next = list.erase(*it);
  next = list.insert(next, std::move(B));
  *it = list.insert(next, std::move(A));
  return kOk;
}

namespace {

// Cuts a segment whose edges i and j cross at x into the part before, the
// closed loop between and the part after.
int cut_loop(SegmentList::iterator* it, const UvPoint& x, int i, int j) {
  const std::vector<UvPoint>& P = (*it)->pts;
  const int n = static_cast<int>(P.size());
  // A crossing at an end of the segment leaves no part on that side, so one cut on the other edge
  // is enough, or none if both ends meet there.
  if (coincide(x, P[0])) {
    if (coincide(x, P[n - 1])) return kOk;
    return UvPlanSplitSegment(it, x, i == 1 ? j : i);
  }
  if (coincide(x, P[n - 1])) return UvPlanSplitSegment(it, x, i);
  UvSegment A, B, C;
  const UvSegment& S = **it;
  A.id = B.id = C.id = S.id;
  A.start_kind = S.start_kind, A.end_kind = 1;
  B.start_kind = B.end_kind = 1;
  C.start_kind = 1, C.end_kind = S.end_kind;
  A.pts.assign(P.begin(), P.begin() + (coincide(x, P[i - 1]) ? i - 1 : i));
  A.pts.push_back(x);
  B.pts.push_back(x);
  // With i = 2 and j = 5 the loop is x, 2, 3, 4, x; points that coincide with x at either side are
  // dropped.
  for (int k = i; k <= j - 1; ++k) {
    if ((k == i && coincide(x, P[i])) || (k == j - 1 && coincide(x, P[j - 1]))) continue;
    B.pts.push_back(P[k]);
  }
  B.pts.push_back(x);
  C.pts.push_back(x);
  C.pts.insert(C.pts.end(), P.begin() + (coincide(x, P[j]) ? j + 1 : j), P.end());
  SegmentList& list = uv_plan_state().segments;
  auto next = list.erase(*it);
  next = list.insert(next, std::move(C));
  next = list.insert(next, std::move(B));
  *it = list.insert(next, std::move(A));
  return kOk;
}

// The edges of one segment in a uniform grid over their box, so that an
// edge meets only the edges near it; candidates come in ascending order,
// the order in which a scan over all edges would meet them.
class EdgeGrid {
 public:
  explicit EdgeGrid(const std::vector<UvPoint>& p) {
    const int n = static_cast<int>(p.size());
    for (const UvPoint& q : p) {
      u0_ = std::min(u0_, q.u), v0_ = std::min(v0_, q.v);
      u1_ = std::max(u1_, q.u), v1_ = std::max(v1_, q.v);
    }
    // About the square root of the point count per side, so 100 points give 10 by 10 cells. An
    // edge is entered, by the index of its second point, in all cells its box touches.
    side_ = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(n))), 1, 512);
    cu_ = std::max((u1_ - u0_) / side_, 1e-300);
    cv_ = std::max((v1_ - v0_) / side_, 1e-300);
    cells_.resize(static_cast<size_t>(side_) * side_);
    for (int k = 1; k < n; ++k) visit(p[k - 1], p[k], [&](std::vector<int>& c) { c.push_back(k); });
  }
  // The edges whose cells the box of a-b (widened by EPS) touches.
  const std::vector<int>& near(const UvPoint& a, const UvPoint& b) {
    // The result is overwritten by the next query. Sorting and removing repeats is needed because
    // a long edge sits in several cells.
    found_.clear();
    visit(a, b, [&](std::vector<int>& c) { found_.insert(found_.end(), c.begin(), c.end()); });
    std::sort(found_.begin(), found_.end());
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
    return found_;
  }

 private:
  // Clamped before the cast: along a flat extent the size is tiny and the
  // quotient far beyond an int.
  int cell(double x, double lo, double size) const {
    return static_cast<int>(std::clamp(std::floor((x - lo) / size), 0.0, static_cast<double>(side_ - 1)));
  }
  template <class F>
  void visit(const UvPoint& a, const UvPoint& b, F f) {
    const double m = 2 * kEps;
    if (std::max(a.u, b.u) < u0_ - m || std::min(a.u, b.u) > u1_ + m || std::max(a.v, b.v) < v0_ - m ||
        std::min(a.v, b.v) > v1_ + m)
      return;
    const int i0 = cell(std::min(a.u, b.u) - m, u0_, cu_), i1 = cell(std::max(a.u, b.u) + m, u0_, cu_);
    const int j0 = cell(std::min(a.v, b.v) - m, v0_, cv_), j1 = cell(std::max(a.v, b.v) + m, v0_, cv_);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) f(cells_[static_cast<size_t>(j) * side_ + i]);
  }
  double u0_ = 1e300, v0_ = 1e300, u1_ = -1e300, v1_ = -1e300, cu_ = 1, cv_ = 1;
  int side_ = 1;
  std::vector<std::vector<int>> cells_;
  std::vector<int> found_;
};

// Counts the pairs of edges that are not neighbours: six points have five edges and 3 + 2 + 1 = 6
// such pairs. The figure only scales the progress.
double self_work() {
  double W = 0.0;
  for (const UvSegment& s : uv_plan_state().segments) {
    const double n = static_cast<double>(s.pts.size());
    if (n > 4) W += (n - 3) * (n - 2) / 2;
  }
  return W;
}

double self_work_upto(SegmentList::iterator last) {
  double w = 0.0;
  SegmentList& list = uv_plan_state().segments;
  for (auto it = list.begin();; ++it) {
    const double n = static_cast<double>(it->pts.size());
    if (n > 4) w += (n - 3) * (n - 2) / 2;
    if (it == last) break;
  }
  return w;
}

// Tests one segment against itself; true when it was cut.
int self_cross_segment(SegmentList::iterator* it, double* W, double* w, bool* cut) {
  UvPlanState& s = uv_plan_state();
  *cut = false;
  std::vector<UvPoint>& P = (*it)->pts;
  const int n = static_cast<int>(P.size());
  // The grid stores indices and not points, so it is valid only while this segment stays uncut.
  EdgeGrid grid(P);
  for (int i = 1; i <= n - 3; ++i) {
    *w += n - i - 2;
    double p = *W > 0 ? 40 * *w / *W + 5 : 5;
    if (p > 44.95) p = 44.5;
    if (p < s.progress) p = s.progress + 0.02;
    if (UvPlanProgress(p)) return kEscaped;
    for (int j : grid.near(P[i - 1], P[i])) {
      // Neighbouring edges always share a point, and pairs with a smaller j were tested when that
      // edge was i.
      if (j < i + 2) continue;
      UvPoint X;
      if (!UvEdgeCrossing(P[i - 1], P[i], P[j - 1], P[j], &X)) continue;
      if (i == 1 && coincide(X, P[0])) {
        if (j == n - 1 && coincide(X, P[n - 1])) {
          // The two ends of a closed segment meet here. They are made exactly equal, and the
          // search goes on without a cut.
          P[n - 1] = P[0];
          continue;
        }
        UvPlanSplitSegment(it, X, j);
      } else {
        cut_loop(it, X, i, j);
      }
      *cut = true;
      *W = self_work();
      *w = self_work_upto(*it);
      // After a cut P, n and the grid belong to an element that is gone, so the search stops; the
      // caller's loop moves on to the following piece.
      return kOk;
    }
  }
  return kOk;
}

}  // namespace

int UvPlanSplitSelfCrossings() {
  UvPlanState& s = uv_plan_state();
  if (s.segments.empty()) return kNoSegment;
  s.progress = 0.0;
  double W = self_work(), w = 0.0;
  for (auto it = s.segments.begin(); it != s.segments.end(); ++it) {
    if (it->pts.size() <= 4) continue;
    bool cut = false;
    if (int r = self_cross_segment(&it, &W, &w, &cut)) return r;
  }
  return kOk;
}

namespace {

// Returns the edge pairs between different segments and, in upto, those up to and including the
// pair S, T. Segments of 2, 3 and 4 edges give 6 + 8 + 12 = 26, and 14 up to the first and third.
double mutual_work(double* upto, SegmentList::iterator S, SegmentList::iterator T) {
  SegmentList& list = uv_plan_state().segments;
  double W = 0.0;
  bool counting = true;
  *upto = 0.0;
  for (auto a = list.begin(); a != list.end(); ++a)
    for (auto b = std::next(a); b != list.end(); ++b) {
      const double x = (a->pts.size() - 1.0) * (b->pts.size() - 1.0);
      W += x;
      if (counting) *upto += x;
      if (a == S && b == T) counting = false;
    }
  return W;
}

// Snaps an end of the segment onto x when the crossing lies at it on its
// first or last edge; else splits it there. True when it was split.
bool snap_or_split(SegmentList::iterator* it, const UvPoint& x, int edge) {
  std::vector<UvPoint>& P = (*it)->pts;
  const int n = static_cast<int>(P.size());
  if (edge == 1 && coincide(x, P[0])) {
    P[0] = x;
    return false;
  }
  if (edge == n - 1 && coincide(x, P[n - 1])) {
    P[n - 1] = x;
    return false;
  }
  // The split returns kOk whether or not it cut, so the growth of the list tells.
  const size_t before = uv_plan_state().segments.size();
  UvPlanSplitSegment(it, x, edge);
  return uv_plan_state().segments.size() != before;
}

}  // namespace

int UvPlanSplitMutualCrossings() {
  UvPlanState& s = uv_plan_state();
  SegmentList& list = s.segments;
  if (list.empty()) return kNoSegment;
  if (list.size() == 1) return kOk;
  s.progress = 45.0;
  double w = 0.0, W = mutual_work(&w, list.end(), list.end());
  w = 0.0;
  // Keyed by address and built on first use. A split segment's entry must go, since a new segment
  // may be given the same address.
  std::unordered_map<const UvSegment*, std::unique_ptr<EdgeGrid>> grids;
  auto grid_of = [&](const UvSegment& seg) -> EdgeGrid& {
    auto& g = grids[&seg];
    if (!g) g = std::make_unique<EdgeGrid>(seg.pts);
    return *g;
  };
  for (auto S = list.begin(); S != list.end(); ++S) {
    for (int a = 1; a < static_cast<int>(S->pts.size()); ++a) {
      bool s_split = false;
      for (auto T = std::next(S); T != list.end() && !s_split; ++T) {
        w += T->pts.size() - 1.0;
        double p = W > 0 ? 30 * w / W + 45 : 45;
        if (p > 74.95) p = 74.5;
        if (p < s.progress) p = s.progress + 0.02;
        if (UvPlanProgress(p)) return kEscaped;
        // Copied, because the grid's own buffer changes with the next query and vanishes when the
        // grid is erased.
        const std::vector<int> near = grid_of(*T).near(S->pts[a - 1], S->pts[a]);
        for (int b : near) {
          UvPoint X;
          if (!UvEdgeCrossing(S->pts[a - 1], S->pts[a], T->pts[b - 1], T->pts[b], &X)) continue;
          // Taken before the cuts, which move S and T to new elements.
          const UvSegment* old_s = &*S;
          const UvSegment* old_t = &*T;
          if (snap_or_split(&S, X, a)) {
            s_split = true;
            // After a cut on edge 3 the first piece has four points, so a becomes 2 and the loop's
            // increment returns to edge 3, now shortened, to test it against the other segments.
            a = std::max(static_cast<int>(S->pts.size()) - 2, 1);
          }
          // The same X is used for both segments, so their new or snapped ends agree exactly and
          // not just within kEps.
          const bool t_split = snap_or_split(&T, X, b);
          // A snapped end moves by less than EPS, which the grid allows for.
          if (s_split) grids.erase(old_s);
          if (t_split) grids.erase(old_t);
          W = mutual_work(&w, S, T);
          if (s_split || t_split) break;  // a split T goes on with its second piece
        }
      }
    }
  }
  return kOk;
}

}  // namespace zor::strategies::uvplan
