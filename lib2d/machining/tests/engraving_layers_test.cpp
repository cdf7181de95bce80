// Layered engraving: the layers from the top down with their pass radii,
// a flat end mill held at the depth, the order of layer passes and
// clearing, the zigzag module's flags, the stored run's radius, and a run
// the user stops.
#include "lib2d/machining/engraving_layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "base/command_queries.h"
#include "contour/alloc.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/engraving_cells.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/machining/engraving_point_writer.h"
#include "lib2d/machining/machining_params.h"
#include "lib2d/settings2d.h"
#include "passes/pass_module_a.h"
#include "passes/path_accumulator.h"
#include "platform/ui_driver.h"
#include "shown_errors.h"

namespace {

using namespace zor2d;

// One output element flattened to its id, kind and position. Equality compares the doubles
// exactly, so two runs count as equal only when they write identical coordinates.
struct Move {
  int code, kind;
  double x, y, z;
  bool operator==(const Move& o) const {
    return code == o.code && kind == o.kind && x == o.x && y == o.y && z == o.z;
  }
};

// The fields go into the module's cutter record in Params as Diametr, Radius, Konus, Min_diametr
// and Length.
struct Cutter {
  double D, R, konus, d, L;
};
constexpr Cutter kVee{20, 0, 45, 0, 20};   // radius h at height h
// No taper and equal outer and tip diameters, so the width is the same at every height and the
// pass radius says nothing about the depth.
constexpr Cutter kFlat{4, 0, 0, 4, 10};

// Shared setup for runs on the module-wide core. Each test must end with as many live contour
// blocks as it began with, so a list leaked by a run fails the test that made it.
class Layers : public ::testing::Test {
 protected:
  void SetUp() override {
    set_Zor_epsilon_2d(0.01);
    FreeMillCoreContours();
    FreeBCntBuilder();
    // Counted only after the core and the builder are emptied, otherwise blocks left by an earlier
    // test would raise the baseline and hide a leak.
    baseline_ = ContourLiveBlocks();
    plat::ui::reset();
    queries_ = zor::base::registered_command_queries();
  }
  void TearDown() override {
    // Undoes a test's replaced stop query, which would otherwise go on stopping the runs of later
    // tests.
    zor::base::register_command_queries(queries_);
    // The output, the core's kept contours and the builder's records all hold blocks after a
    // normal run, so all three are released before the count is compared.
    PathPointsFree(&out_);
    FreeMillCoreContours();
    FreeBCntBuilder();
    EXPECT_EQ(ContourLiveBlocks(), baseline_);
  }
  // The core's parameters for a run at pass radius r.
  void Params(const Cutter& c, double r, double depth, double step, double clearStep) {
    // This record is module state and TearDown does not restore it, so a test must not rely on the
    // cutter a previous test left there.
    Freza5Record& k = Engraving3dModuleVariables().cutter;
    k.Diametr = c.D, k.Radius = c.R, k.Konus = c.konus, k.Min_diametr = c.d, k.Length = c.L;
    SetContourMillParams(r, 0, 10, 0, 0, 0);
    SetContourMillPassParams(0, depth, step, clearStep, 0, 0, 0, 0);
  }
  // A square of side s (counter-clockwise) with, optionally, a square island.
  static BCnt* Squares(double s, double island) {
    // Builds the list through the shared builder and hands it to the caller. With s = 20 and
    // island = 4 the island spans 8 to 12 on both axes.
    FreeBCntBuilder();
    auto square = [](double a, double b, bool ccw) {
      BCntBuilderNewContour();
      const double p[5][2] = {{a, a}, {b, a}, {b, b}, {a, b}, {a, a}};
      // The fifth point repeats the first to close the square. Reading the table backwards turns
      // the island clockwise, opposite to the outer square.
      for (int i = 0; i < 5; ++i) BCntBuilderAddLine(p[ccw ? i : 4 - i][0], p[ccw ? i : 4 - i][1]);
    };
    square(0, s, true);
    if (island > 0) square(s / 2 - island / 2, s / 2 + island / 2, false);
    return TakeBCntBuilderList();
  }
  // Runs a fresh engraving of the 20 by 20 square and returns its moves. The previous output is
  // freed first because the fresh layered run starts its own list.
  std::vector<Move> Run(const LayerOptions& o, double island = 0, int* result = nullptr) {
    BCnt* contours = Squares(20, island);
    PathPointsFree(&out_);
    const int r = EngraveLayers(o, &contours, &out_);
    // The run takes over the contours and clears the caller's pointer. This is checked for every
    // result, the stopped run included.
    EXPECT_EQ(contours, nullptr);
    if (result) *result = r;
    return Moves();
  }
  std::vector<Move> Moves() const {
    std::vector<Move> m;
    for (const BCntElement* e = out_ ? out_->first : nullptr; e; e = e->next) m.push_back({e->id, e->kind, e->x, e->y, e->z});
    return m;
  }
  // The layer passes: each starts with one code -6 point; the deepest
  // point of each.
  static std::vector<double> LayerDepths(const std::vector<Move>& m) {
    // A code -6 point opens a new entry at 0, and later points of code 0 or 1 pull it down to
    // their lowest z. Points before the first -6 are ignored. A pass through -0.5, -0.8 and -0.6
    // gives -0.8.
    std::vector<double> deepest;
    for (const Move& k : m) {
      if (k.code == -6) deepest.push_back(0);
      else if (!deepest.empty() && (k.code == 0 || k.code == 1)) deepest.back() = std::min(deepest.back(), k.z);
    }
    return deepest;
  }
  long baseline_ = 0;
  BCnt* out_ = nullptr;
  zor::base::CommandQueries queries_{};
};

TEST_F(Layers, LayersRunFromTheTopDown) {
  struct Case {
    const char* name;
    Cutter cutter;
    double radius, depth, step;
    std::vector<double> layers;
  };
  // On the vee a pass radius of 2 means a height of 2, so the layers end at -2 although the depth
  // is 5. With step 0.8 they lie at 0.8 and 1.6, and the next, 2.4, is cut back to 2. The flat
  // cutter has no such height: depth 1.5 with step 1 gives 1, then 1.5.
  const Case cases[] = {
      {"step 0: one layer at the final height", kVee, 2, 5, 0, {-2}},
      {"a step divides the height, the last layer at the final height", kVee, 2, 5, 0.8, {-0.8, -1.6, -2}},
      {"a flat end mill never goes below the depth", kFlat, 2, 1.5, 1, {-1, -1.5}},
  };
  for (const Case& c : cases) {
    Params(c.cutter, c.radius, c.depth, c.step, 0);
    LayerOptions o;
    o.closed = 1, o.order = 1;
    int result = 0;
    const auto m = Run(o, 0, &result);
    EXPECT_EQ(result, 1) << c.name;
    const auto got = LayerDepths(m);
    ASSERT_EQ(got.size(), c.layers.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.layers[i], 1e-6) << c.name << " " << i;
    EXPECT_NEAR(mill_core().radius, c.radius, 1e-9) << c.name << ": the last layer at the start radius";
  }
}

TEST_F(Layers, ClearingComesBeforeOrAfterTheLayerPassByOrder) {
  // Step 0 gives a single layer, so the output is one layer pass and one clearing block that can
  // be compared as whole ranges.
  Params(kFlat, 2, 1, 0, 1.5);
  LayerOptions o;
  o.closed = 1;
  o.order = 4;
  // Order 4 supplies the clearing moves alone, the reference block looked for in the other two
  // outputs.
  const auto clearing = Run(o, 4);
  ASSERT_FALSE(clearing.empty()) << "order 4 writes the clearing";
  o.order = 1;
  const auto after = Run(o, 4);
  o.order = 0;
  const auto before = Run(o, 4);
  // Proves that order 1 wrote a layer pass besides the clearing. It also keeps the subtraction
  // below from wrapping and the ranges inside both vectors.
  ASSERT_GT(after.size(), clearing.size());
  ASSERT_EQ(before.size(), after.size());
  const size_t n = clearing.size(), pass = after.size() - n;
  EXPECT_TRUE(std::equal(clearing.begin(), clearing.end(), after.begin() + static_cast<long>(pass)))
      << "order 1: the layer pass, then the clearing";
  EXPECT_TRUE(std::equal(clearing.begin(), clearing.end(), before.begin())) << "order 0: the clearing first";
  // The same layer pass must appear in both outputs, so the order moves the blocks without
  // changing their points.
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + static_cast<long>(pass), before.begin() + static_cast<long>(n)));
  // Order 3 writes no clearing.
  o.order = 3;
  const auto ordered = Run(o, 4);
  // The same run with a clearing step of 0 must give identical moves, which shows that order 3
  // ignores the step of 1.5.
  Params(kFlat, 2, 1, 0, 0);
  EXPECT_EQ(ordered, Run(o, 4));
}

TEST_F(Layers, HatchFlagsOfTheZigzagModule) {
  struct Case {
    int hatch, order;
    bool stored;
    int flags;
  };
  // The hatch value forms the low bits, and only the fresh run with hatch 3 and order 1 adds 24: 3
  // + 24 = 27. The same options on stored contours, or with order 0, leave 3.
  const Case cases[] = {{3, 1, false, 27}, {3, 1, true, 3}, {3, 0, false, 3}, {1, 1, false, 1}};
  for (const Case& c : cases) {
    Params(kFlat, 2, 1, 0, 1.5);
    LayerOptions o;
    o.closed = 1, o.hatch = c.hatch, o.order = c.order;
    Run(o, 4);
    // The fresh run above has left its contours in the core, and the stored run needs them. It
    // writes into a list the caller has opened, so the fresh output is replaced by an empty one
    // first.
    if (c.stored) {
      PathPointsFree(&out_);
      ASSERT_EQ(PathPointsBegin(&out_), 0);
      ASSERT_EQ(EngraveLayersStored(o, &out_), 1);
    }
    int flags = 0, entry, direction, position;
    double d, r, l, a, ex, ey, sx, sy, step, allowance, entryD;
    // Reads back what the last run left in the zigzag module, so nothing may set the module
    // between that run and this call.
    PassModuleAGetParams(&flags, &entry, &direction, &d, &r, &l, &position, &a, &ex, &ey, &sx, &sy, &step,
                         &allowance, &entryD);
    EXPECT_EQ(flags, c.flags) << c.hatch << " " << c.order << " " << c.stored;
    EXPECT_DOUBLE_EQ(d, 4.0) << "the tool diameter is twice the pass radius";
  }
}

TEST_F(Layers, TheStoredRunNeverCutsWiderThanItsCells) {
  LayerOptions o;
  o.closed = 1, o.order = 1;
  PathPointsFree(&out_);
  ASSERT_EQ(PathPointsBegin(&out_), 0);
  // SetUp emptied the core, so the stored run has to refuse even though its output list is ready.
  EXPECT_EQ(EngraveLayersStored(o, &out_), 0) << "nothing stored";
  Params(kVee, 2, 5, 0, 0);
  Run(o);
  ASSERT_EQ(MillCoreHasContours(), 1);
  EXPECT_DOUBLE_EQ(mill_core().storedRadius, 2);
  const auto fresh = Moves();
  // Asks for radius 3, which on the vee would cut to -3. The kept cells reach only 2 from the
  // contours, so the core has to fall back to 2 and the depths must equal those of the first run.
  Params(kVee, 3, 5, 0, 0);
  PathPointsFree(&out_);
  ASSERT_EQ(PathPointsBegin(&out_), 0);
  ASSERT_EQ(EngraveLayersStored(o, &out_), 1);
  EXPECT_DOUBLE_EQ(mill_core().radius, 2);
  const auto stored = Moves();
  ASSERT_FALSE(stored.empty());
  for (const Move& m : stored) EXPECT_GE(m.z, -2 - 1e-9);
  EXPECT_EQ(LayerDepths(stored), LayerDepths(fresh));
}

TEST_F(Layers, AStoppedRunIsNoToolpath) {
  Params(kVee, 2, 5, 0, 0);
  // Copies the registered queries and replaces just the stop query, so the run finds the others as
  // usual.
  zor::base::CommandQueries q = queries_;
  q.esc_hit = [] { return 1; };
  zor::base::register_command_queries(q);
  LayerOptions o;
  o.closed = 1, o.order = 1;
  int result = 1;
  Run(o, 0, &result);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(error_was_shown(702));
}

}  // namespace

namespace {

// Distance from a point to a segment, not to its whole line: the foot's parameter t is held to
// 0..1. For (5, 4) and the segment (0, 0)-(2, 0), t is 10 / 4 = 2.5, held to 1, and the distance
// from (2, 0) is 5. A segment of no length takes t = 0, its first point.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0;
  t = std::fmax(0, std::fmin(1, t));
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

TEST_F(Layers, EveryVCarvePointCutsAtItsDistanceFromTheContours) {
  // Seeded star polygons: the cutter's radius at each point's depth is the
  // point's distance from the contour, capped at the pass radius.
  std::srand(7);
  // The polygons have 5, 8 and so on up to 20 corners. The angle grows steadily and the radius
  // stays between 10 and 18, so the outline runs counter-clockwise and does not cross itself.
  for (int k = 0; k < 6; ++k) {
    std::vector<std::pair<double, double>> poly;
    const int n = 5 + k * 3;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * i / n, r = 10 + 8.0 * std::rand() / RAND_MAX;
      poly.push_back({r * std::cos(a), r * std::sin(a)});
    }
    FreeBCntBuilder();
    BCntBuilderNewContour();
    // Runs one index past the last corner, and the modulo brings it back to the first, which
    // closes the contour.
    for (size_t i = 0; i <= poly.size(); ++i) BCntBuilderAddLine(poly[i % n].first, poly[i % n].second);
    BCnt* contours = TakeBCntBuilderList();
    const double R = 2.5;
    // The depth of 5 is more than the vee's height of 2.5 at this radius, so the pass radius, not
    // the depth, is what limits the cut.
    Params(kVee, R, 5, 0, 0);
    LayerOptions o;
    o.closed = 1, o.order = 1;
    PathPointsFree(&out_);
    ASSERT_EQ(EngraveLayers(o, &contours, &out_), 1) << k;
    int checked = 0;
    for (const Move& m : Moves()) {
      // Keeps the cutting points below the surface; other codes and points at z = 0 have no cut
      // width to compare.
      if (m.code != 0 || m.z > -1e-9) continue;
      double d = 1e300;
      for (int i = 0; i < n; ++i)
        d = std::fmin(d, SegmentDistance(m.x, m.y, poly[i].first, poly[i].second, poly[(i + 1) % n].first,
                                         poly[(i + 1) % n].second));
      // On this vee the depth equals the cutter's radius at the surface. A point 1.2 from the
      // nearest edge must lie at -1.2, and one 4 away at -2.5.
      EXPECT_NEAR(-m.z, std::fmin(d, R), 0.01) << k << " at " << m.x << " " << m.y;
      ++checked;
    }
    // Guards against a run that writes few or no cutting points, for which the loop above would
    // pass without testing much.
    EXPECT_GT(checked, n) << k;
  }
}

}  // namespace

namespace {

TEST(SweepPlan, RingsFromTheLargestDistanceDownToThePassRadius) {
  set_Zor_epsilon_2d(0.01);
  struct Case {
    const char* name;
    double largest, r, s;
    int order;
    bool stored;
    std::vector<std::pair<double, int>> want;
  };
  // A level counts the steps above the pass radius. For 1.0 and step 0.5, the ring at 2.5 is the
  // first beyond 2.2 and has level (2.5 - 1.0) / 0.5 = 3. A stored plan starts at 2.0 instead,
  // since 2.5 exceeds the largest distance, and goes on to 1.0 at level 0. Order 4 adds one to
  // each level.
  const Case cases[] = {
      {"fresh: a step above the largest, none at the pass radius", 2.2, 1.0, 0.5, 1, false,
       {{2.5, 3}, {2.0, 2}, {1.5, 1}}},
      {"fresh, order 4: one level up for the offsets", 2.2, 1.0, 0.5, 4, false, {{2.5, 4}, {2.0, 3}, {1.5, 2}}},
      {"stored: from below the largest down to the pass radius", 2.2, 1.0, 0.5, 1, true,
       {{2.0, 2}, {1.5, 1}, {1.0, 0}}},
      {"stored, order 4: the ring at the pass radius is next to the contours", 2.2, 1.0, 0.5, 4, true,
       {{2.0, 3}, {1.5, 2}, {1.0, 1}}},
      {"nothing wider than the pass radius", 0.9, 1.0, 0.5, 1, false, {}},
      {"fresh: no sweep from 900 on", 950, 1.0, 0.5, 1, false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<double, int>> got;
    for (const SweepRing& r : PlanSweepRings(c.largest, c.r, c.s, c.order, c.stored)) got.push_back({r.radius, r.level});
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.want[i].first, 1e-12) << c.name << " " << i;
      EXPECT_EQ(got[i].second, c.want[i].second) << c.name << " " << i;
    }
  }
}

TEST(SweepPlan, CellRadius) {
  struct Case {
    double size;
    int finishing;
    double rim, want;
  };
  // Half the size, held to 1000 and, when finishing, to the rim: 2500 gives 1250, cut to 1000; 100
  // gives 50, or 3 with the rim; 4 gives 2, already below the rim of 3.
  const Case cases[] = {{2500, 0, 0, 1000}, {100, 0, 0, 50}, {100, 1, 3, 3}, {4, 1, 3, 2}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(SweepCellRadius(c.size, c.finishing, c.rim), c.want) << c.size;
}

TEST(SweepPlan, LevelRingsAreClosedTaggedAndPutInFront) {
  set_Zor_epsilon_2d(0.01);
  // The last point stops short of the first by gap. The 0.05 used below is larger than the
  // tolerance of 0.01, so that ring really is open, while gap 0 gives a closed one.
  auto ring = [](double a, double gap) {
    FreeBCntBuilder();
    BCntBuilderNewContour();
    const double p[5][2] = {{a, a}, {-a, a}, {-a, -a}, {a, -a}, {a, a - gap}};
    for (const auto& q : p) BCntBuilderAddLine(q[0], q[1]);
    return TakeBCntBuilderList();
  };
  BCnt* all = nullptr;
  AddLevelRings(&all, nullptr, 3);
  EXPECT_EQ(all, nullptr);
  AddLevelRings(&all, ring(2, 0), 1);
  AddLevelRings(&all, ring(1, 0.05), 2);
  ASSERT_NE(all, nullptr);
  ASSERT_NE(all->next, nullptr);
  // The ring added last comes first in the list, and each keeps the level it was added with as its
  // id.
  EXPECT_EQ(all->id, 2);
  EXPECT_EQ(all->next->id, 1);
  EXPECT_EQ(all->closed, 1) << "an open ring is closed on its first point";
  const BCntElement* last = LastElement(all->first);
  EXPECT_EQ(last->x, all->first->x);
  EXPECT_EQ(last->y, all->first->y);
  FreeBCntList(&all);
}

TEST_F(Layers, TheSweepClearsWithRingsDownToThePassRadius) {
  // A square of side 4.4: the largest distance inside is 2.2. At the pass
  // radius 1 with step 0.5 the rings lie 1.5 and 2 from the sides.
  auto run = [&](int order, bool stored) {
    // Radius 1 on the vee means a pass depth of 1, which is why only points at z = -1 are counted
    // below.
    Params(kVee, 1, 5, 0, 0.5);
    LayerOptions o;
    o.closed = 1, o.order = order, o.sweep = 1;
    PathPointsFree(&out_);
    EXPECT_EQ(PathPointsBegin(&out_), 0);
    // The stored branch works on the contours kept by the fresh run before it, so each order must
    // run fresh first.
    if (stored) {
      EXPECT_EQ(EngraveLayersSweepStored(o, &out_), 1);
    } else {
      FreeBCntBuilder();
      BCntBuilderNewContour();
      const double p[5][2] = {{0, 0}, {4.4, 0}, {4.4, 4.4}, {0, 4.4}, {0, 0}};
      for (const auto& q : p) BCntBuilderAddLine(q[0], q[1]);
      BCnt* contours = TakeBCntBuilderList();
      EXPECT_EQ(EngraveLayersSweep(o, &contours, &out_), 1);
      EXPECT_EQ(contours, nullptr);
    }
    std::map<long, int> distances;  // hundredths from the sides, at the pass depth
    for (const Move& m : Moves()) {
      if (m.code != 0 || std::fabs(m.z + 1) > 1e-6) continue;
      const double d = std::fmin(std::fmin(m.x, 4.4 - m.x), std::fmin(m.y, 4.4 - m.y));
      // Rounding to whole hundredths makes the distance a usable map key: a ring 1.5 from the
      // sides is counted under 150 despite small errors in its coordinates.
      ++distances[std::lround(d * 100)];
    }
    return distances;
  };
  for (const int order : {1, 4}) {
    const auto fresh = run(order, false);
    EXPECT_TRUE(fresh.count(150) && fresh.count(200)) << order;
    // No point inside the square is more than 2.2 from its nearest side, so a larger key is
    // impossible there, even though the fresh plan starts with a ring at 2.5.
    EXPECT_LE(fresh.rbegin()->first, 220) << order;
    EXPECT_TRUE(fresh.count(100)) << order << ": the layer's pass or offsets at the pass radius";
    EXPECT_DOUBLE_EQ(mill_core().storedRadius, 2.2) << "the cells at half the smaller extent";
    const auto stored = run(order, true);
    EXPECT_TRUE(stored.count(150) && stored.count(200) && stored.count(100)) << order;
  }
  PathPointsFree(&out_);
  // Dropping the kept contours takes away what the stored sweep works on, so it must refuse
  // instead of writing rings.
  FreeMillCoreContours();
  ASSERT_EQ(PathPointsBegin(&out_), 0);
  EXPECT_EQ(EngraveLayersSweepStored(LayerOptions{}, &out_), 0) << "nothing stored";
}

TEST_F(Layers, KeptContoursHoldNoLinkIntoTheFreedBuildRecords) {
  // The fresh run frees the builder's arc and point records when it ends;
  // the contours it keeps for the stored run must not point into them.
  using FreshRun = int (*)(const LayerOptions&, BCnt**, BCnt**);
  struct Case {
    const char* name;
    FreshRun run;
    int sweep;
  };
  // Both fresh runs share one signature. The sweep flag also decides who opens the output list and
  // which stored run follows.
  const Case cases[] = {{"layers", &EngraveLayers, 0}, {"sweep", &EngraveLayersSweep, 1}};
  for (const Case& c : cases) {
    Params(kVee, 1, 5, 0, 0.5);
    FreeBCntBuilder();
    BCntBuilderNewContour();
    BCntBuilderAddLine(0, 0);
    BCntBuilderAddLine(8, 0);
    // A half circle of radius 2 about (8, 2), from (8, 0) through (10, 2) to (8, 4). With straight
    // sides alone no arc record would exist and the link check would prove nothing.
    BCntBuilderAddSegment(10, 2, 8, 4, 8, 2, 2);  // an arc: it gets an arc record
    BCntBuilderAddLine(0, 4);
    BCntBuilderAddLine(0, 0);
    BCnt* contours = TakeBCntBuilderList();
    PathPointsFree(&out_);
    if (c.sweep) { ASSERT_EQ(PathPointsBegin(&out_), 0); }  // the layered run starts its own
    LayerOptions o;
    o.closed = 1, o.sweep = c.sweep;
    EXPECT_EQ(c.run(o, &contours, &out_), 1) << c.name;
    ASSERT_NE(mill_core().stored, nullptr) << c.name;
    int elements = 0;
    for (BCnt* k = mill_core().stored; k; k = k->next) {
      for (const BCntElement* e = k->first; e; e = e->next, ++elements) {
        EXPECT_EQ(e->segLink1, nullptr) << c.name;
        EXPECT_EQ(e->segLink2, nullptr) << c.name;
      }
      // Walks the arc links as a contour reorientation would.
      ToggleOwnerOrientation(k->first);
    }
    // Shows that the walk visited a whole contour, so the null checks were not passed on an empty
    // list.
    EXPECT_GT(elements, 5) << c.name;
    PathPointsFree(&out_);
    ASSERT_EQ(PathPointsBegin(&out_), 0);
    // Uses the kept contours after the build records are gone, so a link left in them would be
    // followed into freed memory here.
    const int stored = c.sweep ? EngraveLayersSweepStored(o, &out_) : EngraveLayersStored(o, &out_);
    EXPECT_EQ(stored, 1) << c.name << ": the stored run works without the records";
  }
}

}  // namespace
