// The generic algorithms of the curve base class, on a curve that only
// supplies its derivatives (a helix) and on Bezier segments.
#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include "kernel/gibezseg.h"
#include "kernel/gicomp.h"
#include "kernel/giline.h"
#include "bezier_fixture.h"
#include "report_capture.h"

using kernel_test::make_bez;
using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

// Helix of radius r and pitch 2*pi*c over [0, turns * 2pi]; arc length is
// sqrt(r^2 + c^2) per unit of parameter.
class Helix : public giCurve {
 public:
  Helix(double r, double c, double end) : r_(r), c_(c), end_(end) {}
  giCurve* clone() const override { return new (std::nothrow) Helix(*this); }
  void transform(const Xform3&) override {}
  double u_start() const override { return 0.0; }
  double u_end() const override { return end_; }
  int is_valid() const override { return 1; }
  Vector3 value(double u) const override {
    Vector3 d[1];
    derivs(d, 0, u);
    return d[0];
  }
  void derivs(Vector3 out[], int order, double u) const override {
    double c = std::cos(u), s = std::sin(u);
    const double xs[4] = {c, -s, -c, s}, ys[4] = {s, c, -s, -c};
    for (int k = 0; k <= order; ++k)
      out[k] = Vector3(r_ * xs[k % 4], r_ * ys[k % 4], k == 0 ? c_ * u : (k == 1 ? c_ : 0.0));
  }
  double speed() const { return std::sqrt(r_ * r_ + c_ * c_); }

 private:
  double r_, c_, end_;
};

// A fixed curve over [0, 1] that cannot be copied or moved.
class UnitCurve : public giCurve {
 public:
  giCurve* clone() const override { return nullptr; }
  void transform(const Xform3&) override {}
  double u_start() const override { return 0.0; }
  double u_end() const override { return 1.0; }
  int is_valid() const override { return 1; }
};

// A curve that stands still over [0, 0.5] and then moves along x.
class Pause : public UnitCurve {
 public:
  Vector3 value(double u) const override { return Vector3(u > 0.5 ? u - 0.5 : 0.0, 0, 0); }
  void derivs(Vector3 out[], int order, double u) const override {
    out[0] = value(u);
    for (int k = 1; k <= order; ++k) out[k] = Vector3(k == 1 && u > 0.5 ? 1.0 : 0.0, 0, 0);
  }
};

// Only what a class must supply; everything else is the base's.
class Bare : public giCurve {
 public:
  void transform(const Xform3&) override {}
  int is_valid() const override { return 1; }
  void derivs(Vector3 out[], int order, double u) const override {
    for (int k = 0; k <= order; ++k) out[k] = Vector3(u, 0, 0);
  }
};

// A class whose value() strays from derivs() by one unit in the last place.
class Stray : public UnitCurve {
 public:
  Vector3 value(double u) const override {
    return Vector3(std::nextafter(u * u, 2.0), 0, 0);
  }
  void derivs(Vector3 out[], int order, double u) const override {
    const double d[5] = {u * u, 2 * u, 2, 0, 0};
    for (int k = 0; k <= order; ++k) out[k] = Vector3(d[k], 0, 0);
  }
};

TEST(giCurve, ClosestPointReportsEvaluationsThatDisagree) {
  take_checks();
  Stray s;
  double u = -1;
  EXPECT_EQ(s.closest_point(&u, 0, 1, Vector3(0.5, 1, 0), 1e-12), 1);
  EXPECT_NEAR(u, std::sqrt(0.5), 1e-6);
  Texts got = take_checks();
  ASSERT_FALSE(got.empty());
  for (const std::string& t : got) EXPECT_EQ(t, "Aga");
}

TEST(giCurve, ArrayAccessorsCheckTheirArguments) {
  take_checks();
  Helix h(1.0, 0.0, 1.0);
  h.get_value(nullptr, 0.5);
  double p[3], d1[3], d2[3];
  h.get_derivs(p, nullptr, nullptr, 0.5);
  EXPECT_EQ(take_checks(), (Texts{"invalid argument | zero ptr", "invalid argument | zero ptr"}));
  h.get_derivs(p, d1, d2, 0.0);
  EXPECT_EQ(d2[0], -1.0);
  EXPECT_EQ(d1[1], 1.0);
  h.get_value(p, 1.5);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | u too large"});
}

TEST(giCurve, BaseSlotsReportAndGiveNeutralValues) {
  take_checks();
  Bare b;
  EXPECT_EQ(b.clone(), nullptr);
  EXPECT_EQ(b.u_start(), 0.0);
  EXPECT_EQ(b.u_end(), 1.0);
  EXPECT_TRUE(b.value(0.5).is_invalid());
  EXPECT_EQ(take_checks(), (Texts{"must override", "this function must be overloaded",
                                  "this function must be overloaded", "generic class mf called"}));
  EXPECT_EQ(b.class_info(), GI_CLASS(giCurve));
}

TEST(giCurve, ArcLengthOfAHelix) {
  take_checks();
  Helix h(2.0, 0.5, 1.5);
  EXPECT_NEAR(h.length(1e-3), h.speed() * 1.5, 2e-3);
  EXPECT_EQ(h.arc_length(2.0, 2.0, -1), 0.0);
  EXPECT_TRUE(take_checks().empty());
}

// The length meets the tolerance asked for, however small: a helix of
// known speed and the parabola x = 3t, y = 6t(1 - t) as a Bezier span
// (length 3/4 (2 sqrt 5 + asinh 2) = 4.436829...).
TEST(giCurve, ArcLengthMeetsTheToleranceAskedFor) {
  take_checks();
  Helix h(2.0, 0.5, 1.5);
  giBezSeg parabola(make_bez(Vector3(0, 0, 0), Vector3(1, 2, 0), Vector3(2, 2, 0), Vector3(3, 0, 0)));
  const double parabola_length = 0.75 * (2 * std::sqrt(5.0) + std::asinh(2.0));
  for (double tol : {1e-3, 1e-6, 1e-9, 1e-11}) {
    EXPECT_NEAR(h.arc_length(1.0, 1.2, tol), h.speed() * 0.2, tol) << tol;
    EXPECT_NEAR(h.arc_length(0.0, 1.5, tol), h.speed() * 1.5, tol) << tol;
    EXPECT_NEAR(parabola.arc_length(0.0, 1.0, tol), parabola_length, tol) << tol;
  }
  // An S-curve whose middle lies on its chord: one and two chords agree,
  // the length does not.
  giBezSeg s_curve(make_bez(Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(2, -1, 0), Vector3(3, 0, 0)));
  EXPECT_GT(s_curve.arc_length(0.0, 1.0, 1e-6), 3.1);
  EXPECT_TRUE(take_checks().empty());
}

TEST(giCurve, LengthIsCachedWhateverTheLaterTolerance) {
  Helix h(1.0, 0.0, 1.0);
  double first = h.length(0.5);
  EXPECT_EQ(h.length(1e-12), first);
}

TEST(giCurve, LengthToParameterInvertsArcLength) {
  take_checks();
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-5, 5), u01(0, 0.9);
  for (int n = 0; n < 20; ++n) {
    Vector3 hull[4];
    for (Vector3& p : hull) p = Vector3(u(rng), u(rng), u(rng));
    giBezSeg s(hull);
    double t0 = u01(rng);
    double rest = s.arc_length(t0, 1.0, 1e-9);
    double len = 0.6 * rest;
    double t = s.len2param(t0, len, 1e-6);
    EXPECT_GT(t, t0);
    EXPECT_NEAR(s.arc_length(t0, t, 1e-9), len, 1e-4) << "case " << n;
    EXPECT_EQ(s.len2param(t0, 0.0, 1e-6), t0);
    EXPECT_EQ(s.len2param(t0, rest * 2, 1e-6), 1.0);
  }
  EXPECT_TRUE(take_checks().empty());
}

TEST(giCurve, TangentProbesPastAStandstill) {
  take_checks();
  Pause p;
  Vector3 t = p.tangent(0.2);
  EXPECT_EQ(t.x(), 1.0);
  EXPECT_TRUE(take_checks().empty());
  Bare still;  // derivative (u, 0, 0): zero only at u = 0, probing finds u = 0.01
  take_checks();
  EXPECT_EQ(still.tangent(0.0).x(), 1.0);
}

TEST(giCurve, ClosestPointOnAHelix) {
  take_checks();
  Helix h(1.0, 0.1, 6 * M_PI);
  double u = -1;
  // Each turn passes near the point; the turn at its height is nearest.
  EXPECT_EQ(h.closest_point(&u, 0, h.u_end(), Vector3(2, 0, 0.2 * M_PI), 1e-10), 1);
  EXPECT_NEAR(u, 2 * M_PI, 1e-6);
  EXPECT_EQ(h.closest_point(&u, 1.0, 1.0, Vector3(5, 5, 5), 1e-10), 1);
  EXPECT_EQ(u, 1.0);
  EXPECT_TRUE(take_checks().empty());
  EXPECT_EQ(h.closest_point(nullptr, 0, 1, Vector3(0, 0, 0), 1e-10), 0);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | zero ptr"});
}

TEST(giCurve, ClosestPointSearchesOnSeveralThreadsKeepTheirTargets) {
  take_checks();
  const Helix h(1.0, 0.1, 6 * M_PI);
  // Targets beside each of the helix's turns; each search alone gives the
  // turn at the target's height.
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  std::vector<double> alone(kThreads);
  auto target = [](int k) { return Vector3(2, 0, 0.1 * (2 * M_PI * (k + 1) - 0.5)); };
  for (int k = 0; k < kThreads; ++k) ASSERT_EQ(h.closest_point(&alone[k], 0, h.u_end(), target(k), 1e-10), 1);
  std::vector<int> differing(kThreads, 0);
  std::vector<std::thread> threads;
  for (int k = 0; k < kThreads; ++k)
    threads.emplace_back([&, k] {
      for (int round = 0; round < kRounds; ++round) {
        double u = -1;
        if (h.closest_point(&u, 0, h.u_end(), target(k), 1e-10) != 1 || u != alone[k]) ++differing[k];
      }
    });
  for (std::thread& t : threads) t.join();
  for (int k = 0; k < kThreads; ++k) EXPECT_EQ(differing[k], 0) << "thread " << k;
}

double max_deviation(const giCurve& c, const giCompCurve& out, double u0, double u1) {
  double worst = 0;
  for (int i = 0; i <= 2000; ++i) {
    double t = u0 + (u1 - u0) * i / 2000.0;
    worst = std::max(worst, (c.value(t) - out.value(t)).length());
  }
  return worst;
}

TEST(giCurve, ToBezierFollowsTheCurveWithinTolerance) {
  take_checks();
  Helix h(3.0, 0.4, 2 * M_PI);
  for (double tol : {1e-2, 1e-4, 1e-6}) {
    giCompCurve out;
    ASSERT_EQ(h.to_bezier(out, 0.5, 5.0, tol), 1);
    EXPECT_GT(out.num_segs(), 0);
    EXPECT_EQ(out.u_start(), 0.5);
    EXPECT_EQ(out.u_end(), 5.0);
    for (int i = 0; i < out.num_segs(); ++i)
      EXPECT_EQ(out.seg(i)->class_info(), GI_CLASS(giBezSeg));
    EXPECT_LT(max_deviation(h, out, 0.5, 5.0), 4 * tol) << tol;
  }
  EXPECT_TRUE(take_checks().empty());
}

TEST(giCurve, ToBezierOfACubicIsOneSegment) {
  Vector3 hull[4] = {{0, 0, 0}, {1, 2, 0}, {3, -1, 1}, {4, 0, 0}};
  giBezSeg s(hull);
  giCompCurve out;
  ASSERT_EQ(s.to_bezier(out, 0, 1, 1e-6), 1);
  ASSERT_EQ(out.num_segs(), 1);
  EXPECT_LT(max_deviation(s, out, 0, 1), 1e-12);
}

TEST(giCurve, ToBezierChecks) {
  take_checks();
  Helix h(1.0, 0.0, 1.0);
  giCompCurve out;
  EXPECT_EQ(h.to_bezier(out, 0.5, 0.5, 1e-3), 1);
  EXPECT_EQ(out.num_segs(), 0);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | invalid u1"});
  ASSERT_EQ(h.to_bezier(out, 0.0, 0.5, 1e-3), 1);
  ASSERT_EQ(h.to_bezier(out, 0.6, 1.0, 1e-3), 1);  // out ends at 0.5
  EXPECT_EQ(take_checks(), Texts{"ends don't match"});
  // A tolerance that gives no usable step ends the approximation with 0.
  giCompCurve bad;
  EXPECT_EQ(h.to_bezier(bad, 0.0, 1.0, -1.0), 0);
  EXPECT_EQ(take_checks(), Texts{"defect"});
}

TEST(giCurve, ArcLengthBeyondTheEndStopsCounting) {
  take_checks();
  Helix h(1.0, 0.0, 1.0);
  // Counting pieces up to t1 would never end; the length runs to the curve's end.
  EXPECT_NEAR(h.arc_length(0.0, 2.0, 1e-6), 1.0, 1e-3);
  EXPECT_EQ(take_checks().front(), "invalid argument | invalid t1");
  EXPECT_EQ(h.len2param(0.0, 5.0, 1e-6), 1.0);
}

}  // namespace
