#pragma once
// The requests the composition dialog ends with for the graphic window:
// 4 the point of the command just added, 5 the start point, 7 the toolpath
// of the operation shown, 8 the sketch of the drawing, 9 the stock block
// from the drawing. The result of 7 is that of running a macro cycle
// (below 0 ends the composition); the others give 1.
#include "uvpost/export.h"

namespace uvpost {

UVPOST_API int RunCompositionRequest(int code);

}  // namespace uvpost
