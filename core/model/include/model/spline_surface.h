#pragma once
// The seam between surface entities of kind 6 and the kernel's B-spline and
// NURBS surfaces. The model reads, rebuilds and frees such a surface only
// through these five operations; until the kernel's surface classes exist,
// SplineSurfaceObject is the least record that holds the net (knots,
// degrees, control points, weights), and these functions own it.
#include "model/entity_data.h"

namespace zor::model {

// Knot vectors hold degree + 1 + control count doubles.
void spline_surface_info(const SplineSurfaceObject* s, const double** u_knots, int* u_degree, int* u_count,
                         const double** v_knots, int* v_degree, int* v_count);
// Weight of control point (i, j): 1.0 for a B-spline surface.
int spline_surface_weight(const SplineSurfaceObject* s, double* weight, int i, int j);
// Control point (i, j); an index outside the net is reported as a kernel
// assertion and nothing is written (0).
int spline_surface_point(const SplineSurfaceObject* s, double point[3], int i, int j);
// Points and weights in the order i·v_count + j. A NURBS surface when a
// weight differs from 1.0, else a B-spline surface; null when no memory.
SplineSurfaceObject* make_spline_surface(const double* points, const double* weights, const double* u_knots,
                                         int u_degree, int u_count, const double* v_knots, int v_degree,
                                         int v_count);
void delete_spline_surface(SplineSurfaceObject* s);
// 1 when any weight differs from 1.0.
int spline_surface_is_rational(const SplineSurfaceObject* s);

}  // namespace zor::model
