// Built-ins that change or combine existing entities: joining and dividing
// curves, sections, projections, intersections, rigid motions, deletion
// and what is shown.
#include <cmath>
#include <new>
#include <vector>

#include "base/shell_state.h"
#include "macro_args3d.h"
#include "macro_rows3d.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/curve_intersect.h"
#include "model/curve_surface_intersection.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/gdi_layer.h"
#include "model/model_services.h"
#include "model/point_projection.h"
#include "model/selection.h"
#include "model/transform_list.h"
#include "model/views.h"
#include "modelling/curve_edit.h"
#include "modelling/curve_projection.h"
#include "modelling/planar_section.h"
#include "modelling/rigid_fit.h"
#include "modelling/shell_face_sides.h"
#include "modelling/surface_boundary_curves.h"
#include "modelling/surface_intersection.h"

using namespace zor::macro3d;
using zor::model::erase_entity;
using zor::model::projection_state;
using zor::model::ProjectionState;
using zor::model::ProjectionSwitch;

namespace {

constexpr uint32_t kCurveTypes = kTypeSpline | kTypeLine | kTypePolyline | kTypeChain;
constexpr uint32_t kProjectedCurves = kTypeSpline | kTypeLine | kTypePolyline;
constexpr uint32_t kTargets = kTypeSurface | kTypeShell;
constexpr int kPlainSurface = 2;  // the projection onto the surface itself

// A temporary entity deleted on every way out of a built-in.
struct Temporary {
  Obj3D* e = nullptr;
  ~Temporary() {
    if (e) Obj3D_Delete(e);
  }
};

// The curve as a spline: itself, or a temporary spline of a line,
// polyline or chain (the run stops when it cannot be made).
Obj3D* as_spline(Obj3D* curve, Temporary* temporary) {
  if (curve->type & kTypeSpline) return curve;
  temporary->e = Obj3D_PolylineToSpline(curve);
  if (!temporary->e) ErrMes(kCancelled);
  return temporary->e;
}

double distance(const double p[3], const double q[3]) {
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

void end_points(Obj3D* e, double start[3], double end[3]) {
  double d1[3], d2[3];
  Obj3D_EvalPoint(e, 0.0, start, d1, d2);
  Obj3D_EvalPoint(e, 1.0, end, d1, d2);
}

// PROJ and PROJ_D: the curve's images on the target; the arguments of the
// array and count follow at array_k.
void project(void** a, int array_k, EntListNode* pieces) {
  EntListNode* polylines = nullptr;
  bool ok = true;
  for (EntListNode* node = pieces; node; node = node->next) {
    Obj3D* piece = node->entity;
    if (ok && (piece->type & kTypeChain)) {
      Obj3D* polyline = Obj3D_ChainToPolyline(piece);
      Obj3D_Delete(piece);
      piece = polyline;
    } else if (!ok) {
      Obj3D_Delete(piece);
      continue;
    }
    ok = piece && EntList_Append(&polylines, piece);
  }
  EntList_Free(&pieces);
  if (!ok) {
    EntList_Free(&polylines);
    ErrMes(kCancelled);
  }
  if (!polylines) {
    int_at(a, array_k + 1) = 0;
    return;
  }
  store_list(a, array_k, array_k + 1, polylines, true);
}

// Redraws an entity a built-in moved in place.
void redraw_moved(Obj3D* e) {
  erase_entity(e);
  zor_display_entity(e);
}

}  // namespace

ZSL3D_FN(add_curve) {
  int_at(a, 2) = 1;
  Obj3D* first = needed_entity(a, 0, kCurveTypes, "SPL | PLG | LIN");
  Obj3D* second = needed_entity(a, 1, kCurveTypes, "SPL | PLG | LIN");
  double s1[3], e1[3], s2[3], e2[3], tolerance = 0.0;
  end_points(first, s1, e1);
  end_points(second, s2, e2);
  ZorGetTolerance(&tolerance);
  if (distance(s1, s2) > tolerance && distance(s1, e2) > tolerance && distance(e1, s2) > tolerance &&
      distance(e1, e2) > tolerance)
    return 1;
  Obj3D* joined = JoinCurves(first, second);
  if (!joined) return 1;
  commit_entity(joined, false);
  at(a, 0).h = joined;
  at(a, 1).h = nullptr;
  int_at(a, 2) = 0;
  return 1;
}

ZSL3D_FN(div_curve) {
  int_at(a, 4) = 1;
  Obj3D* curve = needed_entity(a, 0, kCurveTypes, "CRVS");
  Obj3D* tool = needed_entity(a, 1, kCurveTypes | kTypePoint, "CRVS|PNT");
  Obj3D *first = nullptr, *second = nullptr;
  if (!DivideCurve(curve, tool, &first, &second)) return 1;
  at(a, 0).h = nullptr;
  at(a, 2).h = first;
  at(a, 3).h = second;
  int_at(a, 4) = 0;
  return 1;
}

ZSL3D_FN(section) {
  Obj3D* e = needed_entity(a, 0, kTargets, "SURFACE");
  const double p1[3] = {real_at(a, 1), real_at(a, 2), real_at(a, 3)};
  const double p2[3] = {real_at(a, 4), real_at(a, 5), real_at(a, 6)};
  Temporary line{Obj3D_CreateLine(p1, p2)};
  EntListNode* one = nullptr;
  if (!line.e || !EntList_Prepend(&one, e)) ErrMes(kCancelled);
  EntListNode* curves = SectionEntities(line.e, one);
  EntList_Free(&one);
  store_list(a, 7, 8, curves, true);
  return 1;
}

ZSL3D_FN(proj) {
  Obj3D* target = needed_entity(a, 0, kTargets, "SURFACE");
  Obj3D* curve = needed_entity(a, 1, kProjectedCurves, "POLYGON,SPLINE");
  Temporary spline;
  project(a, 2, ProjectEntity(target, as_spline(curve, &spline), kPlainSurface));
  return 1;
}

// Along a direction: the engine's direction switch is on only for the call.
ZSL3D_FN(proj_d) {
  Obj3D* target = needed_entity(a, 0, kTargets, "SURFACE");
  Obj3D* curve = needed_entity(a, 1, kProjectedCurves, "POLYGON,SPLINE");
  double d[3] = {real_at(a, 2), real_at(a, 3), real_at(a, 4)};
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (!(length > 0.0)) ErrMes(kRange);
  Temporary spline;
  Obj3D* source = as_spline(curve, &spline);
  ProjectionState& state = projection_state();
  double saved[3] = {state.direction[0], state.direction[1], state.direction[2]};
  struct Direction {
    double* to;
    double* from;
    ~Direction() {
      for (int i = 0; i < 3; ++i) to[i] = from[i];
    }
  } restore{state.direction, saved};
  for (int i = 0; i < 3; ++i) state.direction[i] = d[i] / length;
  EntListNode* pieces = nullptr;
  {
    ProjectionSwitch along(&ProjectionState::along_direction, 1);
    pieces = ProjectEntity(target, source, kPlainSurface);
  }
  project(a, 5, pieces);
  return 1;
}

// The curve is committed but not drawn: scripts draw what they keep.
ZSL3D_FN(uvline) {
  Obj3D* e = needed_entity(a, 0, kTypeSurface, "SURFACE");
  const SurfaceData* s = SurfaceOf(e);
  const double ua = real_at(a, 1), va = real_at(a, 2), ub = real_at(a, 3), vb = real_at(a, 4);
  if (ua < 0 || va < 0 || ub > s->u_range || vb > s->v_range) ErrMes(kRange);
  at(a, 5).h = commit_entity(SurfaceUVLine(e, ua, va, ub, vb), false);
  return 1;
}

ZSL3D_FN(surface_intersex) {
  Obj3D* first = needed_entity(a, 0, kTargets, "SURFACE");
  Obj3D* second = needed_entity(a, 1, kTargets, "SURFACE");
  EntListNode* curves = IntersectSurfaceEntities(first, second);
  if (!curves) {
    int_at(a, 3) = 0;
    return 1;
  }
  store_list(a, 2, 3, curves, true);
  return 1;
}

// Curves that do not come within the tolerance of each other have no
// crossing: the point is then null.
ZSL3D_FN(curve_intersex) {
  Obj3D* first = needed_entity(a, 0, kCurveTypes, "CRVS");
  Obj3D* second = needed_entity(a, 1, kCurveTypes, "CRVS");
  at(a, 2).h = nullptr;
  Temporary t1, t2;
  const CurveRecord* A = CurveOf(as_spline(first, &t1));
  const CurveRecord* B = CurveOf(as_spline(second, &t2));
  const int spans_a = (A->count - 1) / 3, spans_b = (B->count - 1) / 3;
  double gap = 0.0, ta = 0.0, tb = 0.0, tolerance = 0.0;
  if (!IntersectCurves(A, 0, spans_a, B, 0, spans_b, &gap, &ta, &tb)) ErrMes(kCancelled);
  ZorGetTolerance(&tolerance);
  if (gap > tolerance) return 1;
  double p[3], d1[3], d2[3];
  Obj3D_EvalPoint(t2.e ? t2.e : second, spans_b > 0 ? tb / spans_b : 0.0, p, d1, d2);
  Obj3D* point = Obj3D_NewPoint(p[0], p[1], p[2]);
  at(a, 2).h = commit_or_stop(point);
  return 1;
}

// The points stay pending: the command that runs the script frees them.
ZSL3D_FN(crvsrf_intersex) {
  Obj3D* curve = needed_entity(a, 0, kCurveTypes, "CRVS");
  Obj3D* surface = needed_entity(a, 1, kTypeSurface, "SURFACE");
  Temporary spline;
  EntListNode* points = IntersectCurveSurface(surface, as_spline(curve, &spline));
  if (!points) {
    int_at(a, 3) = 0;
    return 1;
  }
  store_list(a, 2, 3, points, false);
  return 1;
}

ZSL3D_FN(move) {
  Obj3D* e = needed_entity(a, 0, ~0u, "");
  MoveEntity(e, real_at(a, 1), real_at(a, 2), real_at(a, 3));
  redraw_moved(e);
  return 1;
}

ZSL3D_FN(rotate) {
  Obj3D* e = needed_entity(a, 0, ~0u, "");
  RotateEntity(e, real_at(a, 1), real_at(a, 2), real_at(a, 3), real_at(a, 4), real_at(a, 5), real_at(a, 6),
               real_at(a, 7));
  redraw_moved(e);
  return 1;
}

ZSL3D_FN(scale) {
  Obj3D* e = needed_entity(a, 0, ~0u, "");
  ScaleEntity(e, real_at(a, 1), real_at(a, 2), real_at(a, 3), real_at(a, 4));
  redraw_moved(e);
  return 1;
}

// Measured points B (with their companions C) placed onto the reference
// points A by repeated rigid fit steps until the mismatch settles.
ZSL3D_FN(pnt_bind) {
  const int n = int_at(a, 6), m = int_at(a, 10);
  if (n < 3 || m < 0) ErrMes(kRange);
  for (int k : {0, 1, 2, 3, 4, 5})
    if (array_at(a, k)->count < n) ErrMes(kRange);
  for (int k : {7, 8, 9})
    if (array_at(a, k)->count < m) ErrMes(kRange);
  std::vector<double> A, B, C;
  try {
    A.resize(3 * n), B.resize(3 * n), C.resize(3 * static_cast<size_t>(m));
  } catch (const std::bad_alloc&) {
    ErrMes(kNoMemory);
  }
  auto pack = [&](std::vector<double>& to, int first, int count) {
    for (int i = 0; i < count; ++i)
      for (int c = 0; c < 3; ++c) to[3 * i + c] = array_at(a, first + c)->elements[i].v.r;
  };
  pack(A, 0, n);
  pack(B, 3, n);
  pack(C, 7, m);
  double tol = 0.05;
  ZorGetTolerance(&tol);
  double previous = 0.0;
  for (int step = 0; step < 32; ++step) {
    double t[3], w[3];
    if (!FitRigidStep(n, A.data(), B.data(), t, w)) break;
    ApplyRigidMotion(n, B.data(), t[0], t[1], t[2], w[0], w[1], w[2]);
    ApplyRigidMotion(m, C.data(), t[0], t[1], t[2], w[0], w[1], w[2]);
    const double deviation = MeanPairDistance(n, A.data(), B.data());
    if (std::fabs(deviation - previous) < tol / 10) break;
    previous = deviation;
  }
  for (int c = 0; c < 3; ++c) {
    put_reals(array_at(a, 3 + c), B.data() + c, n, 3);
    put_reals(array_at(a, 7 + c), C.data() + c, m, 3);
  }
  return 1;
}

ZSL3D_FN(remove) {
  if (Obj3D* e = entity_at(a, 0)) {
    erase_entity(e);
    Obj3D_Delete(e);
  }
  at(a, 0).h = nullptr;
  return 1;
}

ZSL3D_FN(display) {
  if (Obj3D* e = entity_at(a, 0)) zor_display_entity(e);
  return 1;
}

ZSL3D_FN(hide) {
  if (Obj3D* e = entity_at(a, 0)) {
    Obj3D_SetFlags(e, kStateClearBits | kStateVisible);
    gks_erase_image(e->id);
  }
  return 1;
}

ZSL3D_FN(confirm) {
  int_at(a, 1) = ConfirmEntity(needed_entity(a, 0, ~0u, ""));
  return 1;
}

// Kept for scripts of older systems: the group it names changes nothing
// on the model or the screen, and a count beyond the array reads nothing.
ZSL3D_FN(shade) {
  (void)a;
  return 1;
}

ZSL3D_FN(shell_side) {
  Obj3D* e = needed_entity(a, 0, kTypeShell, "SHELL");
  if ((e->type & kTypeBits) != kTypeShell) ErrMes(kWrongType, "SHELL");
  // A cancelled question leaves the sides as they were; the run goes on.
  SetShellFaceSides(e);
  return 1;
}
