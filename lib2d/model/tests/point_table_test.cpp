/*
 * Checks the current detail's point table, a doubly linked list ordered by x, then y. create_point
 * returns a point already within the threshold and adds a reference to it, or inserts a new one;
 * release_point drops a reference and frees the point with the last. append_point adds at the end
 * with the next id and no reference. These calls act on the current detail, normally the fixture's
 * d_, so the test that switches details puts d_ back before its last count.
 */
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "detail_fixture.h"

using PointTable = DetailTest;

// The threshold 2^-23 is about 1.19e-7: offsets of 1e-7 share the point, an offset of 1e-6 makes a
// new one.
TEST_F(PointTable, PointsWithinTwoToMinus23AreSharedAndCounted) {
  DetailPoint* a = create_point(5, 5);
  DetailPoint* b = create_point(5 + 1e-7, 5 - 1e-7);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->refcount, 2);
  EXPECT_EQ(count_points(), 1);

  DetailPoint* c = create_point(5 + 1e-6, 5);
  EXPECT_NE(c, a);
  EXPECT_EQ(c->refcount, 1);
  ASSERT_EQ(count_points(), 2);
  EXPECT_EQ(d_->points, a);  // ordered by x
  EXPECT_EQ(a->next, c);
}

TEST_F(PointTable, OrderIsExactOnXThenY) {
  create_point(1, 9);
  create_point(1, 2);
  create_point(0, 100);
  // differs by less than the threshold in x but more in y: ordered by exact x
  create_point(1 - 5e-8, 50);
  std::vector<std::pair<double, double>> got;
  for (DetailPoint* p = d_->points; p; p = p->next) got.push_back({p->x, p->y});
  std::vector<std::pair<double, double>> want = {{0, 100}, {1 - 5e-8, 50}, {1, 2}, {1, 9}};
  EXPECT_EQ(got, want);
  for (DetailPoint* p = d_->points; p && p->next; p = p->next) EXPECT_EQ(p->next->prev, p);
}

// The grid has 31 x 31 places for 2000 insertions, so many repeat. The y offsets of 0, 1e-8 and
// 2e-8 stay below the threshold and must not split a place.
TEST_F(PointTable, RandomInsertionsKeepTheTableSortedAndShared) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(0, 30);
  std::vector<std::pair<int, int>> made;
  for (int i = 0; i < 2000; ++i) {
    int x = coord(rng), y = coord(rng);
    made.push_back({x, y});
    create_point(x * 0.5, y * 0.25 + (i % 3) * 1e-8);
  }
  std::map<std::pair<int, int>, int> expected;
  for (auto& p : made) ++expected[p];
  ASSERT_EQ(count_points(), static_cast<int>(expected.size()));
  auto it = expected.begin();
  for (DetailPoint* p = d_->points; p; p = p->next, ++it) {
    EXPECT_NEAR(p->x, it->first.first * 0.5, 1e-7);
    EXPECT_NEAR(p->y, it->first.second * 0.25, 1e-7);
    EXPECT_EQ(p->refcount, it->second);
  }
  // each reference released once: the table empties
  for (auto& p : made) {
    // Looking the point up adds a reference, so two releases drop that one and one from the
    // insertions. At the last the count goes 1, 2, 1, 0 and the point is freed.
    DetailPoint* q = create_point(p.first * 0.5, p.second * 0.25);
    release_point(q);
    release_point(q);
  }
  EXPECT_EQ(count_points(), 0);
}

TEST_F(PointTable, ReleaseFreesAtTheLastReference) {
  DetailPoint* a = create_point(1, 1);
  create_point(1, 1);
  release_point(a);
  EXPECT_EQ(count_points(), 1);
  EXPECT_EQ(a->refcount, 1);
  // Frees the point, so a must not be read from here on.
  release_point(a);
  EXPECT_EQ(count_points(), 0);
  // the search cursor forgot the freed point
  DetailPoint* b = create_point(2, 2);
  EXPECT_EQ(b->refcount, 1);
}

TEST_F(PointTable, AppendedPointsAreNumberedAndFoundById) {
  for (int i = 0; i < 50; ++i) append_point(i, 0);
  EXPECT_EQ(d_->points->refcount, 0);
  EXPECT_EQ(last_point()->id, 50);
  // Jumps forward, back and onto the same id again, so a result may not depend on the lookup
  // before it.
  for (int id : {1, 7, 50, 3, 3, 49, 2, 50, 1}) {
    DetailPoint* p = find_point_by_id(id);
    ASSERT_NE(p, nullptr) << id;
    EXPECT_EQ(p->id, id);
    EXPECT_EQ(p->x, id - 1);
  }
  EXPECT_EQ(find_point_by_id(0), nullptr);
  EXPECT_EQ(find_point_by_id(51), nullptr);
  EXPECT_EQ(find_point_by_id(-4), nullptr);
}

TEST_F(PointTable, CoincidentPointIsFoundAcrossOtherColumnsOfX) {
  // Between the two x values lies another column: the new point still
  // finds the point it coincides with, whatever was created last.
  DetailPoint* a = create_point(1, 0);
  create_point(1 + 5e-8, 100);
  create_point(50, 50);
  EXPECT_EQ(create_point(1 + 1e-7, 1e-8), a);
  EXPECT_EQ(create_point(1 - 1e-7, -1e-7), a);
  // One reference from its creation and two from the shared lookups.
  EXPECT_EQ(a->refcount, 3);
  EXPECT_EQ(count_points(), 3);
}

TEST_F(PointTable, EachDetailKeepsItsOwnPoints) {
  DetailPoint* a = create_point(2, 3);
  Detail* other = create_detail("other");
  new_detail(other);
  // Lands in other, which is current since new_detail, so the equal point in d_ is not shared.
  DetailPoint* b = create_point(2, 3);
  EXPECT_NE(b, a);
  EXPECT_EQ(other->points, b);
  set_current_detail(d_);
  EXPECT_EQ(create_point(2, 3), a);
  EXPECT_EQ(a->refcount, 2);
  // a detail emptied and filled again is looked up anew
  set_current_detail(other);
  // Empties the detail but leaves the structure usable; free2d below gives up the structure
  // itself.
  delete_detail(other);
  DetailPoint* c = create_point(2, 3);
  EXPECT_EQ(c->refcount, 1);
  EXPECT_EQ(other->points, c);
  delete_detail(other);
  free2d(other);
  // The current detail was just freed, so another must be set before the next point call.
  set_current_detail(d_);
  EXPECT_EQ(count_points(), 1);
}

TEST_F(PointTable, AppendedPointsAreSharedByLaterCreatedOnes) {
  // As a file is read: appended in the file's order, then looked up.
  for (int i = 0; i < 20; ++i) append_point(i, i % 3);
  // Id 8 was appended with i = 7, at (7, 7 % 3) = (7, 1).
  DetailPoint* seven = find_point_by_id(8);
  EXPECT_EQ(create_point(7, 1), seven);
  DetailPoint* n = create_point(7.5, 0);
  EXPECT_EQ(n->prev, seven);
  EXPECT_EQ(count_points(), 21);
  append_point(30, 0);  // appends keep the index in step
  // The id is 21 although the table now holds 22 points: the point created at 7.5 did not move the
  // numbering of appended ones.
  EXPECT_EQ(create_point(30, 0)->id, 21);
}

// Comparisons with NaN are false, and infinity minus infinity is NaN, so no distance test can find
// two such points equal.
TEST_F(PointTable, PointsThatAreNoNumberAreNeverSharedAndGoLast) {
  const double nan = std::nan("");
  create_point(1, 1);
  DetailPoint* p = create_point(nan, 0);
  DetailPoint* q = create_point(nan, 0);
  EXPECT_NE(p, q);
  EXPECT_EQ(last_point(), q);
  EXPECT_EQ(create_point(0.5, 1), d_->points);
  DetailPoint* inf = create_point(INFINITY, 0);
  EXPECT_NE(create_point(INFINITY, 0), inf);
  release_point(p);
  release_point(q);
  // Six points were made and the two NaN ones released, leaving (1, 1), (0.5, 1) and two at
  // infinity.
  EXPECT_EQ(count_points(), 4);
}
