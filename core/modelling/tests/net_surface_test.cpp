// Bezier surfaces through curve nets: crossings, list checks, the working
// tolerance, progress, the y-curves laid across the x-curves, and the
// caller's curves left alone when the net fails.
#include "modelling/net_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/xform3.h"
#include "model/curve_eval.h"
#include "model/eval_services.h"
#include "modelling/net_surface_command.h"
#include "report_capture.h"
#include "spline_entity_fixture.h"

using kernel_test::make_spline;
using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

class NetSurface : public zor::model::test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    zor::model::set_global_tolerance(0.05);
    zor::modelling::set_net_progress([this](int p) {
      percents.push_back(p);
      tolerances.push_back(zor::model::global_tolerance());
    });
    take_checks();
  }
  void TearDown() override {
    zor::modelling::set_net_progress(nullptr);
    zor::model::set_esc_probe(nullptr);
    for (EntListNode** l : {&xs, &ys}) EntList_Free(l);
    ModelTest::TearDown();
  }
  // A straight spline of `spans` spans from a to b.
  static Obj3D* line(const Vector3& a, const Vector3& b, int spans = 1) {
    std::vector<Vector3> pts;
    for (int i = 0; i <= 3 * spans; ++i) pts.push_back(a + scale3(i / (3.0 * spans), b - a));
    return make_spline(pts);
  }
  static void append(EntListNode** l, Obj3D* e) { ASSERT_EQ(EntList_Append(l, e), 1); }
  static std::vector<Point3d> points_of(Obj3D* e) {
    const CurveRecord* r = CurveOf(e);
    return std::vector<Point3d>(r->points, r->points + r->count);
  }
  static bool same(const std::vector<Point3d>& a, const std::vector<Point3d>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
    return true;
  }

  EntListNode* xs = nullptr;
  EntListNode* ys = nullptr;
  std::vector<int> percents;
  std::vector<double> tolerances;
};

TEST_F(NetSurface, TwoByTwoSingleSegmentsGiveOnePatchWithTheCurvesOnItsBoundary) {
  Obj3D* x0 = make_spline({{0, 0, 0}, {1, 0, 0.5}, {2, 0, 0.5}, {3, 0, 0}});
  Obj3D* x1 = make_spline({{0, 3, 0}, {1, 3, 0.5}, {2, 3, 0.5}, {3, 3, 0}});
  append(&xs, x0);
  append(&xs, x1);
  append(&ys, line({0, 0, 0}, {0, 3, 0}));
  append(&ys, line({3, 0, 0}, {3, 3, 0}));
  int nu = 0, nv = 0;
  double* p = nullptr;
  ASSERT_EQ(giSurfaceFromCurveNet(xs, ys, &nu, &nv, &p), 1);
  EXPECT_EQ(nu, 4);
  EXPECT_EQ(nv, 4);
  auto at = [&](int a, int b) { return Vector3(p + 3 * (a * nv + b)); };
  // Point (a, b): a along the x-curves, b along the y-curves.
  EXPECT_LT((at(0, 0) - Vector3(0, 0, 0)).length(), 1e-9);
  EXPECT_LT((at(3, 0) - Vector3(3, 0, 0)).length(), 1e-9);
  EXPECT_LT((at(0, 3) - Vector3(0, 3, 0)).length(), 1e-9);
  EXPECT_LT((at(3, 3) - Vector3(3, 3, 0)).length(), 1e-9);
  for (int b = 0; b < 4; ++b) EXPECT_LT((at(0, b) - Vector3(0, b, 0)).length(), 1e-9);
  EXPECT_NEAR(at(1, 0).z(), 0.5, 0.06);
  // Adjustment 0-100, x-pieces 0-15, y-pieces 15-30, fitting 30-60,
  // completion 60-90, then 100.
  EXPECT_EQ(percents, (std::vector<int>{0, 50, 100, 100, 7, 15, 15, 22, 30, 30, 37, 45, 52, 60, 67, 82, 100}));
  std::free(p);
}

TEST_F(NetSurface, AClosedXListWithOpenYCurvesIsNoNet) {
  Obj3D* a = line({0, 0, 0}, {3, 0, 0});
  append(&xs, a);
  append(&xs, line({0, 1, 1}, {3, 1, 1}));
  append(&xs, line({0, 2, 0}, {3, 2, 0}));
  append(&xs, a);
  Obj3D* y = make_spline({{0, 0, 0}, {0, 1, 1}, {0, 2, 0}, {0, 1, -1.0}});
  append(&ys, y);
  append(&ys, line({3, 0, 0}, {3, 2, 0}));
  const auto before = points_of(y);
  int nu = 0, nv = 0;
  double* p = nullptr;
  EXPECT_EQ(giSurfaceFromCurveNet(xs, ys, &nu, &nv, &p), -1);
  EXPECT_EQ(p, nullptr);
  EXPECT_TRUE(same(points_of(y), before));
  EXPECT_EQ(zor::model::global_tolerance(), 0.05);
}

TEST_F(NetSurface, TheSameCurveTwiceIsReported) {
  Obj3D* a = line({0, 0, 0}, {3, 0, 0});
  append(&xs, a);
  append(&xs, a);
  append(&ys, line({0, 0, 0}, {0, 3, 0}));
  append(&ys, line({3, 0, 0}, {3, 3, 0}));
  int nu = 0, nv = 0;
  double* p = nullptr;
  EXPECT_EQ(giSurfaceFromCurveNet(xs, ys, &nu, &nv, &p), -1);
  EXPECT_EQ(take_checks(), Texts{"two coincident curves"});
}

TEST_F(NetSurface, ASmallNetWorksAtItsOwnToleranceAndPutsTheGlobalOneBack) {
  for (int i = 0; i < 5; ++i) append(&xs, line({0, i / 4.0, 0}, {1, i / 4.0, 0}));
  for (int j = 0; j < 5; ++j) append(&ys, line({j / 4.0, 0, 0}, {j / 4.0, 1, 0}));
  int nu = 0, nv = 0;
  double* p = nullptr;
  ASSERT_EQ(giSurfaceFromCurveNet(xs, ys, &nu, &nv, &p), 1);
  std::free(p);
  ASSERT_FALSE(tolerances.empty());
  for (double t : tolerances) EXPECT_LE(t, 0.02);
  EXPECT_EQ(zor::model::global_tolerance(), 0.05);
  // Cancelled: the tolerance comes back as well.
  zor::model::set_esc_probe([] { return 1; });
  EXPECT_EQ(giSurfaceFromCurveNet(xs, ys, &nu, &nv, &p), -2);
  EXPECT_EQ(zor::model::global_tolerance(), 0.05);
}

TEST_F(NetSurface, ADegenerateIntervalIsWidenedInsideTheCurve) {
  Obj3D* a = line({0, 0, 0}, {3, 0, 0}, 3);
  Obj3D* b = line({2.5, -1, 0}, {2.5, 1, 0});
  struct Case {
    double t, lo, hi;
  } cases[] = {{2, 2, 2.0000000002}, {3, 2.9999999997, 3}};
  for (const Case& c : cases) {
    double d = -1, tA = -1, tB = -1;
    zor::modelling::FindNetCrossing(CurveOf(a), c.t, c.t, CurveOf(b), 0, 1, &d, &tA, &tB);
    EXPECT_GE(tA, c.lo);
    EXPECT_LE(tA, c.hi);
  }
}

TEST_F(NetSurface, EqualStepYCurvesPassTheJointsOfTwoSpanXCurves) {
  for (int i = 0; i < 3; ++i) append(&xs, line({0, double(i), 0}, {2, double(i), 0}, 2));
  ASSERT_EQ(MakeEqualStepYCurves(xs, &ys, 3), 1);
  ASSERT_EQ(EntList_Count(ys), 3);
  // Put at the head: the list runs from the last y-curve to the first.
  double x = 2;
  for (EntListNode* n = ys; n; n = n->next, x -= 1) {
    const CurveRecord* r = CurveOf(n->entity);
    ASSERT_EQ(r->count, 7);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(r->points[3 * i].x, x, 1e-12);
      EXPECT_NEAR(r->points[3 * i].y, i, 1e-12);
    }
    EXPECT_EQ(r->carried, 1.0);
  }
}

TEST_F(NetSurface, AFailedNetLeavesAReversedXCurveAsTheUserDrewIt) {
  // The second x-curve runs backwards; the y-curves miss the first one.
  append(&xs, line({0, 0, 0}, {3, 0, 0}));
  Obj3D* back = line({3, 3, 0}, {0, 3, 0});
  append(&xs, back);
  append(&ys, line({0, 0.5, 1}, {0, 3, 0}));
  append(&ys, line({3, 0.5, 1}, {3, 3, 0}));
  append(&ys, line({1.5, 0.5, 1}, {1.5, 3, 0}));
  const auto before = points_of(back);
  int nu = 0, nv = 0;
  double* p = nullptr;
  EXPECT_EQ(giNetToBezierSurface(xs, ys, &nu, &nv, &p, 1), -1);
  EXPECT_TRUE(same(points_of(back), before));
}

TEST_F(NetSurface, AdjustedYCurvesReplaceTheListEntriesAndTheUserCurveStays) {
  append(&xs, line({0, 0, 0}, {3, 0, 0}));
  append(&xs, line({0, 3, 0}, {3, 3, 0}));
  // y-curves 0.001 above the x-curves: pulled onto them.
  Obj3D* y0 = line({0, 0, 0.001}, {0, 3, 0.001});
  append(&ys, y0);
  append(&ys, line({3, 0, 0.001}, {3, 3, 0.001}));
  const auto before = points_of(y0);
  int nu = 0, nv = 0;
  double* p = nullptr;
  ASSERT_EQ(giSurfaceFromCurveNet(xs, ys, &nu, &nv, &p), 1);
  std::free(p);
  EXPECT_NE(ys->entity, y0);
  EXPECT_TRUE(same(points_of(y0), before));
  const CurveRecord* r = CurveOf(ys->entity);
  EXPECT_NEAR(r->points[0].z, 0.0, 1e-9);
  EXPECT_NEAR(r->points[r->count - 1].z, 0.0, 1e-9);
}

}  // namespace

// The crossing search passes over joints whose distance to the other
// curve's box cannot beat the best: the answer is the one every joint
// searched in order gives (the first to reach the smallest distance),
// bit for bit, whichever window and curve lead.
TEST_F(NetSurface, CrossingSearchAnswersAsEveryJointSearchedInOrder) {
  // A long wavy curve of 60 spans along x and short ones across it.
  std::vector<Vector3> wave;
  for (int i = 0; i <= 180; ++i) wave.push_back(Vector3(0.5 * i, 2 * std::sin(0.05 * i), 0.3 * std::cos(0.11 * i)));
  Obj3D* a = make_spline(wave);
  const CurveRecord* A = CurveOf(a);
  struct Case {
    double x, lift;  // where the short curve crosses, and how far it passes above
    int spans;
    double tA0, tA1;
  } cases[] = {{10.2, 0, 3, 0, 60}, {44.7, 0.01, 2, 20, 60}, {77.3, 0.5, 4, 0, 60}, {5.0, 0, 3, 30, 60},
               {30.0, 0, 1, 9.5, 12.25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const double t = c.x / 1.5;
    double at[3];
    curve_eval(A, t, at);
    Obj3D* b = line({at[0], -5, at[2] + c.lift}, {at[0] + 0.3, 5, at[2] + c.lift}, c.spans);
    const CurveRecord* B = CurveOf(b);
    // Every joint of each curve against the other, in order.
    double best = 1e15, bestA = c.tA0, q, s, p[3];
    for (double k = std::ceil(c.tA0); k <= c.tA1; k += 1.0) {
      curve_eval(A, k, p);
      zor::modelling::NearestOnSplineClamped(p, B, 0, c.spans, &q, &s);
      if (q < best) best = q, bestA = k;
    }
    for (double k = 0; k <= c.spans; k += 1.0) {
      curve_eval(B, k, p);
      zor::modelling::NearestOnSplineClamped(p, A, c.tA0, c.tA1, &q, &s);
      if (q < best) best = q, bestA = s;
    }
    double d = -1, tA = -1, tB = -1;
    zor::modelling::FindNetCrossing(A, c.tA0, c.tA1, B, 0, c.spans, &d, &tA, &tB);
    if (std::sqrt(best) < zor::model::global_tolerance()) {
      EXPECT_EQ(d, std::sqrt(best));
      EXPECT_LE(std::fabs(tA - bestA), 1.0);  // at most snapped to the next joint
    } else {
      EXPECT_LT(d, std::sqrt(best) + 1e-12);  // the curves' own closest approach
    }
  }
}

// Orienting a curve hands back its crossing with the first curve of the
// other family as the crossing search finds it; a curve that meets the
// family backwards is still turned, whether the family has two curves or
// more.
TEST_F(NetSurface, OrientingHandsBackTheFirstCrossingAndTurnsABackwardCurve) {
  std::vector<CurveRecord*> family;
  for (double y : {0.0, 1.5, 3.0}) family.push_back(CurveOf(line({0, y, 0}, {3, y, 0}, 2)));
  struct Case {
    Vector3 from, to;
    size_t curves;
    int reversed;
  } cases[] = {{{1, -0.5, 0}, {1.2, 3.5, 0}, 3, 0}, {{1.2, 3.5, 0}, {1, -0.5, 0}, 3, 1},
               {{2, -0.5, 0}, {2, 2, 0}, 2, 0},     {{2, 2, 0}, {2, -0.5, 0}, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reversed + 2 * int(c.curves));
    const std::vector<CurveRecord*> fam(family.begin(), family.begin() + c.curves);
    CurveRecord* C = CurveOf(line(c.from, c.to, 3));
    double d, tC, tF;
    zor::modelling::FindNetCrossing(C, 0, 3, fam[0], 0, 2, &d, &tC, &tF);
    zor::modelling::NetCrossing first;
    EXPECT_EQ(zor::modelling::OrientNetCurve(fam, C, &first), c.reversed);
    EXPECT_TRUE(first.found);
    EXPECT_EQ(first.dist, d);
    EXPECT_EQ(first.tC, tC);
    EXPECT_EQ(first.tOther, tF);
    // Turned, it runs forward: turned again, it stays.
    EXPECT_EQ(zor::modelling::OrientNetCurve(fam, C), 0);
  }
}
