#include "engine_context.h"

constinit ContourEngineContext gContourEngine{};

void ResetContourEngine() {
  // The hooks other libraries registered at load stay.
  void (*resetHook)() = gContourEngine.progress.resetHook;
  gContourEngine = ContourEngineContext{};
  gContourEngine.progress.resetHook = resetHook;
}
