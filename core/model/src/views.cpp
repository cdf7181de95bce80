// Views and their windows, the arbitrary view's matrix, projection, the
// drawing of one entity, regeneration and repaint of the scene, and the
// off-screen memory device context.
#include "model/views.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "display_neighbours.h"
#include "model/axis_marker.h"
#include "model/session.h"
#include "model/entity_data.h"
#include "model/gdi_layer.h"
#include "model/levels.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "base/command_queries.h"
#include "base/messages.h"
#include "base/shell_calls.h"
#include "base/shell_state.h"
#include "model_context.h"

namespace zor::model {

// Indexed by the low four bits of an entity's colour in GetEntityDrawStyle; the result is a pen
// number. Colour 5, for instance, is drawn with pen 7. Two pairs share a pen: colours 11 and 12
// both give 14, and 13 and 14 both give 15.
const int kColourMap[16] = {1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 13, 14, 14, 15, 15, 0};

namespace {

// Absolute limit below which a window side or a size ratio counts as zero; the value is the
// machine epsilon of a float.
constexpr double kZero = 1.1920928955078125e-7;
constexpr double kDegree = 0.017453292519943295;
constexpr int kNoMemory = 201;
constexpr int kNoSurfaceData = 502;

// The display's own state, one for the graphic window; the views of the
// model (current view, windows, matrix) are the active document's.
struct Views {
  double depth = 0.0;
  int n_points = 32;
  // The scratch buffer.
  double* scratch = nullptr;
  // Counted in doubles, not bytes; scratch_buffer raises it and sets it to 0 when an allocation
  // fails.
  int capacity = 0;
  // The memory device context.
  HDC mem_dc = nullptr;
  HBITMAP mem_bitmap = nullptr;
  // The bitmap the memory context held when it was created. It has to be selected back before the
  // context is deleted, because GDI does not delete a bitmap that is still selected.
  HGDIOBJ mem_old = nullptr;
  int mem_w = -1, mem_h = -1;
  bool use_memory = false;
  // The view parameters are read from the parameter file once, by the
  // first default view.
  bool parameters_read = false;
  Views() { reset(); }
  // Restores only the work depth and the point count. The scratch buffer, the memory context and
  // parameters_read stay as they are, so nothing is leaked here.
  void reset() {
    depth = 0.0;
    n_points = 32;
  }
};

Views& V() { return cached_session_state<Views>(); }

ViewState& VS() { return model_context().views; }

// An exact comparison: ZoomBack takes such a window to mean that there is nothing to go back to.
bool single_point(const ViewWindow& w) { return w.x1 == w.x2 && w.y1 == w.y2; }

// The graphic window's own context, made on first use.
HDC window_dc() {
  // Returns the context set by SethDC if there is one, which is how DrawSceneToDC diverts the
  // drawing to a foreign context. The result is null when there is neither a context nor a window.
  HDC dc = GethDC();
  if (!dc && GethWndGW()) {
    dc = GetDC(GethWndGW());
    SethDC(dc);
  }
  return dc;
}

// The current window normalised, stored and given to the mapping.
void apply_current_window() {
  // The widened window is written back to the table, so the stored view and the mapping agree.
  NormalizeViewWindow(&VS().table[VS().current]);
  const ViewWindow& w = VS().table[VS().current];
  gks_set_window(w.x1, w.x2, w.y1, w.y2);
}

void project(const double* p, double* u, double* v) {
  double w;
  ModelToView3(p[0], p[1], p[2], u, v, &w);
}

// The rotation R = c I + (1 − c) a aᵀ + s [a]×, angle in degrees.
void rotation(double angle, double ax, double ay, double az, double r[9]) {
  const double a = angle * kDegree, c = std::cos(a), s = std::sin(a), t = 1 - c;
  r[0] = c + t * ax * ax;
  r[1] = t * ax * ay - s * az;
  r[2] = t * ax * az + s * ay;
  r[3] = t * ay * ax + s * az;
  r[4] = c + t * ay * ay;
  r[5] = t * ay * az - s * ax;
  r[6] = t * az * ax - s * ay;
  r[7] = t * az * ay + s * ax;
  r[8] = c + t * az * az;
}

// Draws n points (triples) as one polyline of the output table.
int draw_points(const Point3d* pts, int n) { return DrawPolyline3D(&pts[0].x, n); }

// Evaluates the entity at n equal parameter steps from 0 to 1 and hands the points on in separate
// coordinate arrays. Needs n >= 2 because of the divisions by n - 1; draw_by_type sees to that.
int draw_curve_points(Obj3D* e, int n) {
  Views& v = V();
  if (e->type & kTypeOnSurface) {
    const CurveRecord* c = CurveOf(e);
    const PointChain* ch = ChainOf(e);
    const bool polyline = (e->type & (kTypePolyline | kTypeChain)) != 0;
    // A polyline or chain on a surface draws nothing without its carrier, and that counts as
    // success.
    if (polyline && ((c && !c->carrier) || (ch && !ch->carrier))) return 1;
    // Each segment is split into k equal parts so that the line follows the surface, while the
    // original parameters stay among the samples. With 32 points and n = 5, k = 31 / 4 = 7 and n
    // becomes 29.
    int k = std::max(1, (v.n_points - 1) / (n - 1));
    n = (n - 1) * k + 1;
  }
  double* buf = scratch_buffer(3 * n);
  if (!buf) return 0;
  double *xs = buf, *ys = buf + n, *zs = buf + 2 * n;
  for (int i = 0; i < n; ++i) {
    double p[3] = {0, 0, 0}, d1[3], d2[3];
    Obj3D_EvalPoint(e, i == n - 1 ? 1.0 : static_cast<double>(i) / (n - 1), p, d1, d2);
    xs[i] = p[0];
    ys[i] = p[1];
    zs[i] = p[2];
  }
  return gks_draw_points3d(xs, ys, zs, n);
}

// Returns 1 for success and 0 for a failed draw; types without a case here draw nothing and also
// return 1.
int draw_by_type(Obj3D* e) {
  switch (e->type & kTypeBits) {
    case kTypePoint: {
      const PointNode* p = PointOf(e);
      double u, w;
      project(&p->point.x, &u, &w);
      return gks_output[0](&u, &w, 1);
    }
    case kTypeSpline: {
      const CurveRecord* c = CurveOf(e);
      double* buf = scratch_buffer(2 * std::max(1, c->count));
      if (!buf) return 0;
      // The spline's own points are projected, not samples of the curve; the buffer holds all u
      // values first, then all v values.
      ProjectPoints(&c->points[0].x, buf, buf + c->count, c->count);
      return gks_output[2](buf, buf + c->count, c->count);
    }
    case kTypeSurface:
      return DrawSurfaceIsoLines(SurfaceOf(e));
    case kTypeLine:
    case kTypePolyline:
    case kTypeChain: {
      int n = (e->type & kTypeChain) ? ChainOf(e)->count : CurveOf(e)->count;
      // Fewer than two points make no line, and would lead to a division by zero in
      // draw_curve_points.
      if (n < 2) return 1;
      return draw_curve_points(e, n);
    }
    case kTypeShell: {
      const ShellData* sh = ShellOf(e);
      int result = 1;
      for (int i = 0; i < sh->count; ++i) {
        // The tag tells which member of the shell the following lines belong to. It returns to 0
        // after the loop, also when a face has failed and ended the loop early.
        gks_set_face_tag(i);
        if (DrawSurfaceIsoLines(SurfaceOf(sh->members[i])) != 1) {
          result = 0;
          break;
        }
      }
      gks_set_face_tag(0);
      return result;
    }
    default:
      return 1;
  }
}

}  // namespace

// One buffer serves all drawing, so its contents last only until the next request. A larger
// request frees the old block without copying it: after asking for 96 and then 200 doubles, the
// first pointer is dead. Ask once for the whole size, and do not hold the pointer across calls
// that may ask again.
double* scratch_buffer(int doubles) {
  Views& v = V();
  if (doubles <= v.capacity) return v.scratch;
  std::free(v.scratch);
  v.scratch = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(doubles)));
  if (!v.scratch) {
    // With capacity 0 the next request of any positive size tries the allocation again instead of
    // returning the null pointer.
    v.capacity = 0;
    zor_error_message(kNoMemory);
    return nullptr;
  }
  v.capacity = doubles;
  return v.scratch;
}

void read_view_parameters() {
  Views& v = V();
  double d = 0;
  int n = 0;
  if (param_get_double("Sys/Main/Depth", &d)) v.depth = d;
  // A count below 2 is ignored and the earlier value stays.
  if (param_get_int("Sys/Main/nPoints", &n) && n > 1) v.n_points = n;
  read_grid_parameters();
}

void reset_views_for_tests() {
  V().reset();
  VS() = ViewState{};
  reset_grid_for_tests();
}

}  // namespace zor::model

using namespace zor::model;

// ---- View state and windows ----

int GetCurrentView() { return VS().current; }

// Orders the corners, gives a flat window some extent, then widens one direction about its centre
// until height / width equals the aspect of the display. The window only grows, so what was asked
// for stays in sight. With aspect 0.5, a window of 0..100 by 0..100 becomes -50..150 by 0..100.
void NormalizeViewWindow(ViewWindow* w) {
  const double e = kZero, a = gks_get_aspect();
  if (w->x1 > w->x2) std::swap(w->x1, w->x2);
  if (w->y1 > w->y2) std::swap(w->y1, w->y2);
  double dx = w->x2 - w->x1, dy = w->y2 - w->y1;
  // A point becomes a square of 360 units around it. A window flat in one direction only takes the
  // other side's length: x 5..5 with y 0..10 gives x 0..10. After this neither side is zero, and
  // the division below is defined.
  if (std::fabs(dy) < e && std::fabs(dx) < e) {
    w->x1 -= 180;
    w->x2 += 180;
    w->y1 -= 180;
    w->y2 += 180;
    dx = dy = 360;
  } else if (std::fabs(dx) < e) {
    dx = dy;
    w->x1 -= dy / 2;
    w->x2 += dy / 2;
  } else if (std::fabs(dy) < e) {
    dy = dx;
    w->y1 -= dx / 2;
    w->y2 += dx / 2;
  }
  if (dy / dx < a) {
    const double d = (a * dx - dy) / 2;
    w->y1 -= d;
    w->y2 += d;
  } else {
    const double d = (dy / a - dx) / 2;
    w->x1 -= d;
    w->x2 += d;
  }
}

void SetView(int n) {
  if (n < 0 || n > 3) return;
  // The current view is switched first, since both the mapping and the regeneration read it.
  // Numbers outside 0 to 3 change nothing.
  VS().current = n;
  apply_current_window();
  RegenerateView();
}

void SelectView(int n) {
  if (n < 0 || n > 3) return;
  zor::base::press_view_button(n);
  SetView(n);
}

void GetViewRecord(ViewWindow* window, int n) {
  if (window && n >= 0 && n <= 3) *window = VS().table[n];
}

// Only stores the window; the mapping and the picture stay as they are, even if n is the current
// view. A point is refused, but a window flat in one direction is accepted and widened.
void SetViewWindow(double x1, double x2, double y1, double y2, int n) {
  if (n < 0 || n > 3 || (x1 == x2 && y1 == y2)) return;
  ViewWindow w{x1, x2, y1, y2};
  NormalizeViewWindow(&w);
  VS().table[n] = w;
}

void ZoomToRect(double x1, double x2, double y1, double y2) {
  if (x1 == x2 && y1 == y2) return;
  ViewWindow w{x1, x2, y1, y2};
  NormalizeViewWindow(&w);
  // One step back is kept for each view, and it must be saved before the table entry is
  // overwritten.
  VS().previous[VS().current] = VS().table[VS().current];
  VS().table[VS().current] = w;
  apply_current_window();
  RegenerateView();
}

void ZoomBack() {
  if (single_point(VS().previous[VS().current])) return;
  // A swap, so a second call returns to the zoomed window.
  std::swap(VS().previous[VS().current], VS().table[VS().current]);
  apply_current_window();
  RegenerateView();
}

void FitViewToWindow() {
  double rw = 1.0, rh = 1.0;
  gs_reset(&rw, &rh);
  // A ratio near zero would collapse the window, so the old one is kept.
  if (std::fabs(rw) < kZero || std::fabs(rh) < kZero) return;
  ViewWindow w = VS().table[VS().current];
  w.x2 = w.x1 + (w.x2 - w.x1) * rw;
  w.y1 = w.y2 - (w.y2 - w.y1) * rh;
  if (single_point(w)) return;
  NormalizeViewWindow(&w);
  VS().table[VS().current] = w;
  // The mapping follows at once, so that what is drawn next lands where
  // the remembered images lie (the scale and the top left corner stay).
  gks_set_window(w.x1, w.x2, w.y1, w.y2);
}

void ViewFitWindow() { FitViewToWindow(); }

void AutoScale() {
  double lo[3], hi[3];
  GetSceneExtents(lo, hi);
  const double d[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
  int a = 0, b = 1;  // view 0: x by y
  const int view = VS().current;
  // Picks the model axes that run across and up the view: x and z for views 1 and 3, y and z for
  // view 2.
  if (view == 1 || view == 3) b = 2;
  if (view == 2) {
    a = 1;
    b = 2;
  }
  // The margin is 5 % of the larger extent on every side: a scene of 200 by 100 from the origin
  // asks for -10..210 by -10..110.
  const double m = std::max(d[a], d[b]);
  ZoomToRect(lo[a] - 0.05 * m, hi[a] + 0.05 * m, lo[b] - 0.05 * m, hi[b] + 0.05 * m);
}

// Each side moves outwards by f times the extent, so f = 0.5 doubles the window and a negative f
// zooms in: with f = -0.25, 0..100 becomes 25..75.
void ZoomByFactor(double f) {
  const ViewWindow w = VS().table[VS().current];
  const double dx = w.x2 - w.x1, dy = w.y2 - w.y1;
  ZoomToRect(w.x1 - f * dx, w.x2 + f * dx, w.y1 - f * dy, w.y2 + f * dy);
}

// ---- View matrix ----

void view_rotate(double angle, double ax, double ay, double az) {
  // The product needs its own array, because every element of the old matrix is used for several
  // results.
  double r[9], out[9];
  rotation(angle, ax, ay, az, r);
  const double* m = VS().m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[3 * i + j] = r[3 * i] * m[j] + r[3 * i + 1] * m[3 + j] + r[3 * i + 2] * m[6 + j];
  std::copy(out, out + 9, VS().m);
}

void view_identity() {
  double* m = VS().m;
  std::fill(m, m + 9, 0.0);
  m[0] = m[4] = m[8] = 1.0;
}

void view_default() {
  // The start-up makes the default view right after the parameter file is
  // read: the view parameters are taken from it then.
  if (!V().parameters_read) {
    // Set before reading, so later default views keep the depth and point count that were changed
    // in the meantime.
    V().parameters_read = true;
    read_view_parameters();
  }
  view_identity();
  // The order matters, as rotations do not commute: a point is turned about x first, then about y
  // and last about z.
  view_rotate(22, 1, 0, 0);
  view_rotate(-17, 0, 1, 0);
  view_rotate(30, 0, 0, 1);
}

void view_get_matrix(double m[9]) { std::copy(VS().m, VS().m + 9, m); }
// The matrix is copied unchecked and nothing is redrawn; the caller has to pass a rotation by rows
// and regenerate the view.
void view_set_matrix(const double m[9]) { std::copy(m, m + 9, VS().m); }

void view_transform_point(double* x, double* y, double* z) {
  const double* m = VS().m;
  // The input is copied first, because the outputs overwrite it while the later rows still need
  // it.
  const double p[3] = {*x, *y, *z};
  *x = m[0] * p[0] + m[1] * p[1] + m[2] * p[2];
  *y = m[3] * p[0] + m[4] * p[1] + m[5] * p[2];
  *z = m[6] * p[0] + m[7] * p[1] + m[8] * p[2];
}

// Leaves out the middle row, which gives only the depth, and so leaves y untouched; the drawing
// loop in gks_draw_points3d needs no more.
void view_project_xz(double* x, double y, double* z) {
  const double* m = VS().m;
  const double p[3] = {*x, y, *z};
  *x = m[0] * p[0] + m[1] * p[1] + m[2] * p[2];
  *z = m[6] * p[0] + m[7] * p[1] + m[8] * p[2];
}

// Written by columns, as OpenGL expects, and without translation. The first three rows yield the
// same u, v and w as ModelToView3, so the shaded and the line picture coincide; the two must be
// changed together.
void view_gl_matrix(double g[16]) {
  std::fill(g, g + 16, 0.0);
  g[15] = 1.0;
  switch (VS().current) {
    case 0:
      g[0] = g[5] = g[10] = 1.0;
      break;
    case 1:  // columns (1,0,0), (0,0,-1), (0,1,0)
      g[0] = 1;
      g[6] = -1;
      g[9] = 1;
      break;
    case 2:  // columns (0,0,1), (1,0,0), (0,1,0)
      g[2] = 1;
      g[4] = 1;
      g[9] = 1;
      break;
    default: {
      const double* m = VS().m;
      for (int i = 0; i < 3; ++i) {
        g[4 * i] = m[i];
        g[4 * i + 1] = m[6 + i];
        g[4 * i + 2] = -m[3 + i];
      }
    }
  }
}

void rotate_point_axis(double* x, double* y, double* z, double angle, double ax, double ay, double az) {
  double r[9];
  rotation(angle, ax, ay, az, r);
  const double p[3] = {*x, *y, *z};
  *x = r[0] * p[0] + r[1] * p[1] + r[2] * p[2];
  *y = r[3] * p[0] + r[4] * p[1] + r[5] * p[2];
  *z = r[6] * p[0] + r[7] * p[1] + r[8] * p[2];
}

// ---- Projection ----

void ModelToView2(double x, double y, double z, double* u, double* v) {
  double w;
  ModelToView3(x, y, z, u, v, &w);
}

// Maps a model point to u across, v up and w as depth. The three form a right-handed frame in
// every view, hence w = -y where u is x and v is z. In the arbitrary view the matrix acts first
// and its result is then read as in view 1.
void ModelToView3(double x, double y, double z, double* u, double* v, double* w) {
  switch (VS().current) {
    case 0:
      *u = x, *v = y, *w = z;
      break;
    case 1:
      *u = x, *v = z, *w = -y;
      break;
    case 2:
      *u = y, *v = z, *w = x;
      break;
    default: {
      view_transform_point(&x, &y, &z);
      *u = x, *v = z, *w = -y;
    }
  }
}

void ProjectPoints(const double* points, double* u, double* v, int n) {
  for (int i = 0; i < n; ++i) project(points + 3 * i, u + i, v + i);
}

// In the arbitrary view x and z are overwritten with the projected values, so pass arrays that are
// no longer needed. The fixed views pass two of the arrays on unchanged.
int gks_draw_points3d(double* x, double* y, double* z, int n) {
  switch (VS().current) {
    case 0:
      return gks_polyline(x, y, n);
    case 1:
      return gks_polyline(x, z, n);
    case 2:
      return gks_polyline(y, z, n);
    default:
      for (int i = 0; i < n; ++i) view_project_xz(&x[i], y[i], &z[i]);
      return gks_polyline(x, z, n);
  }
}

int DrawPolyline3D(const double* points, int n) {
  // Taken again here when gks_draw_entity already holds it, so the lock has to allow nesting
  // within a thread.
  DisplayLock lock;
  double* buf = scratch_buffer(2 * std::max(1, n));
  if (!buf) return 0;
  ProjectPoints(points, buf, buf + n, n);
  return gks_output[1](buf, buf + n, n);
}

void ProjectPointsToDevice(const double* points, double* u, double* v, int n) {
  for (int i = 0; i < n; ++i) {
    project(points + 3 * i, u + i, v + i);
    gks_world_to_device(u + i, v + i);
  }
}

// Rounds the projected bounding box to device pixels. Needs n >= 1, since the first point starts
// the minimum and maximum; if memory fails, it returns 0 and leaves the four results alone.
int ProjectedDeviceRect(const double* points, int n, int* left, int* bottom, int* right, int* top) {
  DisplayLock lock;
  double* buf = scratch_buffer(2 * std::max(1, n));
  if (!buf) return 0;
  ProjectPoints(points, buf, buf + n, n);
  double umin = buf[0], umax = buf[0], vmin = buf[n], vmax = buf[n];
  for (int i = 1; i < n; ++i) {
    umin = std::min(umin, buf[i]);
    umax = std::max(umax, buf[i]);
    vmin = std::min(vmin, buf[n + i]);
    vmax = std::max(vmax, buf[n + i]);
  }
  gks_world_to_device(&umin, &vmin);
  gks_world_to_device(&umax, &vmax);
  *left = static_cast<int>(std::lround(umin));
  *right = static_cast<int>(std::lround(umax));
  *bottom = static_cast<int>(std::lround(vmin));
  *top = static_cast<int>(std::lround(vmax));
  return 1;
}

// A work view of 3 means that it follows the current view, and SetWorkView turns every number
// outside 0 to 3 into that.
int GetWorkView() { return VS().work_view == 3 ? VS().current : VS().work_view; }
void SetWorkView(int view) { VS().work_view = view >= 0 && view <= 3 ? view : 3; }

void GetWorkViewNormal(double n[3]) {
  n[0] = n[1] = n[2] = 0;
  switch (VS().work_view) {
    case 1: n[1] = 1; break;
    case 2: n[0] = 1; break;
    default: n[2] = 1;
  }
}

double GetWorkDepth() { return V().depth; }
void SetWorkDepth(double depth) { V().depth = depth; }

// ---- Drawing and redrawing ----

void GetEntityDrawStyle(Obj3D* e, int* colour, int* line_type) {
  // The first matching state wins: highlighting covers selection, and selection covers hovering.
  // The entity's own colour shows only when none of them is set.
  const uint32_t s = e->state;
  if (s & kStateHighlighted) *colour = 15, *line_type = 0;
  else if (s & kStateSelColour) *colour = 14, *line_type = 1;
  else if (s & kStateSelected) *colour = GetSelectionColorMode() > 0 ? 7 : 14, *line_type = 1;
  else if (s & kStateHover) *colour = 15, *line_type = 0;
  else *colour = kColourMap[e->colour & 15], *line_type = 0;
}

int zor_display_entity(Obj3D* e) {
  if (!e || !e->data) return 1;
  return IsShadingOn() ? DrawEntityGL(e) : gks_draw_entity(e);
}

int gks_draw_entity(Obj3D* e) {
  DisplayLock lock;
  // The recorded image of an earlier draw goes first, so an entity does not leave its old picture
  // behind.
  if (e->state & kStateVisible) gks_erase_image(e->id);
  // Set even when the level is off and nothing gets drawn. regenerate_entity skips entities
  // without this flag, so it is what brings them back once their level is switched on.
  e->state |= kStateVisible;
  int colour = 0, type = 0;
  GetEntityDrawStyle(e, &colour, &type);
  if ((e->type & kTypeBits) == kTypePoint) gks_set_marker_color(colour, type);
  else gks_select_pen(colour, type);
  if (!GetLevelState(e->level)) return 1;
  const bool drag = GetDragDrawMode() != 0;
  // The lines drawn between begin and end are recorded under the entity's id for later replay.
  // During a drag nothing is recorded.
  if (!drag) gks_begin_image(e->id);
  const int result = e->data ? draw_by_type(e) : 1;
  if (!drag) gks_end_image(e->id);
  gs_set_line_type(0);
  return result;
}

int DrawSurfaceIsoLines(const SurfaceData* s) {
  // Missing data is reported but returns 1, so that a shell still draws its remaining faces.
  if (!s) {
    zor_error_message(kNoSurfaceData);
    return 1;
  }
  const int nu_points = s->pts_per_vline, nv_points = s->pts_per_uline;
  const int nu_lines = s->vline_count, nv_lines = s->uline_count;
  if (nu_points == 0 || nv_points == 0 || !s->display) return 1;
  const bool drag = GetDragDrawMode() != 0;
  int result = 1;
  // The trimmed curves lie one after the other in display, and trim_starts has one entry more than
  // there are curves. With starts 0, 12, 30 the second curve takes points 12 to 29.
  if (s->curves && s->trim_count > 0) {
    int m = s->trim_count;
    if (drag) {
      int on_surface = 0;
      for (EntListNode* n = s->curves; n; n = n->next) ++on_surface;
      // While dragging, no more curves are drawn than the surface's curve list has nodes.
      m = std::min(m, on_surface);
    }
    for (int k = 0; k < m && result == 1; ++k) {
      gks_set_curve_tag(k + 1);
      const int from = s->trim_starts[k], to = s->trim_starts[k + 1];
      result = draw_points(s->display + from, to - from);
    }
  } else {
    auto family = [&](const Point3d* first, int lines, int points, int sign) {
      for (int k = 0; k < lines && result == 1; ++k) {
        // A drag shows just the first and last line of each family, to keep the moving picture
        // cheap.
        if (drag && k != 0 && k != lines - 1) continue;
        // Tags count from 1, positive for the first family and negative for the second; 0 is left
        // to mean no curve.
        gks_set_curve_tag(sign * (k + 1));
        result = draw_points(first + static_cast<size_t>(k) * points, points);
      }
    };
    family(s->display, nu_lines, nu_points, 1);
    // The second family starts right behind the first: with 8 lines of 20 points it begins at
    // index 160.
    family(s->display + static_cast<size_t>(nu_lines) * nu_points, nv_lines, nv_points, -1);
  }
  gks_set_curve_tag(0);
  return result == 1 ? 1 : 0;
}

namespace {
void regenerate_entity(Obj3D* e) {
  if (!(e->state & kStateVisible) || !GetLevelState(e->level)) return;
  // The cache has just been cleared, so the flag is dropped to keep gks_draw_entity from erasing
  // an image that is gone. Drawing sets it again.
  e->state &= ~kStateVisible;
  zor_display_entity(e);
}
}  // namespace

// Rebuilds the picture from the model, where RedrawView only replays recorded images. Needed after
// a change of view or window, since the images were made for the old mapping.
void RegenerateView() {
  DisplayLock lock;
  const bool shaded = IsShadingOn() != 0;
  if (shaded) {
    RedrawGL();
  } else {
    gks_clear_image_cache(1);
    DrawGrid();
    DrawAxisMarker();
    bool stop = false;
    for (EntityList* list : {&model_list(), &pending_list()}) {
      for (Obj3D* e = list->head; e && !stop; e = e->next) {
        // More than one pending request means that a newer one waits behind this, so both lists
        // are abandoned. Entities not reached keep their visible flag, and the next regeneration
        // draws them.
        if (zor::base::pending_view_requests() > 1) {
          stop = true;
          break;
        }
        regenerate_entity(e);
      }
    }
  }
  DrawDirectionArrows();
  RedrawPlaybackTool();
  if (!shaded) DrawAxisMarker();
}

void RedrawView() {
  if (!IsShadingOn()) {
    gks_replay_images(1);
    RedrawPlaybackMarks();
    DrawAxisMarker();
    return;
  }
  apply_current_window();
  DisplayLock lock;
  RedrawGLKeepCurves();
  DrawDirectionArrows();
  RedrawPlaybackMarks();
}

void RedrawViewBuffered() {
  apply_current_window();
  DisplayLock lock;
  if (IsShadingOn()) {
    RedrawGLKeepCurves();
    DrawDirectionArrows();
    RedrawPlaybackMarks();
    return;
  }
  // Without a memory context the target stays the window: the replay then draws there directly and
  // the blit does nothing.
  SelectDrawTarget(1);
  gks_replay_images(1);
  DrawDirectionArrows();
  RedrawPlaybackMarks();
  DrawAxisMarker();
  BlitMemoryDC();
  // Only after the blit, which copies nothing once the memory target is switched off.
  SelectDrawTarget(0);
}

void RedrawSelectedEntity(Obj3D* e) {
  if (!e || !(e->state & kStateVisible) || !(e->state & kStateSelected) || !GetLevelState(e->level)) return;
  if (IsShadingOn()) DrawEntityGL(e);
  else gks_draw_entity(e);
}

void DrawShellFaceImage(Obj3D* shell, int face) {
  const ShellData* sh = ShellOf(shell);
  if (!sh || face < 0 || face >= sh->count) return;
  DisplayLock lock;
  // The face is added to the shell's recorded image without being painted; the mode must be
  // switched back afterwards, or later drawing would stay invisible.
  gks_set_record_only(1);
  gks_begin_image(shell->id);
  gks_set_face_tag(face);
  DrawSurfaceIsoLines(SurfaceOf(sh->members[face]));
  gks_set_face_tag(0);
  gks_end_image(shell->id);
  gks_set_record_only(0);
}

// ---- Memory device context ----

HDC SelectDrawTarget(int use_memory) {
  Views& v = V();
  v.use_memory = use_memory == 1 && v.mem_dc;
  return gksGetCurDC();
}

HDC gksGetCurDC() {
  const Views& v = V();
  return v.use_memory && v.mem_dc ? v.mem_dc : window_dc();
}

// Replays the recorded images into a foreign context, stretched from the graphic window's size to
// width by height. From 800 by 600 to 400 by 300 everything is halved; unequal ratios distort the
// picture. The state of dc and of the display is put back at the end.
void DrawSceneToDC(HDC dc, int width, int height) {
  if (!dc || width < 1 || height < 1) return;
  DisplayLock lock;
  Views& v = V();
  int gw = 0, gh = 0;
  GetGWSize(&gw, &gh);
  if (gw < 1 || gh < 1) return;
  HDC kept_dc = GethDC();
  const bool kept_memory = v.use_memory;
  v.use_memory = false;  // the images go to dc, not to the window's memory copy
  SethDC(dc);
  // Must precede the extents, because GDI ignores them in the fixed mapping modes such as MM_TEXT.
  const int kept_mode = SetMapMode(dc, MM_ANISOTROPIC);
  POINT window_org{}, viewport_org{};
  SIZE window_ext{}, viewport_ext{};
  SetWindowOrgEx(dc, 0, 0, &window_org);
  SetViewportOrgEx(dc, 0, 0, &viewport_org);
  SetWindowExtEx(dc, gw, gh, &window_ext);
  SetViewportExtEx(dc, width, height, &viewport_ext);
  Rectangle(dc, 0, 0, gw, gh);
  gks_replay_images_nolock();
  // Restored while the mode is still anisotropic, for the same reason; the mapping mode itself
  // comes last.
  SetViewportExtEx(dc, viewport_ext.cx, viewport_ext.cy, nullptr);
  SetWindowExtEx(dc, window_ext.cx, window_ext.cy, nullptr);
  SetViewportOrgEx(dc, viewport_org.x, viewport_org.y, nullptr);
  SetWindowOrgEx(dc, window_org.x, window_org.y, nullptr);
  SetMapMode(dc, kept_mode ? kept_mode : MM_TEXT);
  SethDC(kept_dc);
  v.use_memory = kept_memory;
}

int BlitMemoryDC() {
  Views& v = V();
  if (!v.use_memory || !v.mem_dc) return 0;
  // The target is window_dc, as gksGetCurDC would return the memory context itself here.
  BitBlt(window_dc(), 0, 0, v.mem_w, v.mem_h, v.mem_dc, 0, 0, SRCCOPY);
  return 1;
}

// Replaces the memory context when the size changes. A negative width only releases it. After a
// failure mem_dc is null, so a later call with the same size tries again.
int ResizeMemoryDC(int width, int height) {
  Views& v = V();
  const bool same = width == v.mem_w && height == v.mem_h;
  if (same && v.mem_dc) return 1;
  if (v.mem_dc) {
    SelectObject(v.mem_dc, v.mem_old);
    DeleteDC(v.mem_dc);
    v.mem_dc = nullptr;
    v.use_memory = false;
  }
  if (v.mem_bitmap) DeleteObject(v.mem_bitmap);
  v.mem_bitmap = nullptr;
  v.mem_w = width;
  v.mem_h = height;
  if (width < 0) return 1;
  HDC model = window_dc();
  v.mem_dc = CreateCompatibleDC(model);
  // The bitmap is made compatible with the window: a new memory context holds a monochrome bitmap,
  // and one made from it would have no colours.
  v.mem_bitmap = v.mem_dc ? CreateCompatibleBitmap(model, width, height) : nullptr;
  if (!v.mem_dc || !v.mem_bitmap) {
    if (v.mem_dc) DeleteDC(v.mem_dc);
    v.mem_dc = nullptr;
    return 0;
  }
  v.mem_old = SelectObject(v.mem_dc, v.mem_bitmap);
  return 1;
}

// The pixel format of a GDI memory context is not logged (only OpenGL
// failures are).
void WriteMemoryDCPixelFormat(const char*) {}
