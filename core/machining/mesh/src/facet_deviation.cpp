// How far the facets of a finished mesh depart from their surface, in
// percent of the chord accuracy the mesh was made for.
#include <algorithm>
#include <cmath>

#include "mesh/param_grid.h"

namespace zor::mesh {

namespace {

// Samples the surface over each facet at its corners, along its edges and on an inner grid, and
// gathers the heights along the facet normal in Extremes. The larger of the height spread and the
// greatest edge distance, set against InChordAccuracy, gives a percentage. That percentage feeds
// the worst facet and one of four bins, which hold counts until the end.
struct Extremes {
  double lo = 0.0, hi = 0.0;
  void Add(double h) {
    lo = std::min(lo, h);
    hi = std::max(hi, h);
  }
};

}  // namespace

void SurfaceMesh::FacetDeviationReport(int mode, double* worstPercent, int* worstFacet, double histogram[4]) {
  if (FacetCount <= 0 || InChordAccuracy == 0.0) return;
  for (int k = 0; k < 4; ++k) histogram[k] = 0.0;
  Point2Array uv;
  for (int f = 0; f < FacetCount; ++f) {
    MeshPoint n{0.0, 0.0, 0.0};
    if (FacetNormalsOn && f < FacetNormals.count)
      n = MeshPoint{FacetNormals[f].x, FacetNormals[f].y, FacetNormals[f].z};
    int count = 0;
    if (FacetParamPoints(f, uv, &count) != 0 || count < 1) continue;
    const auto h = [&](double u, double v) {
      const MeshPoint p = SurfacePoint(Surface, u, v);
      return n.x * p.x + n.y * p.y + n.z * p.z;
    };
    Extremes e;
    // Heights are measured from the origin, so starting at the first corner keeps the default
    // zeros out of the spread.
    e.lo = e.hi = h(uv[0].u, uv[0].v);
    double maxChord = 0.0;
    bool chordSet = false;
    for (int k = 0; k < count; ++k) {
      const Point2 a = uv[k], b = uv[(k + 1) % count];
      e.Add(h(b.u, b.v));
      const MeshPoint A = SurfacePoint(Surface, a.u, a.v), B = SurfacePoint(Surface, b.u, b.v);
      for (double t : {0.25, 0.5, 0.75}) {
        const double u = (1 - t) * a.u + t * b.u, v = (1 - t) * a.v + t * b.v;
        // Mode 0 adds edge samples to the height spread; other modes measure their distance from
        // the straight chord A-B.
        if (mode == 0) {
          e.Add(h(u, v));
          continue;
        }
        int interior;
        double s, d2;
        PointSegmentDistance2(&interior, A, B, SurfacePoint(Surface, u, v), &s, &d2);
        const double d = std::sqrt(d2);
        if (!chordSet || d > maxChord) maxChord = d, chordSet = true;
      }
    }
    double umin = uv[0].u, umax = uv[0].u, vmin = uv[0].v, vmax = uv[0].v;
    for (int k = 1; k < count; ++k) {
      umin = std::min(umin, uv[k].u), umax = std::max(umax, uv[k].u);
      vmin = std::min(vmin, uv[k].v), vmax = std::max(vmax, uv[k].v);
    }
    CellDu = (umax - umin) / 4;
    CellDv = (vmax - vmin) / 4;
    // Quarter steps give at most 3 x 3 inner points; the 1e-10 margin keeps rounding from adding
    // one on the far border.
    if (CellDu > 0.0 && CellDv > 0.0)
      for (double u = umin + CellDu; u < umax - 1e-10; u += CellDu)
        for (double v = vmin + CellDv; v < vmax - 1e-10; v += CellDv)
          if (PointInPolygon(u, v, count, uv, ParamEps) == 1) e.Add(h(u, v));
    const double dev = std::max(e.hi - e.lo, maxChord);
    const double percent = (dev / InChordAccuracy - 1.0) * 100.0;
    if (f == 0 || percent > *worstPercent) {
      *worstPercent = percent;
      *worstFacet = f;
    }
    // A deviation of 1.5 times the accuracy gives 50 percent and falls in bin 3.
    histogram[percent < -80 ? 0 : percent < 20 ? 1 : percent < 50 ? 2 : 3] += 1;
  }
  // Skipped facets still count in the divisor, so the shares can total less than 100.
  for (int k = 0; k < 4; ++k) histogram[k] *= 100.0 / FacetCount;
}

}  // namespace zor::mesh
