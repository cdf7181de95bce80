// Lathe drilling: one axial hole as a two-point path, and the cutter
// record and position helpers the turning commands share.
#include <cstdio>

#include "base/entry_table.h"
#include "base/messages.h"
#include "lib2d/machining/binary_toolpath.h"
#include "lib2d/machining/binary_toolpath_display.h"
#include "lib2d/machining/lathe_commands.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/select2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr int kWrongDirection = 823, kNotWritten = 801;

// The hole's path: the start point and the line to the bottom.
PathElementChain drill_chain(const double p1[2], const double p2[2]) {
  PathElementChain chain(2);
  chain[0].kind = 0, chain[0].id = 0, chain[0].x = p1[0], chain[0].y = p1[1];
  chain[1].kind = 1, chain[1].id = 1, chain[1].x = p2[0], chain[1].y = p2[1];
  return chain;
}

// Writes the work file record by record. A result of 0 means success, so the first failure skips
// the remaining records; the function itself returns 1 for a written path and 0 for a failure.
int write_drill_path(const LatheTool& cutter, const LatheDrillStrategy& s, const PathElementChain& chain) {
  CloseBinaryToolpath();
  int r = CreateBinaryToolpath(kWorkToolpath, kBinaryKindLatheRoughing, 0);
  if (!r) r = WriteLatheCutterRecord(cutter);
  if (!r) r = WriteBinaryRecord34(s.L_Cicle, s.AppRet);
  if (!r) r = WriteBinaryContourRecord(0, 0, 0, chain);
  if (!r) r = WriteBinaryElementChain(1, chain);
  // The file is closed even after a failed record, and a failed close also counts as a failure.
  if (CloseBinaryToolpath() != kBinaryOk) r = kBinaryIoError;
  if (!r) return 1;
  // A partly written path must not remain where a complete one is expected.
  std::remove(kWorkToolpath);
  error_message2d(kNotWritten, kWorkToolpath);
  return 0;
}

}  // namespace

// Fills both points and tells whether the hole runs the way AppRet says. With X_Begin 100, H_Begin
// 2, H_Depth -30, H_Out 5 and AppRet 0 it goes from x = 102 to 65, which is accepted; with AppRet
// 1 the end is 75 and the result is false. Equal ends pass.
bool LatheDrillPoints(const LatheDrillStrategy& s, double p1[2], double p2[2]) {
  p1[0] = s.H_Begin + s.X_Begin, p1[1] = s.Y_Begin;
  p2[0] = s.H_Depth + s.X_Begin + (s.AppRet == 0 ? -s.H_Out : s.H_Out), p2[1] = s.Y_Begin;
  return s.AppRet == 0 ? p1[0] >= p2[0] : p1[0] <= p2[0];
}

// Describes the drill as a lathe cutter with two equal edges, so that the turning records can
// carry it.
LatheTool LatheDrillCutter(const DrillTool& tool, const LatheDrillStrategy& s) {
  LatheTool t;
  t.Number = tool.Number, t.Type = tool.Type;
  t.Side = s.AppRet, t.Group = 2, t.Shape = 0;
  // Half the tip angle is taken from the right angle: a tip of 118 gives 31 for both edges.
  t.A1 = t.A2 = 90 - tool.Tip * 0.5;
  t.R = 0, t.S = tool.Diametr, t.Dx = t.Dy = 0;
  return t;
}

// Shape 0 keeps the typed offsets, shape 1 has none, and shape 2 takes them from R. For shape 2
// with R = 0.8, Side 1 and Group 0, dx is 0.8 and dy is -0.8.
void LatheTipShifts(const LatheTool& t, double* dx, double* dy) {
  *dx = t.Dx, *dy = t.Dy;
  const auto by = [&](int choice, double* shift) {
    if (choice == 0) *shift = -t.R;
    else if (choice == 1) *shift = t.R;
    else *shift = 0;
  };
  if (t.Shape == 1) *dx = *dy = 0;
  if (t.Shape == 2) by(t.Group, dy), by(t.Side, dx);
}

// Groups 0 and 1 are their own case; group 2 is divided by the side into cases 2 and 3. Any other
// pair falls back to 0.
int LatheInsertCase(const LatheTool& t) {
  if (t.Group == 0 || t.Group == 1) return t.Group;
  if (t.Group == 2) return t.Side == 0 ? 2 : t.Side == 1 ? 3 : 0;
  return 0;
}

int WriteLatheCutterRecord(const LatheTool& t) {
  // ReadLatheCutterRecord unpacks the values in this same order, so the two must change together.
  const double reals[6] = {t.A1, t.A2, t.R, t.S, t.Dx, t.Dy};
  return WriteBinaryCutterRecord(t.Number, t.Type, t.Side, t.Group, t.Shape, reals);
}

int ReadLatheCutterRecord(LatheTool* t) {
  double reals[6] = {};
  // Reading goes into a copy, so a failed read leaves the caller's tool untouched, and fields the
  // record does not carry keep their values.
  LatheTool got = *t;
  if (int r = ReadBinaryCutterRecord(&got.Number, &got.Type, &got.Side, &got.Group, &got.Shape, reals)) return r;
  got.A1 = reals[0], got.A2 = reals[1], got.R = reals[2], got.S = reals[3], got.Dx = reals[4], got.Dy = reals[5];
  *t = got;
  return kBinaryOk;
}

// Sets only the values that the insert decides, so the caller must initialise all four. With Group
// 1 and Side 2, for example, r6 becomes 2 and the others stay.
void LatheRoughDefaults(const LatheTool& t, int* r3, int* r5, int* r6, int* r7) {
  const int o1 = t.Side, o2 = t.Group;
  if (o2 == 2) {
    *r6 = o1;
    *r5 = t.Type == 0 || t.Type == 2 ? 2 : 3;
  } else if (o1 == 2) {
    *r6 = 3 - o2;
  } else if (t.Type == 1) {
    *r5 = o1, *r6 = 2;
  } else if (t.Type == 2 || t.Type == 3) {
    *r5 = o2 + 2, *r6 = o1;
  } else {
    *r5 = o1, *r6 = 3;
  }
  // Comes last because it overrides what the branches above chose for this type.
  if (t.Type == 5) *r7 = 0, *r3 = 0, *r5 = 2, *r6 = 3;
}

}  // namespace zor2d

using namespace zor2d;

extern "C" {

int PickCoordinateX(int prompt, double* x) {
  double y = 0;
  return PickCoordinateXY(prompt, x, &y);
}

// Returns 1 for a picked point; otherwise it returns 0 and leaves the outputs as they were.
int PickCoordinateXY(int prompt, double* x, double* y) {
  double px = 0, py = 0;
  if (pick_point(prompt, &px, &py) != 1) return 0;
  *x = px, *y = py;
  return 1;
}

// Returns -1 when the dialog is cancelled, 0 when the direction is wrong or the file fails, and 1
// when the path is written.
int LatheDrillingCommand(int) {
  EndCommand2D();
  DrillTool tool;
  LatheDrillStrategy s;
  LatheDrillParams(&tool, &s, false);
  if (LatheDrillDialog(&tool, &s) != 1) return -1;
  // Stored before the direction check, so the accepted entries come up again next time even if
  // this hole is refused.
  LatheDrillParams(&tool, &s, true);
  const LatheTool cutter = LatheDrillCutter(tool, s);
  double p1[2], p2[2];
  const bool runs_right = LatheDrillPoints(s, p1, p2);
  // Both points are added before the check, so they are there to compare when the direction is
  // refused.
  AddTempPoint2D(p1[0], p1[1]);
  AddTempPoint2D(p2[0], p2[1]);
  if (!runs_right) {
    error_message2d(kWrongDirection);
    return 0;
  }
  return write_drill_path(cutter, s, drill_chain(p1, p2));
}

}  // extern "C"

// The drilling dialog looks up the two picking functions by these exact names. The cast drops
// their signatures, so a changed parameter list must also be changed at each lookup.
void Zor2DRegisterLatheCommands() {
  RegisterBinaryToolpathDrawer();
  ZorRegisterEntry("LatheDrillingCommand", reinterpret_cast<void*>(&LatheDrillingCommand));
  ZorRegisterEntry("LatheContourCommand", reinterpret_cast<void*>(&LatheContourCommand));
  ZorRegisterEntry("LatheRoughingCommand", reinterpret_cast<void*>(&LatheRoughingCommand));
  ZorRegisterEntry("PickCoordinateX", reinterpret_cast<void*>(&PickCoordinateX));
  ZorRegisterEntry("PickCoordinateXY", reinterpret_cast<void*>(&PickCoordinateXY));
}
