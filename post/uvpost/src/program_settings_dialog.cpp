// The program settings dialog "APTSETTINGS" and the APT rewriting options
// "TRANSAPT".
#include <cstdio>
#include <cstring>
#include <string>

#include "param_dialog.h"
#include "uvpost/machine_dialogs.h"
#include "uvpost/make_program.h"
#include "uvpost/program_file.h"
#include "uvpost/program_settings_dialogs.h"
#include "uvpost/technology_settings.h"
#include "uvpost_context.h"

namespace uvpost {
namespace {

// Runs two parameter dialogs over the shared technology settings; each works mostly on local
// copies, which reach the live settings after RunParamDialog returns 1. In APT_Settings the fields
// are bound to a SettingsCopy, enable_settings greys controls from that same copy, and
// store_settings then settles the dependent points and replaces settings() and the program title.
// The point-B flag is the exception: it lives in context() and is edited in place.
// AptRewriteDialog folds two stored choices into one mode for the radio buttons and unfolds them
// on confirmation.
constexpr int kTitleSize = 130;

// Wire EDM works in the plane of the wire guides: its program points stand
// at z 10 and its start point at z 0.
void set_edm_heights(TechnologySettings& s) {
  s.program_point_1[2] = s.program_point_2[2] = s.operation_point[2] = 10.0;
  s.start_point[2] = 0.0;
}

struct SettingsCopy {
  // The dialog fields hold pointers into this struct, so it must stay in place until
  // RunParamDialog has returned.
  TechnologySettings s;
  char number[256] = {}, comment[256] = {};
  int tool_change = 0, start_mode = 0, switch_2 = 0;
  // Point B equals point A, remembered while the library is loaded.
  static int& b_equals_a() { return context().b_equals_a; }
};

void enable_settings(HWND dlg, const SettingsCopy& c) {
  const TechnologySettings& s = c.s;
  const bool free_points = c.start_mode == 0;
  const int b_is_a = SettingsCopy::b_equals_a();
  enable_items(dlg, {3067, 3068, 3180, 3178}, free_points);
  // Point B is locked while it follows A, because store_settings would overwrite whatever was
  // typed here.
  enable_items(dlg, {3070, 3071}, free_points && !b_is_a);
  enable_items(dlg, {3076, 3077}, free_points && !s.apply_program_point);
  // 3075 is the start point's z, which set_edm_heights fixes for wire EDM, so typing it there
  // would have no effect.
  enable_items(dlg, {3177, 3181, 3075}, s.machine_kind != kWireEdm);
  const bool milling = s.machine_kind == kMilling;
  enable_items(dlg, {3069}, milling && free_points);
  enable_items(dlg, {3072}, milling && free_points && !b_is_a);
  enable_items(dlg, {3078}, milling && free_points && s.apply_program_point);
  // Shown for information: they are not read back.
  SendDlgItemMessageA(dlg, 3080, EM_SETREADONLY, TRUE, 0);
  SendDlgItemMessageA(dlg, 3081, EM_SETREADONLY, TRUE, 0);
}

void store_settings(SettingsCopy& c) {
  TechnologySettings& s = c.s;
  if (SettingsCopy::b_equals_a())
    for (int k = 0; k < 3; ++k) s.program_point_2[k] = s.program_point_1[k];
  if (s.apply_program_point)
    for (int k = 0; k < 3; ++k) s.operation_point[k] = s.program_point_1[k];
  s.start_point_mode = s.start_point_mode_2 = c.start_mode;
  s.tool_change_check = static_cast<int16_t>(c.tool_change);
  s.settings_switches[1] = c.switch_2;
  // Runs after the point copies above, so the fixed wire heights win over any copied z.
  if (s.machine_kind == kWireEdm) set_edm_heights(s);
  settings() = s;
  // With both texts empty the old title stays. Otherwise number "12" and comment "plate" give
  // "12,plate".
  if (c.number[0] || c.comment[0]) {
    std::string title = std::string(c.number) + "," + c.comment;
    // The cut falls at the end: a 4-character number and the comma leave 125 characters for the
    // comment.
    if (title.size() > kTitleSize) title.resize(kTitleSize);
    program().title = title;
  }
  program().modified = true;
  ModeStgWrite();
}

}  // namespace

int APT_Settings(HWND owner) {
  SettingsCopy c;
  c.s = settings();
  // Shown as they will be stored; the settings change only when confirmed.
  if (c.s.machine_kind == kWireEdm) set_edm_heights(c.s);
  TechnologySettings& s = c.s;
  SplitProgramTitle(program().title.c_str(), c.number, sizeof c.number, c.comment, sizeof c.comment);
  c.tool_change = s.tool_change_check, c.start_mode = s.start_point_mode, c.switch_2 = s.settings_switches[1];
  // Return codes: 0 cancelled, 1 confirmed, 2 closed through command 1326, 3 closed because
  // SetBlock returned 2.
  int result = 1;
  ParamDialog d;
  d.name = "APTSETTINGS", d.framework = true, d.place = &dialog_place(d.name);
  d.fields = {text_field(3176, c.comment, sizeof c.comment), text_field(3079, c.number, sizeof c.number)};
  // Rows run parallel to points below and columns are x, y, z: p = 2, k = 1 binds control 3071 to
  // program_point_2[1]. Reorder both tables together.
  const int point_ids[4][3] = {{3076, 3077, 3078}, {3067, 3068, 3069}, {3070, 3071, 3072}, {3073, 3074, 3075}};
  double* points[4] = {s.operation_point, s.program_point_1, s.program_point_2, s.start_point};
  for (int p = 0; p < 4; ++p)
    for (int k = 0; k < 3; ++k) d.fields.push_back(real_field(point_ids[p][k], &points[p][k]));
  d.fields.push_back(int_range(1314, &s.settings_switches[0], 0, 1000));
  for (auto [id, v] : {std::pair{3177, &c.tool_change}, {3180, &SettingsCopy::b_equals_a()},
                       {3178, &s.apply_program_point}, {3181, &s.settings_flag_1}, {3179, &c.start_mode},
                       {1222, &c.switch_2}, {1224, &s.block_switch}, {1223, &s.start_point_shown}})
    d.fields.push_back(check_field(id, v));
  d.groups = {RadioGroup{{3254, 3255, 3256, 3257, 3258}, &s.machine_kind}};
  d.init = [&](HWND dlg) {
    SetDlgItemDoubleText(dlg, 3080, s.fraction_setting);
    SetDlgItemDoubleText(dlg, 3081, s.aptsettings_value);
  };
  d.enable = [&](HWND dlg) { enable_settings(dlg, c); };
  d.command = [&](HWND dlg, int id) {
    if (id == 4) {
      if (SetBlock(dlg) == 2) {
        result = 3;
        EndDialog(dlg, 1);
      }
      return true;
    }
    if (id == 1326) {
      // The dialog stays open when a field cannot be read. Ending it with 1 takes the same path as
      // a normal confirmation, so the settings are stored.
      if (read_fields(dlg, d)) {
        result = 2;
        EndDialog(dlg, 1);
      }
      return true;
    }
    return false;
  };
  // The point-B flag is the dialog's own: a cancel puts it back.
  const int b_before = SettingsCopy::b_equals_a();
  if (RunParamDialog(owner, d) != 1) {
    SettingsCopy::b_equals_a() = b_before;
    return 0;
  }
  store_settings(c);
  // Sent after store_settings, so the composition dialog handles the command with the new settings
  // in place.
  if (result == 2 && composition().dialog) SendMessageA(composition().dialog, WM_COMMAND, 1326, 0);
  return result;
}

int AptRewriteDialog(HWND owner) {
  TechnologySettings& live = settings();
  int& last_method = context().rewrite_method;
  int& last_variant = context().rewrite_variant;
  double params[3];
  for (int k = 0; k < 3; ++k) params[k] = live.apt_rewrite_params[k];
  int mode = 0, method = last_method, variant = last_variant;
  // A choice of -1 means not selected. Choices {3, -1} open as mode 1 with method 3, {-1, -1} as
  // mode 0; if both were set, the second would win.
  if (live.apt_rewrite_choice[0] >= 0) mode = 1, method = live.apt_rewrite_choice[0];
  if (live.apt_rewrite_choice[1] >= 0) mode = 2, variant = live.apt_rewrite_choice[1];
  ParamDialog d;
  d.name = "TRANSAPT", d.place = &dialog_place(d.name);
  d.fields = {real_range(3264, &params[0], 0, kDoubleMax), real_range(3268, &params[1], 0, kDoubleMax),
              real_range(3267, &params[2], 0, kDoubleMax)};
  d.groups = {RadioGroup{{3256, 3257, 3258}, &mode}, RadioGroup{{3260, 3262, 3263, 3261, 3259}, &method},
              RadioGroup{{3265, 3266}, &variant}};
  d.enable = [&](HWND dlg) {
    enable_items(dlg, {3260, 3262, 3263, 3261, 3259, 3268, 3267}, mode == 1);
    enable_items(dlg, {3265, 3266}, mode == 2);
    enable_items(dlg, {3264}, mode != 0);
  };
  if (RunParamDialog(owner, d) != 1) return 0;
  for (int k = 0; k < 3; ++k) live.apt_rewrite_params[k] = params[k];
  // Both are cleared first, so at most one choice is non-negative afterwards and mode 0 leaves
  // both at -1.
  live.apt_rewrite_choice[0] = live.apt_rewrite_choice[1] = -1;
  if (mode == 1) live.apt_rewrite_choice[0] = method;
  if (mode == 2) live.apt_rewrite_choice[1] = variant;
  // Remembered even when the mode does not use them, so the next opening proposes the same method
  // and variant.
  last_method = method, last_variant = variant;
  return 1;
}

}  // namespace uvpost
