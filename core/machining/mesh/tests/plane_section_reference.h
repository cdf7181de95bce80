#pragma once
// The plane section of a triangle model by an independent library: CGAL's
// slicer over a surface mesh whose vertices are shared by position.
#include <vector>

#include "mesh_models.h"

namespace zor::mesh::test {

using Polyline2 = std::vector<Point2>;

// The polylines of the plane z through the triangles (closed ones repeat
// their first point).
std::vector<Polyline2> ReferenceSection(const Triangles& model, double z);

// Distance of p from the nearest segment of the polylines.
double DistanceToPolylines(const std::vector<Polyline2>& lines, const Point2& p);

}  // namespace zor::mesh::test
