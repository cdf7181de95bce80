#pragma once
// The object pick companion "GETOBJDLG" (3D mode) or "GETOBJDLG2D" (2D
// modes): the kind of pick, the element types and the colours that picking
// accepts, beside the graphic window while a command waits for picks.

#include "base/export.h"
#include "platform/win_types.h"

extern "C" {

// Pick type 1..4 with its mask (bit i enables type i + 1), element types
// and the mask of those the user may change, colour mask (bit i: colour
// button i), and whether the Enter button is disabled.
void InitGetObjDialog(int pick_type, int pick_mask, int elem_types, int elem_mask, int colour_mask, int enter_disabled);
// The open dialog's window, or null.
HWND GetObjDialogWindow();
ZOR3D_API int GetObjPickType();
int GetObjPickMask();
int GetObjElemType();
int GetObjElemMask();
int GetObjColorType();
int IsEnterEnabled();
void EnableEnterBut(int on);
void SetGetObjCtrls(int pick_type, int pick_mask, int elem_types, int elem_mask, int colour_mask);
void GetGetObjCtrls(int* pick_type, int* pick_mask, int* elem_types, int* elem_mask, int* colour_mask, int* enter_disabled);
// Closes the dialog; picking accepts every element type and colour again.
void EndGetObjDialog();
// The filters picking applies: element types (mask AND types) and colours.
ZOR3D_API void GetObjPickFilters(int* elem_filter, int* colour_filter);

}  // extern "C"
