// Linking of offset passes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/command_queries.h"
#include "contour/records.h"
#include "detail_fixture.h"
#include "lib2d/machining/pass_linking.h"
#include "passes/path_accumulator.h"
#include "platform/fault_injection.h"
#include "test_util.h"

namespace {

// Links lists of square passes into one path and reads the result back in two ways: Order turns
// the points into the half sizes of the squares visited, and Codes lists the element ids, among
// which negative values mark the moves. The id of a pass going in is its level, with level 1 the
// outermost. The fixture owns path_ and frees it in TearDown; a test that links more than once
// frees it between runs.
class PassLinkingTest : public DetailTest {
 protected:
  void TearDown() override {
    PathPointsFree(&path_);
    DetailTest::TearDown();
  }
  // Squares about (50, 50) of the half sizes, with the levels as ids.
  static BCnt* Squares(const std::vector<std::pair<double, int>>& squares, double cx = 50) {
    BCnt* head = nullptr;
    BCnt* tail = nullptr;
    for (auto [h, level] : squares) {
      // Only the x centre can be moved; y stays about 50. A half size of 30 with cx 200 spans
      // 170..230 by 20..80.
      BCnt* c = MakeRect(cx - h, 50 - h, cx + h, 50 + h, true, level);
      if (tail) tail->next = c;
      else head = c;
      tail = c;
    }
    return head;
  }
  // The half size of the square each written point lies on, in path order,
  // one entry per run.
  std::vector<double> Order() const {
    std::vector<double> v;
    for (const BCntElement* e = path_ ? path_->first : nullptr; e; e = e->next) {
      // The larger of the two offsets is the half size anywhere on the outline: (80, 35) gives
      // max(30, 15) = 30. This holds only for squares about (50, 50), so it does not suit the
      // pocket at 200.
      const double h = std::fmax(std::fabs(e->x - 50), std::fabs(e->y - 50));
      if (v.empty() || std::fabs(v.back() - h) > 1e-9) v.push_back(h);
    }
    return v;
  }
  std::vector<int> Codes() const {
    std::vector<int> v;
    for (const BCntElement* e = path_ ? path_->first : nullptr; e; e = e->next) v.push_back(e->id);
    return v;
  }
  BCnt* path_ = nullptr;
};

TEST_F(PassLinkingTest, OnePocketInnermostFirstOrOutermostWithTheFlag) {
  struct Case {
    int flag;
    std::vector<double> order;
  } cases[] = {{0, {10, 20, 30}}, {1, {30, 20, 10}}};
  for (auto& k : cases) {
    BCnt* passes = Squares({{30, 1}, {20, 2}, {10, 3}});
    ASSERT_EQ(zor2d::LinkPasses2D(11, k.flag, &passes, &path_), 0);
    // The linking takes over the list and clears the caller's pointer, so there is nothing left to
    // free here.
    EXPECT_EQ(passes, nullptr);
    ASSERT_NE(path_, nullptr);
    EXPECT_EQ(Order(), k.order);
    const auto codes = Codes();
    EXPECT_EQ(codes[0], -1);
    EXPECT_EQ(codes[1], -2);
    // Direct feed links (10 apart, below 11): no further rapid.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), -3), 0);
    PathPointsFree(&path_);
  }
}

TEST_F(PassLinkingTest, FarLinksLiftAndUncontainedPassesAreDropped) {
  BCnt* passes = Squares({{30, 1}, {20, 2}, {10, 3}});
  ASSERT_EQ(zor2d::LinkPasses2D(5, 0, &passes, &path_), 0);
  const auto codes = Codes();
  // Neighbouring squares are 10 apart, above the limit of 5, so both links between the three
  // passes lift.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), -3), 2);
  PathPointsFree(&path_);
  // Two pockets: the second one follows after the first one's outer pass.
  BCnt* two = Squares({{30, 1}, {20, 2}});
  BCnt* other = Squares({{30, 1}, {20, 2}}, 200);
  // Both pockets go in as one list, each starting with its level-1 pass.
  two->next->next = other;
  BCnt* stray = MakeRect(500, 500, 510, 510, true, 2);  // in no level-1 pass
  other->next->next = stray;
  ASSERT_EQ(zor2d::LinkPasses2D(11, 0, &two, &path_), 0);
  int points = 0;
  for (const BCntElement* e = path_->first; e; e = e->next) points += e->x >= 500;
  EXPECT_EQ(points, 0);
  const auto c2 = Codes();
  // Within each pocket the gap of 10 is below 11 and feeds directly; the one lift is the move
  // between the pockets.
  EXPECT_EQ(std::count(c2.begin(), c2.end(), -3), 1);
}

TEST_F(PassLinkingTest, FailureAndEscReturnTheirCodesWithoutAPath) {
  BCnt* none = Squares({{20, 2}});  // no level-1 pass
  EXPECT_EQ(zor2d::LinkPasses2D(11, 0, &none, &path_), 1);
  EXPECT_EQ(path_, nullptr);
  // The list is consumed on failure too.
  EXPECT_EQ(none, nullptr);
  BCnt* passes = Squares({{30, 1}, {20, 2}, {10, 3}});
  const zor::base::CommandQueries saved = zor::base::registered_command_queries();
  zor::base::CommandQueries esc = saved;
  esc.esc_hit = [] { return 1; };
  zor::base::register_command_queries(esc);
  const int r = zor2d::LinkPasses2D(11, 0, &passes, &path_);
  // The queries are global, so they are put back right after the call, before any check, or later
  // tests would see Esc as pressed.
  zor::base::register_command_queries(saved);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(path_, nullptr);
}

TEST_F(PassLinkingTest, ThreeDimensionalPassesLiftBetweenPockets) {
  BCnt* a = Squares({{30, 1}, {20, 2}});
  // The second pocket is a single level-1 pass.
  a->next->next = Squares({{30, 1}}, 200);
  ASSERT_EQ(zor2d::LinkPasses3D(0, 0, 0.0, 5.0, &a, &path_), 0);
  const auto codes = Codes();
  // The 3D linking opens its path with codes of its own, -6 and -7, where the 2D one uses -1 and
  // -2.
  EXPECT_EQ(codes[0], -6);
  EXPECT_EQ(codes[1], -7);
  EXPECT_GE(std::count(codes.begin(), codes.end(), -10), 1);
}

}  // namespace
