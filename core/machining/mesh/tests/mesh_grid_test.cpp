/*
 * Drops cutters onto grids of mesh facets and compares the heights with an independent
 * calculation. A triangle list or a single square becomes the global model, MeshGridBuild sorts
 * its facets into cells for one cutter and allowance, and MeshGridDrop reads x and y from a point
 * and writes its z and the kind of contact. ReferenceDrop finds the same height by trying every
 * facet and edge against the cutter profile from Grown. Each new model replaces the global one, so
 * a grid has to be built after its model. Smaller tests cover refused builds, rebuilding, query
 * stamps and the point-in-polygon test.
 */
#include "mesh/mesh_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "mesh_models.h"
#include "mesh_test_support.h"
#include "platform/ui_driver.h"

namespace zor::mesh {
namespace {

using test::AddTriangleMesh;
using test::Triangles;

EntMeshes& ModelOf(const Triangles& t) { return test::GlobalModelOf(t); }

// ---- The independent check: the grown cutter against every facet, edge
// and vertex, by its own geometry (flat bottom of half width b, corner arc
// of radius R tangent to a cone of half angle a that reaches radius r at
// height h).
struct Cutter {
  double r, R, a, b;
  // Height of the profile above the tip at distance rho from the axis: flat, then arc, then cone.
  // With b = 3, R = 2 and a = 0, rho = 4 gives 2 - sqrt(4 - 1) = 0.268. Callers keep rho within r;
  // with a = 0 the arc ends there, so the division by tan(a) is not reached.
  double Height(double rho) const {
    if (rho <= b) return 0.0;
    if (rho <= b + R * std::cos(a)) return R - std::sqrt(std::fmax(R * R - (rho - b) * (rho - b), 0.0));
    return R * (1 - std::sin(a)) + (rho - b - R * std::cos(a)) / std::tan(a);
  }
};

// Offsets the cutter by the allowance s: the radius and the corner radius both grow by s. With D =
// 10, R = 2, s = 0.5 and a = 0 this gives r = 5.5, R = 2.5 and b = 3, the same flat as before.
Cutter Grown(double D, double R, double h, double a, double s) {
  Cutter c;
  c.r = D / 2 + s;
  c.R = R + s;
  c.a = a;
  const double h1 = h + s * (1 - std::sin(a) / (1 + std::cos(a)));
  // Solves Height(r) = h1 for b, so the cone meets the outer radius exactly at the grown height.
  c.b = c.r - c.R * (1 - std::sin(a)) / std::cos(a) - h1 * std::tan(a);
  if (c.b < 0) c.b = 0;
  return c;
}

double PlanDist(double x, double y, const MeshPoint& p) { return std::hypot(p.x - x, p.y - y); }

// Max of z - height(dist) along the segment within the cutter (concave).
double EdgeBest(const Cutter& c, double x, double y, const MeshPoint& P, const MeshPoint& Q) {
  const double dx = Q.x - P.x, dy = Q.y - P.y;
  // A, B and C make the quadratic in t for the squared plan distance less r squared; the part of
  // the segment under the cutter lies between its roots.
  const double A = dx * dx + dy * dy, B = 2 * ((P.x - x) * dx + (P.y - y) * dy);
  const double C = (P.x - x) * (P.x - x) + (P.y - y) * (P.y - y) - c.r * c.r;
  double t0 = 0, t1 = 1;
  // A segment that is a single point in plan has no roots to find. It is either out of reach or
  // searched over its full length.
  if (A < 1e-24) {
    if (C > 0) return -1e300;
  } else {
    const double disc = B * B - 4 * A * C;
    if (disc < 0) return -1e300;
    t0 = std::fmax(0.0, (-B - std::sqrt(disc)) / (2 * A));
    t1 = std::fmin(1.0, (-B + std::sqrt(disc)) / (2 * A));
    if (t0 > t1) return -1e300;
  }
  auto f = [&](double t) {
    const MeshPoint p{P.x + t * dx, P.y + t * dy, P.z + t * (Q.z - P.z)};
    // At the ends of the range rounding can put the distance just past r, where the profile is not
    // defined.
    return p.z - c.Height(std::fmin(PlanDist(x, y, p), c.r));
  };
  double lo = t0, hi = t1;
  for (int i = 0; i < 200 && hi - lo > 1e-15; ++i) {
    // Golden section steps: each keeps about 0.618 of the range. Dropping the lower side is right
    // only because the function has a single peak.
    const double m1 = lo + (hi - lo) * 0.381966, m2 = hi - (hi - lo) * 0.381966;
    if (f(m1) < f(m2)) lo = m1;
    else hi = m2;
  }
  // The maximum can sit at an end of the range, so both ends are tried as well. This also covers
  // the vertices.
  return std::fmax(f((lo + hi) / 2), std::fmax(f(t0), f(t1)));
}

bool InTriangle(double x, double y, const test::Triangle& t) {
  auto cross = [](const MeshPoint& a, const MeshPoint& b, double px, double py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
  };
  const double d1 = cross(t.a, t.b, x, y), d2 = cross(t.b, t.c, x, y), d3 = cross(t.c, t.a, x, y);
  // Accepts either turn of the triangle, and counts points on its sides as inside.
  return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

// Gives the height of the grown cutter's tip at x, y as the greatest height any contact forces on
// it. Each candidate is a real point under the cutter, so trying too many cannot raise the result
// wrongly.
double ReferenceDrop(const Triangles& model, const Cutter& c, double x, double y, bool* found) {
  double best = -1e300;
  for (const test::Triangle& t : model) {
    for (const auto& e : {std::pair{t.a, t.b}, std::pair{t.b, t.c}, std::pair{t.c, t.a}})
      best = std::fmax(best, EdgeBest(c, x, y, e.first, e.second));
    MeshPoint n = Vec3Cross({t.b.x - t.a.x, t.b.y - t.a.y, t.b.z - t.a.z}, {t.c.x - t.a.x, t.c.y - t.a.y, t.c.z - t.a.z});
    // An upright facet has no height over the plan; its edges have already been tried.
    if (std::fabs(n.z) < 1e-12) continue;
    // The gradient points uphill, which is the side of the cutter that touches a sloping facet.
    const double gx = -n.x / n.z, gy = -n.y / n.z, g = std::hypot(gx, gy);
    auto plane = [&](double px, double py) { return t.a.z + gx * (px - t.a.x) + gy * (py - t.a.y); };
    // The stationary point: the profile's slope equals the plane's.
    double rho = -1;
    // A level facet touches at the axis. On the arc the contact lies at b + R sin(t), where tan(t)
    // is the slope: for g = 0.75, R = 5 and b = 0 that is 5 * 0.6 = 3. A sharp flat cutter touches
    // at its edge, and slopes steeper than the cone leave rho at -1.
    if (g < 1e-15) rho = 0;
    else if (g / std::sqrt(1 + g * g) <= std::cos(c.a) && c.R > 0) rho = c.b + c.R * g / std::sqrt(1 + g * g);
    else if (c.R == 0 && c.a == 0) rho = c.b;
    if (rho >= 0 && rho <= c.r) {
      const double px = g < 1e-15 ? x : x + rho * gx / g, py = g < 1e-15 ? y : y + rho * gy / g;
      if (InTriangle(px, py, t)) best = std::fmax(best, plane(px, py) - c.Height(rho));
    }
    // Facets steeper than the cone touch at the outer radius.
    if (g > 1e-15) {
      const double px = x + c.r * gx / g, py = y + c.r * gy / g;
      if (InTriangle(px, py, t)) best = std::fmax(best, plane(px, py) - c.Height(c.r));
    }
  }
  *found = best > -1e299;
  return best;
}

// One square facet of the given side at height 1, as a quadrilateral.
EntMeshes& SquareModel(double side) {
  // Clears the global state first, so that the square is the model's only mesh.
  ResetMeshMachining();
  auto* m = new SurfaceMesh();
  PointArrayResize(m->Vertices, 4);
  m->VertexCount = 4;
  m->Vertices[0] = {0, 0, 1}, m->Vertices[1] = {side, 0, 1}, m->Vertices[2] = {side, side, 1};
  m->Vertices[3] = {0, side, 1};
  Float3ArrayResize(m->FacetNormals, 1);
  m->FacetNormals[0] = Float3{0, 0, 1};
  m->FacetNormalsOn = 1;
  ResetObjectVector(&m->Facets, &m->FacetCapacity, 1);
  m->FacetCount = 1;
  m->Facets[0] = new IntTripleArray(4);
  // The corners are simply vertices 0 to 3 in order.
  for (int k = 0; k < 4; ++k) m->Facets[0]->a[k] = k;
  EntMeshes& model = MeshMachining().Model;
  test::AppendMeshTo(model, m);
  model.BoxMin = {0, 0, 1};
  model.BoxMax = {side, side, 1};
  return model;
}

TEST(MeshGridBuild, CellCountFollowsTheFactor) {
  // Doubling the factor halves the number of cells each way, from 2 to 1.
  for (const auto& [factor, cells] : {std::pair{2.0, 1}, std::pair{1.0, 2}}) {
    EntMeshes& model = SquareModel(10);
    MeshGrid grid;
    ASSERT_EQ(grid.MeshGridBuild(&model, 0.01, 0, 2, 0, 0, 0, 1, factor), 0);
    EXPECT_EQ(grid.Columns, cells) << factor;
    EXPECT_EQ(grid.Rows, cells) << factor;
    int kind = 0;
    double p[3] = {3, 4, 0};
    grid.MeshGridDrop(&kind, p);
    EXPECT_EQ(kind, 1);
    // At this accuracy the build's Eps is 0.05 x 0.01 = 0.0005. The two terms cancel, so the
    // expected height is the facet's own, 1.
    EXPECT_NEAR(p[2], 1 - (0.0005 - 0.0005), 1e-12);
  }
}

TEST(MeshGridBuild, NoModelOrNoFacetsIsRefused) {
  MeshGrid grid;
  EXPECT_EQ(grid.MeshGridBuild(nullptr, 0.01, 0, 2, 0, 0, 0, 1, 1), 2);
  // A model that exists but holds no meshes gets the same refusal as a null one.
  EntMeshes empty;
  EXPECT_EQ(grid.MeshGridBuild(&empty, 0.01, 0, 2, 0, 0, 0, 1, 1), 2);
}

TEST(MeshGridBuild, ASecondBuildReplacesTheFirst) {
  EntMeshes& model = ModelOf(test::Rectangle(-5, 5, -5, 5, 2));
  MeshGrid grid;
  ASSERT_EQ(grid.MeshGridBuild(&model, 0.01, 0, 2, 0, 0, 0, 1, 1), 0);
  // Allowance and diameter both change. Anything left of the first build would give 2 instead of 2
  // + 0.5.
  ASSERT_EQ(grid.MeshGridBuild(&model, 0.01, 0.5, 4, 0, 0, 0, 1, 1), 0);
  int kind = 0;
  double p[3] = {0, 0, 0};
  grid.MeshGridDrop(&kind, p);
  EXPECT_EQ(kind, 1);
  EXPECT_NEAR(p[2], 2.5, 1e-12);
}

TEST(MeshGridDrop, LevelFacetUnderAFlatCutterAndOutOfReach) {
  EntMeshes& model = ModelOf(test::Rectangle(-5, 5, -5, 5, 2));
  MeshGrid grid;
  ASSERT_EQ(grid.MeshGridBuild(&model, 0.01, 0.25, 4, 0, 0, 0, 10, 1), 0);
  // A value the drop does not return, so the check below proves that kind was written.
  int kind = -7;
  double p[3] = {1.5, -2, 0};
  grid.MeshGridDrop(&kind, p);
  EXPECT_EQ(kind, 1);
  EXPECT_NEAR(p[2], 2.25, 1e-12);
  EXPECT_NEAR(grid.Query.ContactPoint.x, 1.5, 1e-12);
  // Beyond the reach (radius 2.25) off the grid in x, in y and in both:
  // nothing touched and no cell read (the walk would fault on a bad cell).
  for (const auto& [x, y] : {std::pair{20.0, 0.0}, std::pair{0.0, -20.0}, std::pair{-1e9, 1e9}}) {
    double q[3] = {x, y, 0};
    grid.MeshGridDrop(&kind, q);
    EXPECT_EQ(kind, 0);
    EXPECT_LT(q[2], -1e29);
  }
}

TEST(MeshGridDrop, TheQueryAfterTenMillionResetsTheStamps) {
  EntMeshes& model = ModelOf(test::Rectangle(-5, 5, -5, 5, 2));
  MeshGrid grid;
  ASSERT_EQ(grid.MeshGridBuild(&model, 0.01, 0, 2, 0, 0, 0, 1, 1), 0);
  int kind = 0;
  double p[3] = {0, 0, 0};
  grid.MeshGridDrop(&kind, p);
  // Stamps left as by ten million queries: the next one starts again.
  MeshGridQuery& own = grid.Query;
  own.QueryStamp = 10000000;
  // After the restart the next query has number 1. Without clearing, both facets would seem
  // already tested by it and the drop would find nothing.
  own.FacetStamp[0] = 1;
  own.FacetStamp[1] = 1;
  double q[3] = {1, 1, 0};
  grid.MeshGridDrop(&kind, q);
  EXPECT_EQ(own.QueryStamp, 1);
  EXPECT_EQ(kind, 1);
  EXPECT_NEAR(q[2], 2, 1e-12);
  // An edge stamped from its neighbour while its own facet was never
  // tested is cleared too: a stale stamp would hide the edge from a later
  // query of the same number.
  own.FacetStamp[1] = 0;
  // EdgeBase gives the place of a facet's first edge among the edge stamps. Facet 1 itself is
  // unstamped, so clearing must not skip its edges for that reason.
  own.EdgeStamp[static_cast<std::size_t>(grid.EdgeBase[1])] = 77;
  grid.ClearQueryStamps();
  EXPECT_EQ(own.EdgeStamp[static_cast<std::size_t>(grid.EdgeBase[1])], 0);
}

TEST(MeshGridDrop, EqualsTheBruteForceMaximum) {
  struct Shape {
    const char* name;
    Triangles t;
  };
  const std::vector<Shape> shapes = {{"hemisphere", test::Hemisphere(20, 12, 24)},
                                     {"walled pyramid", test::WalledPyramid()},
                                     {"saddle", test::Saddle(20, 16)}};
  struct Tool {
    const char* name;
    double D, R, h, a;
  };
  // Ten degrees in radians.
  const double taper = 10 * 0.017453292519943295;
  const std::vector<Tool> tools = {
      {"flat", 10, 0, 0, 0}, {"ball", 10, 5, 5, 0}, {"bull-nose", 10, 2, 2, 0}, {"taper", 10, 1, 5, taper}};
  // A fixed seed, so each run tries the same points.
  std::mt19937 rng(10000);
  int compared = 0;
  for (const Shape& shape : shapes) {
    for (const Tool& tool : tools) {
      for (double s : {0.0, 0.5}) {
        EntMeshes& model = ModelOf(shape.t);
        MeshGrid grid;
        // The grid's cutter has a dome of the build's Eps (0.05 x accuracy)
        // under its flat: an accuracy of 1e-6 keeps it below the check.
        ASSERT_EQ(grid.MeshGridBuild(&model, 1e-6, s, tool.D, tool.R, tool.h, tool.a, 30, 1.0), 0);
        // The stored (planar) triangles are what the grid sees.
        const Triangles planar = [&] {
          Triangles out;
          const SurfaceMesh& m = *model.Meshes[0];
          // Corner k of facet f is vertex 3f + k, as AddTriangleMesh stores them. The corners are
          // slightly moved there, so comparing with the original shape would add an error of its
          // own.
          for (int f = 0; f < m.FacetCount; ++f)
            out.push_back({m.Vertices[3 * f], m.Vertices[3 * f + 1], m.Vertices[3 * f + 2]});
          return out;
        }();
        const Cutter c = Grown(tool.D, tool.R, tool.h, tool.a, s);
        // The margin of 8 is more than the largest grown radius, 5.5, so points with no contact
        // are tried too.
        std::uniform_real_distribution<double> ux(model.BoxMin.x - 8, model.BoxMax.x + 8),
            uy(model.BoxMin.y - 8, model.BoxMax.y + 8);
        for (int i = 0; i < 420; ++i) {
          double p[3] = {ux(rng), uy(rng), 0};
          int kind = 0;
          grid.MeshGridDrop(&kind, p);
          bool found = false;
          const double ref = ReferenceDrop(planar, c, p[0], p[1], &found);
          // Both must also agree that nothing is touched, before any height is compared.
          ASSERT_EQ(kind != 0, found) << shape.name << " " << tool.name << " s " << s << " at " << p[0] << ", " << p[1];
          if (found) {
            // The reference gives the tip of the grown cutter, and the real tip lies s above it: a
            // level facet at 2 with s = 0.5 gives 2 + 0.5.
            ASSERT_NEAR(p[2], ref + s, 1e-6) << shape.name << " " << tool.name << " s " << s << " at " << p[0] << ", "
                                            << p[1] << " kind " << kind;
            ++compared;
          }
        }
      }
    }
  }
  // Three shapes, four tools and two allowances with 420 points each make 10080 drops, of which at
  // least about half must touch.
  EXPECT_GT(compared, 5000);
}

TEST(PointInPolygonXY, VerticesAndSidesAreOnTheBoundary) {
  PointArray square;
  PointArrayResize(square, 4);
  square[0] = {0, 0, 0}, square[1] = {10, 0, 0}, square[2] = {10, 10, 0}, square[3] = {0, 10, 0};
  // The answer is 1 inside, 0 outside and -1 within the tolerance of a side or corner; (5, 1e-7)
  // is near enough to count as on the side.
  EXPECT_EQ(PointInPolygonXY(5, 5, 4, square, 1e-6), 1);
  EXPECT_EQ(PointInPolygonXY(15, 5, 4, square, 1e-6), 0);
  EXPECT_EQ(PointInPolygonXY(10, 10, 4, square, 1e-6), -1);
  EXPECT_EQ(PointInPolygonXY(5, 1e-7, 4, square, 1e-6), -1);
  EXPECT_EQ(PointInPolygonXY(0, 5, 4, square, 1e-6), -1);
  // A ray through a vertex: touching the line is no crossing.
  PointArray diamond;
  PointArrayResize(diamond, 4);
  diamond[0] = {0, -5, 0}, diamond[1] = {5, 0, 0}, diamond[2] = {0, 5, 0}, diamond[3] = {-5, 0, 0};
  EXPECT_EQ(PointInPolygonXY(1, 0, 4, diamond, 1e-6), 1);
  EXPECT_EQ(PointInPolygonXY(8, 0, 4, diamond, 1e-6), 0);
}

}  // namespace
}  // namespace zor::mesh
