#pragma once
#include "base/export.h"
// The modeless comment dialog "SETCOMMENT": the user edits a comment while
// a command waits for another answer (the confirmation of a toolpath),
// which the dialog's OK (Enter) gives as an acceptance and Esc as a refusal.

extern "C" {

// Opens the dialog with text (at most 255 characters kept). The texts are
// in the program's code page (Windows-1251); the dialog itself is UTF-8.
ZOR3D_API void InitCommentDialog(const char* text);
// The edited text, at most size - 1 characters; empty when the dialog is closed.
ZOR3D_API void GetCommentDialog(char* buffer, int size);
ZOR3D_API void EndCommentDialog();
// The button a script's answer pressed as the dialog opened (1 OK, -1
// Esc), taken once by the question it answers; 0 when there was none. A
// person's press goes to the waiting question directly.
int TakeCommentDialogAnswer(int* status);

}  // extern "C"
