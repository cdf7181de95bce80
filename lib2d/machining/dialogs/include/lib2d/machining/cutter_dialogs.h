#pragma once
// The tool dialogs of the detail's 2D cutter: the drill ("INSTRFRSW"), the
// conical cutter ("INSTRFR") and the cylindrical cutter ("INSTRFRCIL").
// Each edits a copy of the caller's values and gives them back only after
// OK; each loads, stores and deletes named tools of its own kind in the
// current cutter database. A field whose value is refused keeps the dialog
// open on that field. The circle filter panel ("T_DRILL") stays beside the
// graphic window while circles are picked.
extern "C" {

// 1 after OK (the values are given back), 0 after Cancel.
int EditDrillTool(int* position, double* angle, double* diameter, double* length);
int EditConicalCutter(int* position, double* konus, double* radius, double* min_diametr, double* diametr,
                      double* length, double* length_max);
// name: a buffer of at least 40 characters; given back cut to 39.
int EditCylindricalCutter(int* position, double* diameter, double* radius, double* length, char* name);

// The dialogs over the detail's current tool values (the tool records of
// the detail file): the cylindrical cutter, the conical cutter, the drill.
// 1 after OK, when the values are stored and the detail is marked changed;
// 0 after Cancel. A tool never set starts from its dialog's initial values.
int EditCurrentCylindricalCutter();
int EditCurrentConicalCutter();
int EditCurrentDrillTool();

int ShowCircleFilterPanel(double* r, double* rmin, double* rmax, int* kind);
int CloseCircleFilterPanel();
int CircleFilterPanelOpen();
int ReadCircleFilterPanel(double* r, double* rmin, double* rmax, int* kind);
int ReadCircleFilterPanelFields();

}  // extern "C"

namespace zor2d {

// Whether the open filter panel accepts a circle of radius r (tolerance:
// the 2D tolerance): kind 0 by R alone, kind 1 by the range.
bool CircleFilterAccepts(double r, double tolerance);

// The dialogs' own values kept for the process (tests).
struct ConicalCutterSettings {
  int mode = 0;      // 0 the diameter is entered, 1 the length
  int numteeth = 1;
  char name[260] = "default";
};
ConicalCutterSettings& ConicalCutterDialogSettings();
void ResetCutterDialogs();
// The current cylindrical cutter's name back to "default" (tests).
void ResetCurrentCutterNames();

}  // namespace zor2d
