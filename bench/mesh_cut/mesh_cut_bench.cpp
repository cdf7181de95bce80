// Cost of meshing a trimmed surface: the parameter grid and cell mesh of a
// bicubic NURBS surface of 20 x 20 patches at accuracy 0.01, cut by a
// 500-point outer loop and ten holes. Each iteration is the whole job; the
// facet count of the result is reported beside the time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "mesh/ent_meshes.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/spline_surface.h"
#include "../wavy_surface.h"

namespace {

using zor::mesh::EntMeshes;
using zor::mesh::Point2;
using zor::mesh::SampledCurve;
using zor::mesh::SurfaceMesh;

// Meshes one trimmed spline surface again and again, cutting the fresh mesh by an outer ring and
// ten holes. WavyCircle makes open rings in the parameter plane and SetLoop closes them into
// sampled curves. The outer ring also goes onto the entity as a closed polyline at zero height.
// For each loop PrepareTrimLoop has to succeed before CutMeshByLoop runs.
Obj3D* MakeSurface(int patches, const std::vector<double>& outer) {
  Obj3D* e = MakeWavySurface(patches);
  SurfaceData* s = SurfaceOf(e);
  EntList_Prepend(&s->curves, Obj3D_PolylineFromPoints(outer.data(), static_cast<int>(outer.size() / 3)));
  return e;
}

// Stores one point more than pts holds: index n - 1 wraps to 0, so 500 points give 501 with the
// first repeated. pts must not be empty, as its size is the divisor.
void SetLoop(SampledCurve& loop, const std::vector<Point2>& pts) {
  const int n = static_cast<int>(pts.size()) + 1;
  zor::mesh::Point2ArrayResize(loop.Params, n);
  zor::mesh::PointArrayResize(loop.Points, n);
  for (auto& a : loop.Attributes) zor::mesh::IntArrayResize(a, n);
  for (int i = 0; i < n; ++i) loop.Params[i] = pts[static_cast<std::size_t>(i % (n - 1))];
  loop.PointCount = n;
}

std::vector<Point2> WavyCircle(double cu, double cv, double r, double wave, int n, bool ccw) {
  std::vector<Point2> pts;
  for (int i = 0; i < n; ++i) {
    // A negative angle step turns the ring clockwise, as the holes need against the outer loop.
    // The radius stays within r * (1 - wave) and r * (1 + wave); for the outer loop that is at
    // most 0.4752, inside the unit square.
    const double a = (ccw ? 2 : -2) * M_PI * i / n, rr = r * (1 + wave * std::sin(7 * a));
    pts.push_back({cu + rr * std::cos(a), cv + rr * std::sin(a)});
  }
  return pts;
}

void BM_GridAndCutTrimmedNurbs(benchmark::State& state) {
  const std::vector<Point2> outer = WavyCircle(0.5, 0.5, 0.44, 0.08, 500, true);
  std::vector<double> outer3;
  for (const Point2& p : outer) outer3.insert(outer3.end(), {p.u, p.v, 0});
  outer3.insert(outer3.end(), {outer[0].u, outer[0].v, 0});
  Obj3D* e = MakeSurface(20, outer3);
  std::vector<std::vector<Point2>> loops{outer};
  for (int h = 0; h < 10; ++h) {
    const double a = 2 * M_PI * h / 10;
    // Hole centres lie about 0.155 apart and no hole reaches beyond 0.048 from its centre, so the
    // holes touch neither each other nor the outer loop.
    loops.push_back(WavyCircle(0.5 + 0.25 * std::cos(a), 0.5 + 0.25 * std::sin(a), 0.04, 0.2, 60, false));
  }
  int facets = 0, vertices = 0, failures = 0;
  for (auto _ : state) {
    EntMeshes model;
    if (model.AppendSurfaceMesh(e, 0, 1, 0.01, 0.01, 0) != 0) {
      ++failures;
      continue;
    }
    SurfaceMesh& mesh = *model.Meshes[0];
    for (const auto& pts : loops) {
      SampledCurve loop;
      SetLoop(loop, pts);
      if (mesh.PrepareTrimLoop(&loop) != 0) continue;
      if (mesh.CutMeshByLoop(loop) != 0) ++failures;
    }
    facets = mesh.FacetCount;
    vertices = mesh.VertexCount + mesh.ExtraCount - 1;
  }
  // Facets and vertices come from the last iteration that got a mesh, while failures add up over
  // the whole run.
  state.counters["facets"] = facets;
  state.counters["vertices"] = vertices;
  state.counters["failures"] = failures;
  Obj3D_Delete(e);
}
BENCHMARK(BM_GridAndCutTrimmedNurbs)->Unit(benchmark::kMillisecond);

}  // namespace

