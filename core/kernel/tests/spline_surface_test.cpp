// B-spline and NURBS surfaces: the factory's choice, evaluation against
// finite differences, rational forms that reduce to the polynomial one, and
// the refused nets.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nurbsurf.h"
#include "report_capture.h"

using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

// A wavy 5 x 4 net: cubic in u over [0, 2], quadratic in v over [0, 1].
struct Net {
  // Points and weights run with v fastest: control point (i, j) has weight index 4i + j, and its
  // coordinates start at three times that.
  std::vector<double> points, weights;
  // Each knot list holds count + degree + 1 values, 5 + 3 + 1 = 9 here and 4 + 2 + 1 = 7 below.
  // The end knots repeat degree + 1 times, so the surface passes through its corner control
  // points.
  double ku[9] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
  double kv[7] = {0, 0, 0, 0.5, 1, 1, 1};
  int cu = 5, cv = 4;
  explicit Net(double w = 1.0) {
    for (int i = 0; i < cu; ++i)
      for (int j = 0; j < cv; ++j) {
        points.insert(points.end(), {double(i), double(j), std::sin(i + 2.0 * j)});
        weights.push_back(w);
      }
  }
  // The caller owns the result and must release it with giDeleteSplineSurface; a refused net gives
  // null.
  BsplSurface* make() const { return giMakeSplineSurface(points.data(), weights.data(), ku, 3, cu, kv, 2, cv); }
};

// unique_ptr skips its deleter when it holds null. That matters here because giDeleteSplineSurface
// reports a null pointer, which would show up in later checks.
struct Deleter {
  void operator()(BsplSurface* s) const { giDeleteSplineSurface(s); }
};
using Surface = std::unique_ptr<BsplSurface, Deleter>;

TEST(SplineSurface, UnitWeightsGiveABsplineAndEqualWeightsTheSamePoints) {
  take_checks();
  Net ones, twos(2.0);
  Surface b(ones.make()), r(twos.make());
  ASSERT_TRUE(b && r);
  // The factory's choice shows only in the dynamic type: weights of exactly 1.0 give the plain
  // form, while a common weight of 2.0 gives the rational one, where it cancels in the quotient.
  EXPECT_EQ(dynamic_cast<NurbsSurface*>(b.get()), nullptr);
  EXPECT_NE(dynamic_cast<NurbsSurface*>(r.get()), nullptr);
  double w = 0;
  SplineSurfaceWeight(b.get(), &w, 4, 3);
  EXPECT_EQ(w, 1.0);
  for (double u : {0.0, 0.3, 1.0, 1.7, 2.0})
    for (double v : {0.0, 0.25, 0.5, 0.9, 1.0}) {
      double pb[3], pr[3];
      b->eval(pb, u, v);
      r->eval(pr, u, v);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(pb[c], pr[c], 1e-13);
    }
  // A weight a hair from 1.0 already makes the rational form.
  Net almost;
  almost.weights[5] = 1.0000000001;
  Surface a(almost.make());
  EXPECT_NE(dynamic_cast<NurbsSurface*>(a.get()), nullptr);
  EXPECT_TRUE(take_checks().empty());
}

TEST(SplineSurface, DerivativesMatchFiniteDifferences) {
  Net plain, rational;
  // Indexes 6 and 9 are control points (1, 2) and (2, 1). Unequal weights make the denominator
  // vary, so its derivatives enter the result.
  rational.weights[6] = 3.0;
  rational.weights[9] = 0.5;
  for (const Net* net : {&plain, &rational}) {
    Surface s(net->make());
    ASSERT_TRUE(s);
    // The parameters keep clear of the inner knots, u = 1 and v = 0.5. In v the surface is
    // quadratic, so its second derivative may jump at the knot and a difference taken across it
    // would be wrong.
    for (double u : {0.2, 1.3})
      for (double v : {0.1, 0.7}) {
        double S[3], Su[3], Sv[3], Suu[3], Svv[3], Suv[3];
        s->derivs(S, Su, Sv, Suu, Svv, Suv, u, v);
        const double h = 1e-5;
        double a[3], b[3], c[3], d[3], au[3], bu[3];
        s->eval(a, u + h, v);
        s->eval(b, u - h, v);
        s->eval(c, u, v + h);
        s->eval(d, u, v - h);
        double t0[3], t1[3], t2[3], t3[3], t4[3];
        // The mixed derivative is checked by differencing Su across v. The three second-derivative
        // outputs may be null.
        s->derivs(t0, au, t1, nullptr, nullptr, nullptr, u, v + h);
        s->derivs(t2, bu, t3, nullptr, nullptr, nullptr, u, v - h);
        (void)t4;
        double P[3];
        s->eval(P, u, v);
        for (int k = 0; k < 3; ++k) {
          EXPECT_NEAR(S[k], P[k], 1e-13);
          EXPECT_NEAR(Su[k], (a[k] - b[k]) / (2 * h), 1e-6);
          EXPECT_NEAR(Sv[k], (c[k] - d[k]) / (2 * h), 1e-6);
          // Dividing by h * h = 1e-10 magnifies rounding errors of about 1e-15 to about 1e-5,
          // hence a looser tolerance than for first derivatives.
          EXPECT_NEAR(Suu[k], (a[k] - 2 * P[k] + b[k]) / (h * h), 1e-3);
          EXPECT_NEAR(Svv[k], (c[k] - 2 * P[k] + d[k]) / (h * h), 1e-3);
          EXPECT_NEAR(Suv[k], (au[k] - bu[k]) / (2 * h), 1e-5);
        }
      }
  }
}

TEST(SplineSurface, DegreeOneInUHasZeroSecondDerivativeInU) {
  const double pts[] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1};
  const double w[] = {1, 1, 1, 1};
  const double k[] = {0, 0, 1, 1};
  Surface s(giMakeSplineSurface(pts, w, k, 1, 2, k, 1, 2));
  ASSERT_TRUE(s);
  double S[3], Su[3], Sv[3], Suu[3], Svv[3], Suv[3];
  // Only the corner at u = v = 1 is raised, so the patch is bilinear. The second derivative in u
  // must be exactly 0, not merely small.
  s->derivs(S, Su, Sv, Suu, Svv, Suv, 0.5, 0.5);
  EXPECT_EQ(Suu[0], 0.0);
  EXPECT_EQ(Suu[1], 0.0);
  EXPECT_EQ(Suu[2], 0.0);
  EXPECT_NEAR(Suv[2], 1.0, 1e-14);  // z = u·v
}

TEST(SplineSurface, SetPointKeepsTheWeightedGridInStep) {
  Net net;
  net.weights[0] = 2.0;
  Surface s(net.make());
  ASSERT_TRUE(s);
  const double moved[3] = {0, 0, 5};
  // The point is passed without its weight. If 5 were stored as an already weighted value,
  // evaluation would divide it by 2 and give 2.5.
  BsplSurfaceSetPoint(s.get(), moved, 0, 0);
  double p[3];
  s->eval(p, 0, 0);  // the corner interpolates its control point
  EXPECT_NEAR(p[2], 5.0, 1e-13);
  double back[3];
  EXPECT_EQ(BsplSurfaceGetPoint(s.get(), back, 0, 0), 1);
  EXPECT_EQ(back[2], 5.0);
  EXPECT_EQ(s->weight(0, 0), 2.0);
}

TEST(SplineSurface, RefusedNetsAndIndices) {
  take_checks();
  Net net;
  Surface s(net.make());
  // The sevens show whether a refused call wrote to the output.
  double p[3] = {7, 7, 7};
  EXPECT_EQ(BsplSurfaceGetPoint(s.get(), p, 5, 0), 0);
  EXPECT_EQ(p[0], 7.0);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | invalid index"});
  // Degree 3 with 3 control points in u.
  EXPECT_EQ(giMakeSplineSurface(net.points.data(), net.weights.data(), net.ku, 3, 3, net.kv, 2, 4), nullptr);
  EXPECT_EQ(take_checks(),
            (Texts{"invalid argument | too few knot points", "invalid argument | too few control points"}));
  // A weight that is not positive makes no rational surface.
  Net bad;
  bad.weights[3] = 0.0;
  EXPECT_EQ(bad.make(), nullptr);
  bad.weights[3] = -1.0;
  EXPECT_EQ(bad.make(), nullptr);
  EXPECT_EQ(take_checks().size(), 2u);
  giDeleteSplineSurface(nullptr);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | zero ptr"});
  // Null outputs are refused, not written through.
  double a[3], b[3];
  // Here the third output, Sv, is null as well, and that is refused; the finite difference test
  // leaves out only the last three.
  s->derivs(a, b, nullptr, nullptr, nullptr, nullptr, 0.5, 0.5);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | zero ptr"});
}

}  // namespace
