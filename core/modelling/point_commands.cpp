// The points panel's operations built into the core.
#include "modelling/point_commands.h"

#include "model/model_services.h"
#include "model/point_projection.h"
#include "model/undo.h"
#include "modelling/modelling_input.h"

namespace {

constexpr int kPromptPoint = 1;
constexpr int kPromptSurface = 8;
constexpr int kErrNoProjection = 202;

}  // namespace

using namespace zor::modelling;

extern "C" int PointOntoSurfaceCommand() {
  PickResult point, surface;
  if (pick_entity(kPromptPoint, kTypePoint, &point) < kStatusPoint) return 0;
  if (pick_entity(kPromptSurface, kTypeSurface, &surface) < kStatusPoint) return 0;
  Obj3D* p = ProjectPointEntityAlongView(surface.entity, point.entity);
  if (!p) {
    zor::model::error_message(kErrNoProjection);
    return 1;
  }
  Undo_CommitEntity(p, 1);  // drawn and committed with a step of its own
  return 1;
}
