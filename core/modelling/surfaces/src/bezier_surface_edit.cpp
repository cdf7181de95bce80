// Bezier-patch surfaces extended across a side and converted to NURBS.
#include "modelling/bezier_surface_edit.h"

#include <cstring>
#include <vector>

#include "kernel/bsplsurf.h"
#include "kernel/extend.h"
#include "kernel/giassert.h"
#include "kernel/gibezseg.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/selection.h"
#include "model/undo.h"
#include "model/views.h"
#include "modelling/modelling_input.h"
#include "modelling/surface_isolines.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

constexpr int kPromptSurface = 8;
constexpr int kTemplateLength = 286;
constexpr int kErrOutOfRange = 312;

// The length offered by the extension dialog: the last one given.
struct SurfaceExtendSettings {
  double length = 10.0;
};
SurfaceExtendSettings& settings() {
  static SurfaceExtendSettings s;
  return s;
}

const BezierGridPart* grid_of(const SurfaceData* s) {
  return s && s->kind == kSurfBezierGrid && s->h.bezier.points ? &s->h.bezier : nullptr;
}

// Grid index of point j (0 inside .. 3 on the edge) of line k across the
// side of a grid of R x C points.
int old_index(int side, int k, int j, int R, int C) {
  switch (side) {
    case 0: return k * C + (3 - j);
    case 1: return (3 - j) * C + k;
    case 2: return k * C + (C - 4 + j);
    default: return (R - 4 + j) * C + k;
  }
}

// Grid index of extension point h (1..3, outward) of line k beyond the
// side of the extended grid of R x C points.
int new_index(int side, int k, int h, int R, int C) {
  switch (side) {
    case 0: return k * C + (3 - h);
    case 1: return (3 - h) * C + k;
    case 2: return k * C + (C - 4 + h);
    default: return (R - 4 + h) * C + k;
  }
}

bool valid_grid(const BezierGridPart& g) {
  constexpr const char* gi_assert_unit = "UISUREXT";
  GI_CHECK(g.points, "zero ptr");
  GI_CHECK(g.n > 0 && g.n % 3 == 1, "invalid nX");
  GI_CHECK(g.m > 0 && g.m % 3 == 1, "invalid nY");
  return g.points && g.n >= 4 && g.m >= 4 && g.n % 3 == 1 && g.m % 3 == 1;
}

// The points along a side (column 0, row 0, column C-1, row R-1).
std::vector<double> side_points(const BezierGridPart& g, int side) {
  std::vector<double> out;
  const bool column = side == 0 || side == 2;
  const int count = column ? g.n : g.m;
  for (int k = 0; k < count; ++k) {
    const Point3d& p = g.points[old_index(side, k, 3, g.n, g.m)];
    out.insert(out.end(), {p.x, p.y, p.z});
  }
  return out;
}

// The side the person confirms, cycling 0, 1, 2, 3, 0, ...; -1 on Esc.
int choose_side(const BezierGridPart& g) {
  for (int side = 0;; side = (side + 1) % 4) {
    const std::vector<double> row = side_points(g, side);
    Obj3D* shown = SplineFromPointRow(row.data(), static_cast<int>(row.size() / 3));
    const int answer = shown ? ConfirmEntity(shown) : -1;
    if (shown) {
      erase_entity(shown);
      Obj3D_Delete(shown);
    }
    if (answer < 0) return -1;
    if (answer == 1) return side;
  }
}

// A new Bezier-patch surface holding the grid of `old` with three empty
// lines on the side, ready for ExtendGridSide.
Obj3D* widened_surface(const BezierGridPart& g, int side) {
  const int R = g.n + (side == 1 || side == 3 ? 3 : 0);
  const int C = g.m + (side == 0 || side == 2 ? 3 : 0);
  auto* points = static_cast<Point3d*>(model_calloc(static_cast<size_t>(R) * C, sizeof(Point3d)));
  if (!points) return nullptr;
  const int di = side == 1 ? 3 : 0, dj = side == 0 ? 3 : 0;
  for (int i = 0; i < g.n; ++i)
    for (int j = 0; j < g.m; ++j) points[(i + di) * C + j + dj] = g.points[i * g.m + j];
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* sd = SurfaceOf(e);
  if (!sd) {
    model_free(points);
    return nullptr;
  }
  sd->kind = kSurfBezierGrid;
  sd->u_range = (R - 1) / 3.0;
  sd->v_range = (C - 1) / 3.0;
  sd->h.bezier = {R, C, points};
  return e;
}

// Knots of a cubic B-spline equal to `spans` Bezier spans: 0, then every
// whole number 0..spans three times, then spans once more.
std::vector<double> bezier_knots(int spans) {
  std::vector<double> k{0.0};
  for (int i = 0; i <= spans; ++i) k.insert(k.end(), 3, static_cast<double>(i));
  k.push_back(spans);
  return k;
}

// The curves on `from` copied onto `to`, their parameter points scaled by
// (sx, sy): the second to the last, then the first, so that the copies
// keep the list's order.
bool carry_curves(const SurfaceData* from, Obj3D* to, double sx, double sy) {
  std::vector<Obj3D*> order;
  for (EntListNode* n = from->curves->next; n; n = n->next) order.push_back(n->entity);
  order.push_back(from->curves->entity);
  for (Obj3D* curve : order) {
    Obj3D* copy = Obj3D_CopyCurve(curve);
    if (!copy) return false;
    if (CurveRecord* c = CurveOf(copy))
      for (int i = 0; i < c->count; ++i) c->points[i].x *= sx, c->points[i].y *= sy;
    if (Obj3D_AttachToSurface(copy, to) != 1) {
      Obj3D_Delete(copy);
      return false;
    }
    Obj3D_Unlink(copy);
  }
  return true;
}

// A picked Bezier-patch surface; null (without a message) otherwise.
Obj3D* pick_bezier_surface() {
  PickResult pick;
  if (pick_entity(kPromptSurface, kMaskSurfaces, &pick) != kStatusPoint) return nullptr;
  return grid_of(SurfaceOf(pick.entity)) ? pick.entity : nullptr;
}

}  // namespace

extern "C" {

Obj3D* SplineFromPointRow(const double* points, int n) {
  constexpr const char* gi_assert_unit = "UISUREXT";
  if (!points) {
    GI_FAIL("zero ptr");
    return nullptr;
  }
  if (n <= 3 || n % 3 != 1) {
    GI_FAIL("invalid nmb");
    return nullptr;
  }
  Obj3D* chain = Obj3D_CreateChain();
  bool ok = chain != nullptr;
  for (int i = 0; ok && i < n; ++i) ok = Obj3D_ChainAddPoint(chain, points[3 * i], points[3 * i + 1], points[3 * i + 2]) == 1;
  Obj3D* e = ok ? Obj3D_ChainToPolyline(chain) : nullptr;
  if (chain) Obj3D_Delete(chain);
  if (!e) return nullptr;
  // Only shown for a choice: it stays pending and goes with the command.
  Obj3D_SetType(e, kTypeSpline);
  Obj3D_UpdateExtent(e);
  zor_display_entity(e);
  return e;
}

int ExtendGridSide(const SurfaceData* from, SurfaceData* to, int side, double len) {
  constexpr const char* gi_assert_unit = "UISUREXT";
  const BezierGridPart* a = grid_of(from);
  const BezierGridPart* b = grid_of(to);
  if (!a || !b) GI_FAIL("invalid ptr");
  if (side < 0 || side > 3) GI_FAIL("invalid side index");
  if (len <= 0) GI_FAIL("len not positive");
  if (!a || !b || side < 0 || side > 3 || len <= 0 || !valid_grid(*a) || !valid_grid(*b)) return 0;
  const bool column = side == 0 || side == 2;
  const int lines = column ? a->n : a->m;
  if ((column ? b->n : b->m) != lines || (column ? b->m - a->m : b->n - a->n) != 3) {
    GI_FAIL("index too large");
    return 0;
  }
  for (int k = 0; k < lines; ++k) {
    Vector3 hull[4];
    for (int j = 0; j < 4; ++j) {
      const Point3d& p = a->points[old_index(side, k, j, a->n, a->m)];
      hull[j] = Vector3(p.x, p.y, p.z);
    }
    const giBezSeg seg(hull);
    giBezSeg ext;
    giExtendBezSeg(seg, ext, len);
    for (int h = 1; h <= 3; ++h) {
      double p[3];
      ext.hull(h).get(p);
      b->points[new_index(side, k, h, b->n, b->m)] = {p[0], p[1], p[2]};
    }
  }
  return 1;
}

int giExtendSurfaceSide() {
  Obj3D* S = pick_bezier_surface();
  if (!S) return 0;
  const BezierGridPart& g = *grid_of(SurfaceOf(S));
  if (!valid_grid(g)) return 0;
  const int side = choose_side(g);
  if (side < 0) return 0;
  double length = settings().length;
  if (edit_double(kTemplateLength, &length) != 1) return 0;
  if (length <= 0) {
    error_message(kErrOutOfRange);
    return 0;
  }
  settings().length = length;
  Obj3D* N = widened_surface(g, side);
  if (!N) return 0;
  if (!ExtendGridSide(SurfaceOf(S), SurfaceOf(N), side, length) || !BuildSurfaceIsoLines(N)) {
    Obj3D_Delete(N);
    return 0;
  }
  Obj3D_UpdateExtent(N);
  Undo_CommitEntity(N, 1);
  return 1;
}

Obj3D* giBezierToNurbsSurface(Obj3D* E) {
  constexpr const char* gi_assert_unit = "BEZ2NURB";
  if (!E) {
    GI_FAIL("zero ptr");
    return nullptr;
  }
  const SurfaceData* s = SurfaceOf(E);
  const BezierGridPart* g = grid_of(s);
  if (!g || g->n < 4 || g->m < 4 || g->n % 3 != 1 || g->m % 3 != 1) {
    GI_FAIL("input is not a valid bezie surface");
    return nullptr;
  }
  const int a = (g->n - 1) / 3, b = (g->m - 1) / 3;
  const std::vector<double> ku = bezier_knots(a), kv = bezier_knots(b);
  BsplSurface* bspl = giMakeBsplSurface(&g->points[0].x, ku.data(), 3, g->n, kv.data(), 3, g->m);
  if (!bspl) return nullptr;
  Obj3D* N = Obj3D_CreateSurface();
  SurfaceData* sd = SurfaceOf(N);
  if (!sd) {
    giDeleteBsplSurface(bspl);
    return nullptr;
  }
  Obj3D_SetType(N, E->type & ~kTypeTrimmed);
  N->state = E->state;
  N->level = E->level;
  std::memcpy(N->ext_min, E->ext_min, sizeof N->ext_min);
  std::memcpy(N->ext_max, E->ext_max, sizeof N->ext_max);
  sd->kind = kSurfSpline;
  sd->u_range = sd->v_range = 1.0;
  sd->h.spline = {bspl, {0.0, static_cast<double>(a)}, {0.0, static_cast<double>(b)}};
  if (!s->curves) return N;
  if (!carry_curves(s, N, 1.0 / a, 1.0 / b)) {
    Obj3D_Delete(N);
    return nullptr;
  }
  Obj3D_SetType(N, N->type | kTypeTrimmed);
  return N;
}

int BezierSurfaceToNurbs() {
  Obj3D* S = pick_bezier_surface();
  if (!S) return 0;
  Obj3D* N = giBezierToNurbsSurface(S);
  if (!N) return 0;
  if (!BuildSurfaceIsoLines(N)) {
    Obj3D_Delete(N);
    return 0;
  }
  Undo_CommitEntity(N, 1);
  return 1;
}

}  // extern "C"
