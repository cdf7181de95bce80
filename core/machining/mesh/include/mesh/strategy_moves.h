#pragma once
// The small moves the 3D strategies share around their passes: the pull
// of a point towards a target, as the approach before a pass start uses it.
#include "mesh/mesh_point.h"

namespace zor::mesh {

// Moves p towards target until it lies d plus the strategies' accuracy
// from it, when it is farther than that now. 1 when p was moved, else 0.
int PullPointToDistance(MeshPoint& p, const MeshPoint& target, double d);

}  // namespace zor::mesh
