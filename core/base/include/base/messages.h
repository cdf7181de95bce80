#pragma once
// Numbered messages: every text the core shows is a numbered string of the
// resource table. Errors show string n + 20000 under the title string 61;
// a message id below 0 stands for the text prepared by
// zor_make_message_tmp. Texts are bounded by kMessageSize bytes.
#include <cstdarg>

#include "base/export.h"
#include "platform/win_types.h"

extern "C" {

// Size of the message buffers, terminator included.
inline constexpr int kMessageSize = 256;

// Text of string id (the prepared message for an id below 0), at most 255
// bytes. Never null. Each thread has its own buffer: the pointer stays
// valid until the same thread loads the next message.
ZOR3D_API const char* get_message(int id);

// Formats the text of id (or, for an id below 0, the prepared message
// itself) into the prepared message; returns -1 so that the call can
// stand in place of a message id.
ZOR3D_API int zor_make_message_tmp(int id, ...);

// Error n: string n + 20000 (the prepared message when n + 20000 is below
// 0) formatted with the arguments, under string 61 formatted with n, after
// a beep, in the error dialog "ERRMES". All return 0.
ZOR3D_API int zor_error_message(int error, ...);
ZOR3D_API int zor_error_message_wnd(HWND owner, int error, ...);
ZOR3D_API int zor_error_message_low(int error, va_list args);
// The same in the modeless error window: the caller is not blocked.
int zor_error_message_nowait(int error, ...);

// Formats message id (cut to 255 bytes) into the status bar's message pane.
ZOR3D_API int zor_message(int id, ...);
// Shows text in the status bar's message pane through the ring of five
// slots; null steps back and shows the previous text again.
ZOR3D_API void _SB_Message(const char* text);
void zor_clear_textwindow();
// Shows message id as zor_message does and keeps it past the end of the
// running command, whose end clears the status line otherwise: the line
// says what the command did ("toolpath 3 accepted").
ZOR3D_API int zor_closing_message(int id, ...);
// The end of a command: the status line keeps the closing message shown
// during it, if any, else it is cleared.
void zor_end_command_message();

// Yes/No/Cancel question: 1 Yes, 0 No, -1 Cancel or closed.
ZOR3D_API int zor_message_wait(int id, ...);

ZOR3D_API void SOUND();

// Debugging output: a message box with the caption "gprintf"; returns 1.
ZOR3D_API int gprintf(const char* format, ...);
// Debugging output at a text row and column of the drawing in progress;
// returns the formatted length.
int gprintf_pos(int row, int column, const char* format, ...);

}  // extern "C"
