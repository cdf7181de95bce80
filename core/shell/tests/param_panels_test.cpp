/*
 * Drives the parameter dialogs and the modeless panels through queued answers and checks what
 * reaches the caller's variables, the parameter store and its file. A modal dialog consumes
 * answers until one closes it; a value out of range is reported, replaced by the limit and leaves
 * the dialog open. A panel is opened, read and closed by separate calls, and takes its queued
 * answer while opening. The fixture gives each test a folder of its own and resets the store,
 * because both the store and the panels keep their values between calls.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dialog.h"
#include "platform/ui_driver.h"
#include "shell/core_param_dialogs.h"
#include "shell/dialog_framework.h"
#include "shell/fillet_panels.h"
#include "shell/model_settings_dialog.h"
#include "shell/param_panels.h"
#include "shell/shell_state.h"
#include "shell/stock_block_panel.h"
#include "shown_errors.h"
#include "utils/param_store.h"

namespace {

using plat::ui::DialogAnswer;
using plat::ui::FieldValue;

FieldValue text(int id, const char* t) { return {id, FieldValue::Kind::Text, t, 0}; }
FieldValue check(int id, int state) { return {id, FieldValue::Kind::Check, "", state}; }

// With no fields the button is pressed on whatever the dialog shows, which is how a corrected
// value gets accepted.
DialogAnswer press(const char* name, int button, std::vector<FieldValue> fields = {}) {
  DialogAnswer a;
  a.name = name;
  a.fields = std::move(fields);
  a.button = button;
  return a;
}

// The program folder of the tests, where the parameter file is written.
class Panels : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::reset();
    // The process id keeps test programs running at the same time out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() / ("panels_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // The path names a program file inside the folder, and the parameter file is expected beside
    // it. The file itself need not exist.
    ZorSetExePath((dir_ / "zor").string().c_str());
    std::filesystem::remove(ini());
    ZPRM_reset();
    zor::shell::reset_fillet_panels();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path ini() const { return dir_ / "zorparam.ini"; }
  std::string ini_text() const {
    std::ifstream in(ini());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir_;
};

TEST_F(Panels, ModelSettingsApplyWritesTheSixteenKeysWithoutClosing) {
  // The store keeps the angle in radians; 0.01745... is pi/180, so this is 30 degrees and field
  // 3021 has to show "30".
  ZPRM_Set("Sys/Main/TolAngle", ZPRM_DOUBLE, 30 * 0.017453292519943295);
  // Button 3 applies: it writes the file and leaves the dialog open, so a second answer is needed
  // to end it. The call returns 0 because that answer is Cancel.
  plat::ui::push_dialog(press("PARAMDLG", 3, {text(3000, "40")}));
  plat::ui::push_dialog(press("PARAMDLG", IDCANCEL));
  EXPECT_EQ(ModelSettingsDialog(), 0);
  EXPECT_EQ(plat::ui::pending(), 0u);
  // Shown in degrees.
  auto dialogs = plat::ui::shown();
  bool degrees = false;
  for (const auto& s : dialogs)
    if (s.title == "PARAMDLG" && s.text.find("3021=\"30\"") != std::string::npos) degrees = true;
  EXPECT_TRUE(degrees);
  const std::string file = ini_text();
  for (const char* key : {"NU_Lines", "NV_Lines", "NU_Points", "NV_Points", "nPoints", "Tolerance", "GridDX", "GridDY",
                          "GridSens", "TolAngle", "SrfColor", "SplColor", "PlgColor", "LinColor", "PntColor", "PlgAppr"})
    EXPECT_NE(file.find(std::string("Sys/Main/") + key), std::string::npos) << key;
  // Cancel after Apply leaves the main settings as they were.
  int n = 0;
  // Passes both when the key was never set and when it holds something other than the 40 typed
  // before Apply.
  EXPECT_FALSE(ZPRM_Get("Sys/Main/nPoints", ZPRM_INT, &n) && n == 40);
}

TEST_F(Panels, ModelSettingsOkTakesTheValuesAndRangeFailuresKeepItOpen) {
  // 0.6 is above the limit for GridSens: error 767 appears, the field becomes 0.49 and the dialog
  // stays. The 90 typed along with it survives to the second OK.
  plat::ui::push_dialog(press("PARAMDLG", IDOK, {text(3007, "0.6"), text(3021, "90")}));
  plat::ui::push_dialog(press("PARAMDLG", IDOK));  // the field now holds the limit
  EXPECT_EQ(ModelSettingsDialog(), 1);
  auto err = last_error_shown();
  ASSERT_TRUE(err);
  EXPECT_EQ(err->title, "Ошибка 767");
  double sens = 0, angle = 0;
  ASSERT_TRUE(ZPRM_Get("Sys/Main/GridSens", ZPRM_DOUBLE, &sens));
  EXPECT_DOUBLE_EQ(sens, 0.49);
  ASSERT_TRUE(ZPRM_Get("Sys/Main/TolAngle", ZPRM_DOUBLE, &angle));
  // 90 degrees go back into the store as radians.
  EXPECT_DOUBLE_EQ(angle, 90 * 0.017453292519943295);
}

TEST_F(Panels, FunctionCurveStepMustBeUsable) {
  // The step must lead from t0 towards t1: -0.1 is refused for 0 to 1 but accepted for 1 to 0.
  // 1e-8 is too small a step, and 1e39, more than a float can hold, fails the range check before
  // the step is judged.
  const struct {
    const char* t0;
    const char* t1;
    const char* dt;
    const char* error;  // null: accepted
  } cases[] = {
      {"0", "1", "0.1", nullptr},
      {"0", "1", "1e-8", "Ошибка 713"},
      {"0", "1", "-0.1", "Ошибка 104"},
      {"1", "0", "-0.1", nullptr},
      {"0", "1", "1e39", "Ошибка 767"},
  };
  for (const auto& c : cases) {
    // Clears the errors of the row before; otherwise the accepted row after a refused one would
    // still find an error.
    plat::ui::reset();
    double t0 = 5, t1 = 6, dt = 0.5;
    char a[256] = "x(t)", b[256] = "y(t)", z[256] = "0";
    plat::ui::push_dialog(press("FUNCTPARAMDLG", IDOK, {text(3078, c.t0), text(3079, c.t1), text(3080, c.dt), text(3083, "t*2")}));
    // A refused step leaves the dialog open, so Cancel has to end it, and the call returns 0.
    if (c.error) plat::ui::push_dialog(press("FUNCTPARAMDLG", IDCANCEL));
    EXPECT_EQ(FunctParamDialog(&t0, &t1, &dt, a, b, z), c.error ? 0 : 1) << c.dt;
    auto err = last_error_shown();
    if (c.error) {
      ASSERT_TRUE(err) << c.dt;
      EXPECT_EQ(err->title, c.error);
      EXPECT_DOUBLE_EQ(t0, 5);  // the caller's values stay
      EXPECT_STREQ(z, "0");
    } else {
      EXPECT_FALSE(err);
      EXPECT_STREQ(z, "t*2");
      // Field 3083 belongs to the third text; the first was not typed into and comes back as
      // passed.
      EXPECT_STREQ(a, "x(t)");
    }
  }
}

TEST_F(Panels, FilletPanelsStartAtTheirDefaultsAndSaveToTheParameterFile) {
  // Queued before the opening call because the panel takes its answer there. It stays open
  // afterwards, so Read still finds the values.
  plat::ui::push_dialog(press("SET_BNDRR", 3406));
  FilletRrPanelOpen();
  // d starts at -1 so that the expected default of 0 proves Read wrote it.
  double r1 = 0, r2 = 0, d = -1;
  EXPECT_EQ(FilletRrPanelRead(&r1, &r2, &d), 1);
  EXPECT_DOUBLE_EQ(r1, 10.0);
  EXPECT_DOUBLE_EQ(r2, 20.0);
  EXPECT_DOUBLE_EQ(d, 0.0);
  FilletRrPanelClose();
  const std::string file = ini_text();
  for (const char* key : {"Sys/Bounds/FilletRr/R1", "Sys/Bounds/FilletRr/R2", "Sys/Bounds/FilletRr/D"})
    EXPECT_NE(file.find(key), std::string::npos) << key;

  // A radius below its range: the field takes the limit, and Read reports it.
  plat::ui::reset();
  plat::ui::push_dialog(press("SET_SRFR", 3406, {text(3402, "0"), check(3398, 0)}));
  SrfFilletRPanelOpen();
  // The error is already there before Read, since the answer was applied during opening. 766
  // reports a value below its range, 767 one above.
  auto err = last_error_shown();
  ASSERT_TRUE(err);
  EXPECT_EQ(err->title, "Ошибка 766");
  double r = 0;
  // extend starts at 1 so that the 0 expected later must come from the unchecked box 3398.
  int curves = 0, trim = 0, extend = 1, trim_ext = 0;
  EXPECT_EQ(SrfFilletRPanelRead(&r, &curves, &trim, &extend, &trim_ext), 1);
  EXPECT_DOUBLE_EQ(r, 1e-5);
  EXPECT_EQ(extend, 0);
  // The trim of the extension is out of reach while extend is off.
  EXPECT_THROW(plat::apply_dialog_answer(zor::shell::modeless_window("SET_SRFR"), press("SET_SRFR", 3406, {check(3399, 0)})),
               plat::ui::AnswerMismatch);
  SrfFilletRPanelClose();
  int stored = 1;
  ASSERT_TRUE(ZPRM_Get("Sys/Surfaces/Fillet/Extend", ZPRM_INT, &stored));
  EXPECT_EQ(stored, 0);
}

TEST_F(Panels, StockBlockGrowAndResetSpareLockedAndFixedValues) {
  // Three minimums come first, then three maximums. The first value is locked and the last one
  // fixed, so growing and resetting must pass over both.
  double block[6] = {0, 0, 0, 10, 10, 10};
  int locks[6] = {1, 0, 0, 0, 0, 0};
  const int fixed[6] = {0, 0, 0, 0, 0, 1};
  int result = -1;
  // The panel writes into block and result on each answer, without a Read, so both must live until
  // it is closed.
  EditBlockPanelOpen(block, locks, fixed, &result);
  HWND panel = zor::shell::modeless_window("EDITBLOCK");
  ASSERT_NE(panel, nullptr);
  // The rows work on one open panel, so their order matters. The first growth is 1, turning 0 and
  // 10 into -1 and 11; the next, by 2, adds to that and gives -3 and 13. 3287 returns to the
  // opening values. A growth of -20 would put a minimum at 20 and its maximum at -10. In the OK
  // row the growth field changes to 1 but is not applied, and a maximum equal to its minimum is
  // accepted.
  const struct {
    DialogAnswer answer;
    int result;
    double block[6];
  } steps[] = {
      {press("EDITBLOCK", 3286), 2, {0, -1, -1, 11, 11, 10}},
      {press("EDITBLOCK", 3286, {text(3038, "2")}), 2, {0, -3, -3, 13, 13, 10}},
      {press("EDITBLOCK", 3287), 2, {0, 0, 0, 10, 10, 10}},
      // A negative growth that would turn the block inside out changes nothing.
      {press("EDITBLOCK", 3286, {text(3038, "-20")}), 2, {0, 0, 0, 10, 10, 10}},
      {press("EDITBLOCK", IDOK, {text(3277, "0"), text(3038, "1")}), 1, {0, 0, 0, 0, 10, 10}},
      {press("EDITBLOCK", 4), 3, {0, 0, 0, 0, 10, 10}},
      {press("EDITBLOCK", IDCANCEL), 0, {0, 0, 0, 0, 10, 10}},
  };
  for (const auto& s : steps) {
    plat::apply_dialog_answer(panel, s.answer);
    EXPECT_EQ(result, s.result);
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(block[i], s.block[i]) << i;
  }
  // A locked field cannot be typed into; a fixed value's lock box cannot be clicked.
  EXPECT_THROW(plat::apply_dialog_answer(panel, press("EDITBLOCK", IDOK, {text(3275, "1")})), plat::ui::AnswerMismatch);
  EXPECT_THROW(plat::apply_dialog_answer(panel, press("EDITBLOCK", IDOK, {check(3284, 1)})), plat::ui::AnswerMismatch);
  // A minimum above its maximum is refused.
  plat::apply_dialog_answer(panel, press("EDITBLOCK", IDOK, {text(3276, "12")}));
  // Read returns 0 because the minimum of 12 lies above its maximum of 10.
  EXPECT_EQ(EditBlockPanelRead(), 0);
  EditBlockPanelClose();
  EXPECT_EQ(zor::shell::modeless_window("EDITBLOCK"), nullptr);
}

TEST_F(Panels, ColourPanelGivesOneColourForAll) {
  const int colours[5] = {1, 2, 3, 4, 5};
  // Box 3383 turns on one colour for all, and entry 7 of list 3017 supplies it. Cancel does not
  // discard the choice here, as Read comes afterwards.
  plat::ui::push_dialog(press("SETCOLOR", IDCANCEL, {check(3383, 1), {3017, FieldValue::Kind::Select, "", 7}}));
  SetColorPanelOpen(colours);
  int out[5] = {};
  SetColorPanelRead(out);
  for (int c : out) EXPECT_EQ(c, 7);
  SetColorPanelClose(out);
  EXPECT_EQ(out[4], 5);  // closing takes the five lists
}

TEST_F(Panels, SmallDialogsWriteBackOnlyOnOk) {
  double f1 = 0.5, f2 = 0.25, f3 = 1;
  int n1 = 10, n2 = 20, button = -1;
  // OK and buttons 3 and 4 all return 1 and are told apart by button. Cancel returns 0 and leaves
  // button at 2 from the row before.
  const struct {
    int pressed;
    int result;
    int button;
  } buttons[] = {{IDOK, 1, 0}, {3, 1, 1}, {4, 1, 2}, {IDCANCEL, 0, 2}};
  for (const auto& b : buttons) {
    plat::ui::push_dialog(press("PRIPASPRM", b.pressed, {text(3133, "12")}));
    EXPECT_EQ(PripasParamDialog(&f1, &f2, &f3, &n1, &n2, &button), b.result);
    EXPECT_EQ(button, b.button);
  }
  EXPECT_EQ(n1, 12);
  EXPECT_DOUBLE_EQ(f2, 0.25);

  int mode1 = 2, flag1 = 0, mode2 = 1, flag2 = 1;
  plat::ui::push_dialog(press("SHADEPARAMS", IDOK, {check(3327, 1), check(3110, 1), text(3329, "0.5")}));
  EXPECT_EQ(ShadeParamsDialog(&mode1, &flag1, &mode2, &flag2), 1);
  EXPECT_EQ(mode1, 3);
  EXPECT_EQ(flag1, 1);
  // The accuracy is not among the dialog's parameters; it goes to the store.
  double accuracy = 0;
  ASSERT_TRUE(ZPRM_Get("Sys/Shade/Accur", ZPRM_DOUBLE, &accuracy));
  EXPECT_DOUBLE_EQ(accuracy, 0.5);

  int a = 5, b = 6, c = 7, d = 8, choice = 0;
  // 1001 is refused and the dialog stays open, so Cancel follows and a keeps its 5.
  plat::ui::push_dialog(press("SURFPARAM", IDOK, {text(3001, "1001")}));
  plat::ui::push_dialog(press("SURFPARAM", IDCANCEL));
  SurfParamDialog(&a, &b, &c, &d, &choice);
  EXPECT_EQ(a, 5);
  plat::ui::push_dialog(press("SURFPARAM", IDOK, {text(3004, "9"), check(3199, 1)}));
  SurfParamDialog(&a, &b, &c, &d, &choice);
  EXPECT_EQ(d, 9);
  EXPECT_EQ(choice, 1);

  double uv[4] = {0.1, 0.2, 0.3, 0.4};
  const double lo[4] = {0, 0, 0, 0}, hi[4] = {1, 2, 1, 2};
  // 2.5 exceeds the upper limit of 2 for the second value. The first OK puts the limit into the
  // field and the second one accepts it.
  plat::ui::push_dialog(press("UV_COOR", IDOK, {text(3100, "2.5")}));
  plat::ui::push_dialog(press("UV_COOR", IDOK));
  EXPECT_EQ(UvCoorDialog(uv, lo, hi), 1);
  EXPECT_DOUBLE_EQ(uv[1], 2.0);

  int colour = 3, level = 1;
  plat::ui::push_dialog(press("EPROPERTY1", IDOK, {{3265, FieldValue::Kind::Select, "", 5}}));
  EXPECT_EQ(EntityPropertyDialog(0, &colour, &level), 1);
  EXPECT_EQ(colour, 5);

  int tol_ok = 0;
  double tol = 0;
  // As in the colour panel, Cancel does not undo the typed value: Read still returns 1 and 0.25
  // instead of the opening 0.1.
  plat::ui::push_dialog(press("SETSHADETOL", IDCANCEL, {text(3391, "0.25")}));
  ShadeTolPanelOpen(0.1);
  tol_ok = ShadeTolPanelRead(&tol);
  ShadeTolPanelClose();
  EXPECT_EQ(tol_ok, 1);
  EXPECT_DOUBLE_EQ(tol, 0.25);

  // Field 3001 is the third of the four values; the first keeps the 4 it was opened with.
  plat::ui::push_dialog(press("SETUV", IDCANCEL, {text(3001, "30")}));
  SetUvPanelOpen(4, 5, 6, 7);
  int u[4] = {};
  EXPECT_EQ(SetUvPanelRead(&u[0], &u[1], &u[2], &u[3]), 1);
  SetUvPanelClose();
  EXPECT_EQ(u[0], 4);
  EXPECT_EQ(u[2], 30);
}

}  // namespace
