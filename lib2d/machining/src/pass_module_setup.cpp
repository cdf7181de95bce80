// The pass modules read the user's working tolerance through the core, so
// that a step below three times it is raised in a real run as it is in the
// tests that install their own.
#include "lib2d/machining/pass_module_setup.h"

#include "base/shell_state.h"
#include "lib2d/machining/text_toolpath.h"
#include "passes/pass_module_a.h"
#include "passes/path_tmp_writer.h"

namespace zor2d {
namespace {

double CoreTolerance() {
  double t = 0.0;
  ZorGetTolerance(&t);
  return t;
}

}  // namespace

void Zor2DSetUpPassModules() { SetPassModuleATolerance(CoreTolerance); }

int WritePathTempFile2D(const char* fileName, BCnt* path, double clearance, double startX,
                        double startY, double startZ, int startCode, double value6,
                        double value7) {
  return WritePathFileWithHeader(fileName ? fileName : kPathTempFileName, path,
                                 WritePathTempHeader, clearance, startX, startY, startZ,
                                 startCode, value6, value7);
}

}  // namespace zor2d
