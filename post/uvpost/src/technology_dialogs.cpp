// The technology dialogs of the machining kinds: each edits copies of the
// settings and of the operation values and stores them only when confirmed.
#include "uvpost/technology_dialogs.h"

#include <algorithm>
#include <cmath>

#include "param_dialog.h"
#include "uvpost/operation_list.h"
#include "uvpost/technology_settings.h"
#include "uvpost_context.h"

namespace uvpost {
namespace {

// Runs the dialog of each machining kind on local copies of the settings and of the operation
// values, whose addresses are handed to the dialog's fields and radio groups. After a confirmation
// the dialog first converts its helper variables back into the copies, then finish stores both
// copies and calls ModeStgWrite. TechnologyDialogOfKind picks the dialog by machine kind. Block
// values are doubles, so as_int cuts them to whole numbers: 3.7 gives 3, a value that is not
// finite gives 0, and the clamp to 2e9 keeps the cast within int.
int as_int(double v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, -2e9, 2e9)) : 0; }

// The values of the operation block the dialogs edit, as plain locals.
struct OperationCopy {
  int tool, radius_side, radius_register, length_mode, length_register;
  double aux_fraction, delay;

  OperationCopy() {
    // Only the copy is truncated; a block value such as 3.7 stays in the block unless the dialog
    // is confirmed, when store writes 3 over it.
    const ParamBlock& b = operation_values();
    tool = as_int(b[kToolNumber]);
    radius_side = as_int(b[kRadiusSide]), radius_register = as_int(b[kRadiusRegister]);
    length_mode = as_int(b[kLengthMode]), length_register = as_int(b[kLengthRegister]);
    aux_fraction = b[22], delay = b[25];
  }
  // Writes all seven values, including those whose controls were disabled.
  void store() const {
    ParamBlock& b = operation_values();
    b[kToolNumber] = tool, b[kRadiusSide] = radius_side, b[kRadiusRegister] = radius_register;
    b[kLengthMode] = length_mode, b[kLengthRegister] = length_register;
    b[22] = aux_fraction, b[25] = delay;
  }
};

RadioGroup group(std::vector<int> ids, int* value) { return RadioGroup{std::move(ids), value}; }

// The whole settings object is replaced, so whatever else changed in settings() since the dialog
// took its copy is overwritten. ModeStgWrite comes last, after both copies are in place. Any
// result other than 1 stores nothing and gives 0.
int finish(int result, TechnologySettings& s, const OperationCopy& o) {
  if (result != 1) return 0;
  settings() = s;
  o.store();
  ModeStgWrite();
  return 1;
}

}  // namespace

int APT_Params(HWND owner, int full) {
  TechnologySettings s = settings();
  OperationCopy o;
  int coolant = s.coolant_mode, use_toolpath = use_toolpath_technology();
  // The field accepts 0 to 10000, so a negative number is raised to 0 for display: -5 shows as 0
  // and replaces the block's value only on confirmation.
  int tool = std::max(o.tool, 0);
  ParamDialog d;
  d.name = "APTPARAMS", d.framework = true, d.place = &dialog_place(d.name);
  // Control 3075 edits block value 22 as a fraction from 0 to 1; the turning dialog keeps a radio
  // choice in the same element.
  d.fields = {feed_field(3143, &s.feed_first), feed_field(3144, &s.feed_safe),
              real_range(3145, &s.feed_plunge, 0, kFlt), real_range(3146, &s.feed_work, 0, kFlt),
              real_range(3147, &s.feed_reduced, 0, kFlt), real_field(3026, &s.height_max),
              real_field(3027, &s.height_safe), real_field(3043, &s.height_begin),
              optional_field(3044, &s.height_work), real_range(3048, &s.height_slice, 0, kFlt),
              real_range(3050, &s.mill_params_2, 0, kFlt), real_field(3070, &s.mill_params[0]),
              real_field(3071, &s.mill_params[1]), real_range(3072, &s.mill_params[2], 0, kFlt),
              real_field(3049, &s.spindle_speed), real_range(3075, &o.aux_fraction, 0, 1),
              real_range(3077, &o.delay, 0, kFlt), real_field(3299, &s.operation_point[0]),
              real_field(3084, &s.operation_point[1]), real_field(3085, &s.operation_point[2]),
              int_range(3078, &tool, 0, 10000), int_field(1259, &o.radius_register),
              int_field(3082, &o.length_register), check_field(3298, &use_toolpath),
              check_field(1361, &s.mill_params_2_int)};
  d.groups = {group({3141, 3079, 3140}, &o.radius_side), group({3081, 3083, 3080}, &o.length_mode),
              group({3149, 3150, 3148}, &coolant)};
  // Tests the local copies that the fields point to, not settings(), so it follows choices that
  // are not yet confirmed.
  d.enable = [&](HWND dlg) {
    if (full == 0) {
      enable_items(dlg, {1259, 3082, 3078, 3299, 3084, 3085, 3141, 3079, 3140, 3081, 3083, 3080}, false);
    } else {
      // Choice 2 of a radio group switches off the register number that belongs to it.
      EnableWindow(GetDlgItem(dlg, 1259), o.radius_side != 2);
      EnableWindow(GetDlgItem(dlg, 3082), o.length_mode != 2);
      enable_items(dlg, {3298}, false);
      // The operation point can be edited only while apply_program_point is 0, a setting this
      // dialog does not change itself.
      enable_items(dlg, {3299, 3084, 3085}, s.apply_program_point == 0);
    }
    // Depends on check box 1361 alone, whatever full is.
    EnableWindow(GetDlgItem(dlg, 3050), s.mill_params_2_int != 0);
  };
  const int r = RunParamDialog(owner, d);
  if (r == 1) {
    // The radio group needs an int while the setting is an int16_t, hence the separate variable
    // and the cast. The toolpath switch lies outside both copies, so finish would not store it.
    s.coolant_mode = static_cast<int16_t>(coolant);
    o.tool = tool;
    use_toolpath_technology() = use_toolpath;
  }
  return finish(r, s, o);
}

int LatheParamsDialog(HWND owner, int full) {
  TechnologySettings s = settings();
  OperationCopy o;
  // The retract direction is 0..3; anything else starts again at 0, also
  // when the dialog is then cancelled.
  if (o.radius_side < 0 || o.radius_side > 3) {
    o.radius_side = 0;
    operation_values()[kRadiusSide] = 0;
  }
  int coolant = s.coolant_mode, tool = std::max(o.tool, 0);
  // For turning, block value 22 holds this choice as a number, so 1.0 becomes choice 1.
  int side = as_int(o.aux_fraction);
  // Up and down retracts and the y of the point are shown as diameters.
  double up = 2 * s.lathe_heights[0], down = 2 * s.lathe_heights[1], y = 2 * s.operation_point[1];
  ParamDialog d;
  d.name = "LATHPARAMS", d.framework = true, d.place = &dialog_place(d.name);
  // The control ids do not mean the same as in APT_Params: here 3147 is the work feed and 3146 the
  // reduced feed, the other way round from milling. Copying a field line between the two dialogs
  // would swap them.
  d.fields = {feed_field(3143, &s.feed_first), feed_field(3144, &s.feed_safe), feed_field(3147, &s.feed_work),
              real_range(3145, &s.feed_plunge, 0, kFlt), real_range(3146, &s.feed_reduced, 0, kFlt),
              real_field(3026, &up), real_field(3027, &down), real_field(3043, &s.lathe_heights[2]),
              real_field(3044, &s.lathe_heights[3]), real_range(3048, &s.height_slice, 0, kFlt),
              real_field(3049, &s.spindle_speed), real_range(3077, &o.delay, 0, kFlt),
              int_range(3078, &tool, 0, 10000), real_field(3299, &s.operation_point[0]), real_field(3084, &y),
              int_field(3082, &o.length_register), int_field(1259, &o.radius_register)};
  // radius_side holds the retract direction here, and the buttons 3141, 3079 and 3140, which edit
  // it in milling, set side instead.
  d.groups = {group({1215, 1216, 1217, 1218}, &o.radius_side), group({3141, 3079, 3140}, &side),
              group({3081, 3083, 3080}, &o.length_mode), group({3149, 3150, 3148}, &coolant)};
  d.enable = [&](HWND dlg) {
    if (full == 0) {
      enable_items(dlg, {3082, 1259, 3078, 3083, 3081, 3080, 3141, 3079, 3140}, false);
      return;
    }
    EnableWindow(GetDlgItem(dlg, 1259), side != 2);
    EnableWindow(GetDlgItem(dlg, 3082), o.length_mode != 2);
    // With full equal to 2 the tool data stay editable but the retract direction is locked.
    if (full == 2) enable_items(dlg, {1215, 1216, 1217, 1218}, false);
  };
  const int r = RunParamDialog(owner, d);
  if (r == 1) {
    // Undoes the doubling made for display: a stored 20 is shown as 40 and comes back as 20. It
    // must run before finish copies s into the settings.
    s.lathe_heights[0] = up / 2, s.lathe_heights[1] = down / 2, s.operation_point[1] = y / 2;
    s.coolant_mode = static_cast<int16_t>(coolant);
    // The choice goes back through aux_fraction, which store writes to block value 22.
    o.tool = tool, o.aux_fraction = side;
  }
  return finish(r, s, o);
}

namespace {

// The three simple kinds share their feed fields, tool, register and side.
int simple_kind_dialog(HWND owner, int full, int kind, const char* name) {
  TechnologySettings s = settings();
  OperationCopy o;
  // One field stands for both the first and the safe feed. With 100 and 300 stored it shows 300,
  // and confirming sets both to 300 even if nothing was typed.
  double feed = s.feed_safe;
  int coolant = s.coolant_mode;
  ParamDialog d;
  d.name = name, d.framework = true, d.place = &dialog_place(d.name);
  d.fields = {feed_field(3143, &feed), real_range(3146, &s.feed_work, 0, kFlt)};
  if (kind == kWireEdm) {
    d.fields.push_back(real_field(3026, &s.edm_upper_height));
    d.fields.push_back(optional_field(3027, &s.edm_lower_height));
    d.fields.push_back(real_field(1265, &s.edm_value));
    d.fields.push_back(int_range(3078, &o.tool, 0, 10000));
    d.fields.push_back(int_field(1259, &o.radius_register));
    // Controls 1262, 1263 and 1264 edit edm_ints 0, 1 and 2.
    for (int k = 0; k < 3; ++k) d.fields.push_back(int_range(1262 + k, &s.edm_ints[k], 0, 10000));
  } else if (kind == kPunching) {
    d.fields.push_back(real_field(1357, &s.height_slice));
    d.fields.push_back(int_field(1259, &o.radius_register));
    d.fields.push_back(int_range(3078, &o.tool, 0, 10000));
  } else {
    d.fields.push_back(int_range(3078, &o.tool, 0, 10000));
    d.fields.push_back(int_field(1259, &o.radius_register));
  }
  d.groups = {group({1261, 1260, 3140}, &o.radius_side)};
  // Only punching offers a choice for the coolant; for the other two kinds the value goes back as
  // it came.
  if (kind == kPunching) d.groups.push_back(group({3141, 1263}, &coolant));
  // Unlike the milling and turning dialogs, this one sets the five controls either way by full
  // alone, whatever is chosen in the radio group.
  d.enable = [full](HWND dlg) { enable_items(dlg, {1259, 3078, 1260, 1261, 3140}, full != 0); };
  const int r = RunParamDialog(owner, d);
  if (r == 1) {
    s.feed_first = s.feed_safe = feed;
    s.coolant_mode = static_cast<int16_t>(coolant);
  }
  return finish(r, s, o);
}

}  // namespace

// The kind is passed in, not read from the settings, so these three work whatever machine_kind
// says.
int EdmParamsDialog(HWND owner, int full) { return simple_kind_dialog(owner, full, kWireEdm, "EDMPARAMS"); }
int PunchParamsDialog(HWND owner, int full) { return simple_kind_dialog(owner, full, kPunching, "PUNCHPARAMS"); }
int CutParamsDialog(HWND owner, int full) { return simple_kind_dialog(owner, full, kCutting, "CUTPARAMS"); }

// Milling and any unlisted machine kind open the milling dialog. The result is that of finish: 1
// when stored, otherwise 0.
int TechnologyDialogOfKind(HWND owner, int full) {
  switch (settings().machine_kind) {
    case kTurning: return LatheParamsDialog(owner, full);
    case kWireEdm: return EdmParamsDialog(owner, full);
    case kPunching: return PunchParamsDialog(owner, full);
    case kCutting: return CutParamsDialog(owner, full);
    default: return APT_Params(owner, full);
  }
}

}  // namespace uvpost
