#pragma once
// The model file being written or read, open to every part of the core and
// to the 2D library for their sections of it.
#include <cstdio>

extern "C" {

// The model file being written or read (null: none).
void SetModelFile(FILE* file);
// Formatted text to the model file: 1, or error 801 and 0 when the write fails.
int Writef(const char* format, ...);
// The next line of the model file (at most size - 1 bytes, line feed
// kept): 1, or 0 at the end.
int Readf(char* buffer, int size);

}  // extern "C"
