// 3D twins of the 2D library's objects: ordinary entities that carry the
// 2D object's shape placed on its work plane, its colour and its level, and
// remember the plane and the object they stand for.
#include "model/entity_data.h"
#include "model/levels.h"
#include "model/model_services.h"
#include "model/views.h"
#include "model/work_planes.h"

using namespace zor::model;

namespace {

constexpr int kPropertyLevel = 0;
constexpr int kPropertyColour = 1;
constexpr int kPropertyVisible = 2;

// Plane, object, the object's colour and level (they replace the
// category's and the working level) and the twin flag; under the display lock.
void make_twin(Obj3D* e, void* object, Obj3D* plane) {
  DisplayLock lock;
  e->twin_plane = plane;
  e->twin = object;
  if (auto get = lib2d().get_property) {
    e->colour = get(object, kPropertyColour);
    e->level = get(object, kPropertyLevel);
  }
  e->type |= kTypeHasTwin;
}

Obj3D* curve_twin(const double* points, int n, uint32_t type, void* object, Obj3D* plane) {
  Obj3D* e = Obj3D_PolylineFromPoints(points, n);
  if (!e) return nullptr;
  {
    DisplayLock lock;
    if (type != kTypePolyline) Obj3D_SetType(e, type);
  }
  make_twin(e, object, plane);
  Obj3D_Commit(e);
  return e;
}

}  // namespace

extern "C" {

Obj3D* ConvertPoint2D(double x, double y, double z, void* object, Obj3D* plane) {
  Obj3D* e = Obj3D_CreatePointCommitted(x, y, z);
  if (e) make_twin(e, object, plane);
  return e;
}

Obj3D* ConvertLine2D(const double p1[3], const double p2[3], void* object, Obj3D* plane) {
  const double points[6] = {p1[0], p1[1], p1[2], p2[0], p2[1], p2[2]};
  return curve_twin(points, 2, kTypeLine, object, plane);
}

Obj3D* ConvertPolygon2D(const double* points, int n, void* object, Obj3D* plane) {
  return curve_twin(points, n, kTypePolyline, object, plane);
}

Obj3D* ConvertSpline2D(const double* points, int n, void* object, Obj3D* plane) {
  return curve_twin(points, n, kTypeSpline, object, plane);
}

void DisplayPlaneEntities(Obj3D* plane) {
  auto visible = lib2d().get_property;
  for (Obj3D* e = model_list().head; e; e = e->next) {
    if (!(e->type & kTypeHasTwin) || e->twin_plane != plane) continue;
    if (visible && visible(e->twin, kPropertyVisible)) Obj3D_SetFlags(e, kStateVisible);
    if (Obj3D_IsShown(e)) zor_display_entity(e);
  }
}

}  // extern "C"
