#pragma once
// The dialogs that edit one operation of a program: command operations,
// drilling cycles, turning drilling and the cutter corrections. Each
// returns 0 when cancelled (or when it could not be shown) and leaves the
// caller's values untouched then; a refused field keeps its dialog open.
#include "platform/win_types.h"
#include "uvpost/command_operations.h"
#include "uvpost/export.h"

namespace uvpost {

// "TCOM": 0 cancelled, 1 confirmed, 2 confirmed with the point pick (button
// 1273, sent on to the composition window). `existing` leaves only the
// kind button of the current kind enabled. The command point is
// operation_values()[36..38]; the operation point is the settings'.
UVPOST_API int CommandDialog(HWND owner, CommandValues* v, bool existing);
// The same for a new command: the command point starts at `command_point`.
UVPOST_API int NewCommandDialog(HWND owner, CommandValues* v, const double command_point[3]);
// The message of the file filter of an inclusion's system (combo index).
UVPOST_API int InclusionFilterMessage(int system);

// "DCICLE": the number (2..32000) and eight values of a user cycle.
UVPOST_API int CycleValuesDialog(HWND owner, int* number, double values[8]);
// "DRILLPARAMS": drilling technology; the cycle index (0 none, 1..9
// standard, 10 user) and the return level (98 or 99) are written back.
UVPOST_API int DrillParamsDialog(HWND owner, int full, int* cycle_index, int* return_level);
// "DRILL1": turning drilling; *cycle_code -1 checks 1223 (shown as 0).
UVPOST_API int LatheDrillDialog(HWND owner, int* flag, double* slice, int* cycle_code, double values[8]);
// "DRILL": the cycle index and return level. The second entry (calls at
// picked points) disables the first button and turns index 0 into 1.
UVPOST_API int DrillCycleDialog(HWND owner, int* cycle_index, int* return_level);
UVPOST_API int DrillCycleDialogForCalls(HWND owner, int* cycle_index, int* return_level);
// How a "DRILL" choice is stored into an operation block: 1..9 the
// standard cycle 80 + index, 0 no cycle (1), 10 a user cycle (2, values
// cleared). Element 34 gets the return level. Returns true when the
// user cycle's values are still to be asked for.
UVPOST_API bool StoreDrillChoice(double* block, int cycle_index, int return_level);

// "CORRECTR", "CORRECTL": register 0..1000 and side or mode (0, 1, 2 off).
UVPOST_API int RadiusCorrectionDialog(HWND owner, int* reg, int* side);
UVPOST_API int LengthCorrectionDialog(HWND owner, int* reg, int* mode);
// "CORRECT": both corrections; mode 0 radius only, 1 length only, 2 both.
UVPOST_API int CorrectionDialog(HWND owner, int mode, int* radius_reg, int* length_reg, int* radius_side, int* length_mode);

}  // namespace uvpost
