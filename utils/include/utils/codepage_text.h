#pragma once
#include "utils/export.h"
// Texts between the OEM code page (toolpath comments and names in files)
// and the ANSI code page (what the user sees), converted in place.

// 1 converted (a null text counts as converted), 0 with message 201 when
// the work copy cannot be made (the text is then unchanged).
UTILS_API int OemToAnsiInPlace(char* text);
UTILS_API int AnsiToOemInPlace(char* text);
