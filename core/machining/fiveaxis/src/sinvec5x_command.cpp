// Case 9 of the 5-axis menu: a copy of an object placed at a point of a
// surface, offset along the normal, tilted about X and Y until the user
// accepts; the tilted tool axis stays as a line in the model.
#include <memory>

#include "base/entry_table.h"
#include "base/messages.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/picks5x.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/point_projection.h"
#include "model/surface_normal.h"
#include "model/transform_list.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "modelling/modelling_input.h"

namespace zor::fiveaxis {
namespace {

constexpr int kPromptSurface = 8, kPromptPoint = 216;
constexpr double kReferenceLength = 50;

struct Erased {
  void operator()(Obj3D* e) const {
    model::erase_entity(e);
    Obj3D_Delete(e);
  }
};
using Shown = std::unique_ptr<Obj3D, Erased>;

Shown shown_line(const Point3d& a, const Point3d& b) {
  const double p[3] = {a.x, a.y, a.z}, q[3] = {b.x, b.y, b.z};
  Obj3D* e = Obj3D_CreateLine(p, q);
  if (e) model::display_entity(e);
  return Shown(e);
}

// Turns an entity about the lines through c parallel to X (a degrees) and
// then to Y (b degrees).
void tilt(Obj3D* e, const Point3d& c, double a, double b) {
  RotateEntity(e, c.x, c.y, c.z, 1, 0, 0, a);
  RotateEntity(e, c.x, c.y, c.z, 0, 1, 0, b);
}

}  // namespace
}  // namespace zor::fiveaxis

using namespace zor::fiveaxis;

extern "C" int Mill5xSinvec() {
  namespace w = sinvec_words;
  namespace ew = esinvec_words;
  using zor::model::operator+;
  using zor::model::operator*;
  const Mill5xDialogParams d = run_dialog_5x(Dialog5x::Sinvec);
  if (d.answer() == 0) return 0;
  const double offset = d.get_double(w::kOffset), length = d.get_double(w::kLength);
  PickedSurface5x surface, object;
  if (pick_surface_5x(kPromptSurface, surface) != Pick5x::Picked) return 0;
  const int side = confirm_surface_side(surface.data, surface.u, surface.v);
  if (side == 0) return 0;
  if (pick_surface_5x(kPromptSurface, object) != Pick5x::Picked) return 0;
  double at[3];
  if (zor::modelling::request_point(kPromptPoint, at) != 1) return 0;
  double u = surface.u, v = surface.v, S[3], n[3];
  if (ProjectPointToSurface(surface.data, at, &u, &v, kStartNearest) != kProjFound) return zor_error_message(701), 0;
  SurfaceNormalEval(surface.data, u, v, S, n);
  Point3d N{n[0], n[1], n[2]};
  if (vec3_normalize(&N) <= 0) return zor_error_message(701), 0;
  const Point3d Q{S[0], S[1], S[2]}, P = Q + (side * offset) * N;
  const Shown along_x = shown_line(P, P + Point3d{kReferenceLength, 0, 0});
  const Shown along_y = shown_line(P, P + Point3d{0, kReferenceLength, 0});
  double a = 0, b = 0;
  Undo_NewStep();
  for (;;) {
    Shown copy(Obj3D_Copy(object.entity));
    if (!copy) break;
    // The axis stays off the undo step until it is accepted, so that a
    // preview taken back leaves nothing there.
    Shown axis = shown_line(Q, Q + Point3d{0, 0, length});
    MoveEntity(copy.get(), P.x, P.y, P.z);
    tilt(copy.get(), P, a, b);
    if (axis) tilt(axis.get(), Q, a, b);
    zor::model::update_extent(copy.get());
    zor::model::display_entity(copy.get());
    if (axis) zor::model::display_entity(axis.get());
    zor::model::redraw_view();
    const Mill5xDialogParams e = run_dialog_5x(Dialog5x::ESinvec);
    if (e.answer() == kAnswerApply) {
      a = e.get_double(ew::kAngleX), b = e.get_double(ew::kAngleY);
      continue;
    }
    if (e.answer() != 0 && axis) Undo_CommitEntity(axis.release(), 0);
    break;
  }
  Undo_DropEmptyStep();
  zor::model::redraw_view();
  return 0;
}

namespace {
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("Mill5xSinvec", reinterpret_cast<void*>(&Mill5xSinvec)), true);
}  // namespace
