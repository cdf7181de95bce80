// The projection and closest-point searches against OpenCASCADE on the
// same geometry: feet on a bicubic patch surface, nearest points on
// splines, closest approaches of two splines, lengths and parameters at a
// length.
#include <gtest/gtest.h>

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_SphericalSurface.hxx>
#include <cmath>
#include <vector>

#include "model/curve_intersect.h"
#include "model/curve_length.h"
#include "model/eval_services.h"
#include "model/point_projection.h"
#include "model/spline_nearest.h"
#include "model/spline_surface.h"
#include "occt_geometry.h"
#include "platform/crt_random.h"
#include "projection_fixture.h"

namespace zor::model::test {
namespace {

class AgainstOpenCascade : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    projection_state() = ProjectionState{};
    set_global_tolerance(1e-5);
  }
  void TearDown() override {
    set_global_tolerance(0.05);
    ModelTest::TearDown();
  }
};

double wave(double x, double y) { return 3 * std::sin(x / 6) * std::cos(y / 8) + 0.05 * x; }

gp_Pnt pnt(Point3d p) { return gp_Pnt(p.x, p.y, p.z); }

TEST_F(AgainstOpenCascade, FeetOnABicubicSurface) {
  Obj3D* e = make_bezier_sheet(4, 3, 40, 30, wave);
  const SurfaceData* s = SurfaceOf(e);
  const Handle(Geom_BSplineSurface) ref = occt_surface(s);
  GeomAPI_ProjectPointOnSurf occt;
  occt.Init(ref, 0, 4, 0, 3);
  plat::CrtRandom random(7);
  auto draw = [&](double lo, double hi) { return lo + (hi - lo) * random.next() / plat::CrtRandom::kMax; };
  for (int i = 0; i < 60; ++i) {
    // Within 2 of the surface and away from its edges, where every foot is
    // a true foot of the normal.
    const double x = draw(4, 36), y = draw(4, 26);
    const Point3d p{x, y, wave(x, y) + draw(-2, 2)};
    SCOPED_TRACE(testing::Message() << p.x << " " << p.y << " " << p.z);
    double u = 0, v = 0;
    ASSERT_EQ(ProjectPointToSurface(s, &p.x, &u, &v, kStartNearest), kProjFound);
    occt.Perform(pnt(p));
    ASSERT_TRUE(occt.IsDone());
    ASSERT_GT(occt.NbPoints(), 0);
    Point3d q;
    GeomQuery(s, u, v, &q.x, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NEAR(dist(q, p), occt.LowerDistance(), 1e-6);
    double ou = 0, ov = 0;
    occt.LowerDistanceParameters(ou, ov);
    EXPECT_NEAR(u, ou, 1e-5);
    EXPECT_NEAR(v, ov, 1e-5);
  }
}

// The sphere of radius r about the origin as a rational biquadratic
// surface: u around the z axis, v from the south pole (v = 0) to the north
// pole (v = 1), both poles degenerate edges of the parameter square.
Obj3D* make_sphere(double r) {
  const double h = std::sqrt(0.5);
  const double ring[9][3] = {{1, 0, 1}, {1, 1, h}, {0, 1, 1}, {-1, 1, h}, {-1, 0, 1},
                             {-1, -1, h}, {0, -1, 1}, {1, -1, h}, {1, 0, 1}};          // x, y, weight
  const double meridian[5][3] = {{0, -1, 1}, {1, -1, h}, {1, 0, 1}, {1, 1, h}, {0, 1, 1}};  // radius, z, weight
  std::vector<double> points, weights;
  for (const auto& c : ring)
    for (const auto& m : meridian) {
      points.insert(points.end(), {r * m[0] * c[0], r * m[0] * c[1], r * m[1]});
      weights.push_back(c[2] * m[2]);
    }
  const double uk[] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4}, vk[] = {0, 0, 0, 1, 1, 2, 2, 2};
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfSpline;
  s->u_range = s->v_range = 1;
  s->h.spline.surface = make_spline_surface(points.data(), weights.data(), uk, 2, 9, vk, 2, 5);
  s->h.spline.u_interval[0] = 0, s->h.spline.u_interval[1] = 4;
  s->h.spline.v_interval[0] = 0, s->h.spline.v_interval[1] = 2;
  return e;
}

TEST_F(AgainstOpenCascade, FeetNearThePolesOfASphere) {
  constexpr double kR = 5, kPi = 3.141592653589793;
  const SurfaceData* s = SurfaceOf(make_sphere(kR));
  GeomAPI_ProjectPointOnSurf occt;
  occt.Init(new Geom_SphericalSurface(gp_Ax3(), kR), 0, 2 * kPi, -kPi / 2, kPi / 2);
  // At the system's usual tolerance and at a fine one; every point within
  // 10 degrees of either pole, inside and outside the sphere, on the axis
  // itself too.
  for (double tol : {0.05, 1e-5}) {
    set_global_tolerance(tol);
    int points = 0;
    for (double pole : {1.0, -1.0})
      for (double from_pole : {0.0, 0.01, 0.3, 1.0, 2.5, 4.0, 6.75, 8.0, 10.0})
        for (double around : {0.0, 17.0, 95.0, 181.0, 270.0, 333.0})
          for (double rho : {0.3 * kR, 0.9 * kR, 1.02 * kR, 1.6 * kR}) {
            const double a = from_pole * kPi / 180, b = around * kPi / 180;
            const Point3d p{rho * std::sin(a) * std::cos(b), rho * std::sin(a) * std::sin(b), pole * rho * std::cos(a)};
            SCOPED_TRACE(testing::Message() << "tol " << tol << " at " << p.x << " " << p.y << " " << p.z);
            double u = 0, v = 0;
            ASSERT_EQ(ProjectPointToSurface(s, &p.x, &u, &v, kStartNearest), kProjFound);
            occt.Perform(pnt(p));
            ASSERT_GT(occt.NbPoints(), 0);
            Point3d q;
            GeomQuery(s, u, v, &q.x, nullptr, nullptr, nullptr, nullptr, nullptr);
            EXPECT_NEAR(dist(q, p), occt.LowerDistance(), 1e-6);
            EXPECT_NEAR(dist(q, p), std::fabs(rho - kR), 1e-6);
            ++points;
          }
    EXPECT_EQ(points, 432);
  }
}

TEST_F(AgainstOpenCascade, NearestPointsOnASpline) {
  CurveRecord* c = spline_record({{0, 0, 0}, {2, 3, 1}, {5, 4, -1}, {7, 1, 0}, {9, -2, 1}, {12, 0, 3}, {13, 4, 2},
                                  {12, 7, 0}, {9, 9, -2}, {6, 8, 0}});
  const Handle(Geom_BSplineCurve) ref = occt_curve(c);
  plat::CrtRandom random(3);
  auto draw = [&](double lo, double hi) { return lo + (hi - lo) * random.next() / plat::CrtRandom::kMax; };
  for (int i = 0; i < 60; ++i) {
    const Point3d p{draw(-2, 15), draw(-3, 10), draw(-3, 4)};
    SCOPED_TRACE(testing::Message() << p.x << " " << p.y << " " << p.z);
    double d2 = 0, t = 0;
    NearestPointOnSpline(&p.x, c, 0, 3, &d2, &t);
    GeomAPI_ProjectPointOnCurve occt(pnt(p), ref);
    // OpenCASCADE gives the interior feet; an end of the curve may be nearer.
    double best = std::min(dist(p, Point3d{0, 0, 0}), dist(p, Point3d{6, 8, 0}));
    if (occt.NbPoints() > 0) best = std::min(best, occt.LowerDistance());
    EXPECT_NEAR(std::sqrt(d2), best, 1e-9);
  }
}

TEST_F(AgainstOpenCascade, ClosestApproachOfTwoSplines) {
  const struct {
    std::vector<Point3d> a, b;
  } cases[] = {
      // Crossing in a plane twice, and disjoint curves in space.
      {{{0, 0, 0}, {3, 4, 0}, {6, -4, 0}, {9, 0, 0}, {12, 4, 0}, {15, 2, 0}, {18, 0, 0}},
       {{0, 1, 0}, {5, 1, 0}, {10, -1, 0}, {18, 0.5, 0}}},
      {{{0, 0, 0}, {3, 4, 1}, {6, -4, 2}, {9, 0, 1}},
       {{1, 5, 4}, {4, 1, 3}, {6, 0, 3.5}, {9, 6, 5}, {12, 7, 3}, {13, 2, 2}, {12, -2, 4}}},
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{1, -1, 1}, {1.5, 0, 1}, {2, 1, 1}, {2.5, 2, 1}}},
  };
  for (const auto& k : cases) {
    CurveRecord* a = spline_record(k.a);
    CurveRecord* b = spline_record(k.b);
    double d = 0, ta = 0, tb = 0;
    ASSERT_EQ(IntersectCurves(a, 0, span_count(a), b, 0, span_count(b), &d, &ta, &tb), 1);
    GeomAPI_ExtremaCurveCurve occt(occt_curve(a), occt_curve(b));
    ASSERT_GT(occt.NbExtrema(), 0);
    double ref = occt.LowerDistance();
    // A hit stops at the hit distance (1e-5 at this tolerance).
    if (ref < 1e-5)
      EXPECT_LT(d, 1e-5);
    else
      EXPECT_NEAR(d, ref, 1e-7);
    Point3d p, q;
    curve_eval(a, ta, &p.x);
    curve_eval(b, tb, &q.x);
    EXPECT_NEAR(dist(p, q), d, 1e-12);
  }
}

TEST_F(AgainstOpenCascade, LengthsAndParametersAtALength) {
  // The ten-point rule per span: close to exact on gently bent spans, to a
  // few parts in 1e5 where the speed along a span changes sharply.
  const struct {
    std::vector<Point3d> points;
    double length_share, param;
  } cases[] = {
      {{{0, 0, 0}, {2, 1, 0}, {4, 1.5, 0.5}, {6, 1.5, 1}, {8, 1.5, 1.5}, {10, 1, 1.5}, {12, 0, 1}}, 1e-9, 1e-6},  // the secant stops within 1e-6 of the length
      {{{0, 0, 0}, {2, 3, 1}, {5, 4, -1}, {7, 1, 0}, {9, -2, 1}, {12, 0, 3}, {13, 4, 2}}, 2e-5, 5e-5},
  };
  for (const auto& k : cases) {
    Obj3D* e = make_spline(k.points);
    const CurveRecord* c = CurveOf(e);
    GeomAdaptor_Curve adaptor(occt_curve(c));
    const double total = GCPnts_AbscissaPoint::Length(adaptor, 1e-12);
    EXPECT_NEAR(CurveLength(e), total, k.length_share * total);
    for (double f : {0.1, 0.37, 0.5, 0.81, 0.99}) {
      const GCPnts_AbscissaPoint at(1e-12, adaptor, f * total, 0.0);
      ASSERT_TRUE(at.IsDone());
      EXPECT_NEAR(CurveParamAtLength(f * total, c), at.Parameter(), k.param) << f;
    }
  }
}

}  // namespace
}  // namespace zor::model::test
