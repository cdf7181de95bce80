#pragma once
// Triangle models for the height queries and the pass engines, put into
// the global machining model by hand (no triangulation), with the job and
// cutter the preparation would give them.
#include <functional>
#include <vector>

#include "mesh/machining_state.h"

namespace zor::mesh::test {

struct Triangle {
  MeshPoint a, b, c;
};
using Triangles = std::vector<Triangle>;

// The upper half of a sphere of radius r round the origin: rings of
// latitude from the pole to the equator (z = 0), sectors of longitude.
Triangles Hemisphere(double r, int rings, int sectors);
// A square block [-15, 15]^2 with vertical walls from z = 0 to z = 6 and a
// pyramid on it up to the apex (0, 0, 16).
Triangles WalledPyramid();
// The height field z(x, y) over [-half, half]^2 in cells x cells squares,
// each cut into two triangles.
Triangles HeightGrid(double half, int cells, const std::function<double(double, double)>& z);
// z = (x^2 - y^2) / 40 over [-half, half]^2 in cells x cells squares.
Triangles Saddle(double half, int cells);
// The rectangle [x0, x1] x [y0, y1] at height z as two triangles.
Triangles Rectangle(double x0, double x1, double y0, double y1, double z);
// The quadrilateral a-b-c-d as two triangles.
Triangles Quad(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c, const MeshPoint& d);
Triangles operator+(Triangles a, const Triangles& b);

// Appends the triangles to the global model as one mesh: each facet has
// vertices of its own, moved onto the plane of its stored (single
// precision) normal so that the facet is exactly planar as the queries
// see it, and is linked to the facets across its shared edges. Returns the
// triangles as stored.
Triangles AddTriangleMesh(const Triangles& triangles);

// ResetMeshMachining, then the triangles as the one mesh of the global
// model with the model's box set.
EntMeshes& GlobalModelOf(const Triangles& triangles);
// The triangles moved by (dx, dy) in plan.
Triangles Shifted(Triangles t, double dx, double dy);

// The mesh that AddTriangleMesh made of the triangles gets one vertex for
// every corner at one place of the triangles, as a triangulation has them.
void ShareVertices(SurfaceMesh& m, const Triangles& original);
// GlobalModelOf with shared vertices and the chord settings a surface's
// triangulation leaves on its mesh (chord 0.02, its tenth 0.002).
EntMeshes& TriangulatedModelOf(const Triangles& triangles);

// What the preparation would set for a strategy run over the meshes of
// the global model: the job, the effective cutter, the cell grid over the
// meshes' box and the cutter profile. R = D / 2 is a ball.
struct Job {
  double D = 10.0, R = 0.0;
  double accuracy = 0.01;
  double allowance = 0.0;
  double boxBottom = -1.0, boxTop = 100.0;
  int passOption = 0;
};
// 1, or 0 when out of memory.
int PrepareTriangleModel(const Job& job);

}  // namespace zor::mesh::test
