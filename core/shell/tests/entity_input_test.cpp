// Point and object input through the UI driver: typed coordinates, offsets
// and the nesting of the object pick dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/ui_driver.h"
#include "base/command_queries.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/views.h"
#include "shell/command_thread.h"
#include "shell/entity_input.h"
#include "shell/object_pick_dialog.h"
#include "input_fixture.h"
#include "shown_errors.h"
#include "base/shell_state.h"

namespace {

using plat::ui::DialogAnswer;
using plat::ui::FieldValue;

class EntityInput : public InputTest {
 protected:
  static DialogAnswer typed(const char* text) {
    return DialogAnswer{"GETPNTDLG", {{3062, FieldValue::Kind::Text, text, 0}}, 1};
  }
};

TEST_F(EntityInput, TypedCoordinatesNeedThreeNumbersForA3DPoint) {
  // A text longer than the field's buffer is cut, never overrun.
  static const std::string too_long = "1,2,3," + std::string(600, '9');
  const struct {
    bool want_z;
    const char* typed;
    int status;
    double x, y, z;
    int error;  // 0 none
  } cases[] = {
      {true, "10,20", -1, 0, 0, 0, 758},
      {false, "10,20", 1, 10, 20, 0, 0},
      {true, "1,2,3", 1, 1, 2, 3, 0},
      {false, "1,2,3", 1, 1, 2, 0, 0},  // a 2D point takes x and y
      {false, "7", -1, 0, 0, 0, 758},
      {true, too_long.c_str(), 1, 1, 2, 3, 0},
  };
  for (const auto& c : cases) {
    plat::ui::reset();
    plat::ui::push_dialog(typed(c.typed));
    if (c.error) plat::ui::push_input({-1, false, 0, 0, 27});  // Esc after the message
    int ptype = 0, dtype = 0;
    double x = 0, y = 0, z = 0;
    EXPECT_EQ(GetPointWithDialog(&ptype, 7, &dtype, 31, 144, &x, &y, c.want_z ? &z : nullptr), c.status) << c.typed;
    if (c.error) {
      auto err = last_error_shown();
      ASSERT_TRUE(err) << c.typed;
      EXPECT_EQ(err->title, "Ошибка 758") << c.typed;
      // The count + 1 names the value that is missing.
      EXPECT_NE(err->text.find(std::to_string(c.typed == std::string("7") ? 2 : 3)), std::string::npos) << err->text;
    } else {
      EXPECT_TRUE(errors_shown().empty()) << c.typed;
      EXPECT_DOUBLE_EQ(x, c.x);
      EXPECT_DOUBLE_EQ(y, c.y);
      EXPECT_DOUBLE_EQ(z, c.z);
    }
    EXPECT_EQ(plat::ui::pending(), 0u) << c.typed;
  }
}

TEST_F(EntityInput, OffsetsByTypeAndTheImpossibleAngle) {
  const struct {
    int type;
    double d1, d2;
    bool ok;
    double dx, dy;
  } cases[] = {
      {0, 5, 45, true, 0, 0},   {1, 5, -2, true, 5, -2},   {2, 2, 90, true, 0, 2},
      {3, 5, 45, true, 5, 5},   {3, 5, 90, false, 0, 0},   {4, 5, 45, true, 5, 5},
      {4, 5, 0, false, 0, 0},   {9, 5, 45, true, 0, 0},
  };
  for (const auto& c : cases) {
    plat::ui::reset();
    double dx = -1, dy = -1;
    EXPECT_EQ(zor::shell::point_offset(c.type, c.d1, c.d2, &dx, &dy), c.ok) << c.type << " " << c.d2;
    EXPECT_NEAR(dx, c.dx, 1e-12);
    EXPECT_NEAR(dy, c.dy, 1e-12);
    auto err = last_error_shown();
    EXPECT_EQ(err.has_value(), !c.ok);
    if (err) {
      EXPECT_EQ(err->title, "Ошибка 104");
    }
  }
}

// Grid step 10, sensitivity 0.2: values near a grid line go onto it, the
// others stay; with the grid off nothing moves.
TEST_F(EntityInput, TheGridSnapTakesValuesNearItsLines) {
  double dx = 0, dy = 0, sens = 0;
  int on = 0;
  GetGridParams(&dx, &dy, &sens, &on);
  const struct {
    int grid_on;
    double x, y, snapped_x, snapped_y;
  } cases[] = {
      {1, 21, 29, 20, 30}, {1, 25, -21, 25, -20}, {1, 31.9, 38.1, 30, 40}, {1, 32.5, 37.5, 32.5, 37.5}, {0, 21, 29, 21, 29},
  };
  for (const auto& c : cases) {
    SetGridParams(10, 10, 0.2, c.grid_on);
    double x = c.x, y = c.y;
    SnapToGrid(&x, &y);
    EXPECT_DOUBLE_EQ(x, c.snapped_x) << c.x;
    EXPECT_DOUBLE_EQ(y, c.snapped_y) << c.y;
  }
  SetGridParams(dx, dy, sens, on);
}

TEST_F(EntityInput, ATypedPointTakesTheDialogOffset) {
  plat::ui::push_dialog(DialogAnswer{"GETPNTDLG",
                                     {{3056, FieldValue::Kind::Check, "", 1},
                                      {3060, FieldValue::Kind::Text, "5", 0},
                                      {3061, FieldValue::Kind::Text, "45", 0},
                                      {3062, FieldValue::Kind::Text, "1,1,1", 0}},
                                     1});
  int ptype = 0, dtype = 0;
  double x = 0, y = 0, z = 0;
  ASSERT_EQ(GetPointWithDialog(&ptype, 7, &dtype, 31, 144, &x, &y, &z), 1);
  EXPECT_EQ(dtype, 3);
  EXPECT_NEAR(x, 6, 1e-12);
  EXPECT_NEAR(y, 6, 1e-12);
  EXPECT_NEAR(z, 1, 1e-12);
  // The dialog's answer is not left behind as a pending Esc for a command
  // that computes next.
  EXPECT_EQ(zor_esc_hit(), 0);
}

TEST_F(EntityInput, AThirdPushOfTheObjectPickDialogIsRefused) {
  EXPECT_EQ(PushObjPickDialog(1, 15, 31, 31, 0xFFF, 1), 1);
  EXPECT_EQ(PushObjPickDialog(2, 15, 1, 31, 0xFFF, 0), 1);
  EXPECT_EQ(GetObjPickType(), 2);
  EXPECT_EQ(PushObjPickDialog(3, 15, 1, 31, 0xFFF, 0), 0);
  auto err = last_error_shown();
  ASSERT_TRUE(err);
  EXPECT_EQ(err->title, "Ошибка 741");
  EXPECT_EQ(zor::shell::obj_pick_level(), 2);
  // The second level's settings give way to the first's again.
  EXPECT_EQ(PopObjPickDialog(), 1);
  EXPECT_EQ(GetObjPickType(), 1);
  EXPECT_EQ(GetObjElemType(), 31);
  EXPECT_EQ(IsEnterEnabled(), 0);
  EXPECT_EQ(PopObjPickDialog(), 1);
  EXPECT_EQ(PopObjPickDialog(), 0);
  err = last_error_shown();
  ASSERT_TRUE(err);
  EXPECT_EQ(err->title, "Ошибка 742");
}

TEST_F(EntityInput, AGroupOfAllIsConfirmedOrFreed) {
  ClearModel();
  Obj3D* shown = Obj3D_CreatePoint(1, 2, 3);
  Obj3D* hidden = Obj3D_CreatePoint(4, 5, 6);
  Obj3D_Commit(shown);
  Obj3D_Commit(hidden);
  shown->state |= kStateVisible;
  const DialogAnswer all{"GETOBJDLG", {}, 3037};
  const plat::ui::InputAnswer yes{1, false, 0, 0, 13}, no{0, false, 0, 0, 0}, esc{-1, false, 0, 0, 27};
  // "All" asked and confirmed: the shown point alone.
  plat::ui::push_dialog(all);
  plat::ui::push_input(yes);  // select all
  plat::ui::push_input(yes);  // accept the selection
  EntListNode* list = nullptr;
  EXPECT_EQ(SelectEntityGroup(470, 0xFFFF, 0xFFFF, &list), 1);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->entity, shown);
  EXPECT_EQ(list->next, nullptr);
  DeselectGroup3D(list);
  // Refused, then Esc: nothing is left selected.
  list = nullptr;
  plat::ui::push_dialog(all);
  plat::ui::push_input(yes);
  plat::ui::push_input(no);
  plat::ui::push_input(esc);
  EXPECT_EQ(SelectEntityGroup(470, 0xFFFF, 0xFFFF, &list), -1);
  EXPECT_EQ(list, nullptr);
  EXPECT_FALSE(shown->state & (kStateSelected | kStateSelColour));
  EXPECT_EQ(zor::shell::obj_pick_level(), 0);
  EXPECT_EQ(plat::ui::pending(), 0u);
  ClearModel();
}

}  // namespace
