// The tool symbol, the pens of the moves, arcs through three points and the
// display list of a drawn toolpath.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "toolpath/path_records.h"
#include "toolpath/toolpath_display.h"
#include "toolpath_fixture.h"

namespace zor::toolpath::test {
namespace {

TEST(ToolpathDisplay, AZeroDiameterCutterIsAVerticalLineOfItsLength) {
  ASSERT_EQ(BuildToolSymbol(0, 0, 12, 0), 1);
  double p[3];
  tool_symbol_point(0, p);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 12);
  for (int i = 1; i < kToolSymbolPoints; ++i) {
    tool_symbol_point(i, p);
    EXPECT_EQ(std::fabs(p[0]) + std::fabs(p[1]) + std::fabs(p[2]), 0.0) << i;
  }
  // A ball cutter: the tip at the origin, the top ring at the length.
  ASSERT_EQ(BuildToolSymbol(10, 5, 30, 0), 1);
  tool_symbol_point(8, p);
  EXPECT_NEAR(p[2], 0, 1e-12);
  tool_symbol_point(68, p);
  EXPECT_NEAR(p[0], 5, 1e-12);
  EXPECT_NEAR(p[2], 30, 1e-12);
  tool_symbol_point(7, p);
  EXPECT_NEAR(std::hypot(p[0], p[2] - 5), 5, 1e-9);  // on the ball
  FreeToolSymbol();
}

TEST(ToolpathDisplay, PensFollowTheFeedCode) {
  const int pens[] = {13, 13, 14, 13, 13, 10, 14, -1, -1};
  for (int feed = 0; feed < 9; ++feed) EXPECT_EQ(feed_pen(feed), pens[feed]) << feed;
  EXPECT_EQ(feed_pen(-1), -1);
}

TEST(ToolpathDisplay, ArcsThroughThreePoints) {
  const double a[3] = {10, 0, 2}, b[3] = {0, 10, 7}, c[3] = {-10, 0, 9};
  double centre[3], radius = 0, start = 0, step = 0;
  int steps = 0;
  ASSERT_EQ(ArcThrough3Points(a, b, c, centre, &radius, &start, &step, &steps), 1);
  EXPECT_NEAR(centre[0], 0, 1e-12);
  EXPECT_NEAR(centre[1], 0, 1e-12);
  EXPECT_EQ(centre[2], 2);
  EXPECT_NEAR(radius, 10, 1e-12);
  EXPECT_NEAR(start, 0, 1e-12);
  EXPECT_EQ(steps, 91);  // 180 degrees / 2, plus 1
  EXPECT_NEAR(step * steps, std::acos(-1.0), 1e-12);
  // The other way round through the lower half.
  const double d[3] = {0, -10, 0};
  ASSERT_EQ(ArcThrough3Points(a, d, c, centre, &radius, &start, &step, &steps), 1);
  EXPECT_NEAR(step * steps, -std::acos(-1.0), 1e-12);
  const double e[3] = {20, 0, 0};
  EXPECT_EQ(ArcThrough3Points(a, e, c, centre, &radius, &start, &step, &steps), 0);
}

TEST(ToolpathDisplay, TheDisplayListGrowsAndIsCleared) {
  const double p[3] = {1, 2, 3};
  ClearPathDisplay();
  EXPECT_EQ(AddPathSegment(p, 1), 1);
  EXPECT_EQ(AddPathSegment(p, -2), 1);
  EXPECT_EQ(path_display_size(), 2);
  double lo[3], hi[3];
  SetPathDisplayActive(0);
  EXPECT_EQ(GetPathDisplayBox(lo, hi, 0), 0);
  EXPECT_EQ(ClearPathDisplay(), 1);
  EXPECT_EQ(path_display_size(), 0);
}

using ToolpathDrawing = ToolpathFolder;

TEST_F(ToolpathDrawing, AnArcPointAndAFeedSevenMoveCountAsMoves) {
  // Start, an intermediate arc point, the arc's end, then a move of feed
  // code 7, which is counted but not drawn.
  put(file("body.4"), "Cc\n10 2 30 4 50\n0\n10 0 0 1\n-1\n0 10 0 1\n0\n-10 0 0 1\n0\n-10 5 0 7\n");
  std::FILE* f = std::fopen(file("body.4").c_str(), "r");
  ASSERT_NE(f, nullptr);
  double D = 0, R = 0, L = 0, height = 0, taper = 0;
  int code = 0, moves = -1;
  ASSERT_NE(ReadPathHeaderBasic(f, &D, &R, &L, &code, &height, &taper), kRecordEnd);
  ClearPathDisplay();
  SetPathDisplayActive(1);
  EXPECT_EQ(DrawToolpath3DFile(f, &moves), 1);
  std::fclose(f);
  EXPECT_EQ(moves, 2);
  EXPECT_EQ(path_display_size(), 4);
  double lo[3], hi[3];
  ASSERT_EQ(GetPathDisplayBox(lo, hi, 0), 1);
  EXPECT_NEAR(lo[0], -10, 1e-9);
  EXPECT_NEAR(hi[0], 10, 1e-9);
  EXPECT_NEAR(hi[1], 10, 0.01);  // the arc passes its top, drawn in 2-degree chords
  SetPathDisplayActive(0);
  ClearPathDisplay();
}

// Files found by the fuzz target: an arc through points so far apart that
// its circle lies beyond the range of doubles is drawn as a line.
TEST_F(ToolpathDrawing, FuzzFindingsDrawWithoutNaN) {
  const struct {
    const char* what;
    const char* text;
    int moves;
  } cases[] = {
      {"an arc ending at 5e150", "C\n\n\n0 0 2\r\n-1\n3 5001\n\n5e150\n", 1},
      {"an arc through 1e300", "C\n10 2 30 4\n0\n0 0 0 1\n-1\n1e300 1 0 1\n0\n-1e300 0 0 1\n", 1},
  };
  for (const auto& c : cases) {
    put(file("body.6"), c.text);
    std::FILE* f = std::fopen(file("body.6").c_str(), "r");
    ASSERT_NE(f, nullptr);
    double D = 0, R = 0, L = 0, height = 0, taper = 0;
    int code = 0, moves = -1;
    ASSERT_NE(ReadPathHeaderBasic(f, &D, &R, &L, &code, &height, &taper), kRecordEnd) << c.what;
    ClearPathDisplay();
    SetPathDisplayActive(1);
    EXPECT_EQ(DrawToolpath3DFile(f, &moves), 1) << c.what;
    std::fclose(f);
    EXPECT_EQ(moves, c.moves) << c.what;
    SetPathDisplayActive(0);
    ClearPathDisplay();
  }
}

// A clock that jumps to every time the playback waits for.
long long g_now = 0;
std::vector<long long> g_waits;
long long fake_now() { return g_now; }
void fake_wait(long long time) {
  g_waits.push_back(time);
  if (time > g_now) g_now = time;
}

TEST_F(ToolpathDrawing, PlaybackWalksTheToolToTheLastPointOnItsClock) {
  // Three moves of 10, 10 and 5 with a cutter of radius 5.
  put(file("body.5"), "Cp\n10 0 30 4 50\n0\n0 0 0 5\n0\n10 0 0 4\n0\n10 10 0 4\n0\n10 10 5 4\n");
  const struct {
    double speed;
    size_t steps;  // steps of h = 5 v^5 waited for
  } cases[] = {{1.0, 2 + 2 + 1}, {0.5, 64 + 64 + 32}};
  for (const auto& c : cases) {
    g_now = 1000;
    g_waits.clear();
    set_playback_clock({fake_now, fake_wait});
    SetPlaybackSpeed(c.speed);
    std::FILE* f = std::fopen(file("body.5").c_str(), "r");
    ASSERT_NE(f, nullptr);
    double D = 0, R = 0, L = 0, height = 0, taper = 0;
    int code = 0, moves = -1;
    ASSERT_NE(ReadPathHeaderBasic(f, &D, &R, &L, &code, &height, &taper), kRecordEnd);
    ASSERT_EQ(BuildToolSymbol(D, R, L, taper), 1);
    ClearPathDisplay();
    SetPathDisplayActive(1);
    SetPathDisplayDynamic(1);
    EXPECT_EQ(DrawToolpath3DFile(f, &moves), 1);
    SetPathDisplayDynamic(0);
    std::fclose(f);
    EXPECT_EQ(moves, 3);
    double at[3], axis[3];
    last_tool_position(at, axis);
    EXPECT_NEAR(at[0], 10, 1e-9);
    EXPECT_NEAR(at[1], 10, 1e-9);
    EXPECT_NEAR(at[2], 5, 1e-9);
    EXPECT_NEAR(axis[2], 1, 1e-12);
    // One step a millisecond: every wait is one later than the one before.
    EXPECT_EQ(g_waits.size(), c.steps) << c.speed;
    for (size_t i = 1; i < g_waits.size(); ++i) EXPECT_EQ(g_waits[i], g_waits[i - 1] + 1) << i;
    SetPathDisplayActive(0);
    ClearPathDisplay();
    FreeToolSymbol();
  }
  set_playback_clock({});
  SetPlaybackSpeed(0.5);
}

}  // namespace
}  // namespace zor::toolpath::test
