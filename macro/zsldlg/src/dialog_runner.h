#pragma once
// Shows a held script dialog modally: builds its template at run time,
// puts the held values into the controls, and on a push button reads the
// user's entries back into the held dialog. The held texts are Windows-1251,
// as scripts have them; the controls show them as UTF-8.
#include <string>

#include "platform/resources.h"
#include "platform/win_types.h"
#include "zsldlg/export.h"
#include "zsldlg/rrc_file.h"

namespace zsldlg {

// The run-time template of the dialog: named after the dialog, positions
// and sizes converted from pixels to dialog units.
plat::res::DialogTemplate build_template(const RrcDialog& d);

// 0 and the closing push button's name; -2 when the dialog could not be
// made; -3 when it was closed by its close command (nothing read back).
ZSLDLG_API int run_dialog(RrcDialog& d, HWND owner, std::string* button);

}  // namespace zsldlg
