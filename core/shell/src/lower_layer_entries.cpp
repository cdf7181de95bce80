// The shell's dialogs that the layers below it call at run time: they
// cannot include the shell, so they find these in the entry table.
#include "base/entry_table.h"
#include "shell/param_dialogs.h"
#include "shell/point_dialog.h"

namespace {

[[maybe_unused]] const bool g_registered = [] {
  ZorRegisterEntry("zor_edit_params", reinterpret_cast<void*>(&zor_edit_params));
  ZorRegisterEntry("GetPnt_XYZ", reinterpret_cast<void*>(&GetPnt_XYZ));
  return true;
}();

}  // namespace
