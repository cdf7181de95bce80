// Start positions of the fillet ball: samples along the parameter edges of
// both surfaces (a chain that ends on an edge is found from there), random
// pairs inside both trimmed regions pulled onto contacts, and the dropping
// of starts that a traced chain already passes.
#include <algorithm>
#include <cmath>

#include "base/command_queries.h"
#include "base/messages.h"
#include "model/eval_services.h"
#include "model/surface_eval.h"
#include "model/trim_inside.h"
#include "model/vec3.h"
#include "modelling/fillet_chains.h"
#include "modelling/fillet_entities.h"
#include "modelling/shell_fillet.h"
#include "platform/crt_random.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

constexpr int kMsgTracing = 162;
// Scales a draw of 0..32767 onto a parameter range.
constexpr double kRandScale = 3.051850947599719e-05;
// Draws of one surface after which a search gives up on its trimmed region.
constexpr int kDrawLimit = 1602;

// The contact pair now in the state as a start record, in the order of
// the order mark.
void append_current_start(const FilletState& f) {
  if (f.s[0].surface == f.order_mark)
    AppendFilletStart({f.u1, f.v1, f.u2, f.v2, f.P1, f.P2, f.C1});
  else
    AppendFilletStart({f.u2, f.v2, f.u1, f.v1, f.P2, f.P1, f.C1});
}

// Samples the four edges of the current surface 2: 1, or -1 on Esc.
int scan_second_surface_edges() {
  FilletState& f = fillet_state();
  const double umax = f.s[1].umax, vmax = f.s[1].vmax, s = f.scan_fraction;
  // A range of 0 has no edge to walk along (and would never end the scan).
  if (umax <= 0 || vmax <= 0 || s <= 0) return 1;
  for (int side = 0; side < 2; ++side) {
    f.hold_v2 = 1;
    f.u2_high = 0;
    for (int i = 0;; ++i) {
      const double u = s * umax * (0.5 + i);
      if (u > umax) break;
      if (EdgeStartSample(u, side * vmax) == -1) return -1;
    }
  }
  for (int side = 0; side < 2; ++side) {
    f.hold_v2 = 0;
    f.v2_high = 0;
    for (int i = 0;; ++i) {
      const double v = s * vmax * (0.5 + i);
      if (v > vmax) break;
      if (EdgeStartSample(side * umax, v) == -1) return -1;
    }
  }
  return 1;
}

// A point of a surface's range drawn from the generator.
void draw(const FilletSurface& s, double* u, double* v) {
  const int a = plat::crt_rand(), b = plat::crt_rand();
  *u = a * s.umax * kRandScale;
  *v = b * s.vmax * kRandScale;
}

}  // namespace

void AppendFilletStart(const FilletStartPair& start) {
  FilletState& f = fillet_state();
  if (f.start_count < static_cast<int>(f.starts.size()))
    f.starts[f.start_count] = start;
  else
    f.starts.push_back(start);
  ++f.start_count;
}

int SearchEdgeStarts() {
  FilletState& f = fillet_state();
  f.scan_fraction = SampleFraction() * 0.5;
  f.max_halvings = 2;
  f.damping_mode = 1;
  f.edge_samples = 0;
  int r = scan_second_surface_edges();
  if (r == 1) {
    ExchangeFilletSurfaces();
    r = scan_second_surface_edges();
  }
  RestoreFilletOrder();
  return r == 1 ? 1 : 0;
}

int EdgeStartSample(double u, double v) {
  FilletState& f = fillet_state();
  const FilletSurface& s2 = f.s[1];
  const double s = f.scan_fraction;
  ++f.edge_samples;
  if (f.hold_v2) {
    f.u2_low = f.u2_high, f.u2_high = u + s * s2.umax / 2;
    f.v2_low = 0, f.v2_high = s2.vmax;
  } else {
    f.v2_low = f.v2_high, f.v2_high = v + s * s2.vmax / 2;
    f.u2_low = 0, f.u2_high = s2.umax;
  }
  f.u2 = u, f.v2 = v;
  double P[3], Su[3], Sv[3];
  GeomQuery(s2.surface, u, v, P, Su, Sv, nullptr, nullptr, nullptr);
  f.P2 = f.C2 = P3(P);
  f.C2u = P3(Su), f.C2v = P3(Sv);
  SecondSurfaceNormal();
  f.C2 = f.P2 + f.r * f.n2;
  SecondCentreDerivatives();
  if (zor_esc_hit()) return -1;
  // A centre away from the first surface's box cannot touch it.
  const Obj3D* e = f.s[0].entity;
  if (e) {
    double side = 0;
    for (int k = 0; k < 3; ++k) side = std::max(side, e->ext_max[k] - e->ext_min[k]);
    const double grow = 0.1 * side + f.r;
    const double c[3] = {f.C2.x, f.C2.y, f.C2.z};
    for (int k = 0; k < 3; ++k)
      if (!(c[k] > e->ext_min[k] - grow && c[k] < e->ext_max[k] + grow)) return 1;
  }
  const double um = f.s[0].umax, vm = f.s[0].vmax;
  const double guesses[6][2] = {{um / 2 - 0.1, vm / 2 - 0.1}, {um / 2 + 0.1, vm / 2 + 0.1}, {um - 0.1, vm - 0.1},
                                {0.1, vm - 0.1},               {um - 0.1, 0.1},               {0.1, 0.1}};
  for (const auto& g : guesses) {
    f.u1 = g[0], f.v1 = g[1];
    f.u2 = u, f.v2 = v;
    const int r = SolveFilletContact();
    if (r == -1) return -1;
    if (r != 0) continue;
    const bool apart = len(f.P1 - f.P2) > 0.01;
    const bool distinct = f.s[0].surface != f.s[1].surface ||
                          (f.u2 - f.u1) * (f.u2 - f.u1) + (f.v2 - f.v1) * (f.v2 - f.v1) > 0.0001;
    if (apart || (!f.merge_test && distinct)) {
      append_current_start(f);
      return 1;
    }
  }
  return 1;
}

int SeedStartPairs() {
  FilletState& f = fillet_state();
  f.s[0].umax = f.s[0].surface->u_range, f.s[0].vmax = f.s[0].surface->v_range;
  f.s[1].umax = f.s[1].surface->u_range, f.s[1].vmax = f.s[1].surface->v_range;
  f.seed_draws = f.seed_points = f.seed_solves = 0;
  while (f.seed_points < 11) {
    double u1, v1;
    draw(f.s[0], &u1, &v1);
    if (++f.seed_draws == kDrawLimit) return 1;
    if (!IsUVInsideTrim(u1, v1, f.s[0].surface)) continue;
    ++f.seed_points;
    for (int trial = 0; trial < 11; ++trial) {
      double u2, v2;
      // A second surface whose region the draws never hit gives up as the
      // first does, rather than drawing until someone presses Esc.
      int draws2 = 0;
      do {
        if (zor_esc_hit()) return 0;
        if (++draws2 > kDrawLimit) return 1;
        draw(f.s[1], &u2, &v2);
      } while (!IsUVInsideTrim(u2, v2, f.s[1].surface));
      f.u1 = u1, f.v1 = v1, f.u2 = u2, f.v2 = v2;
      ++f.seed_solves;
      if (SolveFilletContactMinNorm() == 0) append_current_start(f);
      // The next trial goes on from where this solve left surface 1.
      u1 = f.u1, v1 = f.v1;
    }
  }
  return 1;
}

double CoveredStartDistance(double tolerance, double working_radius) {
  return std::max(2 * tolerance + 0.86, 0.1 * working_radius);
}

int DropCoveredStarts() {
  FilletState& f = fillet_state();
  zor_message(kMsgTracing);
  const double d = CoveredStartDistance(global_tolerance(), f.working_radius);
  int kept = 0;
  for (int i = 0; i < f.start_count; ++i) {
    const FilletStartPair& s = f.starts[i];
    if (PointNearChain(s.p1, f.chains[0], d) && PointNearChain(s.p2, f.chains[1], d)) continue;
    f.starts[kept++] = s;
  }
  f.start_count = kept;
  zor_message(0);
  return 1;
}

}  // namespace zor::modelling
