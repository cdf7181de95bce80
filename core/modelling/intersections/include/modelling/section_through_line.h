#pragma once
// Sections of a surface or shell by the plane through a line that stands
// perpendicular to the work plane.
#include "model/ent_list.h"
#include "model/obj3d.h"

extern "C" {

// The curves where the plane through p containing direction d and the work
// normal n cuts the entity: new pending curves, or null when the plane is
// degenerate (d along n, or either zero) or misses the entity. The caller
// commits or frees the curves and frees the list.
EntListNode* SectionThroughLine(Obj3D* entity, const double p[3], const double d[3], const double n[3]);

}  // extern "C"
