#pragma once
// The IGES import options: the dialog "IMPORT_IGES" (file and its
// settings dialog "IMPORT_IGES_SET") turns the user's choices into the
// arguments of the IGES translator.
#include "base/export.h"

extern "C" {

// Maximum number of options one confirmation appends.
inline constexpr int kIgesMaxOptions = 30;

// args[1] is the IGES path (a 260-byte buffer); the options are appended
// behind the count arguments present, so args must hold count +
// kIgesMaxOptions entries. 1 with the new count when confirmed, 0 when
// cancelled (count unchanged). The option texts live as long as the process.
ZOR3D_API int DlgIGES_Params(char** args, int* count);

}  // extern "C"
