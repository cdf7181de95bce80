// The walk over the model's curves and points through which the other
// deliverables read 3D geometry.
#include <cstring>

#include "model/entity_data.h"
#include "model/obj3d.h"

using namespace zor::model;

namespace {

// Returns its argument when that already matches, so a caller that wants to advance must pass the
// following entity. A null argument or the end of the list gives null.
Obj3D* first_exported(Obj3D* from) {
  while (from && !(from->type & kMaskExported)) from = from->next;
  return from;
}

}  // namespace

extern "C" {

Obj3D* Obj3D_GetFirst() { return first_exported(model_list().head); }

// Reads the link of the given entity, so that entity must still be alive; a caller that deletes
// during the walk has to fetch the next one first.
Obj3D* Obj3D_GetNext(Obj3D* entity) { return entity ? first_exported(entity->next) : nullptr; }

// The five outputs are written without a null check. A null entity leaves them untouched, while an
// entity of another type still gets its colour, level and visible bit before the result is 0.
int Obj3D_GetInfo(Obj3D* entity, int* kind, int* count, int* colour, int* level, int* visible) {
  if (!entity) return 0;
  *colour = entity->colour;
  *level = entity->level;
  *visible = entity->state & kStateVisible;
  if (entity->type & kTypePoint) {
    *kind = 1;
    *count = 1;
  } else if (PointChain* ch = ChainOf(entity)) {
    *kind = 3;
    *count = ch->count;
  } else if (CurveRecord* c = CurveOf(entity)) {
    *kind = (entity->type & kTypeLine) ? 2 : (entity->type & kTypeSpline) ? 4 : 3;
    *count = c->count;
  } else {
    *kind = 0;
    *count = 0;
    return 0;
  }
  return 1;
}

// Takes three doubles per point, so the caller sizes the buffer from the count of Obj3D_GetInfo.
// Points go out as stored: a spline gives its defining points, not samples, and a curve on a
// surface gives surface parameters, not model coordinates.
int Obj3D_GetData(Obj3D* entity, double* points) {
  if (!entity || !entity->data) return 0;
  if (PointNode* p = PointOf(entity)) {
    std::memcpy(points, &p->point, sizeof(Point3d));
  } else if (PointChain* ch = ChainOf(entity)) {
    for (PointNode* n = ch->head; n; n = n->next, points += 3) std::memcpy(points, &n->point, sizeof(Point3d));
  } else if (CurveRecord* c = CurveOf(entity)) {
    if (c->count > 0) std::memcpy(points, c->points, sizeof(Point3d) * c->count);
  } else {
    return 0;
  }
  return 1;
}

}  // extern "C"
