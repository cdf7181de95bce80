// Entering and leaving the 2D mode on a work plane, with the 2D library's
// entries stood in for.
#include <gtest/gtest.h>

#include <vector>

#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/levels.h"
#include "model/model_document.h"
#include "model/work_planes.h"
#include "platform/ui_driver.h"
#include "shell/command_table.h"
#include "shell/command_thread.h"
#include "shell/mode_switch.h"
#include "shell/side_panels.h"
#include "input_fixture.h"
#include "shown_errors.h"
#include "base/entry_table.h"
#include "base/shell_state.h"

namespace {

struct Library2D {
  static inline int begins = 0, ends = 0;
  static inline void* detail = nullptr;
  static inline Obj3D* plane = nullptr;
  static void begin(void* d, Obj3D* p) {
    ++begins;
    detail = d;
    plane = p;
  }
  static void* empty_detail() {
    static int detail;
    return &detail;
  }
  static void end(Obj3D* p) {
    ++ends;
    plane = p;
  }
};

class ModeSwitch : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    zor::shell::reset_mode_switch();
    zor::shell::reset_side_panels();
    zor::shell::set_mode(0);
    SortCommandTable();
    ClearModel();
    CreateBasePlanes();
    ClearModelChanged();
    Library2D::begins = Library2D::ends = 0;
    ZorRegisterEntry("Begin_2D", reinterpret_cast<void*>(&Library2D::begin));
    ZorRegisterEntry("End_2D", reinterpret_cast<void*>(&Library2D::end));
  }
  void TearDown() override {
    ZorRegisterEntry("Begin_2D", nullptr);
    ZorRegisterEntry("End_2D", nullptr);
    SetShadingOn(0);
    zor::shell::set_mode(0);
    ClearModel();
    zor::shell::reset_side_panels();
    InputTest::TearDown();
  }
  // The list's rows: the pick line, then the planes oldest first.
  static void choose_row(int row) {
    plat::ui::push_dialog({"GETLIST", {{3200, plat::ui::FieldValue::Kind::Select, "", row}}, IDOK});
  }
  static std::vector<int> model_ids() {
    std::vector<int> ids;
    for (Obj3D* e = Obj3D_GetFirst(); e; e = Obj3D_GetNext(e)) ids.push_back(e->id);
    return ids;
  }
};

TEST_F(ModeSwitch, EnteringAndLeavingAnEmptyPlaneChangesOnlyTheChangedFlag) {
  const std::vector<int> before = model_ids();
  SetShadingOn(1);
  choose_row(1);
  ASSERT_EQ(Toggle2DMode(), 1);
  EXPECT_EQ(IsMode2D(), 1);
  ASSERT_NE(zor::shell::current_2d_plane(), nullptr);
  EXPECT_STREQ(PlaneOf(zor::shell::current_2d_plane())->name, "XY");
  EXPECT_EQ(Library2D::plane, zor::shell::current_2d_plane());
  EXPECT_EQ(Library2D::detail, PlaneOf(Library2D::plane)->detail);
  EXPECT_EQ(zor::shell::panel_stack(1), std::vector<std::string>{"MN_2D_MAIN"});
  ASSERT_EQ(Toggle2DMode(), 1);
  EXPECT_EQ(IsMode2D(), 0);
  EXPECT_EQ(Library2D::ends, 1);
  EXPECT_EQ(zor::shell::panel_stack(1), std::vector<std::string>{"MN_MAIN1"});
  EXPECT_EQ(model_ids(), before);
  EXPECT_EQ(GetModelChanged(), 1);
  EXPECT_EQ(zor::shell::shading_rebuilds(), 1);
  // The second entry of the process does not rebuild the shading.
  choose_row(3);
  ASSERT_EQ(Toggle2DMode(), 1);
  EXPECT_STREQ(PlaneOf(zor::shell::current_2d_plane())->name, "YZ");
  EXPECT_EQ(Leave2DCommand(0), 1);
  EXPECT_EQ(zor::shell::shading_rebuilds(), 1);
  EXPECT_EQ(plat::ui::pending(), 0u);
}

TEST_F(ModeSwitch, NoChoiceOrNoLibraryLeavesThe3DMode) {
  plat::ui::push_dialog({"GETLIST", {}, IDCANCEL});
  EXPECT_EQ(Toggle2DMode(), 0);
  EXPECT_EQ(IsMode2D(), 0);
  EXPECT_EQ(Library2D::begins, 0);
  ZorRegisterEntry("Begin_2D", nullptr);
  EXPECT_EQ(Toggle2DMode(), 0);
  EXPECT_EQ(IsMode2D(), 0);
  ASSERT_TRUE(last_error_shown());
  EXPECT_EQ(last_error_shown()->title, "Ошибка 996");
}

TEST_F(ModeSwitch, TheTwoDOnlyModeStartsOnANewPlaneXY) {
  ClearModel();
  ZorRegisterEntry("CreateEmptyDetail", reinterpret_cast<void*>(&Library2D::empty_detail));
  zor::shell::set_mode(2);
  EXPECT_EQ(Start2DOnly(1), 1);
  ASSERT_NE(GetCurrentPlane(), nullptr);
  EXPECT_EQ(Library2D::plane, GetCurrentPlane());
  EXPECT_EQ(Library2D::detail, PlaneOf(GetCurrentPlane())->detail);
  EXPECT_EQ(Library2D::detail, Library2D::empty_detail());
  EXPECT_EQ(Leave2DCommand(0), 1);
  EXPECT_EQ(IsMode2D(), 0);
  PlaneOf(GetCurrentPlane())->detail = nullptr;
  ZorRegisterEntry("CreateEmptyDetail", nullptr);
}

}  // namespace
