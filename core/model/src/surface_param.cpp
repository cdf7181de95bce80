// Surface parameter helpers: clamped evaluation, the trimmed-region test,
// the foot of a point with the iso-line search behind the projections.
#include "model/surface_param.h"

#include <algorithm>
#include <cmath>

#include "model/curve_eval.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/point_projection.h"
#include "model/surface_eval.h"
#include "model/trim_inside.h"
#include "model/vec3.h"

using namespace zor::model;

namespace {

constexpr double kEps = 1.1920928955078125e-07;
constexpr int kMaxRefinements = 100;

void eval_into(const SurfaceData* s, double u, double v, SurfacePointRecord* r) {
  GeomQuery(s, u, v, r->S, r->Su, r->Sv, r->Suu, r->Svv, r->Suv);
}

SurfacePointRecord record_at(double u, double v) {
  SurfacePointRecord r{};
  r.u = u, r.v = v;
  return r;
}

double distance(const SurfaceData* s, const double P[3], double u, double v) {
  SurfacePointRecord r = record_at(u, v);
  EvalSurfaceClamped(u, v, s, s->u_range, s->v_range, &r);
  return len(P3(r.S) - P3(P));
}

using DistDeriv = double (*)(const SurfacePointRecord*, const double*);

// The point of the line of constant `fixed` nearest to P, scanning the
// other parameter over [0, end]; along_v scans v. Its parameter, and its
// distance from P in *found_d.
double nearest_on_iso_line(const SurfaceData* s, const double P[3], double fixed, bool along_v,
                           double* found_d) {
  const double end = along_v ? s->v_range : s->u_range;
  const double step = ParamStep();
  const double h0 = step * end, tau = 0.001 * step;
  const DistDeriv g = along_v ? DistDerivV : DistDerivU;
  auto at = [&](double x) {
    SurfacePointRecord r = record_at(along_v ? fixed : x, along_v ? x : fixed);
    EvalSurfaceClamped(r.u, r.v, s, s->u_range, s->v_range, &r);
    return r;
  };
  // Adjacent windows share an end: the last end evaluated is kept for the
  // next window's start (and the range end).
  double kept_x = 0;
  SurfacePointRecord kept = at(0);
  auto at_kept = [&](double x) {
    if (x != kept_x) kept = at(x), kept_x = x;
    return kept;
  };
  auto dist = [&](const SurfacePointRecord& r) { return len(P3(r.S) - P3(P)); };
  double best = 0, best_d = dist(kept);
  auto offer = [&](double x, const SurfacePointRecord& r) {
    if (const double d = dist(r); d <= best_d) best = x, best_d = d;
  };
  for (double x = 0; end > 0 && x < end;) {
    double w = std::min(x + h0, end);
    const SurfacePointRecord A = at_kept(x), B = at_kept(w);
    double ga = g(&A, P), gb = g(&B, P);
    if (std::fabs(ga) < kEps) {
      offer(x, A);
    } else if (std::fabs(gb) < kEps) {
      offer(w, B);
    } else if (ga * gb < 0) {
      int steps = 0;
      while (std::fabs(w - x) > tau && steps < kMaxRefinements) {
        const double h = w - x;
        double sec = -h * ga / (gb - ga);
        if (std::fabs(sec) >= 0.99 * std::fabs(h)) sec = h / 2;
        const double m = x + sec;
        const SurfacePointRecord M = at(m);
        const double gm = g(&M, P);
        if (std::fabs(gm) < kEps) {
          // The root itself: the rule below would move the bracket's end
          // off it (g(B) = 0 there sends every later step to the other end).
          x = w = m;
          break;
        }
        // The end that moves takes the middle's evaluation; the other one
        // keeps its own.
        if (gb * gm < 0)
          x = m, ga = gm;
        else
          w = m, gb = gm;
        ++steps;
      }
      // A bracket that would not shrink gives no candidate.
      if (std::fabs(w - x) <= tau) offer(x, at(x));
    }
    if (x + h0 <= x) break;
    x += h0;
  }
  const SurfacePointRecord E = at_kept(end);
  if (const double e = dist(E); e <= best_d) best = end, best_d = e;
  *found_d = best_d;
  return best;
}

// Whether (u, v) is the foot of P: from there no move over the surface
// comes nearer. Inside the domain both parameter directions stand (nearly)
// square to the way to P; on an edge the one across it may point out of
// the domain. A point within the tolerance of P is its own foot. The slack
// lets the iso-line search's refinement pass.
bool is_foot(const SurfaceData* s, const double P[3], double u, double v) {
  constexpr double kCosSlack = 0.1;
  SurfacePointRecord r = record_at(u, v);
  EvalSurfaceClamped(u, v, s, s->u_range, s->v_range, &r);
  const Point3d d = P3(r.S) - P3(P);
  const double dist = len(d);
  if (!std::isfinite(dist)) return false;
  if (dist <= global_tolerance()) return true;
  auto stands = [&](const double D[3], double x, double end) {
    const double g = vec3_dot(P3(D), d), slack = kCosSlack * len(P3(D)) * dist;
    if (x <= kEps) return g >= -slack;
    if (x >= end - kEps) return g <= slack;
    return std::fabs(g) <= slack;
  };
  return stands(r.Su, u, s->u_range) && stands(r.Sv, v, s->v_range);
}

}  // namespace

extern "C" {

double dsign(double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }

Point3d RotatePointZ(Point3d p, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}

CurvePointRecord MakeCurvePointRecordD2(double t, const CurveRecord* c) {
  CurvePointRecord r{t, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  curve_eval_d2(c, t, r.P, r.D1, r.D2);
  return r;
}

void EvalSurfacePositiveU(double u, double v, const SurfaceData* s, SurfacePointRecord* r) {
  eval_into(s, u < 0 ? 0 : u, v, r);
}

void EvalSurfaceAt(double u, double v, const SurfaceData* s, SurfacePointRecord* r) { EvalSurfacePositiveU(u, v, s, r); }

CurvePointRecord* EvalCurveAt(CurvePointRecord* r, double t, const CurveRecord* c) {
  *r = MakeCurvePointRecordD2(t, c);
  return r;
}

void EvalSurfaceClamped(double u, double v, const SurfaceData* s, double u_max, double v_max,
                        SurfacePointRecord* r) {
  eval_into(s, u < 0 ? 0 : (u > u_max ? u_max : u), v < 0 ? 0 : (v > v_max ? v_max : v), r);
}

int IsInsideTrimmedSurface(double u, double v, const SurfaceData* s) {
  int inside;
  {
    const ToleranceScope tolerance(0.05 * global_tolerance());
    inside = IsUVInsideTrim(u, v, s);
  }
  return inside && u >= 0 && u <= s->u_range && v >= 0 && v <= s->v_range ? 1 : 0;
}

int NearestSurfaceParam(const SurfaceData* s, const double P[3], double* u, double* v, short restart) {
  const double u0 = restart ? 0 : *u, v0 = restart ? 0 : *v;
  double ua = u0, va = v0;
  if (ProjectPointToSurface(s, P, &ua, &va, restart) == kProjFound) {
    *u = ua, *v = va;
    return 0;
  }
  double ub = u0, vb = v0;
  if (ProjectPointToSurface(s, P, &ub, &vb, kStartNearest) == kProjFound) {
    *u = ub, *v = vb;
    return 0;
  }
  // Both failed: the first result, a third search (its later starts are
  // random, so it may land elsewhere) and the patch boundaries compete.
  double best_u = ua, best_v = va, best_d = distance(s, P, ua, va);
  ub = u0, vb = v0;
  ProjectPointToSurface(s, P, &ub, &vb, kStartNearest);
  if (const double d = distance(s, P, ub, vb); d < best_d) best_u = ub, best_v = vb, best_d = d;
  double uc = 0, vc = 0;
  NearestOnIsoLines(s, P, &uc, &vc);
  if (const double d = distance(s, P, uc, vc); d < best_d) best_u = uc, best_v = vc;
  *u = best_u, *v = best_v;
  return is_foot(s, P, best_u, best_v) ? 0 : 1;
}

int NearestOnIsoLines(const SurfaceData* s, const double P[3], double* u, double* v) {
  double bu = 0, bv = 0, best = distance(s, P, 0, 0);
  double d = 0;
  for (double x = 0; x < s->u_range + kEps; x += 1) {
    const double y = nearest_on_iso_line(s, P, x, true, &d);
    if (d <= best) bu = x, bv = y, best = d;
  }
  for (double y = 0; y < s->v_range + kEps; y += 1) {
    const double x = nearest_on_iso_line(s, P, y, false, &d);
    if (d <= best) bu = x, bv = y, best = d;
  }
  *u = bu, *v = bv;
  return 0;
}

double NearestVOnIsoU(const SurfaceData* s, const double P[3], double u) {
  double d = 0;
  return nearest_on_iso_line(s, P, u, true, &d);
}
double NearestUOnIsoV(const SurfaceData* s, const double P[3], double v) {
  double d = 0;
  return nearest_on_iso_line(s, P, v, false, &d);
}

double DistDerivU(const SurfacePointRecord* r, const double P[3]) { return vec3_dot(P3(r->Su), P3(r->S) - P3(P)); }
double DistDerivV(const SurfacePointRecord* r, const double P[3]) { return vec3_dot(P3(r->Sv), P3(r->S) - P3(P)); }

namespace {
// A main setting of the searches, its start value when unset or unusable.
double search_setting(const char* key, double fallback) {
  double value = fallback;
  param_get_double(key, &value);
  return value >= 1e-5 && value <= 10000 ? value : fallback;
}
}  // namespace

double ParamStep() { return search_setting("Sys/Main/Accuracy1", 0.1); }
double MinTraceStep() { return search_setting("Sys/Main/Accuracy2", 0.1); }
double TraceStepBound() { return search_setting("Sys/Main/Accuracy3", 10.0); }

}  // extern "C"
