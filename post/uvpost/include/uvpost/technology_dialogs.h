#pragma once
// The technology dialogs of the five machining kinds. `full` 0 edits the
// program-wide values; non-zero edits those of an operation (tool,
// corrections, operation point). Each returns 1 when confirmed (values
// stored, mode.stg written) and 0 when cancelled (nothing changed).
#include "platform/win_types.h"
#include "uvpost/export.h"

namespace uvpost {

UVPOST_API int APT_Params(HWND owner, int full);          // milling, "APTPARAMS"
UVPOST_API int LatheParamsDialog(HWND owner, int full);   // turning, "LATHPARAMS" (full 0, 1 or 2)
UVPOST_API int EdmParamsDialog(HWND owner, int full);     // wire EDM, "EDMPARAMS"
UVPOST_API int PunchParamsDialog(HWND owner, int full);   // punching, "PUNCHPARAMS"
UVPOST_API int CutParamsDialog(HWND owner, int full);     // cutting, "CUTPARAMS"
// The dialog of the current machining kind (any other kind: milling).
UVPOST_API int TechnologyDialogOfKind(HWND owner, int full);

}  // namespace uvpost
