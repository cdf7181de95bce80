#include "model_fixture.h"

#include <vector>

namespace zor::model::test {

void reset_model() {
  fail_allocations_after(-1);
  Undo_Clear();
  ClearPendingList();
  ClearModel();
  IdPool_Reset();
  ResetAttributeCategories();
  reset_services_store();
  set_lib2d_entries(Lib2DEntries{});
  InitLevel();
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
  return Obj3D_PolylineFromPoints(flat.data(), static_cast<int>(points.size()));
}

}  // namespace zor::model::test
