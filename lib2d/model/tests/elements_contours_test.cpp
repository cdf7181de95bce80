/*
 * Checks who owns what in a detail and when it is freed. Elements share points by reference count,
 * splines can share one node chain, contours hold elements as members, and texts and contours
 * carry attached records. The tests build such sharing, delete the holders in turn, and compare
 * the lists, counts and allocated blocks after each step. They also cover how contours grow,
 * shrink and dissolve, how colours are handed out, and how objects are counted per level.
 */
#include <vector>

#include "detail_fixture.h"

using Elements = DetailTest;

namespace {

// Node i sits at (i,0) with its two handles 0.3 to either side at height 1. The caller gets the
// head of the linked chain and hands it to a spline, which frees it later.
SplineNode2D* node_chain(int n) {
  SplineNode2D* first = nullptr;
  SplineNode2D* last = nullptr;
  for (int i = 0; i < n; ++i) {
    const double p[2] = {double(i), 0}, in[2] = {i - 0.3, 1}, out[2] = {i + 0.3, 1};
    SplineNode2D* k = new_bezier_node(p, in, out);
    if (last) last->next = k; else first = k;
    last = k;
  }
  return first;
}

}  // namespace

TEST_F(Elements, CircleHoldsOneReferenceLineTwo) {
  Element2D* c = circle(0, 0, 5);
  Element2D* l = line(0, 0, 10, 0);
  EXPECT_EQ(d_->points->refcount, 2);  // the centre and the line's start
  delete_element(c);
  // The circle gave back its single reference, so the shared point lives on through the line.
  // Points disappear with their last reference.
  EXPECT_EQ(d_->points->refcount, 1);
  EXPECT_EQ(count_points(), 2);
  delete_element(l);
  EXPECT_EQ(count_points(), 0);
  EXPECT_EQ(count_elements(), 0);
}

TEST_F(Elements, SharedSplineNodesAreFreedWithTheLastHolder) {
  // Counted before the chain is made, so the final check covers the nodes as well as both splines.
  const int64_t before = live_blocks2d();
  ElementGeometry2D g{};
  g.spline = {0, 1, 3, node_chain(3)};
  Element2D* a = new_element(kElemSpline, &g, create_point(0, 0), create_point(1, 0));
  // Only the parameter range changes. g still holds the same node pointer, so b shares the chain
  // given to a.
  g.spline.first_param = 1;
  g.spline.last_param = 2;
  Element2D* b = new_element(kElemSpline, &g, create_point(1, 0), create_point(2, 0));
  // The search remembers its place between calls. Passing null starts it over, and each later call
  // returns the next holder until null ends the list.
  EXPECT_EQ(next_spline_sharing_data(nullptr), nullptr);
  EXPECT_EQ(next_spline_sharing_data(g.spline.nodes), a);
  EXPECT_EQ(next_spline_sharing_data(g.spline.nodes), b);
  EXPECT_EQ(next_spline_sharing_data(g.spline.nodes), nullptr);
  delete_element(a);
  EXPECT_EQ(b->geom.spline.nodes->next->x, 1);  // still there
  delete_element(b);
  EXPECT_EQ(live_blocks2d(), before);
}

TEST_F(Elements, ColourSettingTwelveCyclesPerCategory) {
  ZorSetLineColor(12);
  ZorSetArcColor(12);
  std::vector<int> lines, arcs, circles;
  for (int i = 0; i < 13; ++i) lines.push_back(line(i, 0, i, 1)->colour);
  for (int i = 0; i < 3; ++i) arcs.push_back(arc(0, 0, 1, 1, 2, 0, 1, 0, 1)->colour);
  for (int i = 0; i < 2; ++i) circles.push_back(circle(i, i, 1)->colour);
  // The thirteenth line wraps round to colour 0. Arcs and circles start at 0 themselves, so each
  // kind keeps its own counter.
  EXPECT_EQ(lines, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}));
  EXPECT_EQ(arcs, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(circles, (std::vector<int>{0, 1}));
  ZorSetLineColor(4);
  EXPECT_EQ(line(0, 0, 1, 1)->colour, 4);
  EXPECT_EQ(marker(3, 3)->colour, 11);
}

TEST_F(Elements, PurgeFreesDeletedObjectsButKeepsMembersOfLiveContours) {
  Element2D* free_deleted = line(0, 0, 1, 0);
  Element2D* member = line(1, 0, 2, 0);
  Contour2D* c = new_contour();
  ASSERT_EQ(add_contour_element(c, member), 1);
  Text2D block{};
  block.string = dup_text2d("abc", 3);
  Text2D* t = new_text(&block);
  // Deleting is marked in the level: inverting the bits of a positive level makes it negative, as
  // 1 becomes -2. The text below shows that a level of 0 is purged as well.
  free_deleted->level = ~free_deleted->level;
  member->level = ~member->level;
  t->level = 0;
  purge_deleted_entities(d_);
  // The member is marked deleted too, but its contour is live and still needs it, so purging keeps
  // it.
  EXPECT_EQ(d_->first_element, member);
  EXPECT_EQ(d_->first_element->next, nullptr);
  EXPECT_EQ(d_->first_text, nullptr);
  c->level = -1;
  purge_deleted_entities(d_);
  EXPECT_EQ(d_->first_contour, nullptr);
  EXPECT_EQ(d_->first_element, nullptr);  // the member went with its contour
  EXPECT_EQ(count_points(), 0);
}

TEST_F(Elements, TextTakesOverItsStringAndSerialRecord) {
  const int64_t before = live_blocks2d();
  Text2D block{};
  // The new text takes this string over, so the test must not free it. Deleting the text releases
  // the string and the attached record.
  block.string = dup_text2d("N-1", 3);
  Text2D* t = new_text(&block);
  EXPECT_EQ(t->kind, kKindText);
  EXPECT_EQ(t->level, 1);
  attach_record(&t->record, new_text_serial(1, 2, "a format longer than thirty characters"));
  // The format is cut to its first 30 characters.
  EXPECT_STREQ(t->record->format, "a format longer than thirty ch");
  EXPECT_EQ(t->record->type, 200);
  delete_text(t);
  EXPECT_EQ(live_blocks2d(), before);
}

using Contours = DetailTest;

TEST_F(Contours, JoinsAtTheFrontAndAtTheBack) {
  Contour2D* c = new_contour();
  Element2D* a = line(0, 0, 10, 0);
  ASSERT_EQ(add_contour_element(c, a), 1);
  // a line whose start touches the contour's start goes to the front
  Element2D* b = line(0, 0, 0, 10);
  ASSERT_EQ(add_contour_element(c, b), 1);
  EXPECT_EQ(c->first->element, b);
  // Joined at the front, b is walked backwards, so its far end (0,10) becomes the contour's start.
  EXPECT_EQ(c->start, b->end);
  EXPECT_EQ(c->end, a->end);
  // touching the end: to the back
  Element2D* e = line(10, 0, 10, 10);
  ASSERT_EQ(add_contour_element(c, e), 1);
  EXPECT_EQ(c->last->element, e);
  EXPECT_EQ(c->end, e->end);
  // touching nothing
  Element2D* far = line(50, 50, 60, 60);
  EXPECT_EQ(add_contour_element(c, far), 0);
  // The marker lies exactly on the contour's start and is still refused. A refused element leaves
  // the member count unchanged.
  EXPECT_EQ(add_contour_element(c, marker(0, 10)), 0);
  EXPECT_EQ(contour_member_count(c), 3);
  EXPECT_EQ(a->contour_count, 1);
  int dir = 0;
  ASSERT_EQ(contour_member_direction(c, b, &dir), 1);
  EXPECT_EQ(dir, -1);  // b runs from (0,0) to (0,10), against the chain
  ASSERT_EQ(contour_member_direction(c, e, &dir), 1);
  EXPECT_EQ(dir, 1);
}

TEST_F(Contours, SecondElementTouchingBothEndsClosesAtThePreferredStart) {
  Contour2D* c = new_contour();
  Element2D* a = arc(0, 0, 5, 5, 10, 0, 5, 0, 5);
  ASSERT_EQ(add_contour_element(c, a), 1);
  // The second half circle touches both ends of the first, so it could go to either side. The
  // preferred point (10,0) decides: b goes in front, running from (10,0) to (0,0), and a leads
  // back to (10,0).
  set_preferred_start_point(a->end);
  Element2D* b = arc(10, 0, 5, -5, 0, 0, 5, 0, 5);
  ASSERT_EQ(add_contour_element(c, b), 1);
  EXPECT_EQ(c->start, a->end);
  EXPECT_EQ(c->end, a->end);
}

TEST_F(Contours, RemovingEndsAndDissolving) {
  Contour2D* c = new_contour();
  Element2D* a = line(0, 0, 10, 0);
  Element2D* b = line(10, 0, 10, 10);
  Element2D* e = line(10, 10, 0, 10);
  for (Element2D* x : {a, b, e}) ASSERT_EQ(add_contour_element(c, x), 1);
  // The first argument picks the side: 1 removes the last member and 0 the first.
  ASSERT_EQ(remove_contour_end(1, c), 1);
  EXPECT_EQ(e->contour_count, 0);
  EXPECT_EQ(c->end, b->end);
  ASSERT_EQ(remove_contour_end(0, c), 1);
  EXPECT_EQ(c->start, b->start);
  // deleting a member does nothing while it belongs to the contour
  delete_element(b);
  EXPECT_EQ(b->contour_count, 1);
  // Here 0 means that no contour is left, so c must not be used afterwards. The elements
  // themselves survive, and all 3 remain in the detail.
  EXPECT_EQ(remove_contour_end(1, c), 0);  // the last member: dissolved
  EXPECT_EQ(d_->first_contour, nullptr);
  EXPECT_EQ(b->contour_count, 0);
  EXPECT_EQ(count_elements(), 3);
}

TEST_F(Contours, DeletingOneOfTwoContoursSharingARecordKeepsTheOthers) {
  const double dv[7] = {1, 2, 3, 4, 5, 6, 7};
  AttachedRecord2D* r = new_primitive(3, 1, 2, dv);
  Contour2D* c1 = new_contour();
  Contour2D* c2 = new_contour();
  add_contour_element(c1, line(0, 0, 1, 0));
  add_contour_element(c2, line(5, 0, 6, 0));
  attach_record(&c1->record, r);
  attach_record(&c2->record, r);
  delete_contour(c1);
  ASSERT_EQ(d_->first_contour, c2);
  // The record belongs to both contours and stays until the second is deleted. Deleting a contour
  // also deletes its members, unlike dissolving it.
  EXPECT_EQ(c2->record->d[6], 7);  // still alive
  delete_contour(c2);
  EXPECT_EQ(count_elements(), 0);
}

using Levels = DetailTest;

// The core's level table counts the 2D objects in the 2D modes: contours,
// free elements and texts, not contour members, deleted objects or levels
// past the table; in the 3D mode the 2D objects are not its business.
TEST_F(Levels, TheCoresCountTakesTheDetailsObjectsIn2DModes) {
  Element2D* member = line(0, 0, 1, 0);
  Contour2D* c = new_contour();
  ASSERT_EQ(add_contour_element(c, member), 1);
  c->level = 3;
  line(5, 5, 6, 6)->level = 3;
  line(7, 7, 8, 8)->level = GetMaxLevel() + 1;
  line(9, 9, 10, 10)->level = -4;  // deleted
  Text2D block{};
  block.string = dup_text2d("T", 1);
  new_text(&block)->level = 2;

  // The counts are gathered by this call and read afterwards, so it must run again after a change.
  // Level 3 gets 2, the contour and one free line, and level 2 gets the text.
  ASSERT_EQ(CalcLevelsEntNumber(), 1);
  EXPECT_EQ(GetLevelEntityNumber(1), 0);
  EXPECT_EQ(GetLevelEntityNumber(2), 1);
  EXPECT_EQ(GetLevelEntityNumber(3), 2);

  zor::shell::set_mode(0);
  ASSERT_EQ(CalcLevelsEntNumber(), 1);
  EXPECT_EQ(GetLevelEntityNumber(3), 0);
  zor::shell::set_mode(2);
}
