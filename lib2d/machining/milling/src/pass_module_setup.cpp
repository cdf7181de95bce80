// The pass modules read the user's working tolerance through the core, so
// that a step below three times it is raised in a real run as it is in the
// tests that install their own.
#include "lib2d/machining/pass_module_setup.h"
#include "lib2d/context2d.h"

#include "base/shell_state.h"
#include "lib2d/settings2d.h"
#include "passes/passes.h"
#include "lib2d/machining/text_toolpath.h"
#include "passes/pass_module_a.h"
#include "passes/pass_module_c.h"
#include "passes/path_tmp_writer.h"

namespace zor2d {
namespace {

double CoreTolerance() {
  double t = 0.0;
  ZorGetTolerance(&t);
  return t;
}

double Tolerance2D() { return get_Zor_epsilon_2d(); }

struct Instance2D {
  PassesInstance* instance = nullptr;
  int depth = 0;
  bool configured = false;
};

Instance2D& Own() {
  return session_context2d().parts.get<Instance2D>();
}

}  // namespace

PassModules2DScope::PassModules2DScope() {
  Instance2D& own = Own();
  if (own.depth++ > 0) return;
  if (!own.instance) own.instance = NewPassesInstance();
  SwapPassesInstance(own.instance);
  if (own.instance && !own.configured) {
    SetPassModuleATolerance(Tolerance2D);
    SetPassModuleAMarksBySet(1);
    // The 2D machining has no limit contours: module C checks entries
    // against its own contours and plans the leads in one pass by order.
    SetPassModuleCTolerance(Tolerance2D);
    SetPassModuleCOwnContoursOnly(1);
    SetPassModuleCSingleLeadPass(1);
    own.configured = true;
  }
}

PassModules2DScope::~PassModules2DScope() {
  Instance2D& own = Own();
  if (--own.depth == 0) SwapPassesInstance(own.instance);
}

void Zor2DSetUpPassModules() {
  SetPassModuleATolerance(CoreTolerance);
  SetPassModuleCTolerance(CoreTolerance);
}

int WritePathTempFile2D(const char* fileName, BCnt* path, double clearance, double startX,
                        double startY, double startZ, int startCode, double value6,
                        double value7) {
  return WritePathFileWithHeader(fileName ? fileName : kPathTempFileName, path,
                                 WritePathTempHeader, clearance, startX, startY, startZ,
                                 startCode, value6, value7);
}

}  // namespace zor2d
