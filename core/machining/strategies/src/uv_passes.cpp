// The UV window of the surface strategies and the preparation of their
// passes.
#include "strategies/uv_passes.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "base/entry_table.h"
#include "base/messages.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/views.h"
#include "modelling/trim_loops.h"
#include "strategies/strategy_frame.h"
#include "strategies/surface_choices.h"
#include "strategies/uv_shape_step.h"
#include "toolpath/path_list.h"

namespace zor::strategies {
namespace {

constexpr int kErrNoMemory = 201;
constexpr int kErrPassCount = 309;
constexpr int kErrTooManyPasses = 606;
// More passes than this are not offered: the scallop asked is then left
// higher, and the person is told so.
constexpr int kMostPasses = 10000;
constexpr int kPromptPassCount = 136;
constexpr int kQuestionAcceptWindow = 70;
constexpr int kBorderColour = 13;
constexpr int kMinSamples = 10;

struct Point {
  double u, v;
};

// Returns a curve that the caller owns, with its next pointer null. When one of the arrays can't
// be had, the part already made is released and null comes back, so no half-filled curve gets out.
// FreeUVCurves releases with the matching forms of delete.
UVCurve* make_curve(const std::vector<Point>& points) {
  auto* c = new (std::nothrow) UVCurve{static_cast<int>(points.size()), nullptr, nullptr, nullptr};
  if (!c) return nullptr;
  c->u = new (std::nothrow) double[points.size()];
  c->v = new (std::nothrow) double[points.size()];
  if (!c->u || !c->v) {
    delete[] c->u;
    delete[] c->v;
    delete c;
    return nullptr;
  }
  for (size_t i = 0; i < points.size(); ++i) c->u[i] = points[i].u, c->v[i] = points[i].v;
  return c;
}

// The points of a loop of the surface, its last point made its first.
std::vector<Point> loop_points(const Point3d* p, int count, bool reversed) {
  std::vector<Point> out;
  for (int i = 0; i < count; ++i) {
    // Reversed, four points are read as 3, 2, 1, 0.
    const Point3d& q = p[reversed ? count - 1 - i : i];
    out.push_back({q.x, q.y});
  }
  // The last point is overwritten, not appended: the count stays as given and the loop closes
  // exactly, without a rounding gap.
  if (!out.empty()) out.back() = out.front();
  return out;
}

// The longest row of chords of the surface along u (or along v).
double longest_row(const SurfaceData* s, bool along_u) {
  // At least ten samples each way also keeps the divisions by per_row - 1 and rows - 1 below away
  // from zero, and t runs from 0 to 1 with both borders included.
  const int per_row = std::max(along_u ? s->pts_per_vline : s->pts_per_uline, kMinSamples);
  const int rows = std::max(along_u ? s->vline_count : s->uline_count, kMinSamples);
  double longest = 0.0;
  for (int r = 0; r < rows; ++r) {
    double length = 0.0, prev[3] = {0, 0, 0};
    for (int i = 0; i < per_row; ++i) {
      const double t = static_cast<double>(i) / (per_row - 1), w = static_cast<double>(r) / (rows - 1);
      double P[3], d[5][3];
      // The derivatives are asked for only because the call fills them; the length needs the
      // position P alone.
      GeomQuery(s, along_u ? t * s->u_range : w * s->u_range, along_u ? w * s->v_range : t * s->v_range, P, d[0],
                d[1], d[2], d[3], d[4]);
      if (i > 0) length += std::sqrt((P[0] - prev[0]) * (P[0] - prev[0]) + (P[1] - prev[1]) * (P[1] - prev[1]) +
                                     (P[2] - prev[2]) * (P[2] - prev[2]));
      for (int k = 0; k < 3; ++k) prev[k] = P[k];
    }
    longest = std::max(longest, length);
  }
  return longest;
}

// The number of passes: computed, then shown to the person unless fixed.
// 0 when the person cancels.
int pass_count(double spacing, double step, bool fixed, double scallop) {
  // One more pass than there are gaps: a spacing of 10 with a step of 2.5 gives 5 passes.
  const double wanted = spacing / step + 1;
  // The comparison comes before the cast, because converting a double too large for an int is
  // undefined.
  int n = wanted < kMostPasses ? static_cast<int>(wanted) : kMostPasses;
  // From 10000 up to just below 10001 the cap takes nothing away, so the message starts at 10001.
  // The limit of 1e15 keeps the cast to long long in range.
  if (wanted >= kMostPasses + 1)
    zor_error_message(kErrTooManyPasses, scallop, static_cast<long long>(std::min(wanted, 1e15)), kMostPasses);
  if (fixed) return n;
  const auto edit = shell::entry<int(int, int, ...)>("zor_edit_params");
  // Without the editor the computed number stands as it is.
  if (!edit) return n;
  // A number below 1 is reported and asked for again. An answer other than 1 from the editor gives
  // 0, which makes PrepareUVPasses stop.
  for (;;) {
    if (edit(0, kPromptPassCount, &n) != 1) return 0;
    if (n >= 1) return n;
    zor_error_message(kErrPassCount);
  }
}

// The border of the window drawn on the surface, as a polyline.
Obj3D* draw_border(const SurfaceData* s, const double w[4]) {
  const int per_side = std::max(std::max(s->vline_count, s->uline_count), 2);
  // The first corner is repeated at the end so that side + 1 is valid for the fourth side too.
  const double corners[5][2] = {{w[0], w[1]}, {w[2], w[1]}, {w[2], w[3]}, {w[0], w[3]}, {w[0], w[1]}};
  std::vector<double> xyz;
  for (int side = 0; side < 4; ++side)
    for (int i = 0; i < per_side; ++i) {
      // Dividing by per_side stops each side one sample short of its end corner, which the next
      // side then supplies. With two samples per side that makes 8 different points, and the
      // closing point makes 9.
      const double t = static_cast<double>(i) / per_side;
      const double u = corners[side][0] + t * (corners[side + 1][0] - corners[side][0]);
      const double v = corners[side][1] + t * (corners[side + 1][1] - corners[side][1]);
      double P[3], d[5][3];
      GeomQuery(s, u, v, P, d[0], d[1], d[2], d[3], d[4]);
      xyz.insert(xyz.end(), {P[0], P[1], P[2]});
    }
  xyz.insert(xyz.end(), {xyz[0], xyz[1], xyz[2]});
  Obj3D* border = Obj3D_PolylineFromPoints(xyz.data(), static_cast<int>(xyz.size() / 3));
  if (!border) return nullptr;
  border->colour = kBorderColour;
  Obj3D_SetFlags(border, kStateClearBits | 2);
  zor_display_entity(border);
  return border;
}

}  // namespace
}  // namespace zor::strategies

using namespace zor::strategies;

extern "C" {

// The head moves on with each curve released, so the caller's pointer ends as null and a second
// call does nothing.
void FreeUVCurves(UVCurve** list) {
  while (list && *list) {
    UVCurve* next = (*list)->next;
    delete[] (*list)->u;
    delete[] (*list)->v;
    delete *list;
    *list = next;
  }
}

// Leaves the window in the shared run state, where PrepareUVPasses reads it, so this has to run
// first. Returns 1 when the window is set, and 0 when there is no surface data or the person
// cancels.
int ChooseSurfaceUVWindow(Obj3D* surface, int whole) {
  const SurfaceData* s = SurfaceOf(surface);
  if (!s) return 0;
  double* w = surface_run_state().window;
  // The window is held as least u, least v, greatest u, greatest v. The full range stays in force
  // when no loop points can be copied.
  w[0] = 0.0, w[1] = 0.0, w[2] = s->u_range, w[3] = s->v_range;
  if (surface->type & kTypeTrimmed) {
    Point3d* points = nullptr;
    int count = 0;
    if (CopyLoopPoints(s, nullptr, &points, &count) && points && count > 0) {
      // Box round the copied loop: points (2,1), (5,1) and (5,4) give the window 2, 1, 5, 4.
      w[0] = w[2] = points[0].x;
      w[1] = w[3] = points[0].y;
      for (int i = 1; i < count; ++i) {
        w[0] = std::min(w[0], points[i].x), w[2] = std::max(w[2], points[i].x);
        w[1] = std::min(w[1], points[i].y), w[3] = std::max(w[3], points[i].y);
      }
    }
    zor::model::model_free(points);
  }
  if (whole) return 1;
  const auto dialog = zor::shell::entry<int(double*, const double*, const double*)>("UvWindowDialog");
  if (!dialog) return zor::shell::command_unavailable("UvWindowDialog");
  const double lower[4] = {0, 0, 0, 0}, upper[4] = {s->u_range, s->v_range, s->u_range, s->v_range};
  // The dialog edits the window in place, so an answer of 0 to the question opens it again with
  // the values last entered; 1 accepts and a negative answer cancels.
  for (;;) {
    if (dialog(w, lower, upper) != 1) return 0;
    Obj3D* border = draw_border(s, w);
    const int answer = zor_message_wait(kQuestionAcceptWindow);
    // The border goes before the answer is looked at, so none of the ways out leaves it in the
    // model.
    if (border) Obj3D_Delete(border);
    RedrawView();
    if (answer == 1) return 1;
    if (answer < 0) return 0;
  }
}

// Works out the number of passes, their step in the parameter plane and the boundary curves the
// planner takes. On success the caller owns the curves and releases them with FreeUVCurves; on
// failure *boundaries is not written.
int PrepareUVPasses(Obj3D* surface, double a, double* step, UVCurve** boundaries, int fixed) {
  const SurfaceData* s = SurfaceOf(surface);
  // Both ranges are divided by below.
  if (!s || s->u_range <= 0.0 || s->v_range <= 0.0) return 0;
  SurfaceRunState& st = surface_run_state();
  const double* w = st.window;
  // The longest row is scaled by the window's share of the range: a row of 100 under a window from
  // 0.25 to 0.75 of a unit range counts as 50.
  const double lu = longest_row(s, true) * (w[2] - w[0]) / s->u_range;
  const double lv = longest_row(s, false) * (w[3] - w[1]) / s->v_range;
  // The distance to be covered across the passes. At angle 0 it is lv alone, since the passes then
  // lie side by side along v.
  const double spacing = std::fabs(lu * std::sin(a) + lv * std::cos(a));
  const auto& cutter = zor::toolpath::path_writer_settings();
  const double r = cutter.D / 2.0;
  // A ball meets the surface with its own radius; a flat bottom with its
  // edge, so its step comes from the surface's slopes as well.
  const double metric = cutter.R < r - 1e-9 ? ShapeScallopStep(surface, a, cutter.D, cutter.R, st.scallop, spacing)
                                            : ScallopStep(r, st.scallop, MinNormalCurvature(surface, a), spacing);
  const int n = pass_count(spacing, metric, fixed != 0, st.scallop);
  if (n < 1) return 0;
  // Five passes have four gaps; a single pass takes the whole spacing, which avoids a division by
  // zero.
  st.metric_step = n > 1 ? spacing / (n - 1) : spacing;
  // Across the passes in the parameter plane.
  double cu = std::sin(a), cv = std::cos(a);
  const double len = std::hypot(cu, cv);
  cu /= len, cv /= len;
  // The window's size across the passes, in parameter units. The step is taken 1e-7 short so that
  // the last pass stays inside the window: an extent of 1 with 5 passes gives 0.2499999.
  const double extent = std::fabs((w[2] - w[0]) * cu + (w[3] - w[1]) * cv);
  *step = n > 1 ? extent / (n - 1) - 1e-7 : extent;
  // The trimming loops, each put at the head: the first in its stored
  // order when it runs counter-clockwise, every other one reversed.
  UVCurve* list = nullptr;
  bool ok = true;
  if (surface->type & kTypeTrimmed) {
    bool first = true;
    for (EntListNode* node = s->curves; node && ok; node = node->next) {
      Point3d* points = nullptr;
      int count = 0;
      EntListNode* used = CopyLoopPoints(s, node, &points, &count);
      if (!used) break;
      // The orientation is asked for the first loop only; the later ones are reversed whatever it
      // is.
      const bool reversed = !first || LoopOrientation(used->entity) != -1;
      UVCurve* c = points ? make_curve(loop_points(points, count, reversed)) : nullptr;
      zor::model::model_free(points);
      if (!c) ok = false;
      else c->next = list, list = c;
      first = false;
      // The search goes on behind the node that CopyLoopPoints returned, so the same loop isn't
      // taken twice.
      node = used;
    }
  }
  if (ok) {
    // The window is added last and so heads the list. It runs counter-clockwise when its limits
    // ascend, and on an untrimmed surface it is the only curve.
    UVCurve* window = make_curve({{w[0], w[1]}, {w[2], w[1]}, {w[2], w[3]}, {w[0], w[3]}, {w[0], w[1]}});
    if (window) window->next = list, list = window;
    ok = window != nullptr;
  }
  if (!ok) {
    zor_error_message(kErrNoMemory);
    FreeUVCurves(&list);
    return 0;
  }
  *boundaries = list;
  return 1;
}

}  // extern "C"
