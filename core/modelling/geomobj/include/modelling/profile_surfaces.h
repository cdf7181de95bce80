#pragma once
// Surfaces built from profile curves as Bezier nets (kind 5): a profile
// moved along a path without turning, a profile swept along a path and
// turned with its heading in the work plane, and the surface through two
// sections blended along a guide by relative arc length. The arguments
// are never changed; each result is a new surface on the pending list, or
// null (error 201 when memory is short).
#include <functional>
#include <vector>

#include "model/entity_data.h"

extern "C" {

// net(i, j) = profile[i] + (path[j] - path[0]) on the control points of
// both curves (lines, polylines and point chains are first rounded into
// splines).
Obj3D* TranslatedProfileSurface(Obj3D* profile, Obj3D* path);
// The profile swept along the path (each path span cut into 4): turned
// about the work plane's normal by the angle through which the path's
// tangent in the work plane has turned since its start; a point chain
// gives no surface.
Obj3D* SweepSurface(Obj3D* profile, Obj3D* path);
// The first section carried to the guide's start, the second to its end,
// linear blends between them by relative arc length of the guide; null
// for a guide without length.
Obj3D* SurfaceFromThreeCurves(Obj3D* first, Obj3D* second, Obj3D* guide);

}  // extern "C"

namespace zor::modelling {

// A spline entity of the caller's own that follows the curve: a copy of a
// spline (mapped into model space when it lies on a surface), lines and
// polylines (and point chains when chains is set) rounded into a spline
// with corners of the tolerance; null for anything else.
Obj3D* working_spline(Obj3D* curve, bool chains);
// The surface build makes of the working splines of two curves, called
// only when each has at least min_points points; the working splines are
// deleted after. Null when either curve gives none or build fails.
Obj3D* surface_of_two_splines(Obj3D* first, Obj3D* second, bool chains, int min_points,
                              const std::function<Obj3D*(const CurveRecord&, const CurveRecord&)>& build);
// A pending Bezier net surface of nu x nv control points with its
// wireframe; null when memory or the wireframe fails.
Obj3D* bezier_net_surface(int nu, int nv, const Point3d* net);
// The two sections given the same span count by cutting spans at uniform
// parameter (the re-parametrisation switch off) or at equal relative arc
// length (on); false when a length cannot be measured.
bool match_sections(const std::vector<Point3d>& a, const std::vector<Point3d>& b, bool by_length,
                    std::vector<Point3d>* a_out, std::vector<Point3d>* b_out);
// The relative arc length of a spline at each control point (j / 3);
// empty for a spline without length.
std::vector<double> relative_lengths(const CurveRecord* c);

}  // namespace zor::modelling
