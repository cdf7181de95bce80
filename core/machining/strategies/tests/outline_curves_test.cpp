#include "strategies/outline_curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mesh/machining_state.h"
#include "mesh_test_support.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "platform/ui_driver.h"
#include "utils/param_store.h"

namespace zor::mesh {
namespace {

using plat::ui::DialogAnswer;
using plat::ui::FieldValue;

Obj3D* g_surface = nullptr;

// The person picks the one surface of the test.
int PickSurface(int, int, int, EntListNode** group) {
  EntList_Prepend(group, g_surface);
  return 1;
}

std::vector<Obj3D*> Polylines() {
  std::vector<Obj3D*> out;
  for (Obj3D* e = model::model_list().head; e; e = e->next)
    if (e->type == kTypePolyline) out.push_back(e);
  return out;
}

// Plan distance of (x, y) from the unit square [0, 1]^2.
double SquareDistance(double x, double y) {
  const double dx = std::max({-x, 0.0, x - 1.0}), dy = std::max({-y, 0.0, y - 1.0});
  return std::hypot(dx, dy);
}

class OutlineCurvesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMeshMachining();
    plat::ui::reset();
    model::reset_services_store();
    saved_ = model::set_person_entries(model::PersonEntries{nullptr, nullptr, nullptr, PickSurface});
    tolerance_ = model::global_tolerance();
  }
  void TearDown() override {
    for (Obj3D* e : Polylines()) Obj3D_Delete(e);
    if (g_surface) Obj3D_Delete(g_surface);
    g_surface = nullptr;
    model::set_person_entries(saved_);
    model::set_global_tolerance(tolerance_);
    ResetMeshMachining();
    plat::ui::reset();
  }
  static void Answer(const char* drad, const char* accur, const char* height, int base) {
    static const int kBase[4] = {3376, 3373, 3374, 3375};
    plat::ui::push_dialog(DialogAnswer{"OBRIS",
                                       {{3371, FieldValue::Kind::Text, drad, 0},
                                        {3372, FieldValue::Kind::Text, accur, 0},
                                        {3377, FieldValue::Kind::Text, height, 0},
                                        {kBase[base], FieldValue::Kind::Check, "", 1}},
                                       1});
  }

 private:
  model::PersonEntries saved_;
  double tolerance_ = 0.0;
};

// The plate [0, 1]^2 at z 0: the outline lies the radius (the builder's
// own allowance added) off its edges within the accuracy, at the height
// asked; a radius below half the accuracy is a cutter of the accuracy's
// diameter; the core's tolerance is the accuracy afterwards.
TEST_F(OutlineCurvesTest, PlateOutlinedAtTheRadius) {
  struct Case {
    const char *drad, *accur, *height;
    int base;
    double r, a, z;
  };
  for (const Case c : {Case{"0.5", "0.02", "0", 0, 0.5 + 0.01 / 2, 0.02, 0.0},
                       Case{"0.25", "0.05", "1.5", 3, 0.25 + 0.025 / 2, 0.05, 1.5},
                       Case{"0.001", "0.1", "0", 0, 0.05 + 0.05 / 2, 0.1, 0.0}}) {
    SCOPED_TRACE(c.drad);
    g_surface = test::MakeUnitPlane();
    Obj3D_UpdateExtent(g_surface);
    Answer(c.drad, c.accur, c.height, c.base);
    EXPECT_EQ(OutlineCurves(), 0);
    const std::vector<Obj3D*> lines = Polylines();
    ASSERT_EQ(lines.size(), 1u);
    const CurveRecord* curve = CurveOf(lines[0]);
    ASSERT_GE(curve->count, 5);
    for (int i = 0; i < curve->count; ++i) {
      EXPECT_NEAR(SquareDistance(curve->points[i].x, curve->points[i].y), c.r, c.a) << i;
      EXPECT_EQ(curve->points[i].z, c.z);
    }
    EXPECT_EQ(model::global_tolerance(), c.a);
    EXPECT_EQ(MeshMachining().Model.MeshCount, 0);
    for (Obj3D* e : lines) Obj3D_Delete(e);
    Obj3D_Delete(g_surface);
    g_surface = nullptr;
  }
}

// Height base 1 with height 0 puts the outline at the highest point of the
// picked surface (the unit plate tilted up to 2 along y).
TEST_F(OutlineCurvesTest, TopOfTheModel) {
  g_surface = test::MakeUnitPlane();
  CurveRecord* far = SurfaceOf(g_surface)->h.ruled.second;
  for (int i = 0; i < far->count; ++i) far->points[i].z = 2.0;
  Obj3D_UpdateExtent(g_surface);
  Answer("0.5", "0.05", "0", 1);
  OutlineCurves();
  const std::vector<Obj3D*> lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(CurveOf(lines[0])->points[0].z, 2.0, 1e-9);
}

// A cancelled dialog adds nothing and leaves the tolerance.
TEST_F(OutlineCurvesTest, CancelledDialogAddsNothing) {
  g_surface = test::MakeUnitPlane();
  Obj3D_UpdateExtent(g_surface);
  const double before = model::global_tolerance();
  plat::ui::push_dialog(DialogAnswer{"OBRIS", {{3372, FieldValue::Kind::Text, "0.3", 0}}, 2});
  EXPECT_EQ(OutlineCurves(), 0);
  EXPECT_TRUE(Polylines().empty());
  EXPECT_EQ(model::global_tolerance(), before);
}

// The dialog shows its defaults while nothing is stored, refuses an
// accuracy below 0 (the field is set to the limit and the dialog stays
// open) and stores all four keys.
TEST_F(OutlineCurvesTest, DialogStoresItsTable) {
  g_surface = test::MakeUnitPlane();
  Obj3D_UpdateExtent(g_surface);
  plat::ui::push_dialog(DialogAnswer{"OBRIS", {{3372, FieldValue::Kind::Text, "-1", 0}}, 1});
  Answer("2", "0.5", "-3", 2);
  OutlineCurves();
  double drad = 0, accur = 0, height = 0;
  int base = -1;
  ZPRM_Get("Sys/Curves/Obris/Drad", ZPRM_DOUBLE, &drad);
  ZPRM_Get("Sys/Curves/Obris/Accur", ZPRM_DOUBLE, &accur);
  ZPRM_Get("Sys/Curves/Obris/Height", ZPRM_DOUBLE, &height);
  ZPRM_Get("Sys/Curves/Obris/HeightBase", ZPRM_INT, &base);
  EXPECT_TRUE(plat::ui::was_shown("Значение меньше допустимого"));
  EXPECT_EQ(drad, 2);
  EXPECT_EQ(accur, 0.5);
  EXPECT_EQ(height, -3);
  EXPECT_EQ(base, 2);
}

}  // namespace
}  // namespace zor::mesh
