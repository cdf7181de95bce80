/*
 * Builds curves along the edges of selected surfaces and of the surfaces inside selected shells. A
 * trimmed surface is followed loop by loop, an untrimmed one along the four sides of its parameter
 * rectangle. Both ways go through the same tracer, which lays a chain of cubics over a straight
 * line in (u, v) and hands back an uncommitted curve. The caller then joins that curve to its
 * neighbour or commits it, so the undo step must already be open.
 */
#include "modelling/surface_boundary_curves.h"

#include <cmath>

#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "modelling/curve_edit.h"
#include "modelling/modelling_input.h"
#include "modelling/trim_loops.h"

using zor::model::deselect_group;
using zor::modelling::kSelShells;
using zor::modelling::kSelSurfaces;
using zor::modelling::select_group;

namespace {

constexpr double kTiny = 1.1920928955078125e-7;
constexpr double kShrink = 0.8333333333333334;
constexpr int kPromptSurface = 8;

struct SurfacePoint {
  Point3d p, du, dv;
};

SurfacePoint eval(const SurfaceData* s, double u, double v) {
  SurfacePoint r;
  GeomQuery(s, u, v, &r.p.x, &r.du.x, &r.dv.x, nullptr, nullptr, nullptr);
  return r;
}

// The cubic from a to b with the end tangents of the surface along the
// parameter step (eu, ev).
void piece(const SurfacePoint& A, const SurfacePoint& B, double eu, double ev, Point3d out[4]) {
  // Hermite data turned into Bezier points: the inner points lie a third of the end derivative
  // away from the ends. With du = (1, 0, 0), eu = 3 and ev = 0, out[1] is A.p moved by 1 in x.
  out[0] = A.p;
  out[1] = {A.p.x + (A.du.x * eu + A.dv.x * ev) / 3, A.p.y + (A.du.y * eu + A.dv.y * ev) / 3,
            A.p.z + (A.du.z * eu + A.dv.z * ev) / 3};
  out[2] = {B.p.x - (B.du.x * eu + B.dv.x * ev) / 3, B.p.y - (B.du.y * eu + B.dv.y * ev) / 3,
            B.p.z - (B.du.z * eu + B.dv.z * ev) / 3};
  out[3] = B.p;
}

bool within(const SurfaceData* s, const Point3d P[4], double ua, double va, double eu, double ev, double tol) {
  // The cubic is compared with the surface at the same fraction of the step, not at the nearest
  // point, so uneven speed along the curve counts as deviation too. The ends need no test because
  // they are surface points.
  for (double t : {0.2, 0.4, 0.6, 0.8}) {
    double q[3];
    bezier_point(t, P, q);
    const Point3d on = eval(s, ua + t * eu, va + t * ev).p;
    if (std::hypot(q[0] - on.x, q[1] - on.y, q[2] - on.z) > tol) return false;
  }
  return true;
}

bool add(Obj3D* chain, const Point3d& p) { return Obj3D_ChainAddPoint(chain, p.x, p.y, p.z) != 0; }

void commit(Obj3D* curve) {
  // Null is accepted because a side or piece without length yields no curve.
  if (curve) Undo_CommitEntity(curve, 0);
}

void edge_curves(Obj3D* e) {
  const SurfaceData* s = SurfaceOf(e);
  const double U = s->u_range, V = s->v_range;
  // The first corner is repeated so that side i runs from corner i to i + 1. For U = 2, V = 1 the
  // path is (0,0), (2,0), (2,1), (0,1), (0,0).
  const double corners[5][2] = {{0, 0}, {U, 0}, {U, V}, {0, V}, {0, 0}};
  for (int i = 0; i < 4; ++i)
    commit(SurfaceUVLine(e, corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1]));
}

void surface_boundary(Obj3D* e) {
  if (!SurfaceOf(e)) return;
  if (e->type & kTypeTrimmed)
    TrimLoopCurves(e);
  else
    edge_curves(e);
}

// Follows one loop: pieces are joined while the loop turns by less than
// the angle tolerance at their joint.
void loop_curves(Obj3D* e, const Point3d* pts, int m) {
  if (m < 2) return;
  const double turn = zor::model::tolerance_angle();
  Obj3D* current = nullptr;
  Point3d prev = pts[0];
  for (int i = 1; i < m; ++i) {
    Obj3D* seg = SurfaceUVLine(e, prev.x, prev.y, pts[i].x, pts[i].y);
    // prev stays where it was, so the next piece starts from the last point reached and skipping a
    // repeated point leaves no gap.
    if (!seg) continue;
    if (!current) {
      current = seg;
    } else {
      Point3d a, b;
      double p[3];
      // The end tangent of the curve so far is set against the start tangent of the new piece; the
      // points in p are not used.
      Obj3D_EvalPoint(current, 1.0, p, &a.x, nullptr);
      Obj3D_EvalPoint(seg, 0.0, p, &b.x, nullptr);
      if (vec3_angle(a, b) < turn) {
        current = JoinCurves(current, seg);
      } else {
        // A corner finishes the current curve, and the new piece starts the next one.
        commit(current);
        current = seg;
      }
    }
    prev = pts[i];
  }
  commit(current);
}

}  // namespace

extern "C" {

Obj3D* SurfaceUVLine(Obj3D* surface, double us, double vs, double ue, double ve) {
  const SurfaceData* s = SurfaceOf(surface);
  if (!s) return nullptr;
  // Also keeps L above zero for the divisions below.
  if (std::fabs(us - ue) < kTiny && std::fabs(vs - ve) < kTiny) return nullptr;
  const double tol = zor::model::global_tolerance();
  const double L = std::hypot(ue - us, ve - vs), du = (ue - us) / L, dv = (ve - vs) / L;
  // A piece this short is taken as it is: the surface cannot be followed
  // more closely than its own parameter resolution.
  const double shortest = L * 1e-9;
  Obj3D* chain = Obj3D_CreateChain();
  if (!chain) return nullptr;
  bool ok = true;
  // at is the length already covered in the (u, v) plane, from 0 to L.
  for (double at = 0; ok && at < L;) {
    const double ua = us + at * du, va = vs + at * dv;
    const SurfacePoint A = eval(s, ua, va);
    // Each piece first tries the whole remainder, then 5/6 of the previous try: with 6 left it
    // tries 6, 5, 4.17 and so on until the cubic fits.
    for (double f = 1.0;; f *= kShrink) {
      const double next = at + (L - at) * f;
      const double eu = (next - at) * du, ev = (next - at) * dv;
      Point3d P[4];
      piece(A, eval(s, ua + eu, va + ev), eu, ev, P);
      if (!within(s, P, ua, va, eu, ev, tol) && next - at > shortest) continue;
      // Neighbouring cubics share an end point, so P[0] is added just for the first: two pieces
      // give 4 + 3 = 7 points.
      ok = (at > 0 || add(chain, P[0])) && add(chain, P[1]) && add(chain, P[2]) && add(chain, P[3]);
      at = next;
      break;
    }
  }
  if (!ok || ChainOf(chain)->count < 4) {
    Obj3D_Delete(chain);
    return nullptr;
  }
  Obj3D* curve = Obj3D_ChainToPolyline(chain);
  Obj3D_Delete(chain);
  if (!curve) return nullptr;
  Obj3D_SetType(curve, kTypeSpline);
  Obj3D_UpdateExtent(curve);
  return curve;
}

int TrimLoopCurves(Obj3D* surface) {
  const SurfaceData* s = SurfaceOf(surface);
  Point3d* pts = nullptr;
  int m = 0;
  for (EntListNode* node = CopyLoopPoints(s, nullptr, &pts, &m); node;) {
    loop_curves(surface, pts, m);
    // Each call hands over a fresh point array, released here before the next loop is fetched.
    zor::model::model_free(pts);
    pts = nullptr;
    // The walk ends after the last loop (a missing list means the first).
    node = node->next ? CopyLoopPoints(s, node->next, &pts, &m) : nullptr;
  }
  return 1;
}

int SurfaceBoundaryCurves() {
  EntListNode* group = nullptr;
  if (select_group(kPromptSurface, kSelSurfaces | kSelShells, &group) < 1) return 0;
  // Opened before the first commit, so one undo takes back the curves of the whole selection.
  Undo_NewStep();
  for (EntListNode* n = group; n; n = n->next) {
    if (ShellData* sh = ShellOf(n->entity)) {
      for (int i = 0; i < sh->count; ++i) surface_boundary(sh->members[i]);
    } else {
      surface_boundary(n->entity);
    }
  }
  Undo_DropEmptyStep();
  deselect_group(&group);
  return 1;
}

}  // extern "C"
