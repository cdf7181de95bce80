// Entity reference lists.
#include "model/ent_list.h"

#include <unordered_set>

#include "model/entity_ops.h"
#include "model/model_services.h"

using namespace zor::model;

extern "C" {

// Keeps singly linked lists of entity references, changed through the address of the head pointer
// so that an empty list needs no special case. The nodes are allocated and freed here, while the
// entities are only pointed to; EntList_DeleteAll is the one function that deletes them as well.
int EntList_Prepend(EntListNode** list, Obj3D* entity) {
  auto* node = static_cast<EntListNode*>(model_malloc(sizeof(EntListNode)));
  if (!node) {
    error_message(201);
    return 0;
  }
  node->entity = entity;
  node->param = 0.0;
  node->next = *list;
  *list = node;
  return 1;
}

int EntList_Append(EntListNode** list, Obj3D* entity) {
  // Walks to the null link at the end, where prepending is the same as appending.
  EntListNode** end = list;
  while (*end) end = &(*end)->next;
  if (EntList_Prepend(end, entity)) return 1;
  error_message(201);
  return 0;
}

int EntList_Remove(EntListNode** list, Obj3D* entity) {
  // Takes out the first match only; an entity listed twice stays in the list once.
  for (EntListNode** link = list; *link; link = &(*link)->next) {
    if ((*link)->entity == entity) {
      EntListNode* node = *link;
      *link = node->next;
      model_free(node);
      return 1;
    }
  }
  return 0;
}

void EntList_Reverse(EntListNode** list) {
  EntListNode* reversed = nullptr;
  while (EntListNode* node = *list) {
    *list = node->next;
    node->next = reversed;
    reversed = node;
  }
  *list = reversed;
}

void EntList_DeleteAll(EntListNode** list) {
  // An entity may be listed more than once; the set lets it be deleted only the first time.
  std::unordered_set<Obj3D*> deleted;
  for (EntListNode* n = *list; n; n = n->next)
    if (n->entity && deleted.insert(n->entity).second) Obj3D_Delete(n->entity);
  EntList_Free(list);
}

void EntList_Free(EntListNode** list) {
  while (*list) {
    EntListNode* next = (*list)->next;
    model_free(*list);
    *list = next;
  }
}

int EntList_Count(const EntListNode* list) {
  int n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

}  // extern "C"
