// The command, drilling and correction dialogs of operations.
#include "uvpost/operation_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "param_dialog.h"
#include "shell/file_dialogs.h"
#include "uvpost/machine_dialogs.h"
#include "uvpost/make_program.h"
#include "uvpost/operation_list.h"
#include "uvpost/technology_settings.h"
#include "utils/dialog_fields.h"
#include "uvpost_context.h"

namespace uvpost {
namespace {

// StoreDrillChoice puts this into the first cycle value for cycles 81 to 89, where a user cycle
// has a number of its own.
constexpr double kStandardCycle = -1000001.0;
// The position in this array is the command kind, in the same order as the radio group in
// run_command_dialog.
const int kKindButtons[] = {1267, 1266, 1265, 1264, 1270};
// The position is the cycle index that StoreDrillChoice takes, 0 to 10. Controls 1109 to 1111 also
// occur in kCycleValueIds, where they are number fields of other dialogs, so one dialog cannot use
// both arrays.
const int kCycleButtons[] = {1101, 1102, 1103, 1104, 1105, 1106, 1107, 1108, 1109, 1110, 1111};
// The numbers skip 1113, so a control cannot be computed from its index; go through this array.
const int kCycleValueIds[8] = {1109, 1110, 1111, 1112, 1114, 1115, 1116, 1117};

RadioGroup group(std::vector<int> ids, int* value) { return RadioGroup{std::move(ids), value}; }

// Each kind has its own controls, and kinds 1 and 2 share the number and the command point. This
// is a function of the current kind and check values only, so it can run again after any change.
void enable_command(HWND dlg, int kind, bool existing, int keep_point) {
  enable_items(dlg, {1257, 1258}, kind == 0);
  enable_items(dlg, {1262, 3079, 3080, 3081, 1273}, kind == 1 || kind == 2);
  enable_items(dlg, {1259, 1260, 1261}, kind == 1);
  enable_items(dlg, {1263}, kind == 3);
  enable_items(dlg, {1269, 1271, 1272}, kind == 4);
  // With an existing command, only the button of its own kind stays usable among the first four,
  // so it cannot be switched to another of them.
  if (existing)
    for (int k = 0; k < 4; ++k) EnableWindow(GetDlgItem(dlg, kKindButtons[k]), k == kind);
  enable_items(dlg, {3076, 3077, 3078}, keep_point == 0);
}

// Edits copies of the command, the operation point and the command point, and stores them together
// on acceptance. Returns 0 for cancel, 1 for OK and 2 when the user left through button 1273.
int run_command_dialog(HWND owner, CommandValues* v, bool existing) {
  TechnologySettings& s = settings();
  ParamBlock& values = operation_values();
  CommandValues c = *v;
  double op_point[3], cmd_point[3];
  for (int k = 0; k < 3; ++k) op_point[k] = s.operation_point[k], cmd_point[k] = values[kCommandPoint + k];
  char text[256], path[258];
  // The fields edit fixed buffers. snprintf cuts longer strings to 255 characters for the text and
  // 257 for the path and always ends them with a zero.
  std::snprintf(text, sizeof text, "%s", c.text.c_str());
  std::snprintf(path, sizeof path, "%s", c.file.c_str());
  int system = c.dialect, pick = 0;
  ParamDialog d;
  d.name = "TCOM", d.place = &dialog_place(d.name);
  d.fields = {real_range(1259, &c.a, -kFlt, kFlt),      real_range(1260, &c.b, -kFlt, kFlt),
              real_range(1261, &c.c, -kFlt, kFlt),      real_range(3079, &cmd_point[0], -kFlt, kFlt),
              real_range(3080, &cmd_point[1], -kFlt, kFlt), real_range(3081, &cmd_point[2], -kFlt, kFlt),
              real_field(3076, &op_point[0]),           real_field(3077, &op_point[1]),
              real_field(3078, &op_point[2]),           int_range(1262, &c.number, 0, 10000),
              text_field(1263, text, sizeof text),      check_field(1222, &c.check),
              text_field(1269, path, sizeof path)};
  d.groups = {group({1267, 1266, 1265, 1264, 1270}, &c.kind), group({1257, 1258}, &c.stop_kind)};
  // The callbacks capture locals by reference. That works because RunParamDialog returns before
  // these locals go out of scope.
  d.init = [&](HWND dlg) { FillComboFromMessage(dlg, 1271, system, 705); };
  d.enable = [&](HWND dlg) { enable_command(dlg, c.kind, existing, c.check); };
  d.command = [&](HWND dlg, int id) {
    if (id == 1272) {
      char file[260];
      GetDlgItemTextA(dlg, 1269, file, sizeof file);
      // The file filter follows the dialect chosen in the combo at this moment, not the one the
      // command came with.
      if (ZorFileOpenDlg(file, nullptr, 1, 1, InclusionFilterMessage(system))) SetDlgItemTextA(dlg, 1269, file);
      return true;
    }
    // Combo 1271 is not among d.fields, so its selection is tracked here by hand and reaches
    // c.dialect only after acceptance.
    if (id == 1271) {
      const LRESULT sel = SendDlgItemMessageA(dlg, 1271, CB_GETCURSEL, 0, 0);
      if (sel >= 0) system = static_cast<int>(sel);
      return true;
    }
    if (id == 1273) {
      // The dialog closes with the same result as OK, so the fields must read first. Only pick
      // tells the two ways out apart.
      if (read_fields(dlg, d)) {
        pick = 1;
        EndDialog(dlg, 1);
      }
      return true;
    }
    return false;
  };
  if (RunParamDialog(owner, d) != 1) return 0;
  c.text = text, c.file = path, c.dialect = system;
  *v = c;
  for (int k = 0; k < 3; ++k) s.operation_point[k] = op_point[k], values[kCommandPoint + k] = cmd_point[k];
  // The message goes out after the new values are stored, so its handler finds them in place.
  // SendMessageA waits until the composition dialog has handled it.
  if (pick && composition().dialog) SendMessageA(composition().dialog, WM_COMMAND, 1273, 0);
  return pick ? 2 : 1;
}

}  // namespace

// Dialects 2 and 6 share one filter message, and a dialect not listed, such as 0, 1 or 3, gets
// 751.
int InclusionFilterMessage(int system) {
  switch (system) {
    case 2:
    case 6: return 776;
    case 4: return 768;
    case 5: return 769;
    case 7: return 774;
    default: return 751;
  }
}

int CommandDialog(HWND owner, CommandValues* v, bool existing) { return run_command_dialog(owner, v, existing); }

int NewCommandDialog(HWND owner, CommandValues* v, const double command_point[3]) {
  // run_command_dialog takes its starting command point from the operation values, so the point
  // has to be there before the call. It stays there after a cancel too.
  for (int k = 0; k < 3; ++k) operation_values()[kCommandPoint + k] = command_point[k];
  return run_command_dialog(owner, v, false);
}

// Returns 1 and writes the number and all eight values after OK. Otherwise it returns 0 and both
// stay as they were.
int CycleValuesDialog(HWND owner, int* number, double values[8]) {
  int n = *number;
  double v[8];
  std::copy(values, values + 8, v);
  ParamDialog d;
  d.name = "DCICLE", d.place = &dialog_place(d.name);
  d.fields = {int_range(1108, &n, 2, 32000)};
  for (int k = 0; k < 8; ++k) d.fields.push_back(real_range(kCycleValueIds[k], &v[k], -kFlt, kFlt));
  if (RunParamDialog(owner, d) != 1) return 0;
  *number = n;
  std::copy(v, v + 8, values);
  return 1;
}

// Works on copies of the settings and operation values and stores them only after OK. The return
// level is a radio index inside the dialog: 99 becomes 1, anything else 0, and on the way out
// these become 99 and 98.
int DrillParamsDialog(HWND owner, int full, int* cycle_index, int* return_level) {
  TechnologySettings s = settings();
  ParamBlock b = operation_values();
  // The tool field accepts 0 to 10000, so a negative stored number is raised to 0 to start within
  // range.
  int tool = std::max(static_cast<int>(b[kToolNumber]), 0), length_register = static_cast<int>(b[kLengthRegister]);
  // The radio groups need int pointers, so the length mode and coolant are held in ints and
  // converted back after OK.
  int length_mode = static_cast<int>(b[kLengthMode]), coolant = s.coolant_mode;
  int use_toolpath = use_toolpath_technology(), index = *cycle_index, level = *return_level == 99 ? 1 : 0;
  double delay = b[25];
  ParamDialog d;
  d.name = "DRILLPARAMS", d.framework = true, d.place = &dialog_place(d.name);
  d.fields = {feed_field(3143, &s.feed_first), feed_field(3144, &s.feed_safe),
              real_range(3145, &s.feed_plunge, 0, kFlt), real_field(3026, &s.height_max),
              real_field(3027, &s.height_safe), real_field(3043, &s.height_begin),
              optional_field(3044, &s.height_work), real_range(3048, &s.height_slice, 0, kFlt),
              real_field(3049, &s.spindle_speed), real_range(3077, &delay, 0, kFlt),
              real_field(3299, &s.operation_point[0]), real_field(3084, &s.operation_point[1]),
              real_field(3085, &s.operation_point[2]), int_range(3078, &tool, 0, 10000),
              int_field(3082, &length_register), check_field(3298, &use_toolpath)};
  d.groups = {group({3081, 3083, 3080}, &length_mode), group({3149, 3150, 3148}, &coolant),
              group(std::vector<int>(std::begin(kCycleButtons), std::end(kCycleButtons)), &index),
              group({1247, 1248}, &level)};
  d.enable = [&](HWND dlg) {
    // With full equal to 0, the tool number, the length correction and the operation point can be
    // seen but not changed.
    if (full == 0) {
      enable_items(dlg, {3082, 3078, 3299, 3084, 3085, 3083, 3081, 3080}, false);
      return;
    }
    // Length mode 2, the third button of its group, takes no register.
    EnableWindow(GetDlgItem(dlg, 3082), length_mode != 2);
    enable_items(dlg, {3298}, false);
  };
  if (RunParamDialog(owner, d) != 1) return 0;
  s.coolant_mode = static_cast<int16_t>(coolant);
  // The whole structure is replaced, so a setting changed elsewhere while the dialog was open is
  // overwritten by the copy taken at the start.
  settings() = s;
  // Only the four elements edited here go back to the operation values. The rest of the local copy
  // b is dropped.
  ParamBlock& live = operation_values();
  live[kToolNumber] = tool, live[kLengthRegister] = length_register, live[kLengthMode] = length_mode;
  live[25] = delay;
  use_toolpath_technology() = use_toolpath;
  *cycle_index = index;
  *return_level = level ? 99 : 98;
  ModeStgWrite();
  return 1;
}

int LatheDrillDialog(HWND owner, int* flag, double* slice, int* cycle_code, double values[8]) {
  // A cycle code of -1 means the standard cycle. It shows as a ticked box with 0 in the number
  // field, whose range starts at 0, and on OK a ticked box gives -1 again whatever that field
  // holds.
  int on = *flag, standard = *cycle_code == -1 ? 1 : 0, code = std::max(*cycle_code, 0);
  double v[8], depth = *slice;
  std::copy(values, values + 8, v);
  ParamDialog d;
  d.name = "DRILL1", d.place = &dialog_place(d.name);
  d.fields = {int_range(1108, &code, 0, 32000)};
  for (int k = 0; k < 8; ++k) d.fields.push_back(real_range(kCycleValueIds[k], &v[k], -kFlt, kFlt));
  d.fields.push_back(real_range(3048, &depth, 0, kFlt));
  d.fields.push_back(check_field(1222, &on));
  d.fields.push_back(check_field(1223, &standard));
  // The two boxes leave three states. With standard ticked all number fields are locked, with only
  // 1222 ticked the slice depth is open, and with neither the cycle number and its eight values
  // are open.
  d.enable = [&](HWND dlg) {
    enable_items(dlg, {3048}, on && !standard);
    enable_items(dlg, {1108, 1109, 1110, 1111, 1112, 1114, 1115, 1116, 1117}, !on && !standard);
  };
  if (RunParamDialog(owner, d) != 1) return 0;
  *flag = on, *slice = depth;
  *cycle_code = standard ? -1 : code;
  std::copy(v, v + 8, values);
  return 1;
}

namespace {

int drill_dialog(HWND owner, int* cycle_index, int* return_level, bool for_calls) {
  int index = *cycle_index, level = *return_level == 99 ? 1 : 0;
  // For calls, index 0 is not on offer: the start moves to 1 and the first button, 1101, is
  // disabled below, so OK cannot return 0.
  if (for_calls && index == 0) index = 1;
  ParamDialog d;
  d.name = "DRILL", d.place = &dialog_place(d.name);
  d.groups = {group(std::vector<int>(std::begin(kCycleButtons), std::end(kCycleButtons)), &index),
              group({1247, 1248}, &level)};
  d.enable = [for_calls](HWND dlg) {
    if (for_calls) enable_items(dlg, {1101}, false);
  };
  if (RunParamDialog(owner, d) != 1) return 0;
  *cycle_index = index;
  *return_level = level ? 99 : 98;
  return 1;
}

}  // namespace

int DrillCycleDialog(HWND owner, int* cycle_index, int* return_level) {
  return drill_dialog(owner, cycle_index, return_level, false);
}

int DrillCycleDialogForCalls(HWND owner, int* cycle_index, int* return_level) {
  return drill_dialog(owner, cycle_index, return_level, true);
}

// Writes the chosen cycle into an operation's block. True means a user cycle was chosen and its
// eight values, now zero, are still to be filled in.
bool StoreDrillChoice(double* block, int cycle_index, int return_level) {
  bool ask = false;
  if (cycle_index >= 1 && cycle_index <= 9) {
    // Index 3, for example, stores code 83, and index 9 stores 89.
    block[kCycleCode] = 80 + cycle_index;
    block[kCycleValues] = kStandardCycle;
  } else if (cycle_index == 10) {
    block[kCycleCode] = 2;
    for (int k = 0; k < 8; ++k) block[kCycleValues + k] = 0;
    ask = true;
  } else {
    // Index 0 and any index above 10 or below 0 come here. The cycle values are left alone, except
    // for element 34, set below.
    block[kCycleCode] = 1;
  }
  // The return level shares element 34 with the last user cycle value: it
  // is stored after the values are cleared, and a user cycle's own values
  // take the place afterwards.
  block[34] = return_level;
  return ask;
}

namespace {

// The radius group (side and register 1124), the length group (mode and
// register 1128) or both, by mode 0, 1 or 2.
int correction_dialog(HWND owner, const char* name, int mode, int* radius_reg, int* length_reg, int* radius_side,
                      int* length_mode, zor::shell::DialogPlace* where) {
  // A null register pointer means that the dialog has no such group. Its local then stays 0 and is
  // never written back.
  int rr = radius_reg ? *radius_reg : 0, lr = length_reg ? *length_reg : 0;
  int rs = radius_side ? *radius_side : 0, lm = length_mode ? *length_mode : 0;
  ParamDialog d;
  d.name = name, d.place = where;
  if (radius_reg) {
    d.fields.push_back(int_range(1124, &rr, 0, 1000));
    d.groups.push_back(group({1121, 1122, 1123}, &rs));
  }
  if (length_reg) {
    d.fields.push_back(int_range(1128, &lr, 0, 1000));
    d.groups.push_back(group({1125, 1126, 1127}, &lm));
  }
  d.enable = [mode](HWND dlg) {
    // Mode 0 opens the radius controls, mode 1 the length controls and mode 2 both. For any other
    // mode the controls stay as the dialog has them.
    if (mode < 0 || mode > 2) return;
    enable_items(dlg, {1121, 1122, 1123, 1124}, mode != 1);
    enable_items(dlg, {1125, 1126, 1127, 1128}, mode != 0);
  };
  if (RunParamDialog(owner, d) != 1) return 0;
  // Side and length mode are written without a check of their own, so a caller that passes a
  // register must pass its partner too.
  if (radius_reg) *radius_reg = rr, *radius_side = rs;
  if (length_reg) *length_reg = lr, *length_mode = lm;
  return 1;
}

}  // namespace

int RadiusCorrectionDialog(HWND owner, int* reg, int* side) {
  return correction_dialog(owner, "CORRECTR", 0, reg, nullptr, side, nullptr, &dialog_place("CORRECTR"));
}

int LengthCorrectionDialog(HWND owner, int* reg, int* mode) {
  return correction_dialog(owner, "CORRECTL", 1, nullptr, reg, nullptr, mode, &dialog_place("CORRECTL"));
}

// Both groups are present here and mode decides which can be edited. After OK all four values are
// written back, those of a locked group included.
int CorrectionDialog(HWND owner, int mode, int* radius_reg, int* length_reg, int* radius_side, int* length_mode) {
  return correction_dialog(owner, "CORRECT", mode, radius_reg, length_reg, radius_side, length_mode, &dialog_place("CORRECT"));
}

}  // namespace uvpost
