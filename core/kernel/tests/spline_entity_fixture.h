#pragma once
// Spline and polyline entities of the model for the fitting tests.
#include <vector>

#include "../../model/tests/model_fixture.h"
#include "kernel/vector3.h"

namespace kernel_test {

// A spline entity (type 2) on the pending list with the given control points.
inline Obj3D* make_spline(const std::vector<Vector3>& pts) {
  std::vector<double> flat;
  for (const Vector3& p : pts) flat.insert(flat.end(), {p.x(), p.y(), p.z()});
  Obj3D* e = Obj3D_PolylineFromPoints(flat.data(), static_cast<int>(pts.size()));
  Obj3D_SetType(e, kTypeSpline);
  return e;
}

inline std::vector<Vector3> entity_points(Obj3D* e) {
  std::vector<Vector3> out;
  const CurveRecord* rec = CurveOf(e);
  for (int i = 0; rec && i < rec->count; ++i) out.emplace_back(rec->points[i].x, rec->points[i].y, rec->points[i].z);
  return out;
}

}  // namespace kernel_test
