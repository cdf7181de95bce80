// The level dialogs as the shell runs them, and the commands that move or
// copy picked entities to another level.
#include "model/ent_list.h"
#include "model/entity_ops.h"
#include "model/level_dialog.h"
#include "model/levels.h"
#include "model/model_services.h"
#include "model/obj3d.h"

using namespace zor::model;

namespace {

// Runs the level dialogs and changes the level of picked entities. MoveEntitiesToLevel takes a
// group, asks GetLevel for the target and then moves or copies: in 3D through the EntList
// functions, in 2D through the entries of the 2D library. LevelTable stands apart and writes the
// edited table back.
constexpr int kPromptPickGroup = 470;
constexpr int kMessageChooseLevel = 407;
constexpr int kModeMove = 3;
constexpr int kModeCopy = 4;
constexpr int kAnyType = 0xFFFF;

// Runs the dialog through the person; what it closed with (0 when it was
// left open).
int run_dialog(LevelDialog& dialog) {
  if (person().level_dialog)
    person().level_dialog(dialog);
  else
    dialog.answer_from_driver();
  return dialog.open() ? 0 : dialog.result();
}

// Releases a picked group on every way out.
struct GroupGuard {
  EntListNode* group = nullptr;
  ~GroupGuard() {
    if (group) deselect_group(&group);
  }
};

}  // namespace

extern "C" {

void EntList_SetLevel(EntListNode* list, int level) {
  for (; list; list = list->next) {
    Obj3D* e = list->entity;
    if (!e) continue;
    DisplayLock lock;
    e->level = level;
    // The 2D twin must follow its entity to the same level; this is skipped when the library
    // offers no such entry.
    if ((e->type & kTypeHasTwin) && e->twin && lib2d().set_object_level) lib2d().set_object_level(e->twin, level);
  }
}

void EntList_CopyToLevel(EntListNode* list, int level) {
  for (; list; list = list->next) {
    Obj3D* copy = Obj3D_CopyWithAttributes(list->entity);
    if (!copy) continue;
    {
      DisplayLock lock;
      copy->level = level;
      // The source is a picked entity, so the selected state is cleared on the copy before it is
      // committed.
      copy->state &= ~kStateSelected;
    }
    Obj3D_Commit(copy);
  }
}

int LevelTable() {
  if (!CalcLevelsEntNumber()) return 0;
  LevelDialog dialog(LevelDialog::kTable);
  // Any result other than 1 drops the edits, as write_back is then not reached.
  if (run_dialog(dialog) != 1) return 0;
  dialog.write_back();
  SetModelChanged(1);
  if (!is_mode_2d()) regenerate_view();
  return 1;
}

int GetLevel() {
  LevelDialog dialog(LevelDialog::kChoice);
  return run_dialog(dialog);
}

int MoveEntitiesToLevel(int mode) {
  CalcLevelsEntNumber();
  if (!is_mode_2d()) {
    GroupGuard picked;
    if (person().select_group)
      person().select_group(kPromptPickGroup, kAnyType, kAnyType, &picked.group);
    else
      unanswered("pick of a group of entities");
    if (!picked.group) return 0;
    status_message(kMessageChooseLevel);
    int level = GetLevel();
    // Usable levels start at 1; the 0 of a dialog left open changes no entity.
    if (level >= 1) {
      if (mode == kModeMove) EntList_SetLevel(picked.group, level);
      if (mode == kModeCopy) EntList_CopyToLevel(picked.group, level);
    }
    // The pick is released here because the guard would do so only after the view had been
    // regenerated.
    deselect_group(&picked.group);
    regenerate_view();
  } else {
    const Lib2DEntries& lib = lib2d();
    void* group = lib.level_get_group ? lib.level_get_group(kPromptPickGroup) : nullptr;
    if (!group) return 0;
    // Returns the 2D group to its library on every way out of this branch.
    struct Release {
      const Lib2DEntries& lib;
      void* group;
      ~Release() {
        if (lib.release_group) lib.release_group(group);
      }
    } release{lib, group};
    status_message(kMessageChooseLevel);
    int level = GetLevel();
    if (level >= 1) {
      if (mode == kModeCopy && lib.copy_group_to_level) lib.copy_group_to_level(group, level);
      if (mode == kModeMove && lib.move_group_to_level) lib.move_group_to_level(group, level);
    }
  }
  SetModelChanged(1);
  return 0;
}

}  // extern "C"
