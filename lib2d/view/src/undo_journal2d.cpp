// The undo journal of the 2D edits.
#include "lib2d/undo2d.h"
#include "lib2d/context2d.h"

#include <cstdlib>

#include "lib2d/alloc2d.h"
#include "lib2d/core_link.h"
#include "lib2d/object_ops2d.h"
#include "lib2d/view2d.h"
#include "shell/toolbar.h"
#include "lib2d/messages2d.h"

namespace {

constexpr int kOutOfMemory = 201;
constexpr int32_t kGrowth = 256;

UndoJournal2D& J() { return undo_journal2d(); }

// Tells creation records from deletion records. It decides which way undo and redo flip an object,
// and which side of the journal owns it when steps are freed.
bool is_creation(int32_t kind) {
  return kind == kCreatedElement || kind == kCreatedContour || kind == kCreatedText || kind == kCreatedDimension;
}

// Marks an object deleted (level and selection under the lock).
void mark_deleted(int32_t kind, void* object) {
  DisplayLock2D lock;
  // Complementing keeps the level recoverable while its sign tells the state: level 3 becomes -4,
  // and a second call brings back 3. The selection does not come back with it.
  ObjectFields2D f = object_fields2d(kind, object);
  *f.selected = 0;
  *f.level = ~*f.level;
}

// Cancelled records keep their node but hold a null object, so they are skipped here. The callback
// may clear the object of its record but must not free the node, since next is read after it
// returns.
template <class F>
void for_records(ObjectList2D* step, F&& f) {
  for (ObjectList2D* n = step; n; n = n->next)
    if (n->ref && n->ref->object) f(*n->ref);
}

// Applies a record of a step being committed.
void apply_record(ObjectRef2D& r) {
  if (is_creation(r.kind)) {
    draw_object2d(r.kind, r.object);
    return;
  }
  int32_t* level = object_fields2d(r.kind, r.object).level;
  // An object that is already deleted must be left alone, because inverting its level again would
  // bring it back.
  if (!level || *level < 0) return;
  if (r.kind == kKindContour) {
    // The lock spans both the erasing and the marking. mark_deleted takes it again inside, so this
    // relies on the lock being able to nest.
    DisplayLock2D lock;
    EraseContourMembers2D(static_cast<Contour2D*>(r.object));
    mark_deleted(r.kind, r.object);
  } else {
    erase_object2d(r.kind, r.object, false);
    mark_deleted(r.kind, r.object);
  }
}

// Deletion records of the open step that name the object, or creation
// records: every one is cancelled; true when there was one.
bool cancel_in_current(int32_t kind, void* object) {
  bool found = false;
  for (ObjectList2D* n = J().current; n; n = n->next) {
    if (n->ref && n->ref->kind == kind && n->ref->object == object) {
      // Only the pointer is cleared. The node stays in the list and goes when the whole step is
      // freed.
      n->ref->object = nullptr;
      found = true;
    }
  }
  return found;
}

// New records go to the head, so a step runs from its newest record to its oldest. If the
// allocation fails, the open step stays as it was and the edit goes unrecorded.
void add_record(int32_t kind, void* object) {
  ObjectList2D* node = Undo_newRecord(J().current);
  if (!node) return;
  node->ref->kind = kind;
  node->ref->object = object;
  J().current = node;
}

void record_creation(int32_t kind, void* object) {
  if (!object) return;
  // Bringing back an object that the open step had deleted cancels that deletion, and no creation
  // is recorded either.
  if (cancel_in_current(kind, object)) return;
  // A creation is stored under the complemented kind, so one list can hold both sorts of record.
  // Complementing once more gives the plain kind back.
  add_record(~kind, object);
}

// A removal of what the open step itself created is no edit at all: the
// object goes at once.
void record_deletion(int32_t kind, void* object) {
  if (!object) return;
  if (!cancel_in_current(~kind, object)) {
    add_record(kind, object);
    return;
  }
  erase_object2d(kind, object, false);
  // The records that named the object have just been cleared, so a temporary reference carries it
  // to the freeing code.
  ObjectRef2D ref{};
  ref.kind = kind;
  ref.object = object;
  FreeReferencedObject2D(&ref);
}

void free_object(int32_t kind, ObjectRef2D* ref) {
  switch (kind) {
    case kKindElement: {
      auto* e = static_cast<Element2D*>(ref->object);
      // An element still counted in a contour is kept, and the early return leaves the reference
      // pointing at it.
      if (e->contour_count != 0) return;
      delete_element(e);
      break;
    }
    case kKindContour: delete_contour(static_cast<Contour2D*>(ref->object)); break;
    case kKindText: delete_text(static_cast<Text2D*>(ref->object)); break;
    case kKindDimension: delete_dimension(static_cast<Dimension2D*>(ref->object)); break;
    default: return;
  }
  // Cleared so that a later pass over the same record cannot free the object twice.
  ref->object = nullptr;
}

// Drops the undone steps: what they created goes with them.
void drop_redo_side() {
  UndoJournal2D& j = J();
  // The undone steps are those from position up to end. With position 3 and end 5, steps 4 and 3
  // are dropped in that order, and end stops at 3.
  while (j.end > j.position) {
    --j.end;
    for_records(j.steps[j.end], [](ObjectRef2D& r) {
      if (is_creation(r.kind)) FreeCreatedObject2D(&r);
    });
    Undo_freeStep(&j.steps[j.end]);
  }
  EnableRedo(0);
}

// Empties the whole journal, the open step included. Committed steps go from newest to oldest, and
// the objects they deleted are freed for good, since no undo can reach them any more.
void free_steps(bool to_plane) {
  UndoJournal2D& j = J();
  if (j.current) Undo_freeStep(&j.current);
  for (int32_t i = j.position - 1; i >= 0; --i) {
    // The hook has to see the step before its deleted objects and its nodes are freed.
    if (to_plane && interaction_hooks2d().to_plane) interaction_hooks2d().to_plane(j.steps[i]);
    for_records(j.steps[i], [](ObjectRef2D& r) {
      if (!is_creation(r.kind)) FreeReferencedObject2D(&r);
    });
    Undo_freeStep(&j.steps[i]);
  }
  for (int32_t i = j.position; i < j.end; ++i) Undo_freeStep(&j.steps[i]);
  free2d(j.steps);
  j.steps = nullptr;
  j.capacity = j.position = j.end = 0;
}

void redraw_contents() {
  DisplayLock2D lock;
  DrawDetailContents2D();
}

}  // namespace

InteractionHooks2D& interaction_hooks2d() {
  // Wiring of the session: a higher layer fills it once when the library is
  // loaded.
  return session_context2d().parts.get<InteractionHooks2D>();
}

// The session's: its records point into the detail being edited, and
// leaving the 2D mode frees them.
UndoJournal2D& undo_journal2d() { return session_context2d().parts.get<UndoJournal2D>(); }

// Puts a new record in front of head and returns it as the new head; the caller must store it. On
// failure it reports the error and returns null, with the old list untouched.
ObjectList2D* Undo_newRecord(ObjectList2D* head) {
  auto* node = alloc_record2d<ObjectList2D>();
  auto* ref = node ? alloc_record2d<ObjectRef2D>() : nullptr;
  if (!ref) {
    free2d(node);
    error_message2d(kOutOfMemory);
    return nullptr;
  }
  node->ref = ref;
  node->next = head;
  return node;
}

// Frees the nodes and references of a list but never the objects they name, then nulls the
// caller's head. The current selection is reset first, even when the list is empty.
void Undo_freeStep(ObjectList2D** head) {
  if (!head) return;
  if (auto f = interaction_hooks2d().set_current_selection) f(nullptr);
  for (ObjectList2D* n = *head; n;) {
    ObjectList2D* next = n->next;
    free2d(n->ref);
    free2d(n);
    n = next;
  }
  *head = nullptr;
}

// An unclosed step is abandoned: its records go (its objects stay as they
// are in the detail), so that nothing of it is left allocated.
void Undo_beginStep() {
  if (J().current) Undo_freeStep(&J().current);
}

void Undo_createE(Element2D* e) { record_creation(kKindElement, e); }
void Undo_createC(Contour2D* c) { record_creation(kKindContour, c); }
void Undo_createT(Text2D* t) { record_creation(kKindText, t); }
void Undo_createD(Dimension2D* d) { record_creation(kKindDimension, d); }
void Undo_deleteE(Element2D* e) { record_deletion(kKindElement, e); }
void Undo_deleteC(Contour2D* c) { record_deletion(kKindContour, c); }
void Undo_deleteT(Text2D* t) { record_deletion(kKindText, t); }
void Undo_deleteD(Dimension2D* d) { record_deletion(kKindDimension, d); }

void Undo_deleteObject(const ObjectRef2D* ref) {
  if (!ref) return;
  switch (ref->kind) {
    case kKindElement: Undo_deleteE(static_cast<Element2D*>(ref->object)); break;
    case kKindContour: Undo_deleteC(static_cast<Contour2D*>(ref->object)); break;
    case kKindText: Undo_deleteT(static_cast<Text2D*>(ref->object)); break;
    case kKindDimension: Undo_deleteD(static_cast<Dimension2D*>(ref->object)); break;
    default: break;
  }
}

// Commits the open step; without any record it does nothing, so an edit that recorded nothing adds
// no undo step. The list is detached first because the commit takes ownership of it, also when it
// fails.
void Undo_closeStep() {
  UndoJournal2D& j = J();
  if (!j.current) return;
  ObjectList2D* step = j.current;
  j.current = nullptr;
  Undo_commitStep(step);
  EnableRedo(0);
}

// Stores the step at position and applies its records: created objects are drawn, deleted ones
// erased and marked. Returns 0 when the journal cannot grow; the step is then freed unapplied, but
// the undone steps are already gone.
int Undo_commitStep(ObjectList2D* list) {
  UndoJournal2D& j = J();
  // Must come before the new step is stored, because its slot may still hold an undone step whose
  // list would be lost.
  drop_redo_side();
  // The array grows by a fixed amount: from 0 to 256 slots, then to 512.
  if (j.position >= j.capacity) {
    auto* grown = static_cast<ObjectList2D**>(alloc2d(sizeof(ObjectList2D*) * (j.capacity + kGrowth)));
    if (!grown) {
      error_message2d(kOutOfMemory);
      Undo_freeStep(&list);
      return 0;
    }
    for (int32_t i = 0; i < j.capacity; ++i) grown[i] = j.steps[i];
    free2d(j.steps);
    j.steps = grown;
    j.capacity += kGrowth;
  }
  j.steps[j.position++] = list;
  for_records(list, apply_record);
  set_detail_changed(1);
  j.end = j.position;
  return 1;
}

// Clears the creation records of this object in the committed steps, so that a later undo does not
// touch it. Deletion records and undone steps are not searched.
void Undo_forgetObject(const ObjectRef2D* ref) {
  if (!ref) return;
  UndoJournal2D& j = J();
  for (int32_t i = 0; i < j.position; ++i)
    for_records(j.steps[i], [ref](ObjectRef2D& r) {
      if (r.kind == ~ref->kind && r.object == ref->object) r.object = nullptr;
    });
}

void Undo_freeJournal() { free_steps(false); }
void Undo_flushJournalToPlane() { free_steps(true); }

// Steps back by one: what the step deleted returns and what it created is marked deleted. The
// objects stay allocated, so that redo can flip them again.
void Undo_undo() {
  UndoJournal2D& j = J();
  if (!j.steps) {
    j.position = j.end = 0;
    return;
  }
  if (j.position == 0) return;
  --j.position;
  for_records(j.steps[j.position], [](ObjectRef2D& r) {
    int32_t* level = object_fields2d(r.kind, r.object).level;
    if (!level) return;
    if (!is_creation(r.kind)) {
      // Already live, so a second inversion would delete it.
      if (*level > 0) return;
      mark_deleted(r.kind, r.object);  // bit-inverts back
      draw_object2d(r.kind, r.object);
    } else {
      if (*level <= 0) return;
      mark_deleted(r.kind, r.object);
      erase_object2d(r.kind, r.object, true);
    }
  });
  redraw_contents();
  EnableRedo(1);
}

// Applies the step at position again and only then moves position past it, the mirror of undo,
// which moves first. The level tests skip objects that already have the wanted state.
void Undo_redo() {
  UndoJournal2D& j = J();
  if (!j.steps) {
    j.position = j.end = 0;
    return;
  }
  if (j.position == j.end) {
    EnableRedo(0);
    return;
  }
  for_records(j.steps[j.position], [](ObjectRef2D& r) {
    int32_t* level = object_fields2d(r.kind, r.object).level;
    if (!level) return;
    if (!is_creation(r.kind)) {
      if (*level < 0) return;
      mark_deleted(r.kind, r.object);
      erase_object2d(r.kind, r.object, true);
    } else {
      if (*level > 0) return;
      mark_deleted(r.kind, r.object);
      draw_object2d(r.kind, r.object);
    }
  });
  redraw_contents();
  ++j.position;
  EnableRedo(j.position != j.end);
}

void FreeReferencedObject2D(ObjectRef2D* ref) {
  if (ref && ref->object) free_object(ref->kind, ref);
}

// Frees the object of a creation record only. Plain kinds are not negative, so the sign test
// leaves deletion records alone.
void FreeCreatedObject2D(ObjectRef2D* ref) {
  if (ref && ref->object && ref->kind < 0) free_object(~ref->kind, ref);
}

// Undo is possible while a committed step lies below position, redo while an undone one lies above
// it.
void UndoButtonStates2D(int* undo, int* redo) {
  *undo = J().position != 0;
  *redo = J().position != J().end;
}

extern "C" void SetUndoButton2D() {
  int undo = 0, redo = 0;
  UndoButtonStates2D(&undo, &redo);
  EnableUndo(undo);
  EnableRedo(redo);
}

extern "C" int Delete_entity(ObjectRef2D* ref) {
  FreeReferencedObject2D(ref);
  return 1;
}
