#include "offset_context.h"

#include "engine_context.h"

constinit OffsetContext gOffsetContext{};

namespace {

void ResetOffsetContext() { gOffsetContext = OffsetContext{}; }

// ResetContourEngine puts this context back too.
[[maybe_unused]] const bool gResetRegistered = (RegisterStageReset(ResetOffsetContext), true);

}  // namespace
