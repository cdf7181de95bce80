// The hot-key commands of the 3D mode, and hiding, showing and recolouring
// groups of entities.
#include "model/entity_settings.h"
#include "model/gdi_layer.h"
#include "model/levels.h"
#include "model/model_services.h"
#include "model/selection.h"
#include "model/session.h"
#include "model/undo.h"
#include "model/views.h"
#include "shell/entity_commands.h"
#include "shell/entity_input.h"
#include "shell/model_settings_dialog.h"
#include "shell/param_dialogs.h"
#include "shell/param_panels.h"
#include "shell/status_bar.h"
#include "base/entry_table.h"
#include "base/messages.h"

namespace {

constexpr int kPromptAny = 9;
constexpr int kAllElements = 31;
constexpr int kDepthDialog = 152;
constexpr int kErrCannotHide = 313;
constexpr uint32_t kDrawable = 223;

// The current window doubled: half its width on each side, half its
// height at the bottom and the top.
void zoom_out() {
  ViewWindow w{0, 0, 0, 0};
  GetViewRecord(&w, GetCurrentView());
  // A window from x1 = 0 to x2 = 100 gives dx = 50 and becomes -50 to 150, so the width grows from
  // 100 to 200 around the same centre.
  const double dx = (w.x2 - w.x1) / 2, dy = (w.y2 - w.y1) / 2;
  ZoomToRect(w.x1 - dx, w.x2 + dx, w.y1 - dy, w.y2 + dy);
}

void show_all() {
  Obj3D_SetFlagsAll(kDrawable, kStateVisible);
  SetView(GetCurrentView());
  SetModelChanged(1);
}

int zoom_window() {
  const int old = SetPickMode(0);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // The corners arrive as x1, y1, x2, y2, while ZoomToRect takes both x values first. Any result
  // other than 1 leaves the view as it was, and the earlier pick mode comes back either way.
  if (GetModelRect2Points(&x1, &y1, &x2, &y2) == 1) ZoomToRect(x1, x2, y1, y2);
  SetPickMode(old);
  return 1;
}

int enquiry_loop() {
  PickResult r;
  while (PickEntityWithDialog(kPromptAny, &r) > 0)
    if (EntityEnquiry_3D(r.entity) == 0) break;
  return 1;
}

int work_depth() {
  double depth = GetWorkDepth();
  if (zor_edit_params(0, kDepthDialog, &depth) == 1) {
    zor::model::param_set_double("Sys/Main/Depth", depth);
    zor::model::read_view_parameters();
  }
  // Read again after the view parameters were reloaded, so the status bar shows the depth in force
  // and not the dialog's copy.
  depth = GetWorkDepth();
  StatusBarShowDepth(depth);
  return 1;
}

// The calculator table of the 2D library over the 3D mode's own value and
// expression, which it keeps between calls.
struct Calculator {
  double value = 0;
  // Handed to the table function as a bare pointer without its size, so the compiler does not
  // notice when this array is made smaller.
  char text[256] = "";
};
int calculator_table() {
  Calculator& c = zor::model::session().state<Calculator>();
  if (auto f = zor::shell::entry<int(double*, char*)>("Zor_calc_tab")) return f(&c.value, c.text);
  return zor::shell::command_unavailable("Zor_calc_tab");
}

// Runs fn over every selected group the user confirms, with the selection
// colour mode on for the whole loop.
template <class Fn>
void each_selected_group(Fn fn) {
  // The destructor switches the mode off, so it ends on every way out of the loop, an exception
  // from fn included.
  struct SelectionColours {
    SelectionColours() { SetSelectionColorMode(1); }
    ~SelectionColours() { SetSelectionColorMode(0); }
  } colours;
  EntListNode* group = nullptr;
  while (SelectGroup3D(kPromptAny, 65535, kAllElements, &group) == 1) {
    // The same list goes to DeselectGroup3D afterwards, so fn must leave its nodes intact.
    fn(group);
    DeselectGroup3D(group);
    group = nullptr;
  }
}

}  // namespace

extern "C" {

int M_hot_3D(int code) {
  switch (code) {
    // Codes count from 1 and views from 0: code 4 selects view 3, the view that code 20 tests for.
    case 1: case 2: case 3: case 4: SelectView(code - 1); return 1;
    case 5: ToggleGrid(); return 1;
    case 6: show_all(); return 1;
    case 7: return zoom_window();
    case 8: AutoScale(); return 1;
    case 9: ZoomBack(); return 1;
    case 10: zoom_out(); return 1;
    case 11: RedrawView(); return 1;
    case 12: return HideEntitiesCommand();
    case 13: return enquiry_loop();
    case 14: return work_depth();
    case 15: return PlgApprDialog();
    case 16: return InvertVisibility();
    case 17: return ChangeColoursCommand();
    case 18: return LevelTable();
    case 19: return DeleteEntitiesCommand();
    case 20:
      view_default();
      if (GetCurrentView() == 3) RegenerateView();
      return 1;
    case 21: return Undo_Undo();
    case 22: return calculator_table();
    case 23: return Undo_Redo();
    default: return 0;
  }
}

int HideEntitiesCommand() {
  each_selected_group([](EntListNode* group) {
    bool refused = false;
    for (EntListNode* n = group; n; n = n->next) {
      Obj3D* e = n->entity;
      // A protected entity is skipped without stopping the group. With two of them among five,
      // three are hidden and a single message follows the loop.
      if (!(e->state & kStateMayHide)) {
        refused = true;
        continue;
      }
      zor::model::DisplayLock lock;
      Obj3D_SetFlags(e, kStateClearBits | kStateVisible);
      Obj3D_Erase(e);
      SetModelChanged(1);
    }
    if (refused) zor_error_message(kErrCannotHide);
  });
  RedrawView();
  return 1;
}

int InvertVisibility() {
  Obj3D_ToggleFlagsAll(kDrawable, kStateVisible);
  RegenerateView();
  SetModelChanged(1);
  return 1;
}

int ChangeColoursCommand() {
  int colours[5];
  for (int i = 0; i < 5; ++i) colours[i] = GetCategoryColorSetting(i);
  SetColorPanelOpen(colours);
  each_selected_group([&](EntListNode* group) {
    // The panel is read anew for each confirmed group, so a colour changed between two selections
    // applies from the next group on. Groups already done keep what they were given.
    SetColorPanelRead(colours);
    for (int i = 0; i < 5; ++i) SetCategoryColorSetting(i, colours[i]);
    for (EntListNode* n = group; n; n = n->next) {
      Obj3D* e = n->entity;
      SetModelChanged(1);
      {
        zor::model::DisplayLock lock;
        // The type passed is the one the entity already has, so its type stays the same. The call
        // must come after the category settings are stored and before e->colour is read for the
        // twin.
        Obj3D_SetType(e, e->type);
      }
      zor_display_entity(e);
      // The 2D twin follows only when the type bit, the twin pointer and the library's
      // set_property entry are all present; otherwise the 3D entity alone is updated.
      if ((e->type & kTypeHasTwin) && e->twin && zor::model::lib2d().set_property)
        zor::model::lib2d().set_property(e->twin, 1, e->colour);
    }
  });
  SetColorPanelClose(colours);
  // Whatever the array holds after the panel closes becomes the category settings, even if no
  // group was selected.
  for (int i = 0; i < 5; ++i) SetCategoryColorSetting(i, colours[i]);
  return 1;
}

}  // extern "C"
