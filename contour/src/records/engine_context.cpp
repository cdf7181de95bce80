/*
 * Holds the engine's one global state object and resets it around the registrations saved
 * beforehand.
 */
#include "engine_context.h"

constinit ContourEngineContext gContourEngine{};

void RegisterStageReset(void (*reset)()) { gContourEngine.host.stageReset = reset; }

void ResetContourEngine() {
  // What the host and other libraries registered stays.
  const EngineHost host = gContourEngine.host;
  void (*resetHook)() = gContourEngine.progress.resetHook;
  // Also clears progress.clock, so a test's own clock must be set again after a reset.
  gContourEngine = ContourEngineContext{};
  gContourEngine.host = host;
  gContourEngine.progress.resetHook = resetHook;
  if (host.stageReset) host.stageReset();
}
