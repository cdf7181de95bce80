#pragma once
// Helpers shared by the constructors, copies and deletion of entities.
#include "model/entity_data.h"

namespace zor::model {

inline constexpr int kErrNoMemory = 201;
inline constexpr int kErrWrongType = 302;
inline constexpr int kErrBoundaryCurve = 510;

// A new record of the type (id, state, category colour and style), on no
// list and without type data; null after error 201.
Obj3D* new_record(uint32_t type);
// Gives the record its type data and puts it on the pending list; without
// data the record and its id are given back (error 201) and null returned.
Obj3D* finish_record(Obj3D* e, void* data);
// Appends a node with the point to the chain (numbering it; the first point
// sets the extent); 0 when no memory.
int chain_append_point(Obj3D* chain, const Point3d& point);
// Property 3 of a 2D object: its kind (5 text, 6 dimension).
inline constexpr int kProperty2DKind = 3;
inline bool twin_stays_in_detail(int kind) { return kind == 5 || kind == 6; }
// The attribute category of a type word (the colour a new entity gets).
inline int category_of(uint32_t type) {
  if (type & kTypePoint) return kCatPoint;
  if (type & kTypeLine) return kCatLine;
  if (type & kTypeSpline) return kCatSpline;
  if (type & (kTypeSurface | kTypeShell)) return kCatSurface;
  return kCatPolyline;
}
// The detail of the plane that holds an entity's twin (null when none).
void* twin_detail(const Obj3D* e);

}  // namespace zor::model
