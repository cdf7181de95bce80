/*
 * Rebuilds a SplineNet as a Geom_BSplineSurface, so that OpenCASCADE works on the same geometry.
 * occt_surface copies the flat, zero-based poles and weights into one-based arrays and has
 * occt_knots convert the knot vector of each direction.
 */
#pragma once
// The same spline nets as OpenCASCADE surfaces, and its intersection
// curves: the independent reference of the intersection tests and
// benchmark.
#include <Geom_BSplineSurface.hxx>
#include <GeomAPI_IntSS.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include "intersection_surfaces.h"

namespace intersection_test {

// Turns a full knot vector into distinct values with multiplicities: 0 0 0 1 1 2 2 2 gives the
// knots 0, 1, 2 with 3, 2, 3.
inline void occt_knots(const std::vector<double>& full, Handle(TColStd_HArray1OfReal) & k,
                       Handle(TColStd_HArray1OfInteger) & m) {
  std::vector<double> ks;
  std::vector<int> ms;
  for (double v : full) {
    // The comparison is exact, so repeated knots must be identical and adjacent; nearly equal ones
    // would become separate knots.
    if (!ks.empty() && ks.back() == v) {
      ++ms.back();
    } else {
      ks.push_back(v);
      ms.push_back(1);
    }
  }
  k = new TColStd_HArray1OfReal(1, int(ks.size()));
  m = new TColStd_HArray1OfInteger(1, int(ms.size()));
  for (size_t i = 0; i < ks.size(); ++i) {
    k->SetValue(int(i) + 1, ks[i]);
    m->SetValue(int(i) + 1, ms[i]);
  }
}

inline Handle(Geom_BSplineSurface) occt_surface(const SplineNet& n) {
  TColgp_Array2OfPnt poles(1, n.nu, 1, n.nv);
  TColStd_Array2OfReal weights(1, n.nu, 1, n.nv);
  for (int i = 0; i < n.nu; ++i)
    for (int j = 0; j < n.nv; ++j) {
      // v runs fastest: with nv = 2, pole (1, 0) starts at offset 6.
      const double* p = &n.poles[3 * (i * n.nv + j)];
      poles.SetValue(i + 1, j + 1, gp_Pnt(p[0], p[1], p[2]));
      weights.SetValue(i + 1, j + 1, n.weights[i * n.nv + j]);
    }
  Handle(TColStd_HArray1OfReal) ku, kv;
  Handle(TColStd_HArray1OfInteger) mu, mv;
  occt_knots(n.ku, ku, mu);
  occt_knots(n.kv, kv, mv);
  return new Geom_BSplineSurface(poles, weights, ku->Array1(), kv->Array1(), mu->Array1(), mv->Array1(), n.du, n.dv);
}

}  // namespace intersection_test
