// State bits of entities. Visibility is mirrored onto an entity's 2D twin.
#include "model/levels.h"
#include "model/model_services.h"
#include "model/obj3d.h"

using namespace zor::model;

namespace {

constexpr int kProperty2DVisible = 2;

void mirror_visibility(Obj3D* e, uint32_t bits) {
  // Acts only when the visible bit is among those changed. A twin held by the journal is out of
  // its detail and is left alone.
  if (!(bits & kStateVisible) || !(e->type & kTypeHasTwin) || !e->twin || e->twin_held) return;
  // The value is read from the entity, so this must run after the state has been changed.
  if (lib2d().set_property) lib2d().set_property(e->twin, kProperty2DVisible, (e->state & kStateVisible) ? 1 : 0);
}

void set_flags(Obj3D* e, uint32_t bits) {
  // kStateClearBits in the word chooses the direction: with it the given bits are cleared, without
  // it they are set. The marker is cleared along with the others, so this function does not store
  // it.
  if (bits & kStateClearBits)
    e->state &= ~bits;
  else
    e->state |= bits;
  mirror_visibility(e, bits);
}

void toggle_flags(Obj3D* e, uint32_t bits) {
  e->state ^= bits;
  mirror_visibility(e, bits);
}

void for_all_shown_levels(uint32_t type_mask, uint32_t bits, void (*change)(Obj3D*, uint32_t)) {
  for (EntityList* list : {&model_list(), &pending_list()}) {
    for (Obj3D* e = list->head; e; e = e->next) {
      // Entities on a level that is off keep their state. Hidden entities on a level that is on
      // are changed too, so they can be made visible again.
      if (!(e->type & type_mask) || !GetLevelState(e->level)) continue;
      // Taken for each entity and not for the whole walk, so other users of the lock can get in
      // between.
      DisplayLock lock;
      change(e, bits);
    }
  }
}

}  // namespace

extern "C" {

void Obj3D_SetFlags(Obj3D* entity, uint32_t bits) {
  if (!entity) return;
  DisplayLock lock;
  set_flags(entity, bits);
}

void Obj3D_ToggleFlags(Obj3D* entity, uint32_t bits) {
  if (!entity) return;
  DisplayLock lock;
  toggle_flags(entity, bits);
}

void Obj3D_SetFlagsAll(uint32_t type_mask, uint32_t bits) { for_all_shown_levels(type_mask, bits, set_flags); }
void Obj3D_ToggleFlagsAll(uint32_t type_mask, uint32_t bits) { for_all_shown_levels(type_mask, bits, toggle_flags); }

uint32_t Obj3D_GetFlags(const Obj3D* entity) { return entity ? entity->state : 0; }

int Obj3D_IsShown(const Obj3D* entity) {
  return entity && (entity->state & kStateVisible) && GetLevelState(entity->level) ? 1 : 0;
}

}  // extern "C"
