#pragma once
// The point companion "GETPNTDLG": while a command waits for points the
// user may type coordinates and offsets beside the graphic window.

#include "platform/win_types.h"

extern "C" {

// Point type 0..2 and offset type 0..4, each with the mask of the types the
// user may choose (bit i enables type i); label "X,Y:" or "X,Y,Z:".
void InitGetPntDialog(int point_type, int point_mask, int offset_type, int offset_mask, const char* label);
int GetPntPType();
int GetPntDType();
// Evaluates the coordinate field and reads up to three numbers from it;
// how many were read (0..3).
int GetPnt_XYZ(double* x, double* y, double* z);
// The two offsets, each within -10000..10000: 1, or 0 after the range message.
int GetPnt_D1D2(double* d1, double* d2);
// Writes "%g,%g,%g" (count 3) or "%g,%g" into the coordinate field.
void SetGetPntXYZ(int count, double x, double y, double z);
void EndGetPntDialog();
// The pick mode the dialog asks for: 1 when the point type is not 0.
int GetPntPickMode();
// The open dialog's window, or null.
HWND GetPntDialogWindow();

}  // extern "C"

namespace zor::shell {
// Reads up to three numbers: the first at the start, each further one after
// the next blank or comma, blanks and tabs after it skipped.
int read_coordinates(const char* text, double out[3]);
}  // namespace zor::shell
