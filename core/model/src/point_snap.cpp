// Turning a click into a model point: the view coordinates of a pixel, the
// characteristic point of the entity under it, or the point of the curve
// or surface under it.
#include <cmath>

#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/gdi_layer.h"
#include "model/model_services.h"
#include "model/selection.h"
#include "model/surface_eval.h"
#include "model/views.h"
#include "base/entry_table.h"
#include "base/messages.h"

using namespace zor::model;

namespace {

constexpr int kErrNothingPicked = 301;
constexpr int kMaskCurveTypes = 90;
constexpr int kMaskSurfaceTypes = 132;

int nothing_picked() {
  zor_error_message_nowait(kErrNothingPicked);
  return 0;
}

void store(const double p[3], double* x, double* y, double* z) {
  *x = p[0], *y = p[1], *z = p[2];
}

// The surface a pick names: the surface itself, or the picked face of a shell.
SurfaceData* picked_surface(const PickResult& r) {
  if (const ShellData* sh = ShellOf(r.entity)) {
    if (r.face < 0 || r.face >= sh->count) return nullptr;
    return SurfaceOf(sh->members[r.face]);
  }
  return SurfaceOf(r.entity);
}

// Nearest multiple of step to value; a remainder of exactly one half rounds
// down. A family drawn with one line has no step: the value stays.
double nearest_line(double value, double range, int lines) {
  if (lines <= 1 || range <= 0) return value;
  const double step = range / (lines - 1);
  return std::ceil(value / step - 0.5) * step;
}

// Index round(t (n - 1)); one half rounds up.
int vertex_index(double t, int n) {
  if (n < 1) return 0;
  const int i = static_cast<int>(std::floor(t * (n - 1) + 0.5));
  return i < 0 ? 0 : (i > n - 1 ? n - 1 : i);
}

bool surface_point(const PickResult& r, double p[3]) {
  const SurfaceData* s = picked_surface(r);
  if (!s) return false;
  if (s->trim_count > 0) {
    // The nearest corner or crossing of the trimming loops; the shaded
    // display's loop search offers it, else the picked point stands.
    using LoopSnap = int(const SurfaceData*, const double*, double*);
    auto snap = zor::shell::entry<LoopSnap>("SnapToLoopPoint");
    if (!snap || !snap(s, r.point, p)) p[0] = r.point[0], p[1] = r.point[1], p[2] = r.point[2];
    return true;
  }
  const double u = nearest_line(r.u, s->u_range, s->uline_count);
  const double v = nearest_line(r.v, s->v_range, s->vline_count);
  GeomQuery(s, u, v, p, nullptr, nullptr, nullptr, nullptr, nullptr);
  return true;
}

bool characteristic_point(const PickResult& r, double p[3]) {
  Obj3D* e = r.entity;
  switch (e->type & kTypeBits) {
    case kTypePoint: {
      const PointNode* n = PointOf(e);
      p[0] = n->point.x, p[1] = n->point.y, p[2] = n->point.z;
      return true;
    }
    case kTypeSpline:
    case kTypeLine: Obj3D_EvalPoint(e, r.u <= 0.5 ? 0.0 : 1.0, p, nullptr, nullptr); return true;
    case kTypePolyline: {
      const CurveRecord* c = CurveOf(e);
      if (!c || c->count < 1) return false;
      const Point3d& q = c->points[vertex_index(r.u, c->count)];
      p[0] = q.x, p[1] = q.y, p[2] = q.z;
      return true;
    }
    case kTypeChain: {
      const PointChain* ch = ChainOf(e);
      if (!ch || ch->count < 1) return false;
      const int number = vertex_index(r.u, ch->count) + 1;
      for (const PointNode* n = ch->head; n; n = n->next)
        if (n->number == number) {
          p[0] = n->point.x, p[1] = n->point.y, p[2] = n->point.z;
          return true;
        }
      return false;
    }
    case kTypeSurface:
    case kTypeShell: return surface_point(r, p);
    default: return false;
  }
}

}  // namespace

extern "C" {

void ScreenToModel(double* x, double* y) { gks_device_to_world(x, y); }

int SnapToEntityPoint(double* x, double* y, double* z) {
  PickResult r;
  if (!PickEntityAt(*x, *y, kMaskDrawable, 65535, &r)) return nothing_picked();
  double p[3] = {0, 0, 0};
  if (!characteristic_point(r, p)) return nothing_picked();
  store(p, x, y, z);
  return 1;
}

int SnapToCurveOrSurface(double* x, double* y, double* z) {
  PickResult r;
  double p[3] = {0, 0, 0};
  if (PickEntityAt(*x, *y, kMaskCurveTypes, 65535, &r)) {
    Obj3D_EvalPoint(r.entity, r.u, p, nullptr, nullptr);
  } else if (PickEntityAt(*x, *y, kMaskSurfaceTypes, 65535, &r)) {
    const SurfaceData* s = picked_surface(r);
    if (!s) return nothing_picked();
    if (s->trim_count > 0 && (r.u < 0 || r.v < 0))
      p[0] = r.point[0], p[1] = r.point[1], p[2] = r.point[2];
    else
      GeomQuery(s, r.u, r.v, p, nullptr, nullptr, nullptr, nullptr, nullptr);
  } else {
    return nothing_picked();
  }
  store(p, x, y, z);
  return 1;
}

void ViewPointToModel(double* x, double* y, double* z, int useDepth) {
  const double d = useDepth == 1 ? GetWorkDepth() : 0.0;
  const double a = *x, b = *y;
  switch (GetCurrentView()) {
    case 1: *x = a, *y = d, *z = b; break;
    case 2: *x = d, *y = a, *z = b; break;
    default: *x = a, *y = b, *z = d; break;
  }
}

}  // extern "C"
