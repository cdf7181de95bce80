// The cutter page's dialog procedure: the fields and their dependencies,
// the shape buttons, the preview and the database buttons.
#include <cmath>
#include <cstring>

#include "cutter_page_rules.h"
#include "dialog_field_table.h"
#include "lib2d/settings2d.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "shell/command_table.h"
#include "base/dialog_framework.h"
#include "utils/dialog_fields.h"
#include "lib2d/machining/cutter_database.h"
#include "lib2d/machining/cutter_handover.h"
#include "lib2d/machining/cutter_page.h"
#include "lib2d/machining/cutter_profile.h"
#include "lib2d/machining/engraving_pages.h"

namespace zor2d {
namespace {

// Each read that covers kKonus limits it to 0 to 89, and the names below are used wherever a rule
// depends on the control.
constexpr int kDiametr = 1027, kRadius = 1053, kTip = 1054, kKonus = 1055, kLength = 1056, kLengthMax = 1057,
              kPosition = 1058, kUpDown = 1364, kTeeth = 1135, kName = 1059;
// The place in the array is the value of s.type, and kPictures, s.kinds and s.memory are indexed
// the same way. Control 1358 is therefore type 2, shown with "FR_SF"; reordering one list alone
// would mismatch the others.
constexpr int kTypes[4] = {1368, 1357, 1358, 1359};
constexpr int kModes[2] = {1150, 1148};
constexpr int kPicture = 1362, kPreview = 1363;
constexpr int kLoad = 1160, kStore = 1161, kDelete = 1162, kRecalculate = 1179;
constexpr const char* kPictures[4] = {"FR_CIL", "FR_TOR", "FR_SF", "FR_CON"};

double tol() { return get_Zor_epsilon_2d(); }

// Ties each edit control to a member of the record by pointer, so the table is built for one call
// and must not outlive the record. The order matters on failure: ReadFields stops at the first
// refused field.
struct PageFields {
  FieldSpec f[8];
  explicit PageFields(Freza5Record& c)
      : f{RealField(kKonus, &c.Konus, 0, 89),          IntField(kPosition, &c.Position, 0, 1000),
          RealField(kRadius, &c.Radius, 0, kFloatMax), RealField(kTip, &c.Min_diametr, 0, kFloatMax),
          RealField(kDiametr, &c.Diametr, 0, kFloatMax), RealField(kLength, &c.Length, 0, kFloatMax),
          RealField(kLengthMax, &c.Length_max, 0, kFloatMax), IntField(kTeeth, &c.Numteeth, 0, 1000)} {}
};

// Fields accepted before a refused one are already in the record when this returns false, and the
// name is read only after all eight numbers pass. Hidden and greyed controls are read too, so they
// must hold current values.
bool read_page(HWND dlg) {
  Freza5Record& c = CutterPage().cutter;
  if (!ReadFields(dlg, PageFields(c).f)) return false;
  ReadName(dlg, kName, c.Name, kCutterNameSize);
  return true;
}

void show_values(HWND dlg) {
  Freza5Record& c = CutterPage().cutter;
  ShowFields(dlg, PageFields(c).f);
  ShowName(dlg, kName, c.Name);
}

void show_fields(HWND dlg) {
  const CutterPageState& s = CutterPage();
  CheckRadioGroup(dlg, kTypes, 4, s.type);
  CheckRadioGroup(dlg, kModes, 2, s.mode);
  show_values(dlg);
}

void redraw(HWND dlg) {
  const Freza5Record& c = CutterPage().cutter;
  // The length is zeroed in this copy only, so the record keeps what the user typed. With a
  // diameter of 10 and a corner of 6, 5 is less than 6 and the preview gets length 0.
  CutterSizes sizes{c.Diametr, c.Radius, c.Konus, c.Length, c.Length_max};
  // The page draws only cutters of some length whose corner fits.
  if (c.Length < 0.001 || c.Diametr / 2.0 < c.Radius) sizes.length = 0.0;
  DrawCutterProfile(GetDlgItem(dlg, kPreview), sizes);
}

// Visibility and enabling are separate because the conical page shows its dependent size greyed
// instead of hiding it.
void show(HWND dlg, int id, bool visible, bool enabled) {
  HWND w = GetDlgItem(dlg, id);
  ShowWindow(w, visible ? SW_SHOW : SW_HIDE);
  EnableWindow(w, enabled ? TRUE : FALSE);
}

// Besides showing and hiding controls, the conical branch reads the page back and recomputes one
// size. The controls must therefore be filled by show_fields first, or stale texts would overwrite
// the record.
void visibility_rules(HWND dlg) {
  CutterPageState& s = CutterPage();
  // A shape whose kind is 0 is not offered at all.
  for (int t = 0; t < 4; ++t) show(dlg, kTypes[t], s.kinds[t] != 0, s.kinds[t] != 0);
  if (s.type != kConical) {
    show(dlg, 1372, s.type == kToroidal, s.type == kToroidal);
    for (int id : {1373, 1374, kModes[0], kModes[1]}) show(dlg, id, false, false);
    for (int id : {1370, 1371, kDiametr, kLength}) show(dlg, id, true, true);
    for (int id : {kKonus, kTip}) show(dlg, id, false, false);
    show(dlg, kRadius, s.type == kToroidal, s.type == kToroidal);
    return;
  }
  for (int id : {1372, 1373, 1374, kModes[0], kModes[1], kKonus, kTip, kRadius}) show(dlg, id, true, true);
  for (int id : {1370, 1371}) show(dlg, id, false, false);
  // Mode 0 opens the diameter for typing and mode 1 the length; the other size stays visible but
  // locked.
  show(dlg, kDiametr, true, s.mode == 0);
  show(dlg, kLength, true, s.mode == 1);
  if (!read_page(dlg)) return;
  // The size that has just been opened is filled from the one now locked. In mode 1 the length is
  // computed from the diameter, so typing starts from a cone whose sizes agree.
  if (s.mode == 1) {
    s.cutter.Length = ConeLengthAt(CutterPageCone(s), s.cutter.Diametr / 2.0, tol());
    SetDlgItemDoubleText(dlg, kLength, s.cutter.Length);
  } else {
    s.cutter.Diametr = 2.0 * ConeRadiusAt(CutterPageCone(s), s.cutter.Length, tol());
    SetDlgItemDoubleText(dlg, kDiametr, s.cutter.Diametr);
  }
}

void show_picture(HWND dlg) { SetDlgItemTextA(dlg, kPicture, kPictures[CutterPage().type]); }

void adjust_depth_page() {
  const Freza5Record& c = CutterPage().cutter;
  // A tip of 0.1 or less sets no step, which keeps a cutter with a zero tip from passing a step of
  // zero to the mill page.
  if (std::fabs(c.Min_diametr) > 0.1) SetMillPageStep(c.Min_diametr);
  LimitMillPageDepth(c.Length);
}

void on_diameter(HWND dlg) {
  CutterPageState& s = CutterPage();
  Freza5Record& c = s.cutter;
  // The old value is kept to skip the redraw when the focus merely passes through the field.
  const double before = c.Diametr;
  if (!ReadField(dlg, RealField(kDiametr, &c.Diametr, 0, 10000))) return;
  if (s.type == kConical) {
    c.Length = ConeLengthAt(CutterPageCone(s), c.Diametr / 2.0, tol());
  } else if (s.type == kToroidal) {
    if (!ReadField(dlg, RealField(kRadius, &c.Radius, 0, kFloatMax))) return;
  } else {
    // Types without their own corner field get the corner and tip from the shared rules; for type
    // 2 a diameter of 10 gives a corner of 5.
    ApplyCutterTypeRules(s);
  }
  // The rules may have changed several sizes, so the whole set is written back to the controls.
  show_values(dlg);
  LimitMillPageDepth(c.Length);
  if (std::fabs(c.Diametr - before) > tol()) redraw(dlg);
}

void on_corner(HWND dlg) {
  CutterPageState& s = CutterPage();
  Freza5Record& c = s.cutter;
  const double r0 = c.Radius, t0 = c.Min_diametr, k0 = c.Konus;
  if (!read_page(dlg)) return;
  if (s.type == kConical) {
    CutterPageDependentSize(s);
    // Only the dependent size is rewritten: the diameter in mode 1, the length in mode 0.
    SetDlgItemDoubleText(dlg, s.mode == 1 ? kDiametr : kLength, s.mode == 1 ? c.Diametr : c.Length);
  } else if (s.type == kToroidal && c.Radius > c.Diametr / 2.0) {
    // The corner cannot exceed half the diameter: with a diameter of 10, a typed 7 becomes 5 in
    // both the record and the control.
    c.Radius = c.Diametr / 2.0;
    SetDlgItemDoubleText(dlg, kRadius, c.Radius);
  }
  // The three changes are summed as absolute values, so opposite changes cannot cancel out and
  // suppress the redraw.
  if (std::fabs(c.Radius - r0) + std::fabs(c.Min_diametr - t0) + std::fabs(c.Konus - k0) > tol()) redraw(dlg);
  if (std::fabs(c.Min_diametr) > 0.1) SetMillPageStep(c.Min_diametr);
}

void on_length(HWND dlg) {
  CutterPageState& s = CutterPage();
  Freza5Record& c = s.cutter;
  const double before = c.Length;
  if (!ReadField(dlg, RealField(kLength, &c.Length, 0, 10000))) return;
  if (s.type == kConical) {
    // The cone gives a radius at the length, hence the doubling. For the other shapes the length
    // changes nothing else.
    c.Diametr = 2.0 * ConeRadiusAt(CutterPageCone(s), c.Length, tol());
    SetDlgItemDoubleText(dlg, kDiametr, c.Diametr);
  }
  if (std::fabs(c.Length - before) > tol()) redraw(dlg);
  LimitMillPageDepth(c.Length);
}

void recalculate(HWND dlg) {
  CutterPageState& s = CutterPage();
  Freza5Record& c = s.cutter;
  // The diameter is read on its own first because it is the upper limit of the tip in the next
  // table, and that limit is copied when the table is built.
  if (!ReadField(dlg, RealField(kDiametr, &c.Diametr, 0, 10000))) return;
  const FieldSpec rest[] = {RealField(kTip, &c.Min_diametr, 0, c.Diametr), RealField(kRadius, &c.Radius, 0, 10000),
                            RealField(kKonus, &c.Konus, 0, 89), RealField(kLength, &c.Length, 0, 10000)};
  if (!ReadFields(dlg, rest)) return;
  if (s.type == kSpherical) {
    c.Min_diametr = 0;
    c.Radius = c.Diametr / 2.0;
  } else if (s.type == kToroidal) {
    if (!ReadField(dlg, RealField(kRadius, &c.Radius, 0, kFloatMax))) return;
    // The flat tip is what the corner leaves on both sides: a diameter of 10 with a corner of 2
    // gives 6.
    c.Min_diametr = c.Diametr - 2.0 * c.Radius;
  }
  CutterPageDependentSize(s);
  redraw(dlg);
}

void refresh(HWND dlg) {
  // The controls must show the new record before visibility_rules runs, since its conical branch
  // reads them back.
  show_fields(dlg);
  show_picture(dlg);
  visibility_rules(dlg);
  redraw(dlg);
}

void on_type(HWND dlg, int id) {
  CutterPageState& s = CutterPage();
  // The choice goes into a local so that s.type still names the old shape while its sizes are
  // saved. Going from type 1 to type 3 saves memory[1] and then brings back memory[3].
  int type = s.type;
  if (!SetRadioGroupValue(dlg, id, kTypes, 4, &type)) return;
  s.memory[s.type] = s.cutter;
  s.type = type < 0 ? 0 : (type > 3 ? 3 : type);
  s.cutter = s.memory[s.type];
  refresh(dlg);
  // Each shape has its own kind in the database, so the switch must reopen it before the next
  // load, store or delete.
  OpenCutterDatabase(s.kinds[s.type]);
}

// The hand-over text of the current type.
HandoverText cutter_text(const CutterPageState& s) {
  const Freza5Record& c = s.cutter;
  HandoverText t;
  // The order of values differs by kind and must match read_cutter_text line for line. The conical
  // text puts the full length before the teeth, the other two after them.
  switch (s.type) {
    case kConical:
      t.integer(kKindConicalCutter).integer(c.Position).real(c.Diametr).real(c.Min_diametr).real(c.Radius);
      t.real(c.Konus).real(c.Length).real(c.Length_max).integer(c.Numteeth);
      break;
    case kSpherical:
      t.integer(kKindSphericalCutter).integer(c.Position).real(c.Diametr).real(c.Length).integer(c.Numteeth);
      t.real(c.Length_max);
      break;
    default:
      t.integer(kKindMillingCutter).integer(c.Position).real(c.Diametr).real(c.Radius).real(c.Length);
      t.integer(c.Numteeth).real(c.Length_max);
  }
  return t;
}

void read_cutter_text(CutterPageState& s) {
  Freza5Record& c = s.cutter;
  HandoverLines in;
  // The skipped line is the kind that cutter_text writes first; the shape is taken from s.type
  // instead.
  if (!in.open() || !in.skip() || !in.integer(&c.Position)) return;
  bool teeth = false;
  switch (s.type) {
    case kConical:
      teeth = in.real(&c.Diametr) && in.real(&c.Min_diametr) && in.real(&c.Radius) && in.real(&c.Konus) &&
              in.real(&c.Length) && in.real(&c.Length_max) && in.integer(&c.Numteeth);
      break;
    case kSpherical:
      c.Length_max = c.Length;
      if (in.real(&c.Diametr) && in.real(&c.Length)) {
        c.Length_max = c.Length;
        teeth = in.integer(&c.Numteeth);
        if (teeth) in.real(&c.Length_max);
      }
      break;
    default:
      if (in.real(&c.Diametr) && in.real(&c.Radius) && in.real(&c.Length)) {
        // A text that ends after the teeth is accepted: a length of 30 with no last value leaves
        // Length_max at 30.
        c.Length_max = c.Length;
        teeth = in.integer(&c.Numteeth);
        if (teeth) in.real(&c.Length_max);
      }
  }
  // Reached when the teeth or a value before them could not be read, so the cutter never keeps the
  // count of the previous one.
  if (!teeth) c.Numteeth = 1;
}

void load(HWND dlg) {
  CutterPageState& s = CutterPage();
  // Only a choice loads: Cancel leaves the page as it is.
  if (ChooseCutterName(dlg, s.cutter.Name) != 1) return;
  if (LoadCutterFromDatabase(s.cutter.Name) == 1) {
    // The text carries only the values of its kind, so the type rules must follow to settle the
    // corner and tip before the fields are shown.
    read_cutter_text(s);
    ApplyCutterTypeRules(s);
    show_fields(dlg);
  }
  adjust_depth_page();
  redraw(dlg);
  // The hand-over is removed after a failed load as well, so a later read cannot pick up its text.
  RemoveCutterHandover();
}

void store(HWND dlg) {
  CutterPageState& s = CutterPage();
  if (!read_page(dlg)) return;
  // The dependent size is brought up to date before cutter_text writes it out; a refused field has
  // already ended the store with nothing written.
  CutterPageDependentSize(s);
  if (WriteCutterHandover(cutter_text(s))) StoreCutterInDatabase(s.cutter.Name);
  RemoveCutterHandover();
}

bool on_command(HWND dlg, int id, int code) {
  // Typed values take effect when the focus leaves a field, not on each keystroke.
  if (code == EN_KILLFOCUS) {
    switch (id) {
      case kDiametr: on_diameter(dlg); return true;
      case kRadius: case kTip: case kKonus: on_corner(dlg); return true;
      case kLength: on_length(dlg); return true;
      case kLengthMax: redraw(dlg); return true;
    }
    return false;
  }
  if (code != BN_CLICKED) return false;
  CutterPageState& s = CutterPage();
  switch (id) {
    case kRecalculate: recalculate(dlg); return true;
    case kLoad: load(dlg); return true;
    case kStore: store(dlg); return true;
    case kDelete:
      if (ChooseCutterName(dlg, s.cutter.Name) == 1) DeleteCutterFromDatabase(s.cutter.Name);
      ShowName(dlg, kName, s.cutter.Name);
      return true;
  }
  if (SetRadioGroupValue(dlg, id, kModes, 2, &s.mode)) {
    visibility_rules(dlg);
    return true;
  }
  // A click that belongs to no button above and to no mode is tried as a shape; on_type ignores an
  // id outside its group.
  on_type(dlg, id);
  return true;
}

INT_PTR page_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      CutterPageState& s = CutterPage();
      // The fields come before visibility_rules, which may read them back into the record.
      show_fields(dlg);
      OpenCutterDatabase(s.kinds[s.type]);
      show_picture(dlg);
      visibility_rules(dlg);
      CreateUpDown(dlg, kPosition, kUpDown, s.cutter.Position, 1, 256);
      return TRUE;
    }
    // FALSE lets the dialog manager go on with its own painting.
    case WM_PAINT: redraw(dlg); return FALSE;
    case WM_COMMAND: return on_command(dlg, LOWORD(wp), HIWORD(wp)) ? TRUE : FALSE;
  }
  return FALSE;
}

}  // namespace

HWND CreateDlgCongrFreza5(HWND parent) { return ZorCreateDialog(GetResInstance2D(), "CONGR_INSTR", parent, page_proc); }

}  // namespace zor2d

// This page and the one above differ in template and share one procedure and one CutterPage state,
// so an edit in either changes the same record.
extern "C" HWND CreateDlgGr3Freza5(HWND parent) {
  return ZorCreateDialog(GetResInstance2D(), "GR3_INSTR", parent, zor2d::page_proc);
}

extern "C" int TabSaveDlgGr3Freza5(HWND page) {
  zor2d::CutterPageState& s = zor2d::CutterPage();
  s.memory[s.type] = s.cutter;
  return zor2d::read_page(page) ? 1 : 0;
}
