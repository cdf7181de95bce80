/*
 * Checks the temporary points that a command gathers: adding, moving, searching and removing them,
 * turning them into lines, arcs, contours and splines, and drawing previews from them. The points
 * form one shared linked list that the functions read directly, so the order in which points are
 * added fixes the shape that comes out. EndCommand2D empties that list, and a test that adds
 * points has to clear them before it, or the next row of a table, starts afresh. The alias runs
 * the tests on the selection fixture under a suite name of their own.
 */
#include <cmath>

#include "lib2d/create2d.h"
#include "selection_fixture.h"

namespace {

using TempPoints = SelectionTest;

// Gives 0 for a null chain, so a refused polygon can be compared with an expected count like any
// other.
int nodes(SplineNode2D* n) {
  int k = 0;
  for (; n; n = n->next) ++k;
  return k;
}

TEST_F(TempPoints, ABezierPolygonOf3kPlus1PointsGivesKPlus1Nodes) {
  struct Case {
    int points, nodes;
  };
  // 4, 7 and 10 points are 3k + 1 for k = 1, 2, 3. A single point fits the formula with k = 0 but
  // has no curve, so it gives no nodes.
  for (const Case& k : {Case{4, 2}, Case{7, 3}, Case{10, 4}, Case{5, 0}, Case{6, 0}, Case{1, 0}, Case{0, 0}}) {
    for (int i = 0; i < k.points; ++i) AddTempPoint2D(i * 10, (i % 2) * 5);
    SplineNode2D* n = TempPolygonToBezierNodes2D();
    EXPECT_EQ(nodes(n), k.nodes) << k.points << " points";
    if (n) {
      // The outer handles of the end nodes are zero. With 4 points the first node leaves towards x
      // = 10 and the last, at 30, is entered from (4 - 2) * 10 = 20.
      EXPECT_EQ(n->in_x, 0);
      EXPECT_EQ(n->out_x, 10);
      SplineNode2D* last = n;
      while (last->next) last = last->next;
      EXPECT_EQ(last->out_x, 0);
      EXPECT_EQ(last->in_x, (k.points - 2) * 10);
    }
    free_spline_nodes(n);
    EndCommand2D();
  }
}

TEST_F(TempPoints, MovesKeepThePolygonSmoothAndNeverOntoANeighbour) {
  // P0 C C P1 C C P2
  const double xs[7] = {0, 10, 20, 30, 40, 50, 60};
  for (double x : xs) AddTempPoint2D(x, 0);
  // Counts from 0 and walks the list anew on each call. There is no check for the end, so i must
  // stay below the 7 points added.
  auto at = [](int i) {
    TempPoint2D* p = FirstTempPoint2D();
    while (i-- > 0) p = p->next;
    return p;
  };
  EXPECT_EQ(MoveTempPoint2D(1, at(3), 20, 0), 0) << "onto the previous point";
  EXPECT_EQ(MoveTempPoint2D(1, at(3), 40.001, 0), 0) << "within the tolerance of the next";
  EXPECT_EQ(at(3)->x, 30);
  // A node point drags its two controls along.
  EXPECT_EQ(MoveTempPoint2D(1, at(3), 30, 5), 1);
  EXPECT_EQ(at(2)->y, 5);
  EXPECT_EQ(at(4)->y, 5);
  // An outgoing control mirrors the incoming one of the same node.
  EXPECT_EQ(MoveTempPoint2D(1, at(4), 30, 25), 1);  // straight up from the node (30, 5)
  // Before this move the incoming control was at (20, 5), 10 from the node. It swings to the
  // opposite side, straight down to (30, -5), and does not take over the other control's distance
  // of 20.
  EXPECT_NEAR(at(2)->x, 30, 1e-12);
  EXPECT_NEAR(at(2)->y, 5 - std::hypot(10, 0), 1e-12) << "keeps its distance from the node";
  EndCommand2D();
}

TEST_F(TempPoints, ListsAddUniqueMinimumAndQuietPoints) {
  AddTempPointUnique2D(5, 5);
  AddTempPointUnique2D(5.001, 5);
  EXPECT_EQ(TempPointCount2D(), 1);
  // The new point is 0.2 from the existing one, within the distance of 1, so the lower value goes
  // to that point and none is added. The point at x = 50 below is too far away and is appended.
  AddTempPointMin2D(5.2, 5, -3, 1);
  EXPECT_EQ(TempPointCount2D(), 1);
  EXPECT_EQ(FirstTempPoint2D()->value1, -3);
  AddTempPointMin2D(50, 5, 7, 1);
  EXPECT_EQ(TempPointCount2D(), 2);
  // Indices start at 1, so the second point has index 2.
  EXPECT_EQ(TempPointIndex2D(LastTempPoint2D()), 2);
  EXPECT_EQ(PrevTempPoint2D(LastTempPoint2D()), FirstTempPoint2D());
  EXPECT_EQ(NearestTempPoint2D(40, 0), LastTempPoint2D());
  set_locator2d(49, 5);
  EXPECT_EQ(NearestTempPointToLocator2D(), LastTempPoint2D());
  // The reach is 0.05 * 200 = 10 units; the locator was 1 unit from the last point before and is
  // now far from both.
  set_locator2d(150, 100);
  EXPECT_EQ(NearestTempPointToLocator2D(), nullptr) << "nothing within 0.05 of the window width";
  // The return value is the new last point, not the one removed.
  EXPECT_EQ(RemoveLastTempPoint2D(), FirstTempPoint2D());
  SuppressTempPointDraw2D();
  EndCommand2D();
  EXPECT_EQ(TempPointCount2D(), 0);
  EXPECT_EQ(TempPointDrawing2D(), 1) << "drawing is switched on again";
  AddTempPointQuiet2D(1, 1);
  // A quiet add leaves drawing switched off, whereas EndCommand2D above had switched it on.
  EXPECT_EQ(TempPointDrawing2D(), 0);
  FreeTempPointsQuiet2D();
  EXPECT_EQ(RemoveLastTempPoint2D(), nullptr);
}

TEST_F(TempPoints, ConversionsMakeObjects) {
  // These points lie on the circle about (10, 0) with radius 10, and the two legs are each the
  // square root of 200 long. The conversions leave the points in place, so one set serves them
  // all.
  AddTempPoint2D(0, 0);
  AddTempPoint2D(10, 10);
  AddTempPoint2D(20, 0);
  Element2D* l = TempLineToElement2D();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->type, kElemLine);
  Element2D* a = TempArcToElement2D();
  ASSERT_NE(a, nullptr);
  EXPECT_NEAR(a->geom.arc.r, 10, 1e-9);
  Contour2D* c = TempPolylineToContourQuiet2D();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(contour_member_count(c), 2);
  double total = 0;
  SplineNode2D* v = TempValuesAlongPath2D(&total);
  EXPECT_NEAR(total, 2 * std::hypot(10, 10), 1e-12);
  free_spline_nodes(v);
  double x = 0, y = 0, w = 0, h = 0;
  EXPECT_EQ(TempPointsExtents2D(&x, &y, &w, &h), 1);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 10);
  EndCommand2D();
  EXPECT_EQ(TempLineToElement2D(), nullptr);
  EXPECT_EQ(TempPointsExtents2D(&x, &y, &w, &h), 0);
}

TEST_F(TempPoints, SplineControlsGoOutAndComeBack) {
  const double xs[7] = {0, 1, 2, 3, 4, 5, 6}, ys[7] = {0, 1, 1, 0, -1, -1, 0};
  Element2D* s = create_spline_nodraw(7, xs, ys);
  ASSERT_NE(s, nullptr);
  SplineControlsToTempPoints2D(&s->geom.spline);
  // Must hold before the copy below, which fills arrays of exactly 7.
  ASSERT_EQ(TempPointCount2D(), 7);
  double gx[7], gy[7];
  CopyTempPointsToArrays2D(7, gx, gy, nullptr, nullptr);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(gx[i], xs[i]) << i;
  // Only the temporary point changes here; the spline's last node follows when the points are
  // written back.
  LastTempPoint2D()->y = 3;
  TempPointsToSplineControls2D(&s->geom.spline);
  SplineNode2D* n = s->geom.spline.nodes;
  while (n->next) n = n->next;
  EXPECT_EQ(n->y, 3);
  EndCommand2D();
}

TEST_F(TempPoints, HighlightShapeAndChoosingAPoint) {
  SetHighlightShape2D(2, 0, 0, 10, 10, 0, 0);
  EXPECT_EQ(CurrentHighlightShape2D().colour, 15);
  EraseHighlightShape2D();
  EXPECT_EQ(CurrentHighlightShape2D().kind, 0);
  AddTempPointDir2D(10, 10, 1, 2);
  AddTempPointDir2D(100, 100, 3, 4);
  // The locator is nearest to (10, 10), so that point is offered first. Refusing it removes it,
  // and the second answer accepts (100, 100) with its direction (3, 4).
  set_locator2d(12, 12);
  push_status(0);  // the nearest one is refused and goes
  push_status(1);
  double x, y, dx, dy;
  EXPECT_EQ(ChooseTempPoint2D(&x, &y, &dx, &dy), 1);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(dx, 3);
  EXPECT_EQ(TempPointCount2D(), 1);
  EndCommand2D();
}

}  // namespace

namespace {

TEST_F(TempPoints, APathPreviewDrawsToolImprintsWhereAsked) {
  // Static so that the lambda can count without a capture. The initialiser runs only once, so the
  // counter is also cleared by assignment for a repeated run.
  static int imprints = 0;
  imprints = 0;
  tool_shape_drawer2d().draw = [](int, int, double, double, double, double, double) { ++imprints; };
  AddTempPointDir2D(10, 10, 0, 0);
  AddTempPointDir2D(50, 10, 2, 0);  // an imprint
  AddTempPointDir2D(90, 10, 0, 0);  // a dashed segment
  // Mode 1 draws an imprint only at the point with a nonzero direction, here (50, 10).
  DrawTempPath2D(15, 1, 3);
  EXPECT_EQ(imprints, 1);
  imprints = 0;
  DrawTempPath2D(15, 0, 3);
  EXPECT_EQ(imprints, 3) << "mode 0: every point";
  imprints = 0;
  RedrawHighlights2D();
  EXPECT_EQ(imprints, 3) << "the redraw draws the remembered preview again";
  // The drawer is global, so the counting lambda is taken out again before other tests draw.
  tool_shape_drawer2d() = ToolShapeDrawer2D{};
  reset_temp_previews2d();
  EndCommand2D();
}

}  // namespace
