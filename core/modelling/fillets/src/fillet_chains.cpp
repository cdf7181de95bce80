// The contact chains of one surface pair: start positions from the edge
// and random searches, a march from each (both ways from an interior
// start, the two directions joined), closing, dropping of degenerate and
// covered tracks, and every piece handed to the pair's lists.
#include "modelling/fillet_chains.h"

#include <algorithm>
#include <cfloat>
#include <utility>

#include "base/command_queries.h"
#include "base/messages.h"
#include "model/curve_eval.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/surface_param.h"
#include "model/vec3.h"
#include "modelling/fillet_entities.h"
#include "modelling/fillet_extension.h"
#include "platform/crt_random.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

constexpr int kMsgTracing = 162;

double sq(Point3d a) { return vec3_dot(a, a); }

int chain_slots(const FilletState& f) { return f.keep_param_chains ? 5 : 3; }

bool create_chains(FilletState& f) {
  for (int k = 0; k < 5; ++k) f.chains[k] = nullptr;
  for (int k = 0; k < chain_slots(f); ++k)
    if (!(f.chains[k] = Obj3D_CreateChain())) return false;
  return true;
}

void delete_chains(Obj3D* chains[5]) {
  for (int k = 0; k < 5; ++k) DeleteEntityRef(&chains[k]);
}

bool first_last(Obj3D* chain, Point3d* first, Point3d* last) {
  const PointChain* c = ChainOf(chain);
  if (!c || !c->head || !c->tail) return false;
  *first = c->head->point, *last = c->tail->point;
  return true;
}

// Both start searches; false when either stopped (Esc).
bool search_starts(FilletState& f) {
  f.second_phase = 1;
  const int edge = SearchEdgeStarts();
  f.second_phase = 0;
  RestoreFilletOrder();
  return edge != 0 && SeedStartPairs() != 0;
}

// The second direction of an interior start, joined to the first in
// f.chains (the joined chain runs from the far end of the second direction
// through the start to the far end of the first). 1 joined, 2 the second
// direction added nothing (the first stands alone), 0 the attempt is
// dropped, -1 Esc.
int march_second_direction(FilletState& f, const double start[4]) {
  Obj3D* first[5];
  std::copy(f.chains, f.chains + 5, first);
  const int first_count = f.point_count;
  f.u1 = start[0], f.v1 = start[1], f.u2 = start[2], f.v2 = start[3];
  f.direction = static_cast<short>(-f.direction);
  if (!create_chains(f)) {
    delete_chains(f.chains);
    delete_chains(first);
    return 0;
  }
  const int r = MarchContactChain();
  if (r <= 0) {
    delete_chains(f.chains);
    delete_chains(first);
    return r == -1 ? -1 : 0;
  }
  if (f.point_count == 1) {
    delete_chains(f.chains);
    std::copy(first, first + 5, f.chains);
    f.point_count = first_count;
    return 2;
  }
  RestoreFilletOrder();
  const int second_count = f.point_count;
  for (int k = 0; k < chain_slots(f); ++k) {
    Obj3D* a = f.chains[k];
    Obj3D* b = first[k];
    f.chains[k] = first[k] = nullptr;
    Obj3D* joined = nullptr;
    if (a && b && ChainToPolylineInPlace(&a) && ChainToPolylineInPlace(&b)) {
      curve_reverse(CurveOf(a));
      joined = JoinPolylinePair(a, b);
    }
    if (!joined) {
      DeleteEntityRef(&a);
      DeleteEntityRef(&b);
      delete_chains(f.chains);
      delete_chains(first);
      return 0;
    }
    f.chains[k] = joined;
    if (!CurveToChainInPlace(&f.chains[k])) {
      delete_chains(f.chains);
      delete_chains(first);
      return 0;
    }
  }
  f.point_count = first_count + second_count - 1;
  return 1;
}

// A point-chain copy of a chain, or none.
Obj3D* chain_copy(Obj3D* chain) {
  Obj3D* copy = Obj3D_Copy(chain);
  return copy ? CurveToChainInPlace(&copy) : nullptr;
}

void append(EntListNode* lists[6], int list, Obj3D* entity) { EntList_Append(&lists[list], entity); }

// Branch A of the hand-over: closing, extension and boundary chains of a
// one-radius piece built as a trimmed surface or extended. 1 listed, 0 the
// chains were dropped, 2 an extension failed, -1 Esc, -6 no memory.
int hand_over_extended(FilletState& f, EntListNode* lists[6], int meets[2]) {
  const int opts = f.options;
  const bool boundaries = (f.surface_result && (opts & kTrimBase)) || (opts & kMakeCurves);
  if (f.start_count > 0 && f.point_count > 6 && CloseContactChains(meets) == -6) return 0;
  if ((meets[0] || meets[1]) && ChainCollapsed(f.chains[0], 0.1 * f.working_radius) &&
      ChainCollapsed(f.chains[1], 0.1 * f.working_radius))
    return 0;
  Obj3D* copy[2] = {chain_copy(f.chains[0]), chain_copy(f.chains[1])};
  Obj3D* boundary[2] = {nullptr, nullptr};
  int keep[2] = {0, 0};
  Obj3D* ends = nullptr;
  if (meets[0] || meets[1]) {
    for (int k = 0; k < 2; ++k)
      if (meets[k]) std::swap(boundary[k], copy[k]), keep[k] = 1;
  } else {
    if (!(ends = Obj3D_CreateChain())) {
      DeleteEntityRef(&copy[0]);
      DeleteEntityRef(&copy[1]);
      return -6;
    }
    Obj3D** piece[3] = {&f.chains[0], &f.chains[1], &f.chains[2]};
    Obj3D** params[2] = {&f.chains[3], &f.chains[4]};
    if (!ExtendFilletPiece(f.surface_result, piece, boundary, params, keep, f.s[0].surface, f.s[1].surface, opts,
                           ends, f.working_radius)) {
      DeleteEntityRef(&copy[0]);
      DeleteEntityRef(&copy[1]);
      DeleteEntityRef(&ends);
      return 2;
    }
  }
  if (zor_esc_hit()) {
    for (Obj3D** e : {&copy[0], &copy[1], &boundary[0], &boundary[1], &ends}) DeleteEntityRef(e);
    return -1;
  }
  if (boundaries && !meets[0] && !meets[1])
    for (int k = 0; k < 2; ++k)
      if (!boundary[k]) std::swap(boundary[k], copy[k]);
  DeleteEntityRef(&copy[0]);
  DeleteEntityRef(&copy[1]);
  for (int k = 0; k < 2; ++k) {
    if (keep[k] && f.chains[3 + k]) {
      append(lists, kListParams, f.chains[3 + k]);
    } else {
      DeleteEntityRef(&f.chains[3 + k]);
      append(lists, kListParams, nullptr);
    }
    f.chains[3 + k] = nullptr;
  }
  if (boundaries) {
    append(lists, kListBoundaries, boundary[0]);
    append(lists, kListBoundaries, boundary[1]);
  } else {
    DeleteEntityRef(&boundary[0]);
    DeleteEntityRef(&boundary[1]);
  }
  append(lists, kListEndPoints, ends);
  return 1;
}

// Hands the current piece to the lists (steps 15 to 19 of a record).
// 1 listed, 0 dropped, 2 an extension failed, -1 Esc, -6 no memory.
int hand_over(FilletState& f, EntListNode* lists[6]) {
  int meets[2] = {0, 0};
  if (f.start_count == 0 && f.point_count > 6 && CloseContactChains(meets) == -6) return 0;
  if (f.point_count == 1) return 0;
  if (!f.two_radius) {
    if ((f.surface_result && (f.options & kTrimBase)) || (f.options & kExtend)) {
      const int r = hand_over_extended(f, lists, meets);
      if (r != 1) return r;
    } else {
      if (f.options & kMakeCurves) {
        for (int k = 0; k < 2; ++k) {
          append(lists, kListBoundaries, chain_copy(f.chains[k]));
          append(lists, kListParams, f.chains[3 + k]);
          f.chains[3 + k] = nullptr;
        }
      }
      // An unextended piece has no end points, but its entry keeps the
      // end-point list in step with the contact chains, which the results
      // walk together.
      append(lists, kListEndPoints, nullptr);
    }
  }
  DeleteEntityRef(&f.chains[3]);
  DeleteEntityRef(&f.chains[4]);
  append(lists, kListContacts, f.chains[0]);
  append(lists, kListContacts, f.chains[1]);
  append(lists, kListCentres, f.chains[2]);
  f.chains[0] = f.chains[1] = f.chains[2] = nullptr;
  return 1;
}

void remove_start(FilletState& f, int i) {
  if (i < 0 || i >= f.start_count) return;
  f.starts.erase(f.starts.begin() + i);
  --f.start_count;
}

}  // namespace

void BeginFilletRun() {
  fillet_state().parameter_sign = 1;
  plat::crt_srand(1);
}

void ExchangeFilletSurfaces() {
  FilletState& f = fillet_state();
  std::swap(f.s[0], f.s[1]);
  std::swap(f.u1, f.u2);
  std::swap(f.v1, f.v2);
  std::swap(f.P1, f.P2);
  f.u2_high = f.s[1].umax;
  f.v2_high = f.s[1].vmax;
}

void RestoreFilletOrder() {
  FilletState& f = fillet_state();
  if (f.s[0].surface != f.order_mark) ExchangeFilletSurfaces();
}

void ResetContactTrace() {
  FilletState& f = fillet_state();
  f.R1 = f.base_R1, f.R2 = f.base_R2, f.D = f.base_D;
  f.Q1 = f.base_Q1, f.Q2 = f.base_Q2;
  f.direction = 1;
  f.point_count = 0;
  f.max_halvings = 5;
  f.hold_v2 = 0;
  f.closed = 0;
  f.interior_start = f.second_direction = 0;
  f.damping_mode = 0;
  f.normals_parallel = f.points_merged = 0;
  if (!(std::fabs(f.base_R1) <= 0.01 && std::fabs(f.base_R2) <= 0.01)) f.merge_test = 1;
  f.r = f.base_R1;
  f.r_diameter = 2 * f.r;
  f.strict_trim = 0;
  f.order_mark = f.s[0].surface;
}

double ChainCollapseLimit(double tolerance) {
  return tolerance < 0.01 ? 0.0001 : std::min(4 * tolerance * tolerance, 1.0);
}

int ChainCollapsed(Obj3D* chain, double limit) {
  const PointChain* c = ChainOf(chain);
  if (!c || !c->head || !c->tail) return 1;
  const Point3d first = c->head->point;
  if (sq(c->tail->point - first) > limit) return 0;
  double sum = 0;
  for (const PointNode* n = c->head->next; n; n = n->next) {
    sum += sq(n->point - first);
    if (sum > limit) return 0;
  }
  return 1;
}

int CloseContactChains(int meets[2]) {
  FilletState& f = fillet_state();
  const double tol = global_tolerance();
  const double reach = std::max(0.5 * MinTraceStep(), 2 * tol);
  const double e = std::max(reach * reach, 0.0001);
  Point3d a0, a1, b0, b1;
  const bool ok = first_last(f.chains[0], &a0, &a1) && first_last(f.chains[1], &b0, &b1);
  const double d1 = ok ? sq(a1 - a0) : DBL_MAX, d2 = ok ? sq(b1 - b0) : DBL_MAX;
  meets[0] = d1 < e, meets[1] = d2 < e;
  if (!((d1 < e && d2 < 2 * e) || (d1 < 2 * e && d2 < e))) return 0;
  for (int k = 0; k < chain_slots(f); ++k) {
    Point3d first, last;
    if (!first_last(f.chains[k], &first, &last)) return -6;
    if (Obj3D_ChainAddPoint(f.chains[k], first.x, first.y, first.z) != 1) return -6;
  }
  return 1;
}

int ContactChainsForPair(EntListNode* lists[6]) {
  FilletState& f = fillet_state();
  f.start_count = 0;
  f.starts.clear();
  for (Obj3D*& c : f.chains) c = nullptr;
  ResetContactTrace();
  f.radius_retry = 0;
  if (!search_starts(f)) return 0;
  const double R = f.base_R1, diameter = f.base_diameter;
  f.w1 = f.w2 = DBL_MAX;
  if (f.start_count == 0) {
    // No ball of R touches both surfaces anywhere sampled: try a ball a
    // radius step smaller, then one a step larger.
    const double s = f.radius_step;
    f.base_R1 -= s, f.base_R2 -= s, f.base_diameter -= s;
    ResetContactTrace();
    if (!search_starts(f)) return 0;
    if (f.start_count == 0) {
      f.base_R1 = f.base_R2 = R + s;
      f.base_diameter = diameter;
      ResetContactTrace();
      if (!search_starts(f)) return 0;
      if (f.start_count == 0) return 0;
    }
    f.base_R1 = f.base_R2 = R;
    f.base_diameter = diameter;
    ResetContactTrace();
  }
  if (f.start_count == 0) return 0;
  f.radius_retry = 1;
  for (int i = 0; i < f.start_count;) {
    zor_message(kMsgTracing);
    const FilletStartPair& rec = f.starts[i];
    const double start[4] = {rec.u1, rec.v1, rec.u2, rec.v2};
    f.u1 = start[0], f.v1 = start[1], f.u2 = start[2], f.v2 = start[3];
    for (int k = 0; k < 4; ++k) f.start_params[k] = start[k];
    const double maxes[4] = {f.s[0].umax, f.s[0].vmax, f.s[1].umax, f.s[1].vmax};
    bool interior = true;
    for (int k = 0; k < 4; ++k) interior = interior && start[k] > 0.001 && start[k] < maxes[k] - 0.001;
    if (!create_chains(f)) {
      delete_chains(f.chains);
      return -6;
    }
    const int r = MarchContactChain();
    if (r <= 0) {
      delete_chains(f.chains);
      if (r == -1) return -1;
      ++i;
      continue;
    }
    RestoreFilletOrder();
    if (interior && !f.closed) {
      const int joined = march_second_direction(f, start);
      if (joined == -1) return -1;
      if (joined == 0) {
        ++i;
        continue;
      }
    }
    const int before = f.start_count;
    DropCoveredStarts();
    // A track that passes no start, not even its own, would be marched
    // from the same record again and again: that record goes.
    if (f.start_count == before) {
      remove_start(f, i);
      delete_chains(f.chains);
      i = 0;
      continue;
    }
    i = 0;
    const double e = ChainCollapseLimit(global_tolerance());
    if (ChainCollapsed(f.chains[0], e) && ChainCollapsed(f.chains[1], e)) {
      delete_chains(f.chains);
      continue;
    }
    const int handed = hand_over(f, lists);
    if (handed == 1) continue;
    delete_chains(f.chains);
    if (handed == -1) return -1;
    if (handed == -6) return -6;
    if (handed == 2) return 0;
  }
  return 1;
}

}  // namespace zor::modelling
