// Machining contours built from the drawing and back.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "contour/records.h"
#include "detail_fixture.h"
#include "lib2d/bezier_numerics.h"
#include "lib2d/create2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/undo2d.h"

namespace {

// Builds picked-object lists by hand and takes the resulting contours apart. The builder is a
// global object, so TearDown empties it and switches the chord limit off, or the limit set in one
// test would split lines in the next.
class BCntBuilderTest : public DetailTest {
 protected:
  void TearDown() override {
    zor2d::FreeBCntBuilder();
    zor2d::FreeBuilderSegmentList();
    zor2d::FreeBuilderPointList();
    zor2d::bcnt_builder().chordLimitOn = 0;
    DetailTest::TearDown();
  }
  // A picked-object list over the objects, in order.
  const ObjectList2D* Picks(std::vector<std::pair<int, void*>> objects, int selected = 0) {
    // The list lives in the two member vectors, so a result of Picks is valid only until the next
    // call.
    refs_.clear();
    nodes_.clear();
    // The space is reserved up front because the nodes hold addresses of vector entries, which
    // would dangle if a push moved the storage.
    refs_.reserve(objects.size());
    nodes_.reserve(objects.size());
    for (auto& [kind, object] : objects) refs_.push_back({kind, object, nullptr, selected, 0, 0, 0});
    for (size_t i = 0; i < refs_.size(); ++i) nodes_.push_back({nullptr, &refs_[i], 0});
    for (size_t i = 0; i + 1 < nodes_.size(); ++i) nodes_[i].next = &nodes_[i + 1];
    return nodes_.empty() ? nullptr : &nodes_[0];
  }
  // One line is made between each two neighbouring points, so a closed polygon has to repeat its
  // first point at the end: five points give a square.
  static Contour2D* Polygon(const std::vector<std::pair<double, double>>& pts) {
    Contour2D* c = new_contour();
    for (size_t i = 0; i + 1 < pts.size(); ++i)
      add_contour_element(c, create_line_nodraw(pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second));
    return c;
  }
  // A null contour gives an empty vector, so a test fails on the size and not on a null pointer.
  static std::vector<const BCntElement*> Elements(const BCnt* c) {
    std::vector<const BCntElement*> v;
    for (const BCntElement* e = c ? c->first : nullptr; e; e = e->next) v.push_back(e);
    return v;
  }
  std::vector<ObjectRef2D> refs_;
  std::vector<ObjectList2D> nodes_;
};

// In approximated mode a quarter circle of radius 10 becomes chords a
// fixed angle apart, each linked to the arc's record but the last; in
// exact mode one arc element with the arc's sense.
TEST_F(BCntBuilderTest, ArcsExactOrByChords) {
  // The point at 45 degrees on the circle of radius 10, about 7.07 in x and y, lies midway on both
  // quarter arcs.
  const double m = 10 / std::sqrt(2.0);
  Element2D* ccw = create_arc_nodraw(10, 0, m, m, 0, 10, 0, 0, 10);
  Element2D* cw = create_arc_nodraw(0, 10, m, m, 10, 0, 0, 0, 10);
  ASSERT_NE(ccw, nullptr);
  zor2d::BuildBCnts(Picks({{kKindElement, ccw}, {kKindElement, cw}}), 1, 0);
  BCnt* list = zor2d::TakeBCntBuilderList();
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->next, nullptr);
  for (const BCnt* c : {list, list->next}) {
    const auto els = Elements(c);
    // A contour begins with an element for its start point, so a single arc makes two elements,
    // and the second one holds the arc.
    ASSERT_EQ(els.size(), 2u);
    EXPECT_EQ(els[1]->kind, 2);
    EXPECT_EQ(els[1]->arcDir, c == list ? 1 : -1);
    EXPECT_EQ(c->source, c == list ? static_cast<void*>(ccw) : static_cast<void*>(cw));
  }
  FreeBCntList(&list);

  zor2d::BuildBCnts(Picks({{kKindElement, ccw}}), 0, 0);
  list = zor2d::TakeBCntBuilderList();
  const auto els = Elements(list);
  // The angle at which a chord departs from the arc by 0.00025 of the radius, here 0.0025. It is
  // about 0.0447, so the quarter circle needs 35 full chords and a short rest, which is well over
  // the 30 elements asked for.
  const double step = 2 * std::acos(1 - 0.00025);
  ASSERT_GT(els.size(), 30u);
  const auto* rec = static_cast<const zor2d::BCntArcRecord*>(els[1]->segLink1);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->direction, 1);
  // The last element is left out, because its chord is only the rest of the arc and not a full
  // step.
  for (size_t i = 1; i + 1 < els.size(); ++i) {
    EXPECT_EQ(els[i]->segLink1, rec) << i;
    EXPECT_NEAR(std::atan2(els[i]->y, els[i]->x) - std::atan2(els[i - 1]->y, els[i - 1]->x), step, 1e-9) << i;
  }
  EXPECT_EQ(els.back()->segLink1, nullptr);
  // Compared exactly: the last chord must end on the arc's own end point and not on one reached by
  // adding up angles.
  EXPECT_EQ(els.back()->x, 0.0);
  EXPECT_EQ(els.back()->y, 10.0);
  // The count is that of the chords, one less than the elements, since the start point is no
  // chord.
  EXPECT_EQ(rec->count, static_cast<int>(els.size()) - 1);
  FreeBCntList(&list);
}

// The third point lies 0.0005 behind the second. The approximated mode takes the two as one and
// leaves 2 elements, the exact mode keeps all 3.
TEST_F(BCntBuilderTest, CoincidentPointsAndTheChordLimit) {
  struct Case {
    int exact;
    size_t elements;
  } cases[] = {{0, 2}, {1, 3}};
  for (const Case& c : cases) {
    zor2d::bcnt_builder().exact = c.exact;
    zor2d::BCntBuilderNewContour();
    for (double x : {0.0, 1.0, 1.0005}) {
      BCntElement t{};
      t.kind = 1;
      t.x = x;
      zor2d::BCntBuilderAddElement(t);
    }
    BCnt* list = zor2d::TakeBCntBuilderList();
    EXPECT_EQ(Elements(list).size(), c.elements) << c.exact;
    FreeBCntList(&list);
  }
  // With a limit of 1.0 a line of 2.5 needs three equal pieces of 0.833; two would be 1.25 long.
  zor2d::set_max_chord_length(1, 1.0);
  zor2d::BuildBCnts(Picks({{kKindElement, create_line_nodraw(0, 0, 2.5, 0)}}), 0, 0);
  BCnt* list = zor2d::TakeBCntBuilderList();
  const auto els = Elements(list);
  ASSERT_EQ(els.size(), 4u);  // the start and three pieces
  EXPECT_NEAR(els[1]->x, 2.5 / 3, 1e-12);
  FreeBCntList(&list);
}

// With the closed-only flag open objects are skipped with one error 820;
// a circle gives a closed contour of one element at its centre.
TEST_F(BCntBuilderTest, ClosedOnlySkipsOpenObjectsWithOneError) {
  Element2D* line = create_line_nodraw(0, 0, 10, 0);
  // The last point (10, 15) is not the first one (0, 5), so this contour is open, like the single
  // line. Two objects are skipped but the error is shown once.
  Contour2D* open = Polygon({{0, 5}, {10, 5}, {10, 15}});
  Element2D* circle = create_circle_nodraw(50, 50, 5);
  ASSERT_NE(circle, nullptr);
  zor2d::BuildBCnts(Picks({{kKindElement, line}, {kKindContour, open}, {kKindElement, circle}}), 0, 1);
  BCnt* list = zor2d::TakeBCntBuilderList();
  ASSERT_NE(list, nullptr);
  // Nothing is built for the open objects, not even an empty contour: the circle's contour is the
  // only one in the list.
  EXPECT_EQ(list->next, nullptr);
  EXPECT_EQ(list->closed, 1);
  const auto els = Elements(list);
  ASSERT_EQ(els.size(), 1u);
  EXPECT_EQ(els[0]->x, 50.0);
  const std::vector<int> shown = error_numbers_shown();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 820), 1);
  FreeBCntList(&list);
}

// A reversed pick is built reversed; the drawing keeps its direction.
TEST_F(BCntBuilderTest, AReversedPickLeavesTheDrawingAlone) {
  Contour2D* c = Polygon({{0, 0}, {10, 0}, {10, 10}});
  // Remembered to show that the contour was not left turned round: its start point and first link
  // must be the same objects afterwards.
  DetailPoint* start = c->start;
  ContourLink* first = c->first;
  zor2d::BuildBCnts(Picks({{kKindContour, c}}, -1), 1, 0);
  BCnt* list = zor2d::TakeBCntBuilderList();
  const auto els = Elements(list);
  ASSERT_EQ(els.size(), 3u);
  // The last drawn point (10, 10) comes first, then (10, 0), and the drawn start (0, 0) ends the
  // contour.
  EXPECT_EQ(els[0]->x, 10.0);
  EXPECT_EQ(els[0]->y, 10.0);
  EXPECT_EQ(els[1]->x, 10.0);
  EXPECT_EQ(els[1]->y, 0.0);
  EXPECT_EQ(els[2]->x, 0.0);
  EXPECT_EQ(els[2]->y, 0.0);
  EXPECT_EQ(c->start, start);
  EXPECT_EQ(c->first, first);
  FreeBCntList(&list);
}

// The stretch between two points: from and to on one vertex of a closed
// contour give the whole contour once around, closed; a point not on the
// contour builds nothing.
TEST_F(BCntBuilderTest, StretchBetweenTwoPoints) {
  Contour2D* c = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  DetailPoint* corner = c->first->element->end;  // (10, 0)
  ASSERT_EQ(zor2d::BuildBCntBetweenPoints(c, corner, corner, 1, 0), 1);
  BCnt* list = zor2d::TakeBCntBuilderList();
  auto els = Elements(list);
  // Four sides and the start point: (10, 0), (10, 10), (0, 10), (0, 0) and (10, 0) again.
  ASSERT_EQ(els.size(), 5u);
  EXPECT_EQ(els[0]->x, 10.0);
  EXPECT_EQ(els[0]->y, 0.0);
  EXPECT_EQ(els[2]->x, 0.0);
  EXPECT_EQ(els[2]->y, 10.0);
  EXPECT_EQ(els[4]->x, 10.0);
  EXPECT_EQ(list->closed, 1);
  FreeBCntList(&list);
  DetailPoint* far = c->first->next->next->element->end;  // (0, 10)
  // With direction -1 the stretch starts at the second point given and ends at the first.
  ASSERT_EQ(zor2d::BuildBCntBetweenPoints(c, corner, far, -1, 0), 1);
  list = zor2d::TakeBCntBuilderList();
  els = Elements(list);
  ASSERT_EQ(els.size(), 3u);  // from (0, 10) on to (10, 0)
  EXPECT_EQ(els[0]->y, 10.0);
  EXPECT_EQ(els[2]->x, 10.0);
  EXPECT_EQ(list->closed, 0);
  FreeBCntList(&list);
  // This point belongs to no element of the contour. The call must return 0 and leave nothing
  // behind in the builder.
  DetailPoint elsewhere{0, 0, 55, 55, nullptr, nullptr};
  EXPECT_EQ(zor2d::BuildBCntBetweenPoints(c, &elsewhere, corner, 1, 0), 0);
  EXPECT_EQ(zor2d::TakeBCntBuilderList(), nullptr);
}

// The plain adders: 3D coincidence, unchanged copies, inserted elements,
// and the pool discarded.
TEST_F(BCntBuilderTest, PlainAdders) {
  zor2d::BCntBuilderNewContour();
  BCntElement t{};
  t.kind = 1;
  t.id = 77;
  t.x = 1;
  zor2d::BCntBuilderAddElement3D(t);
  zor2d::BCntBuilderAddElement3D(t);  // the same point: skipped
  // Only z differs now, which counts as another point for the 3D adder.
  t.z = 1;
  zor2d::BCntBuilderAddElement3D(t);  // another height: kept
  t.x = 2;
  zor2d::BCntBuilderAppendElement(t);
  // Neither of these two compares with the element before: both add the same point, which makes 4
  // elements with the two from the 3D adder.
  zor2d::BCntBuilderPushElement(t);
  BCnt* c = zor2d::bcnt_builder().current;
  auto els = Elements(c);
  ASSERT_EQ(els.size(), 4u);
  EXPECT_EQ(els[2]->id, 77);  // appended unchanged
  // The push gives the element an id of its own, whereas the append keeps the caller's 77.
  EXPECT_NE(els[3]->id, 77);
  BCntElement* mid = zor2d::InsertBCntElement(const_cast<BCntElement*>(els[0]), const_cast<BCntElement*>(els[1]), t);
  ASSERT_NE(mid, nullptr);
  EXPECT_EQ(zor2d::CountBCntElements(c->first), 5);
  // els was collected before the insertion, so els[1] is still the old second element, which must
  // now point back to the new one.
  EXPECT_EQ(els[1]->prev, mid);
  zor2d::DiscardBCntBuilderPool();
  // The builder forgets the contour, but the pointer fetched above remains the test's to free.
  EXPECT_EQ(zor2d::bcnt_builder().head, nullptr);
  FreeBCntList(&c);  // the head alone is left
}

TEST_F(BCntBuilderTest, SplineBezierPointsForwardAndReversed) {
  // Each node holds its point, then the control point before it and the one after it. The
  // outermost ones, -1 and 21, belong to no segment and must not appear in the result.
  SplineNode2D n[3] = {};
  n[0] = {&n[1], 0, 0, -1, 0, 1, 0};
  n[1] = {&n[2], 10, 0, 9, 1, 11, 1};
  n[2] = {nullptr, 20, 0, 19, 0, 21, 0};
  const SplineData2D s{0, 2, 3, n};
  double x[9], y[9];
  GetSplineBezierPoints(s, x, y, 0);
  // Two segments share the middle node, so there are 3 * 2 + 1 = 7 points: 0, 1, 9, 10 for the
  // first and 10, 11, 19, 20 for the second. The arrays are larger than needed, and only the 7
  // values are compared.
  EXPECT_EQ(std::vector<double>(x, x + 7), (std::vector<double>{0, 1, 9, 10, 11, 19, 20}));
  GetSplineBezierPoints(s, x, y, 1);
  EXPECT_EQ(std::vector<double>(x, x + 7), (std::vector<double>{20, 19, 11, 10, 9, 1, 0}));
}

// Property: seeded random polygons with arcs, picked as drawn or reversed,
// come back as the same geometry, and the drawing keeps its direction.
TEST_F(BCntBuilderTest, RoundTripOfRandomContours) {
  // The fixed seed gives the same contours in each run, so a failing round can be repeated.
  std::mt19937 rng(4711);
  std::uniform_real_distribution<double> jitter(0.7, 1.3);
  for (int round = 0; round < 20; ++round) {
    // Runs through 3 to 8 corners: round 5 has 8 and round 6 starts again with 3.
    const int n = 3 + round % 6;
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < n; ++i) {
      // The corners lie at equal angles, 35 to 65 units from (100, 100), in counterclockwise
      // order. The outline therefore does not cross itself through the jitter, and the outer side
      // is to the right of each chord.
      const double a = 6.283185307179586 * i / n, r = 50 * jitter(rng);
      pts.push_back({100 + r * std::cos(a), 100 + r * std::sin(a)});
    }
    Contour2D* c = new_contour();
    for (int i = 0; i < n; ++i) {
      const auto [x1, y1] = pts[i];
      // The remainder leads the last piece back to the first corner, which closes the contour.
      const auto [x2, y2] = pts[(i + 1) % n];
      Element2D* e = nullptr;
      if (i % 2 == 1) {
        // An arc bulging outwards through a point off the chord's middle.
        const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2, len = std::hypot(x2 - x1, y2 - y1);
        // The offset is at right angles to the chord and a fifth of its length: a chord from (0,
        // 0) to (10, 0) gives (0, -2), so the arc passes through (5, -2).
        const double ox = (y2 - y1) / len * len * 0.2, oy = -(x2 - x1) / len * len * 0.2;
        double cx, cy, r;
        int dir, collinear;
        // Works out centre and radius from the three points, because create_arc_nodraw wants them
        // besides the points.
        dug(x1, y1, mx + ox, my + oy, x2, y2, &cx, &cy, &r, &dir, &collinear);
        e = create_arc_nodraw(x1, y1, mx + ox, my + oy, x2, y2, cx, cy, r);
      } else {
        e = create_line_nodraw(x1, y1, x2, y2);
      }
      ASSERT_NE(e, nullptr);
      ASSERT_EQ(add_contour_element(c, e), 1) << round << " " << i;
    }
    std::vector<const Element2D*> before;
    // The addresses of the elements are kept, not their values, so the later comparison also
    // notices members that were replaced or put in another order.
    for (ContourLink* l = c->first; l; l = l->next) before.push_back(l->element);
    DetailPoint* start = c->start;
    // Odd rounds are picked reversed, even ones as drawn.
    const int selected = round % 2 ? -1 : 0;
    zor2d::BuildBCnts(Picks({{kKindContour, c}}, selected), 1, 0);
    BCnt* list = zor2d::TakeBCntBuilderList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(c->start, start) << round;
    std::vector<const Element2D*> after;
    for (ContourLink* l = c->first; l; l = l->next) after.push_back(l->element);
    EXPECT_EQ(after, before) << round;
    ASSERT_EQ(zor2d::BCntsToEntities(list), 1);
    // The conversion leaves the new drawing contour in the owner field of the machining contour.
    auto* back = static_cast<Contour2D*>(list->owner);
    ASSERT_NE(back, nullptr);
    std::vector<const Element2D*> got;
    for (ContourLink* l = back->first; l; l = l->next) got.push_back(l->element);
    ASSERT_EQ(got.size(), before.size()) << round;
    const double tol = get_Zor_epsilon_2d();
    for (size_t i = 0; i < got.size(); ++i) {
      // In a reversed pick the members come in opposite order: with 4 of them, number 0 is
      // compared with number 3.
      const Element2D* want = selected ? before[before.size() - 1 - i] : before[i];
      EXPECT_EQ(got[i]->type, want->type) << round << " " << i;
      // The members are the same pieces, run in the pick's sense.
      const DetailPoint* ws = selected ? want->end : want->start;
      EXPECT_NEAR(std::hypot(got[i]->start->x - ws->x, got[i]->start->y - ws->y), 0, tol) << round << " " << i;
      // Radius and centre are the same in whichever sense the arc is run, so they need no case for
      // the reversed pick.
      if (want->type == kElemArc) {
        EXPECT_NEAR(got[i]->geom.arc.r, want->geom.arc.r, tol) << round << " " << i;
        EXPECT_NEAR(got[i]->geom.arc.cx, want->geom.arc.cx, tol) << round << " " << i;
      }
    }
    FreeBCntList(&list);
  }
}

// Back to the drawing at the finest tolerance: a piece shorter than the
// 2D tolerance stays; the tolerance is as before afterwards.
TEST_F(BCntBuilderTest, AllBackToTheDrawingKeepsShortPieces) {
  zor2d::set_bcnt_exact_join(1);
  zor2d::BCntBuilderNewContour();
  for (double x : {0.0, 10.0, 10.005}) {
    BCntElement t{};
    t.kind = 1;
    t.x = x;
    zor2d::BCntBuilderAddElement(t);
  }
  BCnt* list = zor2d::TakeBCntBuilderList();
  // Read before the conversions, as the finer tolerance used for one of them must be gone again
  // after it.
  const double tol = get_Zor_epsilon_2d();
  struct Case {
    bool all;
    // The piece from 10 to 10.005 is dropped by the plain conversion, which leaves 1 member, and
    // kept by the other, which gives 2.
    int members;
  } cases[] = {{false, 1}, {true, 2}};
  for (const Case& c : cases) {
    ASSERT_EQ(c.all ? zor2d::all_BCnts_to_2D(list) : zor2d::BCntsToEntities(list), 1);
    // The same list is converted twice, so the owner is read anew after each conversion to get the
    // contour just made.
    auto* back = static_cast<Contour2D*>(list->owner);
    ASSERT_NE(back, nullptr);
    int n = 0;
    for (ContourLink* l = back->first; l; l = l->next) ++n;
    EXPECT_EQ(n, c.members) << c.all;
    EXPECT_EQ(get_Zor_epsilon_2d(), tol);
  }
  FreeBCntList(&list);
}

// Drawing contours -> machining contours (exact) -> drawing contours: the
// same geometry.
TEST_F(BCntBuilderTest, RoundTripKeepsTheGeometry) {
  Contour2D* c = new_contour();
  add_contour_element(c, create_line_nodraw(0, 0, 20, 0));
  add_contour_element(c, create_arc_nodraw(20, 0, 30, 10, 20, 20, 20, 10, 10));
  add_contour_element(c, create_line_nodraw(20, 20, 0, 20));
  add_contour_element(c, create_line_nodraw(0, 20, 0, 0));
  // Exact mode is needed here: by chords the arc would come back as many lines, and the member
  // counts would differ.
  zor2d::BuildBCnts(Picks({{kKindContour, c}}), 1, 0);
  BCnt* list = zor2d::TakeBCntBuilderList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->closed, 1);
  ASSERT_EQ(zor2d::BCntsToEntities(list), 1);
  auto* back = static_cast<Contour2D*>(list->owner);
  ASSERT_NE(back, nullptr);
  std::vector<const Element2D*> a, b;
  for (ContourLink* l = c->first; l; l = l->next) a.push_back(l->element);
  for (ContourLink* l = back->first; l; l = l->next) b.push_back(l->element);
  ASSERT_EQ(a.size(), b.size());
  // The machining contour starts at the closed contour's end point, which
  // is its start point: the members come back in the same order.
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i]->type, b[i]->type) << i;
    EXPECT_NEAR(a[i]->start->x, b[i]->start->x, 1e-9) << i;
    EXPECT_NEAR(a[i]->end->y, b[i]->end->y, 1e-9) << i;
    if (a[i]->type == kElemArc) {
      EXPECT_NEAR(a[i]->geom.arc.r, b[i]->geom.arc.r, 1e-9);
      // The radius alone does not tell the side of the bulge. Between (20, 0) and (20, 20) an arc
      // of radius 10 can pass through (30, 10) or (10, 10), and the inner point tells them apart.
      EXPECT_NEAR(a[i]->geom.arc.inner_x, b[i]->geom.arc.inner_x, 1e-9);
    }
  }
  FreeBCntList(&list);
}

}  // namespace
