#pragma once
// The waits of the point and entity input: the driver may answer an open
// companion dialog (a button pressed, a field typed) where a person would
// use it, else the command waits for input as usual.
#include "platform/win_types.h"

namespace zor::shell {

// The next input status of the waiting command (x, y: the pixel of a click).
int wait_companion_input(HWND dialog, const char* name, int* x, int* y);
// The status a companion dialog's button handed over without a wait (the
// driver answers a dialog as it opens); the command's pending status is
// cleared, so that a later Esc test does not see it. False when none.
bool take_companion_status(int* status);
// The prompt: its message text cut at the first '%', in the status bar.
void show_prompt(int prompt);
void clear_prompt();

}  // namespace zor::shell
