#pragma once
// Wire EDM from the drawing: the parameter dialogs of the two-axis
// ("ERROZ2D") and four-axis ("ERROZ4D") cutting and the two-axis command,
// which cuts around a closed contour or along a stretch of one, pass after
// pass, until the dialog or a pick is cancelled.
#include "lib2d/param2d.h"

namespace zor2d {

// The shown pass count is the number of passes (`num_eq` + 1), 1 to 1000.
// A refused field keeps the dialog open on it; the store button (3) writes
// the dialog's table into the parameter file and leaves the dialog open.
// Both return 1 after OK (values updated), 0 after Cancel (untouched).
//
// ERROZ2D edits the two-axis values and the offset corner angles; its
// table is the two-axis strategy itself (edm2d_strategy()). With one pass
// and no end point, the automatic end point is switched off.
int RunErroz2dDialog(EdmStrategy2D& values);
// ERROZ4D edits the four-axis values and `wire_defaults` (no wire offset
// when the step is 0, the wire diameter as lead length when the lead is
// too short), which is not stored. On OK and on store the values go into
// the four-axis table (edm4d_strategy()) except `mode`, `e1`,
// `auto_point`, `end_point`, `pick` and `sp`, which keep what the
// parameter file gave them.
int RunErroz4dDialog(EdmStrategy2D& values, int& wire_defaults);

// The menu commands (sub-codes 12 and 13 of the milling group). Return 0.
int Edm2AxisCommand(int);
// Four axes: the dialog, the bottom and top contours, the synchronisation
// lines and the blank contour where asked for, the start point (and an
// end point for open contours with tangent leads), a reference point on
// each closed contour unless the lead starts from the start point; the
// toolpath confirmed and stored. The working values start from the stored
// table and keep what the last run left in them.
int Edm4AxisCommand(int);
void ResetEdm4AxisWorking();

// The point rule of the generator: 2 when the automatic end point is on
// and the pass count is odd (`num_eq` even), else 1 with the end point
// on, else 0.
int Edm2AxisPointRule(const EdmStrategy2D& s);
// The message of the checks before anything is picked: 404, 405, 406, or
// 0 when the values can be cut with. `tolerance` is the 2D tolerance.
int Edm2AxisValueCheck(const EdmStrategy2D& s, double tolerance);

void Zor2DRegisterEdmCommands();

}  // namespace zor2d
