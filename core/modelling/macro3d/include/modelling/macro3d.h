#pragma once
// The macro built-ins of the 3D core: the rows, constants and callbacks a
// script run of the 3D mode sees, registered afresh before every run.
#include <cstdarg>
#include <string>
#include <vector>

#include "base/export.h"
#include "zsl/zsl.h"

struct Obj3D;

extern "C" {

// Sets the callbacks, replaces the interpreter's call table with the 3D
// core's rows, the script dialogs' rows and the spline fitter's, and
// defines the entity-type and view constants.
void RegisterZslFunctions();
// Writes the entity's type name ("SURFACE TRIMMED", "SPLINE ON SURFACE")
// into buffer and returns it; an entity of no named type leaves the buffer.
char* GetTypeString(const Obj3D* entity, char* buffer);
// Shows text at the character cell (row, column) of the graphic window;
// 1 when the row lies at or below the window's bottom.
int PrintStringPos(int row, int column, const char* text);

// The dialog a script builds while it runs (DLG_ rows), shared by the 2D
// mode's scripts: the function of the row of that name (null for another
// name); emptying its table (no controls, the next identifier 10); the
// identifier its next control gets.
ZOR3D_API ZslCallFn ScriptDialogFunction(const char* name);
ZOR3D_API void ResetScriptDialog();
ZOR3D_API int NextScriptDialogId();

// The callbacks of a script run in either mode. The error handler shows
// error c of a run as numbered message c + 1000 (the interpreter's own
// errors with their texts), then the script's line; a cancel (c 0) stops
// the run without a word. The text input is the INPUT of a text: a
// one-field dialog over the answer, whose prompt is the script's text with
// its percent signs doubled, so that only the one field is read.
ZOR3D_API void ScriptErrorHandler(const char* text, int code, va_list args);
ZOR3D_API int ScriptTextInput(const char* prompt, char* answer);
}

namespace zor::macro3d {

// The rows the 3D core registers, in table order.
const ZslCallEntry* call_rows(int* count);

}  // namespace zor::macro3d
