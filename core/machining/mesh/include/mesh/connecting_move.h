#pragma once
// The connecting move of a mesh-based strategy over the model: from the
// end a of one pass to the start c of the next, along the straight line in
// plan, over the upper convex hull of the cutter's tip path raised by a
// lift, then down to c. The points go straight into the toolpath being
// built.
#include "mesh/mesh_point.h"

struct Obj3D;

namespace zor::mesh {

// Writes the move. 1 when the move was written or none is needed (a and c
// at the same plan position); 0 when nothing could be written (the tip
// path is empty or could not be kept), so that the caller makes its plain
// move at the safe height instead.
int MeshPassAlongPath(MeshPoint a, MeshPoint c, double lift, double tolerance);

// The tip path of one engine run from a to c as one polyline of the model
// (repeated points once); null when it has fewer than 2 points. The
// engine's own polylines are deleted.
Obj3D* MeshPassJoined(MeshPoint a, MeshPoint c);

}  // namespace zor::mesh
