// The fillet driver: the mode's panel open around both picks, the side
// questions, the option word the computation runs with, the radius checks
// and the ends of the command. The picked planes lie far apart, so the
// computation finds no fillet (message 451) and only what the driver does
// is looked at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/entry_table.h"
#include "command_fixture.h"
#include "model/entity_data.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/picking.h"
#include "modelling/fillet_driver.h"
#include "modelling/fillet_state.h"
#include "fillet_answers.h"
#include "trimmed_test_surfaces.h"

extern "C" int FilletCommand(int mode);

namespace {

using namespace zor::modelling;
using fillet_test::plane_entity;

using fillet_test::answers;

class FilletDriverTest : public modelling_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ResetFilletDriver();
    fillet_state() = FilletState{};
    zor::model::clear_errors();
    fillet_test::answer_fillet_driver();
    const double o1[] = {0, 0, 0}, o2[] = {0, 0, 100}, a[] = {10, 0, 0}, b[] = {0, 10, 0};
    floor_ = plane_entity(o1, a, b);
    roof_ = plane_entity(o2, a, b);
    Obj3D_Commit(floor_);
    Obj3D_Commit(roof_);
  }
  // Both planes picked, each side question answered with its first arrow.
  void pick_both() {
    answers().picks = {floor_, roof_};
    input(1);
    input(1);
  }
  Obj3D* floor_ = nullptr;
  Obj3D* roof_ = nullptr;
};

TEST_F(FilletDriverTest, OptionWordByModeAndPanel) {
  struct Case {
    int mode;
    int make_curves, trim_base, extend, trim_ext;
    int options, keep_curves;
  } cases[] = {
      {0, 1, 1, 0, 0, 12, 1}, {0, 1, 1, 1, 1, 10, 1}, {1, 1, 1, 1, 1, 15, 1}, {1, 0, 1, 1, 0, 3, 1},
      {1, 1, 0, 0, 1, 8, 1},  {2, 0, 0, 0, 0, 8, 1},  {3, 0, 0, 0, 0, 0, 0},  {3, 1, 0, 0, 0, 8, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " curves " << k.make_curves << " extend " << k.extend);
    answers().panel.make_curves = k.make_curves, answers().panel.trim_base = k.trim_base;
    answers().panel.extend = k.extend, answers().panel.trim_ext = k.trim_ext;
    fillet_run().computed_options = -1;
    zor::model::clear_errors();
    pick_both();
    EXPECT_EQ(FilletDriver(k.mode), 1);
    EXPECT_EQ(fillet_run().computed_options, k.options);
    EXPECT_EQ(fillet_state().keep_curves, k.keep_curves);
    EXPECT_EQ(zor::model::last_error(), 451);
  }
  EXPECT_EQ(zor::model::error_count(), 1);
}

TEST_F(FilletDriverTest, ValuesReachTheStateAndModesTwoAndZeroGetTheirWordBack) {
  answers().panel.r1 = 3, answers().panel.r2 = 5, answers().panel.d = 0.5;
  pick_both();
  EXPECT_EQ(FilletDriver(2), 1);
  const FilletState& f = fillet_state();
  // R2 goes first, R1 second; the working radius is their mean.
  EXPECT_EQ(f.first_value, 5);
  EXPECT_EQ(f.second_value, 3);
  EXPECT_EQ(f.value_D, 0.5);
  EXPECT_EQ(f.diameter, 10);
  EXPECT_EQ(f.working_radius, 4);
  EXPECT_EQ(f.surface_result, 0);
  EXPECT_EQ(f.options, 8);
  answers().panel.extend = 0;
  pick_both();
  EXPECT_EQ(FilletDriver(0), 1);
  EXPECT_EQ(fillet_run().computed_options, 12);
  EXPECT_EQ(f.options, 8);  // the pick's word again
  EXPECT_EQ(f.working_radius, 2);
  EXPECT_EQ(answers().panels, (std::vector<std::string>{"open RR", "close RR", "open R", "close R"}));
}

TEST_F(FilletDriverTest, TooSmallRadiusShowsFourFiftyAndComputesNothing) {
  struct Case {
    int mode;
    double r, r1, r2;
    int command_result;
  } cases[] = {{1, 0.005, 2, 4, 1}, {0, 0.005, 2, 4, 1}, {2, 2, 0.005, 5, 1}, {3, 2, 5, 0.005, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode);
    answers().panel.r = k.r, answers().panel.r1 = k.r1, answers().panel.r2 = k.r2;
    fillet_run().computed_options = -1;
    zor::model::clear_errors();
    pick_both();
    EXPECT_EQ(FilletCommand(k.mode), k.command_result);
    EXPECT_EQ(zor::model::last_error(), 450);
    EXPECT_EQ(zor::model::error_count(), 1);
    EXPECT_EQ(fillet_run().computed_options, -1);
    EXPECT_GE(fillet_state().working_radius, 0.01);
  }
}

TEST_F(FilletDriverTest, CancelledPickOrSideEndsTheCommandAndClosesThePanel) {
  // Esc at the first pick.
  EXPECT_EQ(FilletDriver(1), -1);
  EXPECT_EQ(answers().panels, (std::vector<std::string>{"open SR", "close SR"}));
  // The side question of the second surface cancelled.
  answers().picks = {floor_, roof_};
  input(1);
  input(-1);
  EXPECT_EQ(FilletDriver(3), -1);
  EXPECT_EQ(fillet_run().computed_options, -1);
  EXPECT_EQ(FilletCommand(0), 0);
}

TEST_F(FilletDriverTest, ShellIsPickedWithoutASideQuestion) {
  Obj3D* shell = Obj3D_CreateShell();
  const double o[] = {0, 0, 50}, a[] = {10, 0, 0}, b[] = {0, 10, 0};
  Obj3D_ShellAddSurface(shell, plane_entity(o, a, b), 1);
  Obj3D_Commit(shell);
  answers().picks = {shell, roof_};
  input(1);  // only the roof's side
  EXPECT_EQ(FilletDriver(0), 1);
  EXPECT_EQ(fillet_run().surface[0], nullptr);
  EXPECT_EQ(fillet_run().surface[1], roof_);
  const FilletSide side = FilletSideList(0);
  ASSERT_EQ(side.count(), 1);
  EXPECT_EQ(side.flags[0] & 1, 1);
  EXPECT_EQ(zor::model::global_tolerance(), 0.05);
}

}  // namespace
