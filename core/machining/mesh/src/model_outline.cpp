// The model's outline for the boundary test of the pass engines' edge
// contacts.
#include <cmath>

#include "base/shell_calls.h"
#include "mesh/mesh_prepare.h"

namespace zor::mesh {

int BuildModelOutline(double strategyDiameter) {
  MachiningState& s = MeshMachining();
  s.OutlineStep = std::fmax(0.02 * strategyDiameter, s.Accuracy);
  // The outline builder is not part of the system yet: the user hears so,
  // and the passes run without the boundary test (no outline, no limit).
  base::command_unavailable("OutlineAtLevel");
  s.OutlineCurve = nullptr;
  return 1;
}

}  // namespace zor::mesh
