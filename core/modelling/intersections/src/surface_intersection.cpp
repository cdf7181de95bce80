/*
 * Rejects a surface pair whose boxes lie further apart than the tolerance plus 1.0 on some axis,
 * and otherwise puts both parameter ranges into one four-way domain and lets the seeding fill the
 * collector.
 */
#include "modelling/surface_intersection.h"

#include "model/eval_services.h"
#include "model/obj3d.h"

bool SurfaceBoxesNear(const Obj3D* a, const Obj3D* b, double tolerance) {
  const double m = tolerance + 1.0;
  for (int k = 0; k < 3; ++k)
    if (!(a->ext_max[k] + m >= b->ext_min[k] && b->ext_max[k] + m >= a->ext_min[k])) return false;
  return true;
}

// Returns 0 only when the user cancelled; a pair with distant boxes gives 1 and an untouched
// collector.
int TraceSurfaceIntersection(Obj3D* a, Obj3D* b, TraceCollector& collector) {
  const double tol = zor::model::global_tolerance();
  if (!SurfaceBoxesNear(a, b, tol)) return 1;
  const SurfaceData* A = SurfaceOf(a);
  const SurfaceData* B = SurfaceOf(b);
  TraceDomain dom;
  dom.max[0] = A->u_range;
  dom.max[1] = A->v_range;
  dom.max[2] = B->u_range;
  dom.max[3] = B->v_range;
  dom.tolM = dom.tolC = tol;
  // Out of memory ends the pair: its message was shown once.
  return SeedFromCellPairs(collector, A, B, dom) != 0;
}
