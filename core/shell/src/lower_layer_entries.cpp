// What of the shell the layers below it call at run time (its dialogs, the
// table display and the rubber band): they cannot include the shell, so
// they find these in the entry table.
#include "base/entry_table.h"
#include "shell/entity_commands.h"
#include "shell/entity_input.h"
#include "shell/core_param_dialogs.h"
#include "shell/dialog_utils.h"
#include "shell/export_command.h"
#include "shell/file_dialogs.h"
#include "shell/fillet_panels.h"
#include "shell/mode_switch.h"
#include "shell/param_dialogs.h"
#include "shell/param_panels.h"
#include "shell/point_dialog.h"
#include "shell/rubber_band.h"
#include "shell/table_dialog.h"
#include "shell/toolpath_menus.h"

namespace {

[[maybe_unused]] const bool g_registered = [] {
  ZorRegisterEntry("zor_edit_params", reinterpret_cast<void*>(&zor_edit_params));
  ZorRegisterEntry("GetPnt_XYZ", reinterpret_cast<void*>(&GetPnt_XYZ));
  ZorRegisterEntry("RequestPoint", reinterpret_cast<void*>(&RequestPoint));
  // The 3D contour strategy's choice of the contact line.
  // The net surface command asks how many y-curves to lay.
  ZorRegisterEntry("EditIntInRange", reinterpret_cast<void*>(&EditIntInRange));
  ZorRegisterEntry("zor_get_alternative", reinterpret_cast<void*>(&zor_get_alternative));
  // The surface strategies pick their start corner and guide curves.
  ZorRegisterEntry("PickEntity", reinterpret_cast<void*>(&PickEntity));
  // The shell surface-UV command picks the shell's surfaces one by one.
  ZorRegisterEntry("PickEntityNoConfirm", reinterpret_cast<void*>(&PickEntityNoConfirm));
  // The points panel picks two entities of any type through the dialog.
  ZorRegisterEntry("PickEntityWithDialog", reinterpret_cast<void*>(&PickEntityWithDialog));
  // The cutter boundaries pick surfaces or shells through the dialog.
  ZorRegisterEntry("PickEntityMaskWithDialog", reinterpret_cast<void*>(&PickEntityMaskWithDialog));
  // The OpenGL pick takes the rectangle a rubber band drags.
  ZorRegisterEntry("GetRCursor", reinterpret_cast<void*>(&GetRCursor));
  ZorRegisterEntry("zor_show_table", reinterpret_cast<void*>(&zor_show_table));
  // The 3D measuring tables, whose templates have a library of their own.
  ZorRegisterEntry("zor_show_table_from", reinterpret_cast<void*>(&zor_show_table_from));
  // The measuring panel's enquiry about a picked entity.
  ZorRegisterEntry("EntityEnquiryCommand", reinterpret_cast<void*>(&EnquiryWithPick));
  // The file menu's model title.
  ZorRegisterEntry("EditModelTitle", reinterpret_cast<void*>(&EditModelTitle));
  // The file menu's exports.
  ZorRegisterEntry("ExportEntities", reinterpret_cast<void*>(&ExportEntities));
  ZorRegisterEntry("ExportStl", reinterpret_cast<void*>(&ExportStl));
  ZorRegisterEntry("ExportSketchWmf", reinterpret_cast<void*>(&ExportSketchWmf));
  // A 3D script's file dialogs, its toolpath playback and its group pick.
  ZorRegisterEntry("FileOpenDlg_ZSL3D", reinterpret_cast<void*>(&FileOpenDlg_ZSL3D));
  ZorRegisterEntry("FileSaveDlg_ZSL3D", reinterpret_cast<void*>(&FileSaveDlg_ZSL3D));
  ZorRegisterEntry("PlayToolpath", reinterpret_cast<void*>(&PlayToolpath));
  // The surfaces panel's wireframe settings and re-sampling panel, and the
  // parameter pair dialog of the lines along a surface's parameter plane.
  ZorRegisterEntry("SurfParamDialog", reinterpret_cast<void*>(&SurfParamDialog));
  ZorRegisterEntry("SetUvPanelOpen", reinterpret_cast<void*>(&SetUvPanelOpen));
  ZorRegisterEntry("SetUvPanelRead", reinterpret_cast<void*>(&SetUvPanelRead));
  ZorRegisterEntry("SetUvPanelClose", reinterpret_cast<void*>(&SetUvPanelClose));
  ZorRegisterEntry("UvCoorDialog", reinterpret_cast<void*>(&UvCoorDialog));
  // The curves panel's curve from expressions of t.
  ZorRegisterEntry("FunctParamDialog", reinterpret_cast<void*>(&FunctParamDialog));
  // The bridge surface's tangent factors, exponent, counts and action.
  ZorRegisterEntry("PripasParamDialog", reinterpret_cast<void*>(&PripasParamDialog));
  // The toolpath transformations' copy number with its merge check box, and
  // the work planes' choice of a plane.
  ZorRegisterEntry("NewPathNumber", reinterpret_cast<void*>(&NewPathNumber));
  ZorRegisterEntry("ChoosePlane", reinterpret_cast<void*>(&ChoosePlane));
  // The fillet driver keeps its mode's panel open while the objects are
  // picked and reads it after.
  ZorRegisterEntry("FilletRPanelOpen", reinterpret_cast<void*>(&FilletRPanelOpen));
  ZorRegisterEntry("FilletRPanelRead", reinterpret_cast<void*>(&FilletRPanelRead));
  ZorRegisterEntry("FilletRPanelClose", reinterpret_cast<void*>(&FilletRPanelClose));
  ZorRegisterEntry("SrfFilletRPanelOpen", reinterpret_cast<void*>(&SrfFilletRPanelOpen));
  ZorRegisterEntry("SrfFilletRPanelRead", reinterpret_cast<void*>(&SrfFilletRPanelRead));
  ZorRegisterEntry("SrfFilletRPanelClose", reinterpret_cast<void*>(&SrfFilletRPanelClose));
  ZorRegisterEntry("FilletRrPanelOpen", reinterpret_cast<void*>(&FilletRrPanelOpen));
  ZorRegisterEntry("FilletRrPanelRead", reinterpret_cast<void*>(&FilletRrPanelRead));
  ZorRegisterEntry("FilletRrPanelClose", reinterpret_cast<void*>(&FilletRrPanelClose));
  ZorRegisterEntry("SrfFilletRrPanelOpen", reinterpret_cast<void*>(&SrfFilletRrPanelOpen));
  ZorRegisterEntry("SrfFilletRrPanelRead", reinterpret_cast<void*>(&SrfFilletRrPanelRead));
  ZorRegisterEntry("SrfFilletRrPanelClose", reinterpret_cast<void*>(&SrfFilletRrPanelClose));
  return true;
}();

}  // namespace
