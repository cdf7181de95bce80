// Crossings of two curves: span boxes cull the span pairs, the candidate
// spans of a spline are tessellated to the tolerance, and the two
// tessellations are met segment by segment in space.
#include "modelling/curve_crossings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <map>
#include <new>
#include <vector>

#include "model/curve_eval.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/vec3.h"
#include "modelling/curve_edit.h"

using namespace zor::model;

namespace {

constexpr double kEps = 1.1920928955078125e-7;
constexpr double kEps2 = 2.220446049250313e-16;
constexpr int kErrNoMemory = 201;

struct Box {
  Point3d lo, hi;
};

// Boxes a gap of at most `gap` apart count as overlapping.
bool overlap(const Box& a, const Box& b, double gap) {
  return a.lo.x <= b.hi.x + gap && b.lo.x <= a.hi.x + gap && a.lo.y <= b.hi.y + gap && b.lo.y <= a.hi.y + gap &&
         a.lo.z <= b.hi.z + gap && b.lo.z <= a.hi.z + gap;
}

Box box_of(const Point3d* p, int n) {
  Box b{p[0], p[0]};
  for (int i = 1; i < n; ++i) {
    b.lo = {std::min(b.lo.x, p[i].x), std::min(b.lo.y, p[i].y), std::min(b.lo.z, p[i].z)};
    b.hi = {std::max(b.hi.x, p[i].x), std::max(b.hi.y, p[i].y), std::max(b.hi.z, p[i].z)};
  }
  return b;
}

Point3d cross(Point3d a, Point3d b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(Point3d a, Point3d b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A curve as the crossing search reads it: its points, whether they are a
// spline's control points, and the spans' boxes and tessellations.
struct Curve {
  const Point3d* points = nullptr;
  int count = 0;
  bool spline = false;
  int spans = 0;
  std::vector<Box> boxes;
  std::vector<std::vector<Point3d>> pts;     // per span, once tessellated
  std::vector<std::vector<double>> params;   // local parameters of pts

  bool set(const CurveRecord* c, bool is_spline) {
    if (!c || c->count < 2) return false;
    points = c->points;
    count = c->count;
    spline = is_spline && c->count >= 4;
    spans = spline ? (count - 1) / 3 : count - 1;
    boxes.resize(spans);
    for (int i = 0; i < spans; ++i) boxes[i] = box_of(points + (spline ? 3 * i : i), spline ? 4 : 2);
    pts.resize(spans);
    params.resize(spans);
    return true;
  }
  double scale() const { return spans > 0 ? 1.0 / spans : 0.0; }

  // The tessellation of span i: steps sqrt(tol / |D2|) keep the chord
  // error near tol / 8. |D2| is taken as its largest over the rest of the
  // span (it is linear in t, so at one of the ends): read at the step's
  // start alone, an inflection there would take the whole bulge in one
  // chord.
  void tessellate(int i, double tol) {
    if (!pts[i].empty()) return;
    std::vector<Point3d>& out = pts[i];
    std::vector<double>& par = params[i];
    if (!spline) {
      out = {points[i], points[i + 1]};
      par = {0.0, 1.0};
      return;
    }
    const Point3d* ctrl = points + 3 * i;
    out.push_back(ctrl[0]);
    par.push_back(0.0);
    Point3d p, d1, d2;
    bezier_point_d2(1.0, ctrl, &p.x, &d1.x, &d2.x);
    const double end_d2 = len(d2);
    for (double t = 0;;) {
      bezier_point_d2(t, ctrl, &p.x, &d1.x, &d2.x);
      const double l = std::max(len(d2), end_d2);
      const double h = l > kEps2 ? std::sqrt(tol / l) : 1.0;
      if (t + h > 1) break;
      t += h;
      bezier_point(t, ctrl, &p.x);
      if (len(p - out.back()) > kEps2) {
        out.push_back(p);
        par.push_back(t);
      }
    }
    if (len(ctrl[3] - out.back()) > kEps2) {
      out.push_back(ctrl[3]);
      par.push_back(1.0);
    }
  }
};

struct Hit {
  double ta, tb;  // span units
  Point3d on_a;
};

double snap01(double v) {
  if (std::fabs(v) <= kEps) return 0;
  if (std::fabs(v - 1) <= kEps) return 1;
  return v;
}

// Where segment a0-a1 meets b0-b1 within tol / 2: true with s on a and
// t on b. Segments on one line meet only where they touch end to end.
bool meet(Point3d a0, Point3d a1, Point3d b0, Point3d b1, double half_tol, double* s, double* t) {
  const Point3d da = a1 - a0, db = b1 - b0, w = b0 - a0;
  const double la = dot(da, da), lb = dot(db, db);
  if (la <= kEps2 || lb <= kEps2) return false;
  const Point3d n = cross(da, db);
  const double nn = dot(n, n);
  if (nn > kEps2 * la * lb) {
    if (std::fabs(dot(w, n)) > half_tol * std::sqrt(nn)) return false;
    *s = snap01(dot(cross(w, db), n) / nn);
    *t = snap01(dot(cross(w, da), n) / nn);
    return true;
  }
  // Parallel: apart, or overlapping over a stretch (no single crossing),
  // or touching at one end.
  if (len(cross(w, da)) > half_tol * std::sqrt(la)) return false;
  const double s0 = dot(w, da) / la, s1 = dot(b1 - a0, da) / la;
  const double lo = std::max(0.0, std::min(s0, s1)), hi = std::min(1.0, std::max(s0, s1));
  if ((hi - lo) * std::sqrt(la) > half_tol || hi < lo - half_tol / std::sqrt(la)) return false;
  *s = snap01(std::clamp(0.5 * (lo + hi), 0.0, 1.0));
  const Point3d p = a0 + *s * da;
  *t = snap01(std::clamp(dot(p - b0, db) / lb, 0.0, 1.0));
  return true;
}

// The crossings of span i of A with span j of B.
void meet_spans(const Curve& A, int i, const Curve& B, int j, bool same, double half_tol, std::vector<Hit>& hits) {
  const std::vector<Point3d>& pa = A.pts[i];
  const std::vector<Point3d>& pb = B.pts[j];
  const std::vector<double>& qa = A.params[i];
  const std::vector<double>& qb = B.params[j];
  const int na = static_cast<int>(pa.size()) - 1, nb = static_cast<int>(pb.size()) - 1;
  for (int k = 0; k < na; ++k) {
    const Box ba = box_of(&pa[k], 2);
    const bool a_end = i == A.spans - 1 && k == na - 1;
    for (int l = 0; l < nb; ++l) {
      if (same && i == j && k == l) continue;
      if (!overlap(ba, box_of(&pb[l], 2), half_tol + kEps)) continue;
      double s, t;
      if (!meet(pa[k], pa[k + 1], pb[l], pb[l + 1], half_tol, &s, &t)) continue;
      const bool b_end = j == B.spans - 1 && l == nb - 1;
      const bool s_in = s >= 0 && s < 1, t_in = t >= 0 && t < 1;
      // A shared vertex of two segments in a row counts once; the curves'
      // own end points count as well.
      const bool ok = (s_in && t_in) || (s == 1 && a_end && t_in) || (t == 1 && b_end && (s_in || (s == 1 && a_end)));
      if (!ok) continue;
      hits.push_back({qa[k] + s * (qa[k + 1] - qa[k]) + i, qb[l] + t * (qb[l + 1] - qb[l]) + j, pa[k] + s * (pa[k + 1] - pa[k])});
    }
  }
}

// Span pairs whose boxes overlap (curves within the gap of each other may
// touch), in the order of A's spans and then B's: B's spans sorted by
// their low x, each A span looks only at those whose x range may reach it.
std::vector<std::pair<int, int>> candidate_pairs(const Curve& A, const Curve& B, double gap) {
  std::vector<int> order(B.spans);
  for (int j = 0; j < B.spans; ++j) order[j] = j;
  std::sort(order.begin(), order.end(), [&](int p, int q) { return B.boxes[p].lo.x < B.boxes[q].lo.x; });
  std::vector<double> lo_x(B.spans);
  double widest = 0;
  for (int j = 0; j < B.spans; ++j) {
    lo_x[j] = B.boxes[order[j]].lo.x;
    widest = std::max(widest, B.boxes[order[j]].hi.x - B.boxes[order[j]].lo.x);
  }
  std::vector<std::pair<int, int>> pairs;
  for (int i = 0; i < A.spans; ++i) {
    const Box& a = A.boxes[i];
    const auto first = std::lower_bound(lo_x.begin(), lo_x.end(), a.lo.x - widest - 2 * gap);
    const size_t start = pairs.size();
    for (auto it = first; it != lo_x.end() && *it <= a.hi.x + gap; ++it) {
      const int j = order[it - lo_x.begin()];
      if (overlap(a, B.boxes[j], gap)) pairs.push_back({i, j});
    }
    std::sort(pairs.begin() + start, pairs.end());
  }
  return pairs;
}

// The curve's record in space: a point chain or a curve on a surface
// through a copy (kept in *copy for the caller to delete).
const CurveRecord* record_in_space(Obj3D* e, Obj3D** copy) {
  *copy = nullptr;
  if (!e || !(e->type & kMaskCurves)) return nullptr;
  if ((e->type & kTypeChain) || (e->type & kTypeOnSurface)) {
    *copy = CurveCopyInSpace(e);
    return CurveOf(*copy);
  }
  return CurveOf(e);
}

bool is_spline_record(const Obj3D* e, const Obj3D* copy) {
  return (((copy ? copy : e)->type) & kTypeBits) == kTypeSpline;
}

int crossings(Obj3D* a, Obj3D* b, std::vector<Hit>& hits, double* scale_a, double* scale_b, bool keep_duplicates) {
  Obj3D *ca = nullptr, *cb = nullptr;
  const CurveRecord* ra = record_in_space(a, &ca);
  const CurveRecord* rb = a == b ? ra : record_in_space(b, &cb);
  Curve A, B;
  const bool ok = A.set(ra, ra && is_spline_record(a, ca)) && B.set(rb, rb && is_spline_record(b, cb));
  if (ok) {
    const double tol = global_tolerance(), half = tol / 2;
    const bool same = a == b;
    std::vector<Hit> found;
    for (const auto& [i, j] : candidate_pairs(A, B, half + kEps)) {
      A.tessellate(i, tol);
      (same ? A : B).tessellate(j, tol);
      meet_spans(A, i, same ? A : B, j, same, half, found);
    }
    // The kept points on A by x, so that a repeat is looked for only among
    // those within half the tolerance in x.
    std::multimap<double, Point3d> kept;
    for (const Hit& h : found) {
      bool repeated = false;
      for (auto it = kept.lower_bound(h.on_a.x - half); !keep_duplicates && !repeated && it != kept.end() &&
                                                         it->first <= h.on_a.x + half;
           ++it)
        repeated = len(it->second - h.on_a) <= half;
      if (repeated) continue;
      hits.push_back(h);
      kept.emplace(h.on_a.x, h.on_a);
    }
    *scale_a = A.scale();
    *scale_b = B.scale();
  }
  if (ca) Obj3D_Delete(ca);
  if (cb) Obj3D_Delete(cb);
  return ok ? 1 : 0;
}

}  // namespace

extern "C" {

int IntersectCurveParamsCore(Obj3D* a, Obj3D* b, double** params_a, double** params_b, int* count,
                             int keep_duplicates) {
  *params_a = *params_b = nullptr;
  *count = 0;
  std::vector<Hit> hits;
  double sa = 0, sb = 0;
  try {
    if (!crossings(a, b, hits, &sa, &sb, keep_duplicates != 0)) return 0;
  } catch (const std::bad_alloc&) {
    error_message(kErrNoMemory);
    return 0;
  }
  if (hits.empty()) return 1;
  auto* pa = static_cast<double*>(std::malloc(sizeof(double) * hits.size()));
  auto* pb = static_cast<double*>(std::malloc(sizeof(double) * hits.size()));
  if (!pa || !pb) {
    std::free(pa);
    std::free(pb);
    error_message(kErrNoMemory);
    return 0;
  }
  for (size_t k = 0; k < hits.size(); ++k) {
    pa[k] = hits[k].ta * sa;
    pb[k] = hits[k].tb * sb;
  }
  *params_a = pa;
  *params_b = pb;
  *count = static_cast<int>(hits.size());
  return 1;
}

int IntersectCurveParams(Obj3D* a, Obj3D* b, double** params_a, double** params_b, int* count) {
  return IntersectCurveParamsCore(a, b, params_a, params_b, count, 0);
}

int CurveCrossingParams(Obj3D* a, Obj3D* b, double** params_a, double** params_b, int* count) {
  return IntersectCurveParams(a, b, params_a, params_b, count);
}

}  // extern "C"
