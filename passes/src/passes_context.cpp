#include "passes_context.h"

#include "contour/progress.h"
#include "passes/passes.h"

constinit PassesContext gPassesContext{};

void ResetPassModules() {
  // A path still begun belongs to its caller and is not freed here.
  gPassesContext = PassesContext{};
  ResetContourEngine();
}
