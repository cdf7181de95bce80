// The dialogs of the drafting commands: one description per template (its
// radio groups, fields and enabling rules) run by one dialog procedure.
#include "lib2d/drafting_dialogs2d.h"
#include "lib2d/context2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "lib2d/select2d.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "base/dialog_framework.h"
#include "base/messages.h"
#include "base/resources.h"
#include "base/shell_state.h"
#include "utils/dialog_fields.h"
#include "lib2d/messages2d.h"

namespace {

// Used as a limit that in practice leaves a field open; a pair of -kAny and kAny accepts either
// sign.
constexpr double kAny = 3.4028234663852886e38;
constexpr double kTiny = 1.1920929e-7;
constexpr double kDegree = 0.017453292519943295;
constexpr double kRadian = 57.29577951308232;
constexpr int kZeroStep = 713;
constexpr int kStepAgainst = 104;

// The position of an entry in its form, not its control id, is its index in the values: reals[2]
// belongs to the third Real of the form.
struct Real {
  int id;
  double min, max, initial;
};
struct Int {
  int id;
  int min, max, initial;
};
struct Check {
  int id;
  int initial;
};
struct Text {
  int id;
  int size;
};

struct DialogForm2D;
using Rule = void (*)(HWND, DialogValues2D&);
using Hook = void (*)(HWND, DialogValues2D&, int id, int code);
using Test = bool (*)(HWND, const DialogValues2D&);

// Describes one template. The vectors run parallel to those of DialogValues2D, so reordering
// entries here also changes what the dialog functions below read by index. The three function
// pointers may be null and are tested before each call.
struct DialogForm2D {
  const char* name;
  // Each inner list holds the button ids of one radio group, and the chosen value is the position
  // in the list. An id of 0 keeps a position that has no button, so that the later ones keep their
  // numbers.
  std::vector<std::vector<int>> groups{};
  std::vector<Real> reals{};
  std::vector<Int> ints{};
  std::vector<Check> checks{};
  std::vector<Text> texts{};
  Rule enable = nullptr;  // enabling rules
  Hook changed = nullptr; // live updates of computed fields
  Test accept = nullptr;  // further checks of OK
  bool help = false;      // run with context help
};

void enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }

// Input kind 1 (picked) disables the listed fields.
template <int... Ids>
void picked_disables(HWND dlg, DialogValues2D& v) {
  for (int id : {Ids...}) enable(dlg, id, v.groups[0] != 1);
}

// Kinds 0 and 1 use both sizes, kind 4 only the first and kinds 2 and 3 neither; the angle field
// 1360 is open for kinds 0 to 2.
void box_rules(HWND dlg, DialogValues2D& v) {
  const int k = v.groups[0];
  enable(dlg, 1031, k == 0 || k == 1 || k == 4);
  enable(dlg, 1032, k == 0 || k == 1);
  enable(dlg, 1360, k >= 0 && k <= 2);
}

bool read_real(HWND dlg, int id, double* out) { return GetDlgItemDoubleRange(dlg, id, out, -kAny, kAny) != 0; }

// ---- Circle: radius and diameter coupled ----
void circle_rules(HWND dlg, DialogValues2D& v) {
  const bool typed = v.groups[0] != 1;
  enable(dlg, 1237, typed && v.groups[1] == 0);
  enable(dlg, 1238, typed && v.groups[1] == 1);
  double r = v.reals[0], d = v.reals[1];
  read_real(dlg, 1237, &r);
  read_real(dlg, 1238, &d);
  if (v.groups[1] == 1) SetDlgItemDoubleText(dlg, 1238, 2 * r);
  else SetDlgItemDoubleText(dlg, 1237, d * 0.5);
}
// Acts when a field loses the focus, not at each keystroke. Writing the partner field raises no
// focus message, so the two do not keep updating each other. A negative entry leaves the partner
// as it was.
void circle_changed(HWND dlg, DialogValues2D&, int id, int code) {
  if (code != EN_KILLFOCUS) return;
  double value = 0;
  if (id == 1237 && GetDlgItemDoubleRange(dlg, 1237, &value, 0, kAny)) SetDlgItemDoubleText(dlg, 1238, 2 * value);
  if (id == 1238 && GetDlgItemDoubleRange(dlg, 1238, &value, 0, kAny)) SetDlgItemDoubleText(dlg, 1237, value * 0.5);
}

// ---- Cone: the second diameter and the half-angle ----
double cone_d2(double d1, double length, double angle) { return d1 + 2 * length * std::tan(angle * kDegree); }
// Inverse of cone_d2: diameters 10 and 20 over length 10 give atan2(5, 10), about 26.57 degrees.
// With atan2 a length of zero needs no division.
double cone_angle(double d1, double length, double d2) { return std::atan2((d2 - d1) * 0.5, length) * kRadian; }

// Only one of angle and second diameter is open at a time: the angle for size choice 0, the second
// diameter for choice 1.
void cone_rules(HWND dlg, DialogValues2D& v) {
  enable(dlg, 1040, v.groups[0] != 1);
  enable(dlg, 1041, v.groups[0] != 1);
  enable(dlg, 1043, v.groups[1] == 0);
  enable(dlg, 1042, v.groups[1] == 1);
}
// Fills the computed field from the others; with from_angle the second
// diameter, else the angle.
void cone_compute(HWND dlg, bool from_angle) {
  double d1, d2, length, angle;
  // An unreadable input leaves the computed field with its old text.
  if (!read_real(dlg, 1041, &d1) || !read_real(dlg, 1044, &length)) return;
  if (from_angle) {
    if (read_real(dlg, 1043, &angle)) SetDlgItemDoubleText(dlg, 1042, cone_d2(d1, length, angle));
  } else if (read_real(dlg, 1042, &d2)) {
    SetDlgItemDoubleText(dlg, 1043, cone_angle(d1, length, d2));
  }
}
// On loss of focus the locked field follows the open one. After a switch the direction is
// reversed, because groups[1] already holds the new choice: choosing the second diameter computes
// it once from the angle, and typing continues from there.
void cone_changed(HWND dlg, DialogValues2D& v, int id, int code) {
  if (code == EN_KILLFOCUS && id >= 1041 && id <= 1044) cone_compute(dlg, v.groups[1] == 0);
  // A switch of the computed value fills the field that became editable.
  if (code == BN_CLICKED && (id == 1229 || id == 1230)) cone_compute(dlg, v.groups[1] == 1);
}

// ---- Splines: a set end check disables its value ----
void spline_rules(HWND dlg, DialogValues2D&) {
  enable(dlg, 1056, IsDlgButtonChecked(dlg, 1060) != 1);
  enable(dlg, 1059, IsDlgButtonChecked(dlg, 1058) != 1);
}

// ---- Approach elements: the fields each kind uses ----
void approach_rules(HWND dlg, DialogValues2D& v) {
  static const std::vector<int> used[7] = {{1143},
                                           {1143, 1144, 1147},
                                           {1143, 1145, 1146, 1147},
                                           {1143, 1145, 1146, 1147},
                                           {1146, 1147},
                                           {1143, 1145, 1147},
                                           {1143, 1146, 1147}};
  // The clamp keeps a kind passed in by a caller inside the seven rows. Kind 1, for example, opens
  // 1143, 1144 and 1147 and disables 1145 and 1146.
  const int k = std::clamp(v.groups[0], 0, 6);
  for (int id = 1143; id <= 1147; ++id) enable(dlg, id, std::count(used[k].begin(), used[k].end(), id) > 0);
}

// Runs after the range checks; false keeps the dialog open. A range from 0 to 10 with step -1
// gives the product -10 and is refused, while equal ends give 0 and pass with any step that is not
// near zero.
bool curve_step_ok(HWND, const DialogValues2D& v) {
  const double from = v.reals[0], to = v.reals[1], step = v.reals[2];
  if (std::fabs(step) < kTiny) {
    error_message2d(kZeroStep);
    return false;
  }
  if (step * (to - from) < 0) {
    error_message2d(kStepAgainst);
    return false;
  }
  return true;
}

// The order position, diameter, third size is the one turned_three reads back. CILINDER lists its
// fields itself because its length may be negative.
const std::vector<Real> kTurnedThree(int pos, int dia, int third) {
  return {{pos, -kAny, kAny, 10}, {dia, 0, kAny, 10}, {third, 0, kAny, 3}};
}

const std::vector<DialogForm2D>& forms() {
  // In KONUS the length comes before the angle, so reals[3] is the length and reals[4] the angle,
  // although their control ids run the other way.
  static const std::vector<DialogForm2D> s = {
      {"TOREC", {{1048, 1049}}, kTurnedThree(1050, 1051, 1052), {}, {}, {}, picked_disables<1050, 1051>},
      {"TOR", {{1045, 1046}}, kTurnedThree(1047, 1048, 1049), {}, {}, {}, picked_disables<1047, 1048>},
      {"SFERA", {{1041, 1042}}, {{1043, -kAny, kAny, 10}, {1044, 0, kAny, 10}}, {}, {}, {}, picked_disables<1043>},
      {"CILINDER",
       {{1035, 1036}},
       {{1037, -kAny, kAny, 10}, {1038, 0, kAny, 10}, {1039, -kAny, kAny, 10}},
       {}, {}, {},
       picked_disables<1037, 1038>},
      {"KONUS",
       {{1038, 1039}, {1229, 1230}},
       {{1040, -kAny, kAny, 10}, {1041, -kAny, kAny, 10}, {1042, -kAny, kAny, 20}, {1044, -kAny, kAny, 10},
        {1043, -kAny, kAny, 45}},
       {}, {}, {},
       cone_rules, cone_changed},
      {"PDOTH",
       {{1139, 1140, 1141, 1142, 1148, 1149, 1150}},
       {{1143, 0, kAny, 10}, {1144, 0, kAny, 10}, {1145, 0, kAny, 20}, {1146, -360, 360, 60}},
       {}, {{1147, 0}}, {},
       approach_rules},
      {"ESKIZ", {{1076, 1077}, {1078, 1079}}, {{1082, 0, kAny, 0.4}, {1083, 0, kAny, 0.2}}},
      {"BOX", {{1034, 0, 1214, 1215, 1216}}, {{1031, -kAny, kAny, 10}, {1032, -kAny, kAny, 10}, {1360, -kAny, kAny, 0}},
       {}, {}, {}, box_rules},
      {"SHPON", {{1034, 0, 1214, 1215, 1216}}, {{1031, -kAny, kAny, 10}, {1032, -kAny, kAny, 10}, {1360, -kAny, kAny, 0}},
       {}, {}, {}, box_rules},
      {"RAMKA",
       {{1213, 0, 1038, 1215, 1216}, {1036, 1037, 1039}},
       {{1031, -kAny, kAny, 10}, {1032, -kAny, kAny, 10}, {1033, 0, kAny, 0}, {1360, -kAny, kAny, 0}},
       {}, {}, {},
       box_rules},
      {"CIRC", {{1239, 1240}, {1231, 1241}}, {{1237, 0, kAny, 10}, {1238, 0, kAny, 20}}, {}, {}, {}, circle_rules,
       circle_changed},
      {"ELLIPSPRIM", {{1246, 1247}}, {{1244, -kAny, kAny, 10}, {1245, -kAny, kAny, 10}}, {}, {}, {},
       picked_disables<1244, 1245>},
      {"EQW", {{1385, 1386, 1037, 1039}, {1387, 1388, 1038, 1040}}},
      {"TABLE", {{1125, 1126, 1127, 1128, 1129}}, {}, {}, {{1130, 0}}},
      {"SPL", {}, {{1056, -kAny, kAny, 0}, {1059, -kAny, kAny, 0}}, {}, {{1060, 1}, {1058, 1}}, {}, spline_rules},
      {"PARCRV2D",
       {},
       {{1084, -kAny, kAny, 0}, {1085, -kAny, kAny, 0}, {1086, -kAny, kAny, 0}},
       {}, {},
       {{1087, 256}, {1088, 256}},
       nullptr, nullptr, curve_step_ok, true},
      {"EVOLV", {}, {{1117, 0, kAny, 10}, {1118, -kAny, kAny, 0}, {1119, -kAny, kAny, 360}}},
      {"SPIRAL", {}, {{1113, 0, kAny, 10}, {1114, 0, kAny, 5}, {1115, -kAny, kAny, 0}, {1116, -kAny, kAny, 360}}},
      {"ELLIPS", {}, {{1109, 0, kAny, 10}, {1110, 0, kAny, 5}, {1111, -kAny, kAny, 0}, {1112, -kAny, kAny, 360}}},
      {"ENUMERATION", {}, {}, {{1366, 0, 10000000, 1}, {1367, 0, 10000, 1}}, {}, {{1062, 258}}},
      {"DIM", {{1062, 1063, 1064}}, {{1061, 0, kAny, 10}, {1059, 0, kAny, 10}}, {}, {{1065, 0}}},
      {"ADMIT", {}, {{1057, -kAny, kAny, 0}, {1060, -kAny, kAny, 0}}},
  };
  return s;
}

// An unknown name yields the first form, TOREC, rather than an error, so the names used by callers
// must match the table. The reference stays valid because the table is static.
const DialogForm2D& form_of(const char* name) {
  for (const DialogForm2D& d : forms())
    if (std::strcmp(d.name, name) == 0) return d;
  return forms().front();
}

// Sizes every vector to match the form, which show and read rely on when they index without
// checks. Radio groups start at their first button.
DialogValues2D initial(const DialogForm2D& d) {
  DialogValues2D v;
  v.groups.assign(d.groups.size(), 0);
  for (const Real& r : d.reals) v.reals.push_back(r.initial);
  for (const Int& i : d.ints) v.ints.push_back(i.initial);
  for (const Check& c : d.checks) v.checks.push_back(c.initial);
  v.texts.assign(d.texts.size(), std::string());
  return v;
}

// The values each form was last left with, by form name.
struct KeptDialogValues2D {
  std::map<std::string, DialogValues2D> by_form;
};
std::map<std::string, DialogValues2D>& kept() { return session_context2d().parts.get<KeptDialogValues2D>().by_form; }

// Connects run with dialog_proc, which gets no pointer of its own. Both pointers are valid only
// while that run is active.
struct Running {
  const DialogForm2D* form;
  DialogValues2D* values;
};
Running& running() { return session_context2d().parts.get<Running>(); }

void show(HWND dlg, const DialogForm2D& d, DialogValues2D& v) {
  for (size_t i = 0; i < d.reals.size(); ++i) SetDlgItemDoubleText(dlg, d.reals[i].id, v.reals[i]);
  for (size_t i = 0; i < d.ints.size(); ++i)
    if (i == 1 && std::strcmp(d.name, "ENUMERATION") == 0) SetDlgItemDoubleText(dlg, d.ints[i].id, v.ints[i]);
    else SetDlgItemIntText(dlg, d.ints[i].id, v.ints[i]);
  for (size_t i = 0; i < d.groups.size(); ++i)
    CheckRadioGroup(dlg, d.groups[i].data(), static_cast<int>(d.groups[i].size()), v.groups[i]);
  for (size_t i = 0; i < d.checks.size(); ++i) CheckDlgButton(dlg, d.checks[i].id, v.checks[i] ? 1 : 0);
  for (size_t i = 0; i < d.texts.size(); ++i) {
    // One character is held back for the closing zero: a size of 256 allows 255 characters.
    SendDlgItemMessageA(dlg, d.texts[i].id, EM_LIMITTEXT, d.texts[i].size - 1, 0);
    SetDlgItemTextA(dlg, d.texts[i].id, v.texts[i].c_str());
  }
  // The rules come last because some of them read the controls just filled: circle_rules the two
  // sizes and spline_rules the check boxes.
  if (d.enable) d.enable(dlg, v);
}

// Reads every field into a copy; true when all passed.
bool read(HWND dlg, const DialogForm2D& d, DialogValues2D& v) {
  // A failure at any field returns with v untouched. The copy also carries the radio choices,
  // which are not read here because radio_click keeps them up to date. Disabled fields go through
  // the same range checks as enabled ones.
  DialogValues2D r = v;
  for (size_t i = 0; i < d.reals.size(); ++i)
    if (!GetDlgItemDoubleRange(dlg, d.reals[i].id, &r.reals[i], d.reals[i].min, d.reals[i].max)) return false;
  for (size_t i = 0; i < d.ints.size(); ++i)
    if (!GetDlgItemIntRange(dlg, d.ints[i].id, &r.ints[i], d.ints[i].min, d.ints[i].max)) return false;
  for (size_t i = 0; i < d.checks.size(); ++i) r.checks[i] = IsDlgButtonChecked(dlg, d.checks[i].id) == 1 ? 1 : 0;
  for (size_t i = 0; i < d.texts.size(); ++i) {
    std::vector<char> buf(static_cast<size_t>(d.texts[i].size), 0);
    GetDlgItemTextA(dlg, d.texts[i].id, buf.data(), d.texts[i].size);
    r.texts[i] = buf.data();
  }
  // The form's own test sees the new values, already within their ranges, before they are taken
  // over.
  if (d.accept && !d.accept(dlg, r)) return false;
  v = r;
  return true;
}

// A click on a button of a radio group: its index, and the rules again.
bool radio_click(HWND dlg, const DialogForm2D& d, DialogValues2D& v, int id) {
  for (size_t i = 0; i < d.groups.size(); ++i) {
    const auto& g = d.groups[i];
    // Id 0 is only a place holder in a group, so a command that carries id 0 must not count as a
    // click on it.
    if (id == 0 || std::find(g.begin(), g.end(), id) == g.end()) continue;
    SetRadioGroupValue(dlg, id, g.data(), static_cast<int>(g.size()), &v.groups[i]);
    if (d.enable) d.enable(dlg, v);
    return true;
  }
  return false;
}

INT_PTR dialog_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  // Windows sends messages before WM_INITDIALOG as well, so run has to set the running form before
  // it creates the dialog.
  const DialogForm2D& d = *running().form;
  DialogValues2D& v = *running().values;
  switch (msg) {
    case WM_INITDIALOG:
      SetDialogOrigin(dlg, v.x, v.y, v.x == -1);
      show(dlg, d, v);
      return TRUE;
    // The window still exists at this point, so its position can be read however the dialog was
    // closed.
    case WM_DESTROY: GetDialogOrigin(dlg, &v.x, &v.y); return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wp), code = HIWORD(wp);
      if (id == IDOK) {
        // When a field is refused the dialog stays open with the entries as typed.
        if (read(dlg, d, v)) EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      // Must come before the changed hook, since cone_changed decides by the group value that this
      // click sets.
      radio_click(dlg, d, v, id);
      const bool is_check = std::any_of(d.checks.begin(), d.checks.end(), [id](const Check& c) { return c.id == id; });
      if (is_check && d.enable) d.enable(dlg, v);
      if (d.changed) d.changed(dlg, v, id, code);
      return FALSE;
    }
  }
  return FALSE;
}

// Runs the dialog over a working copy of its values, kept only on OK.
bool run(const char* name, DialogValues2D& v) {
  const DialogForm2D& d = form_of(name);
  DialogValues2D& stored = DraftingDialogValues2D(name);
  DialogValues2D work = v;
  // The position comes from the kept values, not from the caller, so each form reopens where it
  // was last left.
  work.x = stored.x, work.y = stored.y;
  // The previous state is put back afterwards, so a dialog run from inside another one leaves the
  // outer one its own form and values.
  const Running before = running();
  running() = Running{&d, &work};
  const INT_PTR r = d.help ? ZorDialogBox(GetResInstance2D(), name, GethWndGW(), dialog_proc)
                           : DialogBoxParamA(GetResInstance2D(), name, GethWndGW(), dialog_proc, 0);
  running() = before;
  // The position is kept after Cancel too; the entries are kept only after OK.
  stored.x = work.x, stored.y = work.y;
  if (r != IDOK) return false;
  v = work;
  stored = work;
  return true;
}

// The picked position of a turned body (kind 1): x, and y as a radius.
bool picked_position(double* x, double* y) {
  double px = 0, py = 0;
  // A result below 1 means no point was picked; the outputs then stay as they were.
  if (pick_point(0, &px, &py) < 1) return false;
  *x = px, *y = py;
  return true;
}

}  // namespace

// Creates the entry with the form's initial values on first use. Map references survive later
// insertions, so run can hold one while other forms are added.
DialogValues2D& DraftingDialogValues2D(const char* name) {
  auto it = kept().find(name);
  if (it == kept().end()) it = kept().emplace(name, initial(form_of(name))).first;
  return it->second;
}

// Invalidates references handed out by DraftingDialogValues2D, so it must not be called while one
// of these dialogs is open.
void reset_drafting_dialogs2d() { kept().clear(); }

namespace {
// Turned bodies with a diameter and a third size.
int turned_three(const char* name, double* position, double* diameter, double* size, int* kind) {
  DialogValues2D v = DraftingDialogValues2D(name);
  if (!run(name, v)) return 0;
  *position = v.reals[0], *diameter = v.reals[1], *size = v.reals[2], *kind = v.groups[0];
  if (*kind == 1) {
    double y = 0;
    if (!picked_position(position, &y)) return 0;
    *diameter = 2 * y;
  }
  return 1;
}
}  // namespace

extern "C" {

int EndFaceDialog(double* position, double* diameter, double* size, int* kind) {
  return turned_three("TOREC", position, diameter, size, kind);
}
int TorusDialog(double* position, double* diameter, double* size, int* kind) {
  return turned_three("TOR", position, diameter, size, kind);
}
int CylinderDialog(double* position, double* diameter, double* length, int* kind) {
  return turned_three("CILINDER", position, diameter, length, kind);
}

// For kind 1 only the x of the picked point is used; the radius is the one typed.
int SphereDialog(double* position, double* radius, int* kind) {
  DialogValues2D v = DraftingDialogValues2D("SFERA");
  if (!run("SFERA", v)) return 0;
  *position = v.reals[0], *radius = v.reals[1], *kind = v.groups[0];
  double y = 0;
  if (*kind == 1 && !picked_position(position, &y)) return 0;
  return 1;
}

// Takes its starting values from the caller, except for the choice between angle and second
// diameter, which is the one last kept. The outputs are written only after a needed pick has
// succeeded.
int ConeDialog(double* position, double* d1, double* length, double* d2, int* kind) {
  DialogValues2D v = DraftingDialogValues2D("KONUS");
  v.reals[0] = *position, v.reals[1] = *d1, v.reals[2] = *d2, v.reals[3] = *length;
  // The angle is derived from the caller's sizes so that the two coupled fields agree when the
  // dialog opens.
  v.reals[4] = cone_angle(*d1, *length, *d2);
  v.groups[0] = *kind;
  if (!run("KONUS", v)) return 0;
  double p = v.reals[0], first = v.reals[1], second = v.reals[2], len = v.reals[3];
  if (v.groups[0] == 1) {
    double y = 0;
    if (!picked_position(&p, &y)) return 0;
    first = 2 * y;
  }
  // Computed again because the first diameter may now come from the pick: y = 15 gives 30, and
  // with length 10 and 45 degrees the second diameter becomes 50. A typed second diameter is left
  // alone.
  if (v.groups[1] == 0) second = cone_d2(first, len, v.reals[4]);
  *position = p, *d1 = first, *d2 = second, *length = len, *kind = v.groups[0];
  return 1;
}

// The array must hold four values, in the order of the form's fields. All four come back whatever
// the kind, including those the kind disables.
int ApproachDialog(double values[4], int* kind, int* check) {
  DialogValues2D v = DraftingDialogValues2D("PDOTH");
  std::copy(values, values + 4, v.reals.begin());
  v.groups[0] = *kind, v.checks[0] = *check;
  if (!run("PDOTH", v)) return 0;
  std::copy(v.reals.begin(), v.reals.end(), values);
  *kind = v.groups[0], *check = v.checks[0];
  return 1;
}

int SketchExportDialog(double* size1, double* size2, int* choice1, int* choice2) {
  DialogValues2D v = DraftingDialogValues2D("ESKIZ");
  v.reals = {*size1, *size2}, v.groups = {*choice1, *choice2};
  if (!run("ESKIZ", v)) return 0;
  *size1 = v.reals[0], *size2 = v.reals[1], *choice1 = v.groups[0], *choice2 = v.groups[1];
  return 1;
}

}  // extern "C"

namespace {
// Shared by the rectangle and the keyway, whose forms have the same fields. The angle is the last
// real, after both sizes. Cancel leaves the arguments as passed.
int box_like(const char* name, double* a, double* b, int* kind, double* angle) {
  DialogValues2D v = DraftingDialogValues2D(name);
  v.reals = {*a, *b, *angle}, v.groups = {*kind};
  if (!run(name, v)) return 0;
  *a = v.reals[0], *b = v.reals[1], *angle = v.reals[2], *kind = v.groups[0];
  return 1;
}
}  // namespace

extern "C" {

int RectangleDialog(double* width, double* height, int* kind, double* angle) {
  return box_like("BOX", width, height, kind, angle);
}
int KeywayDialog(double* size1, double* size2, int* kind, double* angle) {
  return box_like("SHPON", size1, size2, kind, angle);
}

// The angle is the fourth real but follows the two kinds in the argument list; keep the order when
// changing either side.
int FrameDialog(double* size1, double* size2, double* size3, int* kind, int* kind2, double* angle) {
  DialogValues2D v = DraftingDialogValues2D("RAMKA");
  v.reals = {*size1, *size2, *size3, *angle}, v.groups = {*kind, *kind2};
  if (!run("RAMKA", v)) return 0;
  *size1 = v.reals[0], *size2 = v.reals[1], *size3 = v.reals[2], *angle = v.reals[3];
  *kind = v.groups[0], *kind2 = v.groups[1];
  return 1;
}

int CircleDialog(double* radius, double* diameter, int* input_kind, int* size_kind) {
  DialogValues2D v = DraftingDialogValues2D("CIRC");
  v.reals = {*radius, *diameter}, v.groups = {*input_kind, *size_kind};
  if (!run("CIRC", v)) return 0;
  // The value of the chosen size kind wins.
  if (v.groups[1] == 1) v.reals[0] = v.reals[1] * 0.5;
  else v.reals[1] = v.reals[0] * 2;
  // Pressing Enter can close the dialog without the edited field losing the focus, so run may have
  // kept a pair that does not match. The matched pair replaces it: a diameter of 50 is kept with
  // radius 25.
  DraftingDialogValues2D("CIRC").reals = v.reals;
  *radius = v.reals[0], *diameter = v.reals[1], *input_kind = v.groups[0], *size_kind = v.groups[1];
  return 1;
}

// Input kind 1 disables both sizes. Nothing is picked here, so the caller has to act on the
// returned kind.
int EllipsePrimitiveDialog(double* size1, double* size2, int* input_kind) {
  DialogValues2D v = DraftingDialogValues2D("ELLIPSPRIM");
  v.reals = {*size1, *size2}, v.groups = {*input_kind};
  if (!run("ELLIPSPRIM", v)) return 0;
  *size1 = v.reals[0], *size2 = v.reals[1], *input_kind = v.groups[0];
  return 1;
}

int EqwDialog(int* choice1, int* choice2) {
  DialogValues2D v = DraftingDialogValues2D("EQW");
  v.groups = {*choice1, *choice2};
  if (!run("EQW", v)) return 0;
  *choice1 = v.groups[0], *choice2 = v.groups[1];
  return 1;
}

int TableDialog(int* choice, int* check) {
  DialogValues2D v = DraftingDialogValues2D("TABLE");
  v.groups = {*choice}, v.checks = {*check};
  if (!run("TABLE", v)) return 0;
  *choice = v.groups[0], *check = v.checks[0];
  return 1;
}

// Both values are returned even when their check is set and the field is disabled, so the checks
// tell the caller which value was open for entry.
int SplineEndsDialog(double* value1, double* value2, int* check1, int* check2) {
  DialogValues2D v = DraftingDialogValues2D("SPL");
  v.reals = {*value1, *value2}, v.checks = {*check1, *check2};
  if (!run("SPL", v)) return 0;
  *value1 = v.reals[0], *value2 = v.reals[1], *check1 = v.checks[0], *check2 = v.checks[1];
  return 1;
}

// Both text buffers must hold a closed string on entry and have room for 256 bytes, the size of
// the form's text fields. On success curve_step_ok has made sure that the step is not near zero
// and does not point away from the end value.
int ParamCurveDialog(double* from, double* to, double* step, char* x_text, char* y_text) {
  DialogValues2D v = DraftingDialogValues2D("PARCRV2D");
  v.reals = {*from, *to, *step}, v.texts = {x_text, y_text};
  if (!run("PARCRV2D", v)) return 0;
  *from = v.reals[0], *to = v.reals[1], *step = v.reals[2];
  std::snprintf(x_text, 256, "%s", v.texts[0].c_str());
  std::snprintf(y_text, 256, "%s", v.texts[1].c_str());
  return 1;
}

}  // extern "C"

namespace {
// n must equal the number of reals in the form, because show and read index the vector by the
// form's list: three for EVOLV, four for SPIRAL and ELLIPS.
int values_only(const char* name, double* values, int n) {
  DialogValues2D v = DraftingDialogValues2D(name);
  v.reals.assign(values, values + n);
  if (!run(name, v)) return 0;
  std::copy(v.reals.begin(), v.reals.end(), values);
  return 1;
}
}  // namespace

extern "C" {

int EvolventDialog(double values[3]) { return values_only("EVOLV", values, 3); }
int SpiralCurveDialog(double values[4]) { return values_only("SPIRAL", values, 4); }
int EllipseCurveDialog(double values[4]) { return values_only("ELLIPS", values, 4); }

int EnumerationDialog(int* start, int* step, char* format) {
  DialogValues2D v = DraftingDialogValues2D("ENUMERATION");
  v.ints = {*start, *step}, v.texts = {format};
  if (!run("ENUMERATION", v)) return 0;
  *start = v.ints[0], *step = v.ints[1];
  // At most 31 characters and the closing zero are written back, so the caller's buffer needs 32
  // bytes.
  std::snprintf(format, 32, "%s", v.texts[0].c_str());
  return 1;
}

int DimensionDialog(double* value1, double* value2, int* kind, int* check) {
  DialogValues2D v = DraftingDialogValues2D("DIM");
  v.reals = {*value1, *value2}, v.groups = {*kind}, v.checks = {*check};
  if (!run("DIM", v)) return 0;
  *value1 = v.reals[0], *value2 = v.reals[1], *kind = v.groups[0], *check = v.checks[0];
  return 1;
}

// The two values may be typed in either order: -0.1 and 0.2 return 0.2 as upper and -0.1 as lower.
// The kept values stay in the order typed.
int ToleranceDialog(double* upper, double* lower) {
  DialogValues2D v = DraftingDialogValues2D("ADMIT");
  v.reals = {*upper, *lower};
  if (!run("ADMIT", v)) return 0;
  *upper = std::max(v.reals[0], v.reals[1]);
  *lower = std::min(v.reals[0], v.reals[1]);
  return 1;
}

}  // extern "C"
