#pragma once
// The drawn toolpath of the edited program handed on: as polyline and curve
// entities of the 3D model, or written as an APT program in the editor's
// own dialect (so that an NC program converted this way opens again as APT).
#include <cstdio>

#include "base/export.h"
#include "toolpath/program_lines.h"

namespace zor::toolpath {

// Writes one group (a run and the continuation runs after it) and returns
// the first run after the group (null at the end, and without file or
// run). lastFeed is read and updated: a feed statement is written only when
// the group's feed differs from it.
PathRun* WriteAptToolpath(const AptProgram& p, std::FILE* file, PathRun* run, double* lastFeed);

// Export of lines [startLine, endLine) (zero-based editor lines), or of the
// whole program for a negative mode: mode ±1 into the model, ±2 into the
// APT file at path (NC programs only). The drawing is rebuilt up to
// endLine. 1 done; 0 when nothing was exported (empty range, an APT program
// for ±2, a file that cannot be written: write error 801).
ZOR3D_API int ExportSelection(AptProgram& p, int mode, int startLine, int endLine, const char* path);

}  // namespace zor::toolpath
