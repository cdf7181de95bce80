// The dialogs of the contour utilities.
#include "lib2d/machining/utility_dialogs.h"

#include "lib2d/context2d.h"
#include "lib2d/machining/sheet_layout.h"

#include "base/dialog_framework.h"
#include "base/resources.h"
#include "base/shell_state.h"
#include "contour/offset.h"
#include "dialog_field_table.h"
#include "lib2d/detail.h"
#include "lib2d/param2d.h"
#include "shell/colour_lists.h"
#include "small_dialog.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "utils/dialog_fields.h"
#include "utils/dialog_params.h"

namespace zor2d {
namespace {

// Shows the parameter dialogs of the contour utilities and hands the accepted values back. Each
// entry function copies the caller's values into a state record kept in a context, installs the
// callbacks of its SmallDialog and passes it to run_small. The callbacks capture nothing and reach
// the record through accessors such as blank(). The caller's variables are written only after
// run_small succeeds; otherwise the function returns 0 and leaves them as they were.
constexpr double kEqual = 1.1920929e-7;

void enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }

// ---- ZAG2D ----
struct Blank {
  double dx = 0, dy = 0;
  // equal is 1 when one margin serves both directions; it is worked out at opening and never
  // returned to the caller.
  int method = 0, equal = 0;
  SmallDialog d;
};
// Kept with the edited detail, whose parts are copied into a new detail's context, so Blank and
// the SmallDialog in it must stay copyable.
Blank& blank() {
  return detail_context2d().parts.get<Blank>();
}
constexpr int kBlankMethods[2] = {1205, 1206};

// ---- STRIH, UCLON ----
struct TwoValues {
  double a = 0, b = 0;
  SmallDialog d;
};
// A context finds its parts by type. Hatching and taper therefore each wrap TwoValues in a struct
// of their own; asking for TwoValues directly would give both dialogs the same object.
struct HatchValues {
  TwoValues values;
};
struct TaperValues {
  TwoValues values;
};
// These two are session parts, so one object serves whichever detail is open, while the other
// dialogs here keep their records per detail.
TwoValues& hatch() { return session_context2d().parts.get<HatchValues>().values; }
TwoValues& taper() { return session_context2d().parts.get<TaperValues>().values; }

// ---- EQDS ----
struct Eqds {
  // The angles given here don't reach the dialog: OffsetContourDialog replaces them from the
  // shared offset settings before showing it.
  double distance = 0, second = 0, rolling = 178, cutting = 0;
  int count = 0, side = 0, regions = 0, algorithm = 0;
  SmallDialog d;
};
Eqds& eqds() {
  return detail_context2d().parts.get<Eqds>();
}
constexpr int kEqdsSides[3] = {1070, 1071, 1072};
// One table for both showing and reading, so control ids and limits can't differ between the two.
// The fields point into the live record, which means reading writes straight to it. Returns the
// number of entries filled.
int eqds_fields(FieldSpec (&f)[5]) {
  Eqds& e = eqds();
  f[0] = RealField(1065, &e.distance, 0, kFloatMax);
  f[1] = RealField(1067, &e.second, 0, kFloatMax);
  f[2] = RealField(1068, &e.rolling, 0, 180);
  f[3] = RealField(1069, &e.cutting, 0, 180);
  f[4] = IntField(1066, &e.count, 0, 1000);
  return 5;
}

// ---- FREZ ----
struct Frez {
  double diameter = 0, second = 0;
  int regions = 0;
  SmallDialog d;
};
Frez& frez() {
  return detail_context2d().parts.get<Frez>();
}

}  // namespace

// Returned by reference: OffsetContourDialog takes its starting angles and algorithm from here and
// writes them back once accepted.
SharedOffsetSettings& shared_offset_settings() {
  return detail_context2d().parts.get<SharedOffsetSettings>();
}

int BlankDialog(double* dx, double* dy, int* method) {
  Blank& b = blank();
  b.dx = *dx;
  b.dy = *dy;
  // Anything but 1 becomes 0, which keeps the value a valid index into the two radio buttons.
  b.method = *method == 1 ? 1 : 0;
  // True when the margins differ by less than kEqual in either direction: 5 and 5 tick the box, 5
  // and 5.001 don't.
  b.equal = (*dx - *dy < kEqual && *dy - *dx < kEqual) ? 1 : 0;
  b.d.show = [](HWND dlg) {
    Blank& b = blank();
    FieldSpec f[2] = {RealField(1037, &b.dx, 0, kFloatMax), RealField(1038, &b.dy, 0, kFloatMax)};
    ShowFields(dlg, f);
    CheckDlgButton(dlg, 1222, b.equal ? BST_CHECKED : BST_UNCHECKED);
    enable(dlg, 1038, !b.equal);
    CheckRadioGroup(dlg, kBlankMethods, 2, b.method);
  };
  b.d.read = [](HWND dlg) {
    Blank& b = blank();
    FieldSpec f[2] = {RealField(1037, &b.dx, 0, kFloatMax), RealField(1038, &b.dy, 0, kFloatMax)};
    // When the fields are refused the equal flag keeps its former value.
    if (!ReadFields(dlg, f)) return false;
    b.equal = IsDlgButtonChecked(dlg, 1222) == BST_CHECKED ? 1 : 0;
    return true;
  };
  b.d.click = [](HWND dlg, int id) {
    Blank& b = blank();
    // Asks the control itself, because b.equal isn't updated until the dialog is read.
    if (id == 1222) enable(dlg, 1038, IsDlgButtonChecked(dlg, 1222) != BST_CHECKED);
    SetRadioGroupValue(dlg, id, kBlankMethods, 2, &b.method);
  };
  // With the box ticked the second margin is taken from the first, whatever its disabled field
  // still holds: 5 and a leftover 3 come back as 5 and 5.
  if (!run_small(b.d, "ZAG2D")) return 0;
  *dx = b.dx;
  *dy = b.equal ? b.dx : b.dy;
  *method = b.method;
  return 1;
}

namespace {

// The part shared by hatching and taper: copy in, run, copy out. It installs no callbacks, so the
// caller must set show and read beforehand.
int two_value_dialog(TwoValues& t, const char* name, double* a, double* b) {
  t.a = *a;
  t.b = *b;
  if (!run_small(t.d, name)) return 0;
  *a = t.a;
  *b = t.b;
  return 1;
}

}  // namespace

int HatchDialog(double* angle, double* spacing) {
  TwoValues& h = hatch();
  h.d.show = [](HWND dlg) {
    // The angle may have either sign, while the spacing has 0 as its lower limit. The read
    // callback repeats these limits and must be changed together with this one.
    FieldSpec f[2] = {RealField(1102, &hatch().a, -kFloatMax, kFloatMax),
                      RealField(1103, &hatch().b, 0, kFloatMax)};
    ShowFields(dlg, f);
  };
  h.d.read = [](HWND dlg) {
    FieldSpec f[2] = {RealField(1102, &hatch().a, -kFloatMax, kFloatMax),
                      RealField(1103, &hatch().b, 0, kFloatMax)};
    return ReadFields(dlg, f);
  };
  return two_value_dialog(h, "STRIH", angle, spacing);
}

int TaperDialog(double* angle, double* depth) {
  TwoValues& t = taper();
  t.d.show = [](HWND dlg) {
    // Unlike the hatch spacing, the second value here may be negative too.
    FieldSpec f[2] = {RealField(1286, &taper().a, -kFloatMax, kFloatMax),
                      RealField(1287, &taper().b, -kFloatMax, kFloatMax)};
    ShowFields(dlg, f);
  };
  t.d.read = [](HWND dlg) {
    FieldSpec f[2] = {RealField(1286, &taper().a, -kFloatMax, kFloatMax),
                      RealField(1287, &taper().b, -kFloatMax, kFloatMax)};
    return ReadFields(dlg, f);
  };
  return two_value_dialog(t, "UCLON", angle, depth);
}

int OffsetContourDialog(double* distance, double* second, int* side, int* count, int* regions) {
  Eqds& e = eqds();
  const SharedOffsetSettings& s = shared_offset_settings();
  e.distance = *distance;
  e.second = *second;
  // Used as an index into the three side buttons, so a value outside 0..2, such as 3, falls back
  // to 0.
  e.side = *side >= 0 && *side <= 2 ? *side : 0;
  e.count = *count;
  e.regions = *regions;
  e.rolling = s.rollingAngle;
  e.cutting = s.cuttingAngle;
  e.algorithm = s.algorithm;
  e.d.show = [](HWND dlg) {
    Eqds& e = eqds();
    FieldSpec f[5];
    ShowFields(dlg, f, eqds_fields(f));
    CheckRadioGroup(dlg, kEqdsSides, 3, e.side);
    CheckDlgButton(dlg, 1075, e.regions ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, 1222, e.algorithm ? BST_CHECKED : BST_UNCHECKED);
    // Side 2 has no use for the regions choice, so its box is disabled; the click callback repeats
    // this when the side changes.
    enable(dlg, 1075, e.side != 2);
  };
  e.d.read = [](HWND dlg) {
    Eqds& e = eqds();
    FieldSpec f[5];
    if (!ReadFields(dlg, f, eqds_fields(f))) return false;
    e.regions = IsDlgButtonChecked(dlg, 1075) == BST_CHECKED ? 1 : 0;
    e.algorithm = IsDlgButtonChecked(dlg, 1222) == BST_CHECKED ? 1 : 0;
    return true;
  };
  e.d.click = [](HWND dlg, int id) {
    Eqds& e = eqds();
    if (SetRadioGroupValue(dlg, id, kEqdsSides, 3, &e.side)) enable(dlg, 1075, e.side != 2);
  };
  // A disabled box can keep its tick, so e.regions may still be 1 with side 2; the caller is then
  // given 0.
  if (!run_small(e.d, "EQDS")) return 0;
  *distance = e.distance;
  *second = e.second;
  *side = e.side;
  *count = e.count;
  *regions = e.side == 2 ? 0 : e.regions;
  // Reached only on acceptance, so a cancelled dialog leaves the shared angles and algorithm
  // alone.
  SharedOffsetSettings& shared = shared_offset_settings();
  shared.rollingAngle = e.rolling;
  shared.cuttingAngle = e.cutting;
  shared.algorithm = e.algorithm;
  // Storing the choice isn't enough: the offset code is told separately.
  SetOffsetAlgorithm(e.algorithm);
  return 1;
}

int CutterOffsetDialog(double* diameter, double* second, int* regions) {
  Frez& f = frez();
  f.diameter = *diameter;
  f.second = *second;
  f.regions = *regions;
  // Without a side to choose, no click callback is needed and the regions box is returned as read.
  f.d.show = [](HWND dlg) {
    Frez& f = frez();
    FieldSpec s[2] = {RealField(1104, &f.diameter, 0, kFloatMax), RealField(1105, &f.second, 0, kFloatMax)};
    ShowFields(dlg, s);
    CheckDlgButton(dlg, 1075, f.regions ? BST_CHECKED : BST_UNCHECKED);
  };
  f.d.read = [](HWND dlg) {
    Frez& f = frez();
    FieldSpec s[2] = {RealField(1104, &f.diameter, 0, kFloatMax), RealField(1105, &f.second, 0, kFloatMax)};
    if (!ReadFields(dlg, s)) return false;
    f.regions = IsDlgButtonChecked(dlg, 1075) == BST_CHECKED ? 1 : 0;
    return true;
  };
  if (!run_small(f.d, "FREZ")) return 0;
  *diameter = f.diameter;
  *second = f.second;
  *regions = f.regions;
  return 1;
}

}  // namespace zor2d

// ---- RASKLAD ----
namespace zor2d {
namespace {

struct Rasklad {
  double across = 0, along = 0, margin = 0, gap = 0;
  // colour is the one value that isn't a parameter of SheetLayoutDialog; it comes from the 2D
  // settings and goes back there.
  int rotate = 0, method = 0, from_contour = 0, colour = 0;
  SmallDialog d;
};
Rasklad& rasklad() {
  return detail_context2d().parts.get<Rasklad>();
}
constexpr int kLayoutMethods[2] = {1229, 1230};
constexpr int kContourColourList = 1358;
constexpr int kContourSetting = 1;  // in the order of the colour settings

// The contour colour of the 2D settings, which the layout dialog edits:
// the colour new contours are drawn in, kept between runs under the key
// the 2D parameters dialog keeps it.
int contour_colour_setting() {
  int32_t s[7];
  get_colour_settings(s);
  return s[kContourSetting];
}

void set_contour_colour_setting(int colour) {
  int32_t s[7];
  // The settings are read first and written back whole, so the other six colours survive the
  // change.
  get_colour_settings(s);
  s[kContourSetting] = colour;
  set_colour_settings(s);
  Params2D& p = params2d();
  // The same colour has index 6 here but index 1 in the colour settings; both are written to keep
  // them in step. It must be assigned before ZDP_Set, as the key points at this element.
  p.colours[6] = colour;
  const ZdpParam key = {"Sys/2D/Zor2dparam/ContColor", ZDP_INT, &p.colours[6]};
  ZDP_Set(&key, 1);
}

void rasklad_enable(HWND dlg) {
  // A ticked 1260 disables both size fields. Otherwise 1352 is open, and 1356 only with method 1.
  const bool sheet_picked = IsDlgButtonChecked(dlg, 1260) == BST_CHECKED;
  enable(dlg, 1352, !sheet_picked);
  enable(dlg, 1356, !sheet_picked && rasklad().method == 1);
}

}  // namespace
}  // namespace zor2d

int SheetLayoutDialog(double* across, double* along, double* margin, double* gap, int* rotate, int* method,
                      int* from_contour) {
  using namespace zor2d;
  Rasklad& r = rasklad();
  r.across = *across, r.along = *along, r.margin = *margin, r.gap = *gap;
  r.rotate = *rotate, r.method = *method == 1 ? 1 : 0, r.from_contour = *from_contour;
  r.d.show = [](HWND dlg) {
    Rasklad& r = rasklad();
    FieldSpec f[4] = {RealField(1352, &r.across, 0, kFloatMax), RealField(1356, &r.along, 0, kFloatMax),
                      RealField(1353, &r.margin, 0, kFloatMax), RealField(1354, &r.gap, 0, kFloatMax)};
    ShowFields(dlg, f);
    CheckDlgButton(dlg, 1355, r.rotate ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, 1260, r.from_contour ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioGroup(dlg, kLayoutMethods, 2, r.method);
    InitColorList(dlg, kContourColourList, r.colour);
    // Comes last because it reads the state of box 1260, which has to be set by then.
    rasklad_enable(dlg);
  };
  r.d.read = [](HWND dlg) {
    Rasklad& r = rasklad();
    FieldSpec f[4] = {RealField(1352, &r.across, 0, kFloatMax), RealField(1356, &r.along, 0, kFloatMax),
                      RealField(1353, &r.margin, 0, kFloatMax), RealField(1354, &r.gap, 0, kFloatMax)};
    if (!ReadFields(dlg, f)) return false;
    r.rotate = IsDlgButtonChecked(dlg, 1355) == BST_CHECKED ? 1 : 0;
    r.from_contour = IsDlgButtonChecked(dlg, 1260) == BST_CHECKED ? 1 : 0;
    r.colour = GetColorList(dlg, kContourColourList);
    return true;
  };
  r.d.click = [](HWND dlg, int id) {
    // The method must be updated first, since rasklad_enable decides from it whether field 1356 is
    // open.
    SetRadioGroupValue(dlg, id, kLayoutMethods, 2, &rasklad().method);
    rasklad_enable(dlg);
  };
  r.d.draw = [](WPARAM wp, LPARAM lp) {
    return DrawColorItem(kContourColourList, static_cast<int>(wp), reinterpret_cast<const void*>(lp)) != 0;
  };
  // Loaded afresh at each opening, so a colour chosen in a cancelled run is forgotten.
  r.colour = contour_colour_setting();
  if (!run_small(r.d, "RASKLAD")) return 0;
  set_contour_colour_setting(r.colour);
  *across = r.across, *along = r.along, *margin = r.margin, *gap = r.gap;
  *rotate = r.rotate, *method = r.method, *from_contour = r.from_contour;
  return 1;
}
