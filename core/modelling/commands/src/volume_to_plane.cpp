// Volume, area, moment and centre of gravity between a surface and a level
// plane, summed over a grid of the surface's parameters.
#include "modelling/volume_to_plane.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "base/command_queries.h"
#include "base/entry_table.h"
#include "base/input_wait.h"
#include "base/messages.h"
#include "model/curve_convert.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/trim_inside.h"
#include "model/undo.h"
#include "model/views.h"
#include "modelling/curve_projection.h"
#include "modelling/direction_arrows.h"
#include "modelling/modelling_input.h"

using namespace zor::modelling;

namespace {

// Sums the columns between a surface and a level plane, one column for the midpoint of each cell
// in a regular (u, v) grid. The command gathers surface, optional boundary curve, level, side and
// step, in that order, into one VolumeGrid, which the measuring function only reads. A boundary
// curve shrinks the grid to its own box in (u, v), and a winding test then drops the midpoints
// outside the curve. Esc, or a declined level, side or step, ends the command with no table shown.
constexpr double kZero = 1e-13;
constexpr int kPromptSurface = 8, kPromptBoundary = 3, kPromptSide = 77;
constexpr int kDialogLevel = 152, kDialogStep = 156;
constexpr int kTable = 458, kProgress = 459, kAltCentre = 460, kErrEsc = 702;
constexpr uint32_t kCurveMask = kTypeSpline | kTypeLine | kTypePolyline | kTypeChain;

// The quadrants are half open, so a direction on an axis belongs to just one, and opposite
// directions are numbered two apart: (1, 0) gives 0 and (-1, 0) gives 2. UVInsideBoundary needs
// that to notice an edge running through the point.
int quadrant(double a, double b) {
  if (a > 0 && b >= 0) return 0;
  if (a <= 0 && b > 0) return 1;
  if (a < 0 && b <= 0) return 2;
  return 3;
}

double snap(double x) { return std::fabs(x) < kZero ? 0.0 : x; }

// The two coordinates across the normal axis (XY: x, y; XZ: z, x; YZ: z, y).
void across(int axis, const double p[3], double* p1, double* p2) {
  if (axis == 2) *p1 = p[0], *p2 = p[1];
  else if (axis == 1) *p1 = p[2], *p2 = p[0];
  else *p1 = p[2], *p2 = p[1];
}

int normal_axis() {
  switch (GetWorkView()) {
    case 1: return 1;
    case 2: return 0;
    default: return 2;
  }
}

double elapsed_seconds(std::chrono::steady_clock::time_point since) {
  return std::floor(std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count());
}

// The images of the boundary curve on the surface, piece after piece, as
// one closed polygon in (u, v) (as many pieces as the projection gives).
bool collect_boundary(Obj3D* surface, Obj3D* curve, VolumeGrid* g) {
  Obj3D* spline = curve;
  const uint32_t type = curve->type & kTypeBits;
  if (type == kTypeLine || type == kTypePolyline) spline = Obj3D_PolylineToSpline(curve);
  if (!spline) return false;
  double u_lo = std::numeric_limits<double>::infinity(), u_hi = -u_lo, v_lo = u_lo, v_hi = -u_lo;
  // The first call passes option 3, later ones 7, until a null ends the loop. Each piece is read
  // as points with u in x and v in y, then deleted.
  for (int option = 3;; option = 7) {
    Obj3D* piece = ProjectCurveOnSurface(surface, spline, option);
    if (!piece) break;
    if (const PointChain* ch = ChainOf(piece)) {
      for (const PointNode* n = ch->head; n; n = n->next) {
        g->U.push_back(n->point.x);
        g->V.push_back(n->point.y);
        u_lo = std::min(u_lo, n->point.x), u_hi = std::max(u_hi, n->point.x);
        v_lo = std::min(v_lo, n->point.y), v_hi = std::max(v_hi, n->point.y);
      }
    }
    Obj3D_Delete(piece);
  }
  if (spline != curve) Obj3D_Delete(spline);
  // Fewer than three points enclose nothing. The lists are emptied and the ranges in g stay as
  // they were.
  if (g->U.size() < 3) {
    g->U.clear(), g->V.clear();
    return false;
  }
  g->u0 = u_lo, g->u1 = u_hi, g->v0 = v_lo, g->v1 = v_hi;
  return true;
}

// The level plane's rectangle over the surface's extent, shown while the
// level is edited.
Obj3D* level_rectangle(const Obj3D* s, int axis, double level) {
  Obj3D* chain = Obj3D_CreateChain();
  if (!chain) return nullptr;
  const double* lo = s->ext_min;
  const double* hi = s->ext_max;
  const int a = axis == 2 ? 0 : axis == 1 ? 0 : 1;  // first coordinate across
  const int b = axis == 2 ? 1 : 2;                  // second
  const double corners[5][2] = {{lo[a], lo[b]}, {lo[a], hi[b]}, {hi[a], hi[b]}, {hi[a], lo[b]}, {lo[a], lo[b]}};
  for (const auto& c : corners) {
    double p[3];
    p[a] = c[0], p[b] = c[1], p[axis] = level;
    Obj3D_ChainAddPoint(chain, p[0], p[1], p[2]);
  }
  zor_display_entity(chain);
  return chain;
}

void show_progress(int percent) { zor_message(kProgress, percent); }

double& kept_step() {
  static double step = 0.02;
  return step;
}

}  // namespace

namespace zor::modelling {

bool MeasureVolumeGrid(const VolumeGrid& g, VolumeResult* r, void (*progress)(int)) {
  *r = VolumeResult{};
  const double du = g.u1 - g.u0, dv = g.v1 - g.v0, s = g.step;
  // An empty range or step gives a zero result and true; false is kept for Esc. The negated tests
  // catch NaN as well.
  if (!(du > 0) || !(dv > 0) || !(s > 0)) return true;
  const double cell = du * dv * s * s;
  const int nb = static_cast<int>(g.U.size());
  double m[3] = {0, 0, 0};
  double percent = 0;
  for (long i = 0;; ++i) {
    // With step 0.02 the midpoints lie at 0.01, 0.03 and so on up to 0.99 of the range, 50 each
    // way, and each stands for 0.0004 of du * dv.
    const double u = g.u0 + (i + 0.5) * s * du;
    if (u > g.u1) break;
    for (long j = 0;; ++j) {
      const double v = g.v0 + (j + 0.5) * s * dv;
      if (v > g.v1) break;
      if (zor_esc_hit()) {
        zor_error_message(kErrEsc);
        *r = VolumeResult{};
        return false;
      }
      if (nb > 0 && !UVInsideBoundary(u, v, g.U.data(), g.V.data(), nb)) continue;
      if (g.trimmed && !IsUVInsideTrim(u, v, g.surface)) continue;
      double P[3], Su[3], Sv[3];
      GeomQuery(g.surface, u, v, P, Su, Sv, nullptr, nullptr, nullptr);
      const double n[3] = {Su[1] * Sv[2] - Su[2] * Sv[1], Su[2] * Sv[0] - Su[0] * Sv[2],
                           Su[0] * Sv[1] - Su[1] * Sv[0]};
      // The component of Su x Sv along the axis gives the cell's area projected on the level
      // plane. It keeps its sign, so where a surface folds back over itself the volumes subtract,
      // while the area below adds absolute values.
      const double a = cell * (g.axis == 2 ? n[2] : -n[g.axis]);
      const double h = P[g.axis] - g.level;
      r->area += std::fabs(a);
      ++r->cells;
      // Area and cell count, added above, take in both sides of the level; volume and moments take
      // only the chosen side.
      if (g.side * h < 0) continue;
      const double w = std::fabs(h) * a;
      double p1, p2;
      across(g.axis, P, &p1, &p2);
      r->volume += w;
      r->moment += (p1 * p1 + p2 * p2) * w;
      // Along the axis a column's centre lies halfway between surface and level: a surface at 10
      // over level 4 puts it at 7.
      for (int k = 0; k < 3; ++k) m[k] += (k == g.axis ? (P[k] + g.level) / 2 : P[k]) * w;
    }
    percent += s * 100;
    if (progress) progress(static_cast<int>(percent));
  }
  // Sums and volume carry the same sign, so it cancels in the division. Near zero volume the
  // undivided sums are returned, which are not a position.
  for (int k = 0; k < 3; ++k) r->centre[k] = std::fabs(r->volume) > kZero ? m[k] / r->volume : m[k];
  return true;
}

}  // namespace zor::modelling

extern "C" {

// Counts the quarter turns the boundary makes around (u, v), closing the polygon from its last
// vertex to its first. For the square (0,0), (1,0), (1,1), (0,1) seen from (0.5, 0.5) the
// quadrants run 1, 2, 3, 0, 1; each step adds 1 and the sum 4 is one full turn. Either direction
// of travel counts as inside, and so does a point on a vertex.
int UVInsideBoundary(double u, double v, const double* U, const double* V, int n) {
  if (n < 1) return 0;
  double ap = snap(U[n - 1] - u), bp = snap(V[n - 1] - v);
  int qp = quadrant(ap, bp);
  int sum = 0;
  for (int i = 0; i < n; ++i) {
    const double a = snap(U[i] - u), b = snap(V[i] - v);
    if (std::fabs(a) <= kZero && std::fabs(b) <= kZero) return 1;
    const int q = quadrant(a, b);
    int delta = q - qp;
    if (std::abs(delta) == 2) {
      // A jump of two quadrants may pass the point on either side. The cross product of the two
      // offsets tells which, and zero means the edge runs through the point, which counts as
      // inside.
      const double c = (b - bp) * ap - (a - ap) * bp;
      if (std::fabs(c) <= kZero) return 1;
      delta = c > 0 ? 2 : -2;
    } else if (delta == -3) {
      delta = 1;
    } else if (delta == 3) {
      delta = -1;
    }
    sum += delta;
    ap = a, bp = b, qp = q;
  }
  return sum / 4 != 0 ? 1 : 0;
}

int MeasureVolumeToPlane() {
  PickResult pick;
  if (pick_entity(kPromptSurface, kTypeSurface, &pick) != kStatusPoint) return 0;
  Obj3D* surface = pick.entity;
  const SurfaceData* s = SurfaceOf(surface);
  if (!s) return 0;
  VolumeGrid g;
  g.surface = s;
  g.trimmed = (surface->type & kTypeTrimmed) != 0;
  g.u0 = 0, g.u1 = s->u_range, g.v0 = 0, g.v1 = s->v_range;
  PickResult boundary;
  // Any other status, or a curve that yields no polygon, leaves g covering the whole surface;
  // working on a copy keeps a failed attempt out of g.
  if (pick_entity(kPromptBoundary, kCurveMask, &boundary) == kStatusPoint) {
    VolumeGrid inside = g;
    if (collect_boundary(surface, boundary.entity, &inside)) g = inside;
  }
  g.axis = normal_axis();
  g.level = surface->ext_min[g.axis];
  Obj3D* rectangle = level_rectangle(surface, g.axis, g.level);
  const int level_ok = edit_double(kDialogLevel, &g.level);
  // Removed before the answer is tested, so the rectangle also disappears when the level is
  // declined.
  if (rectangle) {
    zor::model::erase_entity(rectangle);
    Obj3D_Delete(rectangle);
  }
  if (level_ok != 1) return 0;
  double p0[3] = {surface->ext_min[0], surface->ext_min[1], surface->ext_min[2]};
  p0[g.axis] = g.level;
  double up[3] = {0, 0, 0}, down[3] = {0, 0, 0};
  up[g.axis] = 1, down[g.axis] = -1;
  const int side = ConfirmDirection(p0, up, down, kPromptSide);
  if (side == 0) return 0;
  g.side = side;
  if (edit_double(kDialogStep, &kept_step()) != 1) return 0;
  g.step = kept_step();
  show_progress(0);
  const auto start = std::chrono::steady_clock::now();
  VolumeResult r;
  if (!MeasureVolumeGrid(g, &r, show_progress)) return 0;
  auto show = zor::shell::entry<int(int, ...)>("zor_show_table");
  if (!show) return zor::shell::command_unavailable("zor_show_table");
  show(kTable, r.area, std::fabs(r.volume), std::fabs(r.moment), r.centre[0], r.centre[1], r.centre[2],
       elapsed_seconds(start));
  if (std::fabs(r.volume) > kZero && zor_get_alternative_u(kAltCentre) == 1) {
    // The point goes in as its own undo step, like every other point made.
    if (Obj3D* c = Obj3D_CreatePoint(r.centre[0], r.centre[1], r.centre[2])) Undo_CommitEntity(c, 1);
  }
  return 1;
}

}  // extern "C"

namespace {
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("MeasureVolumeToPlane", reinterpret_cast<void*>(&MeasureVolumeToPlane)), true);
}  // namespace
