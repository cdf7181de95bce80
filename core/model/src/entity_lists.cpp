// The model and pending lists, commit and the walk over all entities.
#include <atomic>

#include "model/entity_data.h"
#include "model/levels.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "model_context.h"

namespace zor::model {
namespace {
EntityListState& entity_state() { return model_context().entities; }
}  // namespace

EntityList& model_list() { return entity_state().model; }
EntityList& pending_list() { return entity_state().pending; }

}  // namespace zor::model

using namespace zor::model;

// Searches from the given entity onward, so pass the head of a list to search it whole.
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

// The entity must be on no list, because both its links are overwritten. The lock is left to the
// caller.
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

// Walks the list to make sure the entity is on it. One that is on another list gives null and is
// left untouched, so callers can try one list after the other.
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
  // The removed entity keeps its old links; EntityList_Append sets them anew.
  return r;
}

void Obj3D_AddPending(Obj3D* entity) {
  DisplayLock lock;
  EntityList_Append(&entity_state().pending.head, &entity_state().pending.tail, entity);
}

void Obj3D_Commit(Obj3D* entity) {
  if (!entity) return;
  {
    DisplayLock lock;
    // Level 0 stands for no level chosen yet and is replaced by the working level at commit.
    if (entity->level == 0) entity->level = GetWorkingLevel();
    // Appended only if it was pending, so committing an entity twice does not link it into the
    // model list twice.
    if (EntityList_Remove(&entity_state().pending.head, &entity_state().pending.tail, entity))
      EntityList_Append(&entity_state().model.head, &entity_state().model.tail, entity);
  }
  SetModelChanged(1);
}

int ForEachEntity(EntityVisitor fn, void* arg, int progress_title) {
  // A double, so that index / count is a fraction and not an integer division. It is used only
  // inside the loop, where at least one entity has been counted.
  double count = 0;
  if (progress_title) {
    for (Obj3D* e = entity_state().model.head; e; e = e->next) ++count;
    for (Obj3D* e = entity_state().pending.head; e; e = e->next) ++count;
    init_progress(progress_title);
  }
  int index = 0;
  int complete = 1;
  const EntityList* lists[2] = {&entity_state().model, &entity_state().pending};
  for (int list_no = 0; list_no < 2 && complete; ++list_no) {
    for (Obj3D* e = lists[list_no]->head; e;) {
      // Read before the visit, so the visitor may delete the entity it is given, but not the one
      // after it.
      Obj3D* next = e->next;
      // A nonzero answer stops the walk, as does a visitor that returns 0. Both give the result 0,
      // and the progress display is still closed.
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

int GetModelChanged() { return entity_state().changed; }
void SetModelChanged(int changed) { entity_state().changed = changed; }
void ClearModelChanged() { entity_state().changed = 0; }

}  // extern "C"
