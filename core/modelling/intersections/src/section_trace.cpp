// The numeric engine of planar sections: the surface evaluation clamped to
// the rectangle, the Newton correction of a parameter pair onto the plane
// and the marching trace along the cut.
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/curve_eval.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/surface_param.h"
#include "model/surface_step.h"
#include "model/trim_inside.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/curve_projection.h"
#include "modelling/planar_section.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

constexpr double kTiny = 1.1920928955078125e-7;  // 2^-23
constexpr int kMaxIterations = 1000;


}  // namespace

void SectionContext::set_surface(Obj3D* surface, int side) {
  entity_ = surface;
  s_ = SurfaceOf(surface);
  side_ = side;
  umax_ = s_ ? s_->u_range : 0;
  vmax_ = s_ ? s_->v_range : 0;
}

// Fills P, Su, Sv and N, the shared state that correct, clip_step and trace read back afterwards.
// Only mode 2 refreshes the second derivatives; after any other mode they still belong to an
// earlier point.
void SectionContext::surface_point(int mode, double u, double v) {
  u = std::clamp(u, 0.0, umax_);
  v = std::clamp(v, 0.0, vmax_);
  ++evaluations_;
  if (mode == 2)
    GeomQuery(s_, u, v, &P.x, &Su.x, &Sv.x, &Suu.x, &Svv.x, &Suv.x);
  else
    GeomQuery(s_, u, v, &P.x, &Su.x, &Sv.x, nullptr, nullptr, nullptr);
  Point3d n = vec3_cross(Su, Sv);
  if (len(n) >= kTiny) n = (1.0 / len(n)) * n;
  N = static_cast<double>(side_) * n;
}

// Returns 0 on success, 1 when the iterations run out (the caller's pair is then untouched), 10
// outside the trim and 20 where the surface is tangent to the plane. P, Su and Sv come from the
// last evaluation, while the pair written back has already taken the step computed from it.
int SectionContext::correct(int correct_u, double* pu, double* pv) {
  double u = *pu, v = *pv;
  for (int k = 0;;) {
    // A parameter that leaves its range is pinned to the border and the other one takes over the
    // correction; when both leave, the second test wins and u is corrected.
    if (u < 0 || u > umax_) u = std::clamp(u, 0.0, umax_), correct_u = 0;
    if (v < 0 || v > vmax_) v = std::clamp(v, 0.0, vmax_), correct_u = 1;
    const double iu = std::trunc(u) + 1, iv = std::trunc(v) + 1;
    surface_point(1, u, v);
    const double f = plane_value(P);
    if (correct_u) {
      const double d = g_dot(Su);
      if (std::fabs(d) > kTiny) u -= 0.3 * f / d;
    } else {
      const double d = g_dot(Sv);
      if (std::fabs(d) > kTiny) v -= f / d;
    }
    // A step crosses at most one span border.
    auto span_limit = [](double x, double old_index) {
      // From 2.4 (index 3) a step to 3.7 stops at 3 and a step to 1.2 stops at 1.9999, just inside
      // the span below, so the next pass evaluates the neighbouring span before going further.
      const double i = std::trunc(x) + 1;
      if (i > old_index) return old_index;
      if (i < old_index) return old_index - 1 - 0.0001;
      return x;
    };
    u = span_limit(u, iu);
    v = span_limit(v, iv);
    if (++k > kMaxIterations) return 1;
    if (std::fabs(f) <= 0.01) break;
  }
  *pu = u, *pv = v;
  int inside;
  {
    const ToleranceScope fine(1e-5);
    inside = IsUVInsideTrim(std::clamp(u, 0.0, umax_), std::clamp(v, 0.0, vmax_), s_);
  }
  if (!inside) return 10;
  if (std::hypot(g_dot(Su), g_dot(Sv)) < kTiny) return 20;
  return 0;
}

// Crosses the parameter segment from the last good pair to the rejected one with the trimming
// loops and leaves P at the crossing for trace to add. The first loop in the list that is hit
// decides; 1 means none was.
int SectionContext::clip_step(double ua, double va, double ub, double vb) {
  if (!s_->curves) return 1;
  const Point3d seg[2] = {{ua, va, 0}, {ub, vb, 0}};
  std::vector<Point3d> hits;
  for (EntListNode* n = s_->curves; n; n = n->next) {
    const CurveRecord* loop = loop_record(n->entity);
    if (!loop || IntersectPolylines2D(seg, 2, loop->points, loop->count, &hits) == 0) continue;
    surface_point(0, hits[0].x, hits[0].y);
    return 0;
  }
  return 1;
}

double SectionContext::distance_to_polyline(const double p[3], Obj3D* polyline) {
  const CurveRecord* c = CurveOf(polyline);
  // Both the best distance so far and the cap on the answer: 10000 comes back for a missing curve.
  // As r shrinks, the box test rejects more segments.
  double r = 10000.0;
  if (!c) return r;
  const Point3d Pt = P3(p);
  for (int i = 0; i + 1 < c->count; ++i) {
    const Point3d A = c->points[i], B = c->points[i + 1];
    if (Pt.x < std::min(A.x, B.x) - r || Pt.x > std::max(A.x, B.x) + r || Pt.y < std::min(A.y, B.y) - r ||
        Pt.y > std::max(A.y, B.y) + r || Pt.z < std::min(A.z, B.z) - r || Pt.z > std::max(A.z, B.z) + r)
      continue;
    const Point3d e = B - A, w = Pt - A;
    const double L2 = vec3_dot(e, e), ww = vec3_dot(w, w);
    double d2;
    if (L2 >= kTiny) {
      // q is the squared distance from A to the foot on the line, ww - q the squared distance to
      // the line. For A (0,0,0), B (4,0,0) and the point (1,3,0), L2 = 16, q = 1 and ww = 10, so
      // d2 = 9 and r = 3.
      const double q0 = vec3_dot(w, e), q = q0 * q0 / L2;
      if (ww - q >= r * r) continue;
      if (q0 < 0 || q < kTiny) d2 = ww;
      else if (q <= L2 - kTiny) d2 = std::max(ww - q, 0.0);  // rounding may make it negative
      else d2 = vec3_dot(Pt - B, Pt - B);
    } else {
      d2 = ww;
    }
    if (d2 < r * r) r = std::sqrt(d2);
  }
  return r;
}

bool SectionContext::add_point(const Point3d& p) {
  if (Obj3D_ChainAddPoint(chain_, p.x, p.y, p.z) != 1) return false;
  ++count_;
  if (count_ > 1) {
    double x[2] = {drawn_.x, p.x}, y[2] = {drawn_.y, p.y}, z[2] = {drawn_.z, p.z};
    gks_draw_points3d(x, y, z, 2);
  }
  drawn_ = p;
  return true;
}

// The start pair should already lie on the plane, as its point is added uncorrected. Returns the
// number of points, -1 on Esc, or 0 when the chain cannot be made or extended.
int SectionContext::trace(double us, double vs, int direction) {
  const double step_min = MinTraceStep();
  const double step_max = TraceStepBound();
  count_ = 0;
  closed_ = false;
  double hprev = 100.0, dmax = 0, u = us, v = vs;
  Obj3D* closing = nullptr;
  auto result = [&](int r) {
    if (closing) Obj3D_Delete(closing);
    return r;
  };
  surface_point(1, u, v);
  const Point3d S = P;
  chain_ = Obj3D_CreateChain();
  if (!chain_ || !add_point(S)) return 0;
  // A bound on the steps, so that a trace bouncing between two edges ends.
  for (int steps = 0; steps < 1000000; ++steps) {
    if (esc_pressed()) return result(-1);
    const double gu = g_dot(Su), gv = g_dot(Sv), r = std::hypot(gu, gv);
    if (r < kTiny) return result(count_);
    // Perpendicular to (gu, gv), so the plane value does not change to first order: gu = 3, gv = 4
    // gives (-0.8, 0.6), and 3 * -0.8 + 4 * 0.6 = 0.
    double du = -gv / r, dv = gu / r;
    const double dl = std::hypot(du, dv);
    if (dl < kTiny) return result(count_);
    du = direction * du / dl, dv = direction * dv / dl;
    surface_point(2, u, v);
    double h = surface_uv_step_dir(s_, std::clamp(u, 0.0, umax_), std::clamp(v, 0.0, vmax_), du, dv, &Su.x, &Sv.x,
                                   &Suu.x, &Svv.x, &Suv.x);
    const double L = std::max(std::sqrt(vec3_dot(Su, Su) + vec3_dot(Sv, Sv)), kTiny);
    // The step bounds are lengths in space; dividing by the derivative length turns them into
    // parameter steps, so a bound of 5 with L = 50 allows 0.1.
    const double hmin = step_min / L, hmax = step_max / L;
    h = std::clamp(std::fabs(h), hmin, hmax);
    h = std::max(h, kTiny);
    if (h > 2 * std::fabs(hprev)) h = 2 * std::fabs(hprev);
    h = std::clamp(h, hmin, hmax);
    double u2 = u + h * du, v2 = v + h * dv;
    // A step that runs mainly along v in space is corrected in u, and the other way round, so the
    // correction works across the travel and does not undo it.
    int choice = std::fabs(dv * h) * len(Sv) >= std::fabs(du * h) * len(Su) ? 1 : 0;
    bool stepped = false;
    while (u2 >= 0 && u2 <= umax_ && v2 >= 0 && v2 <= vmax_) {
      double uc = u2, vc = v2;
      const int rc = correct(choice, &uc, &vc);
      closed_ = false;
      if (rc == 0) {
        Point3d p = P;
        const double d = len(p - S);
        if (count_ == 3 && !(closing = Obj3D_ChainToPolyline(chain_))) return 0;
        // The loop counts as closed only when the trace is coming back (d below the largest
        // distance reached) and passes within 0.2 of the polyline through its first three points.
        // The last point is then replaced by S, so the chain ends exactly where it began.
        if (d < dmax && closing && distance_to_polyline(&p.x, closing) < 0.2) {
          p = S;
          closed_ = true;
        }
        dmax = std::max(dmax, d);
        if (!add_point(p)) return result(0);
        if (closed_) return result(count_);
        u = uc, v = vc, hprev = h;
        stepped = true;
        break;
      }
      if (rc == 10) {
        if (clip_step(u, v, uc, vc) != 0) return result(count_);
        if (count_ == 1 && len(P - S) < 0.3) return result(1);
        if (!add_point(P)) return result(0);
        return result(count_);
      }
      // No convergence or a tangent spot: retry from the same pair with half the step. Starting at
      // hmin, the fourth halving gives 0.0625 * hmin and ends the trace.
      h /= 2;
      u2 = u + h * du, v2 = v + h * dv;
      if (h < 0.1 * hmin) {
        closed_ = false;
        return result(count_);
      }
    }
    if (stepped) continue;
    // The trial point lies outside the rectangle.
    bool edge_flag = false;
    if (count_ < 2) {
      // A start on the border may face outwards; the march then turns round for good. A first step
      // leaving through another edge is cut at that edge and ends the trace after its point.
      if ((u2 > umax_ && us == umax_) || (u2 < 0 && us == 0) || (v2 > vmax_ && vs == vmax_) || (v2 < 0 && vs == 0)) {
        direction = -direction;
        u2 = u - h * du, v2 = v - h * dv;
        edge_flag = true;
      }
    } else {
      if ((u2 > umax_ && std::fabs(u - umax_) < 0.001) || (u2 < 0 && std::fabs(u) < 0.001) ||
          (v2 > vmax_ && std::fabs(v - vmax_) < 0.001) || (v2 < 0 && std::fabs(v) < 0.001))
        return result(count_);
      if (u2 < 0 || u2 > umax_) u2 = std::clamp(u2, 0.0, umax_), choice = 0;
      if (v2 < 0 || v2 > vmax_) v2 = std::clamp(v2, 0.0, vmax_), choice = 1;
      if (std::fabs(u - u2) < 0.001 && std::fabs(v - v2) < 0.001) return result(count_);
      edge_flag = true;
    }
    if (u2 < 0 || u2 > umax_) u2 = std::clamp(u2, 0.0, umax_), choice = 0;
    if (v2 < 0 || v2 > vmax_) v2 = std::clamp(v2, 0.0, vmax_), choice = 1;
    // A failed correction adds no point but does not end the trace by itself; only a failed add
    // does.
    if (correct(choice, &u2, &v2) == 0 && !add_point(P)) return result(0);
    if (!edge_flag) return result(count_);
    u = u2, v = v2;
  }
  return result(count_);
}

}  // namespace zor::modelling
