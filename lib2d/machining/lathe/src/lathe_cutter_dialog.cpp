// The lathe cutter dialog "LATHECUT": tool number, one of eight insert
// orientations, the insert shape, its angles, nose radius and size, the
// offsets of its reference point (typed, none, or from the size by the
// orientation) and its name, with the cutter database buttons.
#include <algorithm>
#include <cstring>

#include "base/dialog_framework.h"
#include "base/resources.h"
#include "dialog_field_table.h"
#include "tool_dialog.h"
#include "lib2d/context2d.h"
#include "lib2d/machining/cutter_database.h"
#include "lib2d/machining/cutter_handover.h"
#include "utils/dialog_fields.h"
#include "lib2d/machining/operation_dialogs.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "base/shell_state.h"
#include "utils/dialog_fields.h"

namespace zor2d {
namespace {

constexpr int kOrientations[8] = {1356, 1361, 1362, 1365, 1366, 1368, 1369, 1370};
constexpr int kShapes[3] = {1175, 1173, 1174};
constexpr int kNumber = 1058, kUpDown = 1364, kName = 1059, kPicture = 1349;
constexpr int kA1 = 1164, kA2 = 1165, kSize = 1053, kRadius = 1166, kDx = 1177, kDy = 1176;
constexpr int kPairs[8][2] = {{0, 1}, {0, 2}, {0, 0}, {2, 1}, {2, 0}, {1, 1}, {1, 2}, {1, 0}};  // (group, side)
constexpr double kShapeOffsets[8][2] = {{1, -1}, {0, -1}, {-1, -1}, {1, 0}, {-1, 0}, {1, 1}, {0, 1}, {-1, 1}};

struct Dialog {
  LatheTool tool;
  int index = 2;
  zor::shell::DialogPlace place;
};
Dialog& G() {
  return detail_context2d().parts.get<Dialog>();
}

const char* picture(int index) { return index <= 2 ? "WRNAR" : index == 3 ? "WRLEV" : index == 4 ? "WRPR" : "WRIZN"; }

// The offsets follow the shape and the orientation; they are typed only
// for shape 0.
void refresh_offsets(HWND dlg) {
  LatheTool& t = G().tool;
  LatheShapeOffsets(t.Shape, G().index, t.S, &t.Dx, &t.Dy);
  SetDlgItemDoubleText(dlg, kDx, t.Dx);
  SetDlgItemDoubleText(dlg, kDy, t.Dy);
  for (int id : {kDx, kDy}) EnableWindow(GetDlgItem(dlg, id), t.Shape == 0 ? TRUE : FALSE);
  SetDlgItemTextA(dlg, kPicture, picture(G().index));
}

void after_fill(HWND dlg) {
  CheckRadioGroup(dlg, kOrientations, 8, G().index);
  CheckRadioGroup(dlg, kShapes, 3, G().tool.Shape);
  refresh_offsets(dlg);
}

HandoverText tool_text() {
  LatheTool& t = G().tool;
  LatheOrientationPair(G().index, &t.Group, &t.Side);
  HandoverText text;
  text.integer(kKindLatheCutter).integer(t.Number).real(t.A1).real(t.A2).real(t.S).real(t.R).real(t.Dx).real(t.Dy);
  text.integer(t.Side).integer(t.Group).integer(t.Shape);
  return text;
}

void read_tool() {
  LatheTool& t = G().tool;
  HandoverLines lines;
  if (!lines.open() || !lines.skip()) return;
  lines.integer(&t.Number) && lines.real(&t.A1) && lines.real(&t.A2) && lines.real(&t.S) && lines.real(&t.R) &&
      lines.real(&t.Dx) && lines.real(&t.Dy) && lines.integer(&t.Side) && lines.integer(&t.Group) &&
      lines.integer(&t.Shape);
  const int index = LatheOrientationIndex(t.Group, t.Side);
  if (index >= 0) G().index = index;
}

// Made for each use: its fields point into the detail's dialog values.
ToolDialogSpec spec() {
  LatheTool& t = G().tool;
  ToolDialogSpec d{};
  d.kind = kKindLatheCutter, d.load = 1160, d.store = 1161, d.remove = 1162;
  const FieldSpec all[] = {IntField(kNumber, &t.Number, 0, 1000),       RealField(kA1, &t.A1, -kFloatMax, kFloatMax),
                           RealField(kA2, &t.A2, -kFloatMax, kFloatMax), RealField(kSize, &t.S, 0, kFloatMax),
                           RealField(kRadius, &t.R, 0, kFloatMax),       RealField(kDx, &t.Dx, -kFloatMax, kFloatMax),
                           RealField(kDy, &t.Dy, -kFloatMax, kFloatMax)};
  std::copy(all, all + 7, d.fields);
  d.field_count = 7;
  d.name_id = kName, d.name = t.Name, d.name_size = sizeof t.Name;
  d.place = &G().place;
  d.read_tool = read_tool, d.tool_text = tool_text, d.after_fill = after_fill;
  return d;
}

// OK reads the fields and the name (a refused field keeps the dialog on
// it), then the orientation and the shape, whose offsets follow.
bool read(HWND dlg) {
  if (!ReadToolDialog(spec(), dlg)) return false;
  for (int i = 0; i < 8; ++i)
    if (IsDlgButtonChecked(dlg, kOrientations[i])) G().index = i;
  for (int i = 0; i < 3; ++i)
    if (IsDlgButtonChecked(dlg, kShapes[i])) G().tool.Shape = i;
  LatheTool& t = G().tool;
  LatheOrientationPair(G().index, &t.Group, &t.Side);
  LatheShapeOffsets(t.Shape, G().index, t.S, &t.Dx, &t.Dy);
  return true;
}

INT_PTR proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    const INT_PTR r = ToolDialogProc(spec(), dlg, msg, wp, lp);
    CreateUpDown(dlg, kNumber, kUpDown, G().tool.Number, 1, 256);
    return r;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    if (read(dlg)) EndDialog(dlg, 1);
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED &&
      (SetRadioGroupValue(dlg, LOWORD(wp), kOrientations, 8, &G().index) ||
       SetRadioGroupValue(dlg, LOWORD(wp), kShapes, 3, &G().tool.Shape))) {
    // The size may have been typed before the choice: offsets from it.
    GetDlgItemDoubleRange(dlg, kSize, &G().tool.S, 0, kFloatMax);
    refresh_offsets(dlg);
    return TRUE;
  }
  return ToolDialogProc(spec(), dlg, msg, wp, lp);
}

}  // namespace

// The current lathe cutter: the detail's, like its milling cutter.
LatheTool& lathe_tool() { return detail_context2d().parts.get<LatheTool>(); }

int LatheOrientationIndex(int group, int side) {
  for (int i = 0; i < 8; ++i)
    if (kPairs[i][0] == group && kPairs[i][1] == side) return i;
  return -1;
}

void LatheOrientationPair(int index, int* group, int* side) {
  if (index < 0 || index > 7) return;
  *group = kPairs[index][0];
  *side = kPairs[index][1];
}

void LatheShapeOffsets(int shape, int index, double size, double* dx, double* dy) {
  if (shape == 1) *dx = *dy = 0;
  if (shape == 2 && index >= 0 && index < 8) {
    *dx = kShapeOffsets[index][0] * size;
    *dy = kShapeOffsets[index][1] * size;
  }
}

}  // namespace zor2d

using namespace zor2d;

extern "C" int LatheCutterDialog(int* number, int, int* group, int* side, int* shape, double* a1, double* a2,
                                 double* r, double* s, double* dx, double* dy) {
  Dialog& g = G();
  LatheTool& t = g.tool;
  std::memcpy(t.Name, lathe_tool().Name, sizeof t.Name);
  t.Number = *number, t.Group = *group, t.Side = *side, t.Shape = *shape;
  t.A1 = *a1, t.A2 = *a2, t.R = *r, t.S = *s, t.Dx = *dx, t.Dy = *dy;
  const int index = LatheOrientationIndex(t.Group, t.Side);
  if (index >= 0) g.index = index;
  if (ZorDialogBox(GetResInstance2D(), "LATHECUT", GethWndGW(), proc) != 1) return 0;
  *number = t.Number, *group = t.Group, *side = t.Side, *shape = t.Shape;
  *a1 = t.A1, *a2 = t.A2, *r = t.R, *s = t.S, *dx = t.Dx, *dy = t.Dy;
  std::memcpy(lathe_tool().Name, t.Name, sizeof t.Name);
  return 1;
}
