#pragma once
// Strategies that start from an old text toolpath of the model: its moves
// wrapped onto a new object at their depth, and followed on a surface.
#include <vector>

#include "mesh/mesh_point.h"

struct Obj3D;

namespace zor::strategies {

using mesh::MeshPoint;

// The points of an old move: its two ends, or with a middle point the plan
// arc from `from` through it to `to` in chords within tol, the height
// changing evenly along it (a line when the three points are collinear).
std::vector<MeshPoint> OldMovePoints(const MeshPoint& from, const MeshPoint* middle, const MeshPoint& to, double tol);

// The flag of the positions recomputed from a move of the old feed index:
// 0 gives 3, 5 gives 0, 6 gives -1 (the move is not recomputed), any
// other 1.
int RecalcFlagOfFeed(int feed);

// The moves of the toolpath file wrapped onto the object (a surface or
// shell): each projected along z onto it and raised by its old height, so
// that a move at z = -1 runs 1 below the object. Positions go to the path
// list. 1 done (also after Esc, keeping what was made); 0 when the file
// cannot be read (error 120) or the entry move was cancelled.
int RecalcToolpathFile(Obj3D* object, const char* path);

struct CurveOnSurfaceRun;

// The passes of the toolpath file followed on the surface (a surface
// entity), each pass (its cutting moves up to the next move of another
// kind) as one curve; after an end-of-pass record first, every cutting
// move on its own. 1 done (also after Esc or a cancelled entry move);
// 0 when the file cannot be read (error 120) or the choice of the
// projection was cancelled. In the plain projection the passes keep their
// depth (the height mode of HeightModeOfHeader for the file's header, back
// to what it was when the call ends).
int FollowPathFileOnSurface(Obj3D* surface, const char* path, CurveOnSurfaceRun& run);

// The curve tracer's height mode for the value of ReadPathHeader: a full
// header (3) raises each traced point by the curve's z (1), a short one (2)
// sets it off along the surface normal by that z (2), anything else 0.
int HeightModeOfHeader(int header);

}  // namespace zor::strategies
