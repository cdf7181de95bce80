#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "geom_util.h"
#include "test_util.h"
#include "primitives_internal.h"

namespace {

using PrimitivesTest = EngineTest;
constexpr double kPi = 3.14159265358979323846;
constexpr double kS = 0.70710678118654752;

std::uint64_t Bits(double d) {
  std::uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

BCntElement Arc(double ex, double ey, double cx, double cy, double r, int dir) {
  BCntElement e{};
  e.x = ex;
  e.y = ey;
  e.cx = cx;
  e.cy = cy;
  e.radius = r;
  e.arcDir = dir;
  e.kind = 2;
  return e;
}

TEST_F(PrimitivesTest, QuarterArcMidpointAndLengthByDirection) {
  for (int dir : {1, -1}) {
    BCntElement e = Arc(0, 1, 0, 0, 1, dir);
    double mx, my;
    ArcMidpoint(1, 0, &e, &mx, &my);
    EXPECT_NEAR(mx, dir * kS, 1e-12);
    EXPECT_NEAR(my, dir * kS, 1e-12);
    EXPECT_NEAR(ArcLengthBetween(1, 0, 0, 1, &e), dir > 0 ? kPi / 2 : 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(CircleArcLength(1, 0, -1, 0, 0, 0, 1, dir), kPi, 1e-12);
  }
  EXPECT_DOUBLE_EQ(CircleArcLength(0, 0, 5e-7, 0, 0, 0, 1, 1), 5e-7);  // below tolAccuracy: chord
  EXPECT_EQ(CircleArcLength(0, 0, 5e-8, 0, 0, 0, 1, 1), 0.0);          // below tolNinth
}

TEST_F(PrimitivesTest, ArcHeightAndTangent) {
  BCntElement q = Arc(0, 1, 0, 0, 1, 1), big = Arc(0, 1, 0, 0, 1, -1);
  EXPECT_NEAR(ArcHeight(1, 0, &q), 1 - kS, 1e-12);
  EXPECT_NEAR(ArcHeight(1, 0, &big), 1 + kS, 1e-12);
  // The chord the height was measured over is handed out as Dist gives it,
  // also where the height is left at 0 (a radius below the third).
  BCntElement tiny = Arc(0.3, 0.1, 0.2, 0.05, 1e-9, 1);
  for (const BCntElement* e : {&q, &big, &tiny}) {
    double chord = -1;
    EXPECT_EQ(ArcHeightOverChord(1, 0, e, &chord), ArcHeight(1, 0, e));
    EXPECT_EQ(chord, cgeom::Dist(1, 0, e->x, e->y));
  }
  double tx, ty;
  ArcTangentAt(1, 0, &q, &tx, &ty);
  EXPECT_NEAR(tx, 0, 1e-15);
  EXPECT_NEAR(ty, 1, 1e-15);
  ArcTangentAt(1, 0, &big, &tx, &ty);
  EXPECT_NEAR(ty, -1, 1e-15);
  BCntElement zero = Arc(0, 1, 0, 0, 1, 0);
  ArcTangentAt(1, 0, &zero, &tx, &ty);
  EXPECT_NEAR(ty, -1, 1e-15);  // arcDir 0 counts as clockwise
  ArcTangentAt(0, 0, &q, &tx, &ty);
  EXPECT_EQ(tx, 1.0);
  EXPECT_EQ(ty, 0.0);
}

TEST_F(PrimitivesTest, SweepAndOnArcTests) {
  BCntElement q = Arc(0, 1, 0, 0, 1, 1);
  EXPECT_EQ(PointWithinArc(1, 0, &q, kS, kS), 1);
  EXPECT_EQ(PointWithinArc(1, 0, &q, -kS, -kS), 0);
  EXPECT_EQ(PointWithinArc(1, 0, &q, 2 * kS, 2 * kS), 1);  // projected onto the circle
  EXPECT_EQ(PointWithinArc(1, 0, &q, 0, 0), 0);            // the centre
  EXPECT_EQ(PointWithinArc(1, 0, &q, 1, 0), 1);            // an end
  EXPECT_EQ(PointOnArc(1, 0, &q, 2 * kS, 2 * kS), 0);      // off the circle
  BCntElement full = Arc(1, 0, 0, 0, 1, 1);
  EXPECT_EQ(PointWithinArc(1, 0, &full, 0, 1), 0);         // ends coincide: no sweep
  EXPECT_EQ(PointWithinCircleArc(1, 0, 0, 1, 1, 1, 0, 0, kS, kS), 1);
}

// The quarter-point test gives PointWithinArcBetween's answer for points on
// the circle: arcs of every size and direction, short to near-full sweeps and
// stretches whose ends lie within the accuracy of a quarter point.
TEST_F(PrimitivesTest, PointOnCircleWithinArcMatchesTheGeneralTest) {
  const double tn = gEngineTol.tolNinth;
  int checked = 0;
  for (double r : {1e-3, 0.7, 100.0, 3e4})
    for (int dir : {1, -1})
      for (double a0 = -3.1; a0 < 3.2; a0 += 0.37)
        for (double sweep : {1e-9, 1e-4, 0.3, kPi / 2, 2.0, kPi, 5.9, 2 * kPi - 1e-7})
          for (double nudge : {0.0, 0.3 * tn / r, -2.5 * tn / r}) {
            const double cx = 3.5, cy = -1.25, a1 = a0 + dir * sweep;
            const double sx = cx + r * std::cos(a0), sy = cy + r * std::sin(a0);
            BCntElement e = Arc(cx + r * std::cos(a1), cy + r * std::sin(a1), cx, cy, r, dir);
            const double px[6] = {cx, cx, cx - r, cx + r, cx + r * std::cos(a0 + nudge),
                                  cx + r * std::cos(a1 + nudge)};
            const double py[6] = {cy + r, cy - r, cy, cy, cy + r * std::sin(a0 + nudge),
                                  cy + r * std::sin(a1 + nudge)};
            for (int k = 0; k < 6; ++k) {
              ASSERT_EQ(PointOnCircleWithinArcBetween(sx, sy, e.x, e.y, &e, px[k], py[k]),
                        PointWithinArcBetween(sx, sy, e.x, e.y, &e, px[k], py[k]))
                  << "r " << r << " dir " << dir << " a0 " << a0 << " sweep " << sweep << " k "
                  << k;
              ++checked;
            }
          }
  EXPECT_GT(checked, 5000);
}

// The engine's inline minimum and maximum give the library's values, asked
// at run time (through volatile copies, out of the compiler's folding):
// equal values, zeros of either sign (the first of two that compare equal),
// a quiet NaN on either side. Bit for bit where the answer is a number.
TEST(EngineMinMax, AnswersAsTheLibrary) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double v[] = {-0.0, 0.0, 1.5, -2.25, 1e300, -1e-300, nan};
  auto same = [](double a, double b) {
    return std::isnan(a) ? std::isnan(b) : std::memcmp(&a, &b, sizeof a) == 0;
  };
  for (double x : v)
    for (double y : v) {
      volatile double vx = x, vy = y;
      EXPECT_TRUE(same(cgeom::Min(vx, vy), std::fmin(vx, vy))) << x << " " << y;
      EXPECT_TRUE(same(cgeom::Max(vx, vy), std::fmax(vx, vy))) << x << " " << y;
    }
}

// An arc's sagitta clamps the root's argument as the library's fmax does,
// bit for bit: chords shorter than, equal to and (ends off the circle)
// longer than the diameter, zeros of either sign, a point chord, NaNs and
// infinities. The inputs pass through volatile copies, out of the
// compiler's folding.
TEST(ArcSagittaTo, ClampsTheRootAsTheLibrary) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double sx, sy, ex, ey, cx, cy, radius;
    int dir;
    bool within;  // an arc of less than a half turn, with a sagitta
  };
  const Case cases[] = {
      {1, 0, 0, 1, 0, 0, 1, 1, true},                // a quarter turn
      {1, 0, -1, 1e-6, 0, 0, 1, 1, true},            // all but a half turn
      {2, 0, 0, 2, 0, 0, 1, 1, true},                // ends off the circle: past the diameter
      {3, 0, 0, 3, 0, 0, -1, 1, true},               // the same with the radius negative
      {0.0, -0.0, -0.0, 0.0, 0, 0, 0, 1, false},     // a point arc of no radius
      {1, -0.0, -0.0, 1, -0.0, -0.0, 1, 1, true},    // signed zeros
      {0, 1, 1, 0, 0, 0, 1, -1, true},               // turning the other way
      {nan, 0, 0, 1, 0, 0, 1, 1, false},             // a NaN end
      {1, 0, 0, 1, 0, 0, nan, 1, false},             // a NaN radius
      {1, 0, 0, 1, 0, 0, inf, 1, false},             // an infinite radius
      {1e300, 0, 0, 1e300, 0, 0, 1e300, 1, false},   // squares past the largest number
      {1e-170, 0, 0, 1e-170, 0, 0, 1e-170, 1, false} // squares below the least number
  };
  auto bits = [](double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
  };
  for (const Case& c : cases) {
    volatile double sx = c.sx, sy = c.sy, ex = c.ex, ey = c.ey, cx = c.cx, cy = c.cy,
                    radius = c.radius;
    const double got = cgeom::ArcSagittaTo(sx, sy, ex, ey, cx, cy, radius, c.dir);
    const double r = std::fabs(c.radius), dx = c.ex - c.sx, dy = c.ey - c.sy;
    const double half2 = (dx * dx + dy * dy) / 4;
    volatile double root = r * r - half2;  // the library's clamp asked at run time
    const double want =
        c.within ? half2 / (r + std::sqrt(std::fmax(0.0, root))) + 1e-12 * (1 + r) : -1.0;
    EXPECT_EQ(bits(got), bits(want)) << c.sx << " " << c.ex << " " << c.radius;
  }
}

// The exact minimum and maximum give the library's values bit for bit:
// equal values, quiet and signaling NaNs on either side. Both are asked at
// run time (the values pass through volatile copies): the compiler's own
// folding of a call on constants picks other NaN bits where two NaNs meet.
// Where -0.0 meets 0.0 the library's zero depends on the order the compiler
// passes them in; the exact ones give the first.
TEST(EngineMinMax, ExactAnswersAsTheLibraryBitForBit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double snan = std::numeric_limits<double>::signaling_NaN();
  const double v[] = {-0.0, 0.0, 1.5, -2.25, 1e300, -1e-300, nan, -nan, snan};
  for (double x : v)
    for (double y : v) {
      volatile double vx = x, vy = y;
      if (x == 0 && y == 0) {
        EXPECT_EQ(Bits(cgeom::ExactMin(vx, vy)), Bits(x)) << x << " " << y;
        EXPECT_EQ(Bits(cgeom::ExactMax(vx, vy)), Bits(x)) << x << " " << y;
        continue;
      }
      EXPECT_EQ(Bits(cgeom::ExactMin(vx, vy)), Bits(std::fmin(vx, vy))) << x << " " << y;
      EXPECT_EQ(Bits(cgeom::ExactMax(vx, vy)), Bits(std::fmax(vx, vy))) << x << " " << y;
    }
}

// SameBits tells values apart exactly where their bits differ: a zero from
// the other zero, the nearest neighbours of a value, one NaN from another;
// and holds a NaN equal to itself (== holds neither).
TEST(EngineSameBits, EqualExactlyWhereTheBitsAre) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double v[] = {0.0, -0.0, 1.5, std::nextafter(1.5, 2.0), std::nextafter(1.5, 1.0),
                      -1.5, 1e-310, nan, -nan};
  for (double x : v)
    for (double y : v) {
      volatile double vx = x, vy = y;
      EXPECT_EQ(cgeom::SameBits(vx, vy), Bits(x) == Bits(y)) << x << " " << y;
    }
}

// A point the root-free test finds surely on a circle lies within the
// tolerance of it by the root too (asked at run time): points off circles
// of small to large radius by up to twice the tolerance, inside and out,
// all round. Points off by a tenth of it are found so.
TEST(EngineOnCircle, SurelyOnTheCircleHoldsByTheRoot) {
  int sure = 0, near = 0;
  for (double r : {1e-3, 0.7, 3.0, 150.0, 1e5})
    for (double tol : {1e-9, 1e-6})
      for (int k = -200; k <= 200; ++k)
        for (int a = 0; a < 16; ++a) {
          const double off = tol * k / 100.0, angle = 0.3 + a * 0.39;
          const double cx = 2.5, cy = -1.25;
          volatile double x = cx + (r + off) * std::cos(angle);
          volatile double y = cy + (r + off) * std::sin(angle);
          const bool surely = cgeom::SurelyOnCircleWithin(x, y, cx, cy, r, tol);
          if (surely) {
            ++sure;
            EXPECT_LT(std::fabs(cgeom::Dist(x, y, cx, cy) - r), tol)
                << r << " " << tol << " " << off << " " << angle;
          }
          if (std::abs(k) <= 10 && r * 1e-12 < tol) {
            ++near;
            EXPECT_TRUE(surely) << r << " " << tol << " " << off << " " << angle;
          }
        }
  EXPECT_GT(sure, 1000);
  EXPECT_GT(near, 500);
}

// The rough distance off a circle lies within its slack of the library's,
// for coordinates and radii from the tiny to the huge (the plain root's sum
// of squares in range or not), a zero radius included; for input that is
// not finite the slack is infinite or NaN, so no tolerance is cleared by it.
TEST(EngineOnCircle, RoughOffCircleWithinItsSlackOfTheLibrary) {
  const double scales[] = {1e-160, 1e-100, 1e-3, 1, 1e3, 1e100, 1e150, 1e200};
  int n = 0;
  for (double s : scales)
    for (int i = 0; i < 200; ++i) {
      const double a = i * 0.0317, k = 1 + (i % 7) * 1e-9 - (i % 5) * 0.3;
      volatile double x = s * (0.7 + std::cos(a) * k), y = s * (-1.3 + std::sin(a) * k),
                      cx = s * 0.7, cy = -s * 1.3, r = (i % 11 == 0) ? 0.0 : s;
      double slack;
      const double rough = cgeom::RoughOffCircle(x, y, cx, cy, r, &slack);
      const double exact = std::fabs(cgeom::Dist(x, y, cx, cy) - r);
      if (std::isfinite(exact)) {
        EXPECT_LE(std::fabs(rough - exact), slack) << s << " " << i;
        ++n;
      }
    }
  EXPECT_GT(n, 1000);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double bad[][5] = {{inf, 0, 0, 0, 1}, {0, -inf, 0, 0, 1}, {nan, 0, 0, 0, 1},
                           {0, 0, nan, 0, 1}, {1, 0, 0, 0, inf}, {1, 0, 0, 0, nan},
                           {1e308, 0, -1e308, 0, 1}};
  for (const auto& b : bad) {
    double slack;
    const double rough = cgeom::RoughOffCircle(b[0], b[1], b[2], b[3], b[4], &slack);
    EXPECT_FALSE(std::fabs(rough - 1.0) > slack) << b[0] << " " << b[1] << " " << b[4];
    EXPECT_FALSE(std::isfinite(slack)) << b[0] << " " << b[1] << " " << b[4];
  }
}

// The root-free distance tests decide as Dist(a, b) < tol, <= tol, > tol and >= tol do: the
// same point, either sign of zero, differences at and around the tolerance
// and around half of it, a diagonal just inside and just outside, NaNs,
// infinities.
TEST(EngineDistBelow, DecidesAsTheDistance) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double t = 1e-6;
  const double v[] = {0.0, -0.0, t, -t, std::nextafter(t, 0.0), 0.5 * t,
                      std::nextafter(0.5 * t, t), 0.7 * t, 0.71 * t, 2 * t, -0.70710678 * t,
                      nan, inf, -inf, 1e300};
  for (double dx : v)
    for (double dy : v)
      for (double tol : {t, 0.0, nan}) {
        const double d = cgeom::Dist(1.0, -2.0, 1.0 + dx, -2.0 + dy);
        EXPECT_EQ(cgeom::DistBelow(1.0, -2.0, 1.0 + dx, -2.0 + dy, tol), d < tol)
            << dx << " " << dy << " " << tol;
        EXPECT_EQ(cgeom::DistAtMost(1.0, -2.0, 1.0 + dx, -2.0 + dy, tol), d <= tol)
            << dx << " " << dy << " " << tol;
        EXPECT_EQ(cgeom::DistAbove(1.0, -2.0, 1.0 + dx, -2.0 + dy, tol), d > tol)
            << dx << " " << dy << " " << tol;
        EXPECT_EQ(cgeom::DistAtLeast(1.0, -2.0, 1.0 + dx, -2.0 + dy, tol), d >= tol)
            << dx << " " << dy << " " << tol;
      }
}

// The root of the squares, which the proofs that neighbours meet only at
// their join take an arc's chord by, keeps within four units in the last
// place of the library's distance over lengths from 1e-200 to 1e200 (where
// the squares underflow or overflow), at every slope, and a NaN fails a
// chord test. Asked at run time (through volatile copies).
TEST(EngineRootOfSquares, KeepsWithinUlpsOfTheDistance) {
  for (double len : {1e-200, 1e-152, 1e-6, 3.3e-4, 0.7, 2.4, 100.0, 1234.5, 1e152, 1e200})
    for (int k = 0; k < 97; ++k) {
      volatile double vx = len * std::cos(0.0653 * k), vy = -len * std::sin(0.0653 * k);
      const double exact = std::hypot(vx, vy), got = cgeom::RootOfSquares(vx, vy);
      EXPECT_LE(std::fabs(got - exact), 4 * std::numeric_limits<double>::epsilon() * exact)
          << len << " " << k;
    }
  volatile double tiny = 3e-300, huge = 1e300, nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(cgeom::RootOfSquares(tiny, 0.0), 3e-300);
  EXPECT_EQ(cgeom::RootOfSquares(0.0, -huge), 1e300);
  EXPECT_EQ(cgeom::RootOfSquares(0.0, 0.0), 0.0);
  EXPECT_FALSE(cgeom::RootOfSquares(nan, 1.0) >= 0);
}

// The test from the centre alone that no axis point of an arc's circle lies
// within a stretch of it skips the four point tests only where each would
// answer "not within": over arcs of every length at radii from 1e-100 to
// 1e100, about the origin and far from it, both ways round, starting
// anywhere and ending or starting a hair short of or past an axis point.
TEST_F(PrimitivesTest, NoAxisPointWithinOnlyWhereTheStretchTestFindsNone) {
  std::vector<std::pair<double, double>> arcs;  // start angle, sweep
  for (double sweep : {1e-9, 1e-6, 1e-3, 0.02, 0.4, 1.5, 3.1, 3.2, 5.0}) {
    for (int k = 0; k < 64; ++k) arcs.push_back({2 * kPi * k / 64 + 0.001, sweep});
    for (int q = 0; q < 4; ++q)
      for (double hair : {-1e-4, -1e-8, -1e-12, 1e-12, 1e-8, 1e-4}) {
        arcs.push_back({q * kPi / 2 + hair, sweep});          // starting near it
        arcs.push_back({q * kPi / 2 + hair - sweep, sweep});  // ending near it
      }
  }
  int tried = 0, skipped = 0;
  for (double r : {1e-100, 1e-4, 1.0, 250.0, 1e7, 1e100})
    for (double off : {0.0, 1.0})
      for (int dir : {1, -1})
        for (auto [a0, sweep] : arcs) {
          const double cx = 37 * off * r, cy = -23 * off * r;
          const double a1 = dir > 0 ? a0 + sweep : a0 - sweep;
          const double sx = cx + r * std::cos(a0), sy = cy + r * std::sin(a0);
          const BCntElement e = Arc(cx + r * std::cos(a1), cy + r * std::sin(a1), cx, cy, r, dir);
          ++tried;
          if (!cgeom::NoAxisPointWithin(sx, sy, e.x, e.y, &e)) continue;
          ++skipped;
          const ArcStretchTest stretch(sx, sy, e.x, e.y, &e);
          const double px[4] = {cx, cx, cx - r, cx + r}, py[4] = {cy + r, cy - r, cy, cy};
          for (int k = 0; k < 4; ++k)
            EXPECT_EQ(stretch.Within(px[k], py[k]), 0)
                << r << " " << off << " " << dir << " " << a0 << " " << sweep << " " << k;
        }
  EXPECT_GT(skipped, tried / 4);
  EXPECT_LT(skipped, tried);
}

// The series test of an arc's recorded length decides, where it decides at
// all, as the arc sine does: lengths off by around the tolerance, just
// inside and just outside it, at half turns down to tiny ones, on radii from
// a hundredth to a thousand; a NaN or an x beyond a half is left to the
// caller. Asked at run time (through volatile copies).
TEST(EngineMinorArcLength, DecidesAsTheArcSine) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double within = 2.5e-7;
  int decided = 0, near = 0;
  for (double r : {0.01, 1.0, 2.4, 48.0, 1000.0})
    for (double x : {1e-4, 1.25e-3, 0.01, 0.1, 0.3, 0.5})
      for (double off : {0.0, 0.5, 0.999999, 1.0, 1.000001, 2.0, 1e3})
        for (int sign : {1, -1}) {
          volatile double vx = x, vr = r;
          const double length = 2.0 * std::asin(std::fabs(vx)) * vr;
          const double recorded = length + sign * off * within;
          volatile double vrec = recorded;
          const int got = cgeom::MinorArcLengthWithin(vrec, vx, vr, within);
          if (got < 0) continue;
          ++decided;
          if (off > 0.99 && off < 1.01) ++near;
          EXPECT_EQ(got == 1, std::fabs(recorded - length) < within)
              << r << " " << x << " " << off << " " << sign;
        }
  EXPECT_GT(decided, 150);
  EXPECT_GT(near, 25);
  volatile double vnan = nan;
  EXPECT_EQ(cgeom::MinorArcLengthWithin(vnan, 0.01, 1.0, within), -1);
  EXPECT_EQ(cgeom::MinorArcLengthWithin(0.02, vnan, 1.0, within), -1);
  EXPECT_EQ(cgeom::MinorArcLengthWithin(2.0, 0.6, 1.0, within), -1);
}

TEST_F(PrimitivesTest, LocatePointOnLineElement) {
  BCntElement line{};
  line.x = 10;
  line.y = 0;
  const struct { double x, y; int expect; } cases[] = {
      {0, 0, 1}, {10, 0, 3}, {5, 0, 2}, {12, 0, 4}, {-2, 0, 0}, {8, 1, 4}, {2, 1, 0}};
  for (const auto& c : cases) EXPECT_EQ(LocatePointOnElement(0, 0, &line, c.x, c.y), c.expect) << c.x;
}

TEST_F(PrimitivesTest, PointAlongArcTurnsByLength) {
  BCntElement q = Arc(0, 1, 0, 0, 2, 1);
  double x, y;
  PointAlongArc(2, 0, &q, kPi, &x, &y);  // a quarter of radius 2
  EXPECT_NEAR(x, 0, 1e-12);
  EXPECT_NEAR(y, 2, 1e-12);
  PointAlongArc(0, 0, &q, 1, &x, &y);
  EXPECT_EQ(x, 0.0);
}

TEST_F(PrimitivesTest, RefitsAndArcFromCentre) {
  BCntElement e = Arc(-1, 0, 0, 0, 1, 1);
  SetArcFromCentre(1, 0, 0, 0, -1, 0, &e);
  EXPECT_EQ(e.arcDir, 1);  // exactly opposite: cross product 0
  BCntElement r = Arc(4, 0, 0, 0, 1, 1);  // chord 4 longer than the diameter
  RefitArcCentre(0, 0, &r);
  EXPECT_DOUBLE_EQ(r.cx, 2);
  EXPECT_DOUBLE_EQ(r.radius, 2);
  // End moved: the centre is refitted so that both ends lie on the circle.
  BCntElement m = Arc(0, 1.001, 0, 0, 1, 1);
  RefitArcCentre(1, 0, &m);
  EXPECT_NEAR(std::hypot(1 - m.cx, 0 - m.cy), 1, 1e-12);
  EXPECT_NEAR(std::hypot(0 - m.cx, 1.001 - m.cy), 1, 1e-12);
  EXPECT_EQ(m.arcDir, 1);
  BCntElement k = Arc(0, 1.2, 0, 0, 1, 1);
  RefitArcRadius(0, 1, 0, &k);
  EXPECT_NEAR(std::hypot(1 - k.cx, 0 - k.cy), k.radius, 1e-9);
  EXPECT_NEAR(std::hypot(0 - k.cx, 1.2 - k.cy), k.radius, 1e-9);
  EXPECT_EQ(k.arcDir, 1);
  EXPECT_EQ(TurnMatchesDirection(1, 0, 0, 1, nullptr), 0);
  TurnCircle c{0, 0, 0, 1};
  EXPECT_EQ(TurnMatchesDirection(1, 0, 0, 1, &c), 1);
  c.direction = -1;
  EXPECT_EQ(TurnMatchesDirection(1, 0, 0, 1, &c), -1);
  int inside;
  PointWithinArcThrough(1, 0, 0, 1, -1, 0, kS, kS, &inside);
  EXPECT_EQ(inside, 1);
  PointWithinArcThrough(1, 0, 0, 1, -1, 0, 0, -1, &inside);
  EXPECT_EQ(inside, 0);
}

// An arc whose centre fits its ends is left bit for bit by the refit; one
// that does not fit has its centre moved. Ends off the circle by rounding
// fit without a root, ends off by less than tolTiny (3.3e-8 here) fit by
// their distances, and a chord below tolNinth fits whatever the centre.
TEST_F(PrimitivesTest, RefitLeavesExactlyTheArcsWhoseCentreFits) {
  const double c3 = 0.1 + 0.2;  // 0.3 off by rounding
  struct Case {
    double sx, sy;
    BCntElement e;
    bool fits;
  };
  const Case cases[] = {
      {1, 0, Arc(0, 1, 0, 0, 1, 1), true},
      {c3 + 2 * std::cos(0.3), 2 * std::sin(0.3), Arc(0.3 + 2 * std::cos(1.9), 2 * std::sin(1.9), c3, 0, 2, 1), true},
      {1 + 2e-8, 0, Arc(0, 1, 0, 0, 1, 1), true},
      {1, 0, Arc(0, -1 - 2e-8, 0, 0, 1, -1), true},
      {1, 0, Arc(1 + 5e-8, 5e-8, 7, 3, 2, 1), true},
      {1 + 1e-6, 0, Arc(0, 1, 0, 0, 1, 1), false},
      {1, 0, Arc(0, 1.001, 0, 0, 1, 1), false},
      {0, 0, Arc(4, 0, 0, 0, 1, 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sx);
    EXPECT_EQ(ArcCentreFits(c.sx, c.sy, &c.e), c.fits);
    BCntElement e = c.e;
    RefitArcCentre(c.sx, c.sy, &e);
    const bool same = std::memcmp(&e, &c.e, sizeof e) == 0;
    EXPECT_EQ(same, c.fits);
  }
}

// Where the chords settle it, the lengths along an arc to two points of its
// circle compare no shorter than the length to its end, as ArcLengthBetween
// gives them: so those lengths need not be taken. Arcs of every size and
// direction, from short ones far from the points to ones that pass them,
// end near them, or turn half the circle.
TEST_F(PrimitivesTest, ChordsSettleWhetherAnArcReachesTwoPointsFirst) {
  int settled = 0, passing = 0;
  for (int dir : {1, -1})
    for (double r : {1e-5, 0.5, 100.0, 3e4})
      for (int i = 0; i < 72; ++i)
        for (double sweep : {1e-9, 1e-4, 0.01, 0.7, 1.5, kPi - 1e-10, kPi, 3.0, 6.0}) {
          const double cx = 3, cy = -2, a0 = 2 * kPi * i / 72 + 0.013;
          const double a1 = a0 + dir * sweep;
          const double qx = cx + r * std::cos(a0), qy = cy + r * std::sin(a0);
          BCntElement e = Arc(cx + r * std::cos(a1), cy + r * std::sin(a1), cx, cy, r, dir);
          for (int pair = 0; pair < 2; ++pair) {
            const double ax = pair ? cx : cx - r, ay = pair ? cy - r : cy;
            const double bx = pair ? cx : cx + r, by = pair ? cy + r : cy;
            const double lE = ArcLengthBetween(qx, qy, e.x, e.y, &e);
            const double lA = ArcLengthBetween(qx, qy, ax, ay, &e);
            const double lB = ArcLengthBetween(qx, qy, bx, by, &e);
            if (lA < lE || lB < lE) ++passing;
            if (!cgeom::ArcReachesBothNoSooner(qx, qy, e.x, e.y, &e, ax, ay, bx, by)) continue;
            ++settled;
            EXPECT_FALSE(lA < lE) << r << " " << i << " " << sweep;
            EXPECT_FALSE(lB < lE) << r << " " << i << " " << sweep;
          }
        }
  // Both kinds occur, and most short arcs are settled by their chords.
  EXPECT_GT(passing, 500);
  EXPECT_GT(settled, 2000);
}

// An arc does not pass, between the accuracy from its start and the
// accuracy before its end, a point of its circle its chord shows to lie at
// its start, at its end or past it: the length ArcLengthBetween gives the
// point (a length within the accuracy of a full turn counting as none)
// lies outside that stretch. Quarter arcs whose ends stand a rounding off
// the circle's extremes, arcs of every size and direction, points a small
// part of the accuracy from the ends and more, and on either side of the
// chord.
TEST_F(PrimitivesTest, ChordsShowPointsAnArcDoesNotPass) {
  const double ta = gEngineTol.tolAccuracy;
  int shown = 0, passed = 0;
  for (int dir : {1, -1})
    for (double r : {1e-5, 0.5, 100.0, 3e4})
      for (int i = 0; i < 72; ++i)
        for (double sweep : {1e-4, 0.01, 0.7, kPi / 2, 2.0, 2.2, kPi - 1e-10, 3.0, 6.0}) {
          const double cx = 3, cy = -2, a0 = 2 * kPi * i / 72 + (i % 18 == 0 ? 0 : 0.013);
          const double a1 = a0 + dir * sweep;
          const double qx = cx + r * std::cos(a0), qy = cy + r * std::sin(a0);
          BCntElement e = Arc(cx + r * std::cos(a1), cy + r * std::sin(a1), cx, cy, r, dir);
          const double lE = ArcLengthBetween(qx, qy, e.x, e.y, &e);
          const cgeom::ArcChordTest chord(qx, qy, e.x, e.y, &e);
          std::vector<std::pair<double, double>> points = {
              {cx, cy - r}, {cx, cy + r}, {cx - r, cy}, {cx + r, cy}};
          for (int k = 0; k < 12; ++k) {
            const double a = a0 + dir * (k + 0.5) * kPi / 6;
            points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
          }
          // Along the circle a little way either side of the ends.
          for (double d : {0.5e-6 * ta, 2e-6 * ta, 0.5 * ta, 3 * ta})
            for (double a : {a0 - d / r, a0 + d / r, a1 - d / r, a1 + d / r})
              points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
          for (auto [x, y] : points) {
            double l = ArcLengthBetween(qx, qy, x, y, &e);
            if (l > 2 * kPi * r - ta) l = 0;
            const bool passes = l > ta && l < lE - ta;
            passed += passes;
            if (!chord.NotPassed(x, y)) continue;
            ++shown;
            EXPECT_FALSE(passes) << r << " " << i << " " << sweep << " " << x << " " << y;
          }
        }
  EXPECT_GT(passed, 2000);
  EXPECT_GT(shown, 5000);
}

}  // namespace
