// The undo journal of the 3D model.
#include <vector>

#include "entity_internal.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/undo.h"
#include "model_context.h"

using namespace zor::model;

namespace {

constexpr int kGrowSteps = 256;
constexpr int kShellStep = 1;

UndoState& journal() { return model_context().undo; }

// ---- The 2D twin of an entity the journal takes out of the model ----

// Takes the twin out of its detail (texts and dimensions stay there), so
// that it can go back when undo restores the entity. Without that entry of
// the 2D library the twin is deleted as on any removal.
void hold_twin(Obj3D* e) {
  if (!(e->type & kTypeHasTwin) || !e->twin || e->twin_held) return;
  const Lib2DEntries& lib = lib2d();
  int kind = lib.get_property ? lib.get_property(e->twin, kProperty2DKind) : 0;
  if (twin_stays_in_detail(kind)) return;
  void* detail = twin_detail(e);
  if (detail && lib.detach_object && lib.attach_object && lib.detach_object(detail, e->twin)) {
    DisplayLock lock;
    e->twin_held = 1;
    return;
  }
  Obj3D_DeleteTwin2D(e);
}

void restore_twin(Obj3D* e) {
  if (!e->twin_held) return;
  void* detail = twin_detail(e);
  if (detail && lib2d().attach_object && lib2d().attach_object(detail, e->twin)) {
    DisplayLock lock;
    e->twin_held = 0;
  }
}

// The entity leaves the model for the journal; true when it was on a list.
bool take_out(Obj3D* e) {
  bool listed = Obj3D_Unlink(e) != 0;
  hold_twin(e);
  erase_entity(e);
  return listed;
}

// The entity comes back from the journal.
void put_back(Obj3D* e) {
  Obj3D_AddPending(e);
  Obj3D_Commit(e);
  restore_twin(e);
  Obj3D_SetFlags(e, kStateClearBits | kStateSelected);
  display_entity(e);
}

void clear_bits(Obj3D* e, uint32_t bits) { Obj3D_SetFlags(e, kStateClearBits | bits); }

// Frees an entity the journal owned. In a shell step only shells are freed,
// and without their members, which the step's other shell still holds.
void free_owned(Obj3D* e, int kind) {
  clear_bits(e, kStateUndoRestored | kStateUndoAdded);
  if (kind == kShellStep) {
    if ((e->type & kTypeBits) < kTypeShell) return;
    if (ShellData* sh = ShellOf(e)) sh->count = 0;
  }
  Obj3D_Delete(e);
}

// Discards a step: the entities of in_model (they are in the model) lose
// the bits that tie them to the step; those of out (the journal owns them)
// are freed. Undone steps have their removed entities in the model, done
// steps their added ones.
void discard(int kind, EntListNode*& in_model, EntListNode*& out, uint32_t bits) {
  for (EntListNode* n = in_model; n; n = n->next)
    if (n->entity) clear_bits(n->entity, bits);
  EntList_Free(&in_model);
  for (EntListNode* n = out; n; n = n->next)
    if (n->entity) free_owned(n->entity, kind);
  EntList_Free(&out);
}
void discard_undone(UndoStep& s) { discard(s.kind, s.removed, s.added, kStateUndoRestored); }
void discard_done(UndoStep& s) { discard(s.kind, s.added, s.removed, kStateUndoAdded); }

// Without room for a new step the journal is left as it was: error 201, 0.
int open_step(int kind) {
  if (journal().current >= journal().capacity) {
    auto* grown = static_cast<UndoStep*>(model_realloc(journal().steps, sizeof(UndoStep) * (journal().capacity + kGrowSteps)));
    if (!grown) {
      error_message(kErrNoMemory);
      return 0;
    }
    journal().steps = grown;
    journal().capacity += kGrowSteps;
  }
  Undo_DropRedoSteps();
  journal().steps[journal().current] = UndoStep{kind, nullptr, nullptr};
  journal().top = ++journal().current;
  return 1;
}

// Every node naming the entity, in every step, is cleared.
void forget_entity(Obj3D* e) {
  for (int i = 0; i < journal().top; ++i)
    for (EntListNode* lists : {journal().steps[i].removed, journal().steps[i].added})
      for (EntListNode* n = lists; n; n = n->next)
        if (n->entity == e) n->entity = nullptr;
  clear_bits(e, kStateUndoAdded | kStateUndoRestored);
}

}  // namespace

extern "C" {

int Undo_NewStep() { return open_step(0); }
int Undo_NewShellStep() { return open_step(kShellStep); }

int Undo_AddEntity(Obj3D* entity) {
  if (journal().current < 1 || !EntList_Prepend(&journal().steps[journal().current - 1].added, entity)) return 0;
  Obj3D_SetFlags(entity, kStateUndoAdded);
  return 1;
}

int Undo_RemoveEntity(Obj3D* entity) {
  if (journal().current < 1 || !EntList_Prepend(&journal().steps[journal().current - 1].removed, entity)) return 0;
  take_out(entity);
  return 1;
}

void Undo_CommitEntity(Obj3D* entity, int new_step) {
  if (new_step) Undo_NewStep();
  if (!entity) return;
  update_extent(entity);
  Obj3D_Commit(entity);
  display_entity(entity);
  if (journal().current >= 1) Undo_AddEntity(entity);
}

void Undo_DropEmptyStep() {
  if (journal().current < 1) return;
  const UndoStep& s = journal().steps[journal().current - 1];
  if (s.removed || s.added) return;
  Undo_DropRedoSteps();  // undone steps beyond go properly, never leak
  journal().top = --journal().current;
}

int Undo_Undo() {
  if (journal().current < 1) return 0;
  UndoStep& s = journal().steps[--journal().current];
  bool any = false;
  for (EntListNode* n = s.added; n; n = n->next) {
    if (!n->entity) continue;
    Obj3D_Unlink(n->entity);
    erase_entity(n->entity);
    any = true;
  }
  if (any) redraw_view();
  for (EntListNode* n = s.removed; n; n = n->next) {
    if (!n->entity) continue;
    put_back(n->entity);
    Obj3D_SetFlags(n->entity, kStateUndoRestored);
  }
  Undo_UpdateButtons();
  return 0;
}

int Undo_Redo() {
  if (journal().current >= journal().top) return 0;
  UndoStep& s = journal().steps[journal().current++];
  for (EntListNode* n = s.added; n; n = n->next)
    if (n->entity) put_back(n->entity);
  bool any = false;
  for (EntListNode* n = s.removed; n; n = n->next) {
    if (!n->entity) continue;
    take_out(n->entity);
    clear_bits(n->entity, kStateUndoRestored);
    any = true;
  }
  if (any) redraw_view();
  Undo_UpdateButtons();
  return 0;
}

void Undo_DropRedoSteps() {
  // The steps leave the journal before their entities are freed, so that a
  // deletion the freeing runs into finds a consistent journal.
  std::vector<UndoStep> dropped;
  for (int i = journal().top - 1; i >= journal().current; --i) dropped.push_back(journal().steps[i]);
  journal().top = journal().current;
  for (UndoStep& s : dropped) discard_undone(s);
}

int Undo_Clear() {
  Undo_DropRedoSteps();
  // Done steps go from the first on: an entity a later step removed was
  // added by an earlier one, which must let go of it before it is freed.
  std::vector<UndoStep> dropped(journal().steps, journal().steps + journal().current);
  journal().current = journal().top = 0;
  for (UndoStep& s : dropped) discard_done(s);
  enable_undo(0);
  enable_redo(0);
  return 1;
}

int Undo_InterceptDelete(Obj3D* entity) {
  if (entity->state & kStateUndoRestored) {
    for (int i = journal().top - 1; i >= journal().current; --i) {
      for (EntListNode* n = journal().steps[i].removed; n; n = n->next) {
        if (n->entity != entity) continue;
        n->entity = nullptr;
        clear_bits(entity, kStateUndoRestored);
        i = -1;
        break;
      }
    }
  }
  if (!(entity->state & kStateUndoAdded)) return 0;
  // Out of the model because a step that added it was undone: deleting it
  // only takes it out of the journal.
  for (int i = journal().current; i < journal().top; ++i) {
    for (EntListNode* n = journal().steps[i].added; n; n = n->next) {
      if (n->entity != entity) continue;
      forget_entity(entity);
      return 0;
    }
  }
  // When the removal cannot be recorded the entity leaves the journal
  // altogether and is freed, never left named by a step.
  if (!open_step(0) || !EntList_Prepend(&journal().steps[journal().current - 1].removed, entity)) {
    forget_entity(entity);
    return 0;
  }
  if (take_out(entity)) SetModelChanged(1);
  return 1;
}

void Undo_UpdateButtons() {
  enable_undo(journal().current >= 1);
  enable_redo(journal().current < journal().top);
}

void Undo_Free() {
  Undo_Clear();
  model_free(journal().steps);
  journal().steps = nullptr;
  journal().capacity = 0;
}

int Undo_Current() { return journal().current; }
int Undo_Top() { return journal().top; }
int Undo_Capacity() { return journal().capacity; }
const UndoStep* Undo_Step(int index) { return index >= 0 && index < journal().top ? &journal().steps[index] : nullptr; }

void Undo_ForgetTwinPlane(Obj3D* plane) {
  for (int i = 0; i < journal().top; ++i) {
    for (EntListNode* lists : {journal().steps[i].removed, journal().steps[i].added}) {
      for (EntListNode* n = lists; n; n = n->next) {
        Obj3D* e = n->entity;
        if (!e || !(e->type & kTypeHasTwin) || e->twin_plane != plane) continue;
        if (e->twin_held && lib2d().free_object) lib2d().free_object(e->twin);
        DisplayLock lock;
        e->twin = nullptr;
        e->twin_plane = nullptr;
        e->twin_held = 0;
        e->type &= ~kTypeHasTwin;
      }
    }
  }
}

}  // extern "C"
