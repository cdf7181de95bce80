// The list of work planes.
#include "model/work_planes.h"

#include <cmath>
#include <cstring>

#include "model/entity_data.h"
#include "model/model_services.h"
#include "model_context.h"

using namespace zor::model;

namespace {

// So small that from coordinates of 2 upwards only equal values pass, as neighbouring doubles lie
// further apart than this.
constexpr double kSmallestTolerance = 2.220446049250313e-16;

// Returned by reference, so that assigning to head() changes the list in the model context.
WorkPlaneNode*& head() { return model_context().work_planes.head; }

bool near(const double a[3], const double b[3]) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz) < kSmallestTolerance;
}

// The newest plane of that name wins, since AddWorkPlane puts each one at the front.
Obj3D* find_by_name(const char* name) {
  if (!name) return nullptr;
  for (WorkPlaneNode* n = head(); n; n = n->next)
    if (const PlaneData* p = PlaneOf(n->plane); p && std::strcmp(p->name, name) == 0) return n->plane;
  return nullptr;
}

}  // namespace

namespace zor::model {
// Frees the list nodes only; the plane entities are left alone.
void reset_work_planes() {
  DisplayLock lock;
  while (WorkPlaneNode* n = head()) {
    head() = n->next;
    model_free(n);
  }
}
}  // namespace zor::model

extern "C" {

int AddWorkPlane(Obj3D* plane) {
  auto* n = static_cast<WorkPlaneNode*>(model_malloc(sizeof(WorkPlaneNode)));
  // On failure the list is unchanged. Duplicates are not looked for.
  if (!n) return 0;
  DisplayLock lock;
  n->plane = plane;
  n->next = head();
  head() = n;
  return 1;
}

void RemoveWorkPlane(Obj3D* plane) {
  DisplayLock lock;
  // Walks the links rather than the nodes, so the first node needs no special case. Only the
  // newest entry for the plane goes, and an unknown plane changes nothing.
  for (WorkPlaneNode** link = &head(); *link; link = &(*link)->next)
    if ((*link)->plane == plane) {
      WorkPlaneNode* n = *link;
      *link = n->next;
      model_free(n);
      return;
    }
}

WorkPlaneNode* WorkPlaneList() { return head(); }

int WorkPlaneCount() {
  int count = 0;
  for (WorkPlaneNode* n = head(); n; n = n->next) ++count;
  return count;
}

Obj3D* FindWorkPlane(const char* name, const double origin[3], const double x_axis[3], const double y_axis[3]) {
  if (!name) return nullptr;
  for (WorkPlaneNode* n = head(); n; n = n->next) {
    const PlaneData* p = PlaneOf(n->plane);
    // A plane with the right name but another position is passed over and the search goes on,
    // because names may repeat.
    if (p && std::strcmp(p->name, name) == 0 && near(p->origin, origin) && near(p->x_axis, x_axis) &&
        near(p->y_axis, y_axis))
      return n->plane;
  }
  return nullptr;
}

int PlaneNameExists(const char* name) { return find_by_name(name) ? 1 : 0; }

Obj3D* GetCurrentPlane() { return find_by_name("XY"); }

}  // extern "C"
