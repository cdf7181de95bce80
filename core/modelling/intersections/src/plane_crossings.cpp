// Crossings of segments and polylines in the x, y plane, for the curve
// trace and the section trace, which cross parameter segments with the
// trimming loops.
#include <cmath>

#include "model/vec3.h"
#include "modelling/curve_projection.h"

extern "C" int IntersectSegments2D(const double A[3], const double B[3], const double C[3], const double D[3],
                                   double X[3]) {
  const double ex = B[0] - A[0], ey = B[1] - A[1], fx = D[0] - C[0], fy = D[1] - C[1];
  const double den = fy * ex - fx * ey;
  X[0] = X[1] = X[2] = 0;
  if (std::fabs(den) < zor::model::kZeroLength) return 0;
  const double s = ((C[0] - A[0]) * fy - (C[1] - A[1]) * fx) / den;
  const double r = -((C[1] - A[1]) * ex - (C[0] - A[0]) * ey) / den;
  X[0] = A[0] + s * ex;
  X[1] = A[1] + s * ey;
  return s >= 0 && s <= 1 && r >= 0 && r <= 1 ? 1 : 2;
}

namespace zor::modelling {

int IntersectPolylines2D(const Point3d* a, int na, const Point3d* b, int nb, std::vector<Point3d>* out) {
  out->clear();
  if (na < 2) return 0;
  for (int i = 0; i + 1 < na; ++i)
    for (int j = 0; j + 1 < nb; ++j) {
      Point3d x;
      if (IntersectSegments2D(&a[i].x, &a[i + 1].x, &b[j].x, &b[j + 1].x, &x.x) == 1) out->push_back(x);
    }
  return static_cast<int>(out->size());
}

}  // namespace zor::modelling
