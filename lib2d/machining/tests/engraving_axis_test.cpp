// Axis chains of the engraving core's cells against brute force, their cut
// at a limit distance, the tips and support circles of the corner stage,
// and the layers of the skeleton engraving.
#include "lib2d/machining/engraving_axis.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "engraving_cells_fixture.h"
#include "lib2d/machining/engraving_point_writer.h"
#include "lib2d/machining/machining_params.h"
#include "lib2d/machining/skeleton_engraving.h"
#include "passes/path_accumulator.h"

namespace {

using namespace cells_test;
using namespace zor2d;

class Axis : public CellsTest {
 protected:
  // The axis chains of the built cells; the working list stays the
  // builder's.
  BCnt* Chains(double limit) {
    working_ = bcnt_builder().head;
    DetachBCntBuilder();
    SetAxisBuilderMode(1);
    TraceAxisChains(working_, limit);
    SetAxisBuilderMode(0);
    BCnt* chains = TakeBCntBuilderList();
    bcnt_builder().head = working_;
    return chains;
  }
  // Checks every axis point against the contours: its distance d is the
  // distance from the contours and its contact point lies on them at d.
  int CheckAgainstContours(BCnt* chains, double limit) {
    int points = 0;
    for (BCnt* c = chains; c; c = c->next)
      for (BCntElement* e = c->first; e; e = e->next, ++points) {
        EXPECT_NEAR(e->radius, Distance(e->x, e->y), 0.011) << e->x << " " << e->y;
        EXPECT_NEAR(std::hypot(e->x - e->param, e->y - e->paramIn), e->radius, 0.011);
        EXPECT_LT(Distance(e->param, e->paramIn), 0.011);
        EXPECT_GE(e->radius, limit - 1e-6);
      }
    return points;
  }
};

std::vector<Polygon> Star(int n, unsigned seed, bool hole) {
  std::srand(seed);
  Polygon p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n, r = 20 + 10.0 * std::rand() / RAND_MAX;
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  std::vector<Polygon> out{p};
  if (hole) out.push_back(Reversed(Rect(-4, -3, 4, 3)));
  return out;
}

TEST_F(Axis, AxisPointsLieAtTheirDistanceFromTheContours) {
  struct Case {
    const char* name;
    std::vector<Polygon> polys;
    double limit;
  };
  const Case cases[] = {
      {"a rectangle", {Rect(0, 0, 20, 10)}, 0},
      {"a rectangle cut at 3", {Rect(0, 0, 20, 10)}, 3},
      {"a star", Star(9, 3, false), 0},
      {"a star with a hole", Star(12, 5, true), 0},
      {"a star with a hole cut at 2", Star(15, 8, true), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.polys);
    ASSERT_EQ(Cells(c.polys.size() > 1 ? 40 : 40), 1);
    BCnt* chains = Chains(c.limit);
    EXPECT_GT(CheckAgainstContours(chains, c.limit), 3);
    if (c.limit > 0) {
      // The chains end where the distance equals the limit.
      double least = 1e9;
      for (BCnt* ch = chains; ch; ch = ch->next)
        for (BCntElement* e = ch->first; e; e = e->next) least = std::fmin(least, e->radius);
      EXPECT_NEAR(least, c.limit, 1e-6);
    }
    FreeBCntList(&chains);
    Release();
  }
}

TEST_F(Axis, TheSupportTableRefusesATenthCircle) {
  Build({Rect(0, 0, 20, 10)});
  ASSERT_EQ(Cells(40), 1);
  BCnt* chains = Chains(0);  // the chains start with an empty table
  EXPECT_EQ(SupportCircleCount(), 0);
  BCntElement a{}, b{};
  a.cumLength = b.cumLength = 1;
  b.x = 0.5;
  for (int i = 0; i < 9; ++i) EXPECT_EQ(AcceptSupportCircle(&a, &b, 0, 0, 5), 0) << i;
  EXPECT_EQ(AcceptSupportCircle(&a, &b, 0, 0, 5), 1) << "a tenth";
  FreeBCntList(&chains);
}

TEST_F(Axis, SupportCirclesMustHoldBothElementsAndTheStoredOnes) {
  Build({Rect(0, 0, 20, 10)});
  ASSERT_EQ(Cells(40), 1);
  BCnt* chains = Chains(0);
  BCntElement a{}, b{};
  a.cumLength = 1, b.cumLength = 1, b.x = 3;
  EXPECT_EQ(AcceptSupportCircle(&a, &b, 0, 0, 2), 1) << "b's circle sticks out";
  EXPECT_EQ(AcceptSupportCircle(&a, &b, 1.5, 0, 2.5), 0);
  a.x = 1.5, b.x = 1.5;
  EXPECT_EQ(AcceptSupportCircle(&a, &b, 1.5, 0, 1.2), 1) << "the stored circle sticks out";
  FreeBCntList(&chains);
}

TEST_F(Axis, TipsTakeTheLastRadiusBeforeThem) {
  // A chain along x whose contact points lie beside it, but for the third,
  // whose contact point lies ahead along the chain: a tip.
  struct Case {
    const char* name;
    double tipFootX, tipFootY;
    bool tip;
  };
  const Case cases[] = {{"contact ahead along the chain", 6, 0, true},
                        {"contact beside the chain", 2, -2, false},
                        {"contact just inside the cosine limit", 2 + 2 * 0.95, -2 * std::sqrt(1 - 0.95 * 0.95), true}};
  for (const Case& c : cases) {
    FreeBCntBuilder();
    BCntBuilderNewContour();
    const double pts[4][4] = {{0, 0, 0, -1}, {1, 0, 1, -1.5}, {2, 0, c.tipFootX, c.tipFootY}, {5, 0, 5, -1}};
    for (const auto& p : pts) {
      BCntElement t{};
      t.x = p[0], t.y = p[1], t.param = p[2], t.paramIn = p[3];
      BCntBuilderAddElementAlways(t);
      bcnt_builder().last->cumLength = std::hypot(p[2] - p[0], p[3] - p[1]);
    }
    BCnt* chain = TakeBCntBuilderList();
    MarkAxisTips(chain, 0.9);
    const BCntElement* third = chain->first->next->next;
    if (c.tip) EXPECT_DOUBLE_EQ(third->cumLength, 1.5) << c.name;
    else EXPECT_DOUBLE_EQ(third->cumLength, std::hypot(c.tipFootX - 2, c.tipFootY)) << c.name;
    FreeBCntList(&chain);
  }
}

// A chain of (P, S, R) elements, P the contact and S the axis point.
BCnt* CornerChain(const std::vector<std::array<double, 5>>& pts) {
  FreeBCntBuilder();
  BCntBuilderNewContour();
  for (const auto& p : pts) {
    BCntElement t{};
    t.x = p[0], t.y = p[1], t.param = p[2], t.paramIn = p[3];
    BCntBuilderAddElementAlways(t);
    bcnt_builder().last->cumLength = p[4];
  }
  return TakeBCntBuilderList();
}

TEST_F(Axis, FansAreOnlyLoweredAndNeverBelowTheFloor) {
  // A fan about the origin: e with radius 2, two elements at radius 2 with
  // R 5, the last at radius 1; the path of S runs 2.83, 2.83, 2.24.
  const double L = 2 * std::sqrt(8.0) + std::sqrt(5.0);
  struct Case {
    const char* name;
    double depth;  // of the corner: the floor sin(10 deg) x depth / (1 - cos(10 deg))
    double presetR;
    std::vector<double> want;  // R of the two inner elements
  };
  const double first = 2 - std::sqrt(8.0) / L, second = 2 - 2 * std::sqrt(8.0) / L;
  const Case cases[] = {
      {"lowered towards the last radius", 0.01, 5, {first, second}},
      {"never raised", 0.01, 1, {1, 1}},
      {"never below the floor", 0.2, 5, {5, 5}},
  };
  for (const Case& c : cases) {
    SetCornerEngraveParams(c.depth, 0.1, 10, 0, 0.8, 0);
    BCnt* chain = CornerChain({{5, 5, 7, 5, 2}, {0, 0, 2, 0, 2}, {0, 0, 0, 2, c.presetR}, {0, 0, -2, 0, c.presetR},
                               {0, 0, 0, -1, 1}, {5, -5, 6, -5, 1}});
    InterpolateFanRadius(chain->first->next, chain);
    const BCntElement* x1 = chain->first->next->next;
    EXPECT_NEAR(x1->cumLength, c.want[0], 1e-9) << c.name;
    EXPECT_NEAR(x1->next->cumLength, c.want[1], 1e-9) << c.name;
    FreeBCntList(&chain);
  }
  // One element sharing the point is no fan.
  SetCornerEngraveParams(0.01, 0.1, 10, 0, 0.8, 0);
  BCnt* chain = CornerChain({{5, 5, 7, 5, 2}, {0, 0, 2, 0, 2}, {0, 0, 0, 2, 5}, {3, 3, 4, 3, 1}});
  InterpolateFanRadius(chain->first->next, chain);
  EXPECT_EQ(chain->first->next->next->cumLength, 5);
  FreeBCntList(&chain);
}

TEST_F(Axis, CornerRadiiOfRealChainsKeepTheirContacts) {
  Build(Star(11, 4, false));
  ASSERT_EQ(Cells(40), 1);
  BCnt* chains = Chains(0);
  mill_core().maxCellRadius = 30;
  SetCornerEngraveParams(0.01, 0.1, 10, 0, 0.8, 0);
  BCnt* adjusted = AdjustCornerRadii(chains);
  int n = 0, m = 0;
  for (BCnt* c = chains; c; c = c->next) n += CountElements(c->first);
  for (BCnt* c = adjusted; c; c = c->next)
    for (const BCntElement* e = c->first; e; e = e->next, ++m) {
      EXPECT_LT(Distance(e->x, e->y), 0.011) << "P is the contact point";
      EXPECT_GE(e->cumLength, 0);
    }
  EXPECT_EQ(n, m);
  FreeBCntList(&adjusted);
  FreeBCntList(&chains);
}

class Skeleton : public Axis {};

TEST_F(Skeleton, LayersGoDownByTheStepToTheDepth) {
  struct Case {
    const char* name;
    double depth, step;
    std::vector<double> layers;
  };
  const Case cases[] = {
      {"depth 2, step 0.8", 2, 0.8, {-0.8, -1.6, -2.0}},
      {"a step below the tolerance: one layer at the depth", 2, 0.001, {-2.0}},
  };
  for (const Case& c : cases) {
    SetContourMillParams(0.5, 0, 10, 0, 0, 0);
    SetContourMillPassParams(0, c.depth, c.step, 0, 0, 0, 0, 0);
    FreeBCntBuilder();
    BCntBuilderNewContour();
    for (const P2& q : {P2{0, 0}, P2{20, 0}, P2{20, 10}, P2{0, 10}, P2{0, 0}}) BCntBuilderAddLine(q.x, q.y);
    BCnt* contours = TakeBCntBuilderList();
    BCnt* out = nullptr;
    ASSERT_EQ(PathPointsBegin(&out), 0);
    EXPECT_EQ(EngraveSkeletonLayers(2, 1, contours, &out), 1) << c.name;
    std::vector<double> layers;
    for (const BCntElement* e = out->first; e; e = e->next)
      if (e->id == 0 && (layers.empty() || std::fabs(layers.back() - e->z) > 1e-9)) layers.push_back(e->z);
    ASSERT_EQ(layers.size(), c.layers.size()) << c.name;
    for (size_t i = 0; i < layers.size(); ++i) EXPECT_NEAR(layers[i], c.layers[i], 1e-9) << c.name << " " << i;
    // The skeleton of the rectangle: its middle line and the corner
    // branches, at least half a pass radius inside.
    for (const BCntElement* e = out->first; e; e = e->next)
      if (e->id == 0) { EXPECT_GE(std::fmin(std::fmin(e->x, 20 - e->x), std::fmin(e->y, 10 - e->y)), 0.5 - 1e-6); }
    PathPointsFree(&out);
    FreeBCntList(&contours);
  }
}

}  // namespace
