#pragma once
// Clean-up and conversion of finished paths of the accumulator, in place.
// A path is cleaned only when it is finished: no moves are added afterwards.
#include "contour/records.h"
#include "passes/export.h"

// Of a run of consecutive link moves only the last move survives; a run that
// ends where it started is removed whole.
void SimplifyPathLinks(BCnt* path);
// Replaces every run of point moves by its offset (the filter's distance);
// 0, 3 when the last rewritten run's offset gave nothing, else the failure
// of the copy (1) or of the offset.
int ReplacePathRunsByOffset(BCnt* path, double distance);
// Turns a 2D path into a 3D one: link moves and level marks get their 3D
// codes and heights (z1 the upper height, z2 the cutting height).
PASSES_API void PathConvertMarks(BCnt* path, double z1, double z2);
PASSES_API void ReplaceElementKind(BCnt* contour, int fromKind, int toKind);
// Moves q's moves to the end of p; q is null afterwards.
void AppendPath(BCnt** p, BCnt** q);
