#include "strategies/uv_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <utility>

#include "base/command_queries.h"
#include "platform/ui_driver.h"
#include "shown_errors.h"

namespace zor::strategies::uvplan {
namespace {

using Pts = std::vector<std::pair<double, double>>;

UVCurve* curve(const Pts& p, UVCurve* next = nullptr) {
  UVCurve* c = new UVCurve{static_cast<int>(p.size()), new double[p.size()], new double[p.size()], next};
  for (size_t i = 0; i < p.size(); ++i) c->u[i] = p[i].first, c->v[i] = p[i].second;
  return c;
}
// Builds a boundary list in the given order (the first is the outer one).
UVCurve* curves(std::initializer_list<Pts> list) {
  UVCurve* head = nullptr;
  UVCurve** tail = &head;
  for (const Pts& p : list) {
    *tail = curve(p);
    tail = &(*tail)->next;
  }
  return head;
}

const Pts kSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};                   // counter-clockwise
const Pts kIsland{{0.4, 0.4}, {0.4, 0.6}, {0.6, 0.6}, {0.6, 0.4}, {0.4, 0.4}};  // clockwise

double g_step = 0.1;
short constant_step(const SurfaceData*, double, double, double, double, double* out, short n) {
  for (int i = 0; i < n; ++i) out[i] = g_step;
  return 0;
}
int g_step_calls = 0;
// The first span's steps come out; every later evaluation fails.
short failing_after_first(const SurfaceData*, double, double, double, double, double* out, short n) {
  if (g_step_calls++ > 0) return 1;
  for (int i = 0; i < n; ++i) out[i] = 0.1;
  return 0;
}
long g_now = 0;
long fake_clock() { return g_now; }
int g_esc_after = -1;  // Esc on the n-th poll; -1 never
int counting_esc() { return g_esc_after >= 0 && g_esc_after-- == 0 ? 1 : 0; }

class UvPlan : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::reset();
    kept_ = base::registered_command_queries();
    base::CommandQueries q = kept_;
    q.esc_hit = &counting_esc;
    base::register_command_queries(q);
    g_esc_after = -1;
    g_step = 0.1;
    g_now = 0;
    UvPlanState& s = uv_plan_state();
    s.step_fn = &constant_step;
    s.clock_fn = &fake_clock;
    s.extension = 0.0;
  }
  void TearDown() override {
    UvPlanFree();
    UvPlanState& s = uv_plan_state();
    s.step_fn = nullptr;
    s.clock_fn = nullptr;
    s.extension = 1.0;
    base::register_command_queries(kept_);
    plat::ui::reset();
  }
  // Boundary stage only, the box of the first curve.
  void segments_of(UVCurve* list) {
    UvPlanReset();
    ASSERT_EQ(UvPlanBoundary(nullptr, list), 0);
  }
  int plan(UVCurve* list, double angle, double spacing) {
    double *u = nullptr, *v = nullptr;
    int n = 0;
    const int r = PlanSurfacePasses(nullptr, list, angle, spacing, &u, &v, &n);
    u_.assign(u, u + n);
    v_.assign(v, v + n);
    std::free(u), std::free(v);
    return r;
  }
  int link(int start, int mode) {
    double *u = nullptr, *v = nullptr;
    int* k = nullptr;
    int n = 0;
    const int r = LinkSurfacePasses(start, mode, &u, &v, &k, &n);
    pu_.assign(u, u + n), pv_.assign(v, v + n), pk_.assign(k, k + n);
    std::free(u), std::free(v), std::free(k);
    return r;
  }
  base::CommandQueries kept_{};
  std::vector<double> u_, v_, pu_, pv_;
  std::vector<int> pk_;
};

TEST(UvEdgeCrossingTest, Cases) {
  struct Case {
    UvPoint a1, a2, b1, b2;
    int crosses;
    UvPoint x;
  } cases[] = {
      {{0, 0}, {2, 0}, {1, -1}, {1, 1}, 1, {1, 0}},           // proper crossing
      {{0, 0}, {2, 0}, {0, 0}, {0, 1}, 1, {0, 0}},            // meeting at A1 crosses
      {{0, 0}, {2, 0}, {2, 0}, {2, 1}, 0, {}},                // meeting at A2 does not
      {{0, 0}, {2, 0}, {1, 0}, {3, 0}, 0, {}},                // overlapping collinear
      {{0, 0}, {2, 0}, {-1, 0}, {0, 0}, 1, {0, 0}},           // collinear, touching at A1
      {{0, 0}, {2, 0}, {3, -1}, {3, 1}, 0, {}},               // beyond the edge
      {{0, 0}, {0, 0}, {0, 0}, {0, 0}, 1, {0, 0}},            // two points at one place
  };
  for (const Case& c : cases) {
    UvPoint x{};
    EXPECT_EQ(UvEdgeCrossing(c.a1, c.a2, c.b1, c.b2, &x), c.crosses) << c.b1.u << "," << c.b1.v;
    if (c.crosses) {
      EXPECT_NEAR(x.u, c.x.u, 1e-12);
      EXPECT_NEAR(x.v, c.x.v, 1e-12);
    }
  }
}

// A figure eight inside the box becomes the part before the crossing, the
// closed loop and the part after it, meeting exactly at the crossing.
TEST_F(UvPlan, FigureEightGivesThreeSegmentsAtTheCrossing) {
  segments_of(curves({kSquare, {{0.1, 0.1}, {0.5, 0.5}, {0.9, 0.5}, {0.9, 0.9}, {0.5, 0.9}, {0.5, 0.2}, {0.4, 0.1}}}));
  ASSERT_EQ(UvPlanSplitSelfCrossings(), 0);
  SegmentList& s = uv_plan_state().segments;
  ASSERT_EQ(s.size(), 4u);
  auto it = std::next(s.begin());
  const UvSegment& a = *it++;
  const UvSegment& b = *it++;
  const UvSegment& c = *it;
  EXPECT_EQ(a.pts.back().u, 0.5);
  EXPECT_EQ(a.pts.back().v, 0.5);
  EXPECT_EQ(b.pts.front().u, 0.5);
  EXPECT_EQ(b.pts.back().v, 0.5);
  EXPECT_EQ(c.pts.front().u, 0.5);
  EXPECT_EQ(c.pts.front().v, 0.5);
  EXPECT_EQ(a.end_kind, 1);
  EXPECT_EQ(b.start_kind, 1);
  EXPECT_EQ(a.id, c.id);
}

TEST_F(UvPlan, TwoCrossingSegmentsGiveFour) {
  segments_of(curves({kSquare, {{0.2, 0.5}, {0.8, 0.5}}, {{0.5, 0.2}, {0.5, 0.8}}}));
  ASSERT_EQ(UvPlanSplitMutualCrossings(), 0);
  SegmentList& s = uv_plan_state().segments;
  ASSERT_EQ(s.size(), 5u);
  int at_x = 0;
  for (const UvSegment& seg : s)
    for (const UvPoint* p : {&seg.pts.front(), &seg.pts.back()})
      if (p->u == 0.5 && p->v == 0.5) ++at_x;
  EXPECT_EQ(at_x, 4);
}

// A polyline that leaves and re-enters the box: one segment per inside
// run, each ended exactly on the box edge where it left.
TEST_F(UvPlan, PolylineLeavingTheBoxGivesOneSegmentPerRun) {
  segments_of(curves({kSquare, {{0.5, 0.5}, {1.5, 0.5}, {1.5, 0.7}, {0.7, 0.7}, {0.7, 1.5}}}));
  SegmentList& s = uv_plan_state().segments;
  ASSERT_EQ(s.size(), 3u);
  const UvSegment& r1 = *std::next(s.begin());
  const UvSegment& r2 = *std::next(s.begin(), 2);
  EXPECT_DOUBLE_EQ(r1.pts.back().u, 1.0);
  EXPECT_DOUBLE_EQ(r1.pts.back().v, 0.5);
  EXPECT_DOUBLE_EQ(r2.pts.front().u, 1.0);
  EXPECT_DOUBLE_EQ(r2.pts.front().v, 0.7);
  EXPECT_DOUBLE_EQ(r2.pts.back().u, 0.7);
  EXPECT_DOUBLE_EQ(r2.pts.back().v, 1.0);
}

// Gaps: two ends 0.0003 apart are bridged; an end 0.0003 from an edge
// splits it and is bridged; within EPS it splits without a bridge; an end
// farther than the bridge distance loses its segment.
TEST_F(UvPlan, GraphBridgesSplitsAndDrops) {
  // A segment across the square cuts it in three at both sides, bridged
  // nowhere;  // a dangling one is deleted.
  const std::pair<Pts, size_t> cases[] = {{{{0, 0.5}, {1, 0.5}}, 4}, {{{0.2, 0.5}, {0.5, 0.5}}, 1}};
  for (const auto& [open, count] : cases) {
    segments_of(curves({kSquare, open}));
    ASSERT_EQ(UvPlanSplitMutualCrossings(), 0);
    ASSERT_EQ(UvPlanBuildGraph(), 0);
    EXPECT_EQ(uv_plan_state().segments.size(), count);
  }
  // Two halves of a closed loop whose ends miss by 0.0003 at both joints.
  segments_of(curves({kSquare, {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}}, {{0.8, 0.8003}, {0.2, 0.8}, {0.2, 0.2003}}}));
  ASSERT_EQ(UvPlanSplitMutualCrossings(), 0);
  ASSERT_EQ(UvPlanBuildGraph(), 0);
  int bridges = 0;
  for (const UvSegment& s : uv_plan_state().segments) bridges += s.start_kind == 1 && s.pts.size() == 2 ? 1 : 0;
  EXPECT_EQ(bridges, 4);  // one from each unmatched end
  // An end 0.0003 from the middle of an edge: the edge is split there.
  segments_of(curves({kSquare, {{0.5, 0.0003}, {0.5, 1}}}));
  ASSERT_EQ(UvPlanSplitMutualCrossings(), 0);
  ASSERT_EQ(UvPlanBuildGraph(), 0);
  int on_edge = 0;
  for (const UvSegment& s : uv_plan_state().segments)
    for (const UvPoint* p : {&s.pts.front(), &s.pts.back()})
      if (std::fabs(p->u - 0.5) < 1e-12 && std::fabs(p->v) < 1e-12) ++on_edge;
  EXPECT_EQ(on_edge, 3);  // two pieces of the edge and the bridge
  // An end within EPS of the edge: split there, no bridge.
  segments_of(curves({kSquare, {{0.5, 0.5 * kEps}, {0.5, 1}}}));
  ASSERT_EQ(UvPlanSplitMutualCrossings(), 0);
  ASSERT_EQ(UvPlanBuildGraph(), 0);
  on_edge = bridges = 0;
  for (const UvSegment& s : uv_plan_state().segments) {
    bridges += s.start_kind == 1 && s.end_kind == 1 && s.pts.size() == 2 ? 1 : 0;
    for (const UvPoint* p : {&s.pts.front(), &s.pts.back()})
      if (std::fabs(p->u - 0.5) <= kEps && std::fabs(p->v) <= kEps) ++on_edge;
  }
  EXPECT_EQ(bridges, 0);
  EXPECT_EQ(on_edge, 3);  // two pieces of the edge and the segment
  // No segment at all.
  UvPlanReset();
  EXPECT_EQ(UvPlanBuildGraph(), kNoPlan);
}

TEST_F(UvPlan, LoopOrientationAndIslands) {
  ASSERT_EQ(plan(curves({kSquare, kIsland}), 0.0, 0.1), 0);
  // The island splits every scanline that crosses it into two spans.
  int across = 0;
  for (const UvSpan& s : uv_plan_state().spans)
    if (s.e[0].v > 0.41 && s.e[0].v < 0.59) ++across;
  EXPECT_GT(across, 0);
  int per_pass[64] = {};
  for (const UvSpan& s : uv_plan_state().spans) ++per_pass[s.pass];
  for (const UvSpan& s : uv_plan_state().spans)
    EXPECT_EQ(per_pass[s.pass], s.e[0].v > 0.4 && s.e[0].v < 0.6 ? 2 : 1) << s.e[0].v;
  // A pass runs just beyond the island's bottom and top (0.001 off it),
  // whatever the step, and the passes next to them come half a step off,
  // so no side of the island waits a whole step for one.
  // From 0.301: halfway to 0.399, 0.399, half a step on; 0.549, halfway to
  // 0.601, 0.601, half a step on.
  for (const double level : {0.35, 0.399, 0.449, 0.549, 0.575, 0.601, 0.651}) {
    int at = 0;
    for (const UvSpan& s : uv_plan_state().spans) at += std::fabs(s.e[0].v - level) < 1e-9;
    EXPECT_EQ(at, level > 0.4 && level < 0.6 ? 2 : 1) << level;
  }

  // Classification alone: outer counter-clockwise -1 with a clockwise
  // island: two loops of level 1; the same cycle found twice kept once.
  UvPlanReset();
  ASSERT_EQ(UvPlanBoundary(nullptr, curves({kSquare, kIsland})), 0);
  ASSERT_EQ(UvPlanBuildGraph(), 0);
  ASSERT_EQ(UvPlanFindLoops(), 0);
  LoopList& loops = uv_plan_state().loops;
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_EQ(loops.front().orientation, -1);
  EXPECT_EQ(loops.back().orientation, 0);
  ASSERT_EQ(UvPlanClassifyLoops(), 0);
  ASSERT_EQ(loops.size(), 2u);
  for (const UvLoop& l : loops) EXPECT_EQ(l.level, 1);
}

TEST_F(UvPlan, DuplicateCycleKeptOnceAndLoneClockwiseRemoved) {
  // A square drawn by two segments: found from each of them.
  UvPlanReset();
  ASSERT_EQ(UvPlanBoundary(nullptr, curves({kSquare})), 0);
  UvSegment half;
  half.id = 9;
  half.pts = {{1, 1}, {0, 1}, {0, 0}};
  SegmentList& segs = uv_plan_state().segments;
  segs.front().pts = {{0, 0}, {1, 0}, {1, 1}};
  segs.push_back(half);
  ASSERT_EQ(UvPlanBuildGraph(), 0);
  ASSERT_EQ(UvPlanFindLoops(), 0);
  LoopList& loops = uv_plan_state().loops;
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_EQ(UvPlanLoopRelation(loops.front(), loops.back()), -3);
  ASSERT_EQ(UvPlanClassifyLoops(), 0);
  EXPECT_EQ(loops.size(), 1u);
  EXPECT_EQ(loops.front().level, 1);

  // A clockwise boundary alone encloses nothing to machine.
  EXPECT_EQ(plan(curves({{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}}), 0.0, 0.1), kNoPlan);
  EXPECT_EQ(error_numbers_shown().back(), 705);
}

// A loop whose area is below 0.0005 EPS is dropped by the search; one a
// little larger is kept.
TEST_F(UvPlan, LoopOfNegligibleAreaDropped) {
  const struct {
    Pts triangle;
    size_t loops;
  } cases[] = {
      {{{0.5, 0.5}, {0.5001, 0.5}, {0.5001, 0.5000002}, {0.5, 0.5}}, 1},  // area 1e-11
      {{{0.5, 0.5}, {0.501, 0.5}, {0.501, 0.5001}, {0.5, 0.5}}, 2},       // area 5e-8
  };
  for (const auto& c : cases) {
    UvPlanReset();
    ASSERT_EQ(UvPlanBoundary(nullptr, curves({kSquare, c.triangle})), 0);
    ASSERT_EQ(UvPlanBuildGraph(), 0);
    ASSERT_EQ(UvPlanFindLoops(), 0);
    EXPECT_EQ(uv_plan_state().loops.size(), c.loops);
  }
}

// Two clockwise islands that cross become one island, the boundary of
// their union: a scanline through both has one span on either side of it.
TEST_F(UvPlan, CrossingIslandsMerged) {
  const Pts a{{0.2, 0.2}, {0.2, 0.5}, {0.5, 0.5}, {0.5, 0.2}, {0.2, 0.2}};
  const Pts b{{0.4, 0.4}, {0.4, 0.7}, {0.7, 0.7}, {0.7, 0.4}, {0.4, 0.4}};
  ASSERT_EQ(plan(curves({kSquare, a, b}), 0.0, 0.05), 0);
  std::map<int, std::vector<std::pair<double, double>>> passes;
  for (const UvSpan& s : uv_plan_state().spans) passes[s.pass].emplace_back(s.e[0].u, s.e[1].u);
  int through_both = 0;
  for (const UvSpan& s : uv_plan_state().spans) {
    const auto& spans = passes[s.pass];
    const double v = s.e[0].v;
    if (v > 0.41 && v < 0.49) {
      ++through_both;
      ASSERT_EQ(spans.size(), 2u) << v;
      EXPECT_NEAR(spans[0].second, 0.2, 1e-6);
      EXPECT_NEAR(spans[1].first, 0.7, 1e-6);
    } else if (v > 0.21 && v < 0.39) {
      ASSERT_EQ(spans.size(), 2u) << v;
      EXPECT_NEAR(spans[0].second, 0.2, 1e-6);
      EXPECT_NEAR(spans[1].first, 0.5, 1e-6);
    }
  }
  EXPECT_GT(through_both, 0);
}

// Scanlines over the unit square with a constant step of 0.1: the first at
// ymin + 0.001, then every 0.1, the second-last halfway to ymax - 0.001
// and the last there.
TEST_F(UvPlan, SweepOfTheUnitSquare) {
  ASSERT_EQ(plan(curves({kSquare}), 0.0, 0.1), 0);
  const std::vector<UvSpan>& spans = uv_plan_state().spans;
  ASSERT_GE(spans.size(), 4u);
  ASSERT_EQ(u_.size(), 2 * spans.size());
  EXPECT_NEAR(spans.front().e[0].v, 0.001, 1e-9);
  EXPECT_NEAR(spans.back().e[0].v, 0.999, 1e-9);
  const double last_regular = spans[spans.size() - 3].e[0].v;
  EXPECT_NEAR(spans[spans.size() - 2].e[0].v, last_regular + (0.999 - last_regular) / 2, 1e-9);
  for (size_t i = 1; i + 2 < spans.size(); ++i) EXPECT_NEAR(spans[i].e[0].v - spans[i - 1].e[0].v, 0.1, 1e-9);
  for (const UvSpan& s : spans) {
    EXPECT_NEAR(s.e[0].u, kEps, 1e-12);  // clamped into the inner box
    EXPECT_NEAR(s.e[1].u, 1 - kEps, 1e-12);
  }
}

// A scanline through an island's vertex is moved up by EPS; every span end
// of it then lies where its edge meets the line the span runs along, also
// the crossings found before the move (here the island's shallow edge
// C D, 19 times longer than high: taken at the old height its crossing
// would sit 19 EPS off). The scanlines: 0.001, 0.101, 0.201, 0.301, 0.34
// halfway to 0.379 just below the island, then half a step on 0.429
// through D.
TEST_F(UvPlan, ScanlineThroughAVertexKeepsItsEndsOnTheEdges) {
  const Pts island{{0.2, 0.38}, {0.25, 0.6}, {0.9, 0.45}, {0.5, 0.429}, {0.2, 0.38}};  // A B C D, clockwise
  ASSERT_EQ(plan(curves({kSquare, island}), 0.0, 0.1), 0);
  int checked = 0;
  for (const UvSpan& s : uv_plan_state().spans) {
    if (std::fabs(s.e[0].v - 0.429) > 1e-6) continue;
    ASSERT_NE(s.e[0].v, 0.429);  // moved off the vertex
    for (const UvSpanEnd& e : s.e) {
      EXPECT_EQ(e.v, s.e[0].v);
      if (e.u < 0.4 || e.u > 0.6) continue;
      const double on_cd = 0.5 + (e.v - 0.429) * (0.9 - 0.5) / (0.45 - 0.429);
      EXPECT_NEAR(e.u, on_cd, 1e-12);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 1);
}

// A failed step evaluation leaves no stale steps behind: the next
// scanline comes at the floor, not at the last span's step.
TEST_F(UvPlan, FailedStepFallsToTheFloor) {
  g_step_calls = 0;
  uv_plan_state().step_fn = &failing_after_first;
  g_esc_after = -1;
  EXPECT_EQ(plan(curves({kSquare}), 0.0, 0.05),
            kNoPlan);  // the floor needs far too many scanlines
  g_step_calls = 0;
  ASSERT_EQ(plan(curves({kSquare}), 0.0, 0.5), 0);
  const std::vector<UvSpan>& spans = uv_plan_state().spans;
  ASSERT_GE(spans.size(), 3u);
  EXPECT_NEAR(spans[1].e[0].v - spans[0].e[0].v, 0.1, 1e-9);
  EXPECT_NEAR(spans[2].e[0].v - spans[1].e[0].v, uv_plan_state().step_floor, 1e-12);
}

TEST_F(UvPlan, LimitsAndEmptyInput) {
  g_step = 1e-9;  // the floor rules: far more than 10000 scanlines
  EXPECT_EQ(plan(curves({kSquare}), 0.0, 0.00001), kNoPlan);
  EXPECT_EQ(error_numbers_shown().back(), 705);
  EXPECT_TRUE(uv_plan_state().spans.empty());
  // A comb of 100 thin islands: 101 spans a scanline, over 15000 in all.
  std::vector<Pts> comb;
  for (int i = 0; i < 100; ++i) {
    const double u0 = 0.01 + 0.0098 * i, u1 = u0 + 0.004;
    comb.push_back({{u0, 0.1}, {u0, 0.9}, {u1, 0.9}, {u1, 0.1}, {u0, 0.1}});
  }
  UVCurve* list = curve(kSquare);
  UVCurve** tail = &list->next;
  for (const Pts& p : comb) *tail = curve(p), tail = &(*tail)->next;
  g_step = 0.005;
  plat::ui::reset();
  EXPECT_EQ(plan(list, 0.0, 0.005), kNoPlan);
  EXPECT_EQ(error_numbers_shown(), std::vector<int>{705});
  EXPECT_TRUE(uv_plan_state().spans.empty());
  EXPECT_EQ(plan(nullptr, 0.0, 0.1), kNoSegment);
  EXPECT_EQ(error_numbers_shown().back(), 602);
}

// Start index 1: end 1 of the first span with kind 0, then end 2 with
// kind 1; zig-zag links passes along the contour (kind 2), one-way jumps
// back after every pass (kind 4).
TEST_F(UvPlan, LinkingModes) {
  ASSERT_EQ(plan(curves({kSquare}), 0.0, 0.1), 0);
  ASSERT_EQ(link(1, 0), 0);
  ASSERT_GE(pk_.size(), 4u);
  EXPECT_EQ(pk_[0], 0);
  EXPECT_EQ(pu_[0], u_[0]);
  EXPECT_EQ(pk_[1], 1);
  EXPECT_EQ(pu_[1], u_[1]);
  int cuts = 0, links = 0, jumps = 0;
  for (int k : pk_) cuts += k == 1, links += k == 2, jumps += k == 4;
  EXPECT_EQ(cuts, static_cast<int>(u_.size() / 2));
  EXPECT_GT(links, 0);
  EXPECT_EQ(jumps, 0);
  // Zig-zag: consecutive passes run in opposite directions.
  std::vector<double> pass_dir;
  for (size_t i = 1; i < pk_.size(); ++i)
    if (pk_[i] == 1) pass_dir.push_back(pu_[i] - pu_[i - 1]);
  for (size_t i = 1; i < pass_dir.size(); ++i) EXPECT_LT(pass_dir[i] * pass_dir[i - 1], 0.0);

  ASSERT_EQ(plan(curves({kSquare}), 0.0, 0.1), 0);
  ASSERT_EQ(link(2, 1), 0);
  EXPECT_EQ(pu_[0], u_[1]);  // start index 2: end 2
  cuts = jumps = 0;
  for (size_t i = 0; i < pk_.size(); ++i) {
    cuts += pk_[i] == 1;
    if (pk_[i] == 1 && i + 1 < pk_.size()) {
      EXPECT_EQ(pk_[i + 1], 4) << i;
    }
  }
  EXPECT_EQ(cuts, static_cast<int>(u_.size() / 2));
}

// A path of more points than 16 bits count: the zig-zag links follow
// densely drawn sides of the square.
TEST_F(UvPlan, LongPathIsCountedInFull) {
  Pts square{{0, 0}, {1, 0}};
  const int n = 70000;
  for (int i = 1; i <= n; ++i) square.emplace_back(1, static_cast<double>(i) / n);
  for (int i = 1; i <= n; ++i) square.emplace_back(1 - 0.5 * i / n, 1);
  square.emplace_back(0, 1);
  for (int i = 1; i <= n; ++i) square.emplace_back(0, 1 - static_cast<double>(i) / n);
  ASSERT_EQ(plan(curves({square}), 0.0, 0.01), 0);
  double *u = nullptr, *v = nullptr;
  int* k = nullptr;
  int count = 0;
  ASSERT_EQ(LinkSurfacePasses(1, 0, &u, &v, &k, &count), 0);
  EXPECT_GT(count, 65535);
  int links = 0;
  for (int i = 0; i < count; ++i) links += k[i] == 2;
  EXPECT_GT(links, 65000);
  EXPECT_EQ(k[0], 0);
  // Counted in full: the last point is the far end of the last pass.
  EXPECT_EQ(k[count - 1], 1);
  EXPECT_NEAR(v[count - 1], uv_plan_state().spans.back().e[0].v, 1e-12);
  std::free(u), std::free(v), std::free(k);
}

// The progress is shown at most once a second unless it gained 5 or more.
TEST_F(UvPlan, ProgressRule) {
  UvPlanReset();
  UvPlanState& s = uv_plan_state();
  g_now = 100;
  ASSERT_EQ(UvPlanProgress(0.5), 0);
  EXPECT_EQ(s.progress, 0.5);
  ASSERT_EQ(UvPlanProgress(0.9), 0);  // same second, small gain
  EXPECT_EQ(s.progress, 0.5);
  ASSERT_EQ(UvPlanProgress(6.0), 0);  // a gain of 5 or more: shown as 6
  EXPECT_EQ(s.progress, 6.0);
  g_now = 101;
  ASSERT_EQ(UvPlanProgress(6.3), 0);
  EXPECT_EQ(s.progress, 6.3);
  g_esc_after = 0;
  EXPECT_EQ(UvPlanProgress(7.0), kEscaped);
}

// Esc at each poll of a plan ends it with 5 and message 702, the state
// emptied.
TEST_F(UvPlan, EscInEveryStageFreesTheState) {
  int polls = 0;
  g_esc_after = 1 << 30;
  ASSERT_EQ(plan(curves({kSquare, kIsland}), 0.0, 0.1), 0);
  polls = (1 << 30) - g_esc_after;
  ASSERT_GT(polls, 5);
  for (int k = 0; k < polls; k += std::max(1, polls / 12)) {
    plat::ui::reset();
    g_esc_after = k;
    EXPECT_EQ(plan(curves({kSquare, kIsland}), 0.0, 0.1), kEscaped) << k;
    EXPECT_EQ(error_numbers_shown(), std::vector<int>{702}) << k;
    const UvPlanState& s = uv_plan_state();
    EXPECT_TRUE(s.segments.empty() && s.loops.empty() && s.spans.empty() && s.nodes.empty()) << k;
  }
}

}  // namespace
}  // namespace zor::strategies::uvplan
