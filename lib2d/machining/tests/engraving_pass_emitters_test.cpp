// The engraving pass emitters: the moves they give the path accumulator for
// small point chains, the exit extension, the ordered writer's climbing
// stretches, and the segments left out where a neighbour pass cut.
#include "lib2d/machining/engraving_pass_emitters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "contour/alloc.h"
#include "lib2d/machining/cutter_geometry.h"
#include "lib2d/machining/engraving_point_writer.h"
#include "lib2d/settings2d.h"
#include "passes/path_accumulator.h"
#include "platform/fault_injection.h"
#include "platform/ui_driver.h"
#include "shown_errors.h"

namespace {

using namespace zor2d;

// Site and obstacle end up in codeIn and codeOut of the contour element. The overlap tests rely on
// them to tell which side of a boundary a pass belongs to.
struct Pt {
  double x, y, z;
  int site = 1, obstacle = 2;
  int arc = 0;  // arc direction; the centre is the origin
  double footX = 0, footY = 0;
};
using Chain = std::vector<Pt>;

struct Move {
  int code, kind;
  double x, y, z;
  // Codes and kinds must match exactly, while coordinates may differ by rounding. The allowance of
  // 1e-9 is far below the 0.01 geometry tolerance, so it cannot hide a merged or dropped point.
  bool operator==(const Move& o) const {
    return code == o.code && kind == o.kind && std::fabs(x - o.x) < 1e-9 && std::fabs(y - o.y) < 1e-9 &&
           std::fabs(z - o.z) < 1e-9;
  }
};
// Lets a failed comparison print the moves as readable values. It has to stay in the namespace of
// Move to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Move& m) {
  return os << "{" << m.code << ", " << m.kind << ", " << m.x << ", " << m.y << ", " << m.z << "}";
}

constexpr double kTop = 5, kExit = 1;

// Holds one input list and one output path at a time, and owns both. The emitters also read the
// global tolerance, cutter profile and pass geometry, so SetUp sets all three; an exit length left
// by one test does not reach the next.
class Emitters : public ::testing::Test {
 protected:
  void SetUp() override {
    set_Zor_epsilon_2d(0.01);
    SetCutterProfile(10, 0, 45, 0, 20);
    pass_tool_geometry() = PassToolGeometry{};
    pass_tool_geometry().top = kTop;
    plat::ui::reset();
  }
  void TearDown() override {
    FreeBCntList(&list_);
    PathPointsFree(&path_);
  }
  // Replaces the fixture's list with one contour per chain, so pointers into an earlier list are
  // invalid after the call. The fixture keeps ownership of the list it returns.
  BCnt* List(const std::vector<Chain>& chains) {
    FreeBCntList(&list_);
    // Points at the link to fill next: first list_ itself, then the next field of the newest
    // contour. This keeps the contours in the order of the chains.
    BCnt** at = &list_;
    for (const Chain& ch : chains) {
      BCntElement* head = nullptr;
      BCntElement* cursor = nullptr;
      for (const Pt& p : ch) {
        // The first point of a chain gets kind 0, later ones kind 1, and arcs kind 2. The arc
        // centre passed is the origin, so the radius is simply the point's distance from it.
        AddBCntElement(&cursor, 0, p.arc ? 2 : (head ? 1 : 0), p.arc, p.x, p.y, p.z, 0, 0, std::hypot(p.x, p.y),
                       p.footX, p.footY, 0, 0);
        cursor->codeIn = p.site, cursor->codeOut = p.obstacle;
        if (!head) head = cursor;
      }
      // Starting from a null tail makes every call build a separate contour, which is then linked
      // in by hand.
      BCnt* tail = nullptr;
      AddBCnt(&tail, 0, head, cursor, 0);
      *at = tail;
      at = &tail->next;
    }
    return list_;
  }
  template <class F>
  std::vector<Move> Emit(F&& emitter) {
    // Each emission starts with a fresh path. The moves are copied out, so the result stays valid
    // when the next call frees that path.
    PathPointsFree(&path_);
    EXPECT_EQ(PathPointsBegin(&path_), 0);
    emitter(list_);
    std::vector<Move> out;
    for (const BCntElement* e = path_->first; e; e = e->next) out.push_back({e->id, e->kind, e->x, e->y, e->z});
    return out;
  }
  BCnt* list_ = nullptr;
  BCnt* path_ = nullptr;
};

TEST_F(Emitters, VCarvePasses) {
  // In the expected moves, -6 is the approach to the first pass and -9 the link to a later one,
  // both kind 6 at the top level. Code 0 with kind 0 then goes down to the start depth, and kinds
  // 4 and 5 are cuts. A pass that resumes in mode 2 goes down with kind 6 instead.
  struct Case {
    const char* name;
    std::vector<Chain> chains;
    int mode, levels;
    double exit;
    std::vector<Move> want;
  };
  // In the climb, z rises 2 over 4 in x; ending 1 above the surface needs a rise of 3, so the step
  // grows by 3/2 and ends at x 6. The plunge lies 0.005 from the start, within the 0.01 tolerance,
  // so the pass begins at -3. The overlap cases put passes 0.015 apart, inside twice the
  // tolerance. In the resume case the segment from -5 to 5 is left out although only half of it
  // lies beside the first pass.
  const Case cases[] = {
      {"one contour: one start above, then the start depth",
       {{{0, 0, -1}, {5, 0, -2}, {10, 0, -1}}},
       0, 0, 0,
       {{-6, 6, 0, 0, kTop}, {0, 0, 0, 0, -1}, {0, 4, 5, 0, -2}, {0, 4, 10, 0, -1}}},
      {"a plunge beside the start starts at its depth",
       {{{0, 0, -1}, {0.005, 0, -3}, {10, 0, -1}}},
       0, 0, 0,
       {{-6, 6, 0, 0, kTop}, {0, 0, 0, 0, -3}, {0, 4, 0.005, 0, -3}, {0, 4, 10, 0, -1}}},
      {"a climb from -2 to the surface ends the exit above it, the step x 1.5",
       {{{0, 0, -2}, {4, 0, 0}}},
       0, 0, kExit,
       {{-6, 6, 0, 0, kTop}, {0, 0, 0, 0, -2}, {0, 4, 6, 0, 1}}},
      {"passes apart are linked over the top",
       {{{0, 0, -1}, {5, 0, -1}}, {{0, 3, -1}, {5, 3, -1}}},
       0, 0, 0,
       {{-6, 6, 0, 0, kTop}, {0, 0, 0, 0, -1}, {0, 4, 5, 0, -1}, {-9, 6, 0, 3, kTop}, {0, 0, 0, 3, -1},
        {0, 4, 5, 3, -1}}},
      {"chains meeting end to start are joined into one pass",
       {{{0, 0, -1}, {5, 0, -1}}, {{5, 0, -1}, {9, 0, -1}}},
       0, 0, 0,
       {{-6, 6, 0, 0, kTop}, {0, 0, 0, 0, -1}, {0, 4, 5, 0, -1}, {0, 4, 9, 0, -1}}},
      {"overlap mode: first cuts are kind 5, a neighbour's recut kind 4",
       {{{0, 0, -1, 1, 2}, {10, 0, -1, 1, 2}}, {{0, 0.015, -1, 2, 1}, {10, 0.015, -1, 2, 1},
                                                 {20, 0.015, -1, 2, 1}}},
       1, 2, 0,
       {{-6, 6, 0, 0, kTop}, {0, 0, 0, 0, -1}, {0, 5, 10, 0, -1}, {-9, 6, 0, 0.015, kTop},
        {0, 0, 0, 0.015, -1}, {0, 4, 10, 0.015, -1}, {0, 5, 20, 0.015, -1}}},
      {"mode 2: a pass whose every segment was cut writes nothing",
       {{{0, 0, -1, 1, 2}, {10, 0, -1, 1, 2}}, {{0, 0.015, -1, 2, 1}, {5, 0.015, -1, 2, 1},
                                                 {10, 0.015, -1, 2, 1}}},
       2, 2, 0,
       {{-6, 6, 0, 0, kTop}, {0, 0, 0, 0, -1}, {0, 5, 10, 0, -1}}},
      {"mode 2: a pass starts before its first uncut segment",
       {{{0, 0, -1, 1, 2}, {10, 0, -1, 1, 2}}, {{0, 0.015, -1, 2, 1}, {5, 0.015, -1, 2, 1},
                                                 {10, 0.015, -1, 2, 1}, {15, 0.015, -1, 2, 1}}},
       2, 2, 0,
       {{-6, 6, 0, 0, kTop}, {0, 0, 0, 0, -1}, {0, 5, 10, 0, -1}, {-9, 6, 10, 0.015, kTop},
        {0, 0, 10, 0.015, -1}, {0, 5, 15, 0.015, -1}}},
      {"mode 2: after cut segments the pass resumes over the top",
       {{{0, 0, -1, 1, 2}, {10, 0, -1, 1, 2}},
        {{-10, 0.015, -1, 2, 1}, {-5, 0.015, -1, 2, 1}, {5, 0.015, -1, 2, 1}, {10, 0.015, -1, 2, 1},
         {15, 0.015, -1, 2, 1}}},
       2, 2, 0,
       {{-6, 6, 0, 0, kTop}, {0, 0, 0, 0, -1}, {0, 5, 10, 0, -1}, {-9, 6, -10, 0.015, kTop},
        {0, 0, -10, 0.015, -1}, {0, 5, -5, 0.015, -1}, {-9, 6, 10, 0.015, kTop}, {0, 6, 10, 0.015, -1},
        {0, 5, 15, 0.015, -1}}},
      {"without levels the overlap mode is plain",
       {{{0, 0, -1, 1, 2}, {10, 0, -1, 1, 2}}, {{0, 0.015, -1, 2, 1}, {10, 0.015, -1, 2, 1}}},
       2, 1, 0,
       {{-6, 6, 0, 0, kTop}, {0, 0, 0, 0, -1}, {0, 4, 10, 0, -1}, {-9, 6, 0, 0.015, kTop},
        {0, 0, 0, 0.015, -1}, {0, 4, 10, 0.015, -1}}},
  };
  for (const Case& c : cases) {
    // The writer takes no exit argument and reads it from the pass geometry, so it must be set
    // before the emission.
    pass_tool_geometry().exit = c.exit;
    List(c.chains);
    const auto got = Emit([&](BCnt* l) { WriteVCarveContours(l, c.mode, c.levels); });
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST_F(Emitters, OrderedPassesFollowOnlyRisingStretches) {
  struct Case {
    const char* name;
    Chain chain;
    std::vector<Move> want;
  };
  // The ordered writer approaches at the top plus the exit length, here 6, whereas the plain
  // writer stays at 5 even with an exit set.
  const double lift = kTop + kExit;
  // In the third chain the rise from -2 to -1 is cut, the drop to -1.5 ends the stretch, and the
  // next one starts at that low point, x 2. A rise that stops below the surface, at -0.5, gets no
  // exit extension. A chain that only falls does not even get an approach.
  const Case cases[] = {
      {"a chain that only descends", {{0, 0, 0}, {1, 0, -1}, {2, 0, -2}}, {}},
      {"a rising chain",
       {{0, 0, -2}, {1, 0, -1}, {2, 0, -0.5}},
       {{-6, 6, 0, 0, lift}, {0, 0, 0, 0, -2}, {0, 4, 1, 0, -1}, {0, 4, 2, 0, -0.5}}},
      {"a drop ends the stretch; the next rise starts over the top",
       {{0, 0, -2}, {1, 0, -1}, {2, 0, -1.5}, {3, 0, -1}},
       {{-6, 6, 0, 0, lift}, {0, 0, 0, 0, -2}, {0, 4, 1, 0, -1}, {-9, 6, 2, 0, lift}, {0, 0, 2, 0, -1.5},
        {0, 4, 3, 0, -1}}},
      {"a rise to the surface ends the exit above it",
       {{0, 0, -2}, {4, 0, 0}},
       {{-6, 6, 0, 0, lift}, {0, 0, 0, 0, -2}, {0, 4, 6, 0, 1}}},
  };
  pass_tool_geometry().exit = kExit;
  for (const Case& c : cases) {
    List({c.chain});
    const auto got = Emit([](BCnt* l) { WriteVCarveContoursOrdered(l); });
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST_F(Emitters, PassesAtOneDepthFootPointsAndSpider) {
  struct Case {
    const char* name;
    std::vector<Chain> chains;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*emit)(BCnt*);
    std::vector<Move> want;
  };
  // WriteContoursAtDepth ignores the input z of 7, and its last argument becomes the kind of the
  // cuts. For the foot points with limit 0.5, the distances are 0, 1, 0.2, 2 and 2: the first and
  // third points are too close, the fourth is at the surface, so the feet at x 1 and x 4 remain.
  // The 3D spider drops the points 0.005 and 0.001 away from their neighbours and cuts at -0.5; in
  // 2D it keeps z 0.
  const Case cases[] = {
      {"every point at the depth, each contour from the top",
       {{{0, 0, 7}, {5, 0, 7}}, {{0, 3, 7}, {5, 3, 7}}},
       [](BCnt* l) { WriteContoursAtDepth(l, -2, 5); },
       {{-6, 6, 0, 0, kTop}, {0, 5, 0, 0, -2}, {0, 5, 5, 0, -2}, {-9, 6, 0, 3, kTop}, {0, 5, 0, 3, -2},
        {0, 5, 5, 3, -2}}},
      {"an arc at the depth, then its end once more",
       {{{3, 0, 0}, {0, 3, 0, 1, 2, 1}}},
       [](BCnt* l) { WriteContoursAtDepth(l, -1, 4); },
       {{-6, 6, 3, 0, kTop}, {0, 4, 3, 0, -1}, {1, 4, 0, 3, -1}, {0, 4, 0, 3, -1}}},
      {"foot points of the points far enough from them, below the surface",
       {{{0, 0, -1, 1, 2, 0, 0, 0}, {1, 1, -1, 1, 2, 0, 1, 0}, {2, 2, -1, 1, 2, 0, 2, 1.8}, {3, 2, 0, 1, 2, 0, 3, 0},
         {4, 2, -1, 1, 2, 0, 4, 0}}},
       [](BCnt* l) { WriteFootPointContours(l, 0.5); },
       {{-6, 6, 1, 0, kTop}, {0, 0, 1, 0, -1}, {0, 4, 4, 0, -1}}},
      {"spider in 3D: from where the chain moves away",
       {{{0, 0, 0}, {0.005, 0, 0}, {5, 0, 0}, {5.001, 0, 0}, {9, 0, 0}}},
       [](BCnt* l) { WriteSpiderContours(l, -0.5, 0, 0, 1); },
       {{-6, 6, 0.005, 0, kTop}, {0, 0, 0.005, 0, -0.5}, {0, 4, 5, 0, -0.5}, {0, 4, 9, 0, -0.5}}},
      {"spider in 2D",
       {{{0, 0, 0}, {5, 0, 0}}},
       [](BCnt* l) { WriteSpiderContours(l, -0.5, 0, 0, 0); },
       {{-1, 2, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 1, 5, 0, 0}}},
  };
  for (const Case& c : cases) {
    List(c.chains);
    const auto got = Emit([&](BCnt* l) { c.emit(l); });
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST_F(Emitters, BucketsRecordOtherSitesOnlyAndReportAFullBucket) {
  List({{{0, 0, -1, 1, 1}, {10, 0, -1, 1, 1}}, {{0, 0, -1, 1, 2}, {10, 0, -1, 1, 2}},
        {{0, 0.015, -1, 2, 1}, {10, 0.015, -1, 2, 1}}});
  // A segment is named by its end element and reaches its start through prev, hence the second
  // element of each contour.
  BCntElement* own = list_->first->next;
  BCntElement* cut = list_->next->first->next;
  BCntElement* probe = list_->next->next->first->next;
  ASSERT_EQ(BeginPassSegmentBuckets(2), 0);
  RecordPassSegment(own);
  EXPECT_EQ(OverlapsNeighbourPass(probe, 2), 0) << "a site's own boundary is not a pass";
  RecordPassSegment(cut);
  EXPECT_EQ(OverlapsNeighbourPass(probe, 2), 1);
  // Both ends have to move, since the segment runs from prev to probe. At 0.05 it is farther from
  // the recorded pass than the limit of 0.02.
  probe->y = probe->prev->y = 0.05;
  EXPECT_EQ(OverlapsNeighbourPass(probe, 2), 0) << "beyond twice the tolerance";
  // Growing a full bucket without memory: 201, the segment is not recorded.
  for (int i = 1; i < 10; ++i) RecordPassSegment(cut);
  {
    // Fails the first allocation made inside this block only. The injected count confirms that the
    // call really tried to allocate.
    plat::fault::Injection fault(plat::fault::Point::allocation, 0);
    RecordPassSegment(cut);
    EXPECT_EQ(fault.injected(), 1);
  }
  EXPECT_TRUE(error_was_shown(201));
  EndPassSegmentBuckets();
  EXPECT_EQ(OverlapsNeighbourPass(probe, 2), 0) << "no buckets outside an emission";
  // With a single level, beginning still reports success, and the record and end calls must work
  // without any buckets behind them.
  EXPECT_EQ(BeginPassSegmentBuckets(1), 0) << "one level needs no buckets";
  RecordPassSegment(cut);
  EndPassSegmentBuckets();
}

}  // namespace
