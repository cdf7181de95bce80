// Cutting the trimmed region of a surface by a curve of its parameter
// plane. The new loop list is made aside, with its wireframe, and takes the
// place of the old one only when everything succeeded: a failure or a
// cancelled question leaves the surface as it was.
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/direction_arrows.h"
#include "modelling/surface_isolines.h"
#include "modelling/trim_loops.h"
#include "modelling/trimmed_isolines.h"

namespace {

using namespace zor::model;
using namespace zor::modelling;

constexpr int kPromptSide = 380;
constexpr int kErrWrongType = 302;
constexpr double kOpenGap = 0.1;

// The confirmation argument of the running trim, for the steps it calls.
struct TrimContext {
  int confirm = 0;
};
TrimContext& trim_context() {
  static TrimContext c;
  return c;
}

// A loop list made aside: the loops in order (outer first), the entities
// made for it (freed when it is given up) and the old loops it leaves out
// (freed when it is installed).
struct LoopSet {
  std::vector<Obj3D*> loops;
  std::vector<Obj3D*> created;
  std::vector<Obj3D*> dropped;

  void drop(Obj3D* loop) {
    loops.erase(std::remove(loops.begin(), loops.end(), loop), loops.end());
    auto made = std::find(created.begin(), created.end(), loop);
    if (made != created.end()) {
      created.erase(made);
      Obj3D_Delete(loop);
    } else {
      dropped.push_back(loop);
    }
  }
  void give_up() {
    for (Obj3D* e : created) Obj3D_Delete(e);
    created.clear();
  }
};

// The list nodes of the set, linked on the stack, for the tests that read
// a loop list.
std::vector<EntListNode> as_list(const std::vector<Obj3D*>& loops) {
  std::vector<EntListNode> nodes(loops.size());
  for (size_t i = 0; i < loops.size(); ++i) nodes[i] = {i + 1 < loops.size() ? &nodes[i + 1] : nullptr, loops[i], 0};
  return nodes;
}

// Makes the curve lie on the surface without putting it on the surface's
// list (the list changes only when the trim is installed).
bool lay_on(Obj3D* curve, Obj3D* surface) {
  CurveRecord* c = (curve->type & kTypeBits) == kTypePolyline ? CurveOf(curve) : nullptr;
  const SurfaceData* s = SurfaceOf(surface);
  if (!c || !s) {
    error_message(kErrWrongType);
    return false;
  }
  DisplayLock lock;
  curve->type |= kTypeOnSurface;
  c->carrier = surface;
  for (int i = 0; i < c->count; ++i) {
    c->points[i].x = std::clamp(c->points[i].x, 0.0, s->u_range);
    c->points[i].y = std::clamp(c->points[i].y, 0.0, s->v_range);
  }
  return true;
}

void lift_off(Obj3D* curve) {
  DisplayLock lock;
  curve->type &= ~kTypeOnSurface;
  if (CurveRecord* c = CurveOf(curve)) c->carrier = nullptr;
}

// A point chain becomes a polyline of its points (the chain is freed).
Obj3D* as_polyline(Obj3D* curve) {
  if ((curve->type & kTypeBits) != kTypeChain) return curve;
  Obj3D* poly = Obj3D_ChainToPolyline(curve);
  if (poly) Obj3D_Delete(curve);
  return poly;
}

bool start_set(Obj3D* surface, LoopSet& set) {
  const SurfaceData* s = SurfaceOf(surface);
  for (const EntListNode* n = s->curves; n; n = n->next) set.loops.push_back(n->entity);
  if (!set.loops.empty()) return true;
  const double U = s->u_range, V = s->v_range;
  const Point3d rect[] = {{0, 0, 0}, {0, V, 0}, {U, V, 0}, {U, 0, 0}, {0, 0, 0}};
  Obj3D* loop = Obj3D_PolylineFromPoints(&rect[0].x, 5);
  if (!loop) return false;
  set.created.push_back(loop);
  if (!lay_on(loop, surface)) return false;
  set.loops.push_back(loop);
  return true;
}

// The side question at the curve's parameter t: the direction across the
// curve on the surface and its opposite. 1 or -1 by the answer (1 without
// a question), 0 cancelled.
int ask_side(Obj3D* surface, Obj3D* curve, double t) {
  if (!trim_context().confirm) return 1;
  double uv[3], x[3], d[3] = {0, 0, 0}, n[3] = {0, 0, 0};
  Obj3D_CurvePointAt(curve, t, uv);
  Obj3D_EvalPoint(curve, t, x, d, nullptr);
  SurfaceNormal(SurfaceOf(surface), uv[0], uv[1], n);
  const Point3d across = vec3_cross(P3(d), P3(n));
  const double a[3] = {across.x, across.y, across.z}, b[3] = {-across.x, -across.y, -across.z};
  return ConfirmDirection(x, a, b, kPromptSide);
}

bool any_sample_outside(Obj3D* loop, Obj3D* region) {
  return !LoopInsideLoop(loop, region);
}

// The open curve cut: the curve joined with the outer loop becomes the new
// outer loop, on the side asked for; holes outside it go.
int open_cut(Obj3D* surface, Obj3D* curve, LoopSet& set) {
  if (!lay_on(curve, surface)) return 0;
  const int r = ask_side(surface, curve, 0.5);
  lift_off(curve);
  if (r == 0) return 0;
  Obj3D* outer = set.loops.front();
  Obj3D* joined = JoinCurveWithOuterLoop(curve, outer);
  if (!joined) return 0;
  if (LoopOrientation(joined) * r < 0) {
    Obj3D_Delete(joined);
    {
      DisplayLock lock;
      curve_reverse(CurveOf(curve));
    }
    joined = JoinCurveWithOuterLoop(curve, outer);
    if (!joined) return 0;
  }
  set.created.push_back(joined);
  if (!lay_on(joined, surface)) return 0;
  set.drop(outer);
  set.loops.insert(set.loops.begin(), joined);
  for (size_t i = set.loops.size(); i-- > 1;)
    if (any_sample_outside(set.loops[i], joined)) set.drop(set.loops[i]);
  return 1;
}

// A closed curve: 1 keeps its inside, 2 cuts it out as a hole, 0 cancelled.
int closed_mode(Obj3D* surface, Obj3D* curve, double pick) {
  const int orientation = LoopOrientation(curve);
  if (!trim_context().confirm) return orientation >= 1 ? 1 : 2;
  const int r = ask_side(surface, curve, pick);
  if (r == 0) return 0;
  return orientation * r >= 1 ? 1 : 2;
}

void keep_inside(LoopSet& set, Obj3D* curve) {
  set.drop(set.loops.front());
  std::vector<Obj3D*> holes(set.loops.begin(), set.loops.end());
  for (Obj3D* h : holes)
    if (!LoopInsideLoop(h, curve)) set.drop(h);
  set.loops.insert(set.loops.begin(), curve);
}

void cut_hole(LoopSet& set, Obj3D* curve) {
  std::vector<Obj3D*> holes(set.loops.begin() + 1, set.loops.end());
  for (Obj3D* h : holes)
    if (LoopInsideLoop(h, curve)) set.drop(h);
  set.loops.insert(set.loops.begin() + 1, curve);
}

// The set becomes the surface's loop list with its wireframe.
bool install(Obj3D* surface, LoopSet& set, TrimmedWireframe& wire, const IsoLineCounts& counts) {
  SurfaceData* s = SurfaceOf(surface);
  EntListNode* list = nullptr;
  for (size_t i = set.loops.size(); i-- > 0;) {
    if (!EntList_Prepend(&list, set.loops[i])) {
      EntList_Free(&list);
      return false;
    }
  }
  {
    DisplayLock lock;
    EntListNode* old = s->curves;
    s->curves = list;
    EntList_Free(&old);
    store_trimmed_wireframe(s, &wire, counts);
    surface->type |= kTypeTrimmed;
    for (Obj3D* loop : set.loops) Obj3D_Unlink(loop);
  }
  for (Obj3D* loop : set.dropped) Obj3D_Delete(loop);
  set.created.clear();
  Obj3D_UpdateExtent(surface);
  return true;
}

// Builds the set's wireframe and installs both; false leaves the surface.
bool finish(Obj3D* surface, LoopSet& set) {
  const IsoLineCounts counts = iso_line_counts();
  std::vector<EntListNode> nodes = as_list(set.loops);
  TrimmedWireframe wire;
  if (!build_trimmed_wireframe(SurfaceOf(surface), nodes.empty() ? nullptr : &nodes[0], counts, &wire)) return false;
  if (!install(surface, set, wire, counts)) {
    free_trimmed_wireframe(&wire);
    return false;
  }
  return true;
}

bool is_closed(Obj3D* surface, Obj3D* curve) {
  double p0[3], p1[3];
  Obj3D_CurvePointAt(curve, 0, p0);
  Obj3D_CurvePointAt(curve, 1, p1);
  const SurfaceData* s = SurfaceOf(surface);
  auto at = [&](const double* p) { return uv_surface_point(s, p[0], p[1]); };
  return len(at(p0) - at(p1)) < global_tolerance() && std::hypot(p0[0] - p1[0], p0[1] - p1[1]) < kOpenGap;
}

// The closed curve's last point is made its first.
void close_curve(Obj3D* curve) {
  CurveRecord* c = CurveOf(curve);
  DisplayLock lock;
  c->points[c->count - 1] = c->points[0];
}

}  // namespace

extern "C" {

int TrimByOpenCurve(Obj3D* surface, Obj3D* curve) {
  if (!SurfaceOf(surface) || !curve) return 0;
  curve = as_polyline(curve);
  if (!curve) return 0;
  LoopSet set;
  if (!start_set(surface, set) || !open_cut(surface, curve, set)) {
    set.give_up();
    return 0;
  }
  if (!finish(surface, set)) {
    set.give_up();
    return 0;
  }
  Obj3D_Delete(curve);
  return 1;
}

int TrimSurfaceByCurve(Obj3D* surface, Obj3D* curve, double pick, int confirm) {
  if (!SurfaceOf(surface) || !curve) return 0;
  trim_context().confirm = confirm;
  curve = as_polyline(curve);
  if (!curve || !CurveOf(curve) || CurveOf(curve)->count < 2) return 0;
  LoopSet set;
  if (!start_set(surface, set)) {
    set.give_up();
    return 0;
  }
  int mode = 3;
  if (is_closed(surface, curve)) {
    close_curve(curve);
    if (!lay_on(curve, surface)) {
      set.give_up();
      return 0;
    }
    mode = closed_mode(surface, curve, pick);
  }
  bool ok = true;
  if (mode == 1)
    keep_inside(set, curve);
  else if (mode == 2)
    cut_hole(set, curve);
  else if (mode == 3)
    ok = open_cut(surface, curve, set) == 1;
  else
    ok = false;
  ok = ok && finish(surface, set);
  if (!ok) {
    if (mode != 3) lift_off(curve);
    set.give_up();
    return 0;
  }
  if (mode == 3) Obj3D_Delete(curve);
  if (confirm) zor_display_entity(surface);
  return 1;
}

}  // extern "C"
