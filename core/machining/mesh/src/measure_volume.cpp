// The measuring panel's volume of solids: the volume and the first and
// second moments of the surfaces and shells the user chooses, each rounded
// to the working tolerance, shown as a table.
#include "base/entry_table.h"
#include "model/entity_settings.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "mesh/volume.h"

namespace {

constexpr int kVolumeTable = 446;

// The shell's table display, found in the entry table (it lies above).
using ShowTableFn = int(int message, ...);

}  // namespace

extern "C" {

int MeasureVolume() {
  double r[10] = {};
  if (!CalcVolume(zor::model::global_tolerance(), &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6], &r[7], &r[8],
                  &r[9]))
    return 0;
  for (double& x : r) x = RoundToTolerance(x);
  auto show = zor::shell::entry<ShowTableFn>("zor_show_table");
  if (!show) {
    zor::model::unanswered("zor_show_table");
    return 0;
  }
  show(kVolumeTable, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9]);
  return 0;
}

}  // extern "C"

namespace {

// The measuring panel finds the operation by name.
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("MeasureVolume", reinterpret_cast<void*>(&MeasureVolume)), true);

}  // namespace
