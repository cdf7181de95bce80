// The point commands and the lead commands driven through the 2D input
// as a person would: clicks, confirmations and value dialogs.
#include <algorithm>
#include <cmath>

#include "lib2d/create2d.h"
#include "lib2d/element_split2d.h"
#include "lib2d/input2d.h"
#include "lib2d/lead_commands2d.h"
#include "lib2d/point_commands2d.h"
#include "lib2d/undo2d.h"
#include "drafting_fixture.h"
#include "shown_errors.h"

namespace {

class PointLeadCommands : public DraftingTest {
 protected:
  // Markers that are not deleted.
  std::vector<Point2D> markers() const {
    std::vector<Point2D> v;
    for (const Element2D* e = d_->first_element; e; e = e->next)
      if (e->type == kElemMarker && e->level > 0) v.push_back({e->start->x, e->start->y});
    return v;
  }
  // The members of the live contours, as their start points.
  std::vector<int> live_contour_sizes() const {
    std::vector<int> v;
    for (const Contour2D* c = d_->first_contour; c; c = c->next)
      if (c->level > 0) v.push_back(contour_member_count(c));
    return v;
  }
  Contour2D* rectangle() {
    Contour2D* c = new_contour();
    const double p[5][2] = {{20, 20}, {180, 20}, {180, 120}, {20, 120}, {20, 20}};
    for (int i = 0; i < 4; ++i) add_contour_element(c, line(p[i][0], p[i][1], p[i + 1][0], p[i + 1][1]));
    DrawContour2D(c);
    return c;
  }
};

TEST_F(PointLeadCommands, PointsAtPicksAreOneUndoStep) {
  push_click(10, 10);
  push_click(30, 40);
  push_status(0);
  EXPECT_EQ(PointsAtPicks2D(0), 0);
  ASSERT_EQ(markers().size(), 2u);
  EXPECT_DOUBLE_EQ(markers()[1].y, 40);
  Undo_undo();
  EXPECT_TRUE(markers().empty());
}

TEST_F(PointLeadCommands, DistancePickedNearTheEndIsMeasuredFromIt) {
  line(0, 50, 100, 50);
  push_click(95, 50);
  push_status(1);
  push_value("10");
  push_value("150");  // longer than the line: 308 and asked again
  push_value("", 2);
  push_status(0);
  PointAtDistance2D(0);
  ASSERT_EQ(markers().size(), 1u);
  EXPECT_NEAR(markers()[0].x, 90, 1e-9);
  EXPECT_TRUE(error_was_shown(308));
}

TEST_F(PointLeadCommands, BreakingAtTheIntersectionIsUndoneWhole) {
  line(0, 0, 100, 100);
  line(0, 100, 100, 0);
  push_click(20, 20);
  push_status(1);
  push_click(20, 80);
  push_status(1);
  push_status(1);  // the crossing offered
  push_status(0);  // no further pair
  IntersectionPoints2D(0);
  int live = 0;
  for (const Element2D* e = d_->first_element; e; e = e->next) live += e->level > 0;
  EXPECT_EQ(live, 4);
  Undo_undo();
  live = 0;
  for (const Element2D* e = d_->first_element; e; e = e->next) {
    if (e->level <= 0) continue;
    ++live;
    EXPECT_DOUBLE_EQ(std::fabs(e->end->x - e->start->x), 100);
  }
  EXPECT_EQ(live, 2);
}

TEST_F(PointLeadCommands, DivisionIntoFivePointsAndTheCountCheck) {
  line(0, 50, 100, 50);
  push_click(50, 50);
  push_status(1);
  push_value("1");  // 205 and asked again
  push_value("5");
  push_value("0 0");
  push_status(1);  // the points taken
  push_status(0);
  DividePoints2D(0);
  EXPECT_TRUE(error_was_shown(205));
  const auto m = markers();
  ASSERT_EQ(m.size(), 5u);
  EXPECT_NEAR(m[2].x, 50, 1e-9);
  Undo_undo();
  EXPECT_TRUE(markers().empty()) << "one step for the set";
}

TEST_F(PointLeadCommands, CoincidingArcCentresGiveOnePoint) {
  create_arc(150, 75, 100, 125, 50, 75, 100, 75, 50);
  create_arc(140, 75, 100, 115, 60, 75, 100, 75, 40);
  push_click(100, 125);
  push_click(100, 115);
  push_status(0);
  push_status(0);  // the next selection ends the command
  ArcCentrePoints2D(0);
  const auto m = markers();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_DOUBLE_EQ(m[0].x, 100);
}

TEST_F(PointLeadCommands, NormalLeadLeavesAVertexAndIsUndone) {
  Contour2D* c = rectangle();
  (void)c;
  const double values[4] = {10, 10, 20, 60};
  push_click(100, 21);   // the contour
  push_status(1);
  push_click(100, 22);   // the attachment point on its bottom line
  push_status(1);
  push_status(1);        // the first normal line
  // The cursor lies above the bottom line, which runs along +x: the first
  // candidate is the left (inner) normal.
  EXPECT_EQ(LeadElementCommand(0, values, 0), 1);
  EXPECT_EQ(live_contour_sizes(), std::vector<int>{5});
  bool lead = false;
  for (const Element2D* e = d_->first_element; e; e = e->next)
    if (e->level > 0 && e->contour_count == 0 && e->type == kElemLine) {
      lead = true;
      EXPECT_NEAR(e->start->x, 100, 1e-6);
      EXPECT_NEAR(e->end->y, 30, 1e-6);
    }
  EXPECT_TRUE(lead);
  Undo_undo();
  EXPECT_EQ(live_contour_sizes(), std::vector<int>{4});
}

TEST_F(PointLeadCommands, TangentArcLeadsWithBothMeetAtTheAttachmentPoint) {
  rectangle();
  const double values[4] = {4, 10, 10, 90};
  push_click(100, 21);
  push_status(1);
  push_click(100, 22);
  push_status(1);
  push_status(1);  // the first arc
  push_status(1);  // the radial line toward the centre
  EXPECT_EQ(LeadElementCommand(2, values, 1), 1);
  // The split contour and the two leads, each an arc with its radial line.
  std::vector<int> sizes = live_contour_sizes();
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{2, 2, 5}));
  int arcs_at_p = 0;
  for (const Element2D* e = d_->first_element; e; e = e->next)
    if (e->level > 0 && e->type == kElemArc && std::hypot(e->start->x - 100, e->start->y - 20) < 1e-6) ++arcs_at_p;
  EXPECT_EQ(arcs_at_p, 2);
}

}  // namespace
