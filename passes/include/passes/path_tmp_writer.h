#pragma once
// Writes a finished path of the accumulator as the work file "path.tmp" in
// the current folder: the text form of a toolpath file. Link moves become a
// rise to the safe height, a traverse and a descent; level marks become
// passes at the level's height; arcs become arc records with a midpoint.
//
// The file is written through the platform's file replacement: on a
// failure the earlier "path.tmp" stays as it was.
//
// Result: 0 written (also for a null path: no file is made), 5 when the file
// cannot be created or written.
#include <cstdio>
#include <functional>

#include "contour/records.h"
#include "passes/export.h"

inline constexpr int kPathWriteFailed = 5;
inline constexpr const char* kPathTempFileName = "path.tmp";

// A cycle element on the reference point of a written level pass has its
// kind set to 1000 (its point is not written); nothing else changes.
PASSES_API int WritePathTempFile(BCnt* path, double clearance, double startX, double startY,
                      double startZ, int startCode, double value6, double value7);
// The same into a file of the caller's choice.
PASSES_API int WritePathFile(const char* fileName, BCnt* path, double clearance, double startX,
                  double startY, double startZ, int startCode, double value6, double value7);
// The same with header records written by `header` right after the start
// line (a non-zero result fails the write); written also for a null path,
// as a file without moves. A writer of its own record form passes a null
// path and writes its records there.
PASSES_API int WritePathFileWithHeader(const char* fileName, BCnt* path,
                            const std::function<int(std::FILE*)>& header,
                            double clearance, double startX, double startY, double startZ,
                            int startCode, double value6, double value7);
