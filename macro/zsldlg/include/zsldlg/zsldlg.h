#pragma once
// The script dialog extension: macro scripts load a dialog description
// (.rrc), fill its controls, show it modally and read the user's entries
// back through 23 functions of the interpreter's call table (LOADDIALOG,
// SHOWDIALOG, SETINTVALUE ... RESETDIALOG). One dialog is held for the
// life of the process; the next LOADDIALOG replaces it.
#include "platform/win_types.h"
#include "zsldlg/rrc_file.h"
#include "zsldlg/export.h"

extern "C" {
// Keeps the owner window (the dialogs' parent) and adds the 23 rows to the
// interpreter's call table. Hosts call it while preparing each run.
ZSLDLG_API void RegisterDlgFunc(HWND owner);
}

namespace zsldlg {
// The held dialog (for hosts and tests that look at it outside a run).
RrcDialog& held_dialog();
}  // namespace zsldlg
