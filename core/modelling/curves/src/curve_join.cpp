// Joining two curves end to end, and the panel operation that joins picked
// curves one after another.
#include "base/input_wait.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/curve_edit.h"
#include "modelling/modelling_input.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

constexpr int kPromptFirstCurve = 3;
constexpr int kPromptNextCurve = 93;
constexpr int kErrSameCurve = 315;
constexpr int kErrEndsApart = 511;

Point3d end_point(Obj3D* e, double t) {
  Point3d p{};
  Obj3D_EvalPoint(e, t, &p.x, nullptr, nullptr);
  return p;
}

// Replaces a polyline copy by its exact spline form.
bool to_spline(Obj3D** c) {
  Obj3D* s = Obj3D_PolylineToSpline(*c);
  Obj3D_Delete(*c);
  *c = s;
  return s != nullptr;
}

Obj3D* concatenate(Obj3D* a, Obj3D* b) {
  Obj3D* chain = Obj3D_CreateChain();
  if (!chain) return nullptr;
  bool ok = true;
  const CurveRecord* ra = CurveOf(a);
  const CurveRecord* rb = CurveOf(b);
  for (int i = 0; ok && i < ra->count; ++i) ok = Obj3D_ChainAddPoint(chain, ra->points[i].x, ra->points[i].y, ra->points[i].z);
  for (int i = 1; ok && i < rb->count; ++i) ok = Obj3D_ChainAddPoint(chain, rb->points[i].x, rb->points[i].y, rb->points[i].z);
  Obj3D* j = ok ? Obj3D_ChainToPolyline(chain) : nullptr;
  Obj3D_Delete(chain);
  if (!j) return nullptr;
  Obj3D_SetType(j, a->type);
  Obj3D_UpdateExtent(j);
  return j;
}

bool ends_meet(Obj3D* a, Obj3D* b) {
  const Point3d A0 = end_point(a, 0), A1 = end_point(a, 1), B0 = end_point(b, 0), B1 = end_point(b, 1);
  const double T = global_tolerance();
  return len(A0 - B0) <= T || len(A1 - B0) <= T || len(A0 - B1) <= T || len(A1 - B1) <= T;
}

// The next curve to add to A: 1 with B, else the pick's status.
int pick_next(Obj3D* A, Obj3D** B) {
  for (;;) {
    PickResult r;
    const int status = pick_entity(kPromptNextCurve, kMaskCurves, &r);
    if (status < 1 || !r.entity) return status < 1 ? status : 0;
    if (r.entity == A) {
      error_message(kErrSameCurve);
    } else if (!ends_meet(A, r.entity)) {
      error_message(kErrEndsApart);
    } else {
      *B = r.entity;
      return 1;
    }
  }
}

bool touches(Obj3D* curve, const Point3d& p) {
  const double T = global_tolerance();
  return len(end_point(curve, 0) - p) <= T || len(end_point(curve, 1) - p) <= T;
}

// The only shown curve of the model, other than C, with an end at C's end;
// null when none or several.
Obj3D* only_follower(Obj3D* C) {
  const Point3d end = end_point(C, 1);
  Obj3D* found = nullptr;
  for (Obj3D* e = model_list().head; e; e = e->next) {
    if (e == C || !(e->type & kMaskCurves) || !Obj3D_IsShown(e) || !touches(e, end)) continue;
    if (found) return nullptr;
    found = e;
  }
  return found;
}

// The next curve picked that meets an end of C (other picks are passed
// over); null when the person ends.
Obj3D* pick_follower(Obj3D* C) {
  for (;;) {
    PickResult r;
    if (pick_entity(kPromptFirstCurve, kMaskCurves, &r) != kStatusPoint) return nullptr;
    if (r.entity && r.entity != C && (touches(r.entity, end_point(C, 1)) || touches(r.entity, end_point(C, 0))))
      return r.entity;
  }
}

// Markers at a curve's two ends, moved as the chain grows.
struct EndMarkers {
  Obj3D* m[2] = {};
  void place(Obj3D* C) {
    for (int i = 0; i < 2; ++i) {
      if (m[i]) {
        erase_entity(m[i]);
        Obj3D_Delete(m[i]);
      }
      const Point3d p = end_point(C, i);
      m[i] = create_marker_point(&p.x);
    }
  }
  ~EndMarkers() {
    for (Obj3D* e : m)
      if (e) {
        erase_entity(e);
        Obj3D_Delete(e);
      }
  }
};

}  // namespace

extern "C" {

Obj3D* CurveCopyInSpace(Obj3D* e) {
  Obj3D* c = (e->type & kTypeOnSurface) ? Obj3D_SurfaceCurveTo3D(e) : Obj3D_Copy(e);
  if (c && (c->type & kTypeBits) == kTypeLine) Obj3D_SetType(c, kTypePolyline);
  return c;
}

}  // extern "C"

const CurveRecord* zor::modelling::spline_in_space(Obj3D* e, Obj3D** temp) {
  *temp = nullptr;
  if (!e) return nullptr;
  if ((e->type & kTypeBits) == kTypeSpline && !(e->type & kTypeOnSurface)) return CurveOf(e);
  Obj3D* space = CurveCopyInSpace(e);
  if (!space) return nullptr;
  if ((space->type & kTypeBits) == kTypeSpline) {
    *temp = space;
  } else {
    *temp = Obj3D_PolylineToSpline(space);
    Obj3D_Delete(space);
  }
  return *temp ? CurveOf(*temp) : nullptr;
}

extern "C" {

Obj3D* JoinTwoCurves(Obj3D* a, Obj3D* b) {
  if (!a || !b) return nullptr;
  const Point3d A0 = end_point(a, 0), A1 = end_point(a, 1), B0 = end_point(b, 0), B1 = end_point(b, 1);
  Obj3D* ca = CurveCopyInSpace(a);
  Obj3D* cb = CurveCopyInSpace(b);
  Obj3D* joined = nullptr;
  const bool sa = ca && (ca->type & kTypeBits) == kTypeSpline;
  const bool sb = cb && (cb->type & kTypeBits) == kTypeSpline;
  if (ca && cb && (sa == sb || to_spline(sa ? &cb : &ca))) {
    const double T = global_tolerance();
    Point3d E = A1;
    if (len(A1 - B0) > T && len(A1 - B1) > T) {
      curve_reverse(CurveOf(ca));
      E = A0;
    }
    if (len(E - B0) > T) curve_reverse(CurveOf(cb));
    joined = concatenate(ca, cb);
  }
  if (ca) Obj3D_Delete(ca);
  if (cb) Obj3D_Delete(cb);
  return joined;
}

Obj3D* JoinCurves(Obj3D* a, Obj3D* b) {
  Obj3D* j = JoinTwoCurves(a, b);
  if (j) {
    Obj3D_Delete(a);
    Obj3D_Delete(b);
  }
  return j;
}

int JoinCurvesCommand() {
  PickResult first;
  if (pick_entity(kPromptFirstCurve, kMaskCurves, &first) != kStatusPoint || !first.entity) return 0;
  Obj3D* A = first.entity;
  Obj3D* B = nullptr;
  while (pick_next(A, &B) == 1) {
    // A failed join stops here; the joins made so far stay committed.
    Obj3D* J = JoinTwoCurves(A, B);
    if (!J) break;
    Undo_NewStep();
    Undo_RemoveEntity(A);
    Undo_RemoveEntity(B);
    Undo_AddEntity(J);
    Obj3D_Commit(J);
    zor_display_entity(J);
    A = J;
  }
  return 0;
}

int ChainCurvesCommand() {
  PickResult first;
  if (pick_entity(kPromptFirstCurve, kMaskCurves, &first) != kStatusPoint || !first.entity) return 0;
  Obj3D* C = first.entity;
  EndMarkers markers;
  markers.place(C);
  Undo_NewStep();
  int joins = 0;
  Obj3D* N = pick_follower(C);
  while (N) {
    // A failed join stops the chaining; the curves recorded as removed
    // stay in the step with the chain made so far.
    Obj3D* J = JoinTwoCurves(C, N);
    if (!J) break;
    if (joins++ == 0) {
      Undo_RemoveEntity(C);
    } else {
      erase_entity(C);
      Obj3D_Delete(C);
    }
    Undo_RemoveEntity(N);
    zor_display_entity(J);
    C = J;
    // A curve that alone continues the chain follows by itself.
    N = only_follower(C);
    if (!N) {
      markers.place(C);
      N = pick_follower(C);
    }
  }
  if (joins > 0) Undo_CommitEntity(C, 0);
  Undo_DropEmptyStep();
  return joins > 0 ? 1 : 0;
}

}  // extern "C"
