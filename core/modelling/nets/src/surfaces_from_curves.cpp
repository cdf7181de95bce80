/*
 * Fills surface entities from curves: a Bezier grid, a ruled surface between two curves, a profile
 * turned about an axis, or a net of two curve lists. Each builder sets the kind, ranges and
 * definition first, then builds the isolines from them and updates the extent last. The ruled and
 * revolved builders consume the curve entities they are given.
 */
#include "modelling/surfaces_from_curves.h"

#include <algorithm>
#include <cmath>

#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "modelling/net_surface.h"
#include "modelling/surface_isolines.h"

namespace zor::modelling {

// Keeps the net pointer itself without copying, so the array must outlive the call.
int SetBezierNetSurface(Obj3D* surface, int nu, int nv, double* net) {
  {
    zor::model::DisplayLock lock;
    SurfaceData* s = SurfaceOf(surface);
    s->kind = kSurfBezierGrid;
    s->words[0] = s->words[1] = 0;
    s->h.bezier.n = nu;
    s->h.bezier.m = nv;
    s->h.bezier.points = reinterpret_cast<Point3d*>(net);
    // Cubic spans share their border points, so 10 points make (10 - 1) / 3 = 3 spans.
    s->u_range = double((nu - 1) / 3);
    s->v_range = double((nv - 1) / 3);
  }
  if (!BuildSurfaceIsoLines(surface)) return 0;
  Obj3D_UpdateExtent(surface);
  return 1;
}

CurveRecord* take_curve_record(Obj3D* curve) {
  CurveRecord* record;
  {
    zor::model::DisplayLock lock;
    record = CurveOf(curve);
    // Detached before the delete, so that the record outlives its entity and passes to the caller.
    curve->data = nullptr;
  }
  Obj3D_Delete(curve);
  return record;
}

}  // namespace zor::modelling

namespace {

using zor::modelling::take_curve_record;

constexpr double kTwoPi = 6.283185307179586;
constexpr int kErrNoNet = 513;

}  // namespace

extern "C" {

Obj3D* RuledSurface(Obj3D* a, Obj3D* b) {
  // Both curves are checked before either is taken, so a refusal leaves them intact.
  if (!CurveOf(a) || !CurveOf(b)) return nullptr;
  Obj3D* surface = Obj3D_CreateSurface();
  if (!surface) return nullptr;
  SurfaceData* s = SurfaceOf(surface);
  s->kind = kSurfRuled;
  s->words[0] = s->words[1] = 0;
  s->u_range = s->v_range = 1.0;
  s->h.ruled.first = take_curve_record(a);
  s->h.ruled.second = take_curve_record(b);
  // The lines across a ruled surface are straight: two points draw them.
  zor::modelling::IsoLineCounts counts = zor::modelling::iso_line_counts();
  counts.v_points = 2;
  if (!zor::modelling::build_iso_lines(surface, counts)) return nullptr;
  Obj3D_UpdateExtent(surface);
  return surface;
}

Obj3D* RevolvedSurface(Obj3D* profile, const double axis[6], double angle) {
  if (!CurveOf(profile)) return nullptr;
  const double d[3] = {axis[3] - axis[0], axis[4] - axis[1], axis[5] - axis[2]};
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // Written as a negated comparison so that a NaN length is refused along with a zero one.
  if (!(len > 2.220446049250313e-16)) return nullptr;
  Obj3D* surface = Obj3D_CreateSurface();
  if (!surface) return nullptr;
  SurfaceData* s = SurfaceOf(surface);
  s->kind = kSurfRevolution;
  s->words[0] = s->words[1] = 0;
  s->u_range = s->v_range = 1.0;
  RevolutionPart& r = s->h.revolution;
  r.curve = take_curve_record(profile);
  for (int k = 0; k < 3; ++k) {
    r.axis_point[k] = axis[k];
    r.axis_dir[k] = d[k] / len;
  }
  // Limits the sweep to one full turn either way: 7.0 becomes 2 pi.
  r.angle = std::clamp(angle, -kTwoPi, kTwoPi);
  if (!BuildSurfaceIsoLines(surface)) return nullptr;
  Obj3D_UpdateExtent(surface);
  return surface;
}

Obj3D* NetSurface(EntListNode* first, EntListNode* second) {
  if (EntList_Count(first) < 2 || EntList_Count(second) < 2) return nullptr;
  Obj3D* surface = Obj3D_CreateSurface();
  if (!surface) return nullptr;
  int nu = 0, nv = 0;
  double* net = nullptr;
  const int r = giSurfaceFromCurveNet(first, second, &nu, &nv, &net);
  // Only -1 is reported here; an Esc or a failed allocation gives a null result without a message.
  // The lists stay with the caller.
  if (r == -1) zor::model::error_message(kErrNoNet);
  if (r != 1) return nullptr;
  return zor::modelling::SetBezierNetSurface(surface, nu, nv, net) ? surface : nullptr;
}

}  // extern "C"
