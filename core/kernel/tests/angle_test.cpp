/*
 * Checks an angle that can be held by its cosine and sine alone, with radians worked out when
 * first asked for. Faulty input does not stop a test: it leaves report texts, which take_checks
 * returns and clears. Tests that compare reports therefore drain them first, so that nothing left
 * by an earlier test is counted.
 */
#include "kernel/angle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/vector3.h"
#include "report_capture.h"

using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

TEST(Angle, BetweenVectors) {
  take_checks();
  Angle a;
  a.set_between(Vector3(1, 0, 0), Vector3(0, 1, 0));
  EXPECT_EQ(a.cos(), 0.0);
  EXPECT_EQ(a.sin(), 1.0);
  // Setting from vectors leaves the radians pending; the read on the next line fills them in,
  // which the second has_radians call confirms.
  EXPECT_FALSE(a.has_radians());
  EXPECT_DOUBLE_EQ(a.radians(), M_PI / 2);
  EXPECT_TRUE(a.has_radians());
  a.set_between(Vector3(1, 0, 0), Vector3(-1, 0, 0));
  EXPECT_EQ(a.cos(), -1.0);
  EXPECT_EQ(a.sin(), 0.0);
  EXPECT_DOUBLE_EQ(a.radians(), M_PI);
  EXPECT_TRUE(take_checks().empty());
  a.set_between(Vector3(1, 0, 0), Vector3(0, 0, 0));
  EXPECT_EQ(take_checks().front(), "invalid argument | invalid vector");
}

TEST(Angle, SetterChecks) {
  struct Case {
    const char* name;
    void (*run)(Angle&);
    Texts reports;
  };
  // An out-of-range cosine or sine gives two reports, one for the argument and one for its
  // partner. The pair 0.6, 0.8 passes because 0.36 + 0.64 = 1, while 0.6, 0.9 sums to 1.17.
  const Case cases[] = {
      {"cos 1.5", [](Angle& a) { a.set_cos(1.5); },
       {"invalid argument | invalid cosine", "invalid sine"}},
      {"sin -2", [](Angle& a) { a.set_sin(-2); },
       {"invalid argument | invalid sine", "invalid cosine"}},
      {"cos,sin 0.6,0.8", [](Angle& a) { a.set_cos_sin(0.6, 0.8); }, {}},
      {"cos,sin 0.6,0.9", [](Angle& a) { a.set_cos_sin(0.6, 0.9); },
       {"invalid argument | invalid cos,sin"}},
      {"radians unset", [](Angle& a) { a.set_radians(-DBL_MAX); },
       {"invalid argument | created invalid angle"}},
  };
  for (const Case& c : cases) {
    take_checks();
    // Every case starts from a fresh valid angle, so its reports come from the setter alone.
    Angle a(0.25);
    c.run(a);
    EXPECT_EQ(take_checks(), c.reports) << c.name;
  }
}

TEST(Angle, ConstructorFromUnsetRadiansReportsTwice) {
  take_checks();
  Angle a(-DBL_MAX);
  EXPECT_EQ(take_checks(), (Texts{"invalid argument | created invalid angle",
                                  "invalid argument | created invalid angle"}));
}

// The cosine 0.5 alone would also fit pi / 3; the negative sine selects 5 pi / 3, given as a
// positive value and not as -pi / 3.
TEST(Angle, RadiansFromNegativeSineLieInUpperHalfTurn) {
  Angle a;
  a.set_cos_sin(0.5, -std::sqrt(3.0) / 2);
  EXPECT_NEAR(a.radians(), Angle::kTwoPi - M_PI / 3, 1e-12);
}

TEST(Angle, InvalidAngleReportsOnEveryRead) {
  take_checks();
  Angle a;
  EXPECT_TRUE(a.is_invalid());
  (void)a.cos();
  EXPECT_EQ(take_checks(), Texts{"invalid argument | invalid angle"});
  (void)a.radians();
  // Reading radians gives two reports where the cosine gave one; the earlier report was already
  // drained.
  EXPECT_EQ(take_checks(), (Texts{"invalid argument | invalid angle", "invalid argument | invalid angle"}));
}

TEST(Angle, SumKeepsRadiansOnlyWhenBothKnown) {
  take_checks();
  Angle given(0.5);
  Angle pending;
  // Set by cosine only, so this operand has no radians and the sum must recover 0.75 from its
  // cosine and sine, hence the looser tolerance.
  pending.set_cos(std::cos(0.25));
  Angle sum = given + pending;
  EXPECT_FALSE(sum.has_radians());
  EXPECT_NEAR(sum.radians(), 0.75, 1e-12);
  Angle inplace(0.5);
  inplace += pending;
  EXPECT_FALSE(inplace.has_radians());
  Angle both = given + Angle(0.25);
  EXPECT_TRUE(both.has_radians());
  EXPECT_DOUBLE_EQ(both.radians(), 0.75);
  Angle diff = given - Angle(0.25);
  EXPECT_DOUBLE_EQ(diff.radians(), 0.25);
  EXPECT_NEAR(diff.cos(), std::cos(0.25), 1e-15);
  EXPECT_TRUE(take_checks().empty());
}

TEST(Angle, ScalingAndNegation) {
  Angle a(0.5);
  Angle twice = 2.0 * a;
  EXPECT_DOUBLE_EQ(twice.radians(), 1.0);
  a *= 3.0;
  EXPECT_DOUBLE_EQ(a.radians(), 1.5);
  EXPECT_DOUBLE_EQ(a.cos(), std::cos(1.5));
  Angle n = -a;
  // Negation keeps the sign of the radians and does not wrap the result into 0 to 2 pi.
  EXPECT_DOUBLE_EQ(n.radians(), -1.5);
  EXPECT_DOUBLE_EQ(n.sin(), std::sin(-1.5));
}

TEST(Angle, CopyOfInvalidAngleReports) {
  take_checks();
  Angle a;
  Angle b(a);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | invalid angle"});
}

}  // namespace
