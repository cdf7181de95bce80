// Reversing the running direction of contours, elements and splines.
#include <gtest/gtest.h>

#include <vector>

#include "lib2d/detail.h"
#include "lib2d/direction_reversal.h"

namespace {

TEST(DirectionReversal, AContourReversedTwiceIsAsBefore) {
  // With one member, first and last are the same link and both its neighbours are null; three
  // members also have a link with two neighbours.
  for (int members : {1, 3}) {
    DetailPoint a{}, b{};
    std::vector<Element2D> elems(members);
    // Both vectors get their full size here and don't grow, so the addresses stored in the links
    // stay valid.
    std::vector<ContourLink> links(members);
    for (int i = 0; i < members; ++i) {
      links[i].element = &elems[i];
      links[i].prev = i ? &links[i - 1] : nullptr;
      links[i].next = i + 1 < members ? &links[i + 1] : nullptr;
    }
    Contour2D c{};
    c.first = &links.front();
    c.last = &links.back();
    c.start = &a;
    c.end = &b;
    reverse_contour(&c);
    EXPECT_EQ(c.start, &b);
    EXPECT_EQ(c.first, &links.back());
    std::vector<Element2D*> order;
    for (ContourLink* l = c.first; l; l = l->next) order.push_back(l->element);
    ASSERT_EQ(static_cast<int>(order.size()), members);
    EXPECT_EQ(order.front(), &elems.back());
    // The former first link must lose its successor, or a walk along next would not end.
    EXPECT_EQ(c.last->next, nullptr);
    reverse_contour(&c);
    EXPECT_EQ(c.start, &a);
    order.clear();
    for (ContourLink* l = c.first; l; l = l->next) order.push_back(l->element);
    EXPECT_EQ(order.front(), &elems.front());
    EXPECT_EQ(order.back(), &elems.back());
  }
}

// Two spline elements on one node list (ranges [0, 1] and [1, 3] of four
// nodes): reversing one reverses the list once and maps both ranges.
TEST(DirectionReversal, SplinesSharingANodeListStayTheSameCurves) {
  SplineNode2D n[4] = {};
  for (int i = 0; i < 4; ++i) {
    n[i].next = i < 3 ? &n[i + 1] : nullptr;
    n[i].x = i * 10;
    n[i].in_x = i * 10 - 3;
    n[i].out_x = i * 10 + 3;
  }
  DetailPoint p0{}, p1{}, p3{};
  Element2D e1{}, e2{};
  e1.type = e2.type = kElemSpline;
  e1.next = &e2;
  e1.start = &p0, e1.end = &p1;
  e2.start = &p1, e2.end = &p3;
  e1.geom.spline = {0, 1, 4, &n[0]};
  e2.geom.spline = {1, 3, 4, &n[0]};
  Detail d{};
  d.first_element = &e1;
  Detail* before = current_detail();
  // Only e1 is passed to the call; e2 is reached through the element list of the current detail.
  set_current_detail(&d);
  reverse_spline_element(&e1);
  // Put back before the checks, because d lives only as long as this test.
  set_current_detail(before);
  EXPECT_EQ(e1.geom.spline.nodes, &n[3]);
  EXPECT_EQ(e2.geom.spline.nodes, &n[3]);
  // With four nodes a parameter p becomes 3 - p and the ends change places: [0, 1] turns into [2,
  // 3], and [1, 3] into [0, 2].
  EXPECT_EQ(e1.geom.spline.first_param, 2);
  EXPECT_EQ(e1.geom.spline.last_param, 3);
  EXPECT_EQ(e2.geom.spline.first_param, 0);
  EXPECT_EQ(e2.geom.spline.last_param, 2);
  EXPECT_EQ(e1.start, &p1);
  EXPECT_EQ(e2.start, &p3);
  // The node that was last is first, its controls exchanged.
  EXPECT_EQ(n[3].next, &n[2]);
  // The last node stood at 30 with its incoming control at 27, which is now the outgoing one.
  EXPECT_EQ(n[3].out_x, 27);
  EXPECT_EQ(n[0].next, nullptr);
}

TEST(DirectionReversal, ObjectsByKindAndSelectionState) {
  DetailPoint a{}, b{};
  Element2D line{};
  line.type = kElemLine;
  line.start = &a;
  line.end = &b;
  ObjectRef2D ref{kKindElement, &line, nullptr, 1, 0, 0, 0};
  reverse_object(&ref);
  EXPECT_EQ(line.start, &a);  // selection state 1: left alone
  // The same reference in state 0 is reversed, so the state alone made the difference.
  ref.selected = 0;
  reverse_object(&ref);
  EXPECT_EQ(line.start, &b);
  Element2D circle{};
  circle.type = kElemCircle;
  circle.start = &a;
  circle.end = &b;
  ref.object = &circle;
  reverse_object(&ref);
  // A circle keeps its points as they were, even in state 0.
  EXPECT_EQ(circle.start, &a);
}

}  // namespace
