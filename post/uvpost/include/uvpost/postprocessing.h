#pragma once
// Postprocessing an APT file into an NC program through the engine, with
// its progress, messages and string editing shown by the core.
#include <cstdarg>

#include "uvpost/export.h"

namespace uvpost {

// Runs the engine over apt with script, writing nc.
void DoPostproc(const char* apt, const char* nc, const char* script);
// The engine's message procedure: the text (when given) and a carriage
// return, then message 20000 + |code| formatted with args, at most 255
// characters, shown as error 1000. Returns 1.
UVPOST_API int PostOutMessage(const char* text, int code, va_list args);
// The engine's string editor: the prompt and the value in the core's
// parameter dialog; 1 confirmed, 0 cancelled.
int PostEditString(const char* prompt, char* value);
// The current postprocessor's script path into path (260 bytes); nonzero
// when the script exists.
int CurrentPostScriptPath(char* path);

}  // namespace uvpost
