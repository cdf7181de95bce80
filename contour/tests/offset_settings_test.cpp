// The typed offset entry and the classic calls on top of it: the numbers
// and words of the classic calls stand for the same settings, and both
// entries make the same offsets.
#include <gtest/gtest.h>

#include <cmath>

#include "contour/contour.h"
#include "engine_context.h"
#include "test_util.h"

namespace {

namespace zc = zor::contour;

constexpr double kPi = 3.14159265358979323846;

class OffsetSettingsTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetContourEngine(); }
};

TEST_F(OffsetSettingsTest, ClassicParametersAreTheStoredSettings) {
  SetOffsetParamsEx(2.0, 0.5, -13, 6, 3, 0.25, 1.5);
  zc::OffsetSettings s = zc::StoredOffsetSettings();
  EXPECT_EQ(s.distance, 2.0);
  EXPECT_EQ(s.step, 0.5);
  EXPECT_EQ(static_cast<int>(s.mode), -13);  // kept as given, read by its magnitude
  EXPECT_EQ(s.levels, 3);
  EXPECT_EQ(s.join, zc::Join::ByFactor);
  EXPECT_EQ(s.cornerFlags, zc::CornerFlags::RoundedCornersAndCaps | zc::CornerFlags::ExtendedAtArcs);
  EXPECT_TRUE(zc::Has(s.cornerFlags, zc::CornerFlags::ExtendedAtArcs));
  EXPECT_FALSE(zc::Has(s.cornerFlags, zc::CornerFlags::NoFillet));
  EXPECT_EQ(s.corners.first, 0.25);  // factors, as passed
  EXPECT_EQ(s.corners.second, 1.5);

  // The classic setter leaves the corner flags and turns degrees into radians.
  SetOffsetParams(1.0, 0.0, 1, 0, 0.0, 200.0);
  s = zc::StoredOffsetSettings();
  EXPECT_EQ(s.join, zc::Join::ByFactor);
  EXPECT_EQ(zc::CornerFlagsWord(s), 6);
  const zc::CornerLimits c = zc::CornerAngles(0.0, 200.0);
  EXPECT_EQ(s.corners.first, c.first);
  EXPECT_EQ(s.corners.second, c.second);
  EXPECT_NEAR(c.first, 0.1 * kPi / 180, 1e-9);
  EXPECT_NEAR(c.second, 179.9 * kPi / 180, 1e-6);
  EXPECT_EQ(zc::CornerAngles(90.0, 91.0).second, 0.0);  // no chamfer range
  EXPECT_EQ(zc::CornerAngles(NAN, 10.0).first, zc::CornerAngles(0.1, 10.0).first);

  // Stored through the typed entry, read through the classic one.
  zc::OffsetSettings t;
  t.distance = 3.0;
  t.step = 1.0;
  t.mode = zc::Mode::TwoPasses;
  t.levels = 2;
  t.corners = zc::CornerAngles(30.0, 150.0);
  zc::StoreOffsetSettings(t);
  double d, st, a, b;
  int mode, flags, levels;
  GetOffsetParamsEx(&d, &st, &mode, &flags, &levels, &a, &b);
  EXPECT_EQ(d, 3.0);
  EXPECT_EQ(st, 1.0);
  EXPECT_EQ(mode, 4);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(levels, 2);
  EXPECT_NEAR(a, 30.0, 1e-4);
  EXPECT_NEAR(b, 150.0, 1e-4);

  // Factors without a flag are angles: the engine reads the word alone.
  t.join = zc::Join::ByFactor;
  EXPECT_EQ(zc::CornerFlagsWord(t), 0);
  t.cornerFlags = zc::CornerFlags::NoFillet;
  EXPECT_EQ(zc::CornerFlagsWord(t), 1);
  t.join = zc::Join::ByAngle;
  EXPECT_EQ(zc::CornerFlagsWord(t), 0);
}

// The same run through both entries, and through the stored settings.
TEST_F(OffsetSettingsTest, TypedAndClassicEntriesMakeTheSameOffsets) {
  struct Case {
    zc::Mode mode;
    int levels;
    zc::Direction direction;
  } cases[] = {
      {zc::Mode::Layers, 2, zc::Direction::AsGiven},
      {zc::Mode::Layers, 0, zc::Direction::Reversed},
      {zc::Mode::TwoPasses, 0, zc::Direction::AsGiven},
      {zc::Mode::PlainThreePasses, 1, zc::Direction::AsGiven},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    zc::OffsetSettings s;
    s.distance = 2.0;
    s.step = 1.5;
    s.mode = c.mode;
    s.levels = c.levels;
    s.corners = zc::kRoundCorners;
    const int keep = c.direction == zc::Direction::Reversed ? 1 : 0;

    BCnt* typedSource = MakeRect(0, 0, 40, 25, false);
    BCnt* typedResult = nullptr;
    ASSERT_EQ(zc::Offset(s, 1e-6, &typedSource, &typedResult, c.direction), kOffsetDone);
    BCnt* classicSource = MakeRect(0, 0, 40, 25, false);
    BCnt* classicResult = nullptr;
    ASSERT_EQ(OffsetContoursAlt(keep, 1e-6, static_cast<int>(c.mode), 0, c.levels, 2.0, 1.5,
                                kPi - 0.001, 0.0, &classicSource, &classicResult),
              kOffsetDone);
    zc::StoreOffsetSettings(s);
    BCnt* storedSource = MakeRect(0, 0, 40, 25, false);
    BCnt* storedResult = nullptr;
    ASSERT_EQ(OffsetContours(keep, 1e-6, &storedSource, &storedResult), kOffsetDone);

    ASSERT_NE(typedResult, nullptr);
    ASSERT_EQ(CountContours(typedResult), CountContours(classicResult));
    ASSERT_EQ(CountContours(typedResult), CountContours(storedResult));
    for (const BCnt *a = typedResult, *b = classicResult, *d = storedResult; a;
         a = a->next, b = b->next, d = d->next) {
      ExpectSameContour(a, b);
      ExpectSameContour(a, d);
    }
    ExpectSameContour(typedSource, classicSource);
    FreeBCntList(&typedSource);
    FreeBCntList(&typedResult);
    FreeBCntList(&classicSource);
    FreeBCntList(&classicResult);
    FreeBCntList(&storedSource);
    FreeBCntList(&storedResult);
  }
}

}  // namespace
