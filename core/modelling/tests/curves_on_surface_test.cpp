// The curve utilities on surfaces driven through the UI driver: curves
// from expressions, planar curves wrapped onto a trimmed sheet, the offsets
// along a surface and in the work plane, and the smoothing of polylines
// the offsets start from.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "command_fixture.h"
#include "base/entry_table.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/undo.h"
#include "model/views.h"
#include "modelling/curve_develop.h"
#include "modelling/curve_wrap.h"
#include "modelling/expression_curve.h"
#include "modelling/modelling_input.h"
#include "modelling/offset_curves.h"
#include "modelling/panel_handlers.h"
#include "modelling/surface_isolines.h"
#include "../../model/tests/eval_fixture.h"
#include "../../model/tests/projection_fixture.h"

namespace {

using namespace zor::model;
using namespace zor::modelling;
using zor::model::model_list;

Point3d end_point(Obj3D* e, bool last) {
  const CurveRecord* c = CurveOf(e);
  return c->points[last ? c->count - 1 : 0];
}

double distance_xy(Point3d a, double x, double y) { return std::hypot(a.x - x, a.y - y); }

class CurvesOnSurface : public modelling_test::GroupSelectionTest {
 protected:
  void SetUp() override {
    GroupSelectionTest::SetUp();
    saved_settings_ = expression_curve_settings();
  }
  void TearDown() override {
    set_esc_probe(nullptr);
    expression_curve_settings() = saved_settings_;
    SetWorkView(0);
    GroupSelectionTest::TearDown();
  }
  static void edit(const char* value) {
    plat::ui::push_dialog({"EDITSTR_BOX", {{1003, plat::ui::FieldValue::Kind::Text, value}}, 1});
  }
  static void function_dialog(const char* first, const char* last, const char* step) {
    using plat::ui::FieldValue;
    plat::ui::push_dialog({"FUNCTPARAMDLG",
                           {{3078, FieldValue::Kind::Text, first},
                            {3079, FieldValue::Kind::Text, last},
                            {3080, FieldValue::Kind::Text, step}},
                           1});
  }
  static void cancel_function_dialog() { plat::ui::push_dialog({"FUNCTPARAMDLG", {}, 2}); }
  // The flat sheet z = 0 over [0, 100]^2 (u, v over [0, 10] along x, y),
  // trimmed to its square with the hole [40, 60]^2, committed and shown.
  static Obj3D* sheet_with_hole() {
    Obj3D* e = test::make_flat_sheet(10, 10, 100, 100);
    test::add_loop(e, test::uv_square(0, 10, true));
    test::add_loop(e, test::uv_square(4, 6, false));
    BuildSurfaceIsoLines(e);
    Obj3D_UpdateExtent(e);
    return shown(e);
  }
  static Obj3D* curve_from(const std::vector<Point3d>& points) { return shown(Obj3D_PolylineFromPoints(&points[0].x, static_cast<int>(points.size()))); }
  static std::vector<Obj3D*> results(uint32_t type) { return of_type(model_list(), type); }

 private:
  ExpressionCurveSettings saved_settings_;
};

// 7.122: the points of the settings, table of cases.
TEST_F(CurvesOnSurface, ExpressionPointsFollowTheRange) {
  const struct {
    double first, last, step;
    size_t count;
    double last_t;
  } cases[] = {
      {0, 1, 0.1, 11, 1},     // the example: the rounding of the sum keeps the last point
      {1, 0, -0.1, 11, 0},    // downwards, the last value included
      {0.5, 0.5, 0.1, 1, 0.5},  // one point only
      {0, 1, 0.3, 4, 0.9},
  };
  for (const auto& c : cases) {
    ExpressionCurveSettings s;
    s.first = c.first, s.last = c.last, s.step = c.step;
    const std::vector<Point3d> p = expression_curve_points(s);
    ASSERT_EQ(p.size(), c.count) << c.first << " " << c.step;
    const double t = p.back().x;
    EXPECT_NEAR(t, c.last_t, 1e-12);
    EXPECT_NEAR(p.back().y, t * t * t * t - t * t * t + t * t - t, 1e-12);
    EXPECT_EQ(p.back().z, 0);
  }
  ExpressionCurveSettings bad;
  std::snprintf(bad.y, sizeof bad.y, "t+unknown");
  EXPECT_TRUE(expression_curve_points(bad).empty()) << "a word the calculator refuses stops at once";
  std::snprintf(bad.y, sizeof bad.y, "t");
  std::snprintf(bad.z, sizeof bad.z, "5");
  EXPECT_EQ(expression_curve_points(bad).back().z, 5) << "an expression without t is a constant";
}

// 7.122 through the command: the default curve in an undo step; one point
// makes none; a step of 0 (713) and one away from the last value (104)
// keep the dialog open; Cancel ends with 0; the values stay for the next run.
TEST_F(CurvesOnSurface, ExpressionCurveCommandRepeatsUntilCancel) {
  function_dialog("0", "1", "0.1");
  function_dialog("0.5", "0.5", "0.1");
  function_dialog("0", "1", "0");
  cancel_function_dialog();
  EXPECT_EQ(ExpressionCurve(), 0);
  ASSERT_EQ(results(kTypeSpline).size(), 1u);
  EXPECT_EQ(Undo_Current(), 1);
  EXPECT_TRUE(plat::ui::was_shown("713"));
  Obj3D* curve = results(kTypeSpline)[0];
  EXPECT_NEAR(end_point(curve, true).x, 1, 1e-9);
  EXPECT_NEAR(end_point(curve, false).y, 0, 1e-9);
  double p[3];
  curve_eval(CurveOf(curve), 0.5 * (CurveOf(curve)->count - 1) / 3, p);
  EXPECT_NEAR(p[1], p[0] * p[0] * p[0] * p[0] - p[0] * p[0] * p[0] + p[0] * p[0] - p[0], 0.05);

  plat::ui::reset();
  function_dialog("0", "1", "-0.1");
  cancel_function_dialog();
  EXPECT_EQ(ExpressionCurve(), 0);
  EXPECT_TRUE(plat::ui::was_shown("104"));
  EXPECT_EQ(expression_curve_settings().first, 0.5) << "the last values confirmed are offered again";
}

// The curves panels reach the four commands by their registered names.
TEST_F(CurvesOnSurface, PanelsReachTheCommands) {
  for (const char* name : {"WrapCurvesOnSurface", "DevelopCurve", "OffsetCurves", "ExpressionCurve"})
    EXPECT_TRUE(zor::shell::find_entry(name)) << name;
  cancel_function_dialog();
  EXPECT_EQ(M3D_Curves(13), 0);
  input(-1);
  EXPECT_EQ(M3D_Curves(8), 0) << "Esc at the surface pick ends the offsets";
}

// 7.102: a line across the sheet's hole gives two stretches, each in an
// undo step of its own, smoothed at the usual tolerance; base and target
// coincide, so the drawing stays where it is.
TEST_F(CurvesOnSurface, WrapGivesAStretchOnEachSideOfTheHole) {
  sheet_with_hole();
  selection = {curve_from({{20, 50, 0}, {80, 50, 0}})};
  click(100, 30), input(1);  // the sheet's edge x = 100
  click(20, 50), click(20, 50);
  EXPECT_EQ(WrapCurvesOnSurface(), 1);
  const auto made = results(kTypeSpline);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(Undo_Current(), 2);
  EXPECT_LT(distance_xy(end_point(made[0], false), 20, 50), 0.05);
  // The walk steps by about 5.5 along the line (its chord-height step on
  // a flat sheet): the stretches end and start within a step of the hole.
  EXPECT_NEAR(end_point(made[0], true).x, 37.25, 2.75);
  EXPECT_NEAR(end_point(made[1], false).x, 62.75, 2.75);
  EXPECT_LT(distance_xy(end_point(made[1], true), 80, 50), 0.05);
  EXPECT_EQ(asked_types, kSelLines | kSelSplines);
  EXPECT_EQ(results(kTypePolyline).size(), 1u) << "the selected line is not changed";
}

// 7.102: Esc once the first stretch is committed ends the command with 0;
// that stretch stays in the model.
TEST_F(CurvesOnSurface, EscAfterTheFirstStretchKeepsIt) {
  sheet_with_hole();
  selection = {curve_from({{20, 50, 0}, {80, 50, 0}})};
  click(100, 30), input(1);
  click(20, 50), click(20, 50);
  set_esc_probe([] { return Undo_Current() >= 1 ? 1 : 0; });
  EXPECT_EQ(WrapCurvesOnSurface(), 0);
  set_esc_probe(nullptr);
  ASSERT_EQ(results(kTypeSpline).size(), 1u);
  EXPECT_LT(end_point(results(kTypeSpline)[0], true).x, 40);
  EXPECT_EQ(Undo_Current(), 1);
}

// 7.102: below a tolerance of 0.0001 the stretch is the polyline of the
// mapped points; a point chain is wrapped through its points in space.
TEST_F(CurvesOnSurface, WrapAtAFineToleranceKeepsThePolyline) {
  set_global_tolerance(5e-5);
  sheet_with_hole();
  Obj3D* chain = Obj3D_CreateChain();
  for (double x : {20.0, 21.0, 23.0}) Obj3D_ChainAddPoint(chain, x, 30 + x / 10, 0);
  selection = {shown(chain)};
  click(100, 30), input(1);
  click(20, 30), click(25, 35);
  EXPECT_EQ(WrapCurvesOnSurface(), 1);
  const auto made = results(kTypePolyline);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_LT(distance_xy(end_point(made[0], false), 25, 37), 1e-3);
  EXPECT_LT(distance_xy(end_point(made[0], true), 28, 37.3), 1e-3);
  EXPECT_EQ(Undo_Current(), 1);
}

// The foot probe: the foot of a point given on a picked sheet, committed
// in an undo step of its own.
TEST_F(CurvesOnSurface, FootProbeCommitsTheFoot) {
  Obj3D* sheet = test::make_flat_sheet(2, 2, 100, 100, 5);
  BuildSurfaceIsoLines(sheet);
  Obj3D_UpdateExtent(sheet);
  shown(sheet);
  click(100, 30), input(1), click(40, 70);
  EXPECT_EQ(ProbeFootPoint(), 1);
  const auto feet = results(kTypePoint);
  ASSERT_EQ(feet.size(), 1u);
  const Point3d p = PointOf(feet[0])->point;
  EXPECT_NEAR(p.x, 40, 1e-3);  // the projection's precision
  EXPECT_NEAR(p.y, 70, 1e-3);
  EXPECT_NEAR(p.z, 5, 1e-9);
  EXPECT_EQ(Undo_Current(), 1);
  input(-1);
  EXPECT_EQ(ProbeFootPoint(), 0);
}

// 7.123: the right button at the surface pick offsets in the work plane,
// Esc ends; the planar offset of a line is parallel at d, and -d lies on
// the other side; each curve is an undo step of its own.
TEST_F(CurvesOnSurface, OffsetInTheWorkPlaneByTheRightButton) {
  selection = {curve_from({{10, 10, 0}, {90, 10, 0}})};
  input(0), edit("5"), input(1);
  EXPECT_EQ(OffsetCurves(), 1);
  input(0), edit("-5"), input(1);
  EXPECT_EQ(OffsetCurves(), 1);
  input(-1);
  EXPECT_EQ(OffsetCurves(), 0);
  const auto made = results(kTypePolyline);
  ASSERT_EQ(made.size(), 3u);
  for (int k : {1, 2}) {
    const CurveRecord* c = CurveOf(made[k]);
    const double y = k == 1 ? 15 : 5;
    for (int i = 0; i < c->count; ++i) EXPECT_NEAR(c->points[i].y, y, 1e-9);
    EXPECT_NEAR(c->points[0].x, 10, 1e-9);
    EXPECT_NEAR(c->points[c->count - 1].x, 90, 1e-9);
  }
  EXPECT_EQ(Undo_Current(), 2);
}

// 7.221: a 90 degree turn away from the offset side gives the corner point
// at d sqrt 2 from the joint; the work views XZ and YZ offset about the y
// and x axes.
TEST_F(CurvesOnSurface, PlanarOffsetKeepsASharpCorner) {
  Obj3D* polyline = curve_from({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  Obj3D* spline = Obj3D_PolylineToSpline(polyline);
  const double z[3] = {0, 0, 1};
  input(0), input(1);  // the second side: -y at the start, the turn goes to +y
  Obj3D* off = PlanarOffsetCurve(spline, 2, z);
  ASSERT_TRUE(off);
  const CurveRecord* c = CurveOf(off);
  int corners = 0;
  for (int i = 0; i < c->count; ++i)
    if (distance_xy(c->points[i], 12, -2) < 1e-3) ++corners;
  EXPECT_EQ(corners, 1);
  EXPECT_LT(distance_xy(c->points[0], 0, -2), 1e-9);
  EXPECT_LT(distance_xy(c->points[c->count - 1], 12, 10), 1e-9);

  const struct {
    int view;
    Point3d start;
  } views[] = {{1, {0, 0, 3}}, {2, {0, 3, 0}}};
  for (const auto& v : views) {
    SetWorkView(v.view);
    Obj3D* line = Obj3D_PolylineFromPoints(std::vector<double>{0, 0, 0, 10, 10, 10}.data(), 2);
    selection = {shown(line)};
    input(0), edit("3"), input(1);
    EXPECT_EQ(OffsetCurves(), 1);
    const CurveRecord* r = CurveOf(results(kTypePolyline).back());
    // The axis x the tangent, taken on the first side.
    const Point3d T{1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)};
    const Point3d axis = v.view == 1 ? Point3d{0, 1, 0} : Point3d{1, 0, 0};
    const Point3d O{axis.y * T.z - axis.z * T.y, axis.z * T.x - axis.x * T.z, axis.x * T.y - axis.y * T.x};
    const double l = std::hypot(O.x, O.y, O.z);
    EXPECT_NEAR(r->points[0].x, 3 * O.x / l, 1e-9) << v.view;
    EXPECT_NEAR(r->points[0].y, 3 * O.y / l, 1e-9) << v.view;
    EXPECT_NEAR(r->points[0].z, 3 * O.z / l, 1e-9) << v.view;
  }
}

// 7.220 on the plane z = 0: every offset point lies the walking distance
// from the line; a distance of 0 walks the tolerance; each curve its own
// undo step; the polyline with a right-angle joint gets a fan there.
TEST_F(CurvesOnSurface, OffsetAlongTheSurfaceWalksTheDistance) {
  Obj3D* sheet = test::make_flat_sheet(10, 10, 100, 100);
  BuildSurfaceIsoLines(sheet);
  Obj3D_UpdateExtent(sheet);
  shown(sheet);
  const struct {
    const char* d;
    double walked;
  } cases[] = {{"4", 4}, {"0", 0.05}};
  for (const auto& c : cases) {
    selection = {curve_from({{20, 20, 0}, {70, 20, 0}})};
    click(100, 30), input(1), edit(c.d), input(1);  // the side +y
    EXPECT_EQ(OffsetCurves(), 1) << c.d;
    const CurveRecord* r = CurveOf(results(kTypePolyline).back());
    ASSERT_GT(r->count, 1);
    for (int i = 0; i < r->count; ++i) {
      EXPECT_NEAR(r->points[i].y, 20 + c.walked, 0.05) << c.d;
      EXPECT_NEAR(r->points[i].z, 0, 1e-9);
    }
    EXPECT_NEAR(r->points[r->count - 1].x, 70, 1e-3) << "the last sample at the curve's end";
  }
  EXPECT_EQ(Undo_Current(), 2);

  selection = {curve_from({{20, 50, 0}, {50, 50, 0}, {50, 80, 0}})};
  click(100, 30), input(1), edit("5"), input(0), input(1);  // the side of -W: outside the turn
  EXPECT_EQ(OffsetCurves(), 1);
  const CurveRecord* r = CurveOf(results(kTypePolyline).back());
  int fan = 0;
  for (int i = 0; i < r->count; ++i) {
    const double d = distance_xy(r->points[i], 50, 50);
    if (r->points[i].x > 50.01 && r->points[i].y < 49.99) {
      ++fan;
      EXPECT_NEAR(d, 5, 0.05) << "fan points lie on the circle about the joint";
    }
  }
  EXPECT_GE(fan, 3);
}

// SmoothPolylineToSpline: a vertex turning by 0.95 rad or more starts a new
// piece (the joint keeps its corner), gentler ones are smoothed over; a
// two-point polyline is the straight spline.
TEST_F(CurvesOnSurface, SmoothSplineBreaksAtSharpVertices) {
  const struct {
    std::vector<Point3d> points;
    int spans;
  } cases[] = {
      {{{0, 0, 0}, {10, 0, 0}}, 1},
      {{{0, 0, 0}, {10, 0, 0}, {20, 5, 0}, {30, 12, 0}}, 3},
      {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 2},
  };
  for (const auto& c : cases) {
    Obj3D* spline = SmoothPolylineToSpline(curve_from(c.points));
    ASSERT_TRUE(spline);
    const CurveRecord* r = CurveOf(spline);
    ASSERT_EQ((r->count - 1) / 3, c.spans);
    for (size_t k = 0; k < c.points.size(); ++k) EXPECT_LT(distance_xy(r->points[3 * k], c.points[k].x, c.points[k].y), 1e-9);
  }
  Obj3D* corner = SmoothPolylineToSpline(curve_from({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
  const CurveRecord* r = CurveOf(corner);
  EXPECT_NEAR(r->points[2].y, 0, 1e-9) << "the first piece ends along its own edge";
  EXPECT_NEAR(r->points[4].x, 10, 1e-9) << "the second starts along its own edge";
  Obj3D* smooth = SmoothPolylineToSpline(curve_from({{0, 0, 0}, {10, 0, 0}, {20, 5, 0}, {30, 12, 0}}));
  const CurveRecord* q = CurveOf(smooth);
  const Point3d in{q->points[3].x - q->points[2].x, q->points[3].y - q->points[2].y, 0};
  const Point3d out{q->points[4].x - q->points[3].x, q->points[4].y - q->points[3].y, 0};
  EXPECT_NEAR(in.x * out.y - in.y * out.x, 0, 1e-9) << "a gentle vertex keeps one tangent";
}

}  // namespace
