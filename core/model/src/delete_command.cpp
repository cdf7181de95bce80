// Interactive deletion: the person picks groups of entities (taking back the
// last group if wanted); all groups become one undo step.
#include "entity_internal.h"
#include "model/axis_marker.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/undo.h"

using namespace zor::model;

namespace {

constexpr int kPromptDelete = 461;
constexpr int kAnyClass = 0xFFFF;
constexpr int kGrowGroups = 256;
constexpr int kStatusPicked = 1;
constexpr int kStatusTakeBack = -5;

bool twin_is_text_or_dimension(const Obj3D* e) {
  if (!(e->type & kTypeHasTwin) || !e->twin || !lib2d().get_property) return false;
  return twin_stays_in_detail(lib2d().get_property(e->twin, kProperty2DKind));
}

// Texts and dimensions of the 2D detail are not deleted from here: their
// entities leave the group; the others leave the model.
void take_group_out(EntListNode** group) {
  for (EntListNode* n = *group; n;) {
    EntListNode* next = n->next;
    Obj3D* e = n->entity;
    if (e && twin_is_text_or_dimension(e)) {
      Obj3D_SetFlags(e, kStateClearBits | kStateSelected);
      display_entity(e);
      EntList_Remove(group, e);
    } else if (e) {
      // Undo brings it back as it was before the pick, not selected.
      Obj3D_SetFlags(e, kStateClearBits | kStateSelected | kStateSelColour);
      Obj3D_Unlink(e);
      erase_entity(e);
      SetModelChanged(1);
    }
    n = next;
  }
}

void put_group_back(EntListNode** group) {
  for (EntListNode* n = *group; n; n = n->next) {
    Obj3D_AddPending(n->entity);
    Obj3D_Commit(n->entity);
  }
  deselect_group(group);
}

// The groups taken out become one undo step, the last group first. An
// entity the step cannot record is deleted at once rather than left out of
// the model unowned.
void record_deleted(EntListNode** groups, int count) {
  const bool step = Undo_NewStep() != 0;
  for (int i = count - 1; i >= 0; --i) {
    bool recording = step;
    for (EntListNode* n = groups[i]; n; n = n->next) {
      if (recording && Undo_RemoveEntity(n->entity)) continue;
      recording = false;
      Obj3D_Delete(n->entity);
    }
    EntList_Free(&groups[i]);
  }
  Undo_DropEmptyStep();
  DrawAxisMarker();
  Undo_UpdateButtons();
}

}  // namespace

extern "C" int DeleteEntitiesCommand() {
  enable_undo(0);
  enable_redo(0);
  EntListNode** groups = nullptr;
  int count = 0;
  int capacity = 0;
  for (bool selecting = true; selecting;) {
    EntListNode* group = nullptr;
    int status = 0;
    if (person().select_group)
      status = person().select_group(kPromptDelete, kAnyClass, kAnyClass, &group);
    else
      unanswered("pick of the entities to delete");
    if (status == kStatusPicked) {
      take_group_out(&group);
      if (group && count == capacity) {
        auto* grown = static_cast<EntListNode**>(model_realloc(groups, sizeof(EntListNode*) * (capacity + kGrowGroups)));
        if (!grown) {
          // The picked group goes back; the groups kept so far are deleted.
          error_message(kErrNoMemory);
          put_group_back(&group);
          selecting = false;
        } else {
          groups = grown;
          capacity += kGrowGroups;
        }
      }
      if (group) {
        groups[count++] = group;
        enable_undo(1);
        redraw_view();
      }
    } else if (status == kStatusTakeBack) {
      EntList_Free(&group);
      if (count > 0) put_group_back(&groups[--count]);
      if (count == 0) enable_undo(0);
    } else {
      EntList_Free(&group);
      selecting = false;
    }
    DrawAxisMarker();
  }
  record_deleted(groups, count);
  model_free(groups);
  return 0;
}

extern "C" int DeleteEntity3D(Obj3D* entity) {
  if (!entity) return 0;
  EntListNode* group = nullptr;
  if (!EntList_Append(&group, entity)) return 0;
  take_group_out(&group);
  // A text or dimension that stays in the 2D detail leaves nothing to undo.
  if (!group) return 0;
  redraw_view();
  record_deleted(&group, 1);
  return 1;
}
