#pragma once
// The plain-text editor dialog "Editor" over the shared text editor: one
// edit control (200) and the file, edit and search commands.
#include "base/export.h"
#include "platform/window.h"

extern "C" {

// Runs the editor modally over the graphic window on path (empty: an
// untitled text). Returns 1.
ZOR3D_API int TextEditorDialog(const char* path);
// The host's loop: true when the message belongs to the editor's find
// dialog. Headless, the find and replace texts are asked as typed texts,
// so no message belongs to one.
int TextEditorTakesMessage(MSG* message);

}  // extern "C"
