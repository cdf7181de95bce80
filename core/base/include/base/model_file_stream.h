#pragma once
// The model file being written or read, open to every part of the core and
// to the 2D library for their sections of it.
#include <cstdio>
#include "base/export.h"

extern "C" {

// The model file being written or read (null: none).
ZOR3D_API void SetModelFile(FILE* file);
// Formatted text to the model file: 1, or error 801 and 0 when the write fails.
ZOR3D_API int Writef(const char* format, ...);
// The next line of the model file (at most size - 1 bytes, line feed
// kept): 1, or 0 at the end.
ZOR3D_API int Readf(char* buffer, int size);

}  // extern "C"
