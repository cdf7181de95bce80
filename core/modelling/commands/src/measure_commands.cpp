// The measuring panel's operations.
#include "modelling/measure_commands.h"

#include "base/entry_table.h"
#include "model/curve_eval.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/vec3.h"
#include "modelling/modelling_input.h"
#include "modelling/nearest_point.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

constexpr const char* kTableLibrary = "zormeasure";
constexpr int kPromptPoint = 144;
constexpr int kPromptLine = 2;
constexpr int kPromptEntity = 9;
constexpr int kTablePoint = 450;
constexpr int kTableExtent = 451;
constexpr int kTablePointToEntity = 452;
constexpr int kTableAngles = 453;
constexpr int kTableTwoPoints = 467;
constexpr double kDegreesPerRadian = 57.29577951308232;

template <typename... V>
int show_table(int message, V... values) {
  // The table display belongs to the shell, which registers it.
  auto show = zor::shell::entry<int(const char*, int, ...)>("zor_show_table_from");
  if (!show) {
    unanswered("zor_show_table_from");
    return 0;
  }
  // The values pass through a C variable argument list, which carries no types, so each is cast to
  // double first. Their order must match the table's fields.
  return show(kTableLibrary, message, static_cast<double>(values)...);
}

// Markers of the measured points, deleted when the table has closed.
class Markers {
 public:
  void add(const Point3d& p) {
    // A marker that could not be made is not recorded. The array holds two, so no command may add
    // more than two.
    if (Obj3D* m = create_marker_point(&p.x)) shown_[count_++] = m;
  }
  ~Markers() {
    for (int i = 0; i < count_; ++i) {
      erase_entity(shown_[i]);
      Obj3D_Delete(shown_[i]);
    }
  }

 private:
  Obj3D* shown_[2] = {};
  int count_ = 0;
};

// The vector runs from the line's start to its end, so the order of its ends affects the angle.
bool line_direction(Point3d* d) {
  PickResult pick;
  if (pick_entity(kPromptLine, kTypeLine, &pick) != kStatusPoint || !pick.entity) return false;
  Point3d a, b;
  Obj3D_EvalPoint(pick.entity, 0, &a.x, nullptr, nullptr);
  Obj3D_EvalPoint(pick.entity, 1, &b.x, nullptr, nullptr);
  *d = b - a;
  return true;
}

double degrees(Point3d a, Point3d b) { return vec3_angle(a, b) * kDegreesPerRadian; }

}  // namespace

extern "C" {

int MeasurePoint() {
  Point3d p;
  if (request_point(kPromptPoint, &p.x) != kStatusPoint) return 0;
  Markers markers;
  markers.add(p);
  return show_table(kTablePoint, p.x, p.y, p.z);
}

int MeasureTwoPoints() {
  Point3d a, b;
  // Declared before the first request, so cancelling the second point still removes the first
  // marker.
  Markers markers;
  if (request_point(kPromptPoint, &a.x) != kStatusPoint) return 0;
  markers.add(a);
  if (request_point(kPromptPoint, &b.x) != kStatusPoint) return 0;
  markers.add(b);
  const Point3d d = b - a;
  // For a = (0, 0, 0) and b = (3, 4, 0) the table gets 5, then the offset 3, 4, 0, then both
  // points.
  return show_table(kTableTwoPoints, len(d), d.x, d.y, d.z, a.x, a.y, a.z, b.x, b.y, b.z);
}

int MeasurePointToEntity() {
  Point3d p, f;
  Markers markers;
  if (request_point(kPromptPoint, &p.x) != kStatusPoint) return 0;
  markers.add(p);
  PickResult pick;
  if (pick_with_dialog(kPromptEntity, &pick) != kStatusPoint || !pick.entity) return 0;
  double t = 0, t2 = 0;
  // f receives the nearest point; the parameters t and t2 are required by the call but not shown.
  if (!NearestPointOnEntity(&p.x, pick.entity, &f.x, &t, &t2)) return 0;
  markers.add(f);
  // The offset leads from the given point to the entity.
  const Point3d d = f - p;
  return show_table(kTablePointToEntity, len(d), d.x, d.y, d.z, p.x, p.y, p.z, f.x, f.y, f.z);
}

int MeasureLineAngles() {
  Point3d a, b;
  if (!line_direction(&a) || !line_direction(&b)) return 0;
  // Projecting onto a plane means zeroing the coordinate normal to it. Directions (1, 0, 1) and
  // (0, 1, 1) give 60 degrees in space, 90 in XY and 45 in both XZ and YZ.
  const Point3d axy{a.x, a.y, 0}, bxy{b.x, b.y, 0}, axz{a.x, 0, a.z}, bxz{b.x, 0, b.z}, ayz{0, a.y, a.z},
      byz{0, b.y, b.z};
  return show_table(kTableAngles, degrees(a, b), degrees(axy, bxy), degrees(axz, bxz), degrees(ayz, byz));
}

int MeasureModelExtent() {
  // Pending entities count as well, so the model is empty here when both lists are.
  if (!model_list().head && !pending_list().head) return 0;
  double lo[3], hi[3];
  ComputeSceneExtents(lo, hi, 0);
  // The size is the upper minus the lower corner: from -10 to 30 it is 40.
  show_table(kTableExtent, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
  // The table's answer is dropped, since the panel repeats while it gets 1 and the extent takes no
  // input to ask for again.
  return 0;
}

}  // extern "C"
