// The 2D parameters: their loading when 2D mode begins and the parameter
// dialog "PARAM2D".
#include <cmath>
#include <string>
#include <vector>

#include "lib2d/core_link.h"
#include "lib2d/context2d.h"
#include "lib2d/engine_tolerance.h"
#include "lib2d/param2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/view2d.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "base/dialog_framework.h"
#include "base/resources.h"
#include "shell/colour_lists.h"
#include "utils/dialog_fields.h"
#include "utils/dialog_params.h"

namespace {

// Grid values up to this size count as zero when the dialog opens.
constexpr double kTiny = 1.1920929e-7;
// The largest float, which leaves the grid steps without a practical upper limit.
constexpr double kFar = 3.4028234663852886e38;
constexpr int kTolerance = 1014, kDraft = 1027, kGridX = 1021, kGridY = 1020, kSnap = 1024;
constexpr int kColourLists[7] = {1030, 1031, 1034, 1032, 1035, 1036, 1033};  // marker, line, arc, spline, text, dim, contour
// The position in this array is the code page value itself, 0 or 1.
constexpr int kCodePages[2] = {1120, 1121};
constexpr int kShow3D = 1222;
constexpr int kSaveButton = 3;

const char* const kKeys[11] = {"Sys/2D/Zor2dparam/Epsi",        "Sys/2D/Zor2dparam/DraftEpsi",
                               "Sys/2D/Zor2dparam/GridDx",      "Sys/2D/Zor2dparam/GridDy",
                               "Sys/2D/Zor2dparam/MarkerColor", "Sys/2D/Zor2dparam/LineColor",
                               "Sys/2D/Zor2dparam/ArcColor",    "Sys/2D/Zor2dparam/SplineColor",
                               "Sys/2D/Zor2dparam/TextColor",   "Sys/2D/Zor2dparam/DimColor",
                               "Sys/2D/Zor2dparam/ContColor"};

// The entries hold the addresses of the live parameters: ZDP_Get fills them directly, and the
// writing calls take what they hold at that moment. The table must follow the order of kKeys, four
// doubles and then seven colours, so colours[0] goes with kKeys[4].
std::vector<ZdpParam> param_table() {
  Params2D& p = params2d();
  std::vector<ZdpParam> t = {{kKeys[0], ZDP_DOUBLE, &p.tolerance}, {kKeys[1], ZDP_DOUBLE, &p.draft_tolerance},
                             {kKeys[2], ZDP_DOUBLE, &p.grid_x},    {kKeys[3], ZDP_DOUBLE, &p.grid_y}};
  for (int i = 0; i < 7; ++i) t.push_back({kKeys[4 + i], ZDP_INT, &p.colours[i]});
  return t;
}

struct EdmKeys2D {
  std::vector<std::string> names;
};
// Each call rebuilds the one shared list of names, which leaves the key pointers of an earlier
// table dangling. A table must therefore be used up before the next is built, for either kind of
// machine.
std::vector<ZdpParam> edm_table(EdmStrategy2D& s, const char* base, bool four_axes) {
  // The keys the table points into: they live as long as the session.
  std::vector<std::string>& names = session_context2d().parts.get<EdmKeys2D>().names;
  std::vector<ZdpParam> t;
  auto add = [&](const char* name, int type, void* address) {
    names.push_back(std::string(base) + name);
    // The key stays null until all names are in place, since a growing vector could move the
    // strings; the last loop fills it in.
    t.push_back({nullptr, type, address});
  };
  names.clear();
  // Room for the full set: 17 common names and 6 more for four axes.
  names.reserve(23);
  add("Mode", ZDP_INT, &s.mode), add("Num_Eq", ZDP_INT, &s.num_eq), add("Ediam", ZDP_DOUBLE, &s.ediam);
  add("E1", ZDP_DOUBLE, &s.e1), add("EN", ZDP_DOUBLE, &s.en), add("Not_dw", ZDP_DOUBLE, &s.not_dw);
  add("LR", ZDP_DOUBLE, &s.lr), add("R", ZDP_DOUBLE, &s.r), add("Alfa", ZDP_DOUBLE, &s.alfa);
  add("Clock", ZDP_INT, &s.clock), add("Change", ZDP_INT, &s.change), add("Rbp", ZDP_INT, &s.rbp);
  add("Zag", ZDP_INT, &s.zag), add("AutoPoint", ZDP_INT, &s.auto_point), add("EndPoint", ZDP_INT, &s.end_point);
  add("Pick", ZDP_INT, &s.pick), add("Sp", ZDP_INT, &s.sp);
  if (four_axes) {
    add("Param", ZDP_INT, &s.param), add("Inter", ZDP_INT, &s.inter), add("Otr", ZDP_INT, &s.otr);
    add("Z1", ZDP_DOUBLE, &s.z1), add("Z2", ZDP_DOUBLE, &s.z2), add("Accur", ZDP_DOUBLE, &s.accur);
  }
  for (size_t i = 0; i < t.size(); ++i) t[i].key = names[i].c_str();
  return t;
}

void read_edm(EdmStrategy2D& s, const char* base, bool four_axes) {
  const std::vector<ZdpParam> t = edm_table(s, base, four_axes);
  ZDP_Get(t.data(), static_cast<int>(t.size()));
}

// The parameters' colours in the order of the library's colour settings
// (texts, contours, markers, lines, arcs, splines, dimensions).
void colours_to_settings(const int32_t c[7]) {
  // The marker colour c[0] goes to s[2] and the text colour c[4] to s[0]. A change of this order
  // needs the matching change in colours_from_settings.
  const int32_t s[7] = {c[4], c[6], c[0], c[1], c[2], c[3], c[5]};
  set_colour_settings(s);
}
void colours_from_settings(int32_t c[7]) {
  int32_t s[7];
  get_colour_settings(s);
  // The inverse of the order above: s[2] comes back as c[0] and s[0] as c[4].
  const int32_t out[7] = {s[2], s[3], s[4], s[5], s[0], s[6], s[1]};
  for (int i = 0; i < 7; ++i) c[i] = out[i];
}

// The dialog's values.
struct Dialog2D {
  // Kept with the session, but Param2dDialog refreshes the values from the live settings each time
  // it opens. The grid values here survive just when the view reports a grid of zeros.
  double tolerance = 0.01, draft = 0.1, grid_x = 10, grid_y = 10, snap = 0.5;
  int32_t colours[7] = {12, 12, 12, 12, 12, 12, 8};
  int code_page = 1, show3d = 0;
  int grid_on = 0;
  // The grid steps and 3D flag as they stood on opening, compared after OK to decide whether to
  // redraw.
  double read_x = 0, read_y = 0;
  int read_show3d = 0;
  zor::shell::DialogPlace place;
};
Dialog2D& D() {
  return session_context2d().parts.get<Dialog2D>();
}

// Stops at the first field that fails its range. Fields before it are already stored in the
// dialog's values, but the callers go on to use them only after a full success.
bool read_dialog(HWND dlg) {
  Dialog2D& d = D();
  if (!GetDlgItemDoubleRange(dlg, kGridX, &d.grid_x, 0, kFar)) return false;
  if (!GetDlgItemDoubleRange(dlg, kGridY, &d.grid_y, 0, kFar)) return false;
  if (!GetDlgItemDoubleRange(dlg, kSnap, &d.snap, 0, 0.5)) return false;
  if (!GetDlgItemDoubleRange(dlg, kTolerance, &d.tolerance, 1e-05, 1)) return false;
  if (!GetDlgItemDoubleRange(dlg, kDraft, &d.draft, 1e-05, 1)) return false;
  d.show3d = IsDlgButtonChecked(dlg, kShow3D) == 1 ? 1 : 0;
  for (int i = 0; i < 7; ++i) d.colours[i] = GetColorList(dlg, kColourLists[i]);
  // Anything but the first button checked gives 1.
  d.code_page = IsDlgButtonChecked(dlg, kCodePages[0]) == 1 ? 0 : 1;
  return true;
}

// The library settings from the dialog's values.
void apply_settings() {
  Dialog2D& d = D();
  Params2D& p = params2d();
  p.tolerance = d.tolerance, p.draft_tolerance = d.draft, p.grid_x = d.grid_x, p.grid_y = d.grid_y;
  for (int i = 0; i < 7; ++i) p.colours[i] = d.colours[i];
  colours_to_settings(p.colours);
  settings2d().draft_tolerance = d.draft;
  text_code_page2d() = d.code_page;
}

INT_PTR param_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  Dialog2D& d = D();
  switch (msg) {
    case WM_INITDIALOG:
      ZorSetDlgName(dlg, reinterpret_cast<const char*>(lp));
      d.place.restore(dlg);
      SetDlgItemDoubleText(dlg, kTolerance, d.tolerance);
      SetDlgItemDoubleText(dlg, kDraft, d.draft);
      SetDlgItemDoubleText(dlg, kGridX, d.grid_x);
      SetDlgItemDoubleText(dlg, kGridY, d.grid_y);
      SetDlgItemDoubleText(dlg, kSnap, d.snap);
      for (int i = 0; i < 7; ++i) InitColorList(dlg, kColourLists[i], d.colours[i]);
      CheckRadioGroup(dlg, kCodePages, 2, d.code_page);
      CheckDlgButton(dlg, kShow3D, d.show3d ? 1 : 0);
      // A disabled check box keeps its state, so read_dialog still gets the value set above.
      EnableWindow(GetDlgItem(dlg, kShow3D), IsMode2D() != 2);
      return TRUE;
    case WM_DESTROY: d.place.keep(dlg); return FALSE;
    case WM_DRAWITEM:
      // The colour lists are drawn by their owner, so each is offered the message until one takes
      // it.
      for (int id : kColourLists)
        if (DrawColorItem(id, static_cast<int>(wp), reinterpret_cast<const void*>(lp))) return TRUE;
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK:
          // A value out of range keeps the dialog open.
          if (read_dialog(dlg)) EndDialog(dlg, IDOK);
          return TRUE;
        case kSaveButton:
          if (read_dialog(dlg)) {
            // The parameters must be updated before the table is written, as it points at them.
            // The dialog stays open, and a later Cancel does not take this step back.
            apply_settings();
            const std::vector<ZdpParam> t = param_table();
            ZDP_UpdateIni(t.data(), static_cast<int>(t.size()));
          }
          return TRUE;
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

Params2D& params2d() {
  return session_context2d().parts.get<Params2D>();
}
namespace {
struct TextCodePage2D {
  int page = 1;
};
// The wire-EDM machining parameters belong to the detail, one set per
// kind of machine.
struct Edm2DStrategy {
  EdmStrategy2D values;
};
// A type of its own although the contents match Edm2DStrategy: parts.get finds a part by its type,
// so a shared type would give both machines one set.
struct Edm4DStrategy {
  EdmStrategy2D values;
};
}  // namespace

int& text_code_page2d() { return session_context2d().parts.get<TextCodePage2D>().page; }
EdmStrategy2D& edm2d_strategy() { return detail_context2d().parts.get<Edm2DStrategy>().values; }
EdmStrategy2D& edm4d_strategy() { return detail_context2d().parts.get<Edm4DStrategy>().values; }

// The base path must equal the one GetParam2dfromIni reads from, or the stored values would not be
// found again.
int StoreEdmStrategy2D(bool four_axes) {
  EdmStrategy2D& s = four_axes ? edm4d_strategy() : edm2d_strategy();
  const char* base = four_axes ? "Sys/2D/EDM4D/Strateg/" : "Sys/2D/EDM2D/Strateg/";
  const std::vector<ZdpParam> t = edm_table(s, base, four_axes);
  return ZDP_UpdateIni(t.data(), static_cast<int>(t.size()));
}

extern "C" int GetParam2dfromIni() {
  Params2D& p = params2d();
  const std::vector<ZdpParam> t = param_table();
  // Fills the parameters in place, so it has to come before the calls below that pass them on.
  ZDP_Get(t.data(), static_cast<int>(t.size()));
  set_Zor_epsilon_2d(p.tolerance);
  settings2d().draft_tolerance = p.draft_tolerance;
  colours_to_settings(p.colours);
  // The snap step is not among the stored keys and starts at 0.5; the last argument is the grid's
  // on flag, here off.
  zor_set_grid_param(p.grid_x, p.grid_y, 0.5, 0);
  read_edm(edm2d_strategy(), "Sys/2D/EDM2D/Strateg/", false);
  read_edm(edm4d_strategy(), "Sys/2D/EDM4D/Strateg/", true);
  return 1;
}

int Param2dDialog() {
  Dialog2D& d = D();
  double gx = 0, gy = 0, snap = 0;
  d.grid_on = GetGrid2D(&gx, &gy, &snap);
  // One value above the limit is enough to take all three: 5, 0, 0 is accepted as it stands, while
  // 0, 0, 0 keeps the dialog's earlier values.
  if (std::fabs(gx) > kTiny || std::fabs(gy) > kTiny || std::fabs(snap) > kTiny) d.grid_x = gx, d.grid_y = gy, d.snap = snap;
  // Taken after the choice above, so falling back to the earlier grid does not itself count as a
  // change.
  d.read_x = d.grid_x, d.read_y = d.grid_y;
  d.tolerance = get_Zor_epsilon_2d();
  d.draft = settings2d().draft_tolerance;
  colours_from_settings(d.colours);
  d.code_page = text_code_page2d();
  d.show3d = d.read_show3d = settings2d().show3d;
  if (ZorDialogBox(GetResInstance2D(), "PARAM2D", GethWndGW(), param_proc) != IDOK) return 0;
  zor_set_grid_param(d.grid_x, d.grid_y, d.snap, d.grid_on);
  // A new snap step alone causes no redraw.
  if (d.grid_x != d.read_x || d.grid_y != d.read_y || d.show3d != d.read_show3d) {
    settings2d().show3d = d.show3d;
    if (!d.show3d) EndCommand2D();
    RedrawDetail();
  }
  set_Zor_epsilon_2d(d.tolerance);
  // The second tolerance is five times the first: 0.01 gives 0.05.
  set_engine_tolerances_2d(d.tolerance, 5 * d.tolerance);
  apply_settings();
  set_detail_changed(1);
  // Built from the live parameters, so it must follow apply_settings to pass on the new values.
  const std::vector<ZdpParam> t = param_table();
  ZDP_Set(t.data(), static_cast<int>(t.size()));
  return 1;
}
