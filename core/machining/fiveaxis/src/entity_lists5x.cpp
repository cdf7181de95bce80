#include "fiveaxis/entity_lists5x.h"

#include <cmath>

#include "model/entity_ops.h"
#include "model/vec3.h"
#include "modelling/nearest_point.h"

namespace zor::fiveaxis {

void EntList_FreeAll(EntListNode** list) {
  if (!list) return;
  for (EntListNode* n = *list; n; n = n->next)
    if (n->entity) Obj3D_Delete(n->entity);
  EntList_Free(list);
}

EntListNode* EntList_ReversedCopy(EntListNode** list) {
  if (!list || !*list) return nullptr;
  // Turning the nodes round in place needs no memory, so it cannot fail
  // half-way and lose the list.
  EntList_Reverse(list);
  EntListNode* out = *list;
  *list = nullptr;
  return out;
}

double point_entity_distance(Obj3D* entity, const PointNode* point) {
  if (!entity || !point) return 0.0;
  const double p[3] = {point->point.x, point->point.y, point->point.z};
  double foot[3] = {0, 0, 0}, t = 0, t2 = 0;
  if (!NearestPointOnEntity(p, entity, foot, &t, &t2)) return 0.0;
  return vec3_len(foot[0] - p[0], foot[1] - p[1], foot[2] - p[2]);
}

double scaled_gap(double a, double b, double c) { return a * std::fabs(c - b); }

}  // namespace zor::fiveaxis
