// The pass modules read the user's working tolerance through the core, so
// that a step below three times it is raised in a real run as it is in the
// tests that install their own.
#include "lib2d/machining/pass_module_setup.h"

#include "base/shell_state.h"
#include "passes/pass_module_a.h"

namespace zor2d {
namespace {

double CoreTolerance() {
  double t = 0.0;
  ZorGetTolerance(&t);
  return t;
}

}  // namespace

void Zor2DSetUpPassModules() { SetPassModuleATolerance(CoreTolerance); }

}  // namespace zor2d
