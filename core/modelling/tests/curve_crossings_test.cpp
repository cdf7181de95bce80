// Crossings of two curves as pairs of normalised parameters.
#include "modelling/curve_crossings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "../../model/tests/display_fixture.h"
#include "../../model/tests/eval_fixture.h"
#include "model/curve_eval.h"
#include "model/eval_services.h"

namespace {

using namespace zor::model;
using zor::model::test::make_polyline;
using zor::model::test::make_spline;

class CurveCrossings : public zor::model::test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // The table below straddles this value: curves 0.02 apart in z must still meet, curves 0.1
    // apart must not. Changing it means choosing those offsets again.
    set_global_tolerance(0.05);
  }
};

Obj3D* chain(std::initializer_list<Point3d> points) {
  // The chain starts empty and takes its points in list order, so the order given here fixes the
  // direction and the parameters of the curve.
  Obj3D* c = Obj3D_CreateChain();
  for (const Point3d& p : points) Obj3D_ChainAddPoint(c, p.x, p.y, p.z);
  return c;
}

// An S-shaped 2-span spline from (0, 0) to (6, 0) through (3, 0).
Obj3D* s_spline() { return make_spline({{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}, {4, -2, 0}, {5, -2, 0}, {6, 0, 0}}); }

// Each case builds its curves, compares the sorted pairs with the expected ones, then evaluates
// both curves at the returned parameters. The second check needs no expected numbers, so it also
// catches a pair whose halves belong to different crossings.
TEST_F(CurveCrossings, Table) {
  struct Case {
    const char* name;
    std::function<Obj3D*()> a, b;  // b null: a against itself
    // Parameters run from 0 to 1 with an equal share for each span, whatever its length. The
    // looping polyline has three segments and crosses itself at (2, 2), halfway along the first
    // and the third, which gives 0.5 / 3 = 1/6 and 2.5 / 3 = 5/6. The mirrored pair (5/6, 1/6) is
    // not expected. List pairs in ascending order, because the results are sorted before the
    // comparison.
    std::vector<std::pair<double, double>> pairs;
  } cases[] = {
      {"polylines sharing an end: one pair (1, 0)", [] { return make_polyline({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}}); },
       [] { return make_polyline({{5, 5, 0}, {0, 9, 0}}); }, {{1, 0}}},
      {"collinear polylines end to end", [] { return make_polyline({{0, 0, 0}, {5, 0, 0}}); },
       [] { return make_polyline({{5, 0, 0}, {9, 0, 0}}); }, {{1, 0}}},
      {"disjoint boxes: none", [] { return make_polyline({{0, 0, 0}, {5, 0, 0}}); },
       [] { return make_polyline({{0, 10, 0}, {5, 10, 0}}); }, {}},
      {"parallel within the tolerance, overlapping: none", [] { return make_polyline({{0, 0, 0}, {5, 0, 0}}); },
       [] { return make_polyline({{1, 0.01, 0}, {4, 0.01, 0}}); }, {}},
      {"crossing at an inner vertex of both: once",
       [] { return make_polyline({{0, 0, 0}, {2, 2, 0}, {4, 4, 0}, {6, 4, 0}}); },
       [] { return make_polyline({{0, 4, 0}, {2, 2, 0}, {4, 0, 0}}); }, {{1.0 / 3, 0.5}}},
      {"a line across the S spline at its joint and beside it",
       s_spline, [] { return make_polyline({{-1, 0, 0}, {7, 0, 0}}); }, {{0, 1.0 / 8}, {0.5, 0.5}, {1, 7.0 / 8}}},
      {"passing 0.02 above in z still meets", [] { return make_polyline({{0, 0, 0}, {4, 0, 0}}); },
       [] { return make_polyline({{2, -2, 0.02}, {2, 2, 0.02}}); }, {{0.5, 0.5}}},
      {"passing 0.1 above in z does not", [] { return make_polyline({{0, 0, 0}, {4, 0, 0}}); },
       [] { return make_polyline({{2, -2, 0.1}, {2, 2, 0.1}}); }, {}},
      {"a point chain is read as its polyline", [] { return chain({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}); },
       [] { return make_polyline({{2, -1, 0}, {2, 1, 0}}); }, {{0.25, 0.5}}},
      {"an open spline against itself: no equal-parameter hit", s_spline, nullptr, {}},
      {"a looping polyline against itself: its true crossing",
       [] { return make_polyline({{0, 0, 0}, {4, 4, 0}, {4, 0, 0}, {0, 4, 0}}); }, nullptr, {{1.0 / 6, 5.0 / 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj3D* a = c.a();
    // A curve against itself is passed as the same pointer twice, not as two equal copies.
    Obj3D* b = c.b ? c.b() : a;
    double *pa = nullptr, *pb = nullptr;
    // Starting from -1 makes the cases without crossings meaningful: the call itself has to write
    // the 0.
    int n = -1;
    ASSERT_EQ(IntersectCurveParams(a, b, &pa, &pb, &n), 1);
    ASSERT_EQ(n, static_cast<int>(c.pairs.size()));
    std::vector<std::pair<double, double>> got;
    for (int i = 0; i < n; ++i) got.push_back({pa[i], pb[i]});
    // The order in which crossings are returned is not part of the test, so a sorted copy is
    // compared and pa and pb keep their own order.
    std::sort(got.begin(), got.end());
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(got[i].first, c.pairs[i].first, 1e-6);
      EXPECT_NEAR(got[i].second, c.pairs[i].second, 1e-6);
    }
    // Both parameters name the same point.
    for (int i = 0; i < n; ++i) {
      double p[3], q[3];
      Obj3D_EvalPoint(a, pa[i], p, nullptr, nullptr);
      Obj3D_EvalPoint(b, pb[i], q, nullptr, nullptr);
      // Only x and y are compared, since z may differ within the tolerance, as in the case that
      // passes 0.02 above.
      EXPECT_NEAR(std::hypot(p[0] - q[0], p[1] - q[1]), 0, 0.05);
    }
    // The caller owns both arrays and releases them with free, which also accepts the null
    // pointers an empty result may leave.
    std::free(pa);
    std::free(pb);
  }
}

// Two S splines crossing many times: every crossing found once, each pair
// naming one point; keeping duplicates never finds fewer.
TEST_F(CurveCrossings, WavySplines) {
  std::vector<Point3d> wa, wb;
  // The 121 control points make 40 spans. At each index the two curves have opposite signs, 1
  // against -0.2 or -1 against 0.2, and the sign changes at every third point, so they cross once
  // in each span. The check below asks for at least 39 of these 40.
  for (int i = 0; i <= 3 * 40; ++i) {
    const double x = i / 3.0;
    wa.push_back({x, i % 6 < 3 ? 1.0 : -1.0, 0});
    wb.push_back({x, 0.2 * ((i / 3) % 2 ? 1 : -1), 0});
  }
  Obj3D* a = make_spline(wa);
  Obj3D* b = make_spline(wb);
  double *pa, *pb, *qa, *qb;
  int n, m;
  ASSERT_EQ(IntersectCurveParams(a, b, &pa, &pb, &n), 1);
  // The last argument 1 keeps duplicates, so m may exceed n but must not fall below it.
  ASSERT_EQ(IntersectCurveParamsCore(a, b, &qa, &qb, &m, 1), 1);
  EXPECT_GE(m, n);
  EXPECT_GE(n, 39);
  for (int i = 0; i < n; ++i) {
    double p[3], q[3];
    Obj3D_EvalPoint(a, pa[i], p, nullptr, nullptr);
    Obj3D_EvalPoint(b, pb[i], q, nullptr, nullptr);
    EXPECT_LT(std::hypot(p[0] - q[0], p[1] - q[1]), 0.05) << pa[i] << " " << pb[i] << " " << p[0] << " " << q[0];
    // Neighbouring crossings lie about one span apart, 1/40 = 0.025 in the parameter, so two
    // values within 1e-4 would be the same crossing reported twice.
    for (int k = 0; k < i; ++k) EXPECT_GT(std::fabs(pa[i] - pa[k]), 1e-4);
  }
  std::free(pa), std::free(pb), std::free(qa), std::free(qb);
  // Not a curve: failure, empty outputs.
  Obj3D* point = Obj3D_CreatePoint(0, 0, 0);
  // pa and n still hold values from the earlier calls, so these checks prove that a failing call
  // resets its outputs instead of leaving them alone.
  EXPECT_EQ(CurveCrossingParams(point, b, &pa, &pb, &n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(pa, nullptr);
}

}  // namespace
