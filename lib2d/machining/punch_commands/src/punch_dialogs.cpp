// The punching dialog "PRRUB": the punch tool page "PUANSIN1" (rectangular,
// round or shaped punch, the punch database) and the strategy page
// "STRATEG" (the seven generators with their sizes and counts, the punch
// set of the combined nibbling). A shaped punch is picked in the drawing
// while the dialog is closed; the dialog then opens again.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/dialog_framework.h"
#include "base/resources.h"
#include "base/shell_state.h"
#include "contour/chain_edit.h"
#include "contour_utility_run.h"
#include "dialog_field_table.h"
#include "lib2d/context2d.h"
#include "lib2d/detail.h"
#include "lib2d/input2d.h"
#include "lib2d/machining/contour_pages.h"
#include "lib2d/machining/cutter_database.h"
#include "lib2d/machining/cutter_handover.h"
#include "lib2d/machining/operation_tab_dialog.h"
#include "lib2d/machining/punching.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/select2d.h"
#include "lib2d/view2d.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "punch_pictures.h"
#include "utils/dialog_fields.h"

namespace zor2d {
namespace {

constexpr int kTabNames = 626, kTabControl = 1279;
constexpr int kKind[3] = {1280, 1281, 1282};
constexpr int kEntry[2] = {1348, 1349};
constexpr int kName = 1341, kNumber = 1342, kWidth = 1343, kHeight = 1344, kRadius = 1346, kDiameter = 1347;
constexpr int kOption = 1345, kAngle = 1350, kKindPicture = 1283, kPreview = 1363;
constexpr int kButtonPicture = 16, kKindPictureSize = 32;
constexpr int kLoad = 1176, kStore = 1177, kDelete = 1178, kRefresh = 1179, kPickShape = 1180, kCopyToSet = 1340;
constexpr int kOverlapWay[2] = {1370, 1378};
constexpr int kRoundWay[2] = {1385, 1386};
// 1341 and 1342 are also kName and kNumber on the tool page. These ids are unique within one page
// only, so a control must be looked up through the handle of its own page.
constexpr int kStrategy[7] = {1382, 1383, 1384, 1377, 1381, 1341, 1342};
constexpr int kChecks[4] = {1222, 1223, 1224, 1225};
constexpr int kPromptShapePoint = 26, kContours = 16;
constexpr int kDatabaseKind[3] = {kPunchRect, kPunchRound, kPunchShaped};
constexpr double kTiny = 1.1920928955078125e-07;

// What the dialog shows, kept between its openings.
struct ToolPage {
  int k = 0;  // 0 rectangular, 1 round, 2 shaped
  int number[3] = {1, 2, 2};
  std::string name[3] = {"default", "default", "default"};
  double width = 15, height = 10, corner = 0, angle = 0;
  double diameter = 10, radius = 5;
  int e = 0;  // 0 the radius is typed, 1 the diameter
  int option = 1;
  // Owned here: a new pick, a shaped punch read from the hand-over and ResetPunchDialogs each free
  // the old outline.
  BCnt* shape = nullptr;  // reference point in value1, value2
};

struct StrategyPage {
  // a chooses between step (0) and overlap (1), b between round step (0) and scallop height (1),
  // and s is the strategy from 0 to 6 in the order of kStrategy.
  int a = 0, s = 0, b = 0;
  double step = 10, overlap = 0.1, overrun = 1, spare = 1, roundStep = 1, scallop = 0.1, gridX = 1, gridY = 1;
  int columns = 10, rows = 10;
  int checks[4] = {};
  double rolling = 178, cutting = 0;
  // The set is not carried by settings_in and settings_out; it lives here between openings and
  // leaves through GetPunchSet.
  PunchSet set;
};

// The pictures the tool page shows while it exists: one on each kind
// button, the large one of the current kind.
struct ToolPictures {
  HBITMAP buttons[3] = {};
  HBITMAP kind = nullptr;
};

struct PunchDialogState {
  ToolPage tool;
  ToolPictures pictures;
  PunchPreview shown;  // the punch the preview drew last
  StrategyPage strategy;
  OperationTabState tabs;
  // Set when the dialog closes for a pick in the drawing, which tells PunchDialog to open it
  // again.
  bool shapeRequest = false;
};
PunchDialogState& st() {
  return session_context2d().parts.get<PunchDialogState>();
}

void enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }

// The size that is not typed follows the one that is.
void derive_round(ToolPage& t) {
  // With the diameter typed, 10 gives a radius of 5; with the radius typed, 4 gives a diameter of
  // 8.
  if (t.e == 1) t.radius = t.diameter / 2;
  else t.diameter = 2 * t.radius;
}

// ---- The tool page ----

void enable_tool(HWND dlg) {
  const ToolPage& t = st().tool;
  // One field serves two values: the corner radius of a rectangle and the radius of a round punch.
  enable(dlg, kRadius, t.k == 0 || (t.k == 1 && t.e == 0));
  enable(dlg, kDiameter, t.k == 1 && t.e == 1);
  for (int id : {kWidth, kHeight, kOption, kAngle}) enable(dlg, id, t.k == 0);
  for (int id : kEntry) enable(dlg, id, t.k == 1);
  enable(dlg, kPickShape, t.k == 2);
}

// The tool page's punch drawn into the preview area.
void draw_preview(HWND dlg) {
  const ToolPage& t = st().tool;
  st().shown = PunchPreview{t.k, t.width, t.height, t.corner, t.angle, t.radius, t.shape};
  DrawPunchPreviewControl(GetDlgItem(dlg, kPreview), st().shown);
}

// The picture of the current kind, scaled to the dialog's characters.
void show_kind_picture(HWND dlg) {
  int cw = 0, ch = 0;
  zor_get_char_met(&cw, &ch);
  // A character 14 wide and 32 high makes the picture 64 by 64; without usable metrics it stays at
  // 32.
  const int w = cw > 0 ? kKindPictureSize * cw / 7 : kKindPictureSize;
  const int h = ch > 0 ? kKindPictureSize * ch / 16 : kKindPictureSize;
  HBITMAP scaled = PunchKindPicture(st().tool.k, w, h);
  // The control gets the new bitmap before the old one is deleted, so it is not left showing a
  // deleted handle.
  SendDlgItemMessageA(dlg, kKindPicture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(scaled));
  if (st().pictures.kind) DeleteObject(st().pictures.kind);
  st().pictures.kind = scaled;
}

void show_button_pictures(HWND dlg) {
  ToolPictures& p = st().pictures;
  for (int k = 0; k < 3; ++k) {
    if (!p.buttons[k]) p.buttons[k] = PunchKindPicture(k, kButtonPicture, kButtonPicture);
    SendDlgItemMessageA(dlg, kKind[k], BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(p.buttons[k]));
  }
}

void free_pictures(HWND dlg) {
  ToolPictures& p = st().pictures;
  // The controls let go of the bitmaps first, then the bitmaps are deleted. Clearing the handles
  // lets the pictures be made anew when the dialog opens again after a shape pick.
  SendDlgItemMessageA(dlg, kKindPicture, STM_SETIMAGE, IMAGE_BITMAP, 0);
  for (int k = 0; k < 3; ++k) SendDlgItemMessageA(dlg, kKind[k], BM_SETIMAGE, IMAGE_BITMAP, 0);
  for (HBITMAP& b : p.buttons)
    if (b) DeleteObject(b), b = nullptr;
  if (p.kind) DeleteObject(p.kind), p.kind = nullptr;
}

void fill_tool(HWND dlg) {
  ToolPage& t = st().tool;
  derive_round(t);
  CheckDlgButton(dlg, kOption, t.option ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioGroup(dlg, kKind, 3, t.k);
  CheckRadioGroup(dlg, kEntry, 2, t.e);
  SetDlgItemDoubleText(dlg, kWidth, t.width);
  SetDlgItemDoubleText(dlg, kHeight, t.height);
  SetDlgItemDoubleText(dlg, kAngle, t.angle);
  SetDlgItemDoubleText(dlg, kDiameter, t.diameter);
  SetDlgItemDoubleText(dlg, kRadius, t.k == 0 ? t.corner : t.radius);
  ShowName(dlg, kName, t.name[t.k].c_str());
  SetDlgItemIntText(dlg, kNumber, t.number[t.k]);
  // The database follows the kind shown, so a later load, store or delete works on the punches of
  // that kind.
  OpenCutterDatabase(kDatabaseKind[t.k]);
  enable_tool(dlg);
  show_kind_picture(dlg);
  draw_preview(dlg);
}

// The page's values in order; false at the first refused field, which
// keeps the focus and the person on the page.
bool read_tool(HWND dlg) {
  ToolPage& t = st().tool;
  const double big = kFloatMax;
  bool ok = GetDlgItemDoubleRange(dlg, kDiameter, &t.diameter, 0, big) &&
            GetDlgItemDoubleRange(dlg, kWidth, &t.width, 0, big) &&
            GetDlgItemDoubleRange(dlg, kHeight, &t.height, 0, big) &&
            GetDlgItemDoubleRange(dlg, kAngle, &t.angle, -kTiny, big);
  if (ok) {
    t.option = IsDlgButtonChecked(dlg, kOption) == BST_CHECKED ? 1 : 0;
    // The number goes into the slot of the current kind, so k must still be the kind the fields
    // were shown for.
    ok = GetDlgItemIntRange(dlg, kNumber, &t.number[t.k], 1, 1000) != 0;
  }
  if (ok) {
    char name[260] = {};
    ReadName(dlg, kName, name, sizeof name);
    t.name[t.k] = name;
    // The shared radius field goes to corner or radius by kind; for a shaped punch it is not read.
    if (t.k == 0) ok = GetDlgItemDoubleRange(dlg, kRadius, &t.corner, 0, big) != 0;
    if (t.k == 1) ok = GetDlgItemDoubleRange(dlg, kRadius, &t.radius, 0, big) != 0;
  }
  // Runs after a refusal as well, so that radius and diameter agree whatever has been read.
  derive_round(t);
  return ok;
}

// The shape block of a shaped punch as the hand-over carries it.
void add_shape_lines(HandoverText& out, const BCnt* shape) {
  char line[200];
  out.line("81");
  for (const BCntElement* e = shape->first; e; e = e->next) {
    // The first element is the start point (0), the others end a line (1) or an arc (2). A line to
    // (10, 0) is written as 1 10 0; an arc takes a second line with its direction, centre and
    // radius. read_shape_lines expects this same layout.
    const int kind = e == shape->first ? 0 : (e->arcDir ? 2 : 1);
    std::snprintf(line, sizeof line, "%d %lg %lg", kind, e->x, e->y);
    out.line(line);
    if (kind == 2) {
      std::snprintf(line, sizeof line, "%d %lg %lg %lg", e->arcDir, e->cx, e->cy, e->radius);
      out.line(line);
    }
  }
  out.line("/");
  out.line("82");
  std::snprintf(line, sizeof line, "%lg %lg ", shape->value1, shape->value2);
  out.line(line);
}

// The shape block read back: a new outline (null when none could be read).
BCnt* read_shape_lines(HandoverLines& in) {
  std::string line;
  if (!in.text(&line) || line.rfind("81", 0) != 0) return nullptr;
  BCntElement* chain = nullptr;
  BCntElement* cursor = nullptr;
  while (in.text(&line) && line.rfind("/", 0) != 0) {
    int kind = 0;
    double x = 0, y = 0;
    // A malformed line ends the reading, and the elements gathered up to then still make a shape.
    if (std::sscanf(line.c_str(), "%d %lf %lf", &kind, &x, &y) != 3) break;
    int dir = 0;
    double cx = 0, cy = 0, r = 0;
    if (kind == 2) {
      if (!in.text(&line) || std::sscanf(line.c_str(), "%d %lf %lf %lf", &dir, &cx, &cy, &r) != 4) break;
    }
    AddBCntElement(&cursor, 0, kind, dir, x, y, 0, cx, cy, r, 0, 0, 0, 0);
    if (!chain) chain = cursor;
  }
  if (!chain) return nullptr;
  BCnt* shape = nullptr;
  AddBCnt(&shape, 0, chain, cursor, 1);
  // The first point is the reference until a complete 82 block replaces it; x and y are taken over
  // together or not at all.
  shape->value1 = chain->x, shape->value2 = chain->y;
  double x = 0, y = 0;
  if (in.text(&line) && line.rfind("82", 0) == 0 && in.text(&line) && std::sscanf(line.c_str(), "%lf %lf", &x, &y) == 2)
    shape->value1 = x, shape->value2 = y;
  return shape;
}

}  // namespace

bool WritePunchHandover() {
  ToolPage& t = st().tool;
  HandoverText out;
  // The order of the values has to match ReadPunchHandover. A shaped punch without an outline
  // gives false, so database_action stores nothing.
  if (t.k == 0) out.integer(kPunchRect).integer(t.number[0]).real(t.width).real(t.height).real(t.corner).real(t.angle);
  else if (t.k == 1) out.integer(kPunchRound).integer(t.number[1]).real(t.diameter).real(t.radius);
  else if (t.shape) {
    out.integer(kPunchShaped).integer(t.number[2]).line(t.name[2]);
    add_shape_lines(out, t.shape);
  } else {
    return false;
  }
  return WriteCutterHandover(out);
}

bool ReadPunchHandover() {
  ToolPage& t = st().tool;
  HandoverLines in;
  int kind = 0;
  if (!in.open() || !in.integer(&kind)) return false;
  if (kind == kPunchRect) {
    t.k = 0;
    // The chain stops at the first value that cannot be read; the later ones keep what the page
    // held before.
    in.integer(&t.number[0]) && in.real(&t.width) && in.real(&t.height) && in.real(&t.corner) && in.real(&t.angle);
  } else if (kind == kPunchRound) {
    t.k = 1;
    in.integer(&t.number[1]) && in.real(&t.diameter) && in.real(&t.radius);
  } else if (kind == kPunchShaped) {
    t.k = 2;
    in.integer(&t.number[2]);
    // The whole line: a name may hold blanks.
    std::string name;
    if (in.text(&name)) t.name[2] = name;
    FreeBCntList(&t.shape);
    t.shape = read_shape_lines(in);
  } else {
    return false;
  }
  return true;
}

namespace {

// The punch copied into the punch set of the strategy page.
void copy_to_set() {
  ToolPage& t = st().tool;
  PunchSet& s = st().strategy.set;
  if (t.k == 1) s.R = t.radius, s.nR = t.number[1];
  if (t.k != 0) return;
  // 15 by 10 fills the first punch of the set, 10 by 15 the second, and a square both. This
  // matches PunchCombined, where a punch wider than high takes the edges along X.
  if (t.width >= t.height - kTiny) s.w1 = t.width, s.h1 = t.height, s.d1 = t.corner, s.n1 = t.number[0];
  if (t.height >= t.width - kTiny) s.w2 = t.width, s.h2 = t.height, s.d2 = t.corner, s.n2 = t.number[0];
}

void database_action(HWND dlg, int id) {
  ToolPage& t = st().tool;
  if (id == kStore) {
    read_tool(dlg);
    // The punch travels to the database through the hand-over, which is removed again whether or
    // not storing worked.
    if (WritePunchHandover()) StoreCutterInDatabase(t.name[t.k].c_str());
    RemoveCutterHandover();
    fill_tool(dlg);
    return;
  }
  char name[260] = {};
  if (ChooseCutterName(dlg, name) != 1) return;
  if (id == kDelete) {
    DeleteCutterFromDatabase(name);
    return;
  }
  // Loading fills the hand-over, which is then read into the page's values; if either step fails,
  // the fields are not filled again.
  if (LoadCutterFromDatabase(name) == 1 && ReadPunchHandover()) {
    if (t.k != 2) t.name[t.k] = name;
    fill_tool(dlg);
  }
  RemoveCutterHandover();
}

bool is_size_field(int id) { return id == kWidth || id == kHeight || id == kRadius || id == kDiameter; }

INT_PTR tool_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) {
    show_button_pictures(dlg);
    fill_tool(dlg);
    return TRUE;
  }
  if (msg == WM_PAINT) {
    // The preview is drawn by this code and not kept by the control, so it has to be drawn again
    // when the page is repainted.
    draw_preview(dlg);
    return FALSE;
  }
  if (msg == WM_DESTROY) {
    free_pictures(dlg);
    return FALSE;
  }
  if (msg != WM_COMMAND) return FALSE;
  ToolPage& t = st().tool;
  const int id = LOWORD(wp);
  int index = 0;
  if (HIWORD(wp) == EN_KILLFOCUS) {
    if (!is_size_field(id)) return FALSE;
    // A size left: the punch is read again and drawn as it now is.
    read_tool(dlg);
    draw_preview(dlg);
  } else if (SetRadioGroupValue(dlg, id, kKind, 3, &index)) {
    // The page is read while k still names the old kind; otherwise its number, name and radius
    // field would land in the slots of the new one.
    read_tool(dlg);
    t.k = index;
    fill_tool(dlg);
  } else if (SetRadioGroupValue(dlg, id, kEntry, 2, &index)) {
    // Read under the old choice: with a radius of 4 just typed and 10 in the diameter field, the
    // diameter becomes 8. Changing e first would make the radius 5 and lose the entry.
    read_tool(dlg);
    t.e = index;
    fill_tool(dlg);
  } else if (id == kLoad || id == kStore || id == kDelete) {
    database_action(dlg, id);
  } else if (id == kRefresh) {
    read_tool(dlg);
    fill_tool(dlg);
  } else if (id == kCopyToSet) {
    read_tool(dlg);
    copy_to_set();
  } else if (id == kPickShape) {
    // Typed values are read first, since the page goes away with the dialog.
    read_tool(dlg);
    st().shapeRequest = true;
    // The page sits two levels below the dialog. The result 0 does not count as a cancel, because
    // PunchDialog looks at shapeRequest first.
    EndDialog(GetParent(GetParent(dlg)), 0);
  } else {
    return FALSE;
  }
  return TRUE;
}

HWND create_tool(HWND parent) { return ZorCreateDialog(GetResInstance2D(), "PUANSIN1", parent, tool_proc); }
int check_tool(HWND page) { return read_tool(page) ? 1 : 0; }

// ---- The strategy page ----

void enable_strategy(HWND dlg) {
  const StrategyPage& v = st().strategy;
  // These strategies share the step and overlap fields, of which a opens one at a time.
  const bool along = v.s == 0 || v.s == 4 || v.s == 5 || v.s == 6;
  enable(dlg, 1372, along && v.a == 0);
  enable(dlg, 1371, along && v.a == 1);
  enable(dlg, 1373, v.s == 0);
  enable(dlg, 1374, v.s == 0);
  // Strategy 5 opens both the rectangular and the round fields, as the combined nibbling uses both
  // kinds of punch.
  enable(dlg, 1376, (v.s == 1 || v.s == 5) && v.b == 0);
  enable(dlg, 1375, (v.s == 1 || v.s == 5) && v.b == 1);
  enable(dlg, 1380, v.s == 2);
  enable(dlg, 1379, v.s == 2);
}

// One table serves both showing and reading, so each control id, variable and range is stated
// once. The order counts: read_strategy splits it after the first 13 entries.
void strategy_fields(FieldSpec (&f)[22]) {
  StrategyPage& v = st().strategy;
  PunchSet& p = v.set;
  const double big = kFloatMax;
  f[0] = RealField(1372, &v.step, 0, big);
  // The advance is the share 1 - overlap of the punch's length, so the upper bound keeps it above
  // zero: 0.95 leaves a twentieth.
  f[1] = RealField(1371, &v.overlap, 0.05, 0.95);
  f[2] = RealField(1373, &v.overrun, -big, big);
  f[3] = RealField(1374, &v.spare, -big, big);
  f[4] = RealField(1376, &v.roundStep, 0, big);
  f[5] = RealField(1375, &v.scallop, 0, big);
  f[6] = RealField(1380, &v.gridX, -big, big);
  f[7] = RealField(1379, &v.gridY, -big, big);
  f[8] = IntField(1387, &v.columns, 2, 1000);
  f[9] = IntField(1388, &v.rows, 1, 1000);
  f[10] = IntField(1314, &p.n1, 1, 1000);
  f[11] = IntField(1315, &p.n2, 1, 1000);
  f[12] = IntField(1316, &p.nR, 1, 1000);
  // Some of these ids reappear on the tool page for other values: 1343 is the width there and 1345
  // the option box.
  f[13] = RealField(1343, &p.w1, 0, big);
  f[14] = RealField(1345, &p.w2, 0, big);
  f[15] = RealField(1344, &p.h1, 0, big);
  f[16] = RealField(1346, &p.h2, 0, big);
  f[17] = RealField(1349, &p.R, 0, big);
  f[18] = RealField(1348, &p.d1, 0, big);
  f[19] = RealField(1347, &p.d2, 0, big);
  f[20] = RealField(1149, &v.rolling, -big, big);
  f[21] = RealField(1150, &v.cutting, -big, big);
}

void fill_strategy(HWND dlg) {
  StrategyPage& v = st().strategy;
  CheckRadioGroup(dlg, kOverlapWay, 2, v.a);
  CheckRadioGroup(dlg, kRoundWay, 2, v.b);
  CheckRadioGroup(dlg, kStrategy, 7, v.s);
  for (int i = 0; i < 4; ++i) CheckDlgButton(dlg, kChecks[i], v.checks[i] ? BST_CHECKED : BST_UNCHECKED);
  ShowFields(dlg, strategy_fields);
  enable_strategy(dlg);
}

bool read_strategy(HWND dlg) {
  StrategyPage& v = st().strategy;
  FieldSpec f[22];
  strategy_fields(f);
  // The fields before the check boxes, the boxes, then the punch set and
  // the corner angles, as the page lists them.
  if (!ReadFields(dlg, f, 13)) return false;
  for (int i = 0; i < 4; ++i) v.checks[i] = IsDlgButtonChecked(dlg, kChecks[i]) == BST_CHECKED ? 1 : 0;
  // 13 and 9 make up the 22 entries of the table and have to change with it.
  return ReadFields(dlg, f + 13, 9);
}

INT_PTR strategy_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) {
    fill_strategy(dlg);
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  StrategyPage& v = st().strategy;
  const int id = LOWORD(wp);
  if (SetRadioGroupValue(dlg, id, kOverlapWay, 2, &v.a) || SetRadioGroupValue(dlg, id, kRoundWay, 2, &v.b) ||
      SetRadioGroupValue(dlg, id, kStrategy, 7, &v.s)) {
    enable_strategy(dlg);
    return TRUE;
  }
  return FALSE;
}

HWND create_strategy(HWND parent) { return ZorCreateDialog(GetResInstance2D(), "STRATEG", parent, strategy_proc); }
int check_strategy(HWND page) { return read_strategy(page) ? 1 : 0; }

// ---- Between the settings and the dialog ----

void settings_in(const PunchSettings& s) {
  ToolPage& t = st().tool;
  StrategyPage& v = st().strategy;
  t.k = s.punchType;
  t.number[0] = s.rectNumber, t.number[1] = s.roundNumber, t.number[2] = s.shapedNumber;
  t.width = s.rectWidth, t.height = s.rectHeight, t.corner = s.rectCornerRadius, t.angle = s.rectAngle;
  t.radius = s.roundRadius, t.diameter = s.roundDiameter;
  t.e = s.radiusEntry ? 0 : 1;
  t.option = s.rectOption;
  v.a = s.overlapEntered, v.s = s.mode, v.b = s.stepFromScallop;
  v.step = s.stepLength, v.overlap = s.overlap, v.overrun = s.overrun, v.spare = s.spareLength;
  v.roundStep = s.roundStep, v.scallop = s.scallopHeight, v.gridX = s.gridStepX, v.gridY = s.gridStepY;
  v.columns = s.gridColumns, v.rows = s.gridRows;
  v.checks[0] = s.roundOnContour, v.checks[1] = s.separateFiles, v.checks[2] = s.gridByPicking;
  v.checks[3] = s.bothDirections;
  // The corner angles come from the shared offset angles, which offset_by_radius reads, and not
  // from the settings; settings_out writes them back there.
  v.rolling = OffsetCornerAngles().rolling, v.cutting = OffsetCornerAngles().cutting;
}

void settings_out(PunchSettings& s) {
  const ToolPage& t = st().tool;
  const StrategyPage& v = st().strategy;
  s.punchType = t.k;
  s.rectNumber = t.number[0], s.roundNumber = t.number[1], s.shapedNumber = t.number[2];
  s.rectWidth = t.width, s.rectHeight = t.height, s.rectCornerRadius = t.corner, s.rectAngle = t.angle;
  s.roundRadius = t.radius, s.roundDiameter = t.diameter;
  s.radiusEntry = t.e == 0 ? 1 : 0;
  s.rectOption = t.option;
  s.overlapEntered = v.a, s.mode = v.s, s.stepFromScallop = v.b;
  s.stepLength = v.step, s.overlap = v.overlap, s.overrun = v.overrun, s.spareLength = v.spare;
  s.roundStep = v.roundStep, s.scallopHeight = v.scallop, s.gridStepX = v.gridX, s.gridStepY = v.gridY;
  s.gridColumns = v.columns, s.gridRows = v.rows;
  s.roundOnContour = v.checks[0], s.separateFiles = v.checks[1], s.gridByPicking = v.checks[2];
  s.bothDirections = v.checks[3];
  OffsetCornerAngles().rolling = v.rolling, OffsetCornerAngles().cutting = v.cutting;
}

// The shape picked in the drawing: a contour and its reference point.
void pick_shape() {
  ToolPage& t = st().tool;
  // The old outline goes before the pick, so a cancelled pick leaves the shaped punch without a
  // shape.
  FreeBCntList(&t.shape);
  RedrawDetail();
  ObjectRef2D ref{};
  if (PickObject2D(0, kContours, &ref) < 1 || ref.kind != kKindContour) return;
  double x = 0, y = 0;
  // The reference point is asked for before the contour is built, so a cancel here has nothing to
  // free.
  if (pick_point(kPromptShapePoint, &x, &y) < 1) return;
  t.shape = BuildPickedBCnt(ref);
  if (!t.shape) return;
  FreeBCntList(&t.shape->next);
  t.shape->value1 = x, t.shape->value2 = y;
}

void set_comment(int k) { SetToolpathComment(st().tool.name[k].c_str()); }

}  // namespace

int PunchDialog(PunchSettings& s) {
  settings_in(s);
  const OperationPage pages[] = {{create_tool, check_tool}, {create_strategy, check_strategy}};
  OperationTabSpec spec;
  spec.template_name = "PRRUB";
  spec.tab_control = kTabControl;
  spec.tab_names = kTabNames;
  spec.page_count = 2;
  spec.pages = pages;
  spec.start_at_first = false;
  for (;;) {
    // Cleared before each opening; a flag left set would send the loop back to picking after the
    // next close.
    st().shapeRequest = false;
    const int r = RunOperationTabDialog(spec, st().tabs, GethWndGW());
    // Tested before r, which is 0 here as after a cancel. The dialog opens again even when the
    // pick itself was cancelled.
    if (st().shapeRequest) {
      pick_shape();
      continue;
    }
    if (r != 1) return 0;
    settings_out(s);
    set_comment(st().tool.k);
    return 1;
  }
}

// Fetching also sets the toolpath comment to this punch's name, so of the two definition getters
// the one called last decides the comment.
void GetRectPunchDefinition(int* number, double* w, double* h, double* corner) {
  const ToolPage& t = st().tool;
  *number = t.number[0], *w = t.width, *h = t.height, *corner = t.corner;
  set_comment(0);
}

void GetRoundPunchDefinition(int* number, double* radius) {
  const ToolPage& t = st().tool;
  *number = t.number[1], *radius = t.radius;
  set_comment(1);
}

// The pointer is borrowed and ends with the next shape pick, shaped load or reset.
const BCnt* GetShapedPunchContour() { return st().tool.shape; }

void GetPunchSet(PunchSet* set) { *set = st().strategy.set; }

PunchPreview LastPunchPreview() { return st().shown; }

// An index outside 0 to 2 gives the rectangular punch's name. The pointer must not be kept beyond
// a change of that name.
const char* PunchToolName(int k) { return st().tool.name[k < 0 || k > 2 ? 0 : k].c_str(); }

void ResetPunchDialogs() {
  FreeBCntList(&st().tool.shape);
  // The outline and the bitmaps are raw handles that the assignment below would simply overwrite,
  // so they are released first.
  for (HBITMAP b : st().pictures.buttons)
    if (b) DeleteObject(b);
  if (st().pictures.kind) DeleteObject(st().pictures.kind);
  st() = PunchDialogState{};
}

}  // namespace zor2d
