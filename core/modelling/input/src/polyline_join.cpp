// Polylines joined end to end.
#include "modelling/polyline_join.h"

#include <vector>

#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/vec3.h"

namespace zor::modelling {

// Runs a towards its matched end and b away from its own, skipping b's matched point. With a = 1 2
// 3, b = 5 4 3 and both last ends matched, the result is 1 2 3 4 5.
Obj3D* join_polylines(Obj3D* a, bool a_last, Obj3D* b, bool b_last) {
  const CurveRecord* ca = CurveOf(a);
  const CurveRecord* cb = CurveOf(b);
  std::vector<double> pts;
  auto put = [&](const Point3d& p) { pts.insert(pts.end(), {p.x, p.y, p.z}); };
  for (int i = 0; i < ca->count; ++i) put(ca->points[a_last ? i : ca->count - 1 - i]);
  for (int i = 1; i < cb->count; ++i) put(cb->points[b_last ? cb->count - 1 - i : i]);
  Obj3D* joined = Obj3D_PolylineFromPoints(pts.data(), int(pts.size() / 3));
  if (!joined) return nullptr;
  Obj3D_Delete(a);
  Obj3D_Delete(b);
  return joined;
}

Obj3D* join_polylines_within(Obj3D* a, Obj3D* b, double tolerance) {
  const CurveRecord* ca = CurveOf(a);
  const CurveRecord* cb = CurveOf(b);
  if (!ca || !cb || (a->type & kTypeSpline) || (b->type & kTypeSpline) || ca->count < 2 || cb->count < 2)
    return nullptr;
  double best = tolerance * tolerance;
  int pick = -1;
  // Bit 0 of the pair selects a's last end, bit 1 b's last end; pick is decoded the same way
  // below.
  for (int pair = 0; pair < 4; ++pair) {
    const bool a_last = pair & 1, b_last = pair & 2;
    const Point3d pa = ca->points[a_last ? ca->count - 1 : 0], pb = cb->points[b_last ? cb->count - 1 : 0];
    const Point3d d = vec3_sub(pa, pb);
    // Since best starts at the squared tolerance, ends exactly that far apart still join; on a tie
    // the later pair wins.
    if (const double d2 = vec3_dot(d, d); d2 <= best) best = d2, pick = pair;
  }
  if (pick < 0) return nullptr;
  return join_polylines(a, pick & 1, b, pick & 2);
}

}  // namespace zor::modelling
