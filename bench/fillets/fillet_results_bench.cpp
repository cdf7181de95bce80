// One-radius fillet surfaces of R 2 at tolerance 0.01, without trimming
// (one whole computation per iteration: contact chains, pieces, surfaces,
// commit): on the edge of a box (planes z = 0 and x = 0) and around a
// cylinder of radius 10 standing on a plane, each beside OpenCASCADE's
// BRepFilletAPI_MakeFillet on the same edge of a box and of a box fused
// with the cylinder; the same boss as a pair of B-spline surfaces on both
// sides (OpenCASCADE's fillet on the boss converted to NURBS faces, so
// that it cannot take its analytic plane-cylinder path); and between two
// wavy bicubic sheets of n x n patches.
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>

#include "../../core/model/tests/model_fixture.h"
#include "intersection_surfaces.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/surface_eval.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "modelling/fillet_driver.h"
#include "modelling/fillet_state.h"
#include "trimmed_test_surfaces.h"

namespace {

using namespace zor::modelling;

constexpr double kR = 2, kTol = 0.01;

// The side of e's normal at its middle that faces the target.
int side_towards(Obj3D* e, Point3d target) {
  double P[3], Su[3], Sv[3];
  GeomQuery(SurfaceOf(e), 0.5, 0.5, P, Su, Sv, nullptr, nullptr, nullptr);
  const Point3d n = vec3_cross(zor::model::P3(Su), zor::model::P3(Sv));
  return vec3_dot(n, zor::model::operator-(target, zor::model::P3(P))) > 0 ? 1 : -1;
}

// The fillet computation of mode 1 between a and b with the given sides,
// Extend and MakeCrvs on, TrimBase off; what it committed is dropped
// outside the timing.
void run_fillets(benchmark::State& state, Obj3D* a, int side_a, Obj3D* b, int side_b) {
  Obj3D_Commit(a);
  Obj3D_Commit(b);
  zor::model::ToleranceScope tol(kTol);
  long made = 0;
  for (auto _ : state) {
    FilletState& f = fillet_state();
    FilletRun& run = fillet_run();
    f.first_object = a, f.second_object = b;
    run.surface[0] = a, run.surface[1] = b;
    run.negative[0] = side_a == -1, run.negative[1] = side_b == -1;
    f.mode = 1, f.surface_result = 1, f.two_radius = 0;
    f.first_value = f.working_radius = kR;
    f.second_value = 10;
    f.options = kExtend | kMakeCurves;
    f.keep_curves = 1;
    FilletCompute(1, kR, 10);
    state.PauseTiming();
    made = 0;
    Undo_Clear();
    for (Obj3D* e = zor::model::model_list().head; e;) {
      Obj3D* next = e->next;
      if (e != a && e != b) Obj3D_Delete(e), ++made;
      e = next;
    }
    state.ResumeTiming();
  }
  state.counters["entities"] = double(made);
}

void BM_FilletBoxEdge(benchmark::State& state) {
  zor::model::test::reset_model();
  const double o[] = {0, 0, 0}, fa[] = {20, 0, 0}, fb[] = {0, 10, 0}, wa[] = {0, 10, 0}, wb[] = {0, 0, 20};
  run_fillets(state, fillet_test::plane_entity(o, fa, fb), 1, fillet_test::plane_entity(o, wa, wb), 1);
  zor::model::test::reset_model();
}

void BM_FilletAroundCylinder(benchmark::State& state) {
  zor::model::test::reset_model();
  const double o[] = {-30, -30, 0}, a[] = {60, 0, 0}, b[] = {0, 60, 0};
  run_fillets(state, fillet_test::plane_entity(o, a, b), 1,
              intersection_test::make_surface(intersection_test::cylinder(10, 0, 20)), 1);
  zor::model::test::reset_model();
}

// The floor and the cylinder both as B-spline surfaces (the cylinder case
// already reads the cylinder as a rational B-spline).
void BM_FilletSplinePair(benchmark::State& state) {
  zor::model::test::reset_model();
  const double o[] = {-30, -30, 0}, a[] = {60, 0, 0}, b[] = {0, 60, 0};
  run_fillets(state, intersection_test::make_surface(intersection_test::plane(o, a, b)), 1,
              intersection_test::make_surface(intersection_test::cylinder(10, 0, 20)), 1);
  zor::model::test::reset_model();
}

// Two wavy sheets of n x n patches: a floor over [0, 40]^2 and a wall
// standing across it near x = 20.
void BM_FilletWavySheets(benchmark::State& state) {
  zor::model::test::reset_model();
  const int n = int(state.range(0));
  const double k = 40.0 / n;
  intersection_test::SplineNet floor = intersection_test::wavy(n, 2, 0.175 * k, 0.125 * k, 0, 0);
  for (size_t i = 0; i < floor.poles.size(); i += 3) floor.poles[i] *= k, floor.poles[i + 1] *= k;
  intersection_test::SplineNet wall = intersection_test::wavy(n, 1.5, 0.1 * k, 0.2 * k, 1.0, 0);
  for (size_t i = 0; i < wall.poles.size(); i += 3) {
    const double x = wall.poles[i] * k, z = wall.poles[i + 2];
    wall.poles[i] = 20 + z;
    wall.poles[i + 1] *= k;
    wall.poles[i + 2] = x - 20;
  }
  // The ball rolls over the floor on the wall's x < 20 side.
  Obj3D* a = intersection_test::make_surface(floor);
  Obj3D* b = intersection_test::make_surface(wall);
  const Point3d inside{10, 20, 6};
  run_fillets(state, a, side_towards(a, inside), b, side_towards(b, inside));
  zor::model::test::reset_model();
}

void occt_fillet(benchmark::State& state, const TopoDS_Shape& solid, const std::function<bool(gp_Pnt, gp_Pnt)>& pick) {
  TopoDS_Edge edge;
  for (TopExp_Explorer ex(solid, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
    if (pick(BRep_Tool::Pnt(TopExp::FirstVertex(e)), BRep_Tool::Pnt(TopExp::LastVertex(e)))) {
      edge = e;
      break;
    }
  }
  long faces = 0;
  for (auto _ : state) {
    BRepFilletAPI_MakeFillet fillet(solid);
    fillet.Add(kR, edge);
    fillet.Build();
    faces = fillet.IsDone() ? fillet.NbSurfaces() : -1;
  }
  state.counters["entities"] = double(faces);
}

void BM_OcctFilletBoxEdge(benchmark::State& state) {
  occt_fillet(state, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 10, 20)).Shape(), [](gp_Pnt a, gp_Pnt b) {
    return std::fabs(a.X()) + std::fabs(a.Z()) + std::fabs(b.X()) + std::fabs(b.Z()) < 1e-9;
  });
}

void BM_OcctFilletAroundCylinder(benchmark::State& state) {
  const TopoDS_Shape boss = BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(gp_Pnt(-30, -30, -10), gp_Pnt(30, 30, 0)).Shape(),
                                             BRepPrimAPI_MakeCylinder(10, 20).Shape())
                                .Shape();
  occt_fillet(state, boss, [](gp_Pnt p, gp_Pnt q) {
    return std::fabs(p.Z()) + std::fabs(q.Z()) < 1e-9 && std::fabs(std::hypot(p.X(), p.Y()) - 10) < 1e-6;
  });
}

// The boss with every face converted to a B-spline surface.
void BM_OcctFilletSplinePair(benchmark::State& state) {
  const TopoDS_Shape boss = BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(gp_Pnt(-30, -30, -10), gp_Pnt(30, 30, 0)).Shape(),
                                             BRepPrimAPI_MakeCylinder(10, 20).Shape())
                                .Shape();
  const TopoDS_Shape nurbs = BRepBuilderAPI_NurbsConvert(boss).Shape();
  occt_fillet(state, nurbs, [](gp_Pnt p, gp_Pnt q) {
    return std::fabs(p.Z()) + std::fabs(q.Z()) < 1e-9 && std::fabs(std::hypot(p.X(), p.Y()) - 10) < 1e-6;
  });
}

}  // namespace

BENCHMARK(BM_FilletBoxEdge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OcctFilletBoxEdge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilletAroundCylinder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OcctFilletAroundCylinder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilletSplinePair)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OcctFilletSplinePair)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilletWavySheets)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
