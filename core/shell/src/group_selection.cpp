// Selecting a group of entities through the object pick dialog: a single
// pick, a window, a line through two points or all, each confirmed or
// accumulated, and the 3D mode's group pick that the model's commands
// (deletion, levels, exports) reach through the core's entry table.
#include "input_waits.h"
#include "model/model_services.h"
#include "model/selection.h"
#include "shell/entity_input.h"
#include "shell/object_pick_dialog.h"
#include "base/dialog_framework.h"
#include "base/entry_table.h"
#include "base/input_wait.h"
#include "model/session.h"

namespace zor::shell {
namespace {

constexpr int kQuestionSelectAll = 82;
constexpr int kPromptAny = 9;
constexpr int kLineBit = 1 << 2;  // pick type 3 in the pick-type mask

// What a selection function remembers, so that its dialog opens as the user
// left it.
struct Remembered {
  int pick_type = 1;
  int elem_types = 0xFFFF;
  int colour_mask = 0xFFFF;
  int start_type() const { return pick_type == kPickAll ? kPickSingle : pick_type; }
};

// The session keeps a state by its type: one type for each memory.
struct GroupMemory : Remembered {};
struct AccumulatingMemory : Remembered {};
Remembered& group_memory() { return zor::model::session().state<GroupMemory>(); }
Remembered& accumulating_memory() { return zor::model::session().state<AccumulatingMemory>(); }

struct Pick {
  int status = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// One round of input by the dialog's pick type. A driver answer for the
// dialog (an option changed, its Enter or finish button) comes first.
Pick next_pick(int prompt, bool* early, int early_status) {
  Pick p;
  if (*early) {
    *early = false;
    p.status = early_status;
    return p;
  }
  if (take_queued_answer(GetObjDialogWindow(), "GETOBJDLG") && take_companion_status(&p.status)) return p;
  show_prompt(prompt);
  switch (GetObjPickType()) {
    case kPickWindow: p.status = GetWindowRect2Points(&p.x1, &p.y1, &p.x2, &p.y2); break;
    case kPickLine: p.status = GetLine2Points(&p.x1, &p.y1, &p.x2, &p.y2); break;
    case kPickAll:
      EnableEnterBut(1);
      p.status = zor_get_alternative_u(kQuestionSelectAll);
      EnableEnterBut(0);
      if (p.status == -4) p.status = 1;
      break;
    default: p.status = WaitPoint(&p.x1, &p.y1); break;
  }
  clear_prompt();
  return p;
}

// The entities of one pick, by the dialog's type, element types and colours.
EntListNode* picked(const Pick& p, int elem_mask, Remembered& memory) {
  memory.pick_type = GetObjPickType();
  memory.elem_types = GetObjElemType();
  memory.colour_mask = GetObjColorType();
  EntListNode* list = nullptr;
  SelectEntitiesInArea(memory.pick_type, memory.elem_types & elem_mask, memory.colour_mask, p.x1, p.y1, p.x2, p.y2,
                       &list);
  return list;
}

int pick_mask_for_display(int mask) { return IsShadingOn() ? mask & ~kLineBit : mask; }

// The dialog pushed for the loop and popped, with the old pick mode put
// back, on every way out.
struct DialogScope {
  int old_mode;
  bool early = false;
  int early_status = 0;
  DialogScope(const Remembered& m, int pick_mask, int elem_mask, bool enter_disabled) : old_mode(SetPickMode(2)) {
    take_handed_status(nullptr);
    PushObjPickDialog(m.start_type(), pick_mask_for_display(pick_mask), m.elem_types, elem_mask, m.colour_mask,
                      enter_disabled ? 1 : 0);
    early = take_companion_status(&early_status);
  }
  ~DialogScope() {
    PopObjPickDialog();
    SetPickMode(old_mode);
  }
};

int group_loop(int prompt, int pick_mask, int elem_mask, EntListNode** list, bool confirm) {
  Remembered& memory = group_memory();
  DialogScope dialog(memory, pick_mask, elem_mask, true);
  for (;;) {
    Pick p = next_pick(prompt, &dialog.early, dialog.early_status);
    if (p.status == 0) return 0;
    if (p.status == 1) {
      EntListNode* found = picked(p, elem_mask, memory);
      if (found) {
        *list = found;
        if (!confirm) return 1;
        EnableEnterBut(1);
        const int old = SetPickMode(0);
        int answer = ConfirmSelection(list);
        SetPickMode(old);
        EnableEnterBut(0);
        if (answer == -4) answer = 1;
        if (answer == 1) return 1;
        DeselectEntList(list);
        if (answer < 0 && answer != -3) return answer;
      }
    }
    if (p.status == -3) continue;
    if (p.status < 0) return p.status;
    SetGetObjCtrls(memory.start_type(), pick_mask_for_display(pick_mask), memory.elem_types, elem_mask,
                   memory.colour_mask);
  }
}

// Picks toggled into the list until the user ends the selection.
int accumulate(int prompt, int pick_mask, int elem_mask, EntListNode** list) {
  Remembered& memory = accumulating_memory();
  DialogScope dialog(memory, pick_mask, elem_mask, false);
  int count = EntList_Count(*list);
  int status = 0;
  for (;;) {
    EnableEnterBut(count > 0 ? 1 : 0);
    Pick p = next_pick(prompt, &dialog.early, dialog.early_status);
    status = p.status;
    if (status == 1) {
      const bool all = GetObjPickType() == kPickAll;
      EntListNode* found = picked(p, elem_mask, memory);
      if (all) {
        DeselectEntList(list);
        count = 0;
      }
      count += ToggleSelection(list, found);
      continue;
    }
    if (status == -3) continue;
    if (status == -4) {
      status = 1;
      break;
    }
    if (status == 0) {
      if (count == 0) break;
      const int answer = ConfirmSelection(list);
      if (answer == 1 || answer == -4) {
        status = 1;
        break;
      }
      continue;
    }
    break;
  }
  if (status < 0) DeselectEntList(list);
  return status;
}

}  // namespace
}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

int SelectEntityGroup(int prompt, int pickTypeMask, int elementMask, EntListNode** list) {
  return group_loop(prompt, pickTypeMask, elementMask, list, true);
}

int SelectEntityGroupAll(EntListNode** list) { return SelectEntityGroup(kPromptAny, 65535, 65535, list); }

int SelectEntityGroupNoConfirm(int prompt, int pickTypeMask, int elementMask, EntListNode** list) {
  return group_loop(prompt, pickTypeMask, elementMask, list, false);
}

int SelectEntities(int prompt, int pickTypeMask, int elementMask, EntListNode** list) {
  return accumulate(prompt, pickTypeMask, elementMask, list);
}

int SelectGroup3D(int prompt, int pickTypeMask, int elementMask, EntListNode** list) {
  *list = nullptr;
  return SelectEntities(prompt, pickTypeMask, elementMask, list);
}

int SelectGroup3DAppend(int prompt, int pickTypeMask, int elementMask, EntListNode** list) {
  return SelectEntities(prompt, pickTypeMask, elementMask, list);
}

int DeselectGroup3D(EntListNode* list) {
  DeselectEntList(&list);
  return 1;
}

int zor_select_group_3D(int prompt, int pickTypeMask, int elementMask, EntListNode** list) {
  return SelectGroup3D(prompt, pickTypeMask, elementMask, list);
}

int zor_deselect_group_3D(EntListNode* list) { return DeselectGroup3D(list); }

}  // extern "C"

namespace {

// The model's commands (deletion, levels) pick groups through these entries.
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("SelectGroup3D", reinterpret_cast<void*>(SelectGroup3D)),
     ZorRegisterEntry("DeselectGroup3D", reinterpret_cast<void*>(DeselectGroup3D)), true);

}  // namespace
