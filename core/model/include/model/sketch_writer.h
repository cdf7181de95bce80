#pragma once
// The sketch of picked entities: their lines projected into the current
// view, written as metafile polylines by the 2D library's metafile writer
// (reached through the entry table).
#include <cstdio>

#include "base/export.h"
#include "model/entity_data.h"

extern "C" {

// The drawing box and the polylines of the selection into an open,
// seekable stream. 1 when the metafile was completed; 0 for an empty
// selection, when the 2D library is not loaded or a write failed.
ZOR3D_API int WmfWriteSketch(std::FILE* out, EntListNode* selection);
// The box of an entity's extent in view coordinates.
ZOR3D_API void ViewExtentOfEntity(Obj3D* e, double* umin, double* vmin, double* umax, double* vmax);

}  // extern "C"
