#pragma once
// The model's Bezier patch grids and splines as OpenCASCADE B-splines of
// the same shape and parameters (knots at the whole numbers, inner ones
// of multiplicity 3), for the tests and benchmarks that take OpenCASCADE
// as the reference.
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include "model/entity_data.h"

namespace zor::model::test {

// Knots 0 .. spans, the ends of multiplicity 4.
inline void bezier_knots(int spans, TColStd_Array1OfReal& knots, TColStd_Array1OfInteger& mults) {
  for (int k = 0; k <= spans; ++k) {
    knots.SetValue(k + 1, k);
    mults.SetValue(k + 1, k == 0 || k == spans ? 4 : 3);
  }
}

inline Handle(Geom_BSplineSurface) occt_surface(const SurfaceData* s) {
  const BezierGridPart& g = s->h.bezier;
  const int M = (g.n - 1) / 3, N = (g.m - 1) / 3;
  TColgp_Array2OfPnt poles(1, g.n, 1, g.m);
  for (int i = 0; i < g.n; ++i)
    for (int j = 0; j < g.m; ++j) {
      const Point3d& p = g.points[i * g.m + j];
      poles.SetValue(i + 1, j + 1, gp_Pnt(p.x, p.y, p.z));
    }
  TColStd_Array1OfReal uk(1, M + 1), vk(1, N + 1);
  TColStd_Array1OfInteger um(1, M + 1), vm(1, N + 1);
  bezier_knots(M, uk, um);
  bezier_knots(N, vk, vm);
  return new Geom_BSplineSurface(poles, uk, vk, um, vm, 3, 3);
}

inline Handle(Geom_BSplineCurve) occt_curve(const CurveRecord* c) {
  const int k = (c->count - 1) / 3;
  TColgp_Array1OfPnt poles(1, c->count);
  for (int i = 0; i < c->count; ++i) poles.SetValue(i + 1, gp_Pnt(c->points[i].x, c->points[i].y, c->points[i].z));
  TColStd_Array1OfReal knots(1, k + 1);
  TColStd_Array1OfInteger mults(1, k + 1);
  bezier_knots(k, knots, mults);
  return new Geom_BSplineCurve(poles, knots, mults, 3);
}

}  // namespace zor::model::test
