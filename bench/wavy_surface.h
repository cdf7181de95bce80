#pragma once
// The test surface of the mesh benchmarks: a bicubic NURBS surface of
// patches x patches over [0, patches]^2, a gentle sine wave with weights
// alternating 1 and 1.2, so that neither the grid nor the triangulation can
// take it for a plane.
#include <cmath>
#include <vector>

#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/spline_surface.h"

inline Obj3D* MakeWavySurface(int patches) {
  const int count = patches + 3;
  std::vector<double> knots(4, 0.0);
  for (int i = 1; i < patches; ++i) knots.push_back(i);
  for (int i = 0; i < 4; ++i) knots.push_back(patches);
  std::vector<double> points, weights;
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < count; ++j) {
      const double x = patches * i / (count - 1.0), y = patches * j / (count - 1.0);
      points.insert(points.end(), {x, y, 2.0 * std::sin(0.7 * x) * std::cos(0.5 * y)});
      weights.push_back(1.0 + 0.2 * ((i + j) % 2));
    }
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfSpline;
  s->u_range = s->v_range = 1;
  s->h.spline.surface = zor::model::make_spline_surface(points.data(), weights.data(), knots.data(), 3, count,
                                                        knots.data(), 3, count);
  s->h.spline.u_interval[1] = s->h.spline.v_interval[1] = patches;
  return e;
}
