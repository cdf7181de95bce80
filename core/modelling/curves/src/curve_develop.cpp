// The development of a curve on a surface into the plane (command 2317)
// and the choice between the two offset commands (command 2318).
#include "modelling/curve_develop.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/entry_table.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_param.h"
#include "model/vec3.h"
#include "modelling/curve_edit.h"
#include "modelling/curve_results.h"
#include "modelling/curve_wrap.h"
#include "modelling/modelling_input.h"
#include "modelling/offset_curves.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

constexpr int kPromptCurve = 3;
constexpr int kPromptSurface = 8;
constexpr int kPromptOrigin = 212;
constexpr int kPromptPlace = 213;
constexpr double kFineTolerance = 1e-4;
constexpr int kMaxSecantSteps = 300;

Point3d v3(const double a[3]) { return P3(a); }

struct SurfaceAt {
  const SurfaceData* s;
  double U, V;
  SurfacePointRecord operator()(double u, double v) const { return clamped_point(s, u, v, U, V); }
};

// Arc length along the base line v = vb from ub to W.
double base_line_length(const SurfaceAt& at, double ub, double vb, double W, double T) {
  const double s1 = dsign(W - ub);
  double u = ub, L = 0;
  SurfacePointRecord r = at(u, vb);
  while ((W - u) * s1 > 0) {
    double h = s1 * std::sqrt(T / std::max(len(v3(r.Suu)), 1000.0));
    double next = u + h;
    if ((W - next) * s1 <= 0) h = W - u, next = W;
    const double g1 = len(v3(r.Su));
    r = at(next, vb);
    L += 0.5 * h * (g1 + len(v3(r.Su)));
    u = next;
  }
  return L;
}

// Arc length (signed by the direction of v) along the section from the
// base-line point (W, vb) to the line v = vi.
double section_length(const SurfaceAt& at, double W, double vb, double vi, double T) {
  const Point3d N = v3(at(W, vb).Su);
  const double s2 = dsign(vi - vb);
  double u = W, v = vb, L = 0;
  SurfacePointRecord r = at(u, v);
  double slope = square_slope(N, r, 0);
  while ((vi - v) * s2 > 0) {
    double h = s2 * std::sqrt(T / std::max(len(v3(r.Svv)), 1000.0));
    double next_v = v + h;
    if ((vi - next_v) * s2 <= 0) h = vi - v, next_v = vi;
    L += 0.5 * h * len(v3(r.Sv) + slope * v3(r.Su));
    const double next_u = u + slope * h;
    r = at(next_u, next_v);
    slope = square_slope(N, r, slope);
    L += 0.5 * h * len(v3(r.Sv) + slope * v3(r.Su));
    u = next_u, v = next_v;
  }
  return L;
}

// The base-line point whose section reaches the foot (ui, vi): the secant
// search for the zero of g(x) = (x - ui) - SectionDeltaU(x, ...).
double base_line_point(const DevelopWork& w, int i, const DevelopInputs& in, double T, int* steps) {
  const SurfaceAt at{in.surface, in.U, in.V};
  const double ui = w.u[i], vi = w.v[i];
  const SurfacePointRecord r = at(ui, vi);
  const double suu = len(v3(r.Suu));
  const double h0 = std::sqrt(2 * T / std::max(suu, 1000.0));
  const double width = 0.001 * std::max(suu, 0.1) * h0 * h0 / std::max(len(v3(r.Su)), 1.0);
  auto g = [&](double x) { return (x - ui) - SectionDeltaU(x, ui, vi, in.vb, in.surface, T, in.U, in.V); };
  double wp = i < 2 ? in.ub : w.W[i - 1], x = wp + 0.001;
  double gp = g(wp), gx = g(x), next = x;
  *steps = 0;
  while (*steps < kMaxSecantSteps) {
    // Equal values give no secant: the last point is as good as it gets.
    if (gx == gp) {
      next = x;
      break;
    }
    next = x - (x - wp) * gx / (gx - gp);
    ++*steps;
    if (std::fabs(next - x) <= width) break;
    wp = x, gp = gx;
    x = next, gx = g(x);
  }
  return next;
}

// The foot of the spline point at t[i], searched from the previous foot
// (from a point just after the start for the first one). False when none.
bool foot_of(DevelopWork& w, int i, const DevelopInputs& in) {
  CurvePointRecord c;
  double u = i > 0 ? w.u[i - 1] : in.ub, v = i > 0 ? w.v[i - 1] : in.vb;
  if (i == 0) {
    EvalCurveAt(&c, std::min(0.01, in.t_max), in.spline);
    NearestSurfaceParam(in.surface, c.P, &u, &v, 1);
  }
  EvalCurveAt(&c, w.t[i], in.spline);
  const bool found = NearestSurfaceParam(in.surface, c.P, &u, &v, 0) == 0;
  w.u[i] = u, w.v[i] = v;
  return found;
}

}  // namespace

namespace zor::modelling {

void DevelopWork::grow(int n) {
  for (auto* a : {&t, &W, &u, &v})
    if (static_cast<int>(a->size()) < n) a->resize(n, 0.0);
  if (static_cast<int>(out.size()) < n) out.resize(n);
  if (static_cast<int>(found.size()) < n) found.resize(n, 0);
}

double SectionDeltaU(double w, double us, double vs, double vT, const SurfaceData* s, double T, double U, double V) {
  const SurfaceAt at{s, U, V};
  const Point3d N = v3(at(w, vT).Su);
  const double sg = dsign(vT - vs);
  double u = us, v = vs, D = 0;
  // Before any slope is known the fallback leans towards growing u.
  double previous = dsign(std::clamp(w, 0.0, U));
  SurfacePointRecord r = at(u, v);
  while ((vT - v) * sg > 0) {
    double h = sg * std::sqrt(T / std::max(len(v3(r.Svv)), 1000.0));
    const double slope = square_slope(N, r, dsign(previous));
    double next_v = v + h;
    if ((vT - next_v) * sg <= 0) h = vT - v, next_v = vT;
    D += 0.5 * slope * h;
    const double next_u = u + slope * h;
    r = at(next_u, next_v);
    const double next_slope = square_slope(N, r, dsign(slope));
    D += 0.5 * next_slope * h;
    previous = next_slope;
    u = next_u, v = next_v;
  }
  return D;
}

int DevelopPoint(DevelopWork& w, int i, double T, const DevelopInputs& in) {
  const SurfaceAt at{in.surface, in.U, in.V};
  if (i > 0) {
    CurvePointRecord c;
    EvalCurveAt(&c, w.t[i - 1], in.spline);
    w.t[i] = w.t[i - 1] + std::sqrt(6 * T / std::max(len(v3(c.D2)), 1.0));
  }
  if (w.t[i] >= in.t_max) w.t[i] = in.t_max;
  w.found[i] = foot_of(w, i, in);
  if (!w.found[i]) {
    // The skipped point leaves the base line where it was, so that the
    // next search starts from a sound value.
    w.W[i] = i > 0 ? w.W[i - 1] : in.ub;
    return -1;
  }
  int steps = 0;
  w.W[i] = base_line_point(w, i, in, T, &steps);
  if (steps > kMaxSecantSteps - 2 && i >= 2) w.W[i] = 2 * w.W[i - 1] - w.W[i - 2];
  const WrapFrame f = wrap_frame(in.surface, in.ub, in.vb);
  const double Y = base_line_length(at, in.ub, in.vb, w.W[i], T);
  const double X = f.s * section_length(at, w.W[i], in.vb, w.v[i], T);
  // The developed +Y axis goes onto the XY image of Su at the base (the
  // turn of the wrap), the origin onto the placement point.
  const Point3d p = RotatePointZ({X, Y, in.zp}, f.a);
  w.out[i] = {p.x + in.xp, p.y + in.yp, in.zp};
  return 1;
}

}  // namespace zor::modelling

namespace {

// The development of one spline: the developed points of every parameter
// step in order (the last at t_max), those without a foot left out; false
// on Esc. *skipped counts the points left out.
bool develop_points(DevelopInputs& in, std::vector<Point3d>* points, int* skipped) {
  const double T = global_tolerance();
  DevelopWork w;
  w.grow(7);
  w.t[0] = 0;
  DevelopPoint(w, 0, T, in);
  auto keep = [&](int k) {
    if (w.found[k])
      points->push_back(w.out[k]);
    else
      ++*skipped;
  };
  int i = 1;
  for (; w.t[i - 1] < in.t_max; ++i) {
    if (esc_pressed()) return false;
    if (i % 5 == 0) w.grow(i + 7);
    DevelopPoint(w, i, T, in);
    if (i % 5 == 0) show_percent(100.0 * w.t[i - 1] / in.t_max);
    keep(i - 1);
  }
  if (esc_pressed()) return false;
  keep(i - 1);
  return true;
}

// The surface's base parameters at the foot of a point asked for, marked;
// false when cancelled or the point has no foot.
bool ask_base(const SurfaceData* s, double* ub, double* vb) {
  double p[3];
  if (request_point(kPromptOrigin, p) < 1) return false;
  create_marker_point(p);
  if (NearestSurfaceParam(s, p, ub, vb, 1) != 0) {
    error_message(kErrNoFoot);
    return false;
  }
  return true;
}

}  // namespace

extern "C" {

int DevelopCurve() {
  PickResult surface, curve;
  if (pick_entity(kPromptSurface, kTypeSurface, &surface) != kStatusPoint || !SurfaceOf(surface.entity)) return 0;
  if (pick_entity(kPromptCurve, kMaskCurves, &curve) != kStatusPoint) return 0;
  Obj3D* temp = nullptr;
  const CurveRecord* spline = spline_in_space(curve.entity, &temp);
  if (!spline) return 0;
  const SurfaceData* s = SurfaceOf(surface.entity);
  DevelopInputs in;
  in.surface = s, in.spline = spline, in.U = s->u_range, in.V = s->v_range;
  in.t_max = (spline->count - 1) / 3.0;
  double place[3];
  int result = 0;
  if (ask_base(s, &in.ub, &in.vb) && request_point(kPromptPlace, place) >= 1) {
    create_marker_point(place);
    in.xp = place[0], in.yp = place[1], in.zp = place[2];
    std::vector<Point3d> points;
    int skipped = 0;
    bool done = false;
    try {
      done = develop_points(in, &points, &skipped);
    } catch (const std::bad_alloc&) {
      error_message(kErrNoMemory);
    }
    if (done) {
      if (skipped) error_message(kErrNoFoot);
      const CurveFinish finish = global_tolerance() < kFineTolerance ? CurveFinish::Polyline : CurveFinish::Approximated;
      result = commit_walked_curve(points, finish) ? 1 : 0;
    }
  }
  if (temp) Obj3D_Delete(temp);
  return result;
}

int OffsetCurves() {
  PickResult surface;
  const int status = pick_entity(kPromptSurface, kTypeSurface, &surface);
  if (status == kStatusPoint && SurfaceOf(surface.entity)) return OffsetCurvesOnSurface(surface.entity);
  if (status == kStatusEnd) return OffsetCurvesInWorkPlane();
  return 0;
}

}  // extern "C"

namespace {
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("DevelopCurve", reinterpret_cast<void*>(&DevelopCurve)),
     ZorRegisterEntry("OffsetCurves", reinterpret_cast<void*>(&OffsetCurves)), true);
}  // namespace
