// A wavy bicubic floor of n x n patches over [0, 40]^2 and a wavy bicubic
// wall standing across it near x = 20 (the same shapes for every n, finer
// nets as n grows): the cutter boundaries for R 2, D 10 between them (one
// whole surface pair per iteration), and the fillet contact solver per
// call from a start near a contact.
#include <benchmark/benchmark.h>

#include "../../core/model/tests/model_fixture.h"
#include "intersection_surfaces.h"
#include "model/entity_extent.h"
#include "model/eval_services.h"
#include "model/surface_eval.h"
#include "model/vec3.h"
#include "modelling/fillet_state.h"
#include "modelling/shell_fillet.h"

namespace {

using namespace zor::modelling;

constexpr double kSize = 40;

// The floor z = 2 sin(0.175 x) cos(0.125 y) over [0, 40]^2.
Obj3D* make_floor(int n) {
  intersection_test::SplineNet net = intersection_test::wavy(n, 2, 0.175 * kSize / n, 0.125 * kSize / n, 0, 0);
  for (size_t i = 0; i < net.poles.size(); i += 3) net.poles[i] *= kSize / n, net.poles[i + 1] *= kSize / n;
  return intersection_test::make_surface(net);
}

// The wall x = 20 + 1.5 sin(0.1 z' + 1) cos(0.2 y) over y [0, 40], z [-20, 20].
Obj3D* make_wall(int n) {
  intersection_test::SplineNet net = intersection_test::wavy(n, 1.5, 0.1 * kSize / n, 0.2 * kSize / n, 1.0, 0);
  for (size_t i = 0; i < net.poles.size(); i += 3) {
    const double x = net.poles[i] * kSize / n, z = net.poles[i + 2];
    net.poles[i] = kSize / 2 + z;
    net.poles[i + 1] *= kSize / n;
    net.poles[i + 2] = x - kSize / 2;
  }
  return intersection_test::make_surface(net);
}

int side_towards(Obj3D* e, Point3d target) {
  double P[3], Su[3], Sv[3];
  GeomQuery(SurfaceOf(e), 0.5, 0.5, P, Su, Sv, nullptr, nullptr, nullptr);
  const Point3d n = vec3_cross(zor::model::P3(Su), zor::model::P3(Sv));
  return vec3_dot(n, zor::model::operator-(target, zor::model::P3(P))) > 0 ? 1 : -1;
}

void set_slot(ShellSlot& s, Obj3D* e, int side) {
  s.entity = e;
  s.surface = SurfaceOf(e);
  s.side = side;
  s.umax = s.surface->u_range;
  s.vmax = s.surface->v_range;
}

void BM_ShellBoundaries(benchmark::State& state) {
  zor::model::test::reset_model();
  const int n = int(state.range(0));
  Obj3D* floor = make_floor(n);
  Obj3D* wall = make_wall(n);
  Obj3D_UpdateExtent(floor);
  const Point3d beside{kSize / 2 + 5, kSize / 2, 5};
  const int floor_side = side_towards(floor, beside), wall_side = side_towards(wall, beside);
  size_t curves = 0;
  for (auto _ : state) {
    ShellFilletContext c;
    c.block.R = 2, c.block.D = 10, c.block.mode = 5;
    set_slot(c.slot[0], floor, floor_side);
    set_slot(c.slot[1], wall, wall_side);
    ShellPairFillet(c);
    curves = size_t(EntList_Count(c.results[0]) + EntList_Count(c.results[1]));
    EntList_Free(&c.results[0]);
    EntList_Free(&c.results[1]);
  }
  state.counters["curves"] = double(curves);
  zor::model::test::reset_model();
}

void BM_SolveFilletContact(benchmark::State& state) {
  zor::model::test::reset_model();
  const int n = int(state.range(0));
  Obj3D* floor = make_floor(n);
  Obj3D* wall = make_wall(n);
  const Point3d beside{kSize / 2 + 5, kSize / 2, 5};
  FilletState& f = fillet_state();
  f = FilletState{};
  f.s[0] = {floor, SurfaceOf(floor), side_towards(floor, beside), 1, 1};
  f.s[1] = {wall, SurfaceOf(wall), side_towards(wall, beside), 1, 1};
  f.u2_high = f.v2_high = 1;
  f.R1 = f.r = 2;
  f.r_diameter = 4;
  f.damping_mode = 1;
  f.max_halvings = 5;
  f.second_phase = 1;
  long found = 0, calls = 0;
  for (auto _ : state) {
    f.u1 = 0.55, f.v1 = 0.5, f.u2 = 0.55, f.v2 = 0.5;  // u2 runs along z
    found += SolveFilletContact() == 0;
    ++calls;
  }
  state.counters["found"] = calls ? double(found) / calls : 0;
  zor::model::test::reset_model();
}

}  // namespace

BENCHMARK(BM_ShellBoundaries)->RangeMultiplier(2)->Range(4, 16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveFilletContact)->RangeMultiplier(2)->Range(4, 16)->Unit(benchmark::kMicrosecond);
