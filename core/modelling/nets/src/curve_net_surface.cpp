// The surfaces panel's surface through a net of curves: two families picked
// (or the second laid across the first), their crossings found, the
// surface's boundary segments and corner cross derivatives built from them.
#include "modelling/curve_net_surface.h"

#include <vector>

#include "base/entry_table.h"
#include "base/input_wait.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/curve_intersect.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/smooth_spline.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/curve_as_spline.h"
#include "modelling/direction_arrows.h"
#include "modelling/modelling_input.h"
#include "modelling/surface_isolines.h"
#include "modelling/surfaces_from_curves.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

constexpr uint32_t kCurveTypes = kTypeSpline | kTypeLine | kTypePolyline | kTypeChain;
constexpr int kPromptFirst = 17, kPromptSecond = 18;
constexpr int kAltEndFamily = 71;
constexpr int kDialogCount = 306;
constexpr int kErrTooFew = 503, kErrTooMany = 310, kErrNoMemory = 201, kErrStopped = 702;
constexpr int kMaxGridBytes = 65535, kGridRecordBytes = 40;

struct Family {
  CurveRecord* head = nullptr;
  CurveRecord* tail = nullptr;
  int id_base = 0;  // ids of the family's curves follow it
  int count = 0;
};

void append(Family& f, CurveRecord* c) {
  c->next = nullptr;
  c->prev = f.tail;
  (f.tail ? f.tail->next : f.head) = c;
  f.tail = c;
}

// The spline a family keeps of a picked curve, or null.
Obj3D* family_spline(Obj3D* curve) {
  Obj3D* in_space = nullptr;
  if (curve->type & kTypeOnSurface) {
    if (!(in_space = Obj3D_SurfaceCurveTo3D(curve))) return nullptr;
    curve = in_space;
  }
  Obj3D* s = (curve->type & (kTypeLine | kTypePolyline)) ? Obj3D_PolylineToSpline(curve) : ReparamSplineByLength(curve);
  if (in_space) Obj3D_Delete(in_space);
  return s;
}

// Takes the spline's record into the family (a copy stays drawn in the
// colour of the next surface).
bool take_into(Family& f, Obj3D* spline) {
  CurveRecord* r = CurveOf(spline);
  r->carried = f.count;
  r->number = f.id_base + f.count + 1;
  if (Obj3D* shown = Obj3D_CopyCurve(spline)) {
    {
      DisplayLock lock;
      shown->colour = PeekSurfaceColor();
    }
    zor_display_entity(shown);
  }
  append(f, take_curve_record(spline));
  ++f.count;
  return true;
}

// Picks the curves of a family: the right button and a confirmation end
// it; the first curve picked again after two others closes it (taken once
// more as the last). The count, or -1 when cancelled or a curve cannot be
// prepared; 0 when a direction question is cancelled.
int pick_family(int prompt, Family& f) {
  Obj3D* first = nullptr;
  for (;;) {
    PickResult r;
    const int status = pick_entity(prompt, kCurveTypes, &r, false);
    if (status < 0) return -1;
    if (status != kStatusPoint) {
      if (zor_get_alternative_u(kAltEndFamily) == 1) return f.count;
      continue;
    }
    const bool closing = first && r.entity == first;
    if (closing && f.count < 2) continue;
    if (!closing && !ConfirmCurveDirection(r.entity, r.u)) return 0;
    Obj3D* spline = family_spline(r.entity);
    if (!spline) return -1;
    take_into(f, spline);
    if (closing) return f.count;
    if (!first) first = r.entity;
  }
}

// The second family laid across the first: m smooth splines through the
// points of the family-1 curves at equal steps of their parameters.
bool generate_family(const Family& first, Family& second, int m) {
  for (int k = 0; k < m; ++k) {
    Obj3D* chain = Obj3D_CreateChain();
    if (!chain) return false;
    for (const CurveRecord* c = first.head; c; c = c->next) {
      double p[3];
      curve_eval(c, double(span_count(c)) / (m - 1) * k, p);
      if (Obj3D_ChainAddPoint(chain, p[0], p[1], p[2]) < 1) {
        Obj3D_Delete(chain);
        return false;
      }
    }
    Obj3D* spline = Obj3D_PolylineToSpline(chain);
    Obj3D_Delete(chain);
    if (!spline) return false;
    bezier_spline_through_points(Point3d{0, 0, 0}, Point3d{0, 0, 0}, CurveOf(spline));
    take_into(second, spline);
  }
  return true;
}

std::vector<const CurveRecord*> records(const Family& f) {
  std::vector<const CurveRecord*> v;
  for (const CurveRecord* c = f.head; c; c = c->next) v.push_back(c);
  return v;
}

// The crossings of every family-1 curve with every family-2 curve, each
// shown by a point; false when Esc stops the search.
bool find_crossings(const Family& f1, const Family& f2, bool generated, std::vector<NetCrossing>& grid) {
  const auto c1 = records(f1), c2 = records(f2);
  const int n1 = f1.count, n2 = f2.count;
  for (int i = 0; i < n1; ++i)
    for (int j = 0; j < n2; ++j) {
      NetCrossing& x = grid[i * n2 + j];
      const double m1 = span_count(c1[i]), m2 = span_count(c2[j]);
      if (generated) {
        x.t1 = j * m1 / (n2 - 1);
        x.t2 = i;
      } else {
        // The last column and row search from the curves' ends.
        const bool last_col = j == n2 - 1, last_row = i == n1 - 1;
        double d = 0;
        IntersectCurves(c1[i], last_col ? m1 : 0, last_col ? 0 : m1, c2[j], last_row ? m2 : 0, last_row ? 0 : m2, &d,
                        &x.t1, &x.t2);
      }
      double p[3], t[3];
      curve_eval_d1(c1[i], x.t1, p, t);
      x.tangent = Point3d{t[0], t[1], t[2]};
      create_marker_point(p);
      if (esc_pressed()) {
        error_message(kErrStopped);
        return false;
      }
    }
  return true;
}

// Derivative at the first, middle or last of three equally spaced values.
Point3d three_point_derivative(int at, Point3d a, Point3d b, Point3d c) {
  if (at == 0) return 0.5 * (-3.0 * a + 4.0 * b - c);
  if (at == 1) return 0.5 * (c - a);
  return 0.5 * (a - 4.0 * b + 3.0 * c);
}

}  // namespace

namespace zor::modelling {

int build_net_tables(SurfaceData* s, int n1, int n2, const NetCrossing* grid) {
  PatchGridPart& g = s->h.grid;
  const int cols = n2 - 1, rows = n1 - 1;
  std::vector<const CurveRecord*> c1, c2;
  for (const CurveRecord* c = g.first_head; c; c = c->next) c1.push_back(c);
  for (const CurveRecord* c = g.second_head; c; c = c->next) c2.push_back(c);
  // The cross derivatives are taken over three rows.
  if (int(c1.size()) != n1 || int(c2.size()) != n2 || rows < 2 || cols < 1) return 0;
  const long lines = long(cols + 1) * rows + long(rows + 1) * cols;
  auto* segments = static_cast<BoundaryEntry*>(model_malloc(sizeof(BoundaryEntry) * lines));
  auto* patches = static_cast<PatchRecord*>(model_malloc(sizeof(PatchRecord) * cols * rows));
  if (!segments || !patches) {
    model_free(segments);
    model_free(patches);
    error_message(kErrNoMemory);
    return 0;
  }
  auto at = [&](int i, int j) -> const NetCrossing& { return grid[i * n2 + j]; };
  // As the model file keeps them: the segments running in v (family 2, column
  // line by row) first, then those running in u (family 1, row line by
  // column).
  const long u_first = long(cols + 1) * rows;
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col <= cols; ++col)
      segments[row * (cols + 1) + col] = {const_cast<CurveRecord*>(c2[col]), at(row, col).t2, at(row + 1, col).t2};
  for (int row = 0; row <= rows; ++row)
    for (int col = 0; col < cols; ++col)
      segments[u_first + row * cols + col] = {const_cast<CurveRecord*>(c1[row]), at(row, col).t1, at(row, col + 1).t1};
  // Cross derivatives: the family-1 tangents scaled to the segment, derived
  // by the row number over three neighbouring rows.
  auto scaled = [&](int r, int col, int side) {
    const double h = at(r, col + 1).t1 - at(r, col).t1;
    return h * at(r, col + side).tangent;
  };
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col) {
      PatchRecord& p = patches[row * cols + col];
      p.boundary[0] = row * (cols + 1) + col;
      p.boundary[1] = p.boundary[0] + 1;
      p.boundary[2] = int(u_first + row * cols + col);
      p.boundary[3] = int(u_first + (row + 1) * cols + col);
      const int base = row == 0 ? 0 : row - 1;
      const int lower_at = row == 0 ? 0 : 1;
      int upper_base = base, upper_at = row == 0 ? 1 : 2;
      if (row > 0 && row < rows - 1) upper_base = row, upper_at = 1;
      for (int side = 0; side < 2; ++side) {
        const Point3d lo = three_point_derivative(lower_at, scaled(base, col, side), scaled(base + 1, col, side),
                                                  scaled(base + 2, col, side));
        const Point3d hi = three_point_derivative(upper_at, scaled(upper_base, col, side),
                                                  scaled(upper_base + 1, col, side), scaled(upper_base + 2, col, side));
        put(p.twist[side], lo);
        put(p.twist[2 + side], hi);
      }
    }
  DisplayLock lock;
  g.boundaries = segments;
  g.patches = patches;
  return 1;
}

}  // namespace zor::modelling

extern "C" {

int CurveNetSurfaceCommand() {
  Obj3D* surface = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(surface);
  if (!s) return 0;
  s->kind = kSurfPatchGrid;
  s->words[0] = s->words[1] = 0;
  Family f1, f2;
  const int n1 = pick_family(kPromptFirst, f1);
  {
    DisplayLock lock;
    s->h.grid.first_head = f1.head, s->h.grid.first_tail = f1.tail;
  }
  if (n1 < 0) return 0;
  if (n1 < 3) {
    error_message(kErrTooFew);
    return 0;
  }
  f2.id_base = n1;
  int n2 = pick_family(kPromptSecond, f2);
  bool generated = false;
  if (n2 == 0 && f2.count == 0) {
    int m = 2;
    if (edit_int_in_range(kDialogCount, &m, 2, 64) != 1) n2 = -1;
    else if (!generate_family(f1, f2, m)) n2 = -1;
    else n2 = m, generated = true;
  }
  {
    DisplayLock lock;
    s->h.grid.second_head = f2.head, s->h.grid.second_tail = f2.tail;
  }
  if (n2 < 0) return 0;
  if (n2 == 1) {
    error_message(kErrTooFew);
    return 0;
  }
  s->u_range = n2 - 1;
  s->v_range = n1 - 1;
  if (long(n1) * n2 * kGridRecordBytes > kMaxGridBytes) {
    error_message(kErrTooMany);
    return 0;
  }
  std::vector<NetCrossing> grid(size_t(n1) * n2);
  if (!find_crossings(f1, f2, generated, grid)) return 0;
  if (!build_net_tables(s, n1, n2, grid.data())) return 0;
  return commit_new_surface(surface);
}

}  // extern "C"

namespace {
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("NetSurfaceFromCurves", reinterpret_cast<void*>(&CurveNetSurfaceCommand)), true);
}  // namespace
