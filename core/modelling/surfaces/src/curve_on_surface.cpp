// Curves projected onto surfaces across seams and poles.
#include "modelling/curve_on_surface.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/giassert.h"
#include "kernel/point_projection_uv.h"
#include "kernel/uicurfit.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "modelling/polyline_projection.h"
#include "modelling/trim_polyline.h"

namespace {

using zor::modelling::FindStartParam;
using zor::modelling::ProjectedPolyline;

constexpr const char* gi_assert_unit = "PROJCRV";
// Width of the strip along a boundary that counts as lying on it. It is also the least parameter
// distance between a point and its twin, so that a point is not taken for its own twin.
constexpr double kBand = 1.1920928955078125e-5;
constexpr double kEps = 1.1920928955078125e-7;
// A share of the parameter range: with a range of 2, a step of more than 0.6 between neighbouring
// parameter points counts as a jump.
constexpr double kSeamJump = 0.3;

double norm(const double a[3]) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

double dist_to(const SurfaceData* s, double u, double v, const double P[3]) {
  double Q[3];
  GeomQuery(s, u, v, Q, nullptr, nullptr, nullptr, nullptr, nullptr);
  const double d[3] = {Q[0] - P[0], Q[1] - P[1], Q[2] - P[2]};
  return norm(d);
}

// Tries the caller's seed first and searches the whole surface for a new one when that fails. The
// seeds come by value, so u and v may be the very variables they were read from, as in
// find_breaks.
void project_point(const SurfaceData* s, const double P[3], double u0, double v0, double* u, double* v) {
  if (ProjectPointToSurfaceUV(s, P, u0, v0, u, v)) return;
  FindStartParam(s, P, &u0, &v0);
  ProjectPointToSurfaceUV(s, P, u0, v0, u, v);
}

// A polyline vertex where the walk can start afresh, with the parameters that seed it. Kind 0 is
// an ordinary start.
struct ProjectionBreak {
  int index;
  double u, v;
  unsigned char kind;  // 1 a stretch on a collapsed edge starts here
};

struct ProjectedRun {
  ProjectedPolyline p;
  // Set when the walk went from a higher vertex to a lower one. The points in p then run against
  // the curve and have to be read back to front.
  bool reversed;
};

// The curve's points: a spline through its polyline within the global
// tolerance (the temporary polyline deleted at once).
bool curve_points(Obj3D* curve, std::vector<Point3d>& pts) {
  const uint32_t t = curve ? curve->type & kTypeBits : 0;
  if (t == kTypeChain) {
    for (PointNode* n = ChainOf(curve)->head; n; n = n->next) pts.push_back(n->point);
    return true;
  }
  if (t == kTypeLine || t == kTypePolyline) {
    const CurveRecord* r = CurveOf(curve);
    pts.assign(r->points, r->points + r->count);
    return true;
  }
  if (t != kTypeSpline) return false;
  Obj3D* poly = giFitSplineWithPolyline(curve, zor::model::global_tolerance());
  if (!poly) return false;
  const CurveRecord* r = CurveOf(poly);
  // Copied out before the delete below, since r belongs to the temporary polyline.
  pts.assign(r->points, r->points + r->count);
  Obj3D_Delete(poly);
  return true;
}

// Projects the vertices in order, each seeded by the one before, and records where the walk has to
// restart: at the first ordinary vertex, on leaving a seam, and on entering or leaving a collapsed
// edge. The last vertex is not tested. If no vertex gives a break, make_runs returns nothing and
// giProjectCurves returns null.
std::vector<ProjectionBreak> find_breaks(const SurfaceData* s, const std::vector<Point3d>& P) {
  std::vector<ProjectionBreak> breaks;
  const int n = static_cast<int>(P.size());
  double u, v;
  FindStartParam(s, &P[0].x, &u, &v);
  // Starting as if on a seam makes an ordinary vertex 0 differ from the state, which opens the
  // first run there.
  int coinc_state = 1, degen_state = 0;
  // The last vertex that lay on a seam, with its parameters on both sides.
  int seam_index = -1;
  double seam[4] = {0, 0, 0, 0};
  for (int i = 0; i + 1 < n; ++i) {
    project_point(s, &P[i].x, u, v, &u, &v);
    double ut = u, vt = v, ua = u, va = v;
    int r = OnBound(s, u, v, &ut, &vt);
    if (r == 1) {
      // The vertex has a second image. It is projected again from that side, and the seam counts
      // only if the second image has a twin too; otherwise its parameters become those of the
      // vertex.
      project_point(s, &P[i].x, ut, vt, &ua, &va);
      r = OnBound(s, ua, va, &ut, &vt);
      if (r != 1) u = ua, v = va;
    }
    const int coinc = r == 1, degen = OnDegenerateEdge(s, u, v);
    if (coinc) seam_index = i, seam[0] = u, seam[1] = v, seam[2] = ua, seam[3] = va;
    // Leaving a seam: the run after it starts on the seam vertex itself, on
    // the side the curve goes on, so that no run walks across the seam (the
    // point projection never leaves the parameter rectangle).
    const bool from_seam = !coinc && coinc_state && seam_index == i - 1 && seam_index >= 0 &&
                           (breaks.empty() || breaks.back().index < seam_index);
    if (!degen && degen == degen_state && from_seam) {
      const double d0 = std::fabs(seam[0] - u) + std::fabs(seam[1] - v);
      const double d1 = std::fabs(seam[2] - u) + std::fabs(seam[3] - v);
      // The break goes on the seam vertex, not on vertex i. With the seam at u = 0 and u = 1 and
      // the curve going on at u = 0.9, the distances are 0.9 and 0.1, so the run starts at u = 1.
      breaks.push_back({seam_index, d0 <= d1 ? seam[0] : seam[2], d0 <= d1 ? seam[1] : seam[3], 0});
      coinc_state = 0;
      continue;
    }
    // Entering or leaving a collapsed edge takes precedence over a seam change. A vertex that
    // leaves it onto a seam opens no run.
    if (degen != degen_state) {
      degen_state = degen;
      if (degen)
        breaks.push_back({i, u, v, 1});
      else if (!coinc)
        breaks.push_back({i, u, v, 0});
    } else if (!degen && coinc != coinc_state) {
      coinc_state = coinc;
      if (!coinc) breaks.push_back({i, u, v, 0});
    }
  }
  return breaks;
}

// Projects vertices i0 to i1, walking backwards when i0 is the larger. A stretch with fewer than
// two distinct parameter points comes back empty and is left out.
void add_run(const SurfaceData* s, const std::vector<Point3d>& P, int i0, int i1, double u, double v,
             std::vector<ProjectedRun>& runs) {
  ProjectedRun run;
  run.reversed = i0 > i1;
  zor::modelling::ProjectPolylineRange(s, P.data(), i0, i1, u, v, run.p);
  GI_CHECK(run.p.count() >= 1, "Zero number of points");
  if (run.p.count() >= 1) runs.push_back(std::move(run));
}

// Turns the breaks into walks. On a collapsed edge many parameters give the same point, so such a
// stretch is walked towards the edge where possible, starting from the end whose parameters are
// well defined.
std::vector<ProjectedRun> make_runs(const SurfaceData* s, const std::vector<Point3d>& P,
                                    const std::vector<ProjectionBreak>& b) {
  const int n = static_cast<int>(P.size()), nb = static_cast<int>(b.size());
  std::vector<ProjectedRun> runs;
  // Vertex of a collapsed edge met before there was a run. The stretch from vertex 0 up to it is
  // still to be done after the loop.
  int first_degen = 0;
  for (int k = 0; k < nb; ++k) {
    const bool last = k == nb - 1;
    if (b[k].kind == 0) {
      // Vertices before the first break have no seed of their own, so they are walked backwards
      // from the break to vertex 0.
      if (runs.empty() && b[k].index > 0) add_run(s, P, b[k].index, 0, b[k].u, b[k].v, runs);
      add_run(s, P, b[k].index, last ? n - 1 : b[k + 1].index, b[k].u, b[k].v, runs);
      continue;
    }
    if (runs.empty()) first_degen = b[k].index;
    if (!last) {
      add_run(s, P, b[k + 1].index, b[k].index, b[k + 1].u, b[k + 1].v, runs);
    } else if (!runs.empty()) {
      // From where the first run starts on the polyline, back to the pole.
      const ProjectedRun& f = runs.front();
      // The index of the run's first point in curve order, which is the last stored one when the
      // run was walked backwards.
      const int i = f.reversed ? f.p.count() - 1 : 0;
      add_run(s, P, n - 1, b[k].index, f.p.u[i], f.p.v[i], runs);
    } else {
      add_run(s, P, b[k].index, n - 1, b[k].u, b[k].v, runs);
    }
  }
  // The skipped beginning is added last, seeded with the parameters where the last run ends on the
  // curve. The joined points thus begin at the collapsed edge rather than at vertex 0.
  if (first_degen != 0 && !runs.empty()) {
    const ProjectedRun& l = runs.back();
    const int i = l.reversed ? 0 : l.p.count() - 1;
    add_run(s, P, 0, first_degen, l.p.u[i], l.p.v[i], runs);
  }
  return runs;
}

}  // namespace

extern "C" {

// Returns 1 when the point is on a boundary whose tangent vanishes, meaning that the whole edge
// shrinks to a point there.
int OnDegenerateEdge(const SurfaceData* s, double u, double v) {
  GI_CHECK(s, "zero ptr");
  if (!s) return 0;
  GI_CHECK(0.0 <= u && u <= s->u_range, "invalid u");
  GI_CHECK(0.0 <= v && v <= s->v_range, "invalid v");
  double S[3], Su[3], Sv[3];
  GeomQuery(s, u, v, S, Su, Sv, nullptr, nullptr, nullptr);
  const double tol = zor::model::global_tolerance();
  // A boundary of constant u runs along v, so Sv is the derivative that has to vanish; for
  // constant v it is Su.
  if ((u < kEps || u > s->u_range - kEps) && norm(Sv) < tol) return 1;
  if ((v < kEps || v > s->v_range - kEps) && norm(Su) < tol) return 1;
  return 0;
}

// Looks for a second parameter pair that gives P, starting near one side: 1 is u = 0, 2 the upper
// u, 3 is v = 0, 4 the upper v. Samples along the side choose the seed for one projection. The
// twin is written only on success.
int FindCoincidentOnSide(const SurfaceData* s, const double P[3], int side, double u, double v, double* u_twin,
                         double* v_twin) {
  double du_max, dv_max;
  zor::modelling::SampleStepLimits(s, &du_max, &dv_max);
  double us = side == 1 ? 0.0 : side == 2 ? s->u_range : u;
  double vs = side == 3 ? 0.0 : side == 4 ? s->v_range : v;
  double best = dist_to(s, us, vs, P);
  if (side <= 2) {
    for (double w = 0; w <= s->v_range; w += dv_max) {
      const double d = dist_to(s, us, w, P);
      if (d < best) best = d, vs = w;
    }
  } else {
    for (double w = 0; w <= s->u_range; w += du_max) {
      const double d = dist_to(s, w, vs, P);
      if (d < best) best = d, us = w;
    }
  }
  double u2, v2;
  project_point(s, P, us, vs, &u2, &v2);
  // The projection has to reach P within tolerance and also end away from the given parameters, or
  // it has just found the same point again.
  if (dist_to(s, u2, v2, P) < zor::model::global_tolerance() && std::fabs(u - u2) + std::fabs(v - v2) > kBand) {
    *u_twin = u2;
    *v_twin = v2;
    return 1;
  }
  return 0;
}

// Tells whether a boundary point is also reached from another side. The sides are tried in order,
// so the twin left behind comes from the last one that succeeded.
int IsCoincidentBounds(const SurfaceData* s, double u, double v, double* u_twin, double* v_twin) {
  GI_CHECK(s, "IsCoincidentBounds:zero ptr");
  if (!s) return 0;
  GI_CHECK(0.0 <= u && u <= s->u_range, "IsCoincidentBounds:invalid u");
  GI_CHECK(0.0 <= v && v <= s->v_range, "IsCoincidentBounds:invalid v");
  double P[3];
  GeomQuery(s, u, v, P, nullptr, nullptr, nullptr, nullptr, nullptr);
  int r[5] = {0};
  for (int side = 1; side <= 4; ++side) r[side] = FindCoincidentOnSide(s, P, side, u, v, u_twin, v_twin);
  // The point's own side is left out of its test. On a surface closed in u, a point at u = 0 is
  // found again from side 2, so r[2] is set and the result is 1.
  if (u < kBand && (r[2] || r[3] || r[4])) return 1;
  if (u > s->u_range - kBand && (r[1] || r[3] || r[4])) return 1;
  if (v < kBand && (r[1] || r[2] || r[4])) return 1;
  if (v > s->v_range - kBand && (r[1] || r[2] || r[3])) return 1;
  return 0;
}

int OnBound(const SurfaceData* s, double u, double v, double* u_twin, double* v_twin) {
  GI_CHECK(s, "OnBound:zero ptr");
  if (!s) return 0;
  GI_CHECK(0.0 <= u && u <= s->u_range, "OnBound:invalid u");
  GI_CHECK(0.0 <= v && v <= s->v_range, "OnBound:invalid v");
  // Interior points leave here, which spares them the four edge searches and projections.
  if (kBand <= u && u <= s->u_range - kBand && kBand <= v && v <= s->v_range - kBand) return 0;
  return IsCoincidentBounds(s, u, v, u_twin, v_twin);
}

// Returns a new polyline on the surface, or null if nothing could be projected. With uv_out it
// also creates the parameter polyline; both then belong to the caller. The early null returns
// leave uv_out untouched.
Obj3D* giProjectCurves(const SurfaceData* s, Obj3D* curve, Obj3D** uv_out) {
  if (!s || !curve) return nullptr;
  SetProjectionFallbackRequest(1);
  std::vector<Point3d> P;
  if (!curve_points(curve, P) || P.empty()) return nullptr;
  const int n = static_cast<int>(P.size());
  std::vector<ProjectedRun> runs;
  if (n >= 2) runs = make_runs(s, P, find_breaks(s, P));
  std::vector<Point3d> xyz, uv;
  // Joins the runs in curve order. Each gives up its last point, because the next run starts
  // there. A forward run of 4 gives 0, 1, 2 and a backward one 3, 2, 1.
  for (size_t r = 0; r < runs.size(); ++r) {
    const ProjectedRun& run = runs[r];
    const int c = run.p.count();
    auto take = [&](int i) {
      xyz.push_back(run.p.points[i]);
      uv.push_back({run.p.u[i], run.p.v[i], 0.0});
    };
    if (run.reversed)
      for (int i = c - 1; i >= 1; --i) take(i);
    else
      for (int i = 0; i <= c - 2; ++i) take(i);
    // The end point is kept for the final run, and for a run of one point, which the loops above
    // pass over.
    if (r + 1 == runs.size() || c == 1) take(run.reversed ? 0 : c - 1);
  }
  if (xyz.size() < 2) return nullptr;
  bool closed = false;
  // The input is closed only if its ends are exactly equal. The result's last point is then
  // overwritten so that it closes exactly too.
  if (P[0].x == P[n - 1].x && P[0].y == P[n - 1].y && P[0].z == P[n - 1].z) {
    xyz.back() = xyz.front();
    uv.back() = uv.front();
    closed = true;
  }
  if (uv_out && uv.size() > 1) {
    // Index of the point just after the last jump, or -1 without one.
    int J = -1;
    for (size_t i = 1; i < uv.size(); ++i)
      if (std::fabs(uv[i].x - uv[i - 1].x) > kSeamJump * s->u_range ||
          std::fabs(uv[i].y - uv[i - 1].y) > kSeamJump * s->v_range)
        J = static_cast<int>(i);
    // A closed curve's parameter polyline starts after its jump so that it
    // reads as one piece of the parameter plane. The closing point is a copy
    // of the first, so the others are rotated without it. Where the jump is
    // a seam crossing (a side of it on a boundary that is also another
    // boundary) the rotated curve ends at the seam; a jump inside the domain
    // (a long step) is a step of the loop and closes it again.
    if (closed && J > 0 && static_cast<size_t>(J) + 1 < uv.size()) {
      double ut = 0, vt = 0;
      const bool seam = OnBound(s, uv[J].x, uv[J].y, &ut, &vt) || OnBound(s, uv[J - 1].x, uv[J - 1].y, &ut, &vt);
      // With points A B C D E A and J = 3 this gives D E, followed by A B C at a seam or by A B C
      // D inside the domain. The space points are not rotated, so the two polylines no longer
      // match index by index.
      std::vector<Point3d> rotated(uv.begin() + J, uv.end() - 1);
      rotated.insert(rotated.end(), uv.begin(), uv.begin() + J + (seam ? 0 : 1));
      uv.swap(rotated);
    }
  }
  // Passes the vector as a flat array of doubles, which relies on Point3d being three doubles in a
  // row.
  Obj3D* e = Obj3D_PolylineFromPoints(&xyz[0].x, static_cast<int>(xyz.size()));
  if (!e) return nullptr;
  {
    zor::model::DisplayLock lock;
    Obj3D_SetType(e, kTypePolyline);
  }
  if (uv_out) {
    Obj3D* p = Obj3D_PolylineFromPoints(&uv[0].x, static_cast<int>(uv.size()));
    if (p) {
      zor::model::DisplayLock lock;
      Obj3D_SetType(p, kTypePolyline);
    }
    *uv_out = p;
  }
  return e;
}

// Returns a list of projected polylines, empty on failure. A trimmed surface needs the parameter
// polyline for the cutting, so both projections are temporaries there and are deleted after it.
EntListNode* giProjectCurveEntity(Obj3D* surface, Obj3D* curve) {
  GI_CHECK(surface && (surface->type & kTypeSurface), "not a surf");
  const uint32_t t = curve ? curve->type & kTypeBits : 0;
  GI_CHECK(t == kTypeSpline || t == kTypeLine || t == kTypePolyline || t == kTypeChain, "not a curve");
  EntListNode* list = nullptr;
  if (!surface || !(surface->type & kTypeSurface) || !t) return list;
  const SurfaceData* s = SurfaceOf(surface);
  if (surface->type & kTypeTrimmed) {
    Obj3D* uv = nullptr;
    Obj3D* xyz = giProjectCurves(s, curve, &uv);
    if (xyz && uv) list = TrimPolylineBySurfaceEntity(surface, uv, xyz, nullptr);
    if (xyz) Obj3D_Delete(xyz);
    if (uv) Obj3D_Delete(uv);
    return list;
  }
  if (Obj3D* xyz = giProjectCurves(s, curve, nullptr)) {
    // The list takes over the polyline; if it can't be added, it has to be deleted here.
    if (!EntList_Prepend(&list, xyz)) Obj3D_Delete(xyz);
  }
  return list;
}

}  // extern "C"
