#pragma once
// The 2D library's side of the pass modules: what a run of the library must
// install in them before its commands drive them.

#include "contour/records.h"

namespace zor2d {

// Makes the pass modules measure their smallest step against the core's
// global working tolerance (the one the user sets in the model settings).
// The host calls it once, when it registers the library's entries.
void Zor2DSetUpPassModules();

// The 2D library's own instance of the pass modules, separate from the one
// the core's 3D strategies use: while a scope lives, the path accumulator
// and modules A, B and C run on the 2D library's state. In it, module A
// measures its smallest step against the 2D tolerance and marks hatch
// crossings by the contour set crossed. Scopes may nest; the outermost
// swaps.
class PassModules2DScope {
 public:
  PassModules2DScope();
  ~PassModules2DScope();
  PassModules2DScope(const PassModules2DScope&) = delete;
  PassModules2DScope& operator=(const PassModules2DScope&) = delete;
};

// The 2D library's work file "path.tmp" (or `fileName`): the path as the
// pass modules write it, with the toolpath header records (detail frame,
// heights, feedrates and the one-shot values) right after the start line,
// also when the path has no moves. 0, or 5 when it cannot be written.
int WritePathTempFile2D(const char* fileName, BCnt* path, double clearance, double startX,
                        double startY, double startZ, int startCode, double value6,
                        double value7);

}  // namespace zor2d
