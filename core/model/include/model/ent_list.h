#pragma once
#include "base/export.h"
// Entity reference lists: selections, undo steps, the work-plane list and
// the curves lying on a surface name entities through them without owning
// them.
struct Obj3D;

struct EntListNode {
  EntListNode* next;
  Obj3D* entity;
  double param;  // 0 when made; a pick stores its parameter here
};

extern "C" {
// Puts a node naming the entity at the head; 1, or 0 (error 201) when no
// memory.
ZOR3D_API int EntList_Prepend(EntListNode** list, Obj3D* entity);
// Puts a node naming the entity at the tail; 1, or 0 and error 201 when
// no memory.
int EntList_Append(EntListNode** list, Obj3D* entity);
// Removes (and frees) the first node naming the entity; 1 when found.
// Turns the list around in place, so that a list built at the head holds
// its entities in insertion order.
void EntList_Reverse(EntListNode** list);
int EntList_Remove(EntListNode** list, Obj3D* entity);
// Frees every node; the entities are left alone.
ZOR3D_API void EntList_Free(EntListNode** list);
// Deletes every entity the list names (each once, however often it is
// named; null entries skipped), then frees the nodes.
void EntList_DeleteAll(EntListNode** list);
int EntList_Count(const EntListNode* list);
}
