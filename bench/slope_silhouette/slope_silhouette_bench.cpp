// The silhouette seen from above of a folded wavy bicubic wall of n x n
// patches (the same wall at every n, finer nets as n grows): the slope
// tracer at the slope angle 0, the silhouette boundary's start search and
// tracer, and OpenCASCADE's hidden-line outline of the same B-spline face.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax2.hxx>

#include "../../core/model/tests/model_fixture.h"
#include "intersection_occt.h"
#include "model/ent_list.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/views.h"
#include "modelling/silhouette_boundary.h"
#include "modelling/slope_curves.h"
#include "slope_test_surfaces.h"

namespace {

// The wall spans y in [0, 12] at every n: the net's y is scaled to it.
slope_test::SplineNet wall(int n) {
  slope_test::SplineNet net = slope_test::folded_wall(n);
  for (size_t i = 1; i < net.poles.size(); i += 3) net.poles[i] *= 6.0 / n;
  return net;
}

void BM_SlopeTracerAtZero(benchmark::State& state) {
  zor::model::test::reset_model();
  zor::model::set_global_tolerance(0.01);
  Obj3D* e = intersection_test::make_surface(wall(int(state.range(0))));
  const double A[3] = {0, 0, 1};
  size_t points = 0, curves = 0;
  for (auto _ : state) {
    EntListNode* list = nullptr;
    TraceSlopeCurves(e, A, &list, 1.5707963267948966, 1.0);
    curves = size_t(EntList_Count(list));
    points = 0;
    for (EntListNode* n = list; n; n = n->next) {
      points += size_t(CurveOf(n->entity)->count);
      Obj3D_Delete(n->entity);
    }
    EntList_Free(&list);
  }
  state.counters["points"] = double(points);
  state.counters["curves"] = double(curves);
  state.counters["curves"] = double(curves);
  zor::model::test::reset_model();
}

void BM_SilhouetteTracer(benchmark::State& state) {
  zor::model::test::reset_model();
  zor::model::set_global_tolerance(0.01);
  SetWorkView(0);
  Obj3D* e = intersection_test::make_surface(wall(int(state.range(0))));
  size_t pieces = 0;
  for (auto _ : state) {
    zor::modelling::SilhouetteContext c;
    c.shell = true;  // keeps the pieces instead of committing them
    zor::modelling::SilhouettesOfSurface(c, e);
    pieces = c.pieces.size();
    for (Obj3D* p : c.pieces) Obj3D_Delete(p);
  }
  state.counters["curves"] = double(pieces);
  zor::model::test::reset_model();
}

void BM_OcctOutline(benchmark::State& state) {
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(intersection_test::occt_surface(wall(int(state.range(0)))), 1e-7);
  size_t edges = 0;
  for (auto _ : state) {
    Handle(HLRBRep_Algo) hlr = new HLRBRep_Algo();
    hlr->Add(face);
    hlr->Projector(HLRAlgo_Projector(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0))));
    hlr->Update();
    hlr->Hide();
    HLRBRep_HLRToShape shapes(hlr);
    const TopoDS_Shape outline = shapes.OutLineVCompound();
    edges = 0;
    for (TopExp_Explorer ex(outline, TopAbs_EDGE); ex.More(); ex.Next()) ++edges;
  }
  state.counters["edges"] = double(edges);
}

}  // namespace

BENCHMARK(BM_SlopeTracerAtZero)->RangeMultiplier(2)->Range(4, 16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SilhouetteTracer)->RangeMultiplier(2)->Range(4, 16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OcctOutline)->RangeMultiplier(2)->Range(4, 16)->Unit(benchmark::kMillisecond);
