// Line commands on picked and selected entities: splines to polylines,
// axes of revolved surfaces, polylines through point sets, normal and
// tangent lines.
#include <gtest/gtest.h>

#include <vector>

#include "command_fixture.h"
#include "model/model_services.h"
#include "model/undo.h"
#include "modelling/line_commands.h"
#include "modelling/modelling_input.h"
#include "modelling/panel_handlers.h"

namespace {

using modelling_test::CommandTest;
using zor::model::model_list;
using zor::model::pending_list;
using namespace zor::modelling;

class LineSelection : public modelling_test::GroupSelectionTest {
 protected:
  static Obj3D* shown_point(double x, double y) {
    Obj3D* e = Obj3D_CreatePoint(x, y, 0);
    Obj3D_Commit(e);
    zor_display_entity(e);
    return e;
  }
  static Obj3D* shown_line(Point3d a, Point3d b) {
    Obj3D* e = Obj3D_CreateLine(&a.x, &b.x);
    Obj3D_Commit(e);
    zor_display_entity(e);
    return e;
  }
  static void edit_length(const char* value) {
    plat::ui::push_dialog({"EDITSTR_BOX", {{1003, plat::ui::FieldValue::Kind::Text, value}}, 1});
  }
};

Point3d end_of(Obj3D* e, int i) { return CurveOf(e)->points[i]; }

TEST_F(LineSelection, SplinesBecomePolylinesInOneStep) {
  Obj3D* spline = zor::model::test::make_spline({{10, 0, 0}, {10, 5.52, 0}, {5.52, 10, 0}, {0, 10, 0}});
  Obj3D_Commit(spline);
  const double a[3] = {0, 0, 0}, b[3] = {5, 0, 0};
  Obj3D* line = Obj3D_CreateLine(a, b);
  Obj3D_Commit(line);
  selection = {spline, line};
  EXPECT_EQ(SplinesToPolylines(), 1);
  EXPECT_EQ(asked_types, kSelSplines);
  auto polys = of_type(model_list(), kTypePolyline);
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_GT(CurveOf(polys[0])->count, 4);
  EXPECT_EQ(of_type(model_list(), kTypeSpline).size(), 1u) << "the spline stays";
  EXPECT_EQ(Undo_Current(), 1);
  // Cancelled: nothing.
  selection.clear();
  EXPECT_EQ(SplinesToPolylines(), 0);
  EXPECT_EQ(Undo_Current(), 1);
}

TEST_F(LineSelection, AxesOfRevolvedSurfaces) {
  Obj3D* ruled = zor::model::test::make_surface(kSurfRuled);
  Obj3D_Commit(ruled);
  selection = {ruled};
  EXPECT_EQ(RevolvedSurfaceAxes(), 1);
  EXPECT_EQ(Undo_Current(), 0) << "no surface of revolution: no undo step";

  Obj3D* revolved = zor::model::test::make_surface(kSurfRevolution);
  Obj3D_Commit(revolved);
  revolved->ext_min[0] = 0, revolved->ext_max[0] = 3, revolved->ext_max[1] = 4;
  SurfaceOf(revolved)->h.revolution.axis_point[0] = 7;
  SurfaceOf(revolved)->h.revolution.axis_dir[2] = 2;
  selection = {ruled, revolved};
  EXPECT_EQ(RevolvedSurfaceAxes(), 1);
  EXPECT_EQ(asked_types, kSelSurfaces | kSelShells);
  auto lines = of_type(model_list(), kTypeLine);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(end_of(lines[0], 0).x, 7);
  EXPECT_DOUBLE_EQ(end_of(lines[0], 1).z, 5) << "as long as the extent's diagonal";
  EXPECT_EQ(Undo_Current(), 1);
}

// Points in a row are taken in order without a question; at a corner
// sharper than the angle tolerance the person picks the next point, and the
// right button ends the chain there.
TEST_F(LineSelection, PolylineThroughAPointSet) {
  Obj3D* p0 = shown_point(20, 20);
  Obj3D* p2 = shown_point(100, 20);
  Obj3D* p1 = shown_point(60, 20);
  Obj3D* corner = shown_point(100, 100);
  Obj3D* far = shown_point(180, 180);
  selection = {p2, corner, p0, far, p1};
  click(20, 20), input(1);    // start point, accepted
  click(100, 100), input(1);  // after the row: the corner
  input(0);                   // the far point is not wanted
  EXPECT_EQ(PolylineThroughPointSet(), 1);
  auto polys = of_type(model_list(), kTypePolyline);
  ASSERT_EQ(polys.size(), 1u);
  const CurveRecord* c = CurveOf(polys[0]);
  ASSERT_EQ(c->count, 4);
  EXPECT_DOUBLE_EQ(c->points[1].x, 60);
  EXPECT_DOUBLE_EQ(c->points[2].x, 100);
  EXPECT_DOUBLE_EQ(c->points[3].y, 100);
  EXPECT_EQ(asked_types, kSelPoints);
  EXPECT_TRUE(of_type(pending_list(), kTypeChain).empty());

  // Fewer than two points: error 504.
  zor::model::clear_errors();
  selection = {p0};
  EXPECT_EQ(PolylineThroughPointSet(), 0);
  EXPECT_EQ(zor::model::last_error(), 504);
}

// A point on a straight line has no normal there: error 316 and a new
// point; the line's candidate on the far side is offered first.
TEST_F(LineSelection, NormalLineAsksAgainOnTheLine) {
  shown_line({20, 100, 0}, {180, 100, 0});
  click(100, 100), input(1);  // the line, accepted
  click(80, 100);             // a point on it
  edit_length("10");
  click(80, 120);  // another point
  edit_length("10");
  input(1);   // the first candidate
  input(-1);  // the repeated run ends at the pick
  zor::model::clear_errors();
  EXPECT_EQ(M3D_Lines(3), 0);
  EXPECT_EQ(zor::model::last_error(), 316);
  auto lines = of_type(model_list(), kTypeLine);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_DOUBLE_EQ(end_of(lines[1], 0).y, 120);
  EXPECT_DOUBLE_EQ(end_of(lines[1], 1).y, 110);
  EXPECT_DOUBLE_EQ(end_of(lines[1], 1).x, 80);
  EXPECT_DOUBLE_EQ(zor::modelling::line_settings().normal_length, 10);
  EXPECT_TRUE(of_type(pending_list(), kTypePoint).empty()) << "the marker is freed";
}

TEST_F(LineSelection, TangentLineAlongTheCurve) {
  shown_line({20, 100, 0}, {180, 100, 0});
  click(100, 100), input(1);
  click(50, 150);
  edit_length("30");
  input(0), input(1);  // the second candidate
  EXPECT_EQ(LineAlongTangent(), 1);
  auto lines = of_type(model_list(), kTypeLine);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_DOUBLE_EQ(end_of(lines[1], 0).x, 50);
  EXPECT_DOUBLE_EQ(end_of(lines[1], 1).x, 20);
  EXPECT_DOUBLE_EQ(end_of(lines[1], 1).y, 150);
}

}  // namespace
