// GeomQuery: range checks, every surface kind against finite differences,
// known shapes and offset surfaces.
#include <cmath>
#include <functional>

#include "eval_fixture.h"
#include "model/spline_surface.h"

namespace zor::model::test {
namespace {

using SurfaceEvalTest = ModelTest;

// Checks the analytic derivatives of a surface against central differences
// of the derivatives one order lower.
void expect_derivatives_consistent(const SurfaceData* s, double u, double v, double tol) {
  // Both parameters must lie at least h inside the range, and no span joint may fall between the
  // two samples, since a derivative can jump there.
  const double h = 1e-6;
  const SurfacePoint q = query(s, u, v);
  const SurfacePoint up = query(s, u + h, v), um = query(s, u - h, v);
  const SurfacePoint vp = query(s, u, v + h), vm = query(s, u, v - h);
  // First derivatives are compared with differences of points, second ones with differences of the
  // analytic first ones. An error in Su therefore shows up in the Suu and Suv checks as well.
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(q.Su[k], (up.P[k] - um.P[k]) / (2 * h), tol) << "Su " << k;
    EXPECT_NEAR(q.Sv[k], (vp.P[k] - vm.P[k]) / (2 * h), tol) << "Sv " << k;
    EXPECT_NEAR(q.Suu[k], (up.Su[k] - um.Su[k]) / (2 * h), tol) << "Suu " << k;
    EXPECT_NEAR(q.Svv[k], (vp.Sv[k] - vm.Sv[k]) / (2 * h), tol) << "Svv " << k;
    EXPECT_NEAR(q.Suv[k], (vp.Su[k] - vm.Su[k]) / (2 * h), tol) << "Suv " << k;
  }
}

// Seven control points make two cubic spans that meet at the fourth point, (3 * scale, shift,
// 0.2). The legs on either side of it are (scale, 0.5, -0.8) and (scale, 0.7, -0.5), so the curve
// has a kink there and derivative checks have to stay away from curve parameter 1.
CurveRecord* wavy(double scale, double shift) {
  return record_of({{0, shift, 0},
                    {1 * scale, shift + 1, 0.5},
                    {2 * scale, shift - 0.5, 1},
                    {3 * scale, shift, 0.2},
                    {4 * scale, shift + 0.7, -0.3},
                    {5 * scale, shift + 0.2, 0.1},
                    {6 * scale, shift, 0}});
}

// Builds one surface of the given kind with deliberately uneven data, so that few derivative terms
// vanish. The range is 1 by 1 unless a case sets its own; fields not assigned here keep what
// Obj3D_CreateSurface gave them.
Obj3D* surface_of_kind(int kind) {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kind;
  s->u_range = 1;
  s->v_range = 1;
  SurfaceKindPart& h = s->h;
  switch (kind) {
    case kSurfRuled:
      h.ruled.first = wavy(1, 0);
      h.ruled.second = wavy(1.2, 3);
      break;
    case kSurfRevolution:
      h.revolution.curve = wavy(0.5, 2);
      // 0.6 and 0.8 give a unit direction in the x-z plane. The axis passes through y = -1 while
      // the control points of the curve have y of 1.5 or more, which keeps the profile off the
      // axis.
      h.revolution.axis_dir[0] = 0.6;
      h.revolution.axis_dir[2] = 0.8;
      h.revolution.axis_point[1] = -1;
      h.revolution.angle = 2.5;
      break;
    case kSurfSweep:
      h.sweep.mode = 2;
      h.sweep.curves[0] = wavy(1, 0);
      h.sweep.curves[1] = wavy(0.3, 1);
      // These three curves start at the unit vectors x, y and z. The first two end turned by 45
      // degrees about z, at (0.7, 0.7, 0) and (-0.7, 0.7, 0), and the third returns to z. They
      // have one span each, against two in curves 0 and 1.
      h.sweep.curves[2] = record_of({{1, 0, 0}, {0.9, 0.2, 0}, {0.8, 0.3, 0.1}, {0.7, 0.7, 0}});
      h.sweep.curves[3] = record_of({{0, 1, 0}, {-0.2, 0.9, 0}, {-0.3, 0.8, 0.1}, {-0.7, 0.7, 0}});
      h.sweep.curves[4] = record_of({{0, 0, 1}, {0, 0.1, 1}, {0.1, 0, 1}, {0, 0, 1}});
      break;
    case kSurfArcSweep: {
      // One unit of u for each of the two spans; both direction curves have seven points like the
      // spine, so the spans correspond.
      s->u_range = 2;
      h.arc.spine = wavy(1, 0);
      h.arc.dir1 = record_of({{0, 1, 0}, {0, 1, 0.1}, {0, 0.9, 0}, {0, 1, 0}, {0.1, 1, 0}, {0, 1, 0}, {0, 1, 0}});
      h.arc.dir2 = record_of({{0, 0, 1}, {0, 0, 1}, {0.1, 0, 1}, {0, 0.1, 1}, {0, 0, 0.9}, {0, 0, 1}, {0, 0, 1}});
      h.arc.angle_count = 2;
      // The array holds one value more than angle_count.
      h.arc.angles = static_cast<double*>(std::malloc(3 * sizeof(double)));
      h.arc.angles[0] = 0.5;
      h.arc.angles[1] = 1.5;
      h.arc.angles[2] = 1.0;
      h.arc.radius = 2;
      break;
    }
    case kSurfBezierGrid: {
      // The ranges count cubic spans: 7 points in u give (7 - 1) / 3 = 2, and 4 points in v give
      // 1.
      s->u_range = 2;
      s->v_range = 1;
      h.bezier.n = 7;
      h.bezier.m = 4;
      h.bezier.points = static_cast<Point3d*>(std::malloc(28 * sizeof(Point3d)));
      // The v index runs fastest: point (a, b) is at a * 4 + b, so (2, 1) is element 9.
      for (int a = 0; a < 7; ++a)
        for (int b = 0; b < 4; ++b) h.bezier.points[a * 4 + b] = Point3d{double(a), double(b), std::sin(a + 2.0 * b)};
      break;
    }
    case kSurfSpline: {
      // Degree 3 x 2, with an inner knot in u and unequal weights.
      const double uk[] = {0, 0, 0, 0, 0.4, 1, 1, 1, 1};
      // Each knot vector has points + degree + 1 entries: 5 + 3 + 1 = 9 in u and 3 + 2 + 1 = 6 in
      // v.
      const double vk[] = {0, 0, 0, 1, 1, 1};
      double pts[5 * 3 * 3], w[15];
      for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j) {
          double* p = pts + 3 * (i * 3 + j);
          p[0] = i;
          p[1] = j;
          p[2] = std::cos(i * 1.3 + j);
          // The weights cycle through 1, 1.3 and 1.6, which makes the surface truly rational.
          w[i * 3 + j] = 1 + 0.3 * ((i + j) % 3);
        }
      h.spline.surface = make_spline_surface(pts, w, uk, 3, 5, vk, 2, 3);
      // The u interval is narrower than the knot range 0 to 1, so the surface parameter and the
      // knot parameter are not the same number.
      h.spline.u_interval[0] = 0.1;
      h.spline.u_interval[1] = 0.9;
      h.spline.v_interval[1] = 1;
      break;
    }
  }
  return e;
}

TEST_F(SurfaceEvalTest, EveryKindGivesDerivativesThatMatchItsPoints) {
  for (int kind : {kSurfRuled, kSurfRevolution, kSurfSweep, kSurfArcSweep, kSurfBezierGrid, kSurfSpline}) {
    SCOPED_TRACE(kind);
    Obj3D* e = surface_of_kind(kind);
    const SurfaceData* s = SurfaceOf(e);
    // The fractions avoid 0.5, where the two-span curves and the grid have their joint, and leave
    // room for the difference step at both ends.
    for (double fu : {0.23, 0.61}) {
      for (double fv : {0.37, 0.74}) expect_derivatives_consistent(s, fu * s->u_range, fv * s->v_range, 2e-4);
    }
  }
}

TEST_F(SurfaceEvalTest, OutOfRangeBeyondTheSnapShowsError509AndWritesNothing) {
  Obj3D* e = make_plane(4, 2);
  const SurfaceData* s = SurfaceOf(e);
  struct Case {
    double u, v;
    bool ok;
    Point3d p;
  };
  // An overshoot of 1e-8 is snapped to the edge, so 1 + 1e-8 gives the point at u = 1, x = 4. An
  // overshoot of 1e-3 is refused.
  const Case cases[] = {
      {1 + 1e-8, 0.5, true, {4, 1, 0}},   {-1e-8, 0.5, true, {0, 1, 0}},  {0.5, 1 + 1e-8, true, {2, 2, 0}},
      {1 + 1e-3, 0.5, false, {}},         {0.5, -1e-3, false, {}},        {-2, 5, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.u << " " << c.v);
    // Without this an error from an earlier case would still be reported in the next one.
    clear_errors();
    double P[3] = {7, 7, 7}, Su[3] = {7, 7, 7}, Sv[3] = {7, 7, 7};
    GeomQuery(s, c.u, c.v, P, Su, Sv, nullptr, nullptr, nullptr);
    if (c.ok) {
      EXPECT_EQ(last_error(), 0);
      EXPECT_NEAR(dist(P, c.p), 0, 1e-12);
    } else {
      EXPECT_EQ(last_error(), 509);
      // Three untouched sevens add up to 21 for each coordinate.
      for (int k = 0; k < 3; ++k) EXPECT_EQ(P[k] + Su[k] + Sv[k], 21);
    }
  }
}

TEST_F(SurfaceEvalTest, KnownShapes) {
  // A ruled surface between two parallel straight curves is a plane.
  const SurfacePoint plane = query(SurfaceOf(make_plane(4, 2)), 0.3, 0.6);
  EXPECT_NEAR(dist(plane.P, {1.2, 1.2, 0}), 0, 1e-14);
  // Exactly zero: the surface is linear in v, and both boundary curves have the same derivative in
  // u.
  EXPECT_EQ(dist(plane.Svv, {0, 0, 0}), 0);
  EXPECT_EQ(dist(plane.Suv, {0, 0, 0}), 0);
  // A full revolution closes on itself.
  const SurfaceData* cyl = SurfaceOf(make_cylinder(3, 5));
  const SurfacePoint a = query(cyl, 0.4, 0), b = query(cyl, 0.4, 1), c = query(cyl, 0.4, 0.25);
  EXPECT_NEAR(dist(a.P, Point3d{b.P[0], b.P[1], b.P[2]}), 0, 1e-12);
  // u runs along the axis, 0.4 * 5 = 2, and v = 0.25 is a quarter turn from +x to +y. Sv there has
  // length 2 * pi * 3 and points along -x.
  EXPECT_NEAR(dist(c.P, {0, 3, 2}), 0, 1e-12);
  EXPECT_NEAR(dist(c.Sv, {-6 * M_PI, 0, 0}), 0, 1e-12);
  // A translation sweep along a straight guide moves the profile.
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfSweep;
  s->u_range = s->v_range = 1;
  s->h.sweep.mode = 1;
  s->h.sweep.curves[0] = straight_record({0, 0, 0}, {0, 0, 6});
  s->h.sweep.curves[1] = wavy(1, 0);
  double P[3], prof[3];
  GeomQuery(s, 0.7, 0.5, P, nullptr, nullptr, nullptr, nullptr, nullptr);
  // The profile has two spans for a u range of 1, so u = 0.7 is curve parameter 1.4. The guide
  // starts at the origin and is at z = 3 halfway.
  curve_eval(s->h.sweep.curves[1], 2 * 0.7, prof);
  EXPECT_NEAR(dist(P, {prof[0], prof[1], prof[2] + 3}), 0, 1e-12);
}

TEST_F(SurfaceEvalTest, RationalSplineSurfaceReproducesACylinderQuadrant) {
  // A quarter circle of radius 2 in x-y (weights 1, sqrt(2)/2, 1), extruded
  // along z by 3 (degree 1).
  const double r = 2, w = std::sqrt(0.5);
  const double uk[] = {0, 0, 0, 1, 1, 1}, vk[] = {0, 0, 1, 1};
  // Points are listed with v fastest: the z = 0 and z = 3 copies of each arc point follow each
  // other, and the weights come in the same pairs.
  const double pts[] = {r, 0, 0, r, 0, 3, r, r, 0, r, r, 3, 0, r, 0, 0, r, 3};
  const double weights[] = {1, 1, w, w, 1, 1};
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfSpline;
  s->u_range = s->v_range = 1;
  s->h.spline.surface = make_spline_surface(pts, weights, uk, 2, 3, vk, 1, 2);
  s->h.spline.u_interval[1] = 1;
  s->h.spline.v_interval[1] = 1;
  for (double u : {0.0, 0.3, 0.5, 1.0}) {
    const SurfacePoint q = query(s, u, 0.5);
    EXPECT_NEAR(std::hypot(q.P[0], q.P[1]), r, 1e-12) << u;
    EXPECT_NEAR(q.P[2], 1.5, 1e-12);
    EXPECT_NEAR(q.Sv[2], 3, 1e-12);
    // The tangent is perpendicular to the radius.
    EXPECT_NEAR(q.Su[0] * q.P[0] + q.Su[1] * q.P[1], 0, 1e-10);
  }
  // The middle of the arc is at 45 degrees.
  const SurfacePoint m = query(s, 0.5, 0);
  // By symmetry x equals y: (0.5 + 0.7071) / (0.5 + 0.3536) = 1.4142, which is 2 * cos(45
  // degrees).
  EXPECT_NEAR(m.P[0], m.P[1], 1e-12);
}

TEST_F(SurfaceEvalTest, OffsetPlaneIsMovedByItsDistanceWithOneSidedDifferencesAtTheEnds) {
  const double offset = 5;
  const SurfaceData* base = SurfaceOf(make_plane(4, 2));
  const SurfaceData* s = SurfaceOf(make_plane(4, 2, offset));
  for (double u : {0.0, 0.5, 1.0}) {
    for (double v : {0.0, 0.3, 1.0}) {
      SCOPED_TRACE(testing::Message() << u << " " << v);
      const SurfacePoint q = query(s, u, v), b = query(base, u, v);
      // Su x Sv of the base points along +z.
      EXPECT_NEAR(dist(q.P, {b.P[0], b.P[1], b.P[2] + offset}), 0, 1e-12);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(q.Su[k], b.Su[k], 1e-9);
        EXPECT_NEAR(q.Sv[k], b.Sv[k], 1e-9);
        // The second derivatives get a much wider tolerance than the first ones because
        // differencing magnifies rounding.
        EXPECT_NEAR(q.Suu[k], 0, 1e-3);
        EXPECT_NEAR(q.Suv[k], 0, 1e-3);
      }
      double P[3];
      // Asking for the point alone must still apply the offset, though its direction depends on
      // derivatives the caller did not request.
      GeomQuery(s, u, v, P, nullptr, nullptr, nullptr, nullptr, nullptr);
      EXPECT_NEAR(P[2], offset, 1e-12);
    }
  }
}

TEST_F(SurfaceEvalTest, OffsetCylinderGrowsItsRadiusAndKeepsConsistentDerivatives) {
  Obj3D* e = make_cylinder(3, 5);
  SurfaceData* s = SurfaceOf(e);
  // Su x Sv points into the cylinder for this orientation: the offset
  // radius is 3 - 1.
  s->offset = 1;
  for (double v : {0.0, 0.2, 0.9}) {
    const SurfacePoint q = query(s, 0.5, v);
    EXPECT_NEAR(std::hypot(q.P[0], q.P[1]), 2, 1e-12);
    // One turn per unit of v at radius 2 gives a speed of 4 * pi, about 12.57; the base cylinder
    // would give 6 * pi.
    EXPECT_NEAR(std::hypot(q.Sv[0], q.Sv[1]), 2 * 2 * M_PI, 1e-3);
  }
}

}  // namespace
}  // namespace zor::model::test
