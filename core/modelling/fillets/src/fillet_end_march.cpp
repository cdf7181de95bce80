// Marching one end of a fillet piece over its own surface to the surface's
// boundary: the ball stays at R above the extended side, the other side's
// contact point is carried along with the centre. Curved surface kinds go
// along the chain's tangent, projecting each step back onto the surface;
// the others go straight in the parameter plane towards the exit point.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/command_queries.h"
#include "model/curve_eval.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/point_projection.h"
#include "model/surface_eval.h"
#include "model/trim_inside.h"
#include "model/vec3.h"
#include "modelling/curve_approximation.h"
#include "modelling/fillet_entities.h"
#include "modelling/fillet_extension.h"
#include "modelling/trim_polyline.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

constexpr double kMarchTolerance = 1e-5;

double sq(Point3d a) { return vec3_dot(a, a); }
double sq_uv(Point3d a) { return a.x * a.x + a.y * a.y; }

Point3d surface_point(const SurfaceData* s, double u, double v, Point3d* n = nullptr) {
  double P[3], Su[3], Sv[3];
  GeomQuery(s, u, v, P, Su, Sv, nullptr, nullptr, nullptr);
  if (n) {
    *n = vec3_cross(P3(Su), P3(Sv));
    vec3_normalize(n);
  }
  return P3(P);
}

// The points of a chain entity, first to last.
std::vector<Point3d> chain_points(Obj3D* chain) {
  std::vector<Point3d> out;
  if (const PointChain* c = ChainOf(chain))
    for (const PointNode* p = c->head; p; p = p->next) out.push_back(p->point);
  return out;
}

// The running state of one end march.
struct EndMarch {
  int side;
  const SurfaceData* s;
  double R;
  Point3d S, O, Cc, D{}, Dprev{};
  EndExtension* out;

  // Accepts the contact point F at (u, v) of the extended side.
  void accept(Point3d F, double u, double v) {
    Point3d n;
    surface_point(s, u, v, &n);
    const double sign = vec3_dot(n, Cc - S) >= 0 ? 1 : -1;
    const Point3d C = F + sign * R * n;
    D = F - S;
    O = O + (C - Cc);
    S = F, Cc = C;
    out->uv.push_back({u, v, 0});
    out->a.push_back(side == 0 ? S : O);
    out->b.push_back(side == 0 ? O : S);
    out->c.push_back(Cc);
    out->far = S;
  }
  bool reversed() const { return vec3_dot(D, Dprev) <= 0; }
  bool sharp_turn() const {
    const double q = sq(D) * sq(Dprev);
    if (!(q > DBL_MIN)) return false;
    const double dot = vec3_dot(D, Dprev);
    return dot * dot / q < 0.883;
  }
};

EndMarch begin(int side, int at_start, Obj3D* const piece[3], const SurfaceData* s, double R, EndExtension* out) {
  auto end_of = [at_start](Obj3D* chain) {
    const PointChain* c = ChainOf(chain);
    return c && c->head ? (at_start ? c->head->point : c->tail->point) : Point3d{0, 0, 0};
  };
  EndMarch m{side, s, R, end_of(piece[side]), end_of(piece[1 - side]), end_of(piece[2]), {}, {}, out};
  return m;
}

// The unit tangent at the first point of the curve through the points
// (newest first), pointing back along the chain; false when no curve.
bool inward_tangent(const std::vector<Point3d>& pts, Point3d* T) {
  if (pts.size() < 2) return false;
  Obj3D* chain = Obj3D_CreateChain();
  if (!chain) return false;
  for (const Point3d& p : pts) Obj3D_ChainAddPoint(chain, p.x, p.y, p.z);
  Obj3D* curve = ApproximateCurve(chain);
  Obj3D_Delete(chain);
  const CurveRecord* c = CurveOf(curve);
  bool ok = false;
  if (c && c->count >= 2) {
    double P[3], d[3];
    curve_eval_d1(c, 0, P, d);
    *T = P3(d);
    ok = vec3_normalize(T) > kZeroLength;
  }
  Obj3D_Delete(curve);
  return ok;
}

// Projects X onto the surface from (u, v): 1 inside the trimmed region
// (u, v written), 0 outside or not found, -1 Esc.
int project_inside(const SurfaceData* s, Point3d X, double* u, double* v) {
  double pu = *u, pv = *v;
  const double P[3] = {X.x, X.y, X.z};
  const int r = ProjectPointToSurfaceEx(s, P, &pu, &pv, kStartGiven, 0);
  if (r == kProjCancelled) return -1;
  if (r != kProjFound || !IsUVInsideTrim(pu, pv, s)) return 0;
  *u = pu, *v = pv;
  return 1;
}

// Bisects the step S - m h T between inside and outside feet. 1 with the
// boundary foot in (u, v), 0 no inside foot, -1 Esc.
int bisect_to_boundary(const EndMarch& m, Point3d T, double h, double* u, double* v) {
  double lo = 0, hi = 1;
  bool have_in = false, have_out = false;
  Point3d in_trial{}, out_trial{};
  double iu = *u, iv = *v;
  for (int i = 0; i < 60; ++i) {
    const double f = (lo + hi) / 2;
    const Point3d X = m.S - f * h * T;
    double pu = *u, pv = *v;
    const int r = project_inside(m.s, X, &pu, &pv);
    if (r == -1) return -1;
    if (r == 1) {
      lo = f, have_in = true, in_trial = X, iu = pu, iv = pv;
    } else {
      hi = f, have_out = true, out_trial = X;
    }
    if (have_in && have_out && sq(in_trial - out_trial) < 5.000000000000001e-11) break;
  }
  // Without meeting the end test the last inside foot still is the best
  // known point short of the boundary.
  if (!have_in) return 0;
  *u = iu, *v = iv;
  return 1;
}

// Points of the extended side's chain from its end inward, spaced apart
// by more than g (squared), at most three.
std::vector<Point3d> end_samples(Obj3D* chain, int at_start, double g) {
  std::vector<Point3d> pts = chain_points(chain);
  if (!at_start) std::reverse(pts.begin(), pts.end());
  std::vector<Point3d> taken;
  for (const Point3d& p : pts) {
    if (taken.empty() || sq(p - taken.back()) > g) taken.push_back(p);
    if (taken.size() == 3) break;
  }
  return taken;
}

}  // namespace

int TangentMarchStepLimit(double R) { return std::max(static_cast<int>(R * 3.0303030303030303), 600); }

int ParameterExitPoint(const SurfaceData* s, Point3d P, Point3d Q, Point3d* exit) {
  Point3d d{P.x - Q.x, P.y - Q.y, 0};
  const double dl = std::sqrt(sq_uv(d));
  if (dl < kZeroLength) return 0;
  d = (1 / dl) * d;
  const double umax = s->u_range, vmax = s->v_range;
  const double L = std::sqrt(umax * umax + vmax * vmax);
  const Point3d far{P.x + L * d.x, P.y + L * d.y, 0};
  if (!s->curves) {
    const Point3d corners[5] = {{0, 0, 0}, {0, vmax, 0}, {umax, vmax, 0}, {umax, 0, 0}, {0, 0, 0}};
    for (int e = 0; e < 4; ++e) {
      const Point3d a = corners[e], b = corners[e + 1];
      const double cross = (far.x - P.x) * (b.y - a.y) - (far.y - P.y) * (b.x - a.x);
      if (std::fabs(cross) < kZeroLength) continue;
      const double t = ((a.x - P.x) * (b.y - a.y) - (a.y - P.y) * (b.x - a.x)) / cross;
      const double w = ((a.x - P.x) * (far.y - P.y) - (a.y - P.y) * (far.x - P.x)) / cross;
      if (t < 0 || t > 1 || w < 0 || w > 1) continue;
      *exit = {P.x + t * (far.x - P.x), P.y + t * (far.y - P.y), 0};
      return 1;
    }
    return 0;
  }
  const double line[6] = {P.x, P.y, 0, far.x, far.y, 0};
  Obj3D* uv = Obj3D_PolylineFromPoints(line, 2);
  if (!uv) return 0;
  EntListNode* uv_pieces = nullptr;
  EntListNode* xyz = TrimPolylineBySurface(s, uv, nullptr, &uv_pieces);
  Obj3D_Delete(uv);
  int found = 0;
  EntList_Reverse(&uv_pieces);
  for (EntListNode* n = uv_pieces; n && !found; n = n->next) {
    const CurveRecord* c = CurveOf(n->entity);
    if (!c || c->count < 2) continue;
    const Point3d a = c->points[0], b = c->points[c->count - 1];
    if (sq_uv(a - P) < kZeroLength) *exit = {b.x, b.y, 0}, found = 1;
    else if (sq_uv(b - P) < kZeroLength) *exit = {a.x, a.y, 0}, found = 1;
  }
  EntList_DeleteAll(&uv_pieces);
  EntList_DeleteAll(&xyz);
  return found;
}

int ExtendEndAlongTangent(int side, int at_start, Obj3D* const piece[3], const SurfaceData* s, Point3d P, Point3d,
                          EndExtension* out, double R) {
  const double tol = global_tolerance();
  ToleranceScope scope(kMarchTolerance);
  EndMarch m = begin(side, at_start, piece, s, R, out);
  std::vector<Point3d> recent = end_samples(piece[side], at_start, std::max(3 * tol * tol, 0.0001));
  Point3d T;
  if (!inward_tangent(recent, &T)) return 0;
  const double h = std::min(0.2 * R, 0.33);
  const int N = TangentMarchStepLimit(R);
  double u = P.x, v = P.y;
  m.Dprev = -h * T;
  for (int steps = 0;;) {
    const int r = project_inside(s, m.S - h * T, &u, &v);
    if (r == -1) return 0;
    bool boundary = false;
    if (r == 0) {
      const int b = bisect_to_boundary(m, T, h, &u, &v);
      if (b != 1) return 0;
      boundary = true;
    }
    m.accept(surface_point(s, u, v), u, v);
    if (boundary || steps++ > N) return 1;
    if (m.reversed() || m.sharp_turn()) return 1;
    m.Dprev = m.D;
    recent.insert(recent.begin(), m.S);
    recent.resize(3);
    if (!inward_tangent(recent, &T)) return 0;
    if (zor_esc_hit()) return 1;
  }
}

int ExtendEndAlongParameterLine(int side, int at_start, Obj3D* const piece[3], const SurfaceData* s, Point3d P,
                                Point3d Q, EndExtension* out, double R) {
  const double tol = global_tolerance(), t2 = tol * tol;
  ToleranceScope scope(kMarchTolerance);
  Point3d E;
  if (!ParameterExitPoint(s, P, Q, &E)) return 0;
  EndMarch m = begin(side, at_start, piece, s, R, out);
  Point3d d{E.x - P.x, E.y - P.y, 0};
  const double r2 = sq_uv(d);
  if (r2 < 1e-26) return 1;
  d = (1 / std::sqrt(r2)) * d;
  double h = std::sqrt(sq_uv(P - Q));
  Point3d U{P.x, P.y, 0};
  for (int step = 1; step <= 5000; ++step) {
    if (zor_esc_hit()) return 1;
    Point3d W{};
    bool accepted = false, retried = false;
    for (int attempt = 1; attempt <= 50 && !accepted; ++attempt) {
      W = {U.x + h * d.x, U.y + h * d.y, 0};
      if (sq_uv(W - P) > r2) W = E;
      const Point3d SW = surface_point(s, W.x, W.y);
      const Point3d G = 0.5 * (SW + m.S);
      double pu = (W.x + U.x) / 2, pv = (W.y + U.y) / 2;
      const double g[3] = {G.x, G.y, G.z};
      const int r = ProjectPointToSurfaceEx(s, g, &pu, &pv, kStartGiven, 0);
      if (r == kProjCancelled) return 0;
      if (r != kProjFound) {
        if (attempt == 50) return 0;
        h *= 0.7;
        retried = true;
        continue;
      }
      if (sq(surface_point(s, pu, pv) - G) < t2) {
        accepted = true;
        if (sq(SW - m.S) < 4) h *= 1.3;
      } else {
        retried = true;
        accepted = attempt == 50;
      }
    }
    m.accept(surface_point(s, W.x, W.y), W.x, W.y);
    U = W;
    if (sq_uv(W - E) < 1e-13) return 1;
    if (step >= 2 && retried && m.reversed()) return 1;
    if (step >= 3 && m.sharp_turn()) return 1;
    m.Dprev = m.D;
  }
  return 1;
}

}  // namespace zor::modelling
