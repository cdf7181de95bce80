// The surfaces panel's operations driven through the UI driver: offset
// copies and the side their step keeps, the re-sampling of wireframes and
// the surface through a curve net.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "command_fixture.h"
#include "base/entry_table.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/undo.h"
#include "modelling/curve_net_surface.h"
#include "modelling/panel_handlers.h"
#include "modelling/swept_surface.h"
#include "modelling/surface_isolines.h"
#include "../../model/tests/eval_fixture.h"
#include "../../model/tests/projection_fixture.h"

namespace {

using zor::model::model_list;
using namespace zor::model;

class SurfacesPanel : public modelling_test::GroupSelectionTest {
 protected:
  void TearDown() override {
    set_esc_probe(nullptr);
    GroupSelectionTest::TearDown();
  }
  static void edit(const char* value) {
    if (value)
      plat::ui::push_dialog({"EDITSTR_BOX", {{1003, plat::ui::FieldValue::Kind::Text, value}}, 1});
    else
      plat::ui::push_dialog({"EDITSTR_BOX", {}, 1});
  }
  // A flat sheet over [0, 50] x [0, 100] at z 3, committed and shown.
  static Obj3D* sheet() {
    Obj3D* e = zor::model::test::make_flat_sheet(1, 2, 50, 100, 3);
    BuildSurfaceIsoLines(e);
    Obj3D_UpdateExtent(e);
    return shown(e);
  }
  static std::vector<double> offsets() {
    std::vector<double> out;
    for (Obj3D* e : of_type(model_list(), kTypeSurface)) out.push_back(SurfaceOf(e)->offset);
    return out;
  }
  // A committed, shown straight line.
  static Obj3D* line(double x0, double y0, double x1, double y1) {
    const double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
    return shown(Obj3D_CreateLine(a, b));
  }
};

TEST_F(SurfacesPanel, OffsetStepKeepsTheSideChosen) {
  sheet();
  // The second side with the step 10, two copies; the next pick ends.
  click(50, 60), input(0), input(1), edit("10"), edit("2"), input(-1);
  EXPECT_EQ(M3D_Srfs(10), 0);
  // Again on the first side: the stored step is now -10.
  click(50, 60), input(1), edit(nullptr), edit("2"), input(-1);
  EXPECT_EQ(M3D_Srfs(10), 0);
  std::vector<double> got = offsets();
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<double>{-20, -20, -10, -10, 0}));
  // One undo step per run.
  EXPECT_EQ(Undo_Current(), 2);
}

TEST_F(SurfacesPanel, ResamplingLeavesSurfacesWithTheSettingsUntouched) {
  param_set_int("Sys/Main/NU_Lines", 3);
  param_set_int("Sys/Main/NV_Lines", 5);
  param_set_int("Sys/Main/NU_Points", 32);
  param_set_int("Sys/Main/NV_Points", 32);
  Obj3D* e = sheet();
  const Point3d* before = SurfaceOf(e)->display;
  selection = {e};
  // Esc is not pressed while the wireframes are made.
  set_esc_probe([] { return 0; });
  // One run of the operation (the panel's handler would repeat it while
  // the selection goes on).
  auto resample = zor::shell::entry<int()>("ResampleWireframes");
  ASSERT_NE(resample, nullptr);
  plat::ui::push_dialog({"SETUV", {}, 2});
  EXPECT_EQ(resample(), 1);
  EXPECT_EQ(SurfaceOf(e)->display, before);
  // Fewer points along the v-lines: the wireframe is made again.
  plat::ui::push_dialog({"SETUV", {{3004, plat::ui::FieldValue::Kind::Text, "8"}}, 2});
  EXPECT_EQ(resample(), 1);
  EXPECT_EQ(SurfaceOf(e)->pts_per_uline, 8);
  // A cancelled selection ends the operation.
  selection.clear();
  plat::ui::push_dialog({"SETUV", {}, 2});
  EXPECT_EQ(M3D_Srfs(13), 0);
}

TEST_F(SurfacesPanel, CurveNetThroughThreeLinesAndTwoAcross) {
  for (int y : {40, 80, 120}) line(20, y, 180, y);
  line(40, 20, 40, 140);
  line(160, 20, 160, 140);
  for (int y : {40, 80, 120}) click(100, y), input(1);
  input(0), input(1);
  click(40, 100), input(1), click(160, 100), input(1);
  input(0), input(1);
  input(-1);
  EXPECT_EQ(M3D_Srfs(4), 0);
  const auto surfaces = of_type(model_list(), kTypeSurface);
  ASSERT_EQ(surfaces.size(), 1u);
  const SurfaceData* s = SurfaceOf(surfaces[0]);
  EXPECT_EQ(s->kind, kSurfPatchGrid);
  EXPECT_EQ(s->u_range, 1.0);
  EXPECT_EQ(s->v_range, 2.0);
  // The net's corners and the middle line's crossings lie on the surface.
  const struct {
    double u, v, x, y;
  } at[] = {{0, 0, 40, 40}, {1, 0, 160, 40}, {0, 1, 40, 80}, {1, 1, 160, 80}, {1, 2, 160, 120}, {0.5, 1, 100, 80}};
  for (const auto& a : at) {
    double p[3];
    GeomQuery(s, a.u, a.v, p, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NEAR(p[0], a.x, 1e-6) << a.u << " " << a.v;
    EXPECT_NEAR(p[1], a.y, 1e-6) << a.u << " " << a.v;
  }
}

TEST_F(SurfacesPanel, CurveNetFamiliesTooSmallOrTooLarge) {
  for (int y : {40, 80}) line(20, y, 180, y);
  line(100, 20, 100, 140);
  // Two curves in the first family: 503.
  click(60, 40), input(1), click(60, 80), input(1), input(0), input(1);
  clear_errors();
  EXPECT_EQ(CurveNetSurfaceCommand(), 0);
  EXPECT_EQ(last_error(), 503);
  // The first curve picked again after two others closes the family (3
  // curves, the first repeated); one curve across: 503.
  line(20, 120, 180, 120);
  click(60, 40), input(1), click(60, 80), input(1), click(60, 120), input(1), click(60, 40);
  click(100, 100), input(1), input(0), input(1);
  clear_errors();
  EXPECT_EQ(CurveNetSurfaceCommand(), 0);
  EXPECT_EQ(last_error(), 503);
}

TEST_F(SurfacesPanel, CurveNetOfFortyByFortyOneCrossingsIsRefused) {
  for (int i = 0; i < 40; ++i) line(20, 10 + 4 * i, 180, 10 + 4 * i);
  for (int i = 0; i < 40; ++i) click(100, 10 + 4 * i), input(1);
  input(0), input(1);
  // The second family laid across: 41 curves.
  input(0), input(1);
  plat::ui::push_dialog({"EDITSTR_BOX", {{1003, plat::ui::FieldValue::Kind::Text, "41"}}, 1});
  clear_errors();
  EXPECT_EQ(CurveNetSurfaceCommand(), 0);
  EXPECT_EQ(last_error(), 310);
}

}  // namespace

namespace {

using namespace zor::model;

class SweptSurface : public modelling_test::CommandTest {};

SurfaceData sweep_record(int mode) {
  SurfaceData s{};
  s.kind = kSurfSweep;
  s.h.sweep.mode = mode;
  return s;
}

void free_frames(SurfaceData& s) {
  for (int i = 2; i < 5; ++i) free_curve_record(s.h.sweep.curves[i]);
}

TEST_F(SweptSurface, AGuideAlongZTakesTheYAxisAsReference) {
  for (int mode : {1, 2}) {
    SurfaceData s = sweep_record(mode);
    Obj3D* guide = zor::model::test::make_spline(zor::model::test::straight_points({0, 0, 0}, {0, 0, 9}, 2));
    double a1[3], a2[3], a3[3];
    ASSERT_EQ(BuildSweepFrames(&s, guide, a1, a2, a3), 1);
    // (0, 0, 1) x T vanishes: (0, 1, 0) x T gives the first axis.
    EXPECT_LT(zor::model::test::dist(a1, Point3d{1, 0, 0}), 1e-12);
    EXPECT_LT(zor::model::test::dist(a2, Point3d{0, 1, 0}), 1e-12);
    EXPECT_LT(zor::model::test::dist(a3, Point3d{0, 0, 1}), 1e-12);
    // Five frames (every half span) in each row spline.
    EXPECT_EQ(s.h.sweep.curves[2]->count, 13);
    free_frames(s);
  }
}

TEST_F(SweptSurface, AClosedGuideEndsOnItsStartFrame) {
  // A closed loop of four spans round the origin, tilted out of the plane.
  SurfaceData s = sweep_record(2);
  Obj3D* guide = zor::model::test::make_spline({{10, 0, 0},
                                                {10, 5, 1},
                                                {5, 10, 1},
                                                {0, 10, 0},
                                                {-5, 10, -1},
                                                {-10, 5, -1},
                                                {-10, 0, 0},
                                                {-10, -5, 1},
                                                {-5, -10, 1},
                                                {0, -10, 0},
                                                {5, -10, -1},
                                                {10, -5, -1},
                                                {10, 0, 0}});
  double a1[3], a2[3], a3[3];
  ASSERT_EQ(BuildSweepFrames(&s, guide, a1, a2, a3), 1);
  for (int i = 2; i < 5; ++i) {
    const CurveRecord* r = s.h.sweep.curves[i];
    EXPECT_EQ(zor::model::test::dist(r->points[r->count - 1], r->points[0]), 0.0) << i;
  }
  free_frames(s);
}

TEST_F(SweptSurface, AProfileMovedAlongAStraightGuide) {
  const double g0[3] = {20, 20, 0}, g1[3] = {180, 20, 0}, p0[3] = {20, 40, 0}, p1[3] = {20, 140, 0};
  shown(Obj3D_CreateLine(g0, g1));
  shown(Obj3D_CreateLine(p0, p1));
  click(100, 20), input(1);  // the guide, its direction kept
  click(20, 90), input(1);   // the profile
  plat::ui::push_dialog({"GET_ALT4", {}, 1});
  input(-1);  // the next guide pick ends
  EXPECT_EQ(M3D_Srfs(6), 0);
  const auto surfaces = of_type(model_list(), kTypeSurface);
  ASSERT_EQ(surfaces.size(), 1u);
  const SurfaceData* s = SurfaceOf(surfaces[0]);
  EXPECT_EQ(s->kind, kSurfSweep);
  EXPECT_EQ(s->h.sweep.mode, 1);
  for (double u : {0.0, 0.5, 1.0})
    for (double v : {0.0, 0.25, 1.0}) {
      double p[3];
      GeomQuery(s, u, v, p, nullptr, nullptr, nullptr, nullptr, nullptr);
      EXPECT_NEAR(p[0], 20 + 160 * v, 1e-9);
      EXPECT_NEAR(p[1], 40 + 100 * u, 1e-9);
      EXPECT_NEAR(p[2], 0, 1e-9);
    }
}

}  // namespace
