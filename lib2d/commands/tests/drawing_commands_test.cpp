// The drawing commands and their geometry: tables of exact cases for the
// tangent circles, the formula curve's points and the marker costs, and
// the commands driven through the 2D input as a person would.
#include <cmath>
#include <random>

#include "lib2d/create2d.h"
#include "lib2d/drawing_commands2d.h"
#include "lib2d/element_split2d.h"
#include "lib2d/input2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/undo2d.h"
#include "drafting_fixture.h"
#include "shown_errors.h"
#include "utils/calculator.h"

namespace {

// For tests that call the geometry functions directly and need only elements to work on, with no
// scripted input.
class DrawingGeometry : public DetailTest {};

// Looks at centre and radius alone, anywhere in the list, so a test using it does not depend on
// the order of candidates.
bool has_circle(const TangentCircles2D& list, double cx, double cy, double r) {
  for (const TangentCircle2D& k : list)
    if (std::fabs(k.c.x - cx) < 1e-9 && std::fabs(k.c.y - cy) < 1e-9 && std::fabs(k.r - r) < 1e-9) return true;
  return false;
}

TEST_F(DrawingGeometry, CirclesInAUOfThreeLines) {
  const Element2D* u[3] = {line(0, 20, 0, 0), line(0, 0, 10, 0), line(10, 0, 10, 20)};
  TangentCircles2D bounded, all;
  // The first argument chooses the lines' reach: 0 keeps only circles that touch within the
  // segments, 1 takes the lines as endless. The circle about (5,-5) touches the sides at y -5,
  // below their ends, so only the second call lists it. The result is 1 both times and is not the
  // number of circles.
  ASSERT_EQ(CirclesTangent3Lines2D(0, u, &bounded), 1);
  ASSERT_EQ(bounded.size(), 1u);
  EXPECT_TRUE(has_circle(bounded, 5, 5, 5));
  ASSERT_EQ(CirclesTangent3Lines2D(1, u, &all), 1);
  EXPECT_EQ(all.size(), 2u);
  EXPECT_TRUE(has_circle(all, 5, 5, 5));
  EXPECT_TRUE(has_circle(all, 5, -5, 5));
}

// The distance of the circle from an object minus nothing: 0 when it touches.
double touch_error(const Element2D* e, const TangentCircle2D& k) {
  // A marker has no radius, so the circle has to pass through it.
  if (e->type == kElemMarker) return std::fabs(std::hypot(k.c.x - e->start->x, k.c.y - e->start->y) - k.r);
  if (e->type == kElemLine) {
    const double dx = e->end->x - e->start->x, dy = e->end->y - e->start->y, l = std::hypot(dx, dy);
    // The cross product over the length is the distance to the endless line. The segment's ends
    // play no part, which suits solvers called with 1.
    const double d = std::fabs((k.c.x - e->start->x) * dy - (k.c.y - e->start->y) * dx) / l;
    return std::fabs(d - k.r);
  }
  const double d = std::hypot(k.c.x - e->geom.arc.cx, k.c.y - e->geom.arc.cy);
  // A circle can touch from outside, with the centres k.r plus the arc's radius apart, or from
  // inside, with the difference of the radii. The nearer case counts, and the arc is taken as its
  // full circle.
  return std::min(std::fabs(d - (k.r + e->geom.arc.r)), std::fabs(d - std::fabs(k.r - e->geom.arc.r)));
}

// Random triples are used because the touching condition can be checked without knowing the
// answer. Solver s takes 3 - s lines, and each runs on 50 triples.
TEST_F(DrawingGeometry, EveryCandidateOfTheFourSolversTouchesItsObjects) {
  // The seed is fixed so that a failing trial comes back on the next run of the same build.
  std::mt19937 rng(89);
  std::uniform_real_distribution<double> u(-50, 50), rr(1, 20);
  // For an object that is not a line, an even k gives a marker and an odd k the upper half of a
  // circle.
  auto object = [&](bool is_line, int k) -> Element2D* {
    if (is_line) return line(u(rng), u(rng), u(rng), u(rng));
    if (k % 2 == 0) return marker(u(rng), u(rng));
    const double cx = u(rng), cy = u(rng), r = rr(rng);
    return arc(cx + r, cy, cx, cy + r, cx - r, cy, cx, cy, r);
  };
  // Each row belongs to the solver of the same index and follows the slot order the solvers
  // expect: with two lines or one, the object that differs from the other two stands third.
  const bool kinds[4][3] = {{true, true, true}, {true, true, false}, {false, false, true}, {false, false, false}};
  using Solver = int (*)(int, const Element2D* const[3], TangentCircles2D*);
  const Solver solvers[4] = {CirclesTangent3Lines2D, CirclesTangent2Lines2D, CirclesTangent1Line2D,
                             CirclesTangentNoLine2D};
  int found = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const int s = trial % 4;
    // The first two slots get opposite parities, hence one marker and one arc where neither is a
    // line. The third uses trial / 4, because trial % 4 picks the solver and would tie trial's own
    // parity to it.
    const Element2D* objects[3] = {object(kinds[s][0], trial), object(kinds[s][1], trial + 1),
                                   object(kinds[s][2], trial / 4)};
    TangentCircles2D list;
    ASSERT_EQ(solvers[s](1, objects, &list), 1) << trial;
    for (const TangentCircle2D& k : list) {
      ++found;
      for (const Element2D* e : objects) EXPECT_LT(touch_error(e, k), 1e-9) << "solver " << s << " trial " << trial;
    }
  }
  // The inner loop passes without a check when a list is empty, so this asks for an average of
  // more than two circles per trial.
  EXPECT_GT(found, 400);
}

TEST_F(DrawingGeometry, TheLastCircleFoundComesFirst) {
  // Three points: one circle; two points and a line: two, the later
  // sign combination first.
  const Element2D* pts[3] = {marker(0, 0), marker(10, 0), marker(0, 10)};
  TangentCircles2D list;
  CirclesTangentNoLine2D(1, pts, &list);
  // The circle through (0,0), (10,0) and (0,10) has its centre at (5,5), at a distance of the root
  // of 50 from each.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_NEAR(list[0].c.x, 5, 1e-12);
  EXPECT_NEAR(list[0].r, std::sqrt(50.0), 1e-12);
  const Element2D* two[3] = {marker(-5, 5), marker(5, 5), line(-100, 0, 100, 0)};
  // The same list is passed again without clearing. A size of 1 afterwards shows that the solver
  // replaces the old content instead of adding to it.
  CirclesTangent1Line2D(1, two, &list);
  ASSERT_EQ(list.size(), 1u);  // both points above the line: one circle of the two signs
  EXPECT_NEAR(list[0].c.x, 0, 1e-12);
  EXPECT_NEAR(list[0].r, 5, 1e-12);
}

TEST_F(DrawingGeometry, ClassifierMovesTheOddObjectToTheThirdSlot) {
  Element2D *l1 = line(0, 0, 1, 0), *l2 = line(0, 1, 1, 1), *p = marker(3, 3);
  const Element2D* slots[3] = {p, l1, l2};
  int index[3];
  // The slots are reordered in place, and index tells for each new slot where its object stood
  // before. The marker moves from place 0 to slot 2, so index[2] is 0. The result names the kind
  // of triple: 3 for two lines, 4 for one.
  EXPECT_EQ(ClassifyTangentTriple2D(slots, index), 3);
  EXPECT_EQ(slots[2], p);
  EXPECT_EQ(index[2], 0);
  const Element2D* one[3] = {l1, p, marker(5, 5)};
  EXPECT_EQ(ClassifyTangentTriple2D(one, index), 4);
  EXPECT_EQ(one[2], l1);
  EXPECT_EQ(index[2], 0);
}

// The last two rows have a = 0: 2x - 4 = 0 is solved as a linear equation with the root 2, and
// with b = 0 as well there is no root. Two roots come in ascending order.
TEST_F(DrawingGeometry, QuadraticRoots) {
  struct Case {
    double a, b, c;
    int n;
    double r0, r1;
  } cases[] = {{1, -3, 2, 2, 1, 2}, {1, 2, 1, 1, -1, 0}, {1, 0, 1, 0, 0, 0}, {0, 2, -4, 1, 2, 0}, {0, 0, 1, 0, 0, 0}};
  for (const Case& c : cases) {
    double r[2];
    ASSERT_EQ(solve_quadratic(c.a, c.b, c.c, r), c.n);
    // Only as many entries of r as the result counts are compared; r is not initialised before the
    // call.
    if (c.n > 0) {
      EXPECT_DOUBLE_EQ(r[0], c.r0);
    }
    if (c.n > 1) {
      EXPECT_DOUBLE_EQ(r[1], c.r1);
    }
  }
}

TEST_F(DrawingGeometry, FormulaCurveCoversTheRangeInWholeSteps) {
  std::vector<Point2D> pts;
  ASSERT_EQ(sample_formula_curve(0, 10, 3, "T", "0", &pts), 0);
  // A step of 3 does not divide 10, so the range is cut into three equal steps of 10/3, which
  // gives four points with both ends included. The capital T is accepted as the variable.
  ASSERT_EQ(pts.size(), 4u);
  const double want[4] = {0, 10.0 / 3, 20.0 / 3, 10};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(pts[i].x, want[i], 1e-12);
  EXPECT_EQ(sample_formula_curve(0, 10, 1, "t+", "0", &pts), kMsgFormulaNoPoint2D);
  // The four points of the earlier call must be gone, so a failed call does not leave an old curve
  // in the list.
  EXPECT_TRUE(pts.empty());
  // The range runs upward and the step downward; on the next line the step of 3 is longer than the
  // whole range of 2.
  EXPECT_EQ(sample_formula_curve(0, 10, -1, "t", "0", &pts), kMsgStepSign2D);
  EXPECT_EQ(sample_formula_curve(0, 2, 3, "t", "0", &pts), kMsgFitNoSpan2D);
  // t is a variable only while the curve is sampled.
  double v = 0;
  EXPECT_EQ(EvalExpression("t", &v), 0);
}

TEST_F(DrawingGeometry, MarkerAheadBeatsOneSideways) {
  // The cost is the distance times a factor that grows as the marker leaves the direction: 1
  // straight ahead, 2 at a right angle, 3 straight behind. So 10 ahead costs 10 and beats 8
  // sideways at 16.
  const double ahead = marker_cost2d({0, 0}, 1, 0, {10, 0});
  const double sideways = marker_cost2d({0, 0}, 1, 0, {0, 8});
  EXPECT_DOUBLE_EQ(ahead, 10);
  EXPECT_DOUBLE_EQ(sideways, 16);
  EXPECT_DOUBLE_EQ(marker_cost2d({0, 0}, 1, 0, {-4, 0}), 12);  // behind: 3 - |sin|
}

TEST_F(DrawingGeometry, ChamferPointsFromTheCornerEnds) {
  Element2D* a = line(0, 0, 10, 0);
  Element2D* b = line(10, 0, 10, 10);
  EXPECT_EQ(corner_ends2d(a, b), 1);  // the first's end, the second's start
  Point2D pa, pb;
  // Distance 2 runs back along the first line from the corner (10,0) to (8,0), and 3 along the
  // second to (10,3).
  ASSERT_TRUE(chamfer_points2d(a, b, 2, 3, &pa, &pb));
  EXPECT_NEAR(pa.x, 8, 1e-12);
  EXPECT_NEAR(pb.y, 3, 1e-12);
  // Going back 12 would pass the far end of the first line, which is 10 long.
  EXPECT_FALSE(chamfer_points2d(a, b, 12, 3, &pa, &pb));
}

TEST_F(DrawingGeometry, CircleTouchingALineAtAPointAndASecondLine) {
  // The tangency at (30,0) on a line running right stands as a short line
  // from the point and the point itself.
  const Element2D* objects[3] = {line(80, 0, 80, 50), line(30, 0, 38, 0), marker(30, 0)};
  TangentCircles2D list;
  ASSERT_EQ(CirclesTangent2Lines2D(0, objects, &list), 1);
  // The centre stands straight above (30,0) at a height equal to the radius, and x 80 is 50 away,
  // so the radius is 50. The circle touches the upright at (80,50), exactly its end, which still
  // counts as on the line.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_NEAR(list[0].c.x, 30, 1e-9);
  EXPECT_NEAR(list[0].c.y, 50, 1e-9);
  EXPECT_NEAR(list[0].r, 50, 1e-9);
  EXPECT_EQ(list[0].flag, 1);  // the tangency points on the short line and the point coincide
  // The line a little shorter: the tangency point lies beyond its end.
  const Element2D* shorter[3] = {line(80, 0, 80, 49.9), objects[1], objects[2]};
  CirclesTangent2Lines2D(0, shorter, &list);
  EXPECT_TRUE(list.empty());
}

TEST_F(DrawingGeometry, FilletCandidatesStartOnTheFirstElement) {
  Element2D* left = line(0, 0, 0, 50);
  Element2D* top = line(0, 50, 80, 50);
  TangentCircles2D list;
  // Radius 5 puts the centre 5 to the right of x 0 and 5 below y 50.
  ASSERT_EQ(FilletCandidates2D(left, top, 5, 1, 49, &list), 1);
  EXPECT_NEAR(list[0].c.x, 5, 1e-9);
  EXPECT_NEAR(list[0].c.y, 45, 1e-9);
  EXPECT_NEAR(list[0].p1.y, 45, 1e-9);  // on the left line
  EXPECT_NEAR(list[0].p3.x, 5, 1e-9);   // on the top line
  // An arc and a line given the other way round keep the caller's order.
  Element2D* a = arc(20, 0, 10, 10, 0, 0, 10, 0, 10);
  Element2D* l = line(-20, 5, 40, 5);
  // Here the line is the first argument and the arc the second, so p1 must be on the line and p3
  // on the circle about (10,0).
  ASSERT_GT(FilletCandidates2D(l, a, 2, 0, 0, &list), 0);
  for (const TangentCircle2D& k : list) {
    EXPECT_NEAR(k.p1.y, 5, 1e-6);  // on the line
    EXPECT_NEAR(std::hypot(k.p3.x - 10, k.p3.y), 10, 1e-6);
  }
  EXPECT_EQ(FilletCandidates2D(left, top, 0, 0, 0, &list), 0);
}

// Each test queues all clicks, statuses and dialog answers first and then calls the command, which
// reads them in that order. Status 1 accepts what is shown, 0 stands for the right button, which
// refuses a variant or ends the input, and negative values leave the command. A script has to hold
// enough of them to bring the command to its end.
class DrawingCommands : public DraftingTest {
 protected:
  // Skips elements whose level is not positive although they are still linked in the document. The
  // order is that of the list, and tests take back() as the element just made.
  std::vector<Element2D*> live(int type) const {
    std::vector<Element2D*> v;
    for (Element2D* e = d_->first_element; e; e = e->next)
      if (e->type == type && e->level > 0) v.push_back(e);
    return v;
  }
  // Applies the same level rule to contours, so one taken back by undo no longer counts.
  std::vector<Contour2D*> contours() const {
    std::vector<Contour2D*> v;
    for (Contour2D* c = d_->first_contour; c; c = c->next)
      if (c->level > 0) v.push_back(c);
    return v;
  }
};

TEST_F(DrawingCommands, PolylineEndsByRightButtonOrAnotherCommand) {
  // A single point makes no segment, so ending here must leave neither a line nor an empty
  // contour.
  push_click(10, 10);
  push_status(0);
  LinePrimitiveContour2D(0);
  EXPECT_TRUE(contours().empty());
  EXPECT_TRUE(live(kElemLine).empty());
  push_click(10, 10);
  push_click(50, 10);
  push_click(50, 40);
  push_status(-2);
  LinePrimitiveContour2D(0);
  ASSERT_EQ(contours().size(), 1u);
  // Three clicks give two lines in one contour, and the single undo below takes the whole polyline
  // back.
  EXPECT_EQ(contour_member_count(contours()[0]), 2);
  ASSERT_NE(contours()[0]->record, nullptr);
  EXPECT_EQ(contours()[0]->record->type, 100);
  Undo_undo();
  EXPECT_TRUE(contours().empty());
}

TEST_F(DrawingCommands, NormalLineUpFirstThenDown) {
  Element2D* base = line(10, 20, 100, 20);
  (void)base;
  for (int variant = 1; variant <= 2; ++variant) {
    push_click(50, 20);
    push_click(60, 20);
    push_status(1);  // the element
    push_value("10");
    // The first variant is refused here, so the status 1 that follows accepts the second one.
    if (variant == 2) push_status(0);
    push_status(1);
    push_status(0);
    LineRelativeToElement2D(3);
    const auto lines = live(kElemLine);
    const Element2D* made = lines.back();
    EXPECT_NEAR(made->end->y, variant == 1 ? 30 : 10, 1e-9) << variant;
    EXPECT_NEAR(made->end->x, 50, 1e-9);
    // Leaves only the base line, so the next pass starts from the same drawing.
    Undo_undo();
  }
}

TEST_F(DrawingCommands, AcceptedSecondVariantKeepsTheLengthNegated) {
  line(10, 20, 100, 20);
  push_click(50, 20);
  push_click(60, 20);
  push_status(1);
  push_value("0 10");
  // Length 10 at angle 0 from (50,20) would end at x 60; refusing that shows the opposite line,
  // which ends at 40.
  push_status(0);  // variant 2
  push_status(1);
  push_status(0);
  LineRelativeToElement2D(1);
  EXPECT_NEAR(live(kElemLine).back()->end->x, 40, 1e-9);
  // The dialog shows the negated length now: accepting it as shown gives
  // the line to the left again at once.
  push_click(50, 20);
  push_click(60, 20);
  push_status(1);
  // With no fields in the answer, the dialog is confirmed with the values it already shows.
  plat::ui::push_dialog({"EDITSTR_BOX", {}, 1});
  push_status(1);
  push_status(0);
  LineRelativeToElement2D(1);
  EXPECT_NEAR(live(kElemLine).back()->end->x, 40, 1e-9);
}

TEST_F(DrawingCommands, ConcentricArcOfAVanishingRadiusShowsTheOtherSide) {
  arc(105, 50, 100, 55, 95, 50, 100, 50, 5);
  push_click(100, 55);
  push_status(1);
  push_value("-5");
  // One acceptance is enough: 5 - 5 leaves no radius, so the side of radius 5 + 5 = 10 is the
  // first one offered.
  push_status(1);
  push_status(0);
  ParallelOrConcentric2D(0);
  const auto arcs = live(kElemArc);
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_NEAR(arcs.back()->geom.arc.r, 10, 1e-9);
}

TEST_F(DrawingCommands, ChamferMeasuresFromTheCorner) {
  line(10, 10, 60, 10);
  line(60, 10, 60, 60);
  push_choice(1);
  push_click(30, 10);
  push_status(1);
  push_click(60, 30);
  push_status(1);
  // The values follow the order of the picks: 5 back from (60,10) along the first line gives
  // (55,10), and 10 up the second gives (60,20).
  push_value("5 10");
  push_status(0);
  LinesOnElements2D(1);
  bool found = false;
  for (const Element2D* e : live(kElemLine))
    found |= std::fabs(e->start->x - 55) < 1e-9 && std::fabs(e->end->y - 20) < 1e-9;
  EXPECT_TRUE(found);
}

TEST_F(DrawingCommands, CentreAndAnglesTurnBothWaysAndRefuseAFullCircle) {
  struct Case {
    const char* values;
    bool made;
    // The values are radius, start angle and end angle. About (100,50) with radius 10, an end
    // angle of 90 lies at (100,60) and one of 0 at (110,50).
    double end_x, end_y;
  } cases[] = {{"10 0 90", true, 100, 60}, {"10 90 0", true, 110, 50}, {"10 0 360", false, 0, 0}};
  for (const Case& c : cases) {
    push_click(100, 50);
    push_value(c.values);
    push_status(0);
    ArcFromCentreAndValues2D(0);
    const auto arcs = live(kElemArc);
    ASSERT_EQ(arcs.size(), c.made ? 1u : 0u) << c.values;
    if (c.made) {
      EXPECT_NEAR(arcs[0]->end->x, c.end_x, 1e-9);
      EXPECT_NEAR(arcs[0]->end->y, c.end_y, 1e-9);
      Undo_undo();
    }
  }
  EXPECT_TRUE(error_was_shown(708));
}

TEST_F(DrawingCommands, ThreeCollinearPointsMakeALine) {
  push_click(10, 10);
  push_click(20, 20);
  push_click(30, 30);
  push_status(0);
  ArcThroughThreePoints2D(0);
  // No circle passes through three points on a line, so the command makes a line and no arc.
  EXPECT_TRUE(live(kElemArc).empty());
  EXPECT_EQ(live(kElemLine).size(), 1u);
}

TEST_F(DrawingCommands, FilletCutsBothLinesInOneUndoStep) {
  for (int choice = 1; choice <= 2; ++choice) {
    line(20, 20, 20, 100);
    line(20, 20, 100, 20);
    push_choice(choice);
    push_click(20, 60);
    push_status(1);
    push_click(60, 20);
    push_status(1);
    push_value("5");
    push_status(1);
    push_status(0);
    ArcOnObjects2D(0);
    ASSERT_EQ(live(kElemArc).size(), 1u) << choice;
    EXPECT_NEAR(live(kElemArc)[0]->geom.arc.r, 5, 1e-9);
    // Choice 1 leaves each line as one piece cut at the fillet. Choice 2 keeps both pieces, so two
    // lines become four.
    EXPECT_EQ(live(kElemLine).size(), choice == 1 ? 2u : 4u) << choice;
    // A single undo has to remove the arc and restore both lines; otherwise the counts below fail.
    Undo_undo();
    EXPECT_TRUE(live(kElemArc).empty());
    EXPECT_EQ(live(kElemLine).size(), 2u);
    // live() returns its own list of pointers, so deleting elements does not disturb the loop. The
    // journal is emptied as well, so the next choice starts without earlier steps.
    for (Element2D* e : live(kElemLine)) delete_element(e);
    Undo_freeJournal();
  }
}

TEST_F(DrawingCommands, ShortLinesAreLengthenedToTheFillet) {
  line(20, 30, 20, 100);
  line(30, 20, 100, 20);
  push_choice(1);
  push_click(20, 60);
  push_status(1);
  push_click(60, 20);
  push_status(1);
  push_value("5");
  push_status(1);
  push_status(0);
  ArcOnObjects2D(0);
  ASSERT_EQ(live(kElemArc).size(), 1u);
  // The minima are taken over the ends of both lines. The lines themselves lie on x 20 and y 20,
  // so a smaller value would mean that one was lengthened past the corner.
  double lowest = 1e9, leftmost = 1e9;
  for (const Element2D* e : live(kElemLine)) {
    lowest = std::min({lowest, e->start->y, e->end->y});
    leftmost = std::min({leftmost, e->start->x, e->end->x});
  }
  EXPECT_NEAR(lowest, 20, 1e-9);
  EXPECT_NEAR(leftmost, 20, 1e-9);
}

TEST_F(DrawingCommands, ArcsThroughTwoPointsOfARadius) {
  struct Case {
    double r;
    int status;
    size_t arcs;
  } cases[] = {{10, 1, 1}, {5, 0, 1}};  // the arcs made so far
  for (const Case& c : cases) {
    if (c.arcs) push_status(1);
    EXPECT_EQ(ArcPointPointRadius2D({40, 50}, {60, 50}, c.r), c.status) << c.r;
    EXPECT_EQ(live(kElemArc).size(), c.arcs) << c.r;
  }
  EXPECT_NEAR(live(kElemArc)[0]->geom.arc.r, 10, 1e-9);
  // Coinciding points also return 1, the same answer as for an arc that was made.
  EXPECT_EQ(ArcPointPointRadius2D({40, 50}, {40, 50}, 5), 1);
}

TEST_F(DrawingCommands, OneContourPickTakesAClosedChain) {
  line(10, 10, 60, 10);
  line(60, 10, 60, 60);
  line(60, 60, 10, 60);
  line(10, 60, 10, 10);
  // Only the first line is picked; the other three follow because their ends meet in turn and lead
  // back to (10,10).
  push_click(30, 10);
  push_status(1);
  push_status(0);
  push_status(0);  // the next contour gets nothing: the command ends
  BuildContour2D(1);
  ASSERT_EQ(contours().size(), 1u);
  EXPECT_EQ(contour_member_count(contours()[0]), 4);
}

TEST_F(DrawingCommands, StartPointOnAnOpenContour) {
  Contour2D* c = new_contour();
  add_contour_element(c, line(10, 10, 60, 10));
  add_contour_element(c, line(60, 10, 60, 60));
  push_click(30, 10);
  push_status(1);
  push_status(0);
  // The two lines do not return to (10,10), and the start point can be moved only on a closed
  // contour.
  SplitContour2D(0);
  EXPECT_TRUE(error_was_shown(kMsgContourOpen2D));
}

TEST_F(DrawingCommands, ContoursApartDoNotAppend) {
  Contour2D* a = new_contour();
  add_contour_element(a, line(10, 10, 60, 10));
  Contour2D* b = new_contour();
  add_contour_element(b, line(10, 50, 60, 50));
  // Neither end of the second contour meets an end of the first, so nothing is joined and the
  // result is null.
  EXPECT_EQ(AppendContourToContour(a, b), nullptr);
  Contour2D* touching = new_contour();
  Element2D* e = line(60, 10, 60, 40);
  add_contour_element(touching, e);
  // The contours share (60,10). The result is then an element of the appended contour, here its
  // only one.
  EXPECT_EQ(AppendContourToContour(a, touching), e);
}

TEST_F(DrawingCommands, TwoPointsMakeAStraightSpline) {
  push_click(10, 10);
  push_click(40, 10);
  push_status(-2);
  FreeSpline2D(0);
  const auto splines = live(kElemSpline);
  ASSERT_EQ(splines.size(), 1u);
  // Two points are enough for a curve, and no answer to a spline dialog is queued for it.
  EXPECT_EQ(splines[0]->geom.spline.node_count, 2);
}

TEST_F(DrawingCommands, TangentArcAtAPointOfALineRunningRightStartsAboveTurningLeft) {
  line(10, 50, 150, 50);
  push_click(60, 50);
  push_status(1);
  // Radius 10 and a sweep of 90 degrees. The centre stands 10 above the picked point, at (60,60),
  // so a quarter turn to the left from (60,50) ends at (70,60).
  push_value("10 90");
  push_status(1);
  push_status(0);
  ArcFromPointOnElementValues2D(0);
  const auto arcs = live(kElemArc);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_NEAR(arcs[0]->geom.arc.cx, 60, 1e-9);
  EXPECT_NEAR(arcs[0]->geom.arc.cy, 60, 1e-9);
  EXPECT_NEAR(arcs[0]->end->x, 70, 1e-9);  // a quarter to the left: up and right of the start
  EXPECT_NEAR(arcs[0]->end->y, 60, 1e-9);
  EXPECT_EQ(live(kElemLine).size(), 2u);  // the line broken at the point
}

TEST_F(DrawingCommands, CrossingArcsOfferOnlyTheOuterTangents) {
  arc(70, 50, 50, 70, 30, 50, 50, 50, 20);
  arc(100, 50, 80, 70, 60, 50, 80, 50, 20);
  push_click(50, 70);
  push_status(1);
  push_click(80, 70);
  push_status(1);
  // The centres are 30 apart and the radii add up to 40, so only the two outer tangents exist.
  // Were a third variant offered, it would use up the last status and the command would lack its
  // end.
  push_status(0);  // variant 1
  push_status(0);  // variant 2; no third one is shown
  push_status(0);  // the next first object: none
  LinesFromObjects2D(0);
  EXPECT_TRUE(live(kElemLine).empty());
}

TEST_F(DrawingCommands, CircleInAUOfThreeLines) {
  line(20, 60, 20, 20);
  line(20, 20, 40, 20);
  line(40, 20, 40, 60);
  push_click(20, 40);
  push_status(1);
  push_click(30, 20);
  push_status(1);
  push_click(40, 40);
  push_status(1);
  // The sides are 20 apart, so the circle has radius 10 and rests on the base with its centre at
  // (30,30).
  push_status(1);  // the one candidate
  push_status(0);
  ArcFromObjects2D(0);
  const auto arcs = live(kElemArc);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_NEAR(arcs[0]->geom.arc.cx, 30, 1e-9);
  EXPECT_NEAR(arcs[0]->geom.arc.cy, 30, 1e-9);
  EXPECT_NEAR(arcs[0]->geom.arc.r, 10, 1e-9);
  EXPECT_NEAR(arcs[0]->start->x, 20, 1e-9);  // from the first pick's side to the third's
  EXPECT_NEAR(arcs[0]->end->x, 40, 1e-9);
}

TEST_F(DrawingCommands, RadiusZeroMakesASharpCorner) {
  line(20, 30, 20, 100);
  line(30, 20, 100, 20);
  push_choice(1);
  push_click(20, 60);
  push_status(1);
  push_click(60, 20);
  push_status(1);
  push_value("0");
  push_status(1);  // the crossing
  push_status(0);
  ArcOnObjects2D(0);
  // Radius 0 is a valid answer here: both lines are lengthened by 10 until they meet at (20,20),
  // with no arc between them.
  EXPECT_TRUE(live(kElemArc).empty());
  int at_corner = 0;
  for (const Element2D* e : live(kElemLine))
    for (const DetailPoint* p : {e->start, e->end}) at_corner += std::fabs(p->x - 20) < 1e-9 && std::fabs(p->y - 20) < 1e-9;
  // One end of each line, so both were brought to the corner.
  EXPECT_EQ(at_corner, 2);
}

TEST_F(DrawingCommands, PointFirstNeedsARadiusAboveTheTolerance) {
  line(10, 20, 150, 20);
  push_choice(1);
  push_click(50, 40);
  push_click(80, 20);
  push_status(1);
  // Unlike the corner between two lines, an arc from a point has no meaning without a radius. The
  // second dialog answer cancels, or the command would go on asking.
  push_value("0");   // refused: asked again
  push_value("", 2);
  ArcOnObjects2D(1);
  EXPECT_TRUE(error_was_shown(274));
  EXPECT_TRUE(live(kElemArc).empty());
}

TEST_F(DrawingCommands, ConicShapeMustLieInsideZeroToOne) {
  push_click(10, 10);
  push_click(90, 10);
  push_click(50, 70);
  // The limit itself is refused, and the dialog comes again for 0.5. One spline at the end shows
  // that the refusal did not end the command.
  push_value("1");
  push_value("0.5");
  push_status(-1);
  SplineWithValues2D(0);
  EXPECT_TRUE(error_was_shown(kMsgConicShape2D));
  EXPECT_EQ(live(kElemSpline).size(), 1u);
}

TEST_F(DrawingCommands, StartPointMovesToThePickedPoint) {
  Contour2D* c = new_contour();
  add_contour_element(c, line(10, 10, 60, 10));
  add_contour_element(c, line(60, 10, 60, 60));
  add_contour_element(c, line(60, 60, 10, 10));
  push_click(60, 30);
  push_status(1);
  push_click(60, 40);
  push_status(1);
  push_status(0);
  SplitContour2D(0);
  const auto all = contours();
  ASSERT_EQ(all.size(), 1u);
  // The new start lies inside the upright side, which is split at (60,40), so three members become
  // four. Start and end both move there and the contour stays closed.
  EXPECT_EQ(contour_member_count(all[0]), 4);
  EXPECT_NEAR(all[0]->start->x, 60, 1e-9);
  EXPECT_NEAR(all[0]->start->y, 40, 1e-9);
  EXPECT_NEAR(all[0]->end->y, 40, 1e-9);
}

TEST_F(DrawingCommands, SmoothSplineThroughFourPoints) {
  push_click(45, 10);
  push_click(50, 14);
  push_click(55, 10);
  push_click(60, 14);
  push_status(0);
  plat::ui::push_dialog({"SPL", {}, 1});
  push_status(0);  // the next curve gets no point: the command ends
  FreeSpline2D(0);
  const auto splines = live(kElemSpline);
  ASSERT_EQ(splines.size(), 1u);
  const SplineData2D& s = splines[0]->geom.spline;
  EXPECT_EQ(s.node_count, 4);
  // The parameter ends at 3, the number of spans between four points, and not at a length along
  // the curve.
  EXPECT_DOUBLE_EQ(s.last_param, 3);
  int n = 0;
  // The linked nodes are counted one by one because node_count is stored separately and has to
  // agree with them.
  for (const SplineNode2D* k = s.nodes; k; k = k->next) ++n;
  EXPECT_EQ(n, 4);
  EXPECT_NEAR(splines[0]->end->x, 60, 1e-9);
}

TEST_F(DrawingCommands, ArcFromAPointToASpline) {
  const double x[4] = {20, 50, 90, 120}, y[4] = {20, 20, 20, 20};
  // All four control points have y 20, so the curve is straight and the result can be worked out
  // by hand.
  create_bezier_spline(4, x, y);
  push_choice(1);
  push_click(60, 23);
  push_click(90, 20);
  push_status(1);
  // A circle of radius 2 resting on y 20 has its centre at y 22 and reaches up to 24, so it can
  // pass through the point at 23.
  push_value("2");
  push_status(1);
  push_status(0);
  ArcOnObjects2D(1);
  const auto arcs = live(kElemArc);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_NEAR(arcs[0]->geom.arc.r, 2, 1e-9);
  // The arc runs from the spline to the point although the point was entered first.
  EXPECT_NEAR(arcs[0]->start->y, 20, 1e-6);  // from the tangent point on the spline
  EXPECT_NEAR(arcs[0]->end->x, 60, 1e-9);    // to the point
  EXPECT_NEAR(arcs[0]->end->y, 23, 1e-9);
}

TEST_F(DrawingCommands, ConcentricArcWithBothSidesVanishingOffersNothing) {
  arc(100.008, 50, 100, 50.008, 99.992, 50, 100, 50, 0.008);
  push_click(100, 50);
  push_status(1);
  // The two sides would have radii 0.009 and 0.007, and both count as vanishing. No variant is
  // shown, so no status is queued to accept or refuse one.
  push_value("0.001");
  push_status(0);  // the next pick: nothing was offered in between
  ParallelOrConcentric2D(0);
  EXPECT_EQ(live(kElemArc).size(), 1u);
}

TEST_F(DrawingCommands, AMemberPickedAgainIsNotAddedTwice) {
  line(10, 10, 60, 10);
  push_click(30, 10);
  push_status(1);
  push_click(30, 10);  // now its contour: the contour itself is passed over
  push_status(1);
  push_status(0);
  push_status(0);
  BuildContour2D(1);
  ASSERT_EQ(contours().size(), 1u);
  // The second pick reaches the line through the contour it already belongs to, and the member
  // count has to stay at 1.
  EXPECT_EQ(contour_member_count(contours()[0]), 1);
}

}  // namespace
