#pragma once
// The kernel's fast local projection of a point onto a model surface:
// Newton steps on the squared distance from given start parameters, each
// step cut at the next span border and halved until it brings the point
// closer, with steps along u and v alone where Newton stalls. The curve
// projection calls it for the points of a curve; when the first of them
// stalls it may hand over to the global projection engine once.
//
// Checks report through the kernel assertion (unit "PROJPNT") and the
// search goes on.
#include "kernel/surface_record.h"

extern "C" {

// The parameters (u, v) of the surface point nearest to P, from (u_in,
// v_in). Returns 1 when the search stopped for lack of progress within its
// 20 iterations and ends at most 1.0 from P; 0 when every iteration made
// progress or the point ends farther than 1.0 away. *u and *v always
// receive the parameters reached.
int ProjectPointToSurfaceUV(const SurfaceData* surface, const double P[3], double u_in, double v_in, double* u,
                            double* v);

// The steps of the search (for tests and for the curve projection, which
// shares them).

// The point, and the first (Su given) and second (Suu given too)
// derivatives in the order uu, vv, uv.
void ProjEvalSurface(const SurfaceData* surface, double u, double v, double S[3], double Su[3], double Sv[3],
                     double Suu[3], double Svv[3], double Suv[3]);
// Cuts (du, dv) so that the step stops just past the first span border it
// would cross (direction kept) and stays in the rectangle.
void ProjClampStep(const SurfaceData* surface, double u, double v, double* du, double* dv);
// Applies (du, dv), halved up to three times, when it brings the point
// closer than *d by 2^-23; moves (u, v) and updates *d.
void ProjTryStep(const SurfaceData* surface, const double P[3], double* u, double* v, double* d, double du, double dv);
// Separate gradient steps along u and v; 0 when neither tangent has a
// usable length.
int ProjGradientStep(const SurfaceData* surface, const double P[3], double u, double v, double* du, double* dv);

// Set by the curve projection when it starts; read and cleared by every
// ProjectPointToSurfaceUV, so at most the first projection after it may
// call the global engine (with the flag as its start kind). Per thread.
void SetProjectionFallbackRequest(int value);
int ProjectionFallbackRequest();

}  // extern "C"
