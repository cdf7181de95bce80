// The shading commands of the menu and the toolbar: the shading
// parameters, shading on and off, a new accuracy for chosen entities and
// the surface display type.
#include "shell/command_handlers.h"

#include "base/messages.h"
#include "model/curve_tessellate.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "model/opengl_display.h"
#include "model/views.h"
#include "shell/core_param_dialogs.h"
#include "shell/param_panels.h"
#include "shell/toolbar.h"

namespace {

constexpr int kErrShadingOff = 705;
constexpr int kMsgTriangulating = 155;
constexpr int kPromptPickGroup = 470;
// Every pick type and every element class is offered.
constexpr int kAllPickTypes = 0xFFFF;
constexpr int kAllElementClasses = 0xFFFF;
constexpr int kInputPicked = 1;

void parameters() {
  int use_lists = 1, blend = 1, type = 1;
  ReadGLSettings(&use_lists, &blend, &type);
  int line_width = zor::model::gl_settings().line_width;
  if (!ShadeParamsDialog(&type, &use_lists, &line_width, &blend)) return;
  // The dialog's display switch is the partial drawing.
  zor::model::set_gl_line_options(line_width, GetShadeDisplaySwitch());
  WriteGLSettings(use_lists, blend, type);
  RedrawView();
}

// New display meshes for a chosen group with a new accuracy.
void retriangulate() {
  double tolerance = 0.1;
  zor::model::param_get_double("Sys/Shade/Accur", &tolerance);
  ShadeTolPanelOpen(tolerance);
  EntListNode* group = nullptr;
  int status = 0;
  for (;;) {
    const auto select = zor::model::person().select_group;
    status = select ? select(kPromptPickGroup, kAllPickTypes, kAllElementClasses, &group) : 0;
    if (!select) zor::model::unanswered("SelectGroup3D");
    if (status == kInputPicked && !ShadeTolPanelRead(&tolerance)) continue;
    break;
  }
  ShadeTolPanelClose();
  if (status != kInputPicked || !group) {
    if (group) zor::model::deselect_group(&group);
    return;
  }
  SetShadeAccuracy(tolerance);
  int total = 0;
  for (EntListNode* n = group; n; n = n->next) ++total;
  zor::model::init_progress(kMsgTriangulating);
  int done = 0;
  for (EntListNode* n = group; n; n = n->next) {
    Obj3D* e = n->entity;
    bool ok = true;
    if (e->type & kTypeSurface) {
      ok = Obj3D_RebuildMesh(e, tolerance) != 0;
    } else if (const ShellData* sh = ShellOf(e)) {
      for (int k = 0; ok && k < sh->count; ++k) ok = Obj3D_RebuildMesh(sh->members[k], tolerance) != 0;
    }
    if (ok && (e->type & (kTypeSurface | kTypeShell))) ok = zor_display_entity(e) != 0;
    if (!ok || zor::model::progress(static_cast<double>(++done) / total)) break;
  }
  zor::model::close_progress();
  zor::model::deselect_group(&group);
}

// The surface display type 1 shaded, 2 wireframe, 3 both.
void surface_type(int type) {
  if (!IsShadingOn()) {
    zor_error_message_nowait(kErrShadingOff);
    return;
  }
  int use_lists = 1, blend = 1, now = 1;
  ReadGLSettings(&use_lists, &blend, &now);
  if (now == type) return;
  WriteGLSettings(use_lists, blend, type);
  RedrawView();
}

}  // namespace

extern "C" int ShadingCommand(int n) {
  if (zor::model::is_mode_2d()) return 0;
  switch (n) {
    case 1:
      parameters();
      return 0;
    case 2:
      ShadingOn();
      break;
    case 3:
      ShadingOff();
      break;
    case 4:
      if (IsShadingOn()) retriangulate();
      else zor_error_message_nowait(kErrShadingOff);
      break;
    case 5:
    case 6:
    case 7:
      surface_type(n - 4);
      break;
    default:
      break;
  }
  zor::shell::set_shading_on(IsShadingOn() != 0);
  SetShadingButtons();
  return 0;
}
