// The whole image of a curve on a surface or a shell: the curve trace run
// piece after piece, and on a shell surface after surface along the curve,
// the 3D pieces that meet joined into one.
#include <cmath>
#include <limits>

#include "base/entry_table.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/point_projection.h"
#include "model/surface_param.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/curve_projection.h"
#include "modelling/polyline_join.h"

using namespace zor::model;

namespace {

constexpr double kJoinGap = 0.3;

// The spline the walk and the trace follow: the curve itself, or the one
// through the points of a line or polyline (owned by the caller).
Obj3D* as_spline(Obj3D* curve) {
  if (!curve || (curve->type & kTypeSpline)) return curve;
  return Obj3D_PolylineToSpline(curve);
}

// Restores the projection option word on every way out of the shell walk.
class OptionWordScope {
 public:
  explicit OptionWordScope(int word) { projection_state().option_word = word; }
  ~OptionWordScope() { projection_state().option_word = 2; }
  OptionWordScope(const OptionWordScope&) = delete;
  OptionWordScope& operator=(const OptionWordScope&) = delete;
};

void prepend_as_chain(EntListNode** list, Obj3D* poly) {
  if (!poly) return;
  Obj3D* chain = Obj3D_CurveToChain(poly);
  Obj3D_Delete(poly);
  if (chain) EntList_Prepend(list, chain);
}

EntListNode* walk_shell(Obj3D* shell, Obj3D* curve, int option) {
  const CurveRecord* c = CurveOf(curve);
  const double k = span_count(c), step = ParamStep();
  ProjectionState& st = projection_state();
  st.restart_t = 0;
  EntListNode* list = nullptr;
  Obj3D* current = nullptr;
  for (double t = 0; t <= k;) {
    if (esc_pressed()) {
      EntList_Free(&list);
      return nullptr;
    }
    t = std::min(t, k);
    Point3d Q;
    curve_eval(c, t, &Q.x);
    Obj3D* surface = nullptr;
    int index = -1;
    if (FindShellSurfaceUnderPoint(shell, &Q.x, &surface, &index) != 0) {
      t += step;
      continue;
    }
    if (!st.nearest) st.restart_t = std::max(t - step, 0.0);
    if (Obj3D* piece = ProjectCurveOnSurface(surface, curve, option)) {
      if (option & kProjectUV) {
        Obj3D_AttachToSurface(piece, surface);
        EntList_Prepend(&list, piece);
      } else {
        Obj3D* poly = Obj3D_ChainToPolyline(piece);
        Obj3D_Delete(piece);
        Obj3D* joined = current && poly ? zor::modelling::join_polylines_within(current, poly, kJoinGap) : nullptr;
        if (joined) {
          current = joined;
        } else if (poly) {
          // Pieces that do not meet stay separate curves.
          prepend_as_chain(&list, current);
          current = poly;
        }
      }
    }
    // The walk always moves on, even where a trace ended before t.
    t = std::max(st.restart_t + 0.001, t + 0.001);
    option |= kProjectContinue;
  }
  prepend_as_chain(&list, current);
  return list;
}

// The machining strategies and the scripts reach the projections by name.
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("ProjectEntity", reinterpret_cast<void*>(&ProjectEntity)),
     ZorRegisterEntry("ProjectCurveOnSurface", reinterpret_cast<void*>(&ProjectCurveOnSurface)), true);

}  // namespace

extern "C" {

int FindShellSurfaceUnderPoint(Obj3D* shell, const double P[3], Obj3D** out, int* index) {
  *index = -1;
  const ShellData* sh = ShellOf(shell);
  if (!sh || shell->type != kTypeShell) return 1;
  Obj3D* point = Obj3D_CreatePoint(P[0], P[1], P[2]);
  if (!point) return 1;
  ProjectionState& st = projection_state();
  const double margin = std::fabs(st.cutter.allowance) + 0.5 + st.cutter.diameter / 2;
  const int view = GetWorkView();
  const bool box_test = !st.nearest && !st.approach && !st.along_direction && view >= 0 && view <= 3;
  const int ax = view == 2 ? 1 : 0, ay = view == 1 || view == 2 ? 2 : 1;
  double best = std::numeric_limits<double>::max();
  for (int i = 0; i < sh->count; ++i) {
    Obj3D* s = sh->members[i];
    if (box_test) {
      double lo[3], hi[3];
      // A surface without a wireframe has no box to test.
      if (Obj3D_GetExtent(s, lo, hi, 0)) {
        const bool inside = P[ax] > lo[ax] - margin && P[ax] < hi[ax] + margin && P[ay] > lo[ay] - margin &&
                            P[ay] < hi[ay] + margin;
        if (!inside) continue;
      }
    }
    Obj3D* pt = ProjectPointEntityAlongView(s, point);
    if (!pt) continue;
    const Point3d d = PointOf(pt)->point - P3(P);
    if (const double d2 = vec3_dot(d, d); d2 < best) {
      best = d2;
      *out = s;
      *index = i;
    }
    Obj3D_Delete(pt);
  }
  Obj3D_Delete(point);
  return *index >= 0 ? 0 : 1;
}

EntListNode* ProjectCurveOnShell(Obj3D* shell, Obj3D* curve, int option) {
  Obj3D* spline = as_spline(curve);
  if (!spline || !CurveOf(spline)) return nullptr;
  EntListNode* list;
  {
    const OptionWordScope word(option);
    list = walk_shell(shell, spline, option);
  }
  if (spline != curve) Obj3D_Delete(spline);
  return list;
}

EntListNode* ProjectEntity(Obj3D* target, Obj3D* curve, int option) {
  if (!target || !curve) return nullptr;
  if (target->type == kTypeShell) return ProjectCurveOnShell(target, curve, option);
  Obj3D* spline = as_spline(curve);
  if (!spline) return nullptr;
  EntListNode* list = nullptr;
  for (Obj3D* piece = ProjectCurveOnSurface(target, spline, option); piece;
       piece = ProjectCurveOnSurface(target, spline, option)) {
    EntList_Prepend(&list, piece);
    projection_state().restart_t += 0.0001;
    option |= kProjectContinue;
  }
  if (spline != curve) Obj3D_Delete(spline);
  return list;
}

}  // extern "C"
