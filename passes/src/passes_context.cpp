#include "passes_context.h"

#include <new>
#include <utility>

#include "contour/progress.h"
#include "passes/passes.h"

constinit PassesContext gPassesContext{};

void ResetPassModules() {
  // A path still begun belongs to its caller and is not freed here.
  gPassesContext = PassesContext{};
  ResetContourEngine();
}

struct PassesInstance {
  PassesContext context{};
};

PassesInstance* NewPassesInstance() { return new (std::nothrow) PassesInstance{}; }

void FreePassesInstance(PassesInstance* instance) { delete instance; }

void SwapPassesInstance(PassesInstance* instance) {
  if (instance) std::swap(gPassesContext, instance->context);
}
