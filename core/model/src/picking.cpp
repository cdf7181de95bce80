#include "model/picking.h"

#include <algorithm>
#include <cmath>

#include "model/entity_data.h"
#include "model/model_services.h"
#include "model/screen_image.h"

using namespace zor::model;

namespace {

constexpr int kTwinFlag = 0x40000;

Obj3D* entity_of_image(int id) {
  if (Obj3D* e = EntityList_FindById(model_list().head, id)) return e;
  return EntityList_FindById(pending_list().head, id);
}

bool accepted(const Obj3D* e, int typeMask, int colourMask) {
  if (!(e->type & typeMask & 0xFFFF)) return false;
  if ((typeMask & kTwinFlag) && !(e->type & kTwinFlag)) return false;
  if (!(colourMask & (1 << (((e->colour % 32) + 32) % 32)))) return false;
  return (e->state & kStatePickable) != 0;
}

// The image gives the parameter along the whole drawn curve; the span that
// holds it is searched on the screen for the point nearest to the cursor.
double refine_spline_parameter(Obj3D* e, double t, int x, int y) {
  const CurveRecord* c = CurveOf(e);
  if (!c || c->count < 4) return 0;
  const int n = (c->count - 1) / 3;
  if (n < 1) return 0;
  const int j = std::clamp(static_cast<int>(std::floor(n * t)), 0, n - 1);
  const double s = gks_pick_bezier_span(c->points + 3 * j, x, y);
  return s >= 0 ? (j + s) / n : t;
}

// u and v of the point picked on a drawn iso-line of an untrimmed surface;
// curve numbers 1.. name the first family, 0 and below the second.
void surface_params(const SurfaceData* s, int curve, double t, PickResult* r) {
  if (s->trim_count > 0) {
    r->u = r->v = -1;
    return;
  }
  const int nu_lines = s->vline_count, nv_lines = s->uline_count;
  if (curve >= 1) {
    r->u = t * s->u_range;
    r->v = nu_lines > 1 ? (curve - 1) * s->v_range / (nu_lines - 1) : 0;
  } else {
    r->v = t * s->v_range;
    r->u = nv_lines > 1 ? (-1 - curve) * s->u_range / (nv_lines - 1) : 0;
  }
}

}  // namespace

extern "C" {

Obj3D* FindNearestEntity(double x, double y, int typeMask, int colourMask, int* curveNumber, int* faceNumber,
                         double* t) {
  DisplayLock lock;
  const int px = static_cast<int>(std::lround(x)), py = static_cast<int>(std::lround(y));
  Obj3D* best = nullptr;
  int best_d2 = 0, best_curve = 0, best_face = 0;
  double best_t = 0;
  int cursor = 0, curve = 0, face = 0, d2 = 0;
  double param = 0;
  // Images come in ascending id, so keeping the earlier one on a tie keeps
  // the lower id.
  while (gks_pick_image(&cursor, &curve, &face, px, py, &param, &d2)) {
    Obj3D* e = entity_of_image(cursor);
    if (!e || !accepted(e, typeMask, colourMask)) continue;
    if (!best || d2 < best_d2) {
      best = e;
      best_d2 = d2;
      best_curve = curve;
      best_face = face;
      best_t = param;
    }
  }
  if (best && (best->type & 0xFFFF) == kTypeSpline) best_t = refine_spline_parameter(best, best_t, px, py);
  if (curveNumber) *curveNumber = best ? best_curve : 0;
  if (faceNumber) *faceNumber = best ? best_face : 0;
  if (t) *t = best ? best_t : 0;
  return best;
}

int PickEntityAt(double x, double y, int typeMask, int colourMask, PickResult* result) {
  if (!result) return 0;
  *result = PickResult{};
  int curve = 0, face = 0;
  double t = 0;
  Obj3D* found = nullptr;
  if (typeMask & kTypePoint) found = FindNearestEntity(x, y, kTypePoint, colourMask, &curve, &face, &t);
  if (!found && (typeMask & 0xFFFF & ~kTypePoint))
    found = FindNearestEntity(x, y, typeMask & ~kTypePoint, colourMask, &curve, &face, &t);
  Obj3D* surface = nullptr;
  if (found && (found->type & kTypeSurface)) surface = found;
  if (!found && (typeMask & kTypeSurface) && !(typeMask & kTypeShell)) {
    Obj3D* shell = FindNearestEntity(x, y, kTypeShell, colourMask, &curve, &face, &t);
    const ShellData* sd = ShellOf(shell);
    if (!sd || face < 0 || face >= sd->count || !sd->members[face]) return 0;
    found = shell;
    surface = sd->members[face];
    result->face = face;
  }
  if (!found) return 0;
  result->entity = found;
  if (surface) {
    if (const SurfaceData* s = SurfaceOf(surface)) surface_params(s, curve, t, result);
  } else {
    result->u = t;
  }
  return 1;
}

}  // extern "C"
