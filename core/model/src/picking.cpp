#include "model/picking.h"

#include <algorithm>
#include <cmath>

#include "model/entity_data.h"
#include "model/model_services.h"
#include "model/screen_image.h"
#include "base/entry_table.h"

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

// The point at t along the trimmed display polyline `curve` (1-based).
bool trimmed_line_point(const SurfaceData* s, int curve, double t, double p[3]) {
  if (curve < 1 || curve > s->trim_count || !s->trim_starts || !s->display) return false;
  const int first = s->trim_starts[curve - 1], last = s->trim_starts[curve] - 1;
  const int m = last - first;
  if (m < 0) return false;
  if (m == 0) {
    p[0] = s->display[first].x, p[1] = s->display[first].y, p[2] = s->display[first].z;
    return true;
  }
  const double at = std::clamp(t, 0.0, 1.0) * m;
  const int j = std::min(static_cast<int>(std::floor(at)), m - 1);
  const double f = at - j;
  const Point3d& a = s->display[first + j];
  const Point3d& b = s->display[first + j + 1];
  p[0] = a.x + f * (b.x - a.x), p[1] = a.y + f * (b.y - a.y), p[2] = a.z + f * (b.z - a.z);
  return true;
}

// u and v of the point picked on a drawn iso-line; for a trimmed surface
// the picked point projected onto the surface.
void surface_params(const SurfaceData* s, int curve, double t, PickResult* r) {
  if (s->trim_count > 0) {
    r->u = r->v = -1;
    if (!trimmed_line_point(s, curve, t, r->point)) return;
    using Project = int(const SurfaceData*, double, double, double, double*, double*, int);
    if (auto project = zor::shell::entry<Project>("ProjectPointOnSurface")) {
      double u = 0.5 * s->u_range, v = 0.5 * s->v_range;
      project(s, r->point[0], r->point[1], r->point[2], &u, &v, 1);
      r->u = u, r->v = v;
    }
    return;
  }
  // A family drawn with a single line has no spacing to divide by: the
  // pick lies on that line, at parameter 0 of the other direction.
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
  if (best && (best->type & 0xFFFF) == kTypeSpline) best_t = RefineCurveParam(CurveOf(best), best_t, px, py);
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
  if (surface)
    SurfaceParamFromImage(surface, curve, t, result);
  else
    result->u = t;
  return 1;
}

int PickEntityAtAnyColour(double x, double y, int typeMask, PickResult* result) {
  return PickEntityAt(x, y, typeMask, 65535, result);
}

void SurfaceParamFromImage(Obj3D* surface, int curveNumber, double t, PickResult* result) {
  const SurfaceData* s = SurfaceOf(surface);
  if (s && result) surface_params(s, curveNumber, t, result);
}

// The image gives the parameter along the whole drawn curve; the span that
// holds it is searched on the screen for the point nearest to the cursor.
double RefineCurveParam(const CurveRecord* c, double t, double x, double y) {
  if (!c || c->count < 4) return 0;
  const int n = (c->count - 1) / 3;
  if (n < 1) return 0;
  const int j = std::clamp(static_cast<int>(std::floor(n * t)), 0, n - 1);
  const double s = gks_pick_bezier_span(c->points + 3 * j, static_cast<int>(std::lround(x)),
                                         static_cast<int>(std::lround(y)));
  return s >= 0 ? (j + s) / n : t;
}

}  // extern "C"
