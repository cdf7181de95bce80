#pragma once
#include "base/export.h"
// Waiting for the user's answer to a prompt in the status bar.

extern "C" {

// Shows message (a number, or -1 for the prepared message) in the status
// bar, waits for the user's input and returns its status: 1 left button or
// Enter, 0 right button, -1 Esc, -2 cancelled, -4 coordinates typed, -5
// take back. The further ints are not read.
ZOR3D_API int zor_get_alternative_u(int message, ...);

}  // extern "C"
