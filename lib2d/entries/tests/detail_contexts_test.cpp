// Two details open in one process, each edited in turn through the 2D
// mode's entries: the settings, engine tolerances, current cutter
// and machining parameters of one never reach the other.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../../model/tests/detail_fixture.h"
#include "base/shell_state.h"
#include "lib2d/context2d.h"
#include "lib2d/engine_tolerance.h"
#include "lib2d/machining/cutter_page.h"
#include "lib2d/machining/machining_params.h"
#include "lib2d/machining/milling_tool.h"
#include "lib2d/machining/operation_dialogs.h"
#include "lib2d/machining/sheet_layout.h"
#include "lib2d/mode2d.h"
#include "model/views.h"

namespace {

// What the test sets in a detail and reads back; the grid and the 2D
// tolerance are not among them (they come from the core on every entry),
// nor the drafting tolerance and the default colours (from the program's
// parameters on every entry).
struct Values {
  double text_height, dim_text_height, cutter, strategy_step, page_cutter, sheet;
  const char* font;
  const char* header;
  int lathe_cutter;
};

void set_values(const Values& v) {
  Settings2D& s = settings2d();
  s.text.height = v.text_height;
  s.dim_text_height = v.dim_text_height;
  s.font_name = v.font;
  s.header_name = v.header;
  zor2d::DetailMillTool2D().diameter = v.cutter;
  zor2d::MillContEqwModuleVariables().strategy.Allowance = v.strategy_step;
  zor2d::CutterPage().cutter.Diametr = v.page_cutter;
  zor2d::SheetLayoutValues().across = v.sheet;
  zor2d::lathe_tool().Number = v.lathe_cutter;
}

void expect_values(const Values& v, const char* where) {
  SCOPED_TRACE(where);
  const Settings2D& s = settings2d();
  EXPECT_EQ(s.text.height, v.text_height);
  EXPECT_EQ(s.dim_text_height, v.dim_text_height);
  EXPECT_EQ(s.font_name, v.font);
  EXPECT_EQ(s.header_name, v.header);
  EXPECT_EQ(zor2d::DetailMillTool2D().diameter, v.cutter);
  EXPECT_EQ(zor2d::MillContEqwModuleVariables().strategy.Allowance, v.strategy_step);
  EXPECT_EQ(zor2d::CutterPage().cutter.Diametr, v.page_cutter);
  EXPECT_EQ(zor2d::SheetLayoutValues().across, v.sheet);
  EXPECT_EQ(zor2d::lathe_tool().Number, v.lathe_cutter);
}

class DetailContexts : public DetailTest {
 protected:
  void SetUp() override {
    DetailTest::SetUp();
    reset_mode2d_state();
    zor::shell::set_mode(1);  // the 3D mode: each plane's detail is entered and left
    GetGridParams(&grid_[0], &grid_[1], &grid_[2], &grid_on_);
    ZorGetTolerance(&tolerance_);
    second_ = create_detail("second");
    new_detail(second_);
    set_current_detail(nullptr);
  }
  void TearDown() override {
    if (second_) {
      delete_detail(second_);
      release_drawing_settings(second_);
      free2d(second_);
    }
    SetGridParams(grid_[0], grid_[1], grid_[2], grid_on_);
    ZorSetTolerance(tolerance_);
    reset_mode2d_state();
    DetailTest::TearDown();
  }

  Detail* second_ = nullptr;

 private:
  double grid_[3] = {};
  int grid_on_ = 0;
  double tolerance_ = 0;
};

const Values kFirst = {7, 4, 6, 1.5, 8, 1200, "first.zkf", "first part", 3};
const Values kSecond = {9, 2.5, 12, 0.25, 16, 800, "second.zkf", "second part", 11};

TEST_F(DetailContexts, TwoDetailsKeepTheirSettingsApart) {
  ASSERT_EQ(Begin_2D(d_, nullptr), 1);
  set_values(kFirst);
  set_engine_tolerances_2d(0.004, 0.02);
  End_2D(nullptr);

  // A detail edited for the first time starts from the values last worked with.
  ASSERT_EQ(Begin_2D(second_, nullptr), 1);
  expect_values(kFirst, "the second detail's first entry");
  set_values(kSecond);
  End_2D(nullptr);

  ASSERT_EQ(Begin_2D(d_, nullptr), 1);
  expect_values(kFirst, "the first detail again");
  End_2D(nullptr);
  ASSERT_EQ(Begin_2D(second_, nullptr), 1);
  expect_values(kSecond, "the second detail again");
  End_2D(nullptr);

  // Each detail's context is its own object, whichever is in force.
  ASSERT_NE(d_->context, nullptr);
  ASSERT_NE(second_->context, nullptr);
  EXPECT_EQ(d_->context->settings.header_name, "first part");
  EXPECT_EQ(second_->context->settings.header_name, "second part");
  EXPECT_EQ(d_->context->parts.get<zor2d::MillingTool2D>().diameter, 6);
  EXPECT_EQ(second_->context->parts.get<zor2d::MillingTool2D>().diameter, 12);
  EXPECT_EQ(d_->context->parts.get<zor2d::LatheTool>().Number, 3);
  EXPECT_EQ(second_->context->parts.get<zor2d::LatheTool>().Number, 11);
}

// A detail written (or read) is unchanged while the other is edited; each
// keeps the date it was made.
TEST_F(DetailContexts, EachDetailKeepsItsChangedFlagAndDate) {
  activate_detail_context2d(d_);
  set_detail_changed(0);
  set_detail_creation_date("1-00-126");
  activate_detail_context2d(second_);
  set_detail_changed(1);
  set_detail_creation_date("2-00-126");
  activate_detail_context2d(d_);
  EXPECT_EQ(detail_changed(), 0);
  EXPECT_STREQ(detail_creation_date(), "1-00-126");
  activate_detail_context2d(second_);
  EXPECT_EQ(detail_changed(), 1);
  EXPECT_STREQ(detail_creation_date(), "2-00-126");
  activate_detail_context2d(nullptr);
  // Left, the detail hands them on to the session.
  EXPECT_EQ(detail_changed(), 1);
  EXPECT_STREQ(detail_creation_date(), "2-00-126");
}

TEST_F(DetailContexts, EngineTolerancesBelongToTheDetail) {
  ASSERT_EQ(Begin_2D(d_, nullptr), 1);
  End_2D(nullptr);
  ASSERT_EQ(Begin_2D(second_, nullptr), 1);
  set_engine_tolerances_2d(0.003, 0.5);
  EXPECT_EQ(engine_tolerances_2d().far, 0.5);
  // The first detail's context is not the one the second's call changed.
  EXPECT_NE(d_->context->engine_tolerances.far, 0.5);
  End_2D(nullptr);
}

// Leaving the 2D mode, and dropping the detail in force, hand its values to
// the session: the 3D mode and the next new detail go on with them.
TEST_F(DetailContexts, TheSessionCarriesTheValuesOfTheDetailLeft) {
  ASSERT_EQ(Begin_2D(second_, nullptr), 1);
  set_values(kSecond);
  End_2D(nullptr);
  expect_values(kSecond, "the 3D mode after leaving");

  ASSERT_EQ(Begin_2D(second_, nullptr), 1);
  delete_detail(second_);
  release_drawing_settings(second_);
  free2d(second_);
  second_ = nullptr;
  EXPECT_EQ(edited_detail(), nullptr);
  expect_values(kSecond, "after the detail in force is dropped");
  set_current_detail(nullptr);
}

}  // namespace
