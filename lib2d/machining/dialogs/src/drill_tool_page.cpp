/*
 * Runs the tabbed dialog of the drilling operation and implements its tool page. The page edits
 * one working tool held in the session state, beside six slots that keep the values of each kind
 * while another is shown. Controls are read into that tool through a field table, and the picture
 * is drawn from the tool, not from the controls, so a typed value must be read before a redraw
 * shows it. DrillingDialog connects the pages to the caller's tool and strategy: load copies them
 * into the pages, and store copies them back.
 */
#include "lib2d/machining/drill_tool_page.h"
#include "lib2d/context2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/dialog_framework.h"
#include "base/resources.h"
#include "base/shell_state.h"
#include "dialog_field_table.h"
#include "lib2d/machining/cutter_database.h"
#include "lib2d/machining/cutter_handover.h"
#include "lib2d/machining/operation_tab_dialog.h"
#include "lib2d/machining/processing_page.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "utils/dialog_fields.h"
#include "utils/dialog_params.h"

namespace zor2d {
namespace {

// The index of a button is the tool's Type, so this array, kKindPictures and the slots must stay
// in the same order; the ids themselves are not consecutive.
constexpr int kKindButtons[6] = {1383, 1384, 1385, 1386, 1360, 1365};
constexpr int kTip = 1055, kTipLabel = 1373, kStep = 1060, kStepLabel = 1375, kNumber = 1058, kUpDown = 1364;
constexpr int kName = 1059, kPicture = 1362, kOutline = 1363;
constexpr int kRedraw = 1179, kLoad = 1160, kStore = 1161, kDelete = 1162;
constexpr const char* kKindPictures[6] = {"DRILL_DRILL", "DRILL_METCHIK", "DRILL_ZENKER",
                                          "DRILL_RAZW",  "DRILL_RAST",    "DRILL_CENTR"};

// Makes a stored or passed Type usable as an array index: -1 becomes 0 and 9 becomes 5.
int kind_index(int type) { return std::clamp(type, 0, 5); }
// Decides both whether the tip angle field is shown and whether the outline has a point.
bool has_tip(int k) { return k == 0 || k == 2 || k == 5; }

DrillTool slot_default(int k) {
  DrillTool t;
  t.Diametr = 6.0, t.Step = 0.1, t.Length = 10.0, t.Shank_diametr = 6.0, t.Length_max = 20.0, t.Number = 1;
  t.Tip = k == 0 ? 60.0 : 30.0;
  t.Type = k;
  std::strcpy(t.Name, "Default");
  return t;
}

// The fields in their reading order (the name follows them).
void fields(FieldSpec (&f)[7]) {
  // The specs point into the page's working tool, so reading the fields changes it at once,
  // without a separate step to accept them.
  DrillTool& t = DrillPage().tool;
  const FieldSpec all[] = {RealField(kTip, &t.Tip, 0.1, 179.0),         IntField(kNumber, &t.Number, 0, 1000),
                           RealField(kStep, &t.Step, 0, kFloatMax),       RealField(1054, &t.Diametr, 0, kFloatMax),
                           RealField(1027, &t.Shank_diametr, 0, kFloatMax), RealField(1056, &t.Length, 0, kFloatMax),
                           RealField(1057, &t.Length_max, 0, kFloatMax)};
  std::copy(all, all + 7, f);
}

// A refused field leaves the fields before it already stored in the tool, while the name is not
// read at all.
bool read_page(HWND dlg) {
  if (!ReadFields(dlg, fields)) return false;
  ReadName(dlg, kName, DrillPage().tool.Name, sizeof DrillPage().tool.Name);
  return true;
}

// Refreshes the values and opens the cutter database of the shown kind. Which fields are visible
// and what the outline shows are left to ShowDrillKindFields and redraw, which switch_kind calls
// after it.
void show_page(HWND dlg) {
  DrillTool& t = DrillPage().tool;
  const int k = kind_index(t.Type);
  CheckRadioGroup(dlg, kKindButtons, 6, k);
  ShowFields(dlg, fields);
  ShowName(dlg, kName, t.Name);
  SetDlgItemTextA(dlg, kPicture, kKindPictures[k]);
  OpenCutterDatabase(DrillKindCode(k));
}

void redraw(HWND dlg) { DrawDrillPicture(GetDlgItem(dlg, kOutline)); }

// A click on a kind: the shown kind keeps its values, the clicked one
// brings back its own.
void switch_kind(HWND dlg, int k) {
  DrillPageState& s = DrillPage();
  // The working tool must go into its slot before the next line overwrites it. A click on the kind
  // already shown therefore brings back the same values.
  s.slots[kind_index(s.tool.Type)] = s.tool;
  s.tool = s.slots[k];
  s.tool.Type = k;
  show_page(dlg);
  ShowDrillKindFields(dlg);
  redraw(dlg);
}

// Store reads the page and writes the tool out under its name. Load and delete first ask for a
// name; a load then fills the working tool and shows it, while a delete leaves the page as it is.
void database_button(HWND dlg, int id) {
  DrillTool& t = DrillPage().tool;
  const int code = DrillKindCode(kind_index(t.Type));
  if (id == kStore) {
    // A refused field ends the store before anything is written to the cutter memory or the
    // database.
    if (!read_page(dlg)) return;
    if (WriteDrillCutterMemory(t, code)) StoreCutterInDatabase(t.Name);
    RemoveCutterHandover();
    return;
  }
  char name[32] = {};
  const int chosen = ChooseCutterName(dlg, name);
  if (id == kDelete) {
    if (chosen == 1) DeleteCutterFromDatabase(name);
    return;
  }
  // The cutter memory is read only after a successful load, so a cancelled choice or a failed load
  // keeps the present tool.
  if (chosen == 1 && LoadCutterFromDatabase(name) == 1) {
    ReadDrillCutterMemory(t, code);
    show_page(dlg);
  }
  redraw(dlg);
  RemoveCutterHandover();
}

INT_PTR page_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      show_page(dlg);
      ShowDrillKindFields(dlg);
      CreateUpDown(dlg, kNumber, kUpDown, DrillPage().tool.Number, 1, 256);
      return TRUE;
    case WM_PAINT:
      redraw(dlg);
      // FALSE leaves the message to the dialog's default handling, which validates the update
      // region; without that, WM_PAINT would keep coming.
      return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wp), code = HIWORD(wp);
      // Leaving one of these fields redraws even if the reading was refused, because fields ahead
      // of the refused one may already have changed the tool.
      if (code == EN_KILLFOCUS && (id == 1027 || id == 1054 || id == kTip || id == 1056 || id == 1057)) {
        read_page(dlg);
        redraw(dlg);
      } else if (id == kRedraw) {
        DrillTool& t = DrillPage().tool;
        // Only the five values the outline uses are read, so a bad number or step does not hold up
        // the picture.
        const FieldSpec f[] = {RealField(kTip, &t.Tip, 0.1, 179.0), RealField(1054, &t.Diametr, 0, kFloatMax),
                               RealField(1027, &t.Shank_diametr, 0, kFloatMax), RealField(1056, &t.Length, 0, kFloatMax),
                               RealField(1057, &t.Length_max, 0, kFloatMax)};
        if (ReadFields(dlg, f)) redraw(dlg);
      } else if (id == kLoad || id == kStore || id == kDelete) {
        database_button(dlg, id);
      } else if (code == BN_CLICKED) {
        for (int k = 0; k < 6; ++k)
          if (id == kKindButtons[k]) switch_kind(dlg, k);
      }
      return TRUE;
    }
  }
  return FALSE;
}

using Outline = std::vector<std::pair<double, double>>;

// The first corner is repeated as the fifth point because Polyline does not close a figure by
// itself.
Outline rectangle(double cx, double cy, double w, double h) {
  return {{cx - w / 2, cy - h / 2}, {cx + w / 2, cy - h / 2}, {cx + w / 2, cy + h / 2}, {cx - w / 2, cy + h / 2},
          {cx - w / 2, cy - h / 2}};
}

}  // namespace

DrillPageState& DrillPage() {
  // The slots get their defaults when the session's page state is first made, so each kind has
  // usable values before it is first clicked.
  return session_context2d().parts.get<DrillPageState>([] {
    DrillPageState st;
    for (int k = 0; k < 6; ++k) st.slots[k] = slot_default(k);
    return st;
  });
}

void ResetDrillPage() {
  DrillPage().tool = DrillTool{};
  for (int k = 0; k < 6; ++k) DrillPage().slots[k] = slot_default(k);
}

// The rows hold pointers into *t, so the tool must outlive the table. Each key is a parameter's
// name in the ini, and changing one loses the value saved under it.
std::vector<ParamRow> DrillToolTable(DrillTool* t) {
  const std::string k = "Sys/2D/Drill/Instr/";
  return {{k + "Diametr", kParamDouble, &t->Diametr},       {k + "Step", kParamDouble, &t->Step},
          {k + "Length", kParamDouble, &t->Length},         {k + "Tip", kParamDouble, &t->Tip},
          {k + "Shank_diametr", kParamDouble, &t->Shank_diametr}, {k + "Length_max", kParamDouble, &t->Length_max},
          {k + "Number", kParamInt, &t->Number},            {k + "Type", kParamInt, &t->Type},
          {k + "Uidentificator", kParamInt, &t->Uidentificator}, {k + "Name", kParamTextBuffer, t->Name}};
}

// Builds the outline in tool units with the axis on x = 0 and y rising from the drill's end at 0
// to the top of the shank. A shape that cannot be drawn is reported through cross.
DrillOutline DrillToolOutline(const DrillTool& t, int kind) {
  DrillOutline out;
  const double d = t.Diametr, r = d / 2, L = t.Length, Lmax = t.Length_max;
  // Height of the point from its full angle in degrees: a diameter of 6 and a Tip of 60 give 6 /
  // (2 * tan 30) = 5.196.
  const double h = d / (2 * std::tan(t.Tip / 2 * M_PI / 180.0));
  // Written as a negated comparison so that a NaN height also ends in the cross. A zero diameter
  // gives h = 0 and takes the same way out, for the kinds without a point too.
  if (!(h >= 0.001) || r < 0) {
    out.cross = true;
    return out;
  }
  const int k = kind_index(kind);
  if (Lmax > L) {
    // The shank fills the height from L to Lmax: lengths 10 and 20 give a rectangle centred at 15
    // and 10 high.
    out.parts.push_back(rectangle(0, (L + Lmax) / 2, t.Shank_diametr, Lmax - L));
    // With a point the body starts at h rather than 0, so the two meet without overlapping: L = 10
    // and h = 5.196 give a body 4.804 high, centred at 7.598.
    if (has_tip(k))
      out.parts.push_back(rectangle(0, (L + h) / 2, d, L - h));
    else
      out.parts.push_back(rectangle(0, L / 2, d, L));
  }
  // Three points are enough, as the lower edge of the body closes the triangle at y = h.
  if (has_tip(k)) out.parts.push_back({{r, h}, {0, 0}, {-r, h}});
  return out;
}

void DrawDrillPicture(HWND control) {
  if (!control) return;
  RECT rc{};
  GetClientRect(control, &rc);
  HDC dc = GetDC(control);
  if (!dc) return;
  FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const DrillOutline o = DrillToolOutline(DrillPage().tool, DrillPage().tool.Type);
  // The previous pen is kept so it can be selected again before the device context is released;
  // the stock pen itself needs no deletion.
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  if (o.cross) {
    MoveToEx(dc, rc.left, rc.top, nullptr);
    LineTo(dc, rc.right, rc.bottom);
    MoveToEx(dc, rc.right, rc.top, nullptr);
    LineTo(dc, rc.left, rc.bottom);
  } else {
    const int mid = (rc.left + rc.right) / 2;
    MoveToEx(dc, mid, rc.top, nullptr);
    LineTo(dc, mid, rc.bottom);
    // The window is the parts' box enlarged by a tenth on every side.
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // The box starts as the single point 0, 0, so the end of the drill is inside it whatever the
    // parts are.
    for (const auto& part : o.parts)
      for (auto [x, y] : part) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    const double w = (x1 - x0) * 1.2, hgt = (y1 - y0) * 1.2;
    const double cw = rc.right - rc.left, ch = rc.bottom - rc.top;
    // One scale for both axes keeps the proportions, and the smaller ratio makes both directions
    // fit. A box 6 by 20 grows to 7.2 by 24; in a control of 100 by 240 pixels the ratios are 13.9
    // and 10, so 10 is used. An empty box takes 1 to avoid dividing by zero.
    const double scale = w > 0 && hgt > 0 ? std::min(cw / w, ch / hgt) : 1.0;
    for (const auto& part : o.parts) {
      std::vector<POINT> pts;
      // Window y runs downwards, hence the subtraction from the bottom. In that example y = 0
      // lands 20 pixels above the bottom edge and y = 20 lands 220 above it.
      for (auto [x, y] : part)
        pts.push_back({static_cast<LONG>(std::lround(mid + x * scale)),
                       static_cast<LONG>(std::lround(rc.bottom - (y - y0 + 0.1 * (y1 - y0)) * scale))});
      Polyline(dc, pts.data(), static_cast<int>(pts.size()));
    }
  }
  SelectObject(dc, old);
  ReleaseDC(control, dc);
}

// Shows the tip angle for kinds 0, 2 and 5 and the step for kind 1 only. With a Type outside 0 to
// 5 the fields stay as they are.
void ShowDrillKindFields(HWND dlg) {
  const int k = DrillPage().tool.Type;
  if (k < 0 || k > 5) return;
  const bool tip = has_tip(k), step = k == 1;
  for (int id : {kTipLabel, kTip}) ShowWindow(GetDlgItem(dlg, id), tip ? SW_SHOW : SW_HIDE);
  for (int id : {kStepLabel, kStep}) ShowWindow(GetDlgItem(dlg, id), step ? SW_SHOW : SW_HIDE);
}

HWND CreateDlgDrillInstr(HWND parent) { return ZorCreateDialog(GetResInstance2D(), "DRILL_INSTR", parent, page_proc); }

int TabSaveDlgDrillInstr(HWND dlg) {
  DrillPageState& s = DrillPage();
  s.tool.Type = kind_index(s.tool.Type);
  s.slots[s.tool.Type] = s.tool;
  return read_page(dlg) ? 1 : 0;
}

// Makes a foreign tool fit the page: the Type is brought into 0 to 5 and the name is terminated,
// since it is later shown as a C string.
void SetTabParamsDrillInstr(const DrillTool& t) {
  DrillTool& p = DrillPage().tool;
  p = t;
  p.Type = kind_index(t.Type);
  p.Name[sizeof p.Name - 1] = '\0';
}

void GetTabParamsDrillInstr(DrillTool* t) {
  *t = DrillPage().tool;
  t->Type = kind_index(t->Type);
}

namespace {

// The callbacks of DrillingDialog capture nothing, so they find the caller's structures through
// these pointers. They are set only while the dialog runs.
struct DrillRun {
  DrillTool* tool = nullptr;
  DrillStrategy* strategy = nullptr;
};
DrillRun& drill_run() {
  return session_context2d().parts.get<DrillRun>();
}


}  // namespace

int DrillingDialog(DrillTool* tool, DrillStrategy* strategy) {
  OperationTabState& state = kept_tab_state<&DrillingDialog>();
  drill_run() = {tool, strategy};
  // The spec keeps a pointer to this local array, which therefore has to live until
  // RunOperationTabDialog returns.
  const OperationPage pages[] = {{CreateDlgDrillInstr, TabSaveDlgDrillInstr},
                                 {CreateDlgDrillStr, TabSaveDlgDrillStr},
                                 {CreateDlgParobrc, TabSaveDlgParobrc}};
  OperationTabSpec s;
  s.caption = 347;
  s.tab_names = 626;
  s.page_count = 3;
  s.pages = pages;
  s.load = [] {
    SetTabParamsDrillInstr(*drill_run().tool);
    SetTabParamsDrillStr(*drill_run().strategy);
    SetTabParamsParobrc();
  };
  s.store = [] {
    GetTabParamsDrillInstr(drill_run().tool);
    GetTabParamsDrillStr(drill_run().strategy);
    GetTabParamsParobrc();
  };
  // The defaults come from the caller's structures, not from the pages, so edits on a page reach
  // the ini only after store has copied them.
  s.write_defaults = [] {
    ParamRowsUpdateIni(DrillToolTable(drill_run().tool));
    ParamRowsUpdateIni(DrillStrategyTable(drill_run().strategy));
  };
  const int r = RunOperationTabDialog(s, state, GethWndGW());
  // Clears the pointers so that none to the caller's structures outlives the call.
  drill_run() = {};
  return r;
}

}  // namespace zor2d
