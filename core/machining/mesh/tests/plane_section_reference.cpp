/*
 * Computes a reference for plane sections with CGAL and measures how far a point lies from it.
 * ReferenceSection joins the triangles into a surface mesh, slices it at a height and drops z;
 * DistanceToPolylines takes the resulting polylines.
 */
#include "plane_section_reference.h"

#include <CGAL/AABB_halfedge_graph_segment_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_slicer.h>
#include <CGAL/Surface_mesh.h>

#include <cmath>
#include <map>
#include <tuple>

namespace zor::mesh::test {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;

}  // namespace

std::vector<Polyline2> ReferenceSection(const Triangles& model, double z) {
  Mesh mesh;
  std::map<std::tuple<double, double, double>, Mesh::Vertex_index> index;
  // One vertex per exact position. Without this sharing the triangles would have no common edges,
  // and the slicer could not chain their cuts into polylines.
  auto vertex = [&](const MeshPoint& p) {
    const auto key = std::make_tuple(p.x, p.y, p.z);
    auto it = index.find(key);
    if (it != index.end()) return it->second;
    const auto v = mesh.add_vertex(Kernel::Point_3(p.x, p.y, p.z));
    index.emplace(key, v);
    return v;
  };
  // CGAL joins two faces along an edge only if they run through it in opposite directions, so the
  // triangles must be oriented alike.
  for (const Triangle& t : model) mesh.add_face(vertex(t.a), vertex(t.b), vertex(t.c));
  CGAL::Polygon_mesh_slicer<Mesh, Kernel> slicer(mesh);
  std::vector<std::vector<Kernel::Point_3>> polylines;
  // The plane as coefficients of 0 x + 0 y + 1 z - height = 0.
  slicer(Kernel::Plane_3(0, 0, 1, -z), std::back_inserter(polylines));
  std::vector<Polyline2> out;
  for (const auto& pl : polylines) {
    Polyline2 line;
    for (const auto& p : pl) line.push_back(Point2{CGAL::to_double(p.x()), CGAL::to_double(p.y())});
    out.push_back(line);
  }
  return out;
}

double DistanceToPolylines(const std::vector<Polyline2>& lines, const Point2& p) {
  // Also the result when there is no segment at all, as with an empty list or single points.
  double best = 1e300;
  for (const Polyline2& l : lines)
    for (std::size_t k = 0; k + 1 < l.size(); ++k) {
      const double ax = l[k].u, ay = l[k].v, bx = l[k + 1].u, by = l[k + 1].v;
      const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
      // A segment of zero length counts as its start point. From (0, 0) to (2, 0), the point (3,
      // 1) gives t = 1.5, clamped to 1, and the distance sqrt(2).
      double t = len2 > 0 ? ((p.u - ax) * dx + (p.v - ay) * dy) / len2 : 0.0;
      t = t < 0 ? 0 : t > 1 ? 1 : t;
      best = std::fmin(best, std::hypot(p.u - ax - t * dx, p.v - ay - t * dy));
    }
  return best;
}

}  // namespace zor::mesh::test
