#pragma once
// Evaluation of surface entities. Every surface is evaluated through
// GeomQuery: the point at (u, v) and, on request, the partial derivatives.
// Outputs are caller-provided three-double buffers: P always; Su and Sv when
// Su is given; Suu, Svv and Suv (in that order) when Suu is given.
#include "base/export.h"
#include "model/entity_data.h"

extern "C" {

// Checks (u, v) against the surface's range (snapping within the core's
// zero length; error 509 and no output beyond it), evaluates the kind and
// moves an offset surface along its unit normal.
ZOR3D_API void GeomQuery(const SurfaceData* s, double u, double v, double P[3], double Su[3], double Sv[3], double Suu[3],
               double Svv[3], double Suv[3]);

// The kind evaluators that GeomQuery dispatches to (same outputs).
typedef void (*SurfaceKindEval)(const SurfaceData* s, double u, double v, double P[3], double Su[3], double Sv[3],
                                double Suu[3], double Svv[3], double Suv[3]);
void surface_eval_ruled(const SurfaceData*, double, double, double*, double*, double*, double*, double*, double*);
void surface_eval_revolution(const SurfaceData*, double, double, double*, double*, double*, double*, double*,
                             double*);
void surface_eval_sweep(const SurfaceData*, double, double, double*, double*, double*, double*, double*, double*);
void surface_eval_coons(const SurfaceData*, double, double, double*, double*, double*, double*, double*, double*);
void surface_eval_arc_sweep(const SurfaceData*, double, double, double*, double*, double*, double*, double*,
                            double*);
void surface_eval_bezier_grid(const SurfaceData*, double, double, double*, double*, double*, double*, double*,
                              double*);
void surface_eval_nurbs(const SurfaceData*, double, double, double*, double*, double*, double*, double*, double*);

// Parameter step along the direction (du, dv) last set by
// surface_set_uv_direction on this thread (see surface_step.h).
double surface_uv_step(const SurfaceData* s, double u, double v, const double Su[3], const double Sv[3],
                       const double Suu[3], const double Svv[3], const double Suv[3]);

}  // extern "C"

namespace zor::model {
// The patch-grid evaluator keeps the boundary values of its last call per
// thread. Forgetting a surface (deleted, or its curves changed in place)
// makes every thread's next evaluation of it start afresh.
void surface_cache_forget(const void* surface_data);
// Drops the calling thread's patch-grid reuse state.
void surface_cache_clear_thread();
// How many boundary-curve evaluations the calling thread's patch-grid
// evaluator has made (for tests of the reuse rules).
long coons_boundary_evaluations();
}  // namespace zor::model
