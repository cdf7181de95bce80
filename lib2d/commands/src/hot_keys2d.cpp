// The hot keys of the 2D mode.
#include "lib2d/commands2d.h"
#include "lib2d/core_link.h"
#include "lib2d/settings2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "lib2d/object_ops2d.h"
#include "model/levels.h"
#include "model/views.h"
#include "shell/toolbar.h"

namespace {

constexpr int kDeletePrompt = 461;
constexpr int kHidePrompt = 9;
constexpr int kAllKinds = 0xFFFF;
constexpr int kTakeBack = -5;

// Restores the objects of the last done step while selecting goes on.
void take_back_last_step() {
  // Stepping the position back first makes steps[position] the step done last: from position 3 it
  // reads steps[2]. The step stays in the journal, which is why redo is enabled below.
  UndoJournal2D& j = undo_journal2d();
  if (j.position <= 0) return;
  --j.position;
  for (ObjectList2D* n = j.steps[j.position]; n; n = n->next) {
    ObjectRef2D* r = n->ref;
    if (!r || !r->object) continue;
    ObjectFields2D f = object_fields2d(r->kind, r->object);
    // A level above 0 needs no restoring. An object taken away holds its level as the bitwise
    // complement, so -6 turns back into 5.
    if (!f.level || *f.level > 0) continue;
    {
      // The inner block ends the lock before the object is drawn.
      DisplayLock2D lock;
      *f.selected = 0;
      *f.level = ~*f.level;
    }
    draw_object2d(r->kind, r->object);
  }
  if (j.position < j.end) EnableRedo(1);
}

void delete_picked() {
  auto select = interaction_hooks2d().select_objects;
  while (select) {
    ObjectList2D* list = nullptr;
    int r = select(kDeletePrompt, kAllKinds, &list);
    if (r >= 1) {
      // The list goes to Undo_commitStep here, while the other two branches free it themselves.
      if (!Undo_commitStep(list)) break;
      EnableUndo(1);
    } else if (r == kTakeBack) {
      // This result restores the previous step and selecting goes on, where the other results
      // below 1 end the loop.
      Undo_freeStep(&list);
      take_back_last_step();
    } else {
      Undo_freeStep(&list);
      break;
    }
  }
  set_detail_changed(1);
  RedrawDetail();
}

// Hides one picked batch per round until the pick gives 0 or less. Without the hook no round runs.
void hide_picked() {
  auto pick = interaction_hooks2d().pick_objects;
  while (pick) {
    ObjectList2D* list = nullptr;
    if (pick(kHidePrompt, kAllKinds, &list) <= 0) {
      Undo_freeStep(&list);
      break;
    }
    for (ObjectList2D* n = list; n; n = n->next)
      if (n->ref) HideObject2D(n->ref);
    Undo_freeStep(&list);
  }
  RedrawDetail();
  set_detail_changed(1);
}

}  // namespace

// The steps and the snap are read and written back unchanged, with just the on/off flag inverted.
void ToggleGrid2D(bool redraw_all) {
  double sx = 0, sy = 0, snap = 0;
  const int on = GetGrid2D(&sx, &sy, &snap);
  zor_set_grid_param(sx, sy, snap, !on);
  SetGridParams(sx, sy, snap, !on);
  // Switching off needs a full redraw to clear the grid, while switching on can draw it over the
  // present picture.
  if (on || redraw_all) RedrawDetail();
  else DrawGrid2D();
}

// Unknown codes and unset hooks are passed over, except that code 5 falls back to ToggleGrid2D.
// The result is 0 in every case.
extern "C" int M_hot_2D(int code) {
  InteractionHooks2D& h = interaction_hooks2d();
  switch (code) {
    case 5:
      if (h.toggle_grid) h.toggle_grid();
      else ToggleGrid2D(true);
      break;
    case 6: ShowHiddenObjects2D(); break;
    case 7: ZoomWindow2D(); break;
    case 8: AutoScale2D(); break;
    case 9: PreviousView2D(); break;
    case 10: ZoomOut2D(); break;
    case 11: RedrawDetail(); break;
    case 12: hide_picked(); break;
    case 13:
      if (h.measure) h.measure(1);
      break;
    case 15:
      if (h.param_dialog) h.param_dialog();
      break;
    case 16: InvertVisibility2D(); break;
    case 17:
      if (h.recolour_picked) h.recolour_picked();
      break;
    case 18:
      LevelTable();
      RedrawDetail();
      break;
    case 19: delete_picked(); break;
    case 21: Undo_undo(); break;
    case 23: Undo_redo(); break;
    default: break;
  }
  return 0;
}
