/*
 * Plays scripted users against the strategy dialogs and checks what they leave behind. A dialog
 * test queues answers, each naming a dialog, its field entries and the closing button, then calls
 * the dialog function and compares its result, the values handed over, the errors shown and the
 * parameter store. The answer queue, the store and the path writer's settings are shared by the
 * whole process, so answers have to be queued before the call and in the order the dialogs take
 * them. A refused OK uses up one answer and needs another. The key tables and the cutter picture
 * are checked without opening a dialog.
 */
#include "shell/strategy_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../src/cutter_picture.h"
#include "../src/small_strategy_dialogs.h"
#include "../src/strategy_params.h"
#include "platform/dialog.h"
#include "platform/ui_driver.h"
#include "shown_errors.h"
#include "toolpath/path_list.h"
#include "utils/param_store.h"
#include "utils/program_path.h"

namespace {

using plat::ui::DialogAnswer;
using plat::ui::FieldValue;
using zor::shell::StrategyGroup;

// The page travels in the numeric member and the string stays empty. Answers put this entry before
// the fields of the page it opens.
FieldValue tab(int page) { return {3315, FieldValue::Kind::Tab, "", page}; }
FieldValue text(int id, const char* value) { return {id, FieldValue::Kind::Text, value, 0}; }
FieldValue check(int id, int state) { return {id, FieldValue::Kind::Check, "", state}; }
DialogAnswer answer(const char* name, std::vector<FieldValue> fields, int button = IDOK) {
  return DialogAnswer{name, std::move(fields), button};
}

// Queue and store are cleared on both sides of a test, so neither scripted answers nor stored
// parameters reach the next one.
class StrategyDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::reset();
    ZPRM_reset();
  }
  void TearDown() override {
    // An answer left over means that fewer dialogs opened than the test scripted. The count has to
    // be taken before the reset below.
    EXPECT_EQ(plat::ui::pending(), 0u);
    plat::ui::reset();
    ZPRM_reset();
  }
};

// The last seven rows of a group describe the cutter, from Tool/D to Tool/Name, which is why the
// first of them is sought at rows - 7: for Trix that is 31 - 7 = 24, after bRework at 19 and the
// previous cutter from 20.
TEST_F(StrategyDialogs, EmptyStoreGivesEachGroupsKeysInOrderWithDefaults) {
  const struct {
    StrategyGroup group;
    int rows;
    const char* first;
    double clearance;
  } groups[] = {
      {StrategyGroup::SrfUV, 26, "Sys/Mill3D/SrfUV/Rough", 10.0},
      {StrategyGroup::CntOnSrf, 20, "Sys/Mill3D/CntOnSrf/Accur", 10.0},
      {StrategyGroup::Cont, 20, "Sys/Mill3D/Cont/Accur", 0.0},
      {StrategyGroup::Mill2B, 24, "Sys/Mill3D/Mill2B/Step", 0.0},
      {StrategyGroup::Equid, 22, "Sys/Mill3D/Equid/Step", 0.0},
      {StrategyGroup::Trix, 31, "Sys/Mill3D/Trix/Step", 0.0},
      {StrategyGroup::ZLevel, 34, "Sys/Mill3D/ZLevel/RoughType", 0.0},
  };
  for (const auto& g : groups) {
    zor::shell::StrategyValues v = zor::shell::StrategyDefaults(g.group);
    const zor::shell::StrategyTable t = zor::shell::MakeStrategyTable(g.group, v);
    // The store is empty here, so v must still hold the group's defaults after this read.
    ZDP_Get(t.rows.data(), t.count());
    // Has to be an ASSERT: with fewer rows than expected the indexes below would run past the end
    // of the keys.
    ASSERT_EQ(t.count(), g.rows) << t.keys[0];
    EXPECT_EQ(t.keys[0], g.first);
    EXPECT_EQ(t.keys[g.rows - 7], std::string("Sys/Mill3D/") + zor::shell::StrategyGroupName(g.group) + "/Tool/D");
    EXPECT_EQ(t.keys[g.rows - 1], std::string("Sys/Mill3D/") + zor::shell::StrategyGroupName(g.group) + "/Tool/Name");
    EXPECT_EQ(v.Clearance, g.clearance) << t.keys[0];
    EXPECT_EQ(v.tool.D, 20.0);
    EXPECT_EQ(v.tool.R, 5.0);
    EXPECT_EQ(v.tool.L, 60.0);
    EXPECT_EQ(v.tool.taper, 0.0);
    EXPECT_EQ(v.tool.position, 1);
    EXPECT_EQ(v.tool.type, 1);
    EXPECT_STREQ(v.tool.name, "default");
    EXPECT_EQ(v.CntPath, g.group == StrategyGroup::Trix ? 1 : 0);
  }
  zor::shell::StrategyValues v = zor::shell::StrategyDefaults(StrategyGroup::Trix);
  const auto t = zor::shell::MakeStrategyTable(StrategyGroup::Trix, v);
  EXPECT_EQ(t.keys[19], "Sys/Mill3D/bRework");
  EXPECT_EQ(t.keys[20], "Sys/Mill3D/ReworkCutter/D");
  EXPECT_EQ(v.ReworkD, 40.0);
  EXPECT_EQ(v.ReworkR, 20.0);
  EXPECT_EQ(v.ReworkL, 80.0);
  EXPECT_EQ(v.ReworkA, 0.0);
  // The path-on-surface dialog keeps its jump lengths with the SrfUV group.
  zor::shell::StrategyValues c = zor::shell::StrategyDefaults(StrategyGroup::CntOnSrf);
  EXPECT_EQ(zor::shell::MakeStrategyTable(StrategyGroup::CntOnSrf, c).keys[1], "Sys/Mill3D/SrfUV/AxisJmpIn");
}

// The hatch dialog: a clearance of 0 is refused (the field takes 1.0), 5 is
// taken; the block, the writer's settings and the store get the values.
TEST_F(StrategyDialogs, HatchDialogRefusesNoClearanceAndHandsOverItsValues) {
  plat::ui::push_dialog(answer("MIL_2B", {tab(1), text(3351, "2.5"), text(3027, "45"), tab(2), text(3355, "0.3"),
                                          tab(3), text(3031, "0")}));
  // No tab entry is needed: the refused OK left the dialog open on page 3, where the clearance
  // field is.
  plat::ui::push_dialog(answer("MIL_2B", {text(3031, "5")}));
  StockBlock block;
  int cnt_path = -1, cnt_then = -1;
  ASSERT_EQ(TrixDialog(&block, &cnt_path, &cnt_then), 1);
  // Exactly one number also proves that the second OK, with 5, was accepted without an error.
  EXPECT_EQ(error_numbers_shown(), std::vector<int>{766});
  EXPECT_EQ(block.step, 2.5);
  EXPECT_EQ(block.hatch_angle, 45.0);
  EXPECT_EQ(block.allowance, 0.3);
  EXPECT_EQ(cnt_path, 1);
  EXPECT_EQ(zor::toolpath::path_writer_settings().clearance, 5.0);
  EXPECT_EQ(zor::toolpath::path_writer_settings().D, 20.0);
  double stored = 0.0;
  ZPRM_Get("Sys/Mill3D/Trix/Clearance", ZPRM_DOUBLE, &stored);
  EXPECT_EQ(stored, 5.0);
  // A cancelled dialog changes nothing.
  plat::ui::push_dialog(answer("MIL_2B", {tab(1), text(3351, "7")}, IDCANCEL));
  // A fresh block shows whether Cancel wrote anything: its step must equal that of a default
  // block, and the store must keep the 2.5 of the accepted run, not 7.
  StockBlock untouched;
  EXPECT_EQ(TrixDialog(&untouched, &cnt_path, &cnt_then), 0);
  EXPECT_EQ(untouched.step, StockBlock{}.step);
  ZPRM_Get("Sys/Mill3D/Trix/Step", ZPRM_DOUBLE, &stored);
  EXPECT_EQ(stored, 2.5);
}

TEST_F(StrategyDialogs, ClearanceOfZeroIsRefusedWithTheLowerLimit) {
  // Nothing is typed: the group's default clearance is 0.0, so OK on this page is refused as it
  // stands.
  plat::ui::push_dialog(answer("MIL_2B", {tab(3)}));
  plat::ui::push_dialog(answer("MIL_2B", {}));
  StockBlock block;
  EXPECT_EQ(EquidDialog(&block), 1);
  ASSERT_EQ(error_numbers_shown(), std::vector<int>{766});
  // The refused OK kept the dialog open with the limit in the field, which
  // the second OK takes.
  EXPECT_EQ(zor::toolpath::path_writer_settings().clearance, 1.0);
}

TEST_F(StrategyDialogs, StoredPickedSurfacesBlockShowsAsBoxOutsideZLevel) {
  ZPRM_Set("Sys/Mill3D/Equid/BlockType", ZPRM_INT, 2);
  // Without a stored clearance the default of 0.0 would get OK refused, and the single answer
  // queued below would not be enough.
  ZPRM_Set("Sys/Mill3D/Equid/Clearance", ZPRM_DOUBLE, 5.0);
  plat::ui::push_dialog(answer("MIL_2B", {}));
  StockBlock block;
  ASSERT_EQ(EquidDialog(&block), 1);
  EXPECT_EQ(block.block_type, 0);
  ZPRM_Set("Sys/Mill3D/ZLevel/BlockType", ZPRM_INT, 2);
  plat::ui::push_dialog(answer("MIL_2B", {}));
  ZLevelDialogValues z{};
  ASSERT_EQ(ZLevelDialog(&z), 1);
  EXPECT_EQ(z.block_type, 2);
  // Nothing was stored for this clearance and the group's table default is 0.0, yet the dialog
  // hands over 10.0. The two expectations are separate and must not be aligned.
  EXPECT_EQ(z.clearance, 10.0);
}

TEST_F(StrategyDialogs, SurfaceChoicesFollowTheMillType) {
  // The loop pattern with shift, then three axes: the pattern becomes 1.
  plat::ui::push_dialog(answer("MIL_2B", {tab(2), check(3029, 1), check(3047, 1), check(3028, 1)}));
  CutterRecord cutter;
  SurfaceDialogValues v{};
  ASSERT_EQ(SrfUVDialog(&cutter, &v), 1);
  EXPECT_EQ(v.pattern, 1);
  EXPECT_EQ(v.orientation_mode, 0);
  EXPECT_EQ(v.rotary_mode, 0);
  EXPECT_EQ(v.clearance, 10.0);
  // Four axes, the second orientation: mode 2, rotary mode Mode4D + 1.
  plat::ui::push_dialog(answer("MIL_2B", {tab(2), check(3029, 1), check(3032, 1), check(3035, 1)}));
  // v still carries the zeros of the first dialog, so 2 and 3 can only have been written by this
  // call.
  ASSERT_EQ(CntOnSrfDialog(1, &cutter, &v), 1);
  EXPECT_EQ(v.orientation_mode, 2);
  EXPECT_EQ(v.rotary_mode, 3);
}

// The store-as-defaults button writes the parameter file and keeps the
// dialog open; Cancel afterwards leaves the file.
TEST_F(StrategyDialogs, StoringDefaultsWritesTheParameterFileAndStaysOpen) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "zor_strategy_defaults";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The parameter file is expected beside the program path, so the path is pointed into the
  // temporary folder and put back afterwards for the other tests.
  const std::string before = utils::exe_path_as_set();
  utils::set_exe_path((dir / "zor").string().c_str());
  // The dialog opens on the page it was left on: a stored clearance lets
  // it leave the clearance page.
  ZPRM_Set("Sys/Mill3D/Equid/Clearance", ZPRM_DOUBLE, 7.0);
  // Button 3410 stores the defaults without closing the dialog, hence the second answer that
  // cancels it.
  plat::ui::push_dialog(answer("MIL_2B", {tab(1), text(3350, "3.25"), tab(3), text(3031, "7")}, 3410));
  plat::ui::push_dialog(answer("MIL_2B", {}, IDCANCEL));
  StockBlock block;
  // The result is that of the final Cancel. EXPECT lets a failure still reach the line that
  // restores the program path.
  EXPECT_EQ(EquidDialog(&block), 0);
  utils::set_exe_path(before.c_str());
  std::ifstream in(dir / "zorparam.ini");
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_NE(all.str().find("Sys/Mill3D/Equid/Step"), std::string::npos) << all.str();
  EXPECT_NE(all.str().find("3.25"), std::string::npos) << all.str();
  fs::remove_all(dir);
}

TEST_F(StrategyDialogs, PreviousCutterRefusesARadiusAboveHalfTheDiameter) {
  plat::ui::push_dialog(answer("EDITCUTTER", {text(3021, "10"), text(3022, "6")}));
  plat::ui::push_dialog(answer("EDITCUTTER", {}));
  // Diameter, radius, length and angle, in the order of the rework defaults. A diameter of 10
  // allows a radius up to 5, so 6 is refused with error 767.
  double values[4] = {40, 20, 80, 0};
  ASSERT_EQ(EditReworkCutter(nullptr, values), 1);
  EXPECT_EQ(error_numbers_shown(), std::vector<int>{767});
  EXPECT_EQ(values[0], 10.0);
  EXPECT_EQ(values[1], 5.0);  // the field took the limit
  plat::ui::push_dialog(answer("EDITCUTTER", {text(3021, "1")}, IDCANCEL));
  EXPECT_EQ(EditReworkCutter(nullptr, values), 0);
  EXPECT_EQ(values[0], 10.0);
}

TEST_F(StrategyDialogs, HeightsAlongACurveKeepTheSecondAndThird) {
  plat::ui::push_dialog(answer("RM_HEIGHTS", {text(3121, "2"), text(3122, "50"), text(3123, "40"),
                                              text(3124, "30"), check(3380, 1)}));
  double h[3] = {1, 2, 3};
  // With 3380 chosen only the first height is taken over: 50 replaces 1, while the typed 40 and 30
  // are dropped. With 3379, further down, both of those arrive.
  ASSERT_EQ(ZLevelHeightsDialog(&h[0], &h[1], &h[2]), 1);
  EXPECT_EQ(h[0], 50.0);
  EXPECT_EQ(h[1], 2.0);
  EXPECT_EQ(h[2], 3.0);
  int type = 0;
  double step = 0;
  // These keys lie under Sys/Mill/ZLevel, not under the Sys/Mill3D/ZLevel of the strategy dialog.
  ZPRM_Get("Sys/Mill/ZLevel/nStepType", ZPRM_INT, &type);
  ZPRM_Get("Sys/Mill/ZLevel/Step", ZPRM_DOUBLE, &step);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(step, 2.0);
  plat::ui::push_dialog(answer("RM_HEIGHTS", {check(3379, 1), text(3123, "40"), text(3124, "30")}));
  ASSERT_EQ(ZLevelHeightsDialog(&h[0], &h[1], &h[2]), 1);
  EXPECT_EQ(h[1], 40.0);
  EXPECT_EQ(h[2], 30.0);
}

TEST_F(StrategyDialogs, BoundarySwitchOnlyForTheSecondKind) {
  // The switch of kind 1 is taken; with kind 2 chosen it is disabled and
  // its click does not reach it.
  plat::ui::push_dialog(answer("BND_TYPE", {check(3335, 1), check(3337, 1)}));
  int kind = 0, flag = 0;
  ASSERT_EQ(BoundaryTypeDialog(&kind, &flag, 0), 1);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(flag, 1);
  plat::ui::push_dialog(answer("BND_TYPE", {check(3333, 1)}));
  ASSERT_EQ(BoundaryTypeDialog(&kind, &flag, 1), 1);
  // kind was 1 after the first dialog, so 0 shows that the second one wrote it.
  EXPECT_EQ(kind, 0);
}

// The cutter picture fits its control with a margin of 6 pixels in the
// tighter direction, centred; a negative taper widens it by the corners;
// an impossible cutter is not filled.
TEST(CutterPicture, FitsTheControlAndFillsOnlyARealCutter) {
  EXPECT_DOUBLE_EQ(zor::shell::CutterPictureWidth(10, 2, 50, 0), 10.0);
  // The long factor turns degrees into radians. For -10 degrees t is about -8.40 and c about 1.97,
  // so the width is 2 * (5 + 8.40 - 1.97 + 2), about 26.87 instead of 10.
  const double t = std::tan(-10 * 0.017453292519943295) * (50 - (1 - std::sin(-10 * 0.017453292519943295)) * 2);
  const double c = std::cos(-10 * 0.017453292519943295) * 2;
  EXPECT_NEAR(zor::shell::CutterPictureWidth(10, 2, 50, -10), 2 * (5 - t - c + 2), 1e-12);
  // Less the margins, 100 by 200 pixels remain. The width would allow a scale of 100 / 10 = 10,
  // the height only 200 / 50 = 4; the smaller one wins, so the cutter is 40 pixels wide, from 36
  // to 76.
  const RECT area{0, 0, 112, 212};
  const auto o = zor::shell::CutterPicture(10, 2, 50, 0, area);
  EXPECT_TRUE(o.filled);
  int top = 1000, bottom = -1000, left = 1000, right = -1000;
  for (const POINT& p : o.points) {
    top = std::min<int>(top, p.y), bottom = std::max<int>(bottom, p.y);
    left = std::min<int>(left, p.x), right = std::max<int>(right, p.x);
  }
  EXPECT_EQ(top, 6);  // the height is the tighter direction: 200 pixels for 50
  EXPECT_EQ(bottom, 206);
  EXPECT_EQ(left + right, 112);
  EXPECT_EQ(right - left, 40);
  // A radius of 6 exceeds half the diameter of 10, so no such cutter exists.
  EXPECT_FALSE(zor::shell::CutterPicture(10, 6, 50, 0, area).filled);
}

}  // namespace
