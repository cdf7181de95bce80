// The pages of the 3D strategy dialogs: their fields and the enabling of
// their controls.
#include "strategy_pages.h"

#include <cfloat>
#include <cstring>

#include "panel_fields.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "small_strategy_dialogs.h"

namespace zor::shell {
namespace {

using V = StrategyValues;

// These makers fill PageField by position. Each sets the one member pointer its kind uses,
// int_value for choices and whole numbers, double_value for the rest, and the show and read
// functions pick the pointer by kind.
PageField radio(std::vector<int> ids, int V::*value) { return {PageField::Radio, std::move(ids), value}; }
PageField check(int id, int V::*value) { return {PageField::Check, {id}, value}; }
PageField number(int id, double V::*value, double min, double max) {
  return {PageField::Double, {id}, nullptr, value, min, max};
}
// The widest limits a double has, for values that may be negative and have no bound of their own.
PageField expression(int id, double V::*value) { return number(id, value, -DBL_MAX, DBL_MAX); }
// The limits share the double members of PageField and are cast back to int on use; a 32-bit int
// survives this exactly.
PageField whole(int id, int V::*value, int min, int max) {
  return {PageField::Int, {id}, value, nullptr, static_cast<double>(min), static_cast<double>(max)};
}

void enable(HWND page, int id, bool on) { EnableWindow(GetDlgItem(page, id), on ? TRUE : FALSE); }
void enable(HWND page, std::initializer_list<int> ids, bool on) {
  for (int id : ids) enable(page, id, on);
}
void show(HWND page, int id, bool on) { ShowWindow(GetDlgItem(page, id), on ? SW_SHOW : SW_HIDE); }

// The surface pages: the tool orientation and tilt only for 4 and 5 axes,
// the rotary mode only for 4 axes.
void update_surface(HWND page, V& v, bool) {
  // 3031 and 3032 are the ToolOrient buttons and 3038 the Slope5D field.
  enable(page, {3031, 3032, 3038}, v.MillType != 0);
  enable(page, {3033, 3034, 3035}, v.MillType == 1);
}

void update_surface_uv(HWND page, V& v, bool zlevel) {
  // The loop pattern with equal shift needs more than three axes.
  if (v.MillType == 0 && v.PathTactic == 2) {
    // Value and buttons are changed together; otherwise the next click would read the old choice 2
    // back from the page.
    v.PathTactic = 1;
    check_radio_group(page, {3045, 3046, 3047}, v.PathTactic);
  }
  // The common rules come first, then the controls that only this page restricts: 3047 is the
  // choice corrected above, and 3043 is the shift used by PathTactic 2 alone.
  update_surface(page, v, zlevel);
  enable(page, 3047, v.MillType != 0);
  enable(page, 3039, v.MillType == 1);
  enable(page, 3043, v.PathTactic == 2);
}

void update_clearance_jump(HWND page, V& v, bool) {
  enable(page, {3311, 3310}, v.ClrJmpMin != 0);
  // The accuracy field depends on both choices: with ClrJmpMin 1 and JumpPath 0 the two path
  // buttons are enabled but this field is not.
  enable(page, 3033, v.ClrJmpMin != 0 && v.JumpPath == 1);
}

void update_block(HWND page, V& v, bool zlevel) {
  // Picked surfaces as the block are offered by the Z-level dialog alone.
  if (!zlevel && v.BlockType == 2) {
    // run_dialog makes the same correction for a page that is never opened.
    v.BlockType = 0;
    check_radio_group(page, {3288, 3289, 3290}, 0);
  }
  enable(page, 3290, zlevel);
}

// The number of profiles has its up-down control, counting down to 2.
void update_profiles(HWND page, V&, bool) { SendDlgItemMessageA(page, 3318, UDM_SETRANGE32, 10000, 2); }

void update_hatch(HWND page, V& v, bool) {
  enable(page, {3415, 3416}, v.CntPath != 0);
  // 3385 is the button that hatch_command answers.
  enable(page, 3385, v.bRework != 0);
}

// The previous cutter of the rest machining.
bool hatch_command(HWND page, int id, V& v) {
  // False lets page_proc go on and treat the click as a change of the page's choices.
  if (id != 3385) return false;
  // The editor works on a copy, so that closing it without OK leaves the four values alone. The
  // order D, R, L, A must be the same going in and coming out.
  double values[4] = {v.ReworkD, v.ReworkR, v.ReworkL, v.ReworkA};
  if (EditReworkCutter(page, values) == 1) {
    v.ReworkD = values[0];
    v.ReworkR = values[1];
    v.ReworkL = values[2];
    v.ReworkA = values[3];
  }
  // Handled even when nothing was changed, since the button itself is not a choice to read.
  return true;
}

void update_layer(HWND page, V& v, bool) {
  const int r = v.RoughType;
  // The third RotType choice exists for RoughType 0 only: switching to RoughType 1 with RotType 2
  // gives RotType 1. A button's value is its place in the id list, not the order of the ids.
  if (r != 0 && v.RotType == 2) {
    v.RotType = 1;
    check_radio_group(page, {3129, 3128, 3132}, 1);
  }
  // By RoughType, 0 opens the hatch angle and contour choices, 1 leaves of this group only the
  // 3130 field, and 2 opens the correction and lead controls.
  enable(page, {3131, 3132, 3408, 3407}, r == 0);
  enable(page, {3295, 3296}, r == 0 || r == 2);
  enable(page, {3297, 3133, 3427, 3428}, r == 2);
  // The lengths follow their check boxes as well: with RoughType 2, IOnorm 0 and IOarc 1, 3355 is
  // disabled while 3357 and 3358 are open.
  enable(page, 3355, r == 2 && v.IOnorm != 0);
  enable(page, {3357, 3358}, r == 2 && v.IOarc != 0);
  enable(page, 3130, r == 0 || r == 1);
  enable(page, {3409, 3410}, r == 0 && v.CntPath != 0);
}

// Tells ReadPageFields when SlpLen counts. It has to agree with the visibility of 3428 in
// update_cut_in, or a hidden field could refuse its input and hold the user on the page.
bool slope_entry(const V& v) { return v.EntryType != 0; }

void update_cut_in(HWND page, V& v, bool) {
  // PntNear has a meaning only for the second point type.
  enable(page, 3425, v.PntType == 1);
  // 3428 shows for both sloped entry types, while 3429 and 3430 each belong to one of them.
  show(page, 3428, v.EntryType != 0);
  show(page, 3429, v.EntryType == 1);
  show(page, 3430, v.EntryType == 2);
}

// A constant table: made as the library loads (its texts and lists need
// construction) and only read after.
const StrategyPage kPages[] = {
    {"TAB_JMPTYPE",
     {number(3043, &V::AxisJmpIn, 0, 10000), number(3044, &V::NormJmpIn, 0, 10000),
      number(3412, &V::AxisJmpOut, 0, 10000), number(3413, &V::NormJmpOut, 0, 10000)}},
    {"TAB_PATHPARSRF",
     {radio({3028, 3029, 3030}, &V::MillType), radio({3031, 3032}, &V::ToolOrient),
      radio({3033, 3034, 3035}, &V::Mode4D), number(3027, &V::Accur, 0, 1000), number(3038, &V::Slope5D, -90, 90),
      number(3039, &V::Angle4D, -90, 90), number(3353, &V::Drad, -10000, 10000), number(3042, &V::SlowLen, 0, 10000),
      number(3354, &V::Clearance, 0, 1000)},
     update_surface},
    {"TAB_PATHPARSRFUV",
     {radio({3028, 3029, 3030}, &V::MillType), radio({3031, 3032}, &V::ToolOrient),
      radio({3033, 3034, 3035}, &V::Mode4D), radio({3036, 3037}, &V::InterStrFeed),
      radio({3045, 3046, 3047}, &V::PathTactic), number(3027, &V::Accur, 0, 1000), number(3026, &V::Rough, 0, 1000),
      number(3038, &V::Slope5D, -90, 90), number(3039, &V::Angle4D, -90, 90), number(3353, &V::Drad, -10000, 10000),
      number(3042, &V::SlowLen, 0, 10000), number(3040, &V::JumpHeight, 0, 10000),
      number(3041, &V::ExtEnd, 0, 10000), number(3043, &V::EqLoopShift, 0, 10000),
      number(3354, &V::Clearance, 0, 10000)},
     update_surface_uv},
    {"TAB_PATHPAR",
     {number(3028, &V::Accur, 0, DBL_MAX), expression(3355, &V::Drad), number(3032, &V::SlowLen, 0, DBL_MAX),
      check(3296, &V::BBMove), check(3297, &V::Round), radio({3129, 3128}, &V::RotType)}},
    {"TAB_CLRJUMP",
     {number(3031, &V::Clearance, 1.0, 100000.0), check(3294, &V::ClrJmpMin), radio({3292, 3297, 3298}, &V::JumpType),
      radio({3311, 3310}, &V::JumpPath), number(3033, &V::PolygAccur, 0, DBL_MAX)},
     update_clearance_jump},
    {"TAB_BLOCK", {radio({3288, 3289, 3290}, &V::BlockType), check(3364, &V::BLK_AutoSize)}, update_block},
    {"TAB_STRATEGY",
     {number(3026, &V::Step, 0, DBL_MAX), whole(3027, &V::AuxLines, 2, 10000), check(3295, &V::TrixXY),
      radio({3290, 3291}, &V::TrixType)},
     update_profiles},
    {"TAB_STRAT_EQUID", {number(3350, &V::Step, 0, DBL_MAX), check(3386, &V::Cor3D)}},
    {"TAB_STRAT_TRIX",
     {number(3351, &V::Step, 0, DBL_MAX), number(3027, &V::TrixAngle, -360, 360), radio({3290, 3291}, &V::TrixType),
      check(3414, &V::CntPath), radio({3415, 3416}, &V::CntThenTrix), check(3384, &V::bRework),
      check(3386, &V::Cor3D)},
     update_hatch, hatch_command},
    {"TAB_RM_LAYER",
     {radio({3119, 3118, 3120}, &V::RoughType), number(3130, &V::Strip, 0, 1.0), number(3131, &V::TrixAngle, -180, 180),
      expression(3354, &V::Drad), number(3361, &V::Accur, 0.000001, 10000), radio({3129, 3128, 3132}, &V::RotType),
      radio({3295, 3296}, &V::TrixType), check(3297, &V::RadCor), check(3407, &V::InversTrix),
      check(3408, &V::CntPath), radio({3409, 3410}, &V::CntThenTrix), radio({3413, 3412}, &V::MillByLayers),
      number(3133, &V::CorLen, 0, 10000), check(3427, &V::IOnorm), number(3355, &V::IOnormLen, 0, 10000),
      check(3428, &V::IOarc), number(3357, &V::IOarcR, 0, 10000), number(3358, &V::IOarcA, 0, 360)},
     update_layer},
    {"TAB_RM_CUTIN",
     {radio({3125, 3126, 3128}, &V::EntryType), radio({3127, 3129}, &V::PntType), check(3425, &V::PntNear),
      {PageField::Double, {3428}, nullptr, &V::SlpLen, 0, 10000, slope_entry}},
     update_cut_in},
    {"TAB_RM_CLRJUMP", {expression(3358, &V::Zclr), check(3359, &V::ClrJmpMin), check(3360, &V::DoJump)}},
};


}  // namespace

// The pointer leads into the constant table and stays valid while the library is loaded. Names are
// compared exactly, so each name in a DialogKind's page list needs its row in kPages.
const StrategyPage* FindStrategyPage(const char* name) {
  for (const StrategyPage& p : kPages)
    if (std::strcmp(p.name, name) == 0) return &p;
  return nullptr;
}

void ShowPageValues(HWND page, const StrategyPage& layout, const StrategyValues& v) {
  for (const PageField& f : layout.fields) {
    switch (f.kind) {
      case PageField::Radio: check_radio_group(page, f.ids, v.*f.int_value); break;
      // A value other than 0 shows as checked and comes back as 1.
      case PageField::Check: CheckDlgButton(page, f.ids[0], v.*f.int_value ? BST_CHECKED : BST_UNCHECKED); break;
      case PageField::Double: show_field(page, DoubleField{f.ids[0], f.min, f.max}, v.*f.double_value); break;
      case PageField::Int:
        show_field(page, IntField{f.ids[0], static_cast<int>(f.min), static_cast<int>(f.max)}, v.*f.int_value);
        break;
    }
  }
}

// Leaves number fields alone and cannot fail, which is what lets page_proc call it on a click.
void ReadPageChoices(HWND page, const StrategyPage& layout, StrategyValues& v) {
  for (const PageField& f : layout.fields) {
    if (f.kind == PageField::Radio) v.*f.int_value = checked_radio_group(page, f.ids);
    if (f.kind == PageField::Check) v.*f.int_value = IsDlgButtonChecked(page, f.ids[0]) == BST_CHECKED ? 1 : 0;
  }
}

bool ReadPageFields(HWND page, const StrategyPage& layout, StrategyValues& v) {
  // The choices come first because the checked conditions look at them: if the user has just
  // changed EntryType from 0 to 1, SlpLen must be read in this same pass.
  ReadPageChoices(page, layout, v);
  for (const PageField& f : layout.fields) {
    // A skipped field keeps its earlier value. Disabling a control does not skip it; only this
    // condition does.
    if (f.checked && !f.checked(v)) continue;
    if (f.kind == PageField::Double) {
      // Read into a local, so a refused field leaves its variable unchanged. The fields accepted
      // before it, and the choices, are already in v by then.
      double value = 0.0;
      if (!read_field(page, DoubleField{f.ids[0], f.min, f.max}, &value)) return false;
      v.*f.double_value = value;
    } else if (f.kind == PageField::Int) {
      int value = 0;
      if (!read_field(page, IntField{f.ids[0], static_cast<int>(f.min), static_cast<int>(f.max)}, &value))
        return false;
      v.*f.int_value = value;
    }
  }
  return true;
}

}  // namespace zor::shell
