#pragma once
// The OK and Cancel buttons of a modal dialog that takes its fields on OK,
// for the WM_COMMAND branch of its procedure:
//
//   case WM_COMMAND:
//     if (EndOnOkCancel(dlg, LOWORD(wp), [&] { return read_fields(dlg, *d); })) return TRUE;
//     ...
//
// OK ends the dialog with 1 once accept() took the fields; when it answers
// false (a refused field, which has shown its message and has the focus)
// the dialog stays open. Cancel ends it with 0. True when the command was
// one of the two, so that the procedure answers TRUE.
#include "platform/dialog.h"

template <class Accept>
bool EndOnOkCancel(HWND dlg, int id, Accept&& accept) {
  if (id == IDOK) {
    if (accept()) EndDialog(dlg, 1);
    return true;
  }
  if (id == IDCANCEL) {
    EndDialog(dlg, 0);
    return true;
  }
  return false;
}
