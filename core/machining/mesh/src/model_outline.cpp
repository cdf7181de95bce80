// The model's outline for the boundary test of the pass engines' edge
// contacts: traced round the global model at its lowest height.
#include <cmath>

#include "mesh/mesh_prepare.h"
#include "mesh/outline_builder.h"
#include "model/ent_list.h"

namespace zor::mesh {

int BuildModelOutline(double strategyDiameter) {
  MachiningState& s = MeshMachining();
  s.OutlineStep = std::fmax(0.02 * strategyDiameter, s.Accuracy);
  OutlineBuilder builder;
  if (builder.BuildEntMeshes(nullptr, &s.Model, s.OutlineStep, s.Accuracy, 3, 0.0) != 0) return 0;
  int failed = 0;
  EntListNode* list = builder.OutlineAtLevel(&failed);
  if (failed) return 0;
  for (EntListNode* n = list; n; n = n->next)
    if (n->entity) {
      s.OutlineCurve = s.OwnedOutline = n->entity;
      break;
    }
  EntList_Free(&list);
  return 1;
}

}  // namespace zor::mesh
