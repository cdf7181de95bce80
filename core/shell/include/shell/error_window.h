#pragma once
// The error dialog "ERRMES": modal for zor_error_message, modeless (the
// error window) for zor_error_message_nowait, which must not block a
// thread that holds the display lock. The error window is closed whenever
// input is handed to a waiting command.
#include <string>

#include "platform/win_types.h"

extern "C" {

// Modal: returns when the user closed the dialog.
void ShowErrorDialog(HWND owner, const char* text, const char* caption);
// Modeless: closes an open error window, keeps copies of text and caption
// and opens the window; returns at once.
void ShowErrorWindow(const char* text, const char* caption);
void CloseErrorWindow();

}  // extern "C"

namespace zor::shell {

bool error_window_open();
// The width the error dialog takes for text: its widest line plus ten
// characters of the main window font.
int error_dialog_width(const std::string& text);
// The window thread's side of the modeless-dialog message for the error
// window: action 0 creates it, 1 destroys it.
void* error_window_descriptor();
void error_window_message(int action);
HWND error_window_handle();

}  // namespace zor::shell
