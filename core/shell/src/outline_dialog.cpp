// The parameters of the outline command: the cutter radius, the accuracy
// and the height of the outline with what it is measured from, kept in the
// parameter store under "Sys/Curves/Obris".
#include <cfloat>

#include "base/entry_table.h"
#include "base/shell_state.h"
#include "settings_tables.h"

namespace zor::shell {
namespace {

// Accuracy, radius and height are checked in this order; the height is
// taken from the outline itself (0), the model's top (1), its middle (2)
// or its bottom (3). A constant table, made as the library loads and only
// read after.
const SettingsDialog kObris{"OBRIS",
                            {{{3376, 3373, 3374, 3375}, "Sys/Curves/Obris/HeightBase", -1, 0}},
                            {},
                            {{3372, "Sys/Curves/Obris/Accur", 0.0, DBL_MAX, 0.1},
                             {3371, "Sys/Curves/Obris/Drad", -DBL_MAX, DBL_MAX, 1.0},
                             {3377, "Sys/Curves/Obris/Height", -DBL_MAX, DBL_MAX, 0.0}},
                            3378,
                            true};

}  // namespace
}  // namespace zor::shell

extern "C" {

// 1 when confirmed (the four values are then stored), 0 when cancelled.
int ObrisDialog() { return zor::shell::run_settings(GethWndGW(), zor::shell::kObris) ? 1 : 0; }

}  // extern "C"

namespace {

// The outline command lies below the shell: it finds the dialog by name.
[[maybe_unused]] const bool g_registered = (ZorRegisterEntry("ObrisDialog", reinterpret_cast<void*>(&ObrisDialog)), true);

}  // namespace
