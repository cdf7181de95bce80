// Bicubic sheets of 4 x 4 to 16 x 16 patches cut by a vertical plane
// (this system's planar section beside GeomAPI_IntSS of the surface and a
// Geom_Plane), and splines of 50 to 500 spans projected along z onto the
// 8 x 8-patch sheet (the curve trace beside BRepProj_Projection), at the
// tolerance 0.01, in one process. Each iteration is one whole run; the
// counters give the curves found.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepProj_Projection.hxx>
#include <GeomAPI_IntSS.hxx>
#include <Geom_Plane.hxx>
#include <TopoDS_Face.hxx>
#include <cmath>
#include <vector>

#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/point_projection.h"
#include "model/views.h"
#include "modelling/curve_projection.h"
#include "modelling/planar_section.h"
#include "occt_geometry.h"
#include "projection_fixture.h"

namespace {

using namespace zor::model::test;

constexpr double kSize = 40;
constexpr double kTolerance = 0.01;
// The ends overshoot the span from 0 to 40 in x by one unit on either side.
const Point3d kCutFrom{-1, 3, 0}, kCutTo{41, 37, 0};

// For x up to 40 the height stays at or below 3 + 2 = 5, which leaves the spline at z = 8 clear
// above it.
double wave(double x, double y) { return 3 * std::sin(x / 5) * std::cos(y / 7) + 0.05 * x; }

// Display data and extent are prepared here, and callers do this before their timed loops, so
// neither counts in the results.
Obj3D* sheet(int patches) {
  Obj3D* e = make_bezier_sheet(patches, patches, kSize, kSize, wave);
  zor::model::build_surface_display(e);
  Obj3D_UpdateExtent(e);
  return e;
}

// Entities go first, while the nodes still point to them. The loop reads n->next after the
// deletion, so deleting an entity must leave its list node intact.
void delete_all(EntListNode** list) {
  for (EntListNode* n = *list; n; n = n->next) Obj3D_Delete(n->entity);
  EntList_Free(list);
}

int count(EntListNode* list) {
  int k = 0;
  for (; list; list = list->next) ++k;
  return k;
}

void BM_Section_Zor(benchmark::State& state) {
  reset_model();
  SetWorkView(0);
  zor::model::ToleranceScope scope(kTolerance);
  Obj3D* surface = sheet(int(state.range(0)));
  Obj3D* line = make_polyline({kCutFrom, kCutTo});
  EntListNode* targets = nullptr;
  EntList_Prepend(&targets, surface);
  int curves = 0;
  for (auto _ : state) {
    EntListNode* result = SectionEntities(line, targets);
    curves = count(result);
    // Deleting inside the loop keeps results from piling up in the model over the iterations; its
    // cost is part of the measured time.
    delete_all(&result);
  }
  state.counters["curves"] = curves;
  // Unlike delete_all, this leaves the listed surface alone; reset_model clears the model
  // afterwards.
  EntList_Free(&targets);
  reset_model();
}

void BM_Section_OcctIntSS(benchmark::State& state) {
  reset_model();
  const Handle(Geom_BSplineSurface) ref = occt_surface(SurfaceOf(sheet(int(state.range(0)))));
  // The cut runs along (42, 34), so the normal is (-34, 42, 0) before gp_Dir scales it to unit
  // length. Its zero z component makes the plane vertical.
  const gp_Dir normal(-(kCutTo.y - kCutFrom.y), kCutTo.x - kCutFrom.x, 0);
  const Handle(Geom_Plane) plane = new Geom_Plane(gp_Pnt(kCutFrom.x, kCutFrom.y, 0), normal);
  int curves = 0;
  for (auto _ : state) {
    GeomAPI_IntSS inter(ref, plane, kTolerance);
    // -1 marks a failed intersection, as distinct from 0 for one that found no curves.
    curves = inter.IsDone() ? inter.NbLines() : -1;
  }
  state.counters["curves"] = curves;
  reset_model();
}

// A C1 spline of k spans 8 above the sheet, winding across it: the Bezier
// points of c(t) = (2 + 36 t, 20 + 14 sin(6 pi t), 8) at k equal steps.
std::vector<Point3d> winding_points(int k) {
  const double pi = 3.141592653589793, w = 6 * pi;
  auto c = [&](double t) { return Point3d{2 + 36 * t, 20 + 14 * std::sin(w * t), 8}; };
  // This is the exact derivative of c with respect to t; z is constant, so its slope is 0.
  auto d = [&](double t) { return Point3d{36, 14 * w * std::cos(w * t), 0}; };
  std::vector<Point3d> out{c(0)};
  const double h = 1.0 / k;
  // Each span turns end points and tangents into Bezier form: the inner points lie a third of the
  // step along the tangents. With k = 50, h is 0.02 and the first inner point is (2 + 0.24, 20 +
  // 1.76, 8). Only the span's end is added, since its start is already in the list, so the result
  // has 3 k + 1 points, here 151. Neighbouring spans share the tangent at their joint, which keeps
  // the curve smooth there.
  for (int i = 0; i < k; ++i) {
    const double t0 = i * h, t1 = t0 + h;
    const Point3d a = c(t0), da = d(t0), b = c(t1), db = d(t1);
    out.push_back({a.x + h / 3 * da.x, a.y + h / 3 * da.y, a.z});
    out.push_back({b.x - h / 3 * db.x, b.y - h / 3 * db.y, b.z});
    out.push_back(b);
  }
  return out;
}

void BM_ProjectSpline_Zor(benchmark::State& state) {
  reset_model();
  SetWorkView(0);
  zor::model::ToleranceScope scope(kTolerance);
  // The projection settings are shared state, so they are put back to their defaults before
  // anything is projected.
  zor::model::projection_state() = zor::model::ProjectionState{};
  Obj3D* surface = sheet(8);
  Obj3D* spline = make_spline(winding_points(int(state.range(0))));
  int pieces = 0;
  for (auto _ : state) {
    EntListNode* result = ProjectEntity(surface, spline, kProjectPlain);
    pieces = count(result);
    delete_all(&result);
  }
  state.counters["curves"] = pieces;
  reset_model();
}

void BM_ProjectSpline_OcctBRepProj(benchmark::State& state) {
  reset_model();
  const Handle(Geom_BSplineSurface) ref = occt_surface(SurfaceOf(sheet(8)));
  // The 1e-7 is the limit for treating edges of the face as degenerate, separate from kTolerance.
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(ref, 1e-7);
  const std::vector<Point3d> points = winding_points(int(state.range(0)));
  const Handle(Geom_BSplineCurve) curve = occt_curve(CurveOf(make_spline(points)));
  // BRepProj_Projection works on shapes, so the curve is wrapped as a wire of a single edge,
  // before timing starts.
  const TopoDS_Wire wire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(curve));
  int pieces = 0;
  for (auto _ : state) {
    BRepProj_Projection projection(wire, face, gp_Dir(0, 0, 1));
    // Counting restarts in each iteration, so the counter reports one projection and not a running
    // total.
    pieces = 0;
    for (projection.Init(); projection.More(); projection.Next()) ++pieces;
  }
  state.counters["curves"] = pieces;
  reset_model();
}

}  // namespace

// For the sections the argument is patches per side, so 16 means 256 patches; for the projections
// below it is spans of the spline.
BENCHMARK(BM_Section_Zor)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Section_OcctIntSS)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectSpline_Zor)->Arg(50)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectSpline_OcctBRepProj)->Arg(50)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
