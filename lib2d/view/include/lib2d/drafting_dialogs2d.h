#pragma once
// The small modal dialogs the drafting commands ask their parameters in.
// Each keeps its values and its screen place between calls: opened again
// without values handed in it shows what it held when last closed. Fields
// are read as expressions in the order of the dialog, each checked against
// its range (763 no number, 766 below, 767 above: the field then shows the
// limit and keeps the focus, and the dialog stays open). Entry functions
// return 1 on OK with the caller's variables set, 0 on Cancel with them
// untouched. Distances are drawing units, angles degrees.
#include <string>
#include <vector>

#include "platform/win_types.h"

// What a dialog holds: radio indices, reals, integers, check boxes, texts
// (in the order of its description) and its place (x -1: never placed).
struct DialogValues2D {
  int x = -1, y = 0;
  std::vector<int> groups;
  std::vector<double> reals;
  std::vector<int> ints;
  std::vector<int> checks;
  std::vector<std::string> texts;
};

// The values a dialog keeps (tests set and read them).
DialogValues2D& DraftingDialogValues2D(const char* template_name);
// Back to the initial values of every dialog (tests).
void reset_drafting_dialogs2d();

extern "C" {
// Turned-body outlines: position, diameter (the sphere a radius), further
// sizes and the input kind (0 typed, 1 picked: the position and diameter
// then come from a picked point, x and 2·y). 0 also when the pick ends.
int EndFaceDialog(double* position, double* diameter, double* size, int* kind);
int TorusDialog(double* position, double* diameter, double* size, int* kind);
int SphereDialog(double* position, double* radius, int* kind);
int CylinderDialog(double* position, double* diameter, double* length, int* kind);
// The cone keeps the second diameter and the half-angle consistent.
int ConeDialog(double* position, double* d1, double* length, double* d2, int* kind);
int ApproachDialog(double values[4], int* kind, int* check);
int SketchExportDialog(double* size1, double* size2, int* choice1, int* choice2);
int RectangleDialog(double* width, double* height, int* kind, double* angle);
int KeywayDialog(double* size1, double* size2, int* kind, double* angle);
int FrameDialog(double* size1, double* size2, double* size3, int* kind, int* kind2, double* angle);
int CircleDialog(double* radius, double* diameter, int* input_kind, int* size_kind);
int EllipsePrimitiveDialog(double* size1, double* size2, int* input_kind);
int EqwDialog(int* choice1, int* choice2);
int TableDialog(int* choice, int* check);
int SplineEndsDialog(double* value1, double* value2, int* check1, int* check2);
// The x and y expressions of the curve parameter, 256 bytes each.
int ParamCurveDialog(double* from, double* to, double* step, char* x_text, char* y_text);
int EvolventDialog(double values[3]);
int SpiralCurveDialog(double values[4]);
int EllipseCurveDialog(double values[4]);
// The format receives at most 31 characters and a terminating zero.
int EnumerationDialog(int* start, int* step, char* format);
int DimensionDialog(double* value1, double* value2, int* kind, int* check);
// The larger deviation first.
int ToleranceDialog(double* upper, double* lower);
}
