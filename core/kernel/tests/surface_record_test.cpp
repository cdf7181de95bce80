// The kernel's operations on model surface records: the local Newton
// projection of a point and the sideways step between UV passes. The
// records are the model's, reached through the calls the model and
// modelling layers register.
#include <gtest/gtest.h>

#include <cmath>

#include "../../model/tests/projection_fixture.h"
#include "kernel/point_projection_uv.h"
#include "kernel/step_uv.h"
#include "model/point_projection.h"
#include "report_capture.h"

namespace {

using namespace zor::model::test;
using kernel_test::take_checks;
using kernel_test::Texts;

constexpr double kEps = 1.1920928955078125e-07;

class SurfaceRecords : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    take_checks();
    SetProjectionFallbackRequest(0);
    SetUVPassStep(0);
  }
};

Point3d at(const SurfaceData* s, double u, double v) {
  Point3d q;
  GeomQuery(s, u, v, &q.x, nullptr, nullptr, nullptr, nullptr, nullptr);
  return q;
}

TEST_F(SurfaceRecords, ProjectionOntoAPlane) {
  Obj3D* e = make_flat_sheet(3, 2, 30, 20);
  const SurfaceData* s = SurfaceOf(e);
  // 2.0 above: the foot, but 0 because the point ends farther than 1.0.
  const Point3d p{12, 7, 2};
  double u = -1, v = -1;
  EXPECT_EQ(ProjectPointToSurfaceUV(s, &p.x, 0.5, 0.5, &u, &v), 0);
  EXPECT_NEAR(u, 1.2, 1e-6);
  EXPECT_NEAR(v, 0.7, 1e-6);
  // 0.5 above: 1 once the search stops making progress.
  const Point3d q{12, 7, 0.5};
  EXPECT_EQ(ProjectPointToSurfaceUV(s, &q.x, 2.5, 1.5, &u, &v), 1);
  EXPECT_NEAR(u, 1.2, 1e-6);
  // On the surface at the start: no step, stopped in the first iteration.
  const Point3d r = at(s, 2.25, 0.5);
  EXPECT_EQ(ProjectPointToSurfaceUV(s, &r.x, 2.25, 0.5, &u, &v), 1);
  EXPECT_EQ(u, 2.25);
  EXPECT_EQ(v, 0.5);
  EXPECT_EQ(take_checks(), Texts{});
}

TEST_F(SurfaceRecords, ProjectionOntoACurvedSurface) {
  Obj3D* e = make_bezier_sheet(3, 3, 30, 30, [](double x, double y) { return 3 * std::sin(x / 9) * std::cos(y / 11); });
  const SurfaceData* s = SurfaceOf(e);
  const Point3d p{14, 9, 0.8};
  double u = 0, v = 0;
  ProjectPointToSurfaceUV(s, &p.x, 1.3, 1.0, &u, &v);
  double eu = 1.3, ev = 1.0;
  ASSERT_EQ(ProjectPointToSurfaceEx(s, &p.x, &eu, &ev, 0, 0), 0);
  EXPECT_NEAR(u, eu, 1e-5);
  EXPECT_NEAR(v, ev, 1e-5);
}

TEST_F(SurfaceRecords, AStepIsCutJustPastTheSpanBorder) {
  Obj3D* e = make_flat_sheet(3, 3, 30, 30);
  const SurfaceData* s = SurfaceOf(e);
  const struct {
    double u, v, du, dv, cut_du, cut_dv;
  } cases[] = {
      {1.5, 0.5, 1, 0, 0.5 + kEps, 0},
      {1.5, 0.5, 1, 0.2, 0.5 + kEps, 0.2 * (0.5 + kEps)},   // the other component by the same ratio
      {1.5, 1.5, -1, 0.25, -(0.5 + kEps), 0.25 * (0.5 + kEps)},
      {2.8, 0.5, 0.5, 0, 0.2, 0},                            // the range end, not past it
      {1.5, 0.5, 0.25, 0, 0.25, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.u + c.du);
    double du = c.du, dv = c.dv;
    ProjClampStep(s, c.u, c.v, &du, &dv);
    EXPECT_NEAR(du, c.cut_du, 1e-15);
    EXPECT_NEAR(dv, c.cut_dv, 1e-15);
  }
  EXPECT_EQ(take_checks(), Texts{});
}

TEST_F(SurfaceRecords, TriesAndGradientSteps) {
  Obj3D* e = make_flat_sheet(1, 1, 10, 10);
  const SurfaceData* s = SurfaceOf(e);
  const Point3d p{4, 5, 1};
  double u = 0.2, v = 0.5, d = std::hypot(2, 1);
  // A step too long (to x = 8.4) is halved until it brings the point
  // closer (x = 5.2).
  ProjTryStep(s, &p.x, &u, &v, &d, 0.64, 0);
  EXPECT_DOUBLE_EQ(u, 0.52);
  EXPECT_NEAR(d, std::hypot(1.2, 1), 1e-12);
  double du = 0, dv = 0;
  EXPECT_EQ(ProjGradientStep(s, &p.x, u, v, &du, &dv), 1);
  EXPECT_NEAR(du, -0.12, 1e-12);
  EXPECT_NEAR(dv, 0, 1e-12);
  EXPECT_EQ(take_checks(), Texts{});
  ProjTryStep(s, &p.x, &u, &v, &d, 2, 0);
  EXPECT_EQ(take_checks(), Texts{"invalid u"});
}

TEST_F(SurfaceRecords, TheGlobalEngineHelpsOnceAfterTheRequest) {
  // Hills at x = 0 and 20: from the start at x = 0 the local search slides
  // into the nearer dip of the distance (about x = 5) and stalls there;
  // the nearest foot lies on the slope of the second hill.
  Obj3D* e = make_bezier_sheet(4, 1, 40, 10, [](double x, double) { return 3 * std::cos(2 * M_PI * x / 20); });
  const SurfaceData* s = SurfaceOf(e);
  const Point3d p{12, 5, 10};
  double u = 0, v = 0;
  ProjectPointToSurfaceUV(s, &p.x, 0, 0.5, &u, &v);
  const double alone = dist(at(s, u, v), p);
  SetProjectionFallbackRequest(1);
  ProjectPointToSurfaceUV(s, &p.x, 0, 0.5, &u, &v);
  EXPECT_EQ(ProjectionFallbackRequest(), 0) << "cleared by the call";
  const double helped = dist(at(s, u, v), p);
  EXPECT_LT(helped, alone - 1);
  double eu = 0, ev = 0.5;
  ASSERT_EQ(ProjectPointToSurfaceEx(s, &p.x, &eu, &ev, 1, 0), 0);
  EXPECT_NEAR(helped, dist(at(s, eu, ev), p), 1e-6);
  // The request is spent: the next call stalls alone again.
  ProjectPointToSurfaceUV(s, &p.x, 0, 0.5, &u, &v);
  EXPECT_NEAR(dist(at(s, u, v), p), alone, 1e-9);
}

// The plane (ku u, kv v, 0) of one patch.
Obj3D* scaled_plane(double ku, double kv) {
  return make_bezier_sheet(1, 1, ku, kv, [](double, double) { return 0.0; });
}

TEST_F(SurfaceRecords, SidewaysStepOnAPlane) {
  const double ku = 8, kv = 10, h = 2;
  Obj3D* e = scaled_plane(ku, kv);
  const SurfaceData* s = SurfaceOf(e);
  SetUVPassStep(h);
  double out[20];
  ASSERT_EQ(StepUV(s, 0.1, 0.3, 0.9, 0.3, out, 20), 0);
  for (double x : out) EXPECT_NEAR(x, h / kv, 1e-12);
  // Along v the sideways direction is -u: from u = 0.6 a step of h / ku.
  ASSERT_EQ(StepUV(s, 0.6, 0.1, 0.6, 0.9, out, 2), 0);
  EXPECT_NEAR(out[0], h / ku, 1e-12);
  // From the left edge the sideways point leaves at once: 0.
  ASSERT_EQ(StepUV(s, 0.0, 0.1, 0.0, 0.9, out, 2), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(take_checks(), Texts{});
}

TEST_F(SurfaceRecords, SidewaysStepRefusals) {
  Obj3D* e = scaled_plane(8, 10);
  const SurfaceData* s = SurfaceOf(e);
  double out[2] = {-1, -1};
  SetUVPassStep(2);
  EXPECT_EQ(StepUV(s, 0.3, 0.3, 0.3, 0.3, out, 2), 1);
  EXPECT_EQ(StepUV(s, 0.1, 0.3, 0.9, 0.3, out, 1), 2);
  SetUVPassStep(0);
  EXPECT_EQ(StepUV(s, 0.1, 0.3, 0.9, 0.3, out, 2), 3) << "a pass step of 0 brackets nothing";
  EXPECT_EQ(out[0], -1);
  EXPECT_EQ(StepAcrossUV(s, 0.5, 0.5, 1, 0), 0);
  EXPECT_EQ(take_checks(), Texts{"defect"});
}

TEST_F(SurfaceRecords, TheResidualTakesTheTwoLegsWhereTheSurfaceFolds) {
  // A roof folded along x = 5: from x = 4 to x = 6 the chord is 2, the two
  // legs through the ridge each sqrt(1 + 25).
  Obj3D* e = make_bezier_sheet(2, 1, 10, 10, [](double x, double) { return 5 - 5 * std::fabs(x - 5); });
  const SurfaceData* s = SurfaceOf(e);
  SetUVPassStep(1);
  const StepAcrossContext c{s, 0.8, 0.5, 0, -1};
  double f = 0, df = 0;
  StepAcrossResidual(0.4, &c, &f, &df);
  const Point3d a = at(s, 0.8, 0.5), m = at(s, 1.0, 0.5), b = at(s, 1.2, 0.5);
  EXPECT_NEAR(f, dist(a, m) + dist(m, b) - 1, 1e-12);
  EXPECT_GT(dist(a, m) + dist(m, b), 2 * dist(a, b));
}

}  // namespace
