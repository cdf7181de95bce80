#pragma once
// The seam between surface entities of kind 6 and the kernel's B-spline and
// NURBS surfaces (BsplSurface, NurbsSurface). The model makes, reads and
// frees such a surface only through these operations.
#include "base/export.h"
#include "model/entity_data.h"

namespace zor::model {

// Knot vectors hold degree + 1 + control count doubles.
void spline_surface_info(const BsplSurface* s, const double** u_knots, int* u_degree, int* u_count,
                         const double** v_knots, int* v_degree, int* v_count);
// Weight of control point (i, j): 1.0 for a B-spline surface.
int spline_surface_weight(const BsplSurface* s, double* weight, int i, int j);
// Control point (i, j); an index outside the net is reported as a kernel
// assertion and nothing is written (0).
int spline_surface_point(const BsplSurface* s, double point[3], int i, int j);
// Points and weights in the order i·v_count + j. A NURBS surface when a
// weight differs from 1.0, else a B-spline surface; null when no memory or
// when the net cannot make a surface (degree below 1, too few control
// points for the degree, a weight that is not positive).
ZOR3D_API BsplSurface* make_spline_surface(const double* points, const double* weights, const double* u_knots,
                                 int u_degree, int u_count, const double* v_knots, int v_degree, int v_count);
void delete_spline_surface(BsplSurface* s);
// 1 when any weight differs from 1.0.
int spline_surface_is_rational(const BsplSurface* s);

}  // namespace zor::model
