/*
 * Puts the model's global state back to a known start and builds small entities with predictable
 * contents for tests to work on. The fixture class runs the reset both before and after each test,
 * so nothing built in one test should be kept for the next. Surfaces are assembled from numbered
 * curve records and malloc'd arrays, and a matching accessor reaches into the part that belongs to
 * the surface's kind. Twins tie an entity to a fake 2D object made in its plane's detail.
 */
#include "model_fixture.h"

#include "platform/fault_injection.h"

#include <vector>

#include "model/level_dialog.h"
#include "platform/registry.h"
#include "platform/ui_driver.h"

namespace zor::model::test {

void reset_model() {
  // Comes first so that a simulated allocation failure left on by a test can't hit the resets
  // below.
  plat::fault::stop(plat::fault::Point::allocation);
  Undo_Free();
  ClearPendingList();
  ClearModel();
  IdPool_Reset();
  ResetAttributeCategories();
  reset_services_store();
  plat::registry::use_file({});  // an empty registry kept in memory
  set_lib2d_entries(Lib2DEntries{});
  set_person_entries(PersonEntries{});
  plat::ui::reset();
  LevelDialog::reset_remembered();
  InitLevel();
  // Follows the resets so the flag ends at 0 whatever they did to it; errors are cleared last for
  // the same reason.
  SetModelChanged(0);
  clear_errors();
}

int list_size(const EntityList& list) {
  int n = 0;
  for (Obj3D* e = list.head; e; e = e->next) ++n;
  return n;
}

Obj3D* make_polyline(std::initializer_list<Point3d> points) {
  std::vector<double> flat;
  for (const Point3d& p : points) flat.insert(flat.end(), {p.x, p.y, p.z});
  // The count is in points, not doubles: two points give six doubles and a count of 2.
  return Obj3D_PolylineFromPoints(flat.data(), static_cast<int>(points.size()));
}

}  // namespace zor::model::test

#include <cstdlib>
#include <cstring>

#include "model/spline_surface.h"

namespace zor::model::test {

CurveRecord* test_record(int n, double scale, int number) {
  CurveRecord* r = new_curve_record(n);
  for (int i = 0; i < n; ++i) r->points[i] = Point3d{double(i), i * scale, 0};
  r->number = number;
  return r;
}

namespace {
template <typename T>
T* filled(std::size_t n, T value) {
  T* a = static_cast<T*>(std::malloc(sizeof(T) * n));
  for (std::size_t i = 0; i < n; ++i) a[i] = value;
  return a;
}
}  // namespace

Obj3D* make_surface(int kind) {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kind;
  s->u_range = 2;
  s->v_range = 1;
  s->pts_per_vline = 3;
  s->pts_per_uline = 3;
  s->vline_count = 2;
  s->uline_count = 2;
  // Two v-lines and two u-lines of 3 points each: 2 * 3 + 2 * 3 = 12.
  s->display = filled<Point3d>(12, Point3d{1, 1, 1});
  s->offset = 0.5;
  s->orientation = 1;
  SurfaceKindPart& h = s->h;
  switch (kind) {
    case kSurfRuled:
      h.ruled.first = test_record(4, 1);
      h.ruled.second = test_record(4, 2);
      break;
    case kSurfRevolution:
      h.revolution.curve = test_record(4, 3);
      h.revolution.axis_dir[2] = 1;
      h.revolution.angle = 3.14;
      break;
    case kSurfSweep:
      h.sweep.mode = 2;
      // A different scale per curve keeps them distinguishable: point 1 is (1, 1, 0) on the first
      // and (1, 5, 0) on the last.
      for (int i = 0; i < 5; ++i) h.sweep.curves[i] = test_record(4, i + 1);
      break;
    case kSurfPatchGrid: {
      CurveRecord* a = test_record(4, 1, 1);
      CurveRecord* b = test_record(4, 2, 2);
      a->next = b;
      b->prev = a;
      h.grid.first_head = a;
      h.grid.first_tail = b;
      // A list of one record, so head and tail are the same pointer.
      h.grid.second_head = h.grid.second_tail = test_record(4, 3, 3);
      // With ranges 2 and 1 this is 3 * 1 + 2 * 2 = 7 boundaries, indexes 0 to 6.
      const int entries = (2 + 1) * 1 + (1 + 1) * 2;
      h.grid.boundaries = filled<BoundaryEntry>(entries, BoundaryEntry{a, 0, 1});
      // The fill pointed every entry at a; these two overrides make the boundaries refer to all
      // three records across both lists.
      h.grid.boundaries[entries - 1].curve = h.grid.second_head;
      h.grid.boundaries[1].curve = b;
      h.grid.patches = filled<PatchRecord>(2, PatchRecord{{0, 1, 2, 3}, {}});
      break;
    }
    case kSurfArcSweep:
      h.arc.spine = test_record(4, 1);
      h.arc.dir1 = test_record(4, 2);
      h.arc.dir2 = test_record(4, 3);
      h.arc.angle_count = 3;
      h.arc.angles = filled<double>(4, 0.25);
      h.arc.radius = 5;
      break;
    case kSurfBezierGrid:
      h.bezier.n = 4;
      h.bezier.m = 4;
      h.bezier.points = filled<Point3d>(16, Point3d{2, 2, 2});
      break;
    case kSurfSpline: {
      const double knots[] = {0, 0, 1, 1};
      // Four points of three coordinates, the last being (9, 10, 11); its weight of 2 differs from
      // the others, which makes the surface truly rational.
      double points[12], weights[4] = {1, 1, 1, 2};
      for (int i = 0; i < 12; ++i) points[i] = i;
      h.spline.surface = make_spline_surface(points, weights, knots, 1, 2, knots, 1, 2);
      h.spline.u_interval[1] = 1;
      h.spline.v_interval[1] = 1;
      break;
    }
  }
  return e;
}

// Kinds without a case, the spline among them, give the display points instead.
Point3d* kind_part_point(Obj3D* surface) {
  SurfaceData* s = SurfaceOf(surface);
  switch (s->kind) {
    case kSurfRuled: return s->h.ruled.second->points;
    case kSurfRevolution: return s->h.revolution.curve->points;
    case kSurfSweep: return s->h.sweep.curves[4]->points;
    case kSurfPatchGrid: return s->h.grid.second_head->points;
    case kSurfArcSweep: return s->h.arc.dir2->points;
    case kSurfBezierGrid: return s->h.bezier.points;
    default: return s->display;
  }
}

}  // namespace zor::model::test

#include "fake_lib2d.h"
#include "platform/fault_injection.h"

namespace zor::model::test {

FakeObject2D* FakeLib2D::make_twin(Obj3D* entity, Obj3D* plane, int kind) {
  // The cast is unchecked, so the plane's detail must be a FakeDetail.
  FakeObject2D* o = new_object(static_cast<FakeDetail*>(PlaneOf(plane)->detail), kind);
  entity->type |= kTypeHasTwin;
  entity->twin_plane = plane;
  entity->twin = o;
  return o;
}

}  // namespace zor::model::test
