#include <cmath>

#include "uvpost/toolpath_technology.h"
#include "uvpost_fixture.h"

namespace {

using namespace uvpost;

struct Params {
  int kind = 99, number = 0, moves = 0, cycle = 0, result = 0;
  double value = 0, start = 0, t1 = 0, t2 = 0, t3 = 0, t6 = 0, t7 = 0, time = 0;
};

Params scan(const std::string& file, int quick = 1) {
  Params p;
  p.result = Toolpath_params(file.c_str(), &p.kind, &p.value, &p.start, &p.t1, &p.t2, &p.t3, &p.t6, &p.t7,
                             &p.number, &p.moves, &p.time, &p.cycle, quick);
  return p;
}

TEST_F(UvpostTest, AptFormIsKind1000) {
  spit(path("a.1"), "REMARK/ part\nGOTO/1,2,3\n");
  const Params p = scan(path("a.1"));
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(p.kind, kToolpathApt);
  EXPECT_EQ(scan(path("none.1")).result, 0);
}

TEST_F(UvpostTest, QuarterCircleAddsItsArcLength) {
  // A straight move first (the first straight move adds no time), then the
  // arc: previous point, a negative-code mark, end point. Feed 1 at work
  // feed 1: the time is the length.
  settings().feed_work = 1;
  const double r = 10, m = r / std::sqrt(2.0);
  char text[512];
  std::snprintf(text, sizeof text,
                "Ccomment\n10 0 50 4 0 0 0\n0\n0 0 0 1\n0\n10 0 0 1\n-1\n%.12g %.12g 0 1\n0\n0 10 0 1\n", m, m);
  spit(path("arc.2"), text);
  // Timed with the work height of the settings: z 0 with feed index 1.
  const Params p = scan(path("arc.2"), 1);
  EXPECT_EQ(p.kind, kToolpath2D);
  EXPECT_NEAR(p.time, 15.708, 5e-4);
  EXPECT_EQ(p.moves, 3);
  EXPECT_EQ(p.t1, 10);
  EXPECT_EQ(p.number, 4);
}

TEST_F(UvpostTest, CollinearArcCountsAsAStraightMove) {
  settings().feed_work = 1;
  spit(path("line.3"), "10 0 50 4 0 0 0\n0\n0 0 0 1\n0\n5 0 0 1\n-1\n7 0 0 1\n0\n10 0 0 1\n");
  EXPECT_NEAR(scan(path("line.3")).time, 5, 1e-12);
}

TEST_F(UvpostTest, ThreeDAndCycleKinds) {
  spit(path("p.4"), "6 3 40 2 0.5 0 0\n0\n0 0 10 3\n0\n5 5 1 4\n");
  Params p = scan(path("p.4"), 0);
  EXPECT_EQ(p.kind, kToolpath3D);
  EXPECT_EQ(p.value, 0.5);
  spit(path("c.5"), "6 3 40 2 0.5 0 0\n900\n");
  EXPECT_EQ(scan(path("c.5"), 0).kind, kToolpathCycle);
}

TEST_F(UvpostTest, TechnologyReadTakesCompleteRecordsOnly) {
  spit(path("t.6"), "6 3 40 2 0 0 0\n1003\n1003 50 20 0 5\n1008\n1008 100 200 300 400\n1008\n1008 1 2 3 4 5\n0\n0 0 0 1\n");
  double h[4] = {-1, -1, -1, -1}, f[7] = {-1, -1, -1, -1, -1, -1, -1};
  ASSERT_TRUE(ToolpathTechnologyRead(path("t.6").c_str(), &h[0], &h[1], &h[2], &h[3], &f[0], &f[1], &f[2], &f[3],
                                     &f[4], &f[5], &f[6]));
  EXPECT_EQ(h[0], 50);
  EXPECT_EQ(h[3], 5);
  // Five values take the four feedrates; a record of six leaves them all.
  EXPECT_EQ(f[0], 100);
  EXPECT_EQ(f[3], 400);
  EXPECT_EQ(f[4], -1);
}

TEST(CircleThrough3Points, CentreRadiusAndFailure) {
  double cx, cy, r;
  int dir;
  ASSERT_TRUE(CircleThrough3Points(10, 0, 0, 10, -10, 0, &cx, &cy, &r, &dir));
  EXPECT_NEAR(cx, 0, 1e-12);
  EXPECT_NEAR(r, 10, 1e-12);
  EXPECT_EQ(dir, 1);
  EXPECT_FALSE(CircleThrough3Points(0, 0, 1, 1, 2, 2, &cx, &cy, &r, &dir));
  // Found by fuzzing: points whose circle lies beyond the doubles have none.
  EXPECT_FALSE(CircleThrough3Points(0, 0, 1e160, 1e160, 2e160, 0, &cx, &cy, &r, &dir));
  EXPECT_FALSE(CircleThrough3Points(0, 0, 1, 1, 1e200, -3, &cx, &cy, &r, &dir));
}

// Toolpaths found by fuzzing the scan: a NaN or infinite coordinate ends
// the moves as a damaged record does, and an arc through far points counts
// as its chord; the running time is a time, never NaN.
TEST_F(UvpostTest, DamagedOrFarPointsGiveARunningTime) {
  settings().feed_work = 1;
  const struct {
    const char* what;
    const char* text;
    int moves;
  } cases[] = {
      {"a NaN coordinate", "10 0 50 4 0 0 0\n0\n0 0 0 1\n0\n5 0 0 1\n0\nnan 0 0 1\n0\n9 0 0 1\n", 2},
      {"an infinite height", "10 0 50 4 0 0 0\n0\n0 0 0 1\n0\n5 0 -inf 1\n", 1},
      {"an arc through points at 1e160", "10 0 50 4 0 0 0\n0\n0 0 0 1\n-1\n1e160 1e160 0 1\n0\n2e160 0 0 1\n", 2},
  };
  for (const auto& c : cases) {
    spit(path("f.7"), c.text);
    for (int quick : {0, 1}) {
      const Params p = scan(path("f.7"), quick);
      EXPECT_EQ(p.result, 1) << c.what;
      EXPECT_EQ(p.moves, c.moves) << c.what;
      EXPECT_FALSE(std::isnan(p.time)) << c.what;
      EXPECT_GE(p.time, 0) << c.what;
    }
  }
}

}  // namespace
