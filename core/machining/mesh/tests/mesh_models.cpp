/*
 * Builds triangle models for the mesh tests and puts them into the global machining state. Shape
 * functions return plain triangle lists, AddTriangleMesh turns a list into a linked mesh with
 * stored normals, and GlobalModelOf clears the state first and sets the model's box afterwards.
 * TriangulatedModelOf goes on to merge equal corners into shared vertices. PrepareTriangleModel
 * sets cutter and job for whatever model is there, so it has to come after one of these.
 */
#include "mesh_models.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <tuple>

#include "mesh/mesh_prepare.h"
#include "mesh_test_support.h"

namespace zor::mesh::test {

namespace {

using Key = std::tuple<double, double, double>;
// Points match only when all three coordinates are equal, with no tolerance. Shapes therefore have
// to compute a shared corner the same way for each facet that uses it.
Key KeyOf(const MeshPoint& p) { return Key{p.x, p.y, p.z}; }

MeshPoint Sub(const MeshPoint& a, const MeshPoint& b) { return MeshPoint{a.x - b.x, a.y - b.y, a.z - b.z}; }

// The facet's plane as the queries see it: the stored float normal,
// widened and normalised.
MeshPoint StoredPlaneNormal(const Float3& f) {
  MeshPoint n{f.x, f.y, f.z};
  const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  return MeshPoint{n.x / len, n.y / len, n.z / len};
}

// Links each facet to the facet across each of its edges (-1 on the
// model's boundary), by the edges' original end points.
void LinkFacets(SurfaceMesh& m, const Triangles& original) {
  // Maps each directed edge to its facet and edge number. The original points are needed, because
  // the stored corners are moved facet by facet and no longer match across an edge.
  std::map<std::pair<Key, Key>, std::pair<int, int>> edges;
  for (int f = 0; f < m.FacetCount; ++f) {
    const MeshPoint v[3] = {original[f].a, original[f].b, original[f].c};
    for (int k = 0; k < 3; ++k) edges[{KeyOf(v[k]), KeyOf(v[(k + 1) % 3])}] = {f, k};
  }
  for (int f = 0; f < m.FacetCount; ++f) {
    const MeshPoint v[3] = {original[f].a, original[f].b, original[f].c};
    for (int k = 0; k < 3; ++k) {
      // Two facets with the same turn run their common edge in opposite directions, so the
      // neighbour is found under the reversed edge.
      const auto across = edges.find({KeyOf(v[(k + 1) % 3]), KeyOf(v[k])});
      m.Facets[f]->b[k] = across == edges.end() ? -1 : across->second.first;
      m.Facets[f]->c[k] = across == edges.end() ? -1 : across->second.second;
    }
  }
}

// Adds in place: building a large model grows one vector.
void Append(Triangles& t, const Triangles& more) { t.insert(t.end(), more.begin(), more.end()); }

}  // namespace

Triangles operator+(Triangles a, const Triangles& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Splits along the diagonal from a to c; both triangles keep the turn of the four corners.
Triangles Quad(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c, const MeshPoint& d) {
  return Triangles{{a, b, c}, {a, c, d}};
}

Triangles Rectangle(double x0, double x1, double y0, double y1, double z) {
  return Quad({x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z});
}

Triangles Hemisphere(double r, int rings, int sectors) {
  auto at = [&](int i, int j) {
    // The modulo brings the last sector back to the very points of the first. An angle of a full
    // turn would differ by rounding and leave the seam unlinked.
    const double phi = M_PI / 2 * i / rings, lambda = 2 * M_PI * (j % sectors) / sectors;
    if (i == 0) return MeshPoint{0.0, 0.0, r};
    return MeshPoint{r * std::sin(phi) * std::cos(lambda), r * std::sin(phi) * std::sin(lambda), r * std::cos(phi)};
  };
  Triangles t;
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < sectors; ++j) {
      // At the pole a quad would fold into a triangle, so one is made directly. With 12 rings and
      // 24 sectors this gives 24 + 11 * 48 = 552 triangles.
      if (i == 0)
        t.push_back({at(0, j), at(1, j), at(1, j + 1)});
      else
        Append(t, Quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)));
    }
  return t;
}

// Four upright walls 6 high carry a pyramid up to 16. There is no bottom, so the lower edges of
// the walls are boundaries.
Triangles WalledPyramid() {
  const MeshPoint foot[4] = {{-15, -15, 0}, {15, -15, 0}, {15, 15, 0}, {-15, 15, 0}};
  const MeshPoint apex{0, 0, 16};
  Triangles t;
  for (int k = 0; k < 4; ++k) {
    const MeshPoint& p = foot[k];
    const MeshPoint& q = foot[(k + 1) % 4];
    const MeshPoint pt{p.x, p.y, 6}, qt{q.x, q.y, 6};
    Append(t, Quad(p, q, qt, pt));
    t.push_back({pt, qt, apex});
  }
  return t;
}

Triangles HeightGrid(double half, int cells, const std::function<double(double, double)>& z) {
  auto at = [&](int i, int j) {
    // The position follows from i and j alone, so neighbouring cells get identical corners and can
    // be linked.
    const double x = -half + 2 * half * i / cells, y = -half + 2 * half * j / cells;
    return MeshPoint{x, y, z(x, y)};
  };
  Triangles t;
  t.reserve(2 * static_cast<std::size_t>(cells) * static_cast<std::size_t>(cells));
  for (int i = 0; i < cells; ++i)
    for (int j = 0; j < cells; ++j) Append(t, Quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)));
  return t;
}

// Rises to 10 at the middle of the sides x = +-20 and falls to -10 at y = +-20 when half is 20.
Triangles Saddle(double half, int cells) {
  return HeightGrid(half, cells, [](double x, double y) { return (x * x - y * y) / 40; });
}

// Adds the triangles as one mesh to the global model and returns them as stored, in the same
// order. Each facet has three vertices of its own, because a common corner is moved differently
// for each facet.
Triangles AddTriangleMesh(const Triangles& triangles) {
  auto* m = new SurfaceMesh();
  const int n = static_cast<int>(triangles.size());
  PointArrayResize(m->Vertices, 3 * n);
  m->VertexCount = 3 * n;
  Float3ArrayResize(m->FacetNormals, n);
  m->FacetNormalsOn = 1;
  ResetObjectVector(&m->Facets, &m->FacetCapacity, n);
  m->FacetCount = n;
  Triangles stored;
  for (int f = 0; f < n; ++f) {
    const Triangle& t = triangles[static_cast<std::size_t>(f)];
    const MeshPoint e1 = Sub(t.b, t.a), e2 = Sub(t.c, t.a);
    MeshPoint cross = Vec3Cross(e1, e2);
    Vec3NormalizeInPlace(cross);
    m->FacetNormals[f] = Float3{static_cast<float>(cross.x), static_cast<float>(cross.y), static_cast<float>(cross.z)};
    // Rounding the normal to float tilts the plane a little. The corners are moved onto the plane
    // with this rounded normal, so that vertices and stored normal describe the same facet.
    const MeshPoint nq = StoredPlaneNormal(m->FacetNormals[f]);
    const MeshPoint mean{(t.a.x + t.b.x + t.c.x) / 3, (t.a.y + t.b.y + t.c.y) / 3, (t.a.z + t.b.z + t.c.z) / 3};
    MeshPoint v[3] = {t.a, t.b, t.c};
    m->Facets[f] = new IntTripleArray(3);
    for (int k = 0; k < 3; ++k) {
      // Signed distance of the corner from the plane through the facet's middle; taking it off
      // along the normal puts the corner on the plane.
      const double off = nq.x * (v[k].x - mean.x) + nq.y * (v[k].y - mean.y) + nq.z * (v[k].z - mean.z);
      v[k] = MeshPoint{v[k].x - off * nq.x, v[k].y - off * nq.y, v[k].z - off * nq.z};
      m->Vertices[3 * f + k] = v[k];
      m->Facets[f]->a[k] = 3 * f + k;
    }
    stored.push_back({v[0], v[1], v[2]});
  }
  // This needs the list as passed in, not the moved corners.
  LinkFacets(*m, triangles);
  AppendMeshTo(MeshMachining().Model, m);
  return stored;
}

EntMeshes& GlobalModelOf(const Triangles& triangles) {
  // With the state cleared, the new mesh is Meshes[0], which the box below is taken from.
  ResetMeshMachining();
  AddTriangleMesh(triangles);
  EntMeshes& model = MeshMachining().Model;
  MeshPoint lo{1e12, 1e12, 1e12}, hi{-1e12, -1e12, -1e12};
  for (int i = 0; i < model.Meshes[0]->Vertices.count; ++i) {
    const MeshPoint& p = model.Meshes[0]->Vertices[i];
    lo = MeshPoint{std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
    hi = MeshPoint{std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
  }
  model.BoxMin = lo;
  model.BoxMax = hi;
  return model;
}

EntMeshes& TriangulatedModelOf(const Triangles& triangles) {
  EntMeshes& model = GlobalModelOf(triangles);
  SurfaceMesh& m = *model.Meshes[0];
  // Puts the original corners back in place of the moved ones, so they may lie off the stored
  // planes by the float rounding. The box stays as taken from the moved corners.
  ShareVertices(m, triangles);
  m.ChordAccuracy = 0.02;
  m.ChordTol10 = 0.002;
  m.LengthEps = 1e-7;
  m.TriangulationMode = 3;
  return model;
}

// Works on its own copy, so the caller's list stays as it was; z is left alone.
Triangles Shifted(Triangles t, double dx, double dy) {
  for (auto& tri : t)
    for (MeshPoint* p : {&tri.a, &tri.b, &tri.c}) p->x += dx, p->y += dy;
  return t;
}

// The list must name the facets in the mesh's order. For a quad, the corners a, b, c and a, c, d
// become 0, 1, 2 and 0, 2, 3, so six vertices shrink to four.
void ShareVertices(SurfaceMesh& m, const Triangles& original) {
  std::map<std::tuple<double, double, double>, int> shared;
  std::vector<MeshPoint> points;
  for (int f = 0; f < m.FacetCount; ++f) {
    const Triangle& tri = original[static_cast<std::size_t>(f)];
    const MeshPoint corners[3] = {tri.a, tri.b, tri.c};
    for (int k = 0; k < 3; ++k) {
      const MeshPoint& p = corners[k];
      // A new point gets the next free number; for a known one emplace changes nothing and returns
      // the number it already has.
      auto [it, added] = shared.emplace(std::make_tuple(p.x, p.y, p.z), static_cast<int>(points.size()));
      if (added) points.push_back(p);
      m.Facets[f]->a[k] = it->second;
    }
  }
  PointArrayResize(m.Vertices, static_cast<int>(points.size()));
  for (std::size_t v = 0; v < points.size(); ++v) m.Vertices[static_cast<int>(v)] = points[v];
  m.VertexCount = static_cast<int>(points.size());
}

int PrepareTriangleModel(const Job& job) {
  MachiningState& s = MeshMachining();
  s.Cutter = StrategyCutter{job.D, job.R, 50.0, 0.0};
  MeshPoint lo{1e12, 1e12, 1e12}, hi{-1e12, -1e12, -1e12};
  const EntMeshes& model = s.Model;
  // The extent is taken over all meshes, so models put together by several AddTriangleMesh calls
  // work without a box of their own.
  for (int m = 0; m < model.MeshCount; ++m)
    for (int i = 0; i < model.Meshes[m]->Vertices.count; ++i) {
      const MeshPoint& p = model.Meshes[m]->Vertices[i];
      lo = MeshPoint{std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
      hi = MeshPoint{std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    }
  // The job's box takes x and y from the model but its heights from the job, while the grid below
  // gets the model's full extent.
  SetMachiningJob(job.accuracy, job.allowance, MeshPoint{lo.x, lo.y, job.boxBottom},
                  MeshPoint{hi.x, hi.y, job.boxTop}, job.passOption);
  return GridAndCutter(lo, hi);
}

}  // namespace zor::mesh::test
