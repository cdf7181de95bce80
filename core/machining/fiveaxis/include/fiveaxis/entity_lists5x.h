#pragma once
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/obj3d.h"
// Entity lists the 5-axis strategies own (their auxiliary points and
// curves), and the small numeric rules of their parameters.
namespace zor::fiveaxis {

// Deletes every entity on the list, frees the nodes and clears the head.
void EntList_FreeAll(EntListNode** list);
// The list's entities in reverse order; the given head is cleared (its
// nodes become the result). Null for an empty list.
EntListNode* EntList_ReversedCopy(EntListNode** list);
// Distance from the first point of point data to the entity's nearest
// point; 0 when either is missing.
double point_entity_distance(Obj3D* entity, const PointNode* point);

inline double max_of(double a, double b) { return a > b ? a : b; }
inline double at_least_3(double a) { return a > 3.0 ? a : 3.0; }
// a x |c - b|
double scaled_gap(double a, double b, double c);

}  // namespace zor::fiveaxis
