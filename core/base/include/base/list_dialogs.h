#pragma once
// Modal list dialogs: one row chosen ("GETLIST") or several ticked
// ("GETLISTN"). The detail string of the selected row is shown beside the
// list. A state record keeps the dialog's place and the last chosen row
// for as long as the caller keeps the record.
#include "base/export.h"
#include "platform/win_types.h"

extern "C" {

struct ListDialogState {
  int closed_once = 0;  // the dialog was closed at least once: x, y hold its place
  int x = 0;
  int y = 0;
  int last = 0;         // last chosen row
};

// The chosen row's index + 1, 0 when cancelled. The _pw forms name the
// owner (the others are owned by the graphic window); GetList has no details.
int GetListEx(int caption, int column, int n, char** rows, char** details, ListDialogState* state);
int GetListEx_pw(HWND owner, int caption, int column, int n, char** rows, char** details, ListDialogState* state);
ZOR3D_API int GetList(int caption, int column, int n, char** rows, ListDialogState* state);
ZOR3D_API int GetList_pw(HWND owner, int caption, int column, int n, char** rows, ListDialogState* state);
// The number of ticked rows (flags set per row), -1 when cancelled.
int GetListExN(int caption, int column, int n, char** rows, char** details, int* flags, ListDialogState* state);
int GetListExN_pw(HWND owner, int caption, int column, int n, char** rows, char** details, int* flags,
                  ListDialogState* state);

}  // extern "C"
