#pragma once
// Opening toolpath files by the system's path names, and the entry points
// of the technology settings (uvpost), which the core does not link.
#include <cstdio>
#include <functional>
#include "base/export.h"

namespace zor::toolpath {

// fopen on a Windows-style path resolved for this file system.
ZOR3D_API std::FILE* open_file(const char* path, const char* mode);
// Closes the file; false when an earlier write failed or the close did.
bool close_checked(std::FILE* file);
// Lets write fill a stream in memory, then replaces the file at path with
// it, only after a complete write. false when write or the replace failed;
// the file is then as it was.
bool replace_file_with(const char* path, const std::function<bool(std::FILE*)>& write);

}  // namespace zor::toolpath

extern "C" {

// The four technology heights of the settings file; the result is the
// heights-set flag. Reaches uvpost's "Get_heights"; without it the heights
// are 0 and the result 0.
int Get_heights(double* h1, double* h2, double* h3, double* h4);
// Kind code and header values of a toolpath file through uvpost's
// "Toolpath_params"; without it the kind is read from the file's own kind
// record (2D when it has none) and the header values from its tool line.
ZOR3D_API int Toolpath_params(const char* path, int* kind, double* D, double* R, double* L, double* taper, int* code);

}  // extern "C"
