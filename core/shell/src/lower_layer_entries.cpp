// What of the shell the layers below it call at run time (its dialogs, the
// table display and the rubber band): they cannot include the shell, so
// they find these in the entry table.
#include "base/entry_table.h"
#include "shell/entity_commands.h"
#include "shell/entity_input.h"
#include "shell/export_command.h"
#include "shell/mode_switch.h"
#include "shell/param_dialogs.h"
#include "shell/point_dialog.h"
#include "shell/rubber_band.h"
#include "shell/table_dialog.h"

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
  // The OpenGL pick takes the rectangle a rubber band drags.
  ZorRegisterEntry("GetRCursor", reinterpret_cast<void*>(&GetRCursor));
  ZorRegisterEntry("zor_show_table", reinterpret_cast<void*>(&zor_show_table));
  // The file menu's model title.
  ZorRegisterEntry("EditModelTitle", reinterpret_cast<void*>(&EditModelTitle));
  // The file menu's exports.
  ZorRegisterEntry("ExportEntities", reinterpret_cast<void*>(&ExportEntities));
  ZorRegisterEntry("ExportStl", reinterpret_cast<void*>(&ExportStl));
  ZorRegisterEntry("ExportSketchWmf", reinterpret_cast<void*>(&ExportSketchWmf));
  return true;
}();

}  // namespace
