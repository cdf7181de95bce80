// All cutter boundary curves of one surface pair: seeds from the domain
// edges and from random parameter pairs, a trace through the first seed
// left, the seeds on the new curve dropped, until none is left.
#include <algorithm>
#include <cmath>

#include "base/command_queries.h"
#include "base/messages.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/trim_inside.h"
#include "model/views.h"
#include "model/vec3.h"
#include "modelling/curve_edit.h"
#include "modelling/shell_fillet.h"
#include "modelling/silhouette_boundary.h"
#include "platform/crt_random.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

constexpr int kMsgFiltering = 162;
constexpr double kRandScale = 3.051850947599719e-05;  // 1 / 32767
// Draws for a point inside the trims before a surface counts as having no
// kept region.
constexpr int kMaxDraws = 10000;

enum class Draw { kInside, kNone, kEsc };

// A random parameter point inside the slot's trims. Trims that keep no
// area would draw for ever: the draws are bounded and poll Esc.
Draw draw_inside(ShellSlot& s) {
  ToleranceScope tol(1e-5);
  for (int i = 0; i < kMaxDraws; ++i) {
    if (i > 0 && i % 256 == 0 && zor_esc_hit()) return Draw::kEsc;
    s.u = plat::crt_rand() * s.umax * kRandScale;
    s.v = plat::crt_rand() * s.vmax * kRandScale;
    if (IsUVInsideTrim(s.u, s.v, s.surface)) return Draw::kInside;
  }
  return Draw::kNone;
}

// 0 on Esc.
int random_seeds(ShellFilletContext& c) {
  for (int outer = 0; outer < 11; ++outer) {
    const Draw first = draw_inside(c.slot[0]);
    if (first != Draw::kInside) return first == Draw::kEsc ? 0 : 1;
    for (int inner = 0; inner < 11; ++inner) {
      if (zor_esc_hit()) return 0;
      const Draw second = draw_inside(c.slot[1]);
      if (second != Draw::kInside) return second == Draw::kEsc ? 0 : 1;
      if (SolveContactPair(c) == 0) RecordSeed(c);
    }
  }
  return 1;
}

void set_current(ShellFilletContext& c, const ContactSeed& s) {
  c.slot[0].u = s.u1, c.slot[0].v = s.v1, c.slot[1].u = s.u2, c.slot[1].v = s.v2;
}

bool is_interior(const ShellFilletContext& c) {
  for (const ShellSlot& s : c.slot) {
    if (std::fabs(s.u - s.umax) <= 0.001 || std::fabs(s.v - s.vmax) <= 0.001 || std::fabs(s.u) <= 0.001 ||
        std::fabs(s.v) <= 0.001)
      return false;
  }
  return true;
}

// The backward chain reversed and the forward chain after it, as a chain.
Obj3D* join_chains(Obj3D* backward, Obj3D* forward) {
  Obj3D* b = Obj3D_ChainToPolyline(backward);
  Obj3D* f = Obj3D_ChainToPolyline(forward);
  if (!b || !f) return forward;
  curve_reverse(CurveOf(b));
  Obj3D* joined = JoinCurves(b, f);
  if (!joined) return forward;
  Obj3D* chain = Obj3D_CurveToChain(joined);
  Obj3D_Delete(joined);
  return chain ? chain : forward;
}

// 0 on Esc or a chain without memory.
int trace_seed(ShellFilletContext& c, const ContactSeed& seed) {
  c.chain[0] = Obj3D_CreateChain();
  c.chain[1] = c.two_curve ? Obj3D_CreateChain() : nullptr;
  if (!c.chain[0] || (c.two_curve && !c.chain[1])) return 0;
  if (!TraceContactCurve(c)) return 0;
  RestoreSlotOrder(c);
  const bool backward = (c.interior_seed && !c.closed) || c.backward_mark;
  if (c.interior_seed && !c.closed) c.backward_mark = true;
  if (!backward) return 1;
  c.d = -c.d;
  set_current(c, seed);
  Obj3D* forward[2] = {c.chain[0], c.chain[1]};
  c.chain[0] = Obj3D_CreateChain();
  c.chain[1] = c.two_curve ? Obj3D_CreateChain() : nullptr;
  if (!c.chain[0] || (c.two_curve && !c.chain[1])) return 0;
  const int n = TraceContactCurve(c);
  if (!n) return 0;
  RestoreSlotOrder(c);
  for (int k = 0; k < 2; ++k) {
    if (!forward[k]) continue;
    c.chain[k] = n >= 2 ? join_chains(c.chain[k], forward[k]) : forward[k];
  }
  return 1;
}

// Drops the seeds within 1.5 (both distances together) of the new curve.
// A curve of one point covers its own seed only.
void drop_covered_seeds(ShellFilletContext& c) {
  Obj3D* poly[2] = {Obj3D_ChainToPolyline(c.chain[0]), c.two_curve ? Obj3D_ChainToPolyline(c.chain[1]) : nullptr};
  auto count = [](Obj3D* e) { return CurveOf(e) ? CurveOf(e)->count : 0; };
  if (!poly[0] || count(poly[0]) < 2 || (c.two_curve && (!poly[1] || count(poly[1]) < 2))) {
    c.seeds.erase(c.seeds.begin());
  } else {
    zor_message(kMsgFiltering);
    size_t kept = 0;
    for (ContactSeed& s : c.seeds) {
      s.u1 = std::clamp(s.u1, 0.0, c.slot[0].umax);
      s.v1 = std::clamp(s.v1, 0.0, c.slot[0].vmax);
      s.u2 = std::clamp(s.u2, 0.0, c.slot[1].umax);
      s.v2 = std::clamp(s.v2, 0.0, c.slot[1].vmax);
      set_current(c, s);
      EvalContactPair(c);
      const double p1[3] = {c.slot[0].P.x, c.slot[0].P.y, c.slot[0].P.z};
      const double p2[3] = {c.slot[1].P.x, c.slot[1].P.y, c.slot[1].P.z};
      const double d1 = PointPolylineDistance(p1, poly[0]);
      const double d2 = c.two_curve ? PointPolylineDistance(p2, poly[1]) : 0;
      if (std::fabs(d1) + std::fabs(d2) > 1.5) c.seeds[kept++] = s;
    }
    c.seeds.resize(kept);
    zor_message(0);
  }
  for (Obj3D* p : poly)
    if (p) Obj3D_Delete(p);
}

void output_chain(ShellFilletContext& c, int k) {
  // A trace that stayed at its seed is no curve.
  const PointChain* chain = ChainOf(c.chain[k]);
  if (!chain || chain->count < 2) return;
  Obj3D* out;
  if (global_tolerance() > 0.0001) {
    ToleranceScope tol(0.0001);
    out = Obj3D_TessellateCurve(c.chain[k]);
  } else {
    out = Obj3D_ChainToPolyline(c.chain[k]);
  }
  if (!out) return;
  Obj3D_UpdateExtent(out);
  zor_display_entity(out);
  EntList_Prepend(&c.results[k], out);
}

}  // namespace

int ShellPairFillet(ShellFilletContext& c) {
  c.R = c.block.R;
  c.D = c.block.D;
  c.mode = c.block.mode;
  c.d = 1;
  c.count = 0;
  c.near_parallel = c.coincident = c.closed = c.interior_seed = c.backward_mark = false;
  c.stagnation_mode = 0;
  c.stagnation_limit = 5;
  c.two_curve = std::fabs(c.R) > 0.01;
  c.exchanged = false;
  c.seeds.clear();
  if (!ScanEdgeSeeds(c)) return 0;
  for (ShellSlot& s : c.slot) s.umax = s.surface->u_range, s.vmax = s.surface->v_range;
  if (!random_seeds(c)) return 0;
  while (!c.seeds.empty()) {
    const ContactSeed seed = c.seeds.front();
    set_current(c, seed);
    if (is_interior(c)) c.interior_seed = true;
    if (!trace_seed(c, seed)) return 0;
    drop_covered_seeds(c);
    if (c.two_curve) output_chain(c, 1);
    output_chain(c, 0);
  }
  return 1;
}

}  // namespace zor::modelling
