#pragma once
// Editing the operations of the composition list, by their rows (the
// insertion row counting). Each returns 1 when something changed or was
// done, 0 when nothing was (a cancel, a row of no operation).
#include "platform/win_types.h"
#include "uvpost/export.h"
#include "uvpost/operation_list.h"

namespace uvpost {

// mode 1 edits the operation's technology (or its command); mode 2 asks to
// show it. -1: its toolpath is to be shown (the composition does so
// between two showings of its dialog).
UVPOST_API int EditOperation(HWND owner, int row, int mode);
UVPOST_API int RenameOperation(int row);
UVPOST_API int EditOperationTool(int row);
UVPOST_API int ToggleOperationEnabled(int row);
// The insertion point goes to the row's operation (past a subroutine run).
UVPOST_API int MoveInsertionPoint(int row);

}  // namespace uvpost
