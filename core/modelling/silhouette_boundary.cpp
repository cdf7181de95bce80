// Silhouette boundaries: the distance from a point to a polyline that
// decides which start points a traced curve already covers.
#include "modelling/silhouette_boundary.h"

#include <algorithm>
#include <cmath>

#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/vec3.h"

using zor::model::kZeroLength;

extern "C" double PointPolylineDistance(const double point[3], Obj3D* polyline) {
  double best = 10000.0;
  const CurveRecord* rec = CurveOf(polyline);
  if (!rec || rec->count < 1) return best;
  const int n = rec->count;
  const Point3d P{point[0], point[1], point[2]};
  for (int j = 1; j < n; ++j) {
    const Point3d A = rec->points[j - 1], B = rec->points[j];
    // Only segments whose box meets the cube of half side best around the
    // point can come nearer.
    if (std::min(A.x, B.x) > P.x + best || std::max(A.x, B.x) < P.x - best || std::min(A.y, B.y) > P.y + best ||
        std::max(A.y, B.y) < P.y - best || std::min(A.z, B.z) > P.z + best || std::max(A.z, B.z) < P.z - best)
      continue;
    const Point3d AB = vec3_sub(B, A), w = vec3_sub(P, A);
    const double L = vec3_dot(AB, AB);
    const double w2 = vec3_dot(w, w);
    double cand;
    if (L < kZeroLength) {
      cand = w2;
    } else {
      const double e = vec3_dot(w, AB);
      const double p = e * e / L;
      const double perp = w2 - p;
      if (perp >= best * best) continue;
      if (e < 0 || p < kZeroLength)
        cand = w2;
      else if (p <= L - kZeroLength)
        cand = perp;
      else
        cand = vec3_dot(vec3_sub(P, B), vec3_sub(P, B));
    }
    if (cand < best * best) best = std::sqrt(cand);
  }
  return best;
}
