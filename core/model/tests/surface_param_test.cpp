// Surface parameter helpers: clamped evaluation, the trimmed-region test,
// the foot of a point and the iso-line search behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_param.h"
#include "projection_fixture.h"

namespace zor::model::test {
namespace {

// Each test starts with a global tolerance of 0.05, which the trimmed-region test later expects to
// find unchanged.
class SurfaceParams : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    set_global_tolerance(0.05);
  }
};

TEST_F(SurfaceParams, SignsRotationsAndCurvePoints) {
  EXPECT_EQ(dsign(2.5), 1.0);
  // No tolerance is applied: the tiniest negative value still counts as negative, and both zeros
  // give 0.
  EXPECT_EQ(dsign(-1e-300), -1.0);
  EXPECT_EQ(dsign(0.0), 0.0);
  EXPECT_EQ(dsign(-0.0), 0.0);
  // A positive angle turns from x towards y, so (1, 2) becomes (-2, 1) and z is kept.
  const Point3d r = RotatePointZ({1, 2, 3}, M_PI / 2);
  EXPECT_NEAR(r.x, -2, 1e-15);
  EXPECT_NEAR(r.y, 1, 1e-15);
  EXPECT_EQ(r.z, 3);
  const CurvePointRecord c = MakeCurvePointRecordD2(0.5, spline_record({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}));
  EXPECT_EQ(c.t, 0.5);
  EXPECT_DOUBLE_EQ(c.P[0], 1.5);
  // At t = 0.5 the two middle points weigh 3/8 each, so y = 0.75. Both second differences in y are
  // -1, and 6 * -1 gives the second derivative -6.
  EXPECT_DOUBLE_EQ(c.P[1], 0.75);
  EXPECT_DOUBLE_EQ(c.D1[0], 3);
  EXPECT_DOUBLE_EQ(c.D2[1], -6);
}

TEST_F(SurfaceParams, EvaluationClampsTheParameters) {
  Obj3D* e = make_bezier_sheet(2, 3, 10, 15, [](double x, double y) { return x * y / 20; });
  const SurfaceData* s = SurfaceOf(e);
  SurfacePointRecord r{};
  r.u = -1, r.v = 4;
  // The arguments 2 and 3 are the upper limits: u = -1 is evaluated at 0 and v = 4 at 3.
  EvalSurfaceClamped(-1, 4, s, 2, 3, &r);
  const SurfacePoint q = query(s, 0, 3);
  EXPECT_EQ(r.u, -1) << "the parameters stay as the caller set them";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.S[i], q.P[i]);
    EXPECT_EQ(r.Suv[i], q.Suv[i]);
    EXPECT_EQ(r.Svv[i], q.Svv[i]);
  }
  SurfacePointRecord p{};
  EvalSurfacePositiveU(-0.5, 1.5, s, &p);
  EXPECT_EQ(p.S[1], query(s, 0, 1.5).P[1]);
}

TEST_F(SurfaceParams, InsideTheTrimmedSurface) {
  Obj3D* e = make_flat_sheet(2, 2, 10, 10);
  const SurfaceData* s = SurfaceOf(e);
  // Without loops the range itself is the region. Its upper edges belong to it, but a parameter
  // outside by only 1e-12 is already out, with no snapping.
  const struct {
    double u, v;
    int inside;
  } cases[] = {{-1e-12, 1, 0}, {2, 1, 1}, {1, 2, 1}, {2 + 1e-12, 1, 0}, {1, 1, 1}};
  for (const auto& c : cases) EXPECT_EQ(IsInsideTrimmedSurface(c.u, c.v, s), c.inside) << c.u << "," << c.v;
  add_loop(e, uv_square(0.1, 1.9, true));
  // The inner square acts as a hole: (1, 1) falls into it, while (0.3, 1) lies between the two
  // loops.
  add_loop(e, uv_square(0.6, 1.4, false));
  EXPECT_EQ(IsInsideTrimmedSurface(1, 1, s), 0);
  EXPECT_EQ(IsInsideTrimmedSurface(0.3, 1, s), 1);
  EXPECT_EQ(global_tolerance(), 0.05);
}

TEST_F(SurfaceParams, TheFootOfAPoint) {
  Obj3D* e = make_bezier_sheet(2, 2, 20, 20, [](double x, double y) { return std::sin(x / 5) + y / 10; });
  const SurfaceData* s = SurfaceOf(e);
  const Point3d p{7, 12, 4};
  for (short restart : {0, 1}) {
    double u = 1, v = 1;
    EXPECT_EQ(NearestSurfaceParam(s, &p.x, &u, &v, restart), 0);
    SurfacePointRecord r{};
    EvalSurfaceClamped(u, v, s, 2, 2, &r);
    // At a foot the vector to the point is perpendicular to both tangents. Dividing by the tangent
    // length keeps the tolerance independent of the parametrization.
    EXPECT_NEAR(DistDerivU(&r, &p.x) / std::hypot(r.Su[0], r.Su[1], r.Su[2]), 0, 1e-4);
    EXPECT_NEAR(DistDerivV(&r, &p.x) / std::hypot(r.Sv[0], r.Sv[1], r.Sv[2]), 0, 1e-4);
  }
  // Beside the sheet no projection finds a foot: the patch boundaries do.
  const Point3d q{30, 5, 0};
  double u = 0, v = 0;
  EXPECT_EQ(NearestSurfaceParam(s, &q.x, &u, &v, 1), 0);
  // x = 30 is beyond the sheet's edge at x = 20, so the nearest point is on the boundary u = 2.
  EXPECT_NEAR(u, 2, 1e-9);
  SurfacePointRecord r{};
  double nearest = 1e300;
  // A brute-force scan of that edge gives the reference. Its step is 1e-3 in y, so at a distance
  // of about 10 its error is near 1e-8, far below the tolerance.
  for (double w = 0; w <= 2; w += 1e-4) {
    EvalSurfaceClamped(2, w, s, 2, 2, &r);
    nearest = std::min(nearest, std::hypot(r.S[0] - q.x, r.S[1] - q.y, r.S[2] - q.z));
  }
  EvalSurfaceClamped(u, v, s, 2, 2, &r);
  EXPECT_NEAR(std::hypot(r.S[0] - q.x, r.S[1] - q.y, r.S[2] - q.z), nearest, 1e-6);
}

TEST_F(SurfaceParams, NearestPointsOnIsoLines) {
  Obj3D* e = make_flat_sheet(2, 2, 10, 10);
  const SurfaceData* s = SurfaceOf(e);
  const Point3d p{3, 7.5, 2};
  // One unit of parameter is 5 in length here: y = 7.5 gives v = 1.5 and x = 3 gives u = 0.6. The
  // height of the point does not move the foot.
  EXPECT_NEAR(NearestVOnIsoU(s, &p.x, 1), 1.5, 1e-4);
  EXPECT_NEAR(NearestUOnIsoV(s, &p.x, 0), 0.6, 1e-4);
  const Point3d before{-3, 0, 0}, beyond{13, 0, 0};
  EXPECT_EQ(NearestUOnIsoV(s, &before.x, 1), 0) << "the range start";
  EXPECT_EQ(NearestUOnIsoV(s, &beyond.x, 1), 2) << "the range end";
  double u = 0, v = 0;
  EXPECT_EQ(NearestOnIsoLines(s, &p.x, &u, &v), 0);
  EXPECT_DOUBLE_EQ(u, 1) << "the line u = 1 (distance 2 in x) beats v = 1 and v = 2 (2.5 in y)";
  EXPECT_NEAR(v, 1.5, 1e-4);
  // With the step 0.25 the feet below lie on scan samples, exactly: from
  // (2.5, 2.5) the lines u = 0, u = 1, v = 0 and v = 1 are all 2.5 away,
  // and the line visited last (constant v after constant u) keeps it.
  param_set_double("Sys/Main/Accuracy1", 0.25);
  EXPECT_EQ(ParamStep(), 0.25);
  const Point3d tie{2.5, 2.5, 0};
  EXPECT_EQ(NearestOnIsoLines(s, &tie.x, &u, &v), 0);
  // u = 0.5 is two scan steps and corresponds to x = 2.5; v = 1 shows that the last of the equally
  // distant lines was kept.
  EXPECT_DOUBLE_EQ(u, 0.5);
  EXPECT_DOUBLE_EQ(v, 1);
  param_set_double("Sys/Main/Accuracy1", -1);
  EXPECT_EQ(ParamStep(), 0.1) << "a value outside the dialog's range";
}

}  // namespace
}  // namespace zor::model::test
