#include "engine_context.h"

constinit ContourEngineContext gContourEngine{};

namespace {

using StageReset = void (*)();
constinit StageReset gStageReset = nullptr;

}  // namespace

void RegisterStageReset(void (*reset)()) { gStageReset = reset; }

void ResetContourEngine() {
  // The hooks other libraries registered at load stay.
  void (*resetHook)() = gContourEngine.progress.resetHook;
  gContourEngine = ContourEngineContext{};
  gContourEngine.progress.resetHook = resetHook;
  if (gStageReset) gStageReset();
}
