#pragma once
// Texts of the interpreter's error codes for hosts that have no message
// library of their own (the command-line runner, tests). Each text may hold
// one printf conversion for the extra argument that ErrMes passes with the
// code ("%s" or "%d").
#include <cstdarg>
#include <string>

#include "zsl/export.h"

namespace zsl {

// The text of code, or nullptr for an unknown code.
const char* error_text(int code);
// The text of code filled with the extra arguments.
ZSL_API std::string format_error(int code, va_list args);

}  // namespace zsl
