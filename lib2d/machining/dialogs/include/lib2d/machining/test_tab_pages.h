#pragma once
// The two pages "TAB1" (one real) and "TAB2" (one integer) of the macro
// functions' tab test dialog, made as children of its tab control.
#include "platform/win_types.h"

namespace zor2d {

HWND CreateDlgTab1(HWND parent);
HWND CreateDlgTab2(HWND parent);
// Read the field back as an expression: 0 when it holds no number
// (message 763, the focus on it), else 1.
int TabSaveDlgTab1(HWND page);
int TabSaveDlgTab2(HWND page);
void SetTab1Value(double value);
double GetTab1Value();
void SetTab2Value(int value);
int GetTab2Value();

// The tab test dialog "TABTEST" of the macro functions: a real and an
// integer, one page each, kept (with the page last shown) for the life of
// the process; a page whose field is no number keeps its tab and OK.
// 1 after OK, 0 after Cancel.
int TabTestDialog();
double TabTestReal();
int TabTestInteger();

}  // namespace zor2d
