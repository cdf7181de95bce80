// Spline entities fitted by polylines and splines, and spline records
// converted to Bezier composites and back.
#include "platform/fault_injection.h"
#include "kernel/uicurfit.h"

#include <gtest/gtest.h>

#include "bezier_fixture.h"
#include "fit_fixture.h"
#include "kernel/gizorcrv.h"
#include "report_capture.h"
#include "shell/command_thread.h"
#include "spline_entity_fixture.h"
#include "vector_expect.h"

using kernel_test::entity_points;
using kernel_test::make_spline;
using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

// Draining the captured reports before each test lets it compare take_checks() with an exact list,
// untouched by reports from setup or an earlier test.
class SplineFitTest : public zor::model::test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    take_checks();
  }
};

// Evenly spaced control points make the cubic linear in its parameter, x = 3t, so sampled points
// can be predicted exactly.
const std::vector<Vector3> kStraightSpan = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};

TEST_F(SplineFitTest, AStraightSpanBecomesAFivePointPolyline) {
  Obj3D* s = make_spline(kStraightSpan);
  Obj3D* p = giFitSplineWithPolyline(s, 0.01);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->type & kTypeBits, kTypePolyline);
  auto pts = entity_points(p);
  ASSERT_EQ(pts.size(), 5u);
  // Five points at t = i / 4 on x = 3t lie 0.75 apart: 0, 0.75, 1.5, 2.25 and 3.
  for (int i = 0; i < 5; ++i) kernel_test::expect_point(pts[i], 0.75 * i, 0, 0);
  EXPECT_EQ(p->ext_max[0], 3.0);
  EXPECT_EQ(take_checks(), Texts{});
}

TEST_F(SplineFitTest, AFourPointRecordRoundTripsThroughTheComposite) {
  std::vector<Vector3> pts = {{0, 0, 0}, {1, 2, 0}, {2, 2, 1}, {3, 0, 1}};
  Obj3D* s = make_spline(pts);
  std::vector<Vector3> read = giSplinePoints(s);
  giCompBez c(read.data(), static_cast<int>(read.size()));
  EXPECT_EQ(c.num_segs(), 1);
  EXPECT_EQ(c.u_end(), 1.0);
  Obj3D* back = giMakeSplineEntity(&c);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->type & kTypeBits, kTypeSpline);
  auto got = entity_points(back);
  ASSERT_EQ(got.size(), 4u);
  // A tolerance of 0.0 demands that the control points come back bit for bit, so the conversion
  // may copy them but not recompute them.
  for (int i = 0; i < 4; ++i) kernel_test::expect_point(got[i], pts[i].x(), pts[i].y(), pts[i].z(), 0.0);
  // A composite with no segment appended has nothing to convert: the result is null and the
  // refusal is reported.
  giCompBez empty(1);
  EXPECT_EQ(giMakeSplineEntity(&empty), nullptr);
  EXPECT_EQ(take_checks(), Texts{"Empty bezier"});
}

TEST_F(SplineFitTest, EntitiesThatAreNoSplinesAreRefused) {
  EXPECT_EQ(giFitSplineWithPolyline(nullptr, 0.01), nullptr);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | zero ptr"});
  Obj3D* line = zor::model::test::make_polyline({{0, 0, 0}, {1, 0, 0}});
  EXPECT_EQ(giFitSplineWithSpline(line, 0.01), nullptr);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | not a spline"});
}

TEST_F(SplineFitTest, ASplineRefitWithinTheToleranceHasFewerSpans) {
  // Six spans of one cubic, split at its thirds of thirds: one span fits.
  giCompBez whole(1);
  whole.append(kernel_test::make_bez(Vector3(0, 0, 0), Vector3(1, 3, 0), Vector3(2, -3, 0), Vector3(3, 0, 0)));
  // The cuts add joints but leave the shape alone, so the refit has redundant spans to drop.
  for (double t : {0.5, 0.25, 0.125}) whole.split(t * whole.u_end());
  Obj3D* s = giMakeSplineEntity(&whole);
  ASSERT_NE(s, nullptr);
  Obj3D* f = giFitSplineWithSpline(s, 0.01);
  ASSERT_NE(f, nullptr);
  int count = CurveOf(f)->count;
  EXPECT_LT(count, CurveOf(s)->count);
  // Cubic spans share their end points, so a valid count is 3 * spans + 1: 4 for one span, 7 for
  // two.
  EXPECT_EQ(count % 3, 1);
  EXPECT_EQ(take_checks(), Texts{});
}

TEST_F(SplineFitTest, EscGivesNoSplineRatherThanATruncatedOne) {
  giCompBez c(1);
  kernel_test::random_smooth_curve(c, 5, 6);
  Obj3D* s = giMakeSplineEntity(&c);
  // The Esc state is set before the fit starts and put back right after it, so later code does not
  // see a pending abort. The abort gives null without a report, unlike a refused argument.
  SetRetStat(kInputEsc);
  Obj3D* f = giFitSplineWithSpline(s, 0.001);
  SetRetStat(kInputEnd);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(take_checks(), Texts{});
}

TEST_F(SplineFitTest, SplinesWithTangentsAreCheckedEntryByEntry) {
  std::vector<Vector3> a, b, ta;
  for (int i = 0; i < 7; ++i) {
    a.emplace_back(i, 0.1 * i * i, 0);
    b.emplace_back(i, 0, 0.05 * i * i);
    // The tangents are the true derivatives at parameter i: 0.1 i * i gives 0.2 i here, and 0.05 i
    // * i gives 0.1 i for the second curve.
    ta.emplace_back(1, 0.2 * i, 0);
  }
  Obj3D* ea = make_spline(a);
  Obj3D* eb = make_spline(b);
  std::vector<Vector3> tb;
  for (int i = 0; i < 7; ++i) tb.emplace_back(1, 0, 0.1 * i);
  Obj3D* splines[] = {ea, eb};
  const Vector3* tans[] = {ta.data(), tb.data()};
  Obj3D* results[2] = {nullptr, nullptr};
  giFitSplinesWithTangents(splines, tans, 2, 0.001, results);
  ASSERT_NE(results[0], nullptr);
  ASSERT_NE(results[1], nullptr);
  // Both results must have the same number of points although the curves bend in different planes.
  EXPECT_EQ(CurveOf(results[0])->count, CurveOf(results[1])->count);
  EXPECT_EQ(take_checks(), Texts{});

  // Each case spoils only the second entry and names the one report expected for it.
  struct Case {
    Obj3D* second;
    const Vector3* second_tangents;
    Texts reports;
  } cases[] = {
      {nullptr, tb.data(), {"invalid argument | not a spline"}},
      {eb, nullptr, {"invalid argument | zero ptr"}},
      {make_spline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}), tb.data(),
       {"invalid argument | different point counts"}},
  };
  for (const Case& k : cases) {
    Obj3D* sp[] = {ea, k.second};
    const Vector3* tn[] = {ta.data(), k.second_tangents};
    // The results start out non-null, so the checks below prove that a refusal clears every slot,
    // including that of the valid first spline.
    Obj3D* res[2] = {ea, ea};
    giFitSplinesWithTangents(sp, tn, 2, 0.001, res);
    EXPECT_EQ(res[0], nullptr);
    EXPECT_EQ(res[1], nullptr);
    EXPECT_EQ(take_checks(), k.reports);
  }
  // One span has only 4 points, one short of the minimum for a fit with tangents.
  Obj3D* four[] = {make_spline(kStraightSpan)};
  const Vector3* one[] = {ta.data()};
  Obj3D* res[1];
  giFitSplinesWithTangents(four, one, 1, 0.001, res);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | at least 5 points are required"});
}

TEST_F(SplineFitTest, OutOfMemoryGivesNoEntity) {
  Obj3D* s = make_spline(kStraightSpan);
  plat::fault::fail_after(plat::fault::Point::allocation, 0, plat::fault::Repeat::always);
  EXPECT_EQ(giFitSplineWithPolyline(s, 0.01), nullptr);
  plat::fault::stop(plat::fault::Point::allocation);
  // The count proves that an allocation really was refused, so the null above does not come from
  // some other early exit.
  EXPECT_GE(plat::fault::injected(plat::fault::Point::allocation), 1);
}

}  // namespace
