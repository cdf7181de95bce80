// The polynomial of each span that surface evaluation reads: the same sums
// as the basis gives at every point (to rounding), made anew where a
// control point changes, summed from the basis above the kept degrees, and
// read by several threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "kernel/nurbsurf.h"
#include "report_capture.h"

namespace {

// A NURBS surface that shows both kinds of sums.
class Probe : public NurbsSurface {
 public:
  using NurbsSurface::NurbsSurface;
  // Returns false when the spans do not serve the degrees, as the high-degree test expects, so H
  // counts only after true. Entry H[k][l][c] is the derivative of order k in u and l in v; c 0 to
  // 2 are the weighted coordinates and c 3 the weight.
  bool by_span(double u, double v, int d, double H[3][3][4]) { return span_sums(u, v, d, H); }
  void by_basis(double u, double v, int d, double H[3][3][4]) { homogeneous_sums(u, v, d, true, H); }
};

// Only degrees and knots are given; the size of the net follows from them, so a new case needs no
// point count.
struct Case {
  const char* name;
  int p, q;
  std::vector<double> ku, kv;
};

// The v index runs fastest, three doubles to a point, and net_weights must keep the same order.
// Point (1, 2) is (10, 15, 3 sin 5). The sine bends z, so the net is not flat.
std::vector<double> net_points(int cu, int cv) {
  std::vector<double> pts;
  for (int i = 0; i < cu; ++i)
    for (int j = 0; j < cv; ++j) pts.insert(pts.end(), {10.0 * i, 7.0 * j + i, 3 * std::sin(i + 2.0 * j)});
  return pts;
}

// Weights cycle through 1, 1.3, 1.6 and 1.9, for example 1.9 at (1, 1). Unequal weights make the
// surface truly rational, so a mistake in the weight sum shows.
std::vector<double> net_weights(int cu, int cv) {
  std::vector<double> w;
  for (int i = 0; i < cu; ++i)
    for (int j = 0; j < cv; ++j) w.push_back(1 + 0.3 * ((i + 2 * j) % 4));
  return w;
}

// Walks a 41 by 41 grid that includes both ends of each range, where the last span must still
// answer. Entries are compared for k + l <= d, six derivatives for d = 2.
double largest_gap(Probe& s, double u0, double u1, double v0, double v1, int d) {
  double gap = 0;
  for (int a = 0; a <= 40; ++a)
    for (int b = 0; b <= 40; ++b) {
      const double u = u0 + (u1 - u0) * a / 40, v = v0 + (v1 - v0) * b / 40;
      double A[3][3][4], B[3][3][4];
      EXPECT_TRUE(s.by_span(u, v, d, A));
      s.by_basis(u, v, d, B);
      for (int k = 0; k <= d; ++k)
        for (int l = 0; k + l <= d; ++l)
          for (int c = 0; c < 4; ++c) gap = std::max(gap, std::fabs(A[k][l][c] - B[k][l][c]));
    }
  return gap;
}

TEST(SurfaceSpanCache, SpanPolynomialsGiveTheBasisSums) {
  const Case cases[] = {
      {"bicubic, uneven knots", 3, 3, {0, 0, 0, 0, 0.2, 0.9, 1.5, 3, 3, 3, 3}, {0, 0, 0, 0, 1, 2, 4, 4, 4, 4}},
      {"cubic by quadratic, double knot", 3, 2, {0, 0, 0, 0, 1, 1, 2, 2, 2, 2}, {0, 0, 0, 0.5, 1, 1, 1}},
      {"linear by quintic", 1, 5, {0, 0, 1, 2, 2}, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A direction has knots - degree - 1 control points: the first case gives 11 - 3 - 1 = 7 by 10
    // - 3 - 1 = 6.
    const int cu = int(c.ku.size()) - c.p - 1, cv = int(c.kv.size()) - c.q - 1;
    const std::vector<double> pts = net_points(cu, cv), w = net_weights(cu, cv);
    Probe s(pts.data(), w.data(), c.ku.data(), c.p, cu, c.kv.data(), c.q, cv);
    ASSERT_TRUE(s.is_complete());
    const double u0 = c.ku.front(), u1 = c.ku.back(), v0 = c.kv.front(), v1 = c.kv.back();
    // Coordinates reach about 60: the sums agree far below any tolerance.
    for (int d = 0; d <= 2; ++d) EXPECT_LT(largest_gap(s, u0, u1, v0, v1, d), 1e-11) << "order " << d;
  }
}

// The first sweep has to come before the change: without polynomials already made, a stale one
// could not show up in the second sweep.
TEST(SurfaceSpanCache, ControlPointChangeRemakesItsSpans) {
  const std::vector<double> ku{0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, kv{0, 0, 0, 0, 1, 2, 2, 2, 2};
  const std::vector<double> pts = net_points(6, 5), w = net_weights(6, 5);
  Probe s(pts.data(), w.data(), ku.data(), 3, 6, kv.data(), 3, 5);
  ASSERT_TRUE(s.is_complete());
  EXPECT_LT(largest_gap(s, 0, 3, 0, 2, 2), 1e-11);  // every span made
  // In a cubic net, point (2, 1) acts on u from knot 2 to knot 6, which is 0 to 3, and on v from 0
  // to 2. The change therefore reaches all 3 by 2 spans.
  s.set_control_point(Vector3(5.0, 6.0, 40.0), 2, 1);
  EXPECT_LT(largest_gap(s, 0, 3, 0, 2, 2), 1e-11);
  double P[3];
  // Also goes through the public evaluation, which must divide the weighted sum by the weight.
  s.eval(P, 1.5, 0.5);
  double H[3][3][4];
  s.by_basis(1.5, 0.5, 0, H);
  EXPECT_NEAR(P[2], H[0][0][2] / H[0][0][3], 1e-12);
}

TEST(SurfaceSpanCache, HighDegreesAreSummedFromTheBasis) {
  constexpr int p = BsplSurface::kMaxSpanDegree + 1;
  std::vector<double> ku(2 * (p + 1), 0.0), kv{0, 0, 1, 1};
  // The first p + 1 knots are 0 and the rest 1: a single span with 2(p + 1) - p - 1 = p + 1
  // control points.
  std::fill(ku.begin() + p + 1, ku.end(), 1.0);
  const std::vector<double> pts = net_points(p + 1, 2), w = net_weights(p + 1, 2);
  Probe s(pts.data(), w.data(), ku.data(), p, p + 1, kv.data(), 1, 2);
  ASSERT_TRUE(s.is_complete());
  double H[3][3][4], P[3];
  EXPECT_FALSE(s.by_span(0.5, 0.5, 0, H));
  s.eval(P, 0.3, 0.6);
  s.by_basis(0.3, 0.6, 0, H);
  // Multiplying by the reciprocal matters, as the comparison below is exact: a plain division can
  // differ in the last bit.
  const double f = 1.0 / H[0][0][3];
  for (int c = 0; c < 3; ++c) EXPECT_EQ(P[c], H[0][0][c] * f);
}

// No evaluation precedes the threads, so the spans are first needed while all four are running.
TEST(SurfaceSpanCache, ThreadsReadTheSameSurfaceAtOnce) {
  const std::vector<double> ku{0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4}, kv{0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
  const std::vector<double> pts = net_points(7, 6), w = net_weights(7, 6);
  NurbsSurface s(pts.data(), w.data(), ku.data(), 3, 7, kv.data(), 3, 6);
  ASSERT_TRUE(s.is_complete());
  auto sweep = [&s](std::vector<double>* out) {
    for (int a = 0; a <= 200; ++a)
      for (int b = 0; b <= 200; ++b) {
        double P[3], Su[3], Sv[3];
        // For a given a, b runs through all 201 values of v, starting 37 steps further on for the
        // next a. Row 1 starts at 3 * 37 / 200 = 0.555, so the sweep jumps between v spans.
        s.derivs(P, Su, Sv, nullptr, nullptr, nullptr, 4.0 * a / 200, 3.0 * ((a * 37 + b) % 201) / 200);
        out->insert(out->end(), {P[0], P[1], P[2], Su[0], Sv[2]});
      }
  };
  std::vector<double> results[4];
  std::vector<std::thread> threads;
  for (auto& r : results) threads.emplace_back(sweep, &r);
  for (auto& t : threads) t.join();
  // Equality is exact: whichever thread gets to a span first, the numbers must not depend on it.
  // The joins above must come before this read.
  for (int k = 1; k < 4; ++k) EXPECT_EQ(results[k], results[0]);
}

}  // namespace
