// The pair of polylines of one piece of a pass: the tip positions and,
// beside each, the surface normal at its contact (or the contact itself).
#include <cmath>

#include "mesh/cutter_profile.h"
#include "mesh/plan_geometry.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "pass_run.h"

namespace zor::mesh {

namespace {

// The surface normal at the contact: from the contact towards the axis
// and upwards, as the profile's normal at that offset gives it.
MeshPoint NormalAtContact(const Item32& position, const MeshPoint& contact) {
  int flag = 0;
  const MeshPoint n = CutterProfileAtRadius(contact.x - position.x, contact.y - position.y, &flag);
  return flag ? MeshPoint{-n.x, -n.y, n.z} : MeshPoint{0.0, 0.0, 1.0};
}

}  // namespace

int PassNormalPoints(const Item32* results, const MeshPoint* contacts, int n, MeshPoint* pos, MeshPoint* second) {
  const double acc = MeshMachining().Accuracy;
  int k = 0;
  for (int i = 0; i < n; ++i) {
    const MeshPoint p{results[i].x, results[i].y, results[i].z};
    const MeshPoint normal = NormalAtContact(results[i], contacts[i]);
    if (k > 0) {
      const MeshPoint& prev = pos[k - 1];
      if (std::hypot(p.x - prev.x, p.y - prev.y) < 0.1 * acc && std::fabs(p.z - prev.z) > acc) {
        const bool descent = prev.z > p.z;
        pos[k] = descent ? p : prev;
        second[k] = descent ? second[k - 1] : normal;
        ++k;
      }
    }
    pos[k] = p;
    second[k] = normal;
    ++k;
  }
  return k;
}

int PiecePoints(const Item32* results, const MeshPoint* contacts, int n, int outputMode, MeshPoint* pos,
                MeshPoint* second) {
  if (outputMode != 3) return PassNormalPoints(results, contacts, n, pos, second);
  for (int k = 0; k < n; ++k) {
    pos[k] = MeshPoint{results[k].x, results[k].y, results[k].z};
    second[k] = contacts[k];
  }
  return n;
}

int EmitPassPolylines(const Item32* results, const MeshPoint* contacts, int n, Obj3D** positions,
                      Obj3D** normals) {
  *positions = *normals = nullptr;
  if (n < 1) return -1;
  PointArray pos, second;
  if (PointArrayResize(pos, 2 * n + 1) != 0 || PointArrayResize(second, 2 * n) != 0) return -1;
  const int k = PiecePoints(results, contacts, n, MeshMachining().PassOutputMode, pos.data, second.data);
  // Behind the last point: the pass parameters of the piece's ends.
  pos[k] = MeshPoint{results[0].t, results[n - 1].t, 0.0};
  {
    model::DisplayLock lock;
    *positions = Obj3D_PolylineFromPoints(reinterpret_cast<const double*>(pos.data), k + 1);
    if (CurveRecord* curve = CurveOf(*positions)) {
      curve->count = k;
      Obj3D_UpdateExtent(*positions);
    }
    *normals = Obj3D_PolylineFromPoints(reinterpret_cast<const double*>(second.data), k);
  }
  if (*positions && *normals && CurveOf(*positions)) return 0;
  Obj3D_Delete(*positions);
  Obj3D_Delete(*normals);
  *positions = *normals = nullptr;
  return -1;
}

MeshPoint ContactNormal(double x, double y, const MeshPoint& contact) {
  const double d = std::hypot(contact.x - x, contact.y - y);
  if (d < kTinyLength) return MeshPoint{0.0, 0.0, 1.0};
  // Beyond the profile's last node nothing is written: no usable normal.
  double c = -1.0;
  ProfileNormalSineAtRadius(d, &c);
  if (c < 0.0) return MeshPoint{0.0, 0.0, -1.0};
  // The direction ((x - cx) / d, (y - cy) / d, sqrt(1 - c^2) / c) scaled by
  // c, which keeps it defined where the profile's normal is vertical.
  MeshPoint n{c * (x - contact.x) / d, c * (y - contact.y) / d, std::sqrt(std::fmax(1.0 - c * c, 0.0))};
  Vec3NormalizeInPlace(n);
  return n;
}

}  // namespace zor::mesh
