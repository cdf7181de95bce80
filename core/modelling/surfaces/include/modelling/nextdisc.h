#pragma once
// Borders of the smooth pieces of a model surface in its parameter domain
// [0, u_range] x [0, v_range]: the Bezier spans of the splines it is built
// from, the knot spans of a NURBS surface, or unit steps. Samplers and
// marchers stop at these borders instead of stepping across them.
#include "model/entity_data.h"

extern "C" {
double NextDiscontinuityU(const SurfaceData* s, double u);
double PrevDiscontinuityU(const SurfaceData* s, double u);
double NextDiscontinuityV(const SurfaceData* s, double v);
double PrevDiscontinuityV(const SurfaceData* s, double v);
// Kind 6: between the spline's own parameters and the entity's unit ones.
void NurbsParamToUnit(const SurfaceData* s, double* u, double* v);
void NurbsParamFromUnit(const SurfaceData* s, double* u, double* v);
// The unit-step rule alone.
double NextIntegerU(const SurfaceData* s, double u);
double PrevIntegerU(const SurfaceData* s, double u);
double NextIntegerV(const SurfaceData* s, double v);
double PrevIntegerV(const SurfaceData* s, double v);
}
