#include "strategies/uv_passes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mesh_test_support.h"
#include "plane_surface.h"
#include "strategies/uv_shape_step.h"
#include "model/entity_ops.h"
#include "platform/ui_driver.h"
#include "shown_errors.h"
#include "strategies/surface_choices.h"
#include "toolpath/path_list.h"

namespace zor::strategies {
namespace {

using plat::ui::DialogAnswer;
using plat::ui::FieldValue;

DialogAnswer passes(const char* count) { return {"EDITSTR_BOX", {{1003, FieldValue::Kind::Text, count, 0}}, 1}; }

class UvPasses : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::reset();
    surface_ = mesh::test::MakeUnitPlane();
    toolpath::path_writer_settings().D = 20.0;
    toolpath::path_writer_settings().R = 10.0;
    surface_run_state().scallop = 0.1;
    ASSERT_EQ(ChooseSurfaceUVWindow(surface_, 1), 1);
  }
  void TearDown() override {
    EXPECT_EQ(plat::ui::pending(), 0u);
    Obj3D_Delete(surface_);
    plat::ui::reset();
  }
  Obj3D* surface_ = nullptr;
};

// The unit plate: passes along u are spaced across its side of 1; a count
// of 0 is refused (309), 3 passes give the half of the window less 1e-7.
TEST_F(UvPasses, PassCountIsAskedAndTheWindowComesFirst) {
  plat::ui::push_dialog(passes("0"));
  plat::ui::push_dialog(passes("3"));
  double step = 0.0;
  UVCurve* list = nullptr;
  ASSERT_EQ(PrepareUVPasses(surface_, 0.0, &step, &list, 0), 1);
  EXPECT_EQ(error_numbers_shown(), std::vector<int>{309});
  EXPECT_NEAR(step, 0.5 - 1e-7, 1e-12);
  EXPECT_NEAR(surface_run_state().metric_step, 0.5, 1e-9);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->n, 5);
  const double u[5] = {0, 1, 1, 0, 0}, v[5] = {0, 0, 1, 1, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(list->u[i], u[i]) << i;
    EXPECT_DOUBLE_EQ(list->v[i], v[i]) << i;
  }
  EXPECT_EQ(list->next, nullptr);
  FreeUVCurves(&list);
  EXPECT_EQ(list, nullptr);
}

// A scallop above the cutter radius is told and taken as the radius: the
// step is the diameter, so one pass over the plate; a fixed count asks
// nothing; Esc at the count gives 0 and no list.
TEST_F(UvPasses, ScallopAboveTheRadiusAndCancel) {
  surface_run_state().scallop = 12.0;
  double step = 0.0;
  UVCurve* list = nullptr;
  ASSERT_EQ(PrepareUVPasses(surface_, 1.5707963267948966, &step, &list, 1), 1);
  EXPECT_EQ(error_numbers_shown(), std::vector<int>{601});
  EXPECT_NEAR(step, 1.0, 1e-12);
  FreeUVCurves(&list);
  plat::ui::push_dialog({"EDITSTR_BOX", {}, 2});
  surface_run_state().scallop = 0.1;
  EXPECT_EQ(PrepareUVPasses(surface_, 0.0, &step, &list, 0), 0);
  EXPECT_EQ(list, nullptr);
}

// A cutter with a flat bottom meets a slope with the edge of its bottom:
// on the plane rising 20 over 20 (45 degrees), passes along the contour
// (along v) leave a scallop s sin 45 cos 45 = s / 2 with a flat cutter, so
// a height of 0.05 takes a step of 0.1; a bull-nose of corner radius 1
// leaves the scallop of a ball of that radius, 2 sqrt(2 R h - h^2); each
// aimed at 0.97 of the height asked. Passes
// up the slope see the bottom's edge as an ellipse and step wider; on a
// level plane a flat bottom leaves no scallop while the passes overlap, so
// the step is its diameter.
TEST(ShapeScallopStep, SlopeAndPassDirection) {
  Obj3D* level = test::MakePlane(5.0);
  const double along_v = 1.5707963267948966, h = 0.97 * 0.05, bull = 2 * std::sqrt(2 * 1.0 * h - h * h);
  // Stepping up the slope or down it leaves the same scallops.
  for (const double high : {20.0, 0.0}) {
    Obj3D* slope = test::MakeSlope(20.0 - high, high);
    EXPECT_NEAR(ShapeScallopStep(slope, along_v, 6.0, 0.0, 0.05, 28.3), 2 * h, 0.003) << high;
    EXPECT_NEAR(ShapeScallopStep(slope, along_v, 6.0, 1.0, 0.05, 28.3), bull, 0.02) << high;
    EXPECT_GT(ShapeScallopStep(slope, 0.0, 6.0, 0.0, 0.05, 20.0), 0.5) << high;
    Obj3D_Delete(slope);
  }
  EXPECT_NEAR(ShapeScallopStep(level, along_v, 6.0, 0.0, 0.05, 20.0), 6.0, 1e-6);
  Obj3D_Delete(level);
}

// More passes than the step for the scallop asks are not offered: the
// count stops at 10000 and the person is told why (606).
TEST_F(UvPasses, TooManyPassesAreCappedAndTold) {
  Obj3D* slope = test::MakeSlope(0.0, 20.0);
  ASSERT_EQ(ChooseSurfaceUVWindow(slope, 1), 1);
  toolpath::path_writer_settings().D = 6.0;
  toolpath::path_writer_settings().R = 0.0;
  surface_run_state().scallop = 1e-5;
  double step = 0.0;
  UVCurve* list = nullptr;
  ASSERT_EQ(PrepareUVPasses(slope, 1.5707963267948966, &step, &list, 1), 1);
  EXPECT_EQ(error_numbers_shown(), std::vector<int>{606});
  EXPECT_NEAR(step, 1.0 / 9999 - 1e-7, 1e-12);
  FreeUVCurves(&list);
  Obj3D_Delete(slope);
}

}  // namespace
}  // namespace zor::strategies
