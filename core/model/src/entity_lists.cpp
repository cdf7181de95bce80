// The model and pending lists, commit and the walk over all entities.
#include <atomic>

#include "model/entity_data.h"
#include "model/levels.h"
#include "model/model_services.h"
#include "model/obj3d.h"

namespace zor::model {
namespace {
EntityList g_model;
EntityList g_pending;
std::atomic<int> g_model_changed{0};
}  // namespace

EntityList& model_list() { return g_model; }
EntityList& pending_list() { return g_pending; }

}  // namespace zor::model

using namespace zor::model;

Obj3D* EntityList_FindById(Obj3D* first, int number) {
  for (Obj3D* r = first; r; r = r->next)
    if (r->id == number) return r;
  return nullptr;
}

CurveRecord* EntityList_FindById(CurveRecord* first, int number) {
  for (CurveRecord* r = first; r; r = r->next)
    if (r->number == number) return r;
  return nullptr;
}

extern "C" {

void EntityList_Append(Obj3D** head, Obj3D** tail, Obj3D* entity) {
  if (!entity) return;
  entity->next = nullptr;
  if (!*head) {
    *head = *tail = entity;
    entity->prev = nullptr;
  } else {
    entity->prev = *tail;
    (*tail)->next = entity;
    *tail = entity;
  }
}

Obj3D* EntityList_Remove(Obj3D** head, Obj3D** tail, Obj3D* entity) {
  Obj3D* r = *head;
  while (r && r != entity) r = r->next;
  if (!r) return nullptr;
  if (r->prev)
    r->prev->next = r->next;
  else
    *head = r->next;
  if (r->next)
    r->next->prev = r->prev;
  else
    *tail = r->prev;
  return r;
}

void Obj3D_AddPending(Obj3D* entity) {
  DisplayLock lock;
  EntityList_Append(&g_pending.head, &g_pending.tail, entity);
}

void Obj3D_Commit(Obj3D* entity) {
  if (!entity) return;
  {
    DisplayLock lock;
    if (entity->level == 0) entity->level = GetWorkingLevel();
    if (EntityList_Remove(&g_pending.head, &g_pending.tail, entity))
      EntityList_Append(&g_model.head, &g_model.tail, entity);
  }
  SetModelChanged(1);
}

int ForEachEntity(EntityVisitor fn, void* arg, int progress_title) {
  double count = 0;
  if (progress_title) {
    for (Obj3D* e = g_model.head; e; e = e->next) ++count;
    for (Obj3D* e = g_pending.head; e; e = e->next) ++count;
    init_progress(progress_title);
  }
  int index = 0;
  int complete = 1;
  const EntityList* lists[2] = {&g_model, &g_pending};
  for (int list_no = 0; list_no < 2 && complete; ++list_no) {
    for (Obj3D* e = lists[list_no]->head; e;) {
      Obj3D* next = e->next;
      if (progress_title && progress(index / count)) {
        complete = 0;
        break;
      }
      if (!fn(e, arg, index++, list_no)) {
        complete = 0;
        break;
      }
      e = next;
    }
  }
  if (progress_title) close_progress();
  return complete;
}

int GetModelChanged() { return g_model_changed; }
void SetModelChanged(int changed) { g_model_changed = changed; }
void ClearModelChanged() { g_model_changed = 0; }

}  // extern "C"
