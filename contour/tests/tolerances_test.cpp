/*
 * Checks how five engine tolerances are derived from an accuracy and a far distance, and how they
 * are held in the global gEngineTol. The tests overwrite that global and leave it changed, so
 * start values are checked on a copy, and the restore test first sets values of its own.
 */
#include <gtest/gtest.h>

#include "test_util.h"
#include "tolerances_internal.h"

namespace {

// Taken while the test program loads, before any test sets the tolerances.
const EngineTolerances kAtLoad = gEngineTol;

// The formulas would not give this set: tripling 9e-7 makes 2.7e-6, while tolFar starts at 3e-6.
TEST(EngineTolerancesTest, StartValuesAreFixedNotDerived) {
  EXPECT_EQ(kAtLoad.tolTiny, 1e-8);
  EXPECT_EQ(kAtLoad.tolNinth, 1e-7);
  EXPECT_EQ(kAtLoad.tolThird, 3e-7);
  EXPECT_EQ(kAtLoad.tolAccuracy, 9e-7);
  EXPECT_EQ(kAtLoad.tolFar, 3e-6);
}

// Signs are dropped, and zero accuracy becomes kEngineEps. A far value counts only if it exceeds
// the accuracy; otherwise it is three times the accuracy, so 0.01 with 0.01 gives 0.03. The tiny
// value is 0.3 of the ninth, capped at kEngineEps.
struct TolCase {
  double accuracy, far;
  double tiny, ninth, third, acc, farOut;
};

TEST(EngineTolerancesTest, SetFollowsTheFormulas) {
  const double e = kEngineEps;
  const TolCase cases[] = {
      {0, 0, e / 9 * 0.3, e / 9, e / 3, e, 3 * e},
      {-0.01, -0.05, e, 0.01 / 9, 0.01 / 3, 0.01, 0.05},
      {0.01, 0.02, e, 0.01 / 9, 0.01 / 3, 0.01, 0.02},
      {0.01, 0.01, e, 0.01 / 9, 0.01 / 3, 0.01, 0.03},
      {0.01, 0.005, e, 0.01 / 9, 0.01 / 3, 0.01, 0.03},
      {0.001, 0, e, 0.001 / 9, 0.001 / 3, 0.001, 0.003},
      {1e-6, 0, 1e-6 * (1.0 / 9) * 0.3, 1e-6 / 9, 1e-6 / 3, 1e-6, 3e-6},
  };
  for (const TolCase& c : cases) {
    // Three rows share accuracy 0.01, so this trace alone does not tell them apart.
    SCOPED_TRACE(c.accuracy);
    double a = SetEngineTolerances(c.accuracy, c.far);
    EXPECT_DOUBLE_EQ(a, c.acc);
    EXPECT_DOUBLE_EQ(gEngineTol.tolTiny, c.tiny);
    EXPECT_DOUBLE_EQ(gEngineTol.tolNinth, c.ninth);
    EXPECT_DOUBLE_EQ(gEngineTol.tolThird, c.third);
    EXPECT_DOUBLE_EQ(gEngineTol.tolAccuracy, c.acc);
    EXPECT_DOUBLE_EQ(gEngineTol.tolFar, c.farOut);
    // The two spellings of the middle pair name the same values.
    EXPECT_EQ(gEngineTol.tolFine, gEngineTol.tolNinth);
    EXPECT_EQ(gEngineTol.tolNear, gEngineTol.tolThird);
    // The values for an accuracy, asked for without setting them, are the
    // very ones set.
    const EngineTolerances f = EngineTolerancesFor(c.accuracy, c.far);
    // Exact comparison, unlike the rounding-tolerant checks against the table above.
    EXPECT_EQ(f.tolTiny, gEngineTol.tolTiny);
    EXPECT_EQ(f.tolNinth, gEngineTol.tolNinth);
    EXPECT_EQ(f.tolThird, gEngineTol.tolThird);
    EXPECT_EQ(f.tolAccuracy, gEngineTol.tolAccuracy);
    EXPECT_EQ(f.tolFar, gEngineTol.tolFar);
  }
}

TEST(EngineTolerancesTest, KeptPairRestoresAllFiveExactly) {
  SetEngineTolerances(0.01, 0.05);
  EngineTolerances before = gEngineTol;
  {
    EngineToleranceScope scope(kEngineEps, 5 * kEngineEps);
    // Shows the scope really changed the values, so the restore checks below mean something.
    EXPECT_EQ(gEngineTol.tolAccuracy, kEngineEps);
  }
  EXPECT_EQ(gEngineTol.tolTiny, before.tolTiny);
  EXPECT_EQ(gEngineTol.tolNinth, before.tolNinth);
  EXPECT_EQ(gEngineTol.tolThird, before.tolThird);
  EXPECT_EQ(gEngineTol.tolAccuracy, before.tolAccuracy);
  EXPECT_EQ(gEngineTol.tolFar, before.tolFar);
  double t, n, th, a, f;
  GetAllEngineTolerances(&t, &n, &th, &a, &f);
  EXPECT_EQ(a, 0.01);
  EXPECT_EQ(f, 0.05);
}

}  // namespace
