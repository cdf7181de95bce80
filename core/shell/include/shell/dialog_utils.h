#pragma once
// Small dialog helpers of the shell: the new-toolpath-number dialog,
// trackbar fractions, keyboard navigation into child windows.
#include "base/export.h"
#include "platform/win_types.h"

extern "C" {

// Dialog "NEWPATHNUM": the number (0..maximum) in field 3387 with the
// up-down control 3388, the check box 3386. 1 on OK with both written
// back, 0 on Cancel. An out-of-range number keeps the dialog open.
ZOR3D_API int NewPathNumber(int* number, int maximum, int* flag);
// Adds the control-parent extended style so that dialog keyboard
// navigation enters the window's children.
ZOR3D_API void SetControlParent(HWND window);
// A trackbar of range 0..256 holding a fraction 0..1 (reversed: 1 - value).
void SetTrackbarFraction(HWND dialog, int id, double value, int reversed);
double GetTrackbarFraction(HWND dialog, int id, int reversed);

}  // extern "C"
