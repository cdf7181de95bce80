/*
 * Moves a point straight towards a target until the distance left is d plus the accuracy, and
 * reports whether it moved.
 */
#include "mesh/strategy_moves.h"

#include <cmath>

#include "mesh/machining_state.h"

namespace zor::mesh {

int PullPointToDistance(MeshPoint& p, const MeshPoint& target, double d) {
  const double eps = MeshMachining().Moves.Accuracy;
  const MeshPoint v{target.x - p.x, target.y - p.y, target.z - p.z};
  const double len = Vec3Length(v);
  const double e = len - eps;
  if (e <= d) return 0;
  // For len = 10, eps = 0.01, d = 4 the move is 5.99, leaving 4.01.
  const double k = (e - d) / len;
  p = MeshPoint{p.x + v.x * k, p.y + v.y * k, p.z + v.z * k};
  return 1;
}

}  // namespace zor::mesh
