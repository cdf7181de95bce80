#pragma once
#include "base/export.h"
// The progress bar "ZORPBAR" of long computations, with its Cancel button.
// The window thread creates (message 1287 with 0) and destroys (1287 with
// 1) it; the computing command only reports fractions.

extern "C" {

// Opens the bar with the text of message.
ZOR3D_API void InitProgressBar(int message);
// Shows fraction (0..1; a smaller one than shown is not shown). The cancel
// flag: 1 after Cancel, and 1 with error 751 when no bar is open.
ZOR3D_API int ProgressBar(double fraction);
ZOR3D_API void EndProgressBar();
double GetProgressBarPos();
// Window thread, message 1287: 0 create, 1 destroy.
void ProgressWindowMessage(int action);

}  // extern "C"
