#include <gtest/gtest.h>

#include <cmath>

#include "shown_errors.h"
#include "cutter_fixture.h"
#include "platform/dialog.h"
#include "base/dialog_framework.h"
#include "lib2d/machining/cone_geometry.h"
#include "lib2d/machining/cutter_profile.h"
#include "lib2d/machining/machining_groups.h"
#include "lib2d/machining/operation_dialogs.h"
#include "lib2d/alloc2d.h"
#include "lib2d/context2d.h"
#include "lib2d/detail.h"
#include "lib2d/settings2d.h"

namespace {

using namespace cutter_test;
using namespace zor2d;

TEST(ConeGeometry, LengthAndRadiusFollowEachOther) {
  const double tol = 0.01;
  const struct {
    ConeShape cone;
    double r, length;  // length at radius r
    double z, radius;  // radius at height z
  } cases[] = {
      {{0.1, 0, 30, 10}, 2.0, 3.3775, 3.0, 1.7821},
      {{0, 0, 0, 7}, 2.0, 7.0, 3.0, 0.0},  // no taper: the length stays, the radius is the tip's
      {{0, 2, 0, 1}, 1.0, 2 - std::sqrt(3.0), 0.5, 0 + std::sqrt(4 - 1.5 * 1.5)},  // inside the corner
      {{1, 0, 45, 5}, 0.2, 0.0, 1.0, 1.5},  // below the tip radius
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(ConeLengthAt(c.cone, c.r, tol), c.length, 5e-5) << c.cone.taper;
    EXPECT_NEAR(ConeRadiusAt(c.cone, c.z, tol), c.radius, 5e-5) << c.cone.taper;
  }
}

TEST(CutterProfile, ACornerWiderThanHalfTheDiameterDrawsNoOutline) {
  EXPECT_TRUE(CutterProfileOutline({4, 2.5, 0, 10, 0}).empty());
  EXPECT_TRUE(CutterProfileOutline({4, 0, 30, 10, 0}).empty());  // the flanks would cross
  const auto outline = CutterProfileOutline({6, 1, 0, 10, 0});
  ASSERT_FALSE(outline.empty());
  EXPECT_DOUBLE_EQ(outline.front().first, 3.0);
  EXPECT_NEAR(outline[outline.size() / 2].second, 0.0, 1e-12);  // the tip
}

using CutterDialogs = CutterFolders;

TEST_F(CutterDialogs, ConicalCutterShowsTheDependentSize) {
  int position = 1;
  double konus = 30, radius = 0, tip = 0.1, diametr = 10, length = 10, length_max = 20;
  // Mode 0: the diameter is entered and the length follows.
  answer("INSTRFR", 1150, {text(1027, "4")});
  // Mode 1: the length is entered and the diameter follows.
  answer("INSTRFR", 1148, {check(1148, 1), text(1056, "3")});
  answer("INSTRFR", 1);
  ASSERT_EQ(EditConicalCutter(&position, &konus, &radius, &tip, &diametr, &length, &length_max), 1);
  EXPECT_NE(dialog_fields_shown("INSTRFR", 1).find("1056=\"3.3775\""), std::string::npos)
      << dialog_fields_shown("INSTRFR", 1);
  EXPECT_NE(dialog_fields_shown("INSTRFR", 2).find("1027=\"3.5641\""), std::string::npos)
      << dialog_fields_shown("INSTRFR", 2);
  EXPECT_NEAR(diametr, 3.5641016, 1e-6);
  EXPECT_DOUBLE_EQ(length, 3.0);
  EXPECT_EQ(ConicalCutterDialogSettings().mode, 1);
}

TEST_F(CutterDialogs, DrillStoresFiveLinesAndLoadsThemBack) {
  int position = 4;
  double angle = 31, diameter = 8, length = 40;
  answer("INSTRFRSW", 1161, {text(1059, "drill8")});
  answer("INSTRFRSW", 1);
  ASSERT_EQ(EditDrillTool(&position, &angle, &diameter, &length), 1);
  EXPECT_EQ(stored(3, "drill8"), "3\n4\n8\n31\n40\n");
  EXPECT_FALSE(std::filesystem::exists(CutterHandoverPath()));
  // The list shows the point angle.
  int p2 = 1;
  double a2 = 10, d2 = 1, l2 = 1;
  answer("INSTRFRSW", 1160);
  answer("GETLIST", 1, {select(3200, std::string("drill8 \r 8 \r 118 \r 40 "))});
  answer("INSTRFRSW", 1);
  ASSERT_EQ(EditDrillTool(&p2, &a2, &d2, &l2), 1);
  EXPECT_EQ(p2, 4);
  EXPECT_EQ(a2, 31);
  EXPECT_EQ(d2, 8);
  EXPECT_EQ(l2, 40);
  EXPECT_FALSE(std::filesystem::exists(CutterHandoverPath()));
}

// The lathe cutter's record is eleven lines: kind, number, the two
// angles, size, nose radius, the two offsets, side, group and shape. What
// is stored loads back whole into a dialog that held other values,
// orientation included.
TEST_F(CutterDialogs, LatheCutterStoresElevenLinesAndLoadsThemBack) {
  zor2d::lathe_tool() = zor2d::LatheTool{};
  int number = 7, group = 2, side = 0, shape = 0;
  double a1 = 95, a2 = 5, r = 0.8, s = 12.7, dx = 1.5, dy = -2.25;
  answer("LATHECUT", 1161, {text(1059, "turn1")});
  answer("LATHECUT", IDOK);
  ASSERT_EQ(LatheCutterDialog(&number, 0, &group, &side, &shape, &a1, &a2, &r, &s, &dx, &dy), 1);
  EXPECT_EQ(stored(kKindLatheCutter, "turn1"), "10\n7\n95\n5\n12.7\n0.8\n1.5\n-2.25\n0\n2\n0\n");
  EXPECT_FALSE(std::filesystem::exists(CutterHandoverPath()));

  int n2 = 1, g2 = 0, s2 = 1, sh2 = 1;
  double b1 = 30, b2 = 30, r2 = 0.4, size2 = 5, x2 = 0, y2 = 0;
  answer("LATHECUT", 1160);
  choose_row(0);
  answer("LATHECUT", IDOK);
  ASSERT_EQ(LatheCutterDialog(&n2, 0, &g2, &s2, &sh2, &b1, &b2, &r2, &size2, &x2, &y2), 1);
  EXPECT_EQ(n2, 7);
  EXPECT_EQ(g2, 2);
  EXPECT_EQ(s2, 0);
  EXPECT_EQ(sh2, 0);
  EXPECT_EQ(b1, 95);
  EXPECT_EQ(b2, 5);
  EXPECT_EQ(size2, 12.7);
  EXPECT_EQ(r2, 0.8);
  EXPECT_EQ(x2, 1.5);
  EXPECT_EQ(y2, -2.25);
  EXPECT_STREQ(zor2d::lathe_tool().Name, "turn1");
  EXPECT_FALSE(std::filesystem::exists(CutterHandoverPath()));
}

// The dialog's fields are the values of the detail in force: run in one
// detail and then in another (the first one gone), each run reads what
// was typed into it.
TEST_F(CutterDialogs, LatheCutterDialogEditsTheDetailInForce) {
  Detail* first = create_detail("first");
  Detail* second = create_detail("second");
  ASSERT_TRUE(first && second);
  int group = 2, side = 0, shape = 0;
  double a1 = 95, a2 = 5, r = 0.8, s = 12.7, dx = 1.5, dy = -2.25;
  activate_detail_context2d(first);
  int number = 7;
  answer("LATHECUT", IDOK, {text(1058, "3")});
  ASSERT_EQ(LatheCutterDialog(&number, 0, &group, &side, &shape, &a1, &a2, &r, &s, &dx, &dy), 1);
  EXPECT_EQ(number, 3);
  activate_detail_context2d(nullptr);
  release_detail_context2d(first);
  free2d(first);

  activate_detail_context2d(second);
  int other = 7;
  answer("LATHECUT", IDOK, {text(1058, "5")});
  ASSERT_EQ(LatheCutterDialog(&other, 0, &group, &side, &shape, &a1, &a2, &r, &s, &dx, &dy), 1);
  EXPECT_EQ(other, 5);
  activate_detail_context2d(nullptr);
  release_detail_context2d(second);
  free2d(second);
}

TEST_F(CutterDialogs, CylindricalToolWithoutTeethLoadsWithOne) {
  OpenCutterDatabase(1);
  const std::string record = "1\n3\n8\n0.5\n12\n";
  ASSERT_EQ(StoreLibraryRecordFromMemory(CutterDatabasePath().c_str(), record.data(), record.size(), "01mill8"), 1);
  int position = 1;
  double diameter = 10, radius = 0, length = 10;
  char name[40] = "default";
  answer("INSTRFRCIL", 1177, {text(1228, "4")});  // stored as "default" with four teeth
  answer("INSTRFRCIL", 1176);
  choose_row(0);  // in stored order: mill8, then default
  answer("INSTRFRCIL", 1);
  ASSERT_EQ(EditCylindricalCutter(&position, &diameter, &radius, &length, name), 1);
  EXPECT_EQ(position, 3);
  EXPECT_EQ(diameter, 8);
  EXPECT_EQ(radius, 0.5);
  EXPECT_EQ(length, 12);
  EXPECT_STREQ(name, "mill8");
  EXPECT_NE(dialog_fields_shown("INSTRFRCIL", 2).find("1228=\"1\""), std::string::npos);
  EXPECT_EQ(stored(1, "default"), "1\n1\n10\n0\n10\n4\n");
}

TEST_F(CutterDialogs, ARefusedFieldKeepsTheDialogOpenOnIt) {
  const struct {
    const char* dialog;
    int field;
    const char* bad;
    const char* good;
  } cases[] = {
      {"INSTRFRSW", 1137, "60", "20"},
      {"INSTRFR", 1058, "2000", "7"},
      {"INSTRFRCIL", 1228, "0", "3"},
  };
  for (const auto& c : cases) {
    plat::ui::reset();
    answer(c.dialog, 1, {text(c.field, c.bad)});
    answer(c.dialog, 1, {text(c.field, c.good)});
    int position = 1;
    double a = 10, b = 10, d = 10, e = 10, f = 10, g = 10;
    char name[40] = "n";
    int r = 0;
    if (c.dialog == std::string("INSTRFRSW")) r = EditDrillTool(&position, &a, &b, &d);
    if (c.dialog == std::string("INSTRFR")) r = EditConicalCutter(&position, &a, &b, &d, &e, &f, &g);
    if (c.dialog == std::string("INSTRFRCIL")) r = EditCylindricalCutter(&position, &a, &b, &d, name);
    EXPECT_EQ(r, 1) << c.dialog;
    EXPECT_TRUE(error_was_shown(766) || error_was_shown(767)) << c.dialog;
    EXPECT_EQ(plat::ui::pending(), 0u) << c.dialog;
  }
  // The value that was typed second is the one given back.
  plat::ui::reset();
  answer("INSTRFRSW", 1, {text(1137, "60")});
  answer("INSTRFRSW", 1, {text(1137, "20")});
  int position = 1;
  double angle = 30, diameter = 10, length = 10;
  ASSERT_EQ(EditDrillTool(&position, &angle, &diameter, &length), 1);
  EXPECT_EQ(angle, 20);
}

TEST_F(CutterDialogs, ACancelledChoiceLoadsNothing) {
  ASSERT_EQ(store(3, "default", "3\n9\n8\n20\n40\n"), 1);
  int position = 1;
  double angle = 30, diameter = 10, length = 10;
  answer("INSTRFRSW", 1160);
  cancel_list();
  answer("INSTRFRSW", 1);
  ASSERT_EQ(EditDrillTool(&position, &angle, &diameter, &length), 1);
  EXPECT_EQ(position, 1);
  EXPECT_EQ(diameter, 10);
  // Cancel gives nothing back.
  answer("INSTRFRSW", 2, {text(1136, "77")});
  EXPECT_EQ(EditDrillTool(&position, &angle, &diameter, &length), 0);
  EXPECT_EQ(diameter, 10);
}

TEST_F(CutterDialogs, RecalculateRefusesACornerWiderThanHalfTheDiameter) {
  int position = 1;
  double konus = 30, radius = 0, tip = 0.1, diametr = 4, length = 3, length_max = 20;
  answer("INSTRFR", 1179, {text(1053, "2.5")});  // read 0..D/2 + 0.001 by the recalculation
  answer("INSTRFR", 2);
  EXPECT_EQ(EditConicalCutter(&position, &konus, &radius, &tip, &diametr, &length, &length_max), 0);
  EXPECT_TRUE(error_was_shown(767));
}

// The postprocessor-settings group opens each cutter dialog over the
// detail's current tool values: OK stores them and marks the detail
// changed, Cancel leaves them; a tool never set starts from the dialog's
// own initial values.
TEST_F(CutterDialogs, CurrentToolValuesAreEditedThroughTheGroup) {
  ToolParams2D& t = settings2d().tools;
  const ToolParams2D saved = t;
  t = ToolParams2D{};
  ResetCurrentCutterNames();
  set_detail_changed(0);
  const struct {
    int sub_code;
    const char* dialog;
    int field;
    const char* value;
  } cases[] = {
      {6, "INSTRFRCIL", 1132, "12"},  // diameter
      {7, "INSTRFR", 1057, "33"},     // Length_max
      {8, "INSTRFRSW", 1136, "6"},    // diameter
  };
  for (const auto& c : cases) {
    answer(c.dialog, 2, {text(c.field, "99")});
    EXPECT_EQ(M2D_ZorE2d(c.sub_code), 0) << c.dialog;
    EXPECT_EQ(detail_changed(), 0) << c.dialog;
    answer(c.dialog, 1, {text(c.field, c.value)});
    EXPECT_EQ(M2D_ZorE2d(c.sub_code), 1) << c.dialog;
    EXPECT_EQ(detail_changed(), 1) << c.dialog;
    set_detail_changed(0);
  }
  EXPECT_EQ(t.cyl_i, 1);
  EXPECT_EQ(t.cyl_d[0], 12);
  EXPECT_EQ(t.cyl_d[2], 10);
  EXPECT_EQ(t.mill_i, 1);
  EXPECT_EQ(t.mill_d[5], 33);
  EXPECT_EQ(t.drill_i, 1);
  EXPECT_EQ(t.drill_d[0], 30);  // the angle
  EXPECT_EQ(t.drill_d[1], 6);
  // Opened again, the drill dialog shows the stored values.
  answer("INSTRFRSW", 1);
  EXPECT_EQ(M2D_ZorE2d(8), 1);
  EXPECT_NE(dialog_fields_shown("INSTRFRSW", 2).find("1136=\"6\""), std::string::npos)
      << dialog_fields_shown("INSTRFRSW", 2);
  t = saved;
  set_detail_changed(0);
}

TEST_F(CutterDialogs, CircleFilterPanelStaysAndFilters) {
  double r = 5, rmin = 2, rmax = 4;
  int kind = 1;
  ShowCircleFilterPanel(&r, &rmin, &rmax, &kind);
  ASSERT_EQ(CircleFilterPanelOpen(), 1);
  HWND panel = zor::shell::modeless_window("T_DRILL");
  ASSERT_TRUE(panel);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel, 1375)));
  EXPECT_TRUE(CircleFilterAccepts(4.005, 0.01));
  EXPECT_FALSE(CircleFilterAccepts(4.02, 0.01));
  // Kind 0 by R; Enter leaves the panel open.
  plat::apply_dialog_answer(panel, press("T_DRILL", 1, {check(1377, 1), text(1375, "3")}));
  EXPECT_TRUE(zor::shell::modeless_window("T_DRILL"));
  double r2 = 0, rmin2 = 0, rmax2 = 0;
  int kind2 = -1;
  ReadCircleFilterPanel(&r2, &rmin2, &rmax2, &kind2);
  EXPECT_EQ(kind2, 0);
  EXPECT_EQ(r2, 3);
  EXPECT_TRUE(CircleFilterAccepts(3.0, 0.01));
  EXPECT_FALSE(CircleFilterAccepts(4.0, 0.01));
  CloseCircleFilterPanel();
  EXPECT_EQ(CircleFilterPanelOpen(), 0);
  EXPECT_FALSE(zor::shell::modeless_window("T_DRILL"));
}

}  // namespace
