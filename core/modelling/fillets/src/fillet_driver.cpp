// The fillet driver of modes 0 to 3: the mode's panel stays open while both
// objects and their sides are picked; then the radii and switches are read
// from it, the option word of the engine is set and the computation runs.
#include "modelling/fillet_driver.h"

#include <cmath>

#include "base/command_queries.h"
#include "base/entry_table.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/picking.h"
#include "model/surface_eval.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/direction_arrows.h"
#include "modelling/modelling_input.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

constexpr int kPromptObject = 535;
constexpr int kPromptSide = 77;
constexpr int kErrRadiusTooSmall = 450;
constexpr int kRadiusTooSmall = -14;
constexpr double kSmallestRadius = 0.01;

// What the driver hands to the pick from one run to the next.
struct Remembered {
  double R = 10, R_second = 10;
  double first = 8, second = 4;
};
Remembered& remembered() {
  static Remembered r;
  return r;
}

// The four panels, reached through the entry table (they belong to the
// shell above this layer).
struct Panel {
  const char* open;
  const char* close;
};
const Panel kPanels[4] = {{"FilletRPanelOpen", "FilletRPanelClose"},
                          {"SrfFilletRPanelOpen", "SrfFilletRPanelClose"},
                          {"FilletRrPanelOpen", "FilletRrPanelClose"},
                          {"SrfFilletRrPanelOpen", "SrfFilletRrPanelClose"}};

// Opens the mode's panel for the scope of the pick; closing stores its
// values, also after a cancel.
class PanelScope {
 public:
  explicit PanelScope(int mode) : panel_(kPanels[mode]) { shell::call_if_registered(panel_.open); }
  ~PanelScope() { shell::call_if_registered(panel_.close); }
  PanelScope(const PanelScope&) = delete;
  PanelScope& operator=(const PanelScope&) = delete;

 private:
  Panel panel_;
};

// One object and, for a surface, its side: 1, or 0 when cancelled.
int pick_object(int k) {
  FilletState& f = fillet_state();
  FilletRun& run = fillet_run();
  auto pick = shell::entry<int(int, int, PickResult*)>("PickEntityMaskWithDialog");
  if (!pick) return shell::command_unavailable("PickEntityMaskWithDialog");
  PickResult r;
  if (pick(kPromptObject, kSelSurfaces | kSelShells, &r) < 1 || !r.entity) return 0;
  (k == 0 ? f.first_object : f.second_object) = r.entity;
  const SurfaceData* s = SurfaceOf(r.entity);
  if (!s) return ShellOf(r.entity) ? 1 : 0;
  double P[3], Su[3], Sv[3];
  GeomQuery(s, r.u, r.v, P, Su, Sv, nullptr, nullptr, nullptr);
  const Point3d N = vec3_cross(P3(Su), P3(Sv));
  const double plus[3] = {N.x, N.y, N.z}, minus[3] = {-N.x, -N.y, -N.z};
  const int side = ConfirmDirection(P, plus, minus, kPromptSide);
  if (side == 0) return 0;
  run.side[k] = side;
  run.negative[k] = side == -1;
  run.surface[k] = r.entity;
  run.pick_u[k] = r.u, run.pick_v[k] = r.v;
  return 1;
}

// Reads the mode's panel into the values and the option word; a panel
// field that does not read leaves the values as they came. False when a
// radius is too small.
bool read_panel(int mode, double* first, double* second) {
  FilletState& f = fillet_state();
  if (mode >= 2) {
    double r1 = 0, r2 = 0, d = 0;
    int curves = 1, ok = 0;
    if (mode == 3) {
      auto read = shell::entry<int(double*, double*, double*, int*)>("SrfFilletRrPanelRead");
      ok = read && read(&r1, &r2, &d, &curves);
    } else {
      auto read = shell::entry<int(double*, double*, double*)>("FilletRrPanelRead");
      ok = read && read(&r1, &r2, &d);
    }
    if (ok) *second = r1, *first = r2, f.value_D = d;
    f.keep_curves = mode == 3 ? curves : 1;
    if (std::fabs(*second) < kSmallestRadius) return false;
    if (f.keep_curves) f.options |= kMakeCurves;
    return std::fabs(*first) >= kSmallestRadius;
  }
  if (mode == 1) {
    double r = 0;
    int curves = 0, trim = 0, extend = 0, trim_ext = 0;
    auto read = shell::entry<int(double*, int*, int*, int*, int*)>("SrfFilletRPanelRead");
    if (read && read(&r, &curves, &trim, &extend, &trim_ext)) {
      *first = r;
      f.options = (trim ? kTrimBase : 0) | (extend ? kExtend : 0) | (extend && trim_ext ? kTrimExt : 0) |
                  (curves ? kMakeCurves : 0);
    }
  } else {
    double r = 0;
    int extend = 0;
    auto read = shell::entry<int(double*, int*)>("FilletRPanelRead");
    if (read && read(&r, &extend)) {
      *first = r;
      if (extend) f.options |= kExtend | kTrimExt;
    }
    f.options |= kMakeCurves;
  }
  return std::fabs(*first) >= kSmallestRadius;
}

}  // namespace

FilletRun& fillet_run() {
  static FilletRun run;
  return run;
}

void ResetFilletDriver() {
  remembered() = Remembered{};
  fillet_run() = FilletRun{};
}

int FilletPickSurfaces(double* first, double* second) {
  FilletState& f = fillet_state();
  FilletRun& run = fillet_run();
  run.side[0] = run.side[1] = 1;
  run.negative[0] = run.negative[1] = 0;
  for (int k = 0; k < 2; ++k)
    if (!pick_object(k)) return 0;
  if (!read_panel(f.mode, first, second)) {
    error_message(kErrRadiusTooSmall);
    return kRadiusTooSmall;
  }
  f.first_value = *first;
  f.second_value = *second;
  f.diameter = 2 * *first;
  return 1;
}

int FilletDriver(int mode) {
  FilletState& f = fillet_state();
  FilletRun& run = fillet_run();
  run.surface[0] = run.surface[1] = nullptr;
  f.first_object = f.second_object = nullptr;
  f.closed_chain = 0;
  f.options = 0;
  f.keep_curves = 1;
  if (esc_pressed()) return -1;
  RedrawView();
  f.mode = mode;
  f.surface_result = mode == 1 || mode == 3;
  Remembered& kept = remembered();
  double first = 0, second = 0;
  int picked = 0;
  if (mode >= 2) {
    f.two_radius = 1;
    first = kept.first, second = kept.second;
    {
      PanelScope panel(mode);
      picked = FilletPickSurfaces(&first, &second);
    }
    kept.first = first, kept.second = second;
    f.working_radius = (first + second) / 2;
  } else {
    f.two_radius = 0;
    first = kept.R, second = kept.R_second;
    {
      PanelScope panel(mode);
      picked = FilletPickSurfaces(&first, &second);
    }
    f.working_radius = first;
    kept.R = first;
  }
  if (esc_pressed()) return -1;
  if (std::fabs(f.working_radius) < kSmallestRadius) f.working_radius = kSmallestRadius;
  if (picked == 0) return -1;
  if (picked == kRadiusTooSmall) return 1;
  const int options = f.options;
  if (mode == 2) f.options = kMakeCurves;
  if (mode == 0) f.options ^= kTrimExt;
  const int result = FilletCompute(mode, first, second);
  if (mode == 0 || mode == 2) f.options = options;
  return result;
}

}  // namespace zor::modelling

namespace {
// The fillet command finds its driver by name.
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("FilletDriver", reinterpret_cast<void*>(&zor::modelling::FilletDriver)), true);
}  // namespace
