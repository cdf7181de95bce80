// Entering and leaving the 2D mode. Between Begin_2D and End_2D the plane's
// detail belongs to the 2D library, and the 3D twins of its objects are out
// of the model list (the 2D library shows the objects itself).
#include "shell/mode_switch.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/gdi_layer.h"
#include "model/model_document.h"
#include "model/model_file.h"
#include "model/model_services.h"
#include "model/views.h"
#include "model/work_planes.h"
#include "shell/entity_input.h"
#include "shell/main_menu.h"
#include "shell/param_dialogs.h"
#include "shell/side_panels.h"
#include "shell/toolbar.h"
#include "base/entry_table.h"
#include "base/list_dialogs.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "platform/codepage.h"
#include "model/session.h"

using namespace zor::model;

namespace zor::shell {
namespace {

constexpr int kCaption2D = 244;
constexpr int kPickOnScreen = 625;
constexpr int kListCaption = 415;
constexpr int kListColumn = 416;
constexpr int kTitleDialog = 68;
constexpr size_t kTitleLength = 255;
constexpr int kPromptAny = 9;
constexpr int kTwinPickMask = 0x4005B;
constexpr int kErrNoMemory = 201;
constexpr int kErrNotInCodePage = 930;

struct ModeSwitch {
  Obj3D* plane = nullptr;
  bool rebuild_shading = true;
  int rebuilds = 0;
  ListDialogState list;
};

ModeSwitch& ms() { return zor::model::session().state<ModeSwitch>(); }

// The 2D library's entries, called through the types it defines them with.
using Begin2D = int(void* detail, Obj3D* plane);
using End2D = void(Obj3D* plane);

// The plane's twins leave the model: the 2D library shows their objects.
void delete_twins(Obj3D* plane) {
  for (Obj3D* e = model_list().head; e;) {
    Obj3D* next = e->next;
    if ((e->type & kTypeHasTwin) && e->twin_plane == plane) {
      {
        DisplayLock lock;
        e->type &= ~kTypeHasTwin;
        e->twin_plane = nullptr;
        e->twin = nullptr;
      }
      Obj3D_Delete(e);
    }
    e = next;
  }
}

// Steps 3 to 5 of entering: twins out, shading rebuilt once per process,
// screen images dropped.
void hand_plane_over(Obj3D* plane) {
  delete_twins(plane);
  if (ms().rebuild_shading && IsShadingOn()) {
    ms().rebuild_shading = false;
    SetShadingOn(0);
    SetShadingOn(1);
    ++ms().rebuilds;
  }
  {
    DisplayLock lock;
    gks_clear_image_cache(1);
  }
  SetModelChanged(1);
}

void show_2d_caption(const Obj3D* plane) {
  const PlaneData* p = PlaneOf(const_cast<Obj3D*>(plane));
  // Plane names are kept in the program's code page; the caption is UTF-8.
  const std::string name = p ? plat::cp1251_to_utf8(p->name) : std::string();
  ShowModelCaption(get_message(zor_make_message_tmp(kCaption2D, name.c_str())));
}

void enter_2d(Obj3D* plane) {
  auto begin = entry<Begin2D>("Begin_2D");
  hand_plane_over(plane);
  show_2d_caption(plane);
  SwitchTo2DMenus();
  ms().plane = plane;
  begin(PlaneOf(plane) ? PlaneOf(plane)->detail : nullptr, plane);
}

// The 3D view of the plane's twins back after End_2D made them.
void take_plane_back(Obj3D* plane) {
  SetMode2DButtons(0);
  ViewFitWindow();
  SetView(GetCurrentView());
  DisplayPlaneEntities(plane);
}

int leave_2d() {
  Obj3D* plane = ms().plane;
  if (auto end = entry<End2D>("End_2D"))
    end(plane);
  else
    return command_unavailable("End_2D");
  SwitchTo3DMenus();
  ShowDocumentCaption();
  take_plane_back(plane);
  ms().plane = nullptr;
  return 1;
}

}  // namespace

Obj3D* current_2d_plane() { return ms().plane; }
int shading_rebuilds() { return ms().rebuilds; }
void reset_mode_switch() { ms() = ModeSwitch{}; }

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

void SwitchTo2DMenus() {
  if (IsMode2D() != 0) return;
  SavePanelState(0);
  set_mode(1);
  RestoreSidePanels(1);
  LoadMainMenu("ZORVA-2D");
}

void SwitchTo3DMenus() {
  const int mode = IsMode2D();
  if (mode != 1 && mode != 2) return;
  SavePanelState(mode);
  set_mode(0);
  RestoreSidePanels(0);
  LoadMainMenu("ZORVA-3D");
}

void SetMode2DOnly() { set_mode(2); }

int Toggle2DMode() {
  if (IsMode2D() != 0) return leave_2d();
  // Without the 2D library there is no 2D mode to enter.
  if (!entry<Begin2D>("Begin_2D")) return command_unavailable("Begin_2D");
  SetMode2DButtons(1);
  Obj3D* plane = ChoosePlane();
  if (!plane) {
    SetMode2DButtons(0);
    return 0;
  }
  enter_2d(plane);
  return 1;
}

int Leave2DCommand(int) { return IsMode2D() != 0 ? leave_2d() : 0; }

void* CreateDefault2DPlane() {
  Obj3D* plane = Obj3D_CreatePlane();
  if (!plane) return nullptr;
  const double origin[3] = {0, 0, 0}, x_axis[3] = {1, 0, 0}, y_axis[3] = {0, 1, 0};
  Obj3D_SetPlaneFrame(plane, origin, x_axis, y_axis);
  std::snprintf(PlaneOf(plane)->name, sizeof PlaneOf(plane)->name, "XY");
  Obj3D_Commit(plane);
  return PlaneOf(plane)->detail;
}

int Start2DOnly(int) {
  auto begin = entry<Begin2D>("Begin_2D");
  if (!begin) return command_unavailable("Begin_2D");
  // The default plane is the mode's own, not a change the user made: closing
  // without drawing anything asks nothing.
  const int changed = GetModelChanged();
  void* detail = CreateDefault2DPlane();
  if (!detail) return 0;
  ms().plane = GetCurrentPlane();
  begin(detail, ms().plane);
  SetModelChanged(changed);
  return 1;
}

int RunWith3DModel(int kind) {
  Obj3D* plane = ms().plane;
  // In the 3D mode no plane is held by the 2D library: the editor opens
  // over the model as it is, and the 2D library is left alone.
  if (IsMode2D() == 0 || !plane) return call_entry("AptEditorOpen", kind);
  auto begin = entry<Begin2D>("Begin_2D");
  auto end = entry<End2D>("End_2D");
  if (!begin || !end) return command_unavailable(begin ? "End_2D" : "Begin_2D");
  const int mode = IsMode2D();
  end(plane);
  set_mode(0);
  take_plane_back(plane);
  SetEditWindowMode2D(1);
  call_entry("AptEditorOpen", kind);
  SetEditWindowMode2D(0);
  SetMode2DButtons(1);
  hand_plane_over(plane);
  set_mode(mode);
  begin(PlaneOf(plane) ? PlaneOf(plane)->detail : nullptr, plane);
  return 1;
}

int M3D_Planes(int sub_code) {
  switch (sub_code) {
    case 1: return Toggle2DMode();
    case 15: return RunWith3DModel(0);
    case 16: return RunWith3DModel(1);
    default: return call_entry("M3D_Planes", sub_code);
  }
}

Obj3D* ChoosePlane() {
  const int n = WorkPlaneCount();
  if (n == 0) return nullptr;
  std::vector<Obj3D*> planes;
  std::vector<std::string> texts;
  try {
    for (WorkPlaneNode* p = WorkPlaneList(); p; p = p->next) planes.insert(planes.begin(), p->plane);
    texts.emplace_back(get_message(kPickOnScreen));
    for (Obj3D* p : planes) {
      char line[kMessageSize];
      const std::string name = PlaneOf(p) ? plat::cp1251_to_utf8(PlaneOf(p)->name) : std::string();
      std::snprintf(line, sizeof line, " %-.250s", name.c_str());
      texts.emplace_back(line);
    }
  } catch (const std::bad_alloc&) {
    zor_error_message(kErrNoMemory);
    return nullptr;
  }
  std::vector<char*> rows;
  for (auto& t : texts) rows.push_back(t.data());
  const int chosen = GetList(kListCaption, kListColumn, static_cast<int>(rows.size()), rows.data(), &ms().list);
  if (chosen <= 0) return nullptr;
  if (chosen >= 2) return planes[chosen - 2];
  PickResult r;
  if (PickEntity(kPromptAny, kTwinPickMask, &r) != 1 || !r.entity) return nullptr;
  return (r.entity->type & kTypeHasTwin) ? r.entity->twin_plane : nullptr;
}

const char* GetModelTitle() { return model_title(); }

int EditModelTitle() {
  // The model keeps its title in the program's code page, as the parameter
  // dialog gives texts back; its file holds it in the OEM code page. A
  // title the file cannot hold is refused and the old one kept.
  char buffer[kMessageSize];
  std::snprintf(buffer, sizeof buffer, "%s", model_title());
  if (zor_edit_params(0, kTitleDialog, buffer) != 1) return 0;
  std::optional<std::string> title = plat::typed_to_cp1251(plat::cp1251_to_utf8(buffer));
  if (!title) {
    zor_error_message(kErrNotInCodePage);
    return 0;
  }
  if (title->size() > kTitleLength) title->resize(kTitleLength);
  set_model_title(title->c_str());
  SetModelChanged(1);
  return 1;
}

}  // extern "C"
