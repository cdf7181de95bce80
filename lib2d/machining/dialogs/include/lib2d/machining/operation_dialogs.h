#pragma once
// Small dialogs of the 2D machining operations: the joining mode of an
// appended toolpath ("PROHOD"), the lathe contour finishing ("LATHECONT")
// and roughing ("LATHEROUGH") settings, the toolpath viewer's drawing
// settings ("TPDRAW"), the lathe drilling tool and strategy ("LTH_DRILL",
// with picks of its heights and start point) and the move-kind panel of
// the engraving at picked points ("GR2_TR"). Each keeps its own copy while
// it is open and hands it back only on OK; a refused field keeps the
// dialog open on it.
#include "lib2d/machining/drill_tool.h"

namespace zor2d {

inline constexpr int kToolpathStartComment = 256;

struct LatheDrillStrategy {
  int AppRet = 0;
  int L_Cicle = 0;
  double H_Out = 0, H_Safe = 0, H_Depth = 0, H_Begin = 0, X_Begin = 0, Y_Begin = 0;
};

// The current turning tool, shared by the lathe cutter dialog and the
// turning commands: the insert's side (0, 1, 2) and group (0 tool above,
// 1 below, 2 beside the profile) as the dialog's eight orientations give
// them, its shape (0 offsets typed, 1 none, 2 from the size), the two edge
// angles in degrees, the nose radius, the size and the offsets of the
// reference point from the nose centre.
struct LatheTool {
  int Number = 1, Type = 0, Side = 1, Group = 0, Shape = 1;
  double A1 = 30, A2 = 30, R = 0.4, S = 5, Dx = 0, Dy = 0;
  char Name[260] = "";
};
LatheTool& lathe_tool();
// The lathe drilling tool and strategy from the parameter store, or into
// it (store); the store's result.
int LatheDrillParams(DrillTool* tool, LatheDrillStrategy* strategy, bool store);
// The orientation index of the dialog for (group, side), -1 for a pair
// it does not offer; and the pair of an index.
int LatheOrientationIndex(int group, int side);
void LatheOrientationPair(int index, int* group, int* side);
// The offsets of shape 1 (none) and 2 (from the size, by orientation);
// shape 0 leaves them.
void LatheShapeOffsets(int shape, int index, double size, double* dx, double* dy);

}  // namespace zor2d

extern "C" {

int ProhodDialog(int* mode);
int LatheContourDialog(int* flag1202, int* choice4, int* choice2, double* value1203);
int LatheRoughDialog(double* v1, double* v2, int* r3, int* r4, int* r5, int* r6, int* r7, double* v8, double* v9,
                     double* v10, int* r11, double* v12, int* c13);
// The tool line of a text toolpath ("PROHODPAR"): the integer (4th item)
// and the 6th, 2nd, 7th, 1st, 5th and 3rd numbers, and the comment (a
// buffer of kToolpathStartComment bytes). The 5th to 7th numbers are
// edited only in the long form, where the line holds them.
int ToolpathStartDialog(int long_form, int* tool_int, double* n6, double* n2, double* n7, double* n1, double* n5,
                        double* n3, char* comment);
// value2 is shown and read with its sign inverted.
int ToolpathDrawDialog(double* value1, double* value2, int* s1147, int* s1148, int* s1149, int* s1150);
// The picks of the heights and the start point go through the entries
// "PickCoordinateX" (int(int prompt, double* x)) and "PickCoordinateXY"
// (int(int prompt, double* x, double* y)), 1 when a point was picked.
int LatheDrillDialog(zor2d::DrillTool* tool, zor2d::LatheDrillStrategy* strategy);

// The lathe cutter ("LATHECUT"): tool number, orientation as (group,
// side), shape and the six values (angles, nose radius, size, offsets);
// the name goes with the shared tool. 1 on OK, 0 on Cancel.
int LatheCutterDialog(int* number, int unused, int* group, int* side, int* shape, double* a1, double* a2, double* r,
                      double* s, double* dx, double* dy);

// The move-kind panel: 0 air, 1 rapid, 2 work. The kind is read by the
// command thread while the panel's clicks change it.
void OpenMoveKindPanel(const int* kind);
void CloseMoveKindPanel();
int SetMoveKind(int kind);
int GetMoveKind(int* kind);

}  // extern "C"
