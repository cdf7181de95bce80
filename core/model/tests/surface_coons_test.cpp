// Patch grids between boundary curves: corners, the last column, planar
// patches, derivatives, the reuse of boundary values and evaluation from
// several threads.
#include <cmath>
#include <thread>
#include <vector>

#include "eval_fixture.h"

namespace zor::model::test {
namespace {

using CoonsTest = ModelTest;

// Height of the corner grid; bump bends the boundaries out of straight.
struct GridShape {
  double (*height)(double x, double y);
  double bump;
  double twist;
};

double flat(double x, double y) { return x + 2 * (y + 0.2 * x * y); }
double saddle(double x, double y) { return x * y - 0.5 * x * x; }

// A spline from a to b (one span, or two when b2 is given) bent sideways
// in z by bump.
CurveRecord* boundary_curve(Point3d a, Point3d b, double bump) {
  const Point3d d = b - a;
  return record_of({a, a + (1.0 / 3) * d + Point3d{0, 0, bump}, a + (2.0 / 3) * d - Point3d{0, 0, bump}, b});
}

// Two columns and one row over x in [0, 2], y in [0, 1] (u along x, v
// along y); the bottom boundary is one two-span curve split at span 1.
Obj3D* make_grid(const GridShape& g) {
  auto P = [&](double x, double y) { return Point3d{x, y + 0.2 * x * y, g.height(x, y)}; };
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfPatchGrid;
  s->u_range = 2;
  s->v_range = 1;
  std::vector<CurveRecord*> curves;
  for (int x = 0; x < 3; ++x) curves.push_back(boundary_curve(P(x, 0), P(x, 1), g.bump));
  CurveRecord* bottom = boundary_curve(P(0, 0), P(1, 0), g.bump);
  {
    // Extend the bottom curve by a second span to x = 2.
    CurveRecord* second = boundary_curve(P(1, 0), P(2, 0), -g.bump);
    CurveRecord* both = new_curve_record(7);
    for (int i = 0; i < 4; ++i) both->points[i] = bottom->points[i];
    for (int i = 1; i < 4; ++i) both->points[3 + i] = second->points[i];
    free_curve_record(bottom);
    free_curve_record(second);
    bottom = both;
  }
  curves.push_back(bottom);
  curves.push_back(boundary_curve(P(0, 1), P(1, 1), g.bump));
  curves.push_back(boundary_curve(P(1, 1), P(2, 1), g.bump));
  for (std::size_t i = 0; i + 1 < curves.size(); ++i) {
    curves[i]->next = curves[i + 1];
    curves[i + 1]->prev = curves[i];
  }
  PatchGridPart& grid = s->h.grid;
  grid.first_head = curves.front();
  grid.first_tail = curves.back();
  grid.boundaries = static_cast<BoundaryEntry*>(std::malloc(7 * sizeof(BoundaryEntry)));
  grid.boundaries[0] = {curves[0], 0, 1};
  grid.boundaries[1] = {curves[1], 0, 1};
  grid.boundaries[2] = {curves[2], 0, 1};
  grid.boundaries[3] = {curves[3], 0, 1};
  grid.boundaries[4] = {curves[3], 1, 2};
  grid.boundaries[5] = {curves[4], 0, 1};
  grid.boundaries[6] = {curves[5], 0, 1};
  grid.patches = static_cast<PatchRecord*>(std::calloc(2, sizeof(PatchRecord)));
  grid.patches[0] = PatchRecord{{0, 1, 3, 5}, {}};
  grid.patches[1] = PatchRecord{{1, 2, 4, 6}, {}};
  for (int p = 0; p < 2; ++p)
    for (int k = 0; k < 4; ++k) grid.patches[p].twist[k][2] = g.twist * (k + 1);
  return e;
}

Point3d point_at(const SurfaceData* s, double u, double v) {
  double P[3];
  GeomQuery(s, u, v, P, nullptr, nullptr, nullptr, nullptr, nullptr);
  return P3(P);
}

TEST_F(CoonsTest, CornersAndTheLastColumnMeetTheBoundaries) {
  const SurfaceData* s = SurfaceOf(make_grid({saddle, 0.3, 0.5}));
  struct Case {
    double u, v, x, y;
  };
  for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 0, 1, 0}, Case{2, 0, 2, 0}, Case{0, 1, 0, 1}, Case{1, 1, 1, 1},
                        Case{2, 1, 2, 1}}) {
    SCOPED_TRACE(testing::Message() << c.u << " " << c.v);
    const Point3d p = point_at(s, c.u, c.v);
    EXPECT_NEAR(dist(p, {c.x, c.y + 0.2 * c.x * c.y, saddle(c.x, c.y)}), 0, 1e-12);
  }
  // u at the range is the right edge of the last column: the boundary b.
  double b[3];
  curve_eval(s->h.grid.boundaries[2].curve, 0.4, b);
  EXPECT_NEAR(dist(b, point_at(s, 2, 0.4)), 0, 1e-12);
}

TEST_F(CoonsTest, PlanarQuadrilateralWithoutTwistStaysInItsPlane) {
  // Corners on the plane z = x + 2y (the grid is sheared in y), straight
  // boundaries, no twist.
  const SurfaceData* s = SurfaceOf(make_grid({flat, 0, 0}));
  for (double u : {0.1, 0.5, 1.0, 1.3, 1.9})
    for (double v : {0.2, 0.5, 0.8}) {
      const Point3d p = point_at(s, u, v);
      EXPECT_NEAR(p.z, p.x + 2 * p.y, 1e-12) << u << " " << v;
    }
}

TEST_F(CoonsTest, DerivativesMatchFiniteDifferences) {
  const SurfaceData* s = SurfaceOf(make_grid({saddle, 0.4, 0.7}));
  const double h = 1e-6;
  for (double u : {0.3, 1.6})
    for (double v : {0.35, 0.8}) {
      SurfacePoint q = query(s, u, v), up = query(s, u + h, v), um = query(s, u - h, v), vp = query(s, u, v + h),
                   vm = query(s, u, v - h);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(q.Su[k], (up.P[k] - um.P[k]) / (2 * h), 1e-5);
        EXPECT_NEAR(q.Sv[k], (vp.P[k] - vm.P[k]) / (2 * h), 1e-5);
        EXPECT_NEAR(q.Suu[k], (up.Su[k] - um.Su[k]) / (2 * h), 1e-4);
        EXPECT_NEAR(q.Svv[k], (vp.Sv[k] - vm.Sv[k]) / (2 * h), 1e-4);
        EXPECT_NEAR(q.Suv[k], (vp.Su[k] - vm.Su[k]) / (2 * h), 1e-4);
      }
    }
}

TEST_F(CoonsTest, ReusesBoundaryValuesAndStartsAfreshWhenTold) {
  Obj3D* e = make_grid({saddle, 0.3, 0.5});
  const SurfaceData* s = SurfaceOf(e);
  surface_cache_clear_thread();
  const Point3d first = point_at(s, 0.4, 0.3);
  long n = coons_boundary_evaluations();
  // The same parameters again: nothing is evaluated.
  EXPECT_EQ(dist(point_at(s, 0.4, 0.3), first), 0);
  EXPECT_EQ(coons_boundary_evaluations(), n);
  // Along v with u fixed: only a and b.
  point_at(s, 0.4, 0.6);
  EXPECT_EQ(coons_boundary_evaluations(), n + 2);
  // Another patch: all four.
  point_at(s, 1.4, 0.6);
  EXPECT_EQ(coons_boundary_evaluations(), n + 6);
  // Another surface kind in between changes nothing.
  point_at(SurfaceOf(make_plane(1, 1)), 0.5, 0.5);
  const Point3d again = point_at(s, 0.7, 0.6);
  surface_cache_clear_thread();
  EXPECT_EQ(dist(point_at(s, 0.7, 0.6), again), 0);
  // A forgotten surface is evaluated afresh.
  n = coons_boundary_evaluations();
  surface_cache_forget(s);
  point_at(s, 0.7, 0.6);
  EXPECT_EQ(coons_boundary_evaluations(), n + 4);
}

TEST_F(CoonsTest, ThreadsEvaluatingPatchGridsAtOnceGetTheSingleThreadResults) {
  const SurfaceData* a = SurfaceOf(make_grid({saddle, 0.3, 0.5}));
  const SurfaceData* b = SurfaceOf(make_grid({flat, -0.2, 0.1}));
  constexpr int kPoints = 400;
  std::vector<Point3d> expect_a(kPoints), expect_b(kPoints);
  auto uv = [](int i) { return std::pair<double, double>{2.0 * ((i * 37) % kPoints) / kPoints, (i % 20) / 19.0}; };
  for (int i = 0; i < kPoints; ++i) {
    surface_cache_clear_thread();
    expect_a[i] = point_at(a, uv(i).first, uv(i).second);
    surface_cache_clear_thread();
    expect_b[i] = point_at(b, uv(i).first, uv(i).second);
  }
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round)
        for (int i = 0; i < kPoints; ++i) {
          const bool first = (i + t + round) % 2 == 0;
          const Point3d p = point_at(first ? a : b, uv(i).first, uv(i).second);
          if (dist(p, first ? expect_a[i] : expect_b[i]) != 0) ++mismatches[t];
        }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

}  // namespace
}  // namespace zor::model::test
