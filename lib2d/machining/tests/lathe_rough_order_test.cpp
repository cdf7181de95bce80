// The order of lathe roughing passes: the ends ranked along their
// contours, the passes stacked into groups, the group picked next by the
// end option and the following mode, the links between the passes of a
// group, and the stretches along the part profile.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "lathe_rough_order.h"
#include "lib2d/machining/lathe_rough_passes.h"

namespace {

using namespace zor2d::lathe_rough;
using Points = std::vector<std::pair<double, double>>;

BCntElement* Chain(const Points& pts) {
  BCntElement* first = nullptr;
  BCntElement* last = nullptr;
  for (const auto& p : pts) {
    AddBCntElement(&last, 0, first ? 1 : 0, 0, p.first, p.second, 0, 0, 0, 0, 0, 0, 0, 0);
    if (!first) first = last;
  }
  return first;
}

Segment Seg(int level, int leftContour, int leftElement, double leftAlong, int rightContour, int rightElement,
            double rightAlong) {
  Segment s;
  s.level = level;
  s.end[kLeft].contour = leftContour, s.end[kLeft].element = leftElement, s.end[kLeft].along = leftAlong;
  s.end[kRight].contour = rightContour, s.end[kRight].element = rightElement, s.end[kRight].along = rightAlong;
  return s;
}

TEST(LatheRoughOrder, EndsAreRankedAlongTheirContoursAndStackedIntoGroups) {
  constexpr int P = kPartContour, S = kStockContour;
  std::vector<Segment> segs{
      Seg(0, S, 0, 9, S, 2, 1),    // A: the first level, never cut
      Seg(1, S, 0, 8, P, 1, 2),    // B
      Seg(1, P, 3, 1, S, 2, 2),    // C
      Seg(2, S, 0, 7, P, 1, 3),    // D: under B
      Seg(2, P, 3, 0.5, S, 2, 3),  // E: under C
      Seg(3, S, 0, 6, S, 2, 4),    // F: the two pockets meet
  };
  OrderSegmentEnds(segs);
  GroupSegments(segs);
  struct Want {
    int leftRank, rightRank, group, position;
  };
  const Want want[] = {{4, 5, 0, 0}, {3, 1, 1, 1}, {4, 6, 2, 1}, {2, 2, 1, -2}, {3, 7, 2, -2}, {1, 8, 3, -1}};
  for (size_t i = 0; i < segs.size(); ++i) {
    EXPECT_EQ(segs[i].end[kLeft].rank, want[i].leftRank) << i;
    EXPECT_EQ(segs[i].end[kRight].rank, want[i].rightRank) << i;
    EXPECT_EQ(segs[i].group, want[i].group) << i;
    EXPECT_EQ(segs[i].position, want[i].position) << i;
  }
}

struct Move {
  double x, y;
  int code;
};

class LatheRoughRun : public ::testing::Test {
 protected:
  void TearDown() override { FreeBCntElements(&result_); }
  int Run(const Points& part, const Points& stock) {
    FreeBCntElements(&result_);
    in_.part = Chain(part);
    in_.stock = Chain(stock);
    in_.result = &result_;
    return zor2d::LatheRoughPasses(in_);
  }
  std::vector<Move> Moves() const {
    std::vector<Move> out;
    for (const BCntElement* e = result_; e; e = e->next) out.push_back({e->x, e->y, e->id});
    return out;
  }
  // Every cut as (level, from x, to x), levels counted from the first.
  struct Cut {
    int level;
    double from, to;
  };
  std::vector<Cut> Cuts(double y0, double step) const {
    std::vector<Cut> out;
    const auto m = Moves();
    for (size_t i = 1; i < m.size(); ++i)
      if (m[i].code == zor2d::kLatheMoveCut && std::fabs(m[i].y - m[i - 1].y) < 1e-9)
        out.push_back({static_cast<int>(std::lround((y0 - m[i].y) / step)), m[i - 1].x, m[i].x});
    return out;
  }
  zor2d::LatheRoughInput in_;
  BCntElement* result_ = nullptr;
};

// A shaft with a step: the stock 4 high over x 0..10, the part 2 high
// from x 4 on. Depth 1 gives five levels of 0.798 below the first at
// 3.999; the upper two run from stock to stock, the lower three from the
// stock to 0.005 off the step's face at x 4.
constexpr double kY0 = 3.999, kStep = 0.798;
const Points kStepPart{{0, 0}, {4, 0}, {4, 2}, {10, 2}};
const Points kStepStock{{0, 0}, {0, 4}, {10, 4}, {10, 2}};
// The same stock over a groove 3 wide and 2 deep in the part.
const Points kGroovePart{{0, 2}, {3, 2}, {3, 0}, {6, 0}, {6, 2}, {10, 2}};
const Points kGrooveStock{{0, 2}, {0, 4}, {10, 4}, {10, 2}};

TEST_F(LatheRoughRun, StepPassesInOrderWithTheirLinks) {
  in_.depth = 1, in_.allowance = 0.005, in_.overrun = 0.5, in_.direction = 2;
  in_.startX = -2, in_.startY = 6;
  ASSERT_EQ(Run(kStepPart, kStepStock), 0);
  auto y = [](int k) { return kY0 - k * kStep; };
  const Move want[] = {
      {-2, 6, 0},      {-0.5, 6, 4},     {-0.5, y(0), 3},   {-0.5, y(1), 1},   {10.5, y(1), 2},
      {-0.5, y(1), 3}, {-0.5, y(2), 3},  {10.5, y(2), 2},   {10.5, y(1), 3},   {10.5, 6, 3},
      {-0.5, 6, 4},    {-0.5, y(2), 3},  {-0.5, y(3), 1},   {3.995, y(3), 2},  {-0.5, y(3), 3},
      {-0.5, y(4), 3}, {3.995, y(4), 2}, {-0.5, y(4), 3},   {-0.5, y(5), 3},   {3.995, y(5), 2},
      {3.995, y(4), 3}, {3.995, 6, 3}};
  const auto m = Moves();
  ASSERT_EQ(m.size(), std::size(want));
  for (size_t i = 0; i < m.size(); ++i) {
    EXPECT_NEAR(m[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(m[i].y, want[i].y, 1e-9) << i;
    EXPECT_EQ(m[i].code, want[i].code) << i;
  }
}

// Which passes are cut, in which order and from which side, by the
// cutting direction, the end option and the following mode.
TEST_F(LatheRoughRun, TheOptionsPickThePassesAndTheirOrder) {
  struct Case {
    const Points* part;
    const Points* stock;
    int direction, endOption, followMode, linkOption;
    std::vector<Cut> cuts;
  };
  const Case cases[] = {
      {&kStepPart, &kStepStock, 1, 0, 0, 0,
       {{1, 10.5, -0.5}, {2, 10.5, -0.5}, {3, -0.5, 3.995}, {4, -0.5, 3.995}, {5, -0.5, 3.995}}},
      // End option 1 in following mode 0: only from the stock on the side
      // the cuts start from.
      {&kStepPart, &kStepStock, 1, 1, 0, 0, {{1, 10.5, -0.5}, {2, 10.5, -0.5}}},
      // Following mode 1: the passes under the step start at the part.
      {&kStepPart, &kStepStock, 1, 1, 1, 0,
       {{1, 10.5, -0.5}, {2, 10.5, -0.5}, {3, 3.995, -0.5}, {4, 3.995, -0.5}, {5, 3.995, -0.5}}},
      // A lift-off after each pass changes the links, not the order.
      {&kStepPart, &kStepStock, 2, 0, 0, 1,
       {{1, -0.5, 10.5}, {2, -0.5, 10.5}, {3, -0.5, 3.995}, {4, -0.5, 3.995}, {5, -0.5, 3.995}}},
      // A groove between two walls of the part is left in following mode 0
      // and cut back and forth in following mode 1.
      {&kGroovePart, &kGrooveStock, 2, 0, 0, 0, {{1, -0.5, 10.5}, {2, -0.5, 10.5}}},
      {&kGroovePart, &kGrooveStock, 2, 0, 1, 0,
       {{1, -0.5, 10.5}, {2, -0.5, 10.5}, {3, 3.005, 5.995}, {4, 5.995, 3.005}, {5, 3.005, 5.995}}},
      // End option 1: the groove's passes all start at the wall the cuts
      // start from.
      {&kGroovePart, &kGrooveStock, 2, 1, 1, 0,
       {{1, -0.5, 10.5}, {2, -0.5, 10.5}, {3, 3.005, 5.995}, {4, 3.005, 5.995}, {5, 3.005, 5.995}}},
  };
  int index = 0;
  for (const Case& c : cases) {
    in_ = zor2d::LatheRoughInput{};
    in_.depth = 1, in_.allowance = 0.005, in_.overrun = 0.5;
    in_.direction = c.direction, in_.endOption = c.endOption, in_.followMode = c.followMode;
    in_.linkOption = c.linkOption;
    in_.startX = -2, in_.startY = 6;
    ASSERT_EQ(Run(*c.part, *c.stock), 0) << index;
    const auto cuts = Cuts(kY0, kStep);
    ASSERT_EQ(cuts.size(), c.cuts.size()) << index;
    for (size_t i = 0; i < cuts.size(); ++i) {
      EXPECT_EQ(cuts[i].level, c.cuts[i].level) << index << " " << i;
      EXPECT_NEAR(cuts[i].from, c.cuts[i].from, 1e-9) << index << " " << i;
      EXPECT_NEAR(cuts[i].to, c.cuts[i].to, 1e-9) << index << " " << i;
    }
    int traverses = 0;
    for (const Move& m : Moves()) traverses += m.code == zor2d::kLatheMoveTraverse;
    // Linked passes share at most one traverse per group (of two here);
    // lifted ones take one each.
    if (c.linkOption == 1) EXPECT_EQ(traverses, static_cast<int>(c.cuts.size())) << index;
    else EXPECT_LE(traverses, 2) << index;
    ++index;
  }
}

// Link option 2 follows the groove's walls down from one pass to the next.
TEST_F(LatheRoughRun, LinkTwoFollowsTheWallsBetweenPasses) {
  in_.depth = 1, in_.allowance = 0.005, in_.overrun = 0.5, in_.direction = 2;
  in_.followMode = 1, in_.linkOption = 2;
  in_.startX = -2, in_.startY = 6;
  ASSERT_EQ(Run(kGroovePart, kGrooveStock), 0);
  auto y = [](int k) { return kY0 - k * kStep; };
  const Move want[] = {{5.995, y(3), 2}, {6, y(3), 2},      {6, y(4), 1},      {5.995, y(4), 1},
                       {3.005, y(4), 2}, {3, y(4), 2},      {3, y(5), 1},      {3.005, y(5), 1},
                       {5.995, y(5), 2}};
  const auto m = Moves();
  size_t at = 0;
  while (at < m.size() && !(std::fabs(m[at].x - 5.995) < 1e-9 && std::fabs(m[at].y - y(3)) < 1e-9)) ++at;
  ASSERT_LE(at + std::size(want), m.size());
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_NEAR(m[at + i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(m[at + i].y, want[i].y, 1e-9) << i;
    EXPECT_EQ(m[at + i].code, want[i].code) << i;
  }
}

// The stretch along the part profile: forward and backward over lines and
// an arc, within one arc either way, and a missing element.
TEST(LatheRoughFollow, StretchesAlongThePartProfile) {
  // (0,0)-(4,0), a half circle about (5,0) turning clockwise over the top
  // to (6,0), then (6,0)-(10,0).
  BCntElement* part = Chain({{0, 0}, {4, 0}, {6, 0}, {10, 0}});
  part->next->next->kind = 2, part->next->next->arcDir = -1;
  part->next->next->cx = 5, part->next->next->cy = 0, part->next->next->radius = 1;
  Zone zone;
  AddEdges(part, kPartContour, Frame{}, &zone.edges);
  FreeBCntElements(&part);
  std::vector<Segment> segs;
  struct Case {
    int from;
    double fx, fy;
    int to;
    double tx, ty;
    std::vector<PathMove> want;  // x, y, code, kind, cx, cy, r, dir
  };
  const double s = std::sqrt(0.5);
  const Case cases[] = {
      {0, 1, 0, 2, 8, 0,
       {{1, 0, 2, 1}, {4, 0, 1, 1}, {6, 0, 1, 2, 5, 0, 1, -1}, {8, 0, 1, 1}}},
      {2, 8, 0, 0, 1, 0,
       {{8, 0, 2, 1}, {6, 0, 1, 1}, {4, 0, 1, 2, 5, 0, 1, 1}, {1, 0, 1, 1}}},
      {1, 5 - s, s, 1, 5 + s, s, {{5 - s, s, 2, 1}, {5 + s, s, 1, 2, 5, 0, 1, -1}}},
      {1, 5 + s, s, 1, 5 - s, s, {{5 + s, s, 2, 1}, {5 - s, s, 1, 2, 5, 0, 1, 1}}},
  };
  int index = 0;
  for (const Case& c : cases) {
    RoughPath path;
    PassSequencer seq(zone, segs, PassOptions{}, path);
    ASSERT_EQ(seq.FollowPartProfile(c.from, c.fx, c.fy, c.to, c.tx, c.ty), 0) << index;
    const auto& m = path.Moves();
    ASSERT_EQ(m.size(), c.want.size()) << index;
    for (size_t i = 0; i < m.size(); ++i) {
      EXPECT_NEAR(m[i].x, c.want[i].x, 1e-12) << index << " " << i;
      EXPECT_NEAR(m[i].y, c.want[i].y, 1e-12) << index << " " << i;
      EXPECT_EQ(m[i].code, c.want[i].code) << index << " " << i;
      EXPECT_EQ(m[i].kind, c.want[i].kind) << index << " " << i;
      EXPECT_EQ(m[i].dir, c.want[i].dir) << index << " " << i;
    }
    ++index;
  }
  RoughPath path;
  PassSequencer seq(zone, segs, PassOptions{}, path);
  EXPECT_EQ(seq.FollowPartProfile(0, 1, 0, 3, 0, 0), zor2d::kLatheRoughNoFollow);
  EXPECT_EQ(seq.FollowPartProfile(-1, 1, 0, 0, 0, 0), zor2d::kLatheRoughNoFollow);
}

}  // namespace
