#pragma once
// Parameter steps across a surface in a fixed parameter direction (du, dv)
// that keep the chord deviation within the chord tolerance.
#include "model/entity_data.h"

extern "C" {

// Tangent, speed, normal and curvature of the surface curve in direction
// (du, dv) from the partial derivatives. The normal, the curvature and the
// binormal are optional. Returns 1 / speed (0 for a zero tangent).
double surface_dir_curvature(double du, double dv, const double Su[3], const double Sv[3], const double Suu[3],
                             const double Svv[3], const double Suv[3], double tangent[3], double* speed,
                             double normal[3], double* normal_length, double* curvature, double binormal[3]);

// The direction surface_uv_step reads; each thread has its own.
void surface_set_uv_direction(double du, double dv);
void surface_get_uv_direction(double* du, double* dv);

// The step s (at most 0.1) from (u, v) along (du, dv): the next point is
// (u + s·du, v + s·dv). Su .. Suv are the derivatives at (u, v).
double surface_uv_step_dir(const SurfaceData* s, double u, double v, double du, double dv, const double Su[3],
                           const double Sv[3], const double Suu[3], const double Svv[3], const double Suv[3]);

}  // extern "C"
