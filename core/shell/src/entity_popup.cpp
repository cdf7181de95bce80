// The popup menu over the graphic window: one menu for empty space, one
// for the entity under the cursor, which stays highlighted while the menu
// and its command run.
#include <atomic>

#include "model/entity_data.h"
#include "model/entity_settings.h"
#include "model/model_document.h"
#include "model/model_services.h"
#include "model/selection.h"
#include "model/undo.h"
#include "model/views.h"
#include "shell/core_param_dialogs.h"
#include "shell/entity_commands.h"
#include "shell/hover_highlight.h"

using namespace zor::model;

namespace {

constexpr int kMenuEmpty = 901;
constexpr int kMenuEntity = 902;
constexpr int kChecked = 1;
constexpr uint32_t kDrawable = 223;

struct PopupEntity {
  std::atomic<Obj3D*> entity{nullptr};
};
// The entity is the active document's.
std::atomic<Obj3D*>& popup() { return active_document().layer_state<PopupEntity>().entity; }

void redraw(Obj3D* e) {
  if (IsShadingOn())
    RedrawView();
  else if (Obj3D_IsShown(e))
    zor_display_entity(e);
}

// The popup entity loses its highlight and is forgotten.
void release_popup() {
  Obj3D* e = popup().exchange(nullptr);
  if (!e) return;
  Obj3D_SetFlags(e, kStateClearBits | kStateHighlighted);
  redraw(e);
}

void hide(Obj3D* e) {
  {
    DisplayLock lock;
    Obj3D_SetFlags(e, kStateClearBits | kStateVisible);
    Obj3D_Erase(e);
  }
  RedrawView();
  SetModelChanged(1);
}

// The properties dialog: colour and level, and for a surface its display
// counts, whose change rebuilds its display lines.
void properties(Obj3D* e) {
  int colour = e->colour, level = e->level;
  SurfaceData* s = SurfaceOf(e);
  if (!s) {
    if (EntityPropertyDialog(0, &colour, &level) != 1) return;
  } else {
    int nu = s->vline_count, nv = s->uline_count, pu = s->pts_per_vline, pv = s->pts_per_uline;
    if (EntityPropertyDialog2(0, &colour, &level, &nu, &nv, &pu, &pv) != 1) return;
    if (nu != s->vline_count || nv != s->uline_count || pu != s->pts_per_vline || pv != s->pts_per_uline) {
      static const char* const kNames[4] = {"Sys/Main/NU_Lines", "Sys/Main/NV_Lines", "Sys/Main/NU_Points",
                                            "Sys/Main/NV_Points"};
      const int wanted[4] = {nu, nv, pu, pv};
      int kept[4] = {5, 5, 16, 16};
      for (int i = 0; i < 4; ++i) {
        param_get_int(kNames[i], &kept[i]);
        param_set_int(kNames[i], wanted[i]);
      }
      build_surface_display(e);
      for (int i = 0; i < 4; ++i) param_set_int(kNames[i], kept[i]);
    }
  }
  Obj3D_SetColour(e, colour);
  Obj3D_SetLevel(e, level);
  zor_display_entity(e);
}

}  // namespace

namespace zor::shell {
Obj3D* popup_entity() { return popup(); }
}  // namespace zor::shell

extern "C" {

int PopupPick3D(int x, int y, int* menuMessage, int itemFlags[9]) {
  PickResult r;
  Obj3D* e = IsShadingOn() ? GlEntityAt(x, y) : (PickEntityAtAnyColour(x, y, kDrawable, &r) ? r.entity : nullptr);
  if (!e) {
    popup() = nullptr;
    if (menuMessage) *menuMessage = kMenuEmpty;
    double dx = 0, dy = 0, s = 0;
    if (itemFlags && GetGridSnapParams(&dx, &dy, &s)) itemFlags[1] |= kChecked;
    return 1;
  }
  popup() = e;
  Obj3D_SetFlags(e, kStateHighlighted);
  redraw(e);
  if (menuMessage) *menuMessage = kMenuEntity;
  return 1;
}

int PopupEntityCommand_3D(int item) {
  Obj3D* e = popup();
  if (!e) {
    static constexpr int kCodes[9] = {0, 11, 5, 10, 6, 16, 1, 2, 3};
    if (item >= 1 && item <= 8) M_hot_3D(kCodes[item]);
    return 1;
  }
  switch (item) {
    case 1: hide(e); break;
    case 2: EntityEnquiry_3D(e); break;
    case 3: properties(e); break;
    case 4:
      // The entity leaves the model: it is forgotten first, so that no
      // highlight is drawn back over its erased image.
      if (popup().exchange(nullptr)) {
        Obj3D_SetFlags(e, kStateClearBits | kStateHighlighted);
        DeleteEntity3D(e);
      }
      break;
    default: break;
  }
  release_popup();
  return 1;
}

void PopupCancel3D() { release_popup(); }

}  // extern "C"
