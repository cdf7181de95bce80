// The scene drawn through OpenGL while shading is on: the full redraw in
// three passes (bodies; curves blended over the surfaces; transparent
// entities), single entities into the front buffer, display lists, shaded
// display meshes, wireframes and outlines, point markers, the grid, and
// curves as polylines subdivided to one pixel of the screen and cached.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/messages.h"
#include "base/shell_calls.h"
#include "base/shell_state.h"
#include "gl_internal.h"
#include "model/curve_eval.h"
#include "model/curve_tessellate.h"
#include "model/session.h"
#include "model/eval_services.h"
#include "model/gdi_layer.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "model/opengl_display.h"
#include "model/views.h"

namespace zor::model {

namespace {

constexpr int kErrNoMemory = 201;
// Equals 2 to the power -23. flat uses it as a distance in device units, DrawGridGL as a ratio of
// grid step to window size.
constexpr double kZero = 1.1920928955078125e-7;
constexpr uint32_t kMarked = kStateSelected | kStateHighlighted | kStateSelColour | kStateHover;  // 0x330
constexpr uint32_t kWide = kStateHighlighted | kStateHover;                                        // 0x220
constexpr uint32_t kCurveTypes = kTypePoint | kTypeSpline | kTypeLine | kTypePolyline | kTypeChain;  // 91

struct DrawState {
  // While set, draw_curve replays the strips cached by an earlier draw instead of subdividing
  // again, and RedrawGL leaves those strips valid.
  bool keep_curves = false;
  // This flag and the next are cleared at the start of RedrawGL and set during its first pass.
  // They decide whether the second and third passes run at all.
  bool surfaces_seen = false;
  bool transparent_seen = false;
};
DrawState& D() { return cached_session_state<DrawState>(); }

uint32_t kind(const Obj3D* e) { return e->type & 0xFFFF; }
// Surface display type: 1 shaded, 2 wireframe, 3 both.
bool shaded_type() { return gl_settings().surface_type != 2; }
bool wire_type() { return gl_settings().surface_type != 1; }

// ---- Adaptive curves

struct Span {
  double d[4][2];  // device points
  double p[4][3];  // model points
};

// Makes room for at least the given numbers of points and strip ends. Capacity rises by 32 points
// or 4 strips at a time, or straight to the request if that is larger, so a first request for 1
// point allocates 32. Pointer and capacity change only after a successful reallocation, so the
// record stays consistent on failure.
bool grow_cache(CurveRecord& c, int points, int strips) {
  if (points > c.point_capacity) {
    const int cap = std::max(points, c.point_capacity + 32);
    auto* p = static_cast<Point3d*>(model_realloc(c.cache_points, sizeof(Point3d) * static_cast<std::size_t>(cap)));
    if (!p) return false;
    c.cache_points = p;
    c.point_capacity = cap;
  }
  if (strips > c.strip_capacity) {
    const int cap = std::max(strips, c.strip_capacity + 4);
    auto* s = static_cast<int32_t*>(model_realloc(c.strip_ends, sizeof(int32_t) * static_cast<std::size_t>(cap)));
    if (!s) return false;
    c.strip_ends = s;
    c.strip_capacity = cap;
  }
  return true;
}

// Points of the open strip; false when the cache cannot grow.
bool add_point(CurveRecord& c, int& count, const double p[3]) {
  // Asking for strip_count + 1 ends reserves the slot of the strip being built, which lets
  // DrawCurveAdaptive store that strip's end later without a check of its own.
  if (!grow_cache(c, count + 1, c.strip_count + 1)) return false;
  c.cache_points[count++] = Point3d{p[0], p[1], p[2]};
  return true;
}

// Tells whether a span can be drawn as its chord: both inner control points must lie within one
// device unit of the line through the end points. The cross product squared over the squared chord
// length is the squared distance. For a chord from (0,0) to (10,0) and an inner point (5,2), that
// is 400 / 100 = 4, so the span is split.
bool flat(const Span& s) {
  const double cx = s.d[3][0] - s.d[0][0], cy = s.d[3][1] - s.d[0][1];
  const double len2 = cx * cx + cy * cy;
  for (int k = 1; k <= 2; ++k) {
    const double px = s.d[k][0] - s.d[0][0], py = s.d[k][1] - s.d[0][1];
    // With coinciding ends there is no chord to measure from, and the division below would be by
    // zero. Such a span, a closed loop for instance, counts as flat only if its inner points fall
    // on the same spot.
    if (len2 <= 0) {
      if (std::fabs(px) > kZero || std::fabs(py) > kZero) return false;
      continue;
    }
    const double cr = cx * py - cy * px;
    if (cr * cr / len2 > 1) return false;
  }
  return true;
}

// Halves the span at its middle parameter until it is flat, and appends only the end point of each
// flat piece. The caller must already have stored the start point. The left half goes first, so
// points arrive in curve order. The depth limit ends the recursion for a span that never passes
// the flatness test.
bool subdivide(CurveRecord& c, int& count, const Span& s, int depth) {
  if (depth > 24 || flat(s)) return add_point(c, count, s.p[3]);
  Span a{}, b{};
  const auto split = [](const double (*q)[2], double (*l)[2], double (*r)[2], int dims) {
    (void)dims;
    for (int k = 0; k < 2; ++k) {
      const double p01 = (q[0][k] + q[1][k]) / 2, p12 = (q[1][k] + q[2][k]) / 2, p23 = (q[2][k] + q[3][k]) / 2;
      const double p012 = (p01 + p12) / 2, p123 = (p12 + p23) / 2, mid = (p012 + p123) / 2;
      l[0][k] = q[0][k], l[1][k] = p01, l[2][k] = p012, l[3][k] = mid;
      r[0][k] = mid, r[1][k] = p123, r[2][k] = p23, r[3][k] = q[3][k];
    }
  };
  split(s.d, a.d, b.d, 2);
  // The model points are split at the same parameter as the device points, so flatness judged on
  // the screen applies to the very piece whose model end point is stored.
  for (int k = 0; k < 3; ++k) {
    const double p01 = (s.p[0][k] + s.p[1][k]) / 2, p12 = (s.p[1][k] + s.p[2][k]) / 2, p23 = (s.p[2][k] + s.p[3][k]) / 2;
    const double p012 = (p01 + p12) / 2, p123 = (p12 + p23) / 2, mid = (p012 + p123) / 2;
    a.p[0][k] = s.p[0][k], a.p[1][k] = p01, a.p[2][k] = p012, a.p[3][k] = mid;
    b.p[0][k] = mid, b.p[1][k] = p123, b.p[2][k] = p23, b.p[3][k] = s.p[3][k];
  }
  return subdivide(c, count, a, depth + 1) && subdivide(c, count, b, depth + 1);
}

// The 3D control points of a curve: its own, or for a curve lying on a
// surface its span points mapped onto the surface and refitted as chords.
std::vector<double> control_points(const CurveRecord& c) {
  // The result holds 3k + 1 points for k cubic spans, neighbours sharing an end point, which is
  // the layout DrawCurveAdaptive steps through. A curve with a carrier and 7 points has 2 spans,
  // cut into 8 chords each, and yields 1 + 2 * 8 * 3 = 49 points.
  std::vector<double> pts;
  if (!c.carrier) {
    for (int i = 0; i < c.count; ++i) pts.insert(pts.end(), {c.points[i].x, c.points[i].y, c.points[i].z});
    return pts;
  }
  const int spans = (c.count - 1) / 3;
  constexpr int kSteps = 8;
  double p[3];
  curve_eval(&c, 0, p);
  pts.insert(pts.end(), p, p + 3);
  for (int s = 0; s < spans; ++s)
    for (int k = 1; k <= kSteps; ++k) {
      double a[3], b[3];
      curve_eval(&c, s + k / static_cast<double>(kSteps), b);
      // The previous end point is copied out first, because the push_back calls below may
      // reallocate the vector.
      std::copy(pts.end() - 3, pts.end(), a);
      // Inner control points at one and two thirds of the chord turn it into a cubic that is a
      // straight segment, so the same subdivision code serves both kinds of curve.
      for (int j = 1; j <= 2; ++j)
        for (int m = 0; m < 3; ++m) pts.push_back(a[m] + (b[m] - a[m]) * j / 3.0);
      pts.insert(pts.end(), b, b + 3);
    }
  return pts;
}

}  // namespace

// Replays the strips stored in the record. strip_ends holds exclusive end indices and each strip
// begins where the one before ended: ends 5 and 9 mean points 0 to 4 and 5 to 8. A strip_count of
// 0 or -1 draws nothing.
void DrawCurveCached(const CurveRecord& c) {
  gl::lighting(0);
  int start = 0;
  for (int s = 0; s < c.strip_count; ++s) {
    const int end = c.strip_ends[s];
    if (end - start > 1) gl::line_strip(&c.cache_points[start].x, end - start);
    start = end;
  }
  gl::lighting(1);
}

void DrawCurveAdaptive(CurveRecord& c, const int box[4]) {
  // Reset before the screen test, so a curve outside the window is left with 0 strips. That counts
  // as a valid cache, and a later redraw that keeps curves skips it without evaluating it.
  c.strip_count = 0;
  int W = 0, H = 0;
  GetGWSize(&W, &H);
  if (box[2] < 0 || box[0] > W || box[3] < 0 || box[1] > H) return;
  // A curve wholly inside the window needs no test of its single spans.
  const bool inside = box[0] > 0 && box[2] < W && box[1] > 0 && box[3] < H;
  const std::vector<double> pts = control_points(c);
  const int n = static_cast<int>(pts.size() / 3);
  std::vector<double> u(static_cast<std::size_t>(n)), v(static_cast<std::size_t>(n));
  ProjectPointsToDevice(pts.data(), u.data(), v.data(), n);
  int count = 0;
  bool open = false;
  bool ok = true;
  // Span s uses points 3s to 3s + 3, so 7 points give two spans sharing point 3. Fewer than 4
  // points give none.
  for (int s = 0; ok && 3 * s + 3 < n; ++s) {
    Span sp{};
    for (int k = 0; k < 4; ++k) {
      const std::size_t i = static_cast<std::size_t>(3 * s + k);
      sp.d[k][0] = u[i], sp.d[k][1] = v[i];
      for (int m = 0; m < 3; ++m) sp.p[k][m] = pts[3 * i + static_cast<std::size_t>(m)];
    }
    // A cubic span stays within the hull of its control points, so if their box misses the window
    // the span cannot be seen and is dropped.
    if (!inside) {
      double x1 = sp.d[0][0], x2 = x1, y1 = sp.d[0][1], y2 = y1;
      for (int k = 1; k < 4; ++k) {
        x1 = std::min(x1, sp.d[k][0]), x2 = std::max(x2, sp.d[k][0]);
        y1 = std::min(y1, sp.d[k][1]), y2 = std::max(y2, sp.d[k][1]);
      }
      if (x2 < 0 || x1 > W || y2 < 0 || y1 > H) {
        // The strip must be closed here, or the next visible span would be joined to this one by a
        // line across the gap. A visible, a hidden and a visible span give two strips.
        if (open) c.strip_ends[c.strip_count++] = count, open = false;
        continue;
      }
    }
    if (!open) {
      open = true;
      // subdivide adds end points only, so the first point of every new strip is stored here.
      ok = add_point(c, count, sp.p[0]);
    }
    ok = ok && subdivide(c, count, sp, 0);
  }
  if (ok && open) c.strip_ends[c.strip_count++] = count;
  if (!ok) {
    error_message(kErrNoMemory);
    // Drops the partly built strips, so that a later replay does not show a fragment of the curve.
    c.strip_count = 0;
    return;
  }
  DrawCurveCached(c);
}

namespace {

void draw_curve(Obj3D* e) {
  CurveRecord* c = CurveOf(e);
  if (!c || c->count < 1) return;
  // A strip_count of -1, set by RedrawGL, marks strips that are out of date; such a curve is
  // subdivided even while curves are kept.
  if (D().keep_curves && c->strip_count >= 0) {
    DrawCurveCached(*c);
    return;
  }
  int box[4];
  EntityScreenBox(e, &box[0], &box[1], &box[2], &box[3]);
  DrawCurveAdaptive(*c, box);
}

void draw_points_strip(const std::vector<double>& pts) {
  // Six numbers are two points, the least that make a line.
  if (pts.size() < 6) return;
  gl::lighting(0);
  gl::line_strip(pts.data(), static_cast<int>(pts.size() / 3));
  gl::lighting(1);
}

std::vector<double> polyline_points(Obj3D* e) {
  std::vector<double> pts;
  if (const CurveRecord* c = CurveOf(e)) {
    for (int i = 0; i < c->count; ++i) pts.insert(pts.end(), {c->points[i].x, c->points[i].y, c->points[i].z});
  } else if (const PointChain* ch = ChainOf(e)) {
    for (const PointNode* n = ch->head; n; n = n->next) pts.insert(pts.end(), {n->point.x, n->point.y, n->point.z});
  }
  return pts;
}

// The geometry of one surface: shaded and/or wireframe. 0 when its display
// mesh could not be made.
int draw_surface(Obj3D* surface) {
  int ok = 1;
  if (shaded_type()) {
    double accuracy = 0.1;
    param_get_double("Sys/Shade/Accur", &accuracy);
    ok = DrawSurfaceShaded(surface, accuracy);
  }
  if (wire_type()) DrawSurfaceWireframe(SurfaceOf(surface));
  return ok;
}

// The geometry of step 7 of the entity body (no colour, list or outline).
int draw_geometry(Obj3D* e) {
  switch (kind(e)) {
    case kTypePoint:
      if (const PointNode* p = PointOf(e)) {
        const double pt[3] = {p->point.x, p->point.y, p->point.z};
        // Marked points get the diagonal cross reaching 3 pixels from the centre, the others a
        // square reaching 2.
        if (e->state & kMarked) DrawPointMarkerGL(pt, 1, 3);
        else DrawPointMarkerGL(pt, 0, 2);
      }
      return 1;
    case kTypeSpline:
      draw_curve(e);
      return 1;
    case kTypeSurface:
      return draw_surface(e);
    case kTypeLine:
    case kTypePolyline:
    case kTypeChain:
      draw_points_strip(polyline_points(e));
      return 1;
    case kTypeShell:
      if (const ShellData* sh = ShellOf(e))
        for (int k = 0; k < sh->count; ++k)
          if (!draw_surface(sh->members[k])) return 0;
      return 1;
    default:
      return 1;
  }
}

}  // namespace

}  // namespace zor::model

using namespace zor::model;

extern "C" {

void EntityScreenBox(Obj3D* e, int* x1, int* y1, int* x2, int* y2) {
  double corners[24];
  int n = 8;
  if (kind(e) == kTypePoint) {
    const PointNode* p = PointOf(e);
    corners[0] = p ? p->point.x : e->ext_min[0], corners[1] = p ? p->point.y : e->ext_min[1],
    corners[2] = p ? p->point.z : e->ext_min[2];
    n = 1;
  } else {
    // The three low bits of i pick minimum or maximum on each axis; i = 5 gives maximum x, minimum
    // y and maximum z.
    for (int i = 0; i < 8; ++i) {
      corners[3 * i] = (i & 1) ? e->ext_max[0] : e->ext_min[0];
      corners[3 * i + 1] = (i & 2) ? e->ext_max[1] : e->ext_min[1];
      corners[3 * i + 2] = (i & 4) ? e->ext_max[2] : e->ext_min[2];
    }
  }
  double u[8], v[8];
  ProjectPointsToDevice(corners, u, v, n);
  double a = u[0], b = u[0], c = v[0], d = v[0];
  for (int i = 1; i < n; ++i) a = std::min(a, u[i]), b = std::max(b, u[i]), c = std::min(c, v[i]), d = std::max(d, v[i]);
  *x1 = static_cast<int>(std::floor(a)), *x2 = static_cast<int>(std::ceil(b));
  *y1 = static_cast<int>(std::floor(c)), *y2 = static_cast<int>(std::ceil(d));
}

void DrawPointMarkerGL(const double point[3], int shape, int size) {
  int W = 0, H = 0;
  GetGWSize(&W, &H);
  const double R = scene_radius();
  double x = point[0], y = point[1], z = point[2];
  view_transform_point(&x, &y, &z);
  int ix = 0, iy = 0;
  gks_point_to_device(x, y, &ix, &iy);
  gl::lighting(0);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // One unit becomes one pixel with y running downwards, as in device coordinates, so the marker
  // keeps its size at any zoom. Both matrices are pushed and popped, and the mode is left at
  // modelview.
  glOrtho(0, W, H, 0, -R, R);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // The half pixel puts the square's corners on pixel centres: ix = 100 with size 2 gives 98.5 to
  // 102.5.
  const double s = size, cx = ix + 0.5, cy = iy + 0.5, depth = -z;
  if (shape == 0) {
    glBegin(GL_LINE_STRIP);
    glVertex3d(cx - s, cy - s, depth);
    glVertex3d(cx + s, cy - s, depth);
    glVertex3d(cx + s, cy + s, depth);
    glVertex3d(cx - s, cy + s, depth);
    glVertex3d(cx - s, cy - s, depth);
    glEnd();
  } else {
    glBegin(GL_LINES);
    for (int k = 0; k < 4; ++k) {
      glVertex3d(ix + ((k & 1) ? s : -s), iy + ((k & 2) ? s : -s), depth);
      glVertex3d(ix, iy, depth);
    }
    glEnd();
  }
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  gl::lighting(1);
}

void DrawSurfaceWireframe(const SurfaceData* s) {
  if (!s || !s->display) return;
  gl::lighting(0);
  // For a trimmed surface the display points are its trim curves. trim_starts needs trim_count + 1
  // entries, as the end of curve i is the start of curve i + 1.
  if (s->curves && s->trim_count > 0 && s->trim_starts) {
    for (int i = 0; i < s->trim_count; ++i) {
      const int a = s->trim_starts[i], b = s->trim_starts[i + 1];
      if (b - a > 1) gl::line_strip(&s->display[a].x, b - a);
    }
  } else if (s->pts_per_vline > 0 && s->pts_per_uline > 0) {
    // One array holds all v lines, then all u lines, so p runs on from the first loop into the
    // second. With 3 v lines of 10 points the u lines start at index 30.
    const Point3d* p = s->display;
    for (int i = 0; i < s->vline_count; ++i, p += s->pts_per_vline) gl::line_strip(&p->x, s->pts_per_vline);
    for (int i = 0; i < s->uline_count; ++i, p += s->pts_per_uline) gl::line_strip(&p->x, s->pts_per_uline);
  }
  gl::lighting(1);
}

int DrawSurfaceShaded(Obj3D* e, double accuracy) {
  // An existing mesh is reused as it is; accuracy matters only when one has to be made.
  if (!e->mesh && !Obj3D_GetMesh(e, accuracy)) return 0;
  gl::shaded_arrays(1);
  gl::Polygon poly;
  walk_mesh(
      e->mesh,
      [](void* target, int n, const double* xyz, const double* normals) {
        auto& p = *static_cast<gl::Polygon*>(target);
        gl::clean_polygon(n, xyz, normals, p);
        if (p.n >= 3) gl::shaded_polygon(p.xyz.data(), p.normals.data(), p.n);
        return 1;
      },
      &poly);
  gl::shaded_arrays(0);
  return 1;
}

// Draws the lines of a marked surface or shell; an unmarked one gets none. With with_width set it
// chooses colour and width itself, as the blended pass of RedrawGL needs; otherwise
// DrawEntityGLBody has already set them.
void DrawSurfaceOutline(Obj3D* e, int with_width) {
  if (with_width) {
    int colour = 0, type = 0;
    GetEntityDrawStyle(e, &colour, &type);
    gl::set_color(colour);
    gl::set_line_width((e->state & kWide) ? 2 : 1);
  }
  if (!(e->state & kMarked)) return;
  if (kind(e) == kTypeSurface) {
    DrawSurfaceWireframe(SurfaceOf(e));
    return;
  }
  const ShellData* sh = ShellOf(e);
  if (!sh) return;
  for (int k = 0; k < sh->count; ++k) DrawSurfaceWireframe(SurfaceOf(sh->members[k]));
  // A separate loop, so the first hovered face is drawn again in thick lines after all the thin
  // ones.
  for (int k = 0; k < sh->count; ++k)
    if (sh->members[k]->state & kStateHover) {
      gl::set_line_width(2);
      DrawSurfaceWireframe(SurfaceOf(sh->members[k]));
      if (with_width) DrawShellFaceImage(e, k);
      break;
    }
}

int DrawEntityGLBody(Obj3D* e) {
  // Markers are placed in pixels and spline strips are subdivided for the current view, so a
  // stored list would keep them as they were at an older zoom.
  const bool lists = gl_settings().use_lists && kind(e) != kTypePoint && kind(e) != kTypeSpline;
  if (e->state & kStateHover) {
    gks_set_record_only(1);
    gks_draw_entity(e);
    gks_set_record_only(0);
  }
  e->state |= kStateVisible;
  int colour = 0, type = 0;
  GetEntityDrawStyle(e, &colour, &type);
  gl::set_color(colour);
  gl::set_line_width((e->state & kWide) ? 2 : 1);
  // The flag means a list under e->id already holds the geometry. Whoever changes the geometry
  // must delete the list first, as DrawEntityGL does, or the old shape is drawn.
  if (e->state & kStateGlList) {
    if (lists) gl::call_list(e->id);
    if (!wire_type()) DrawSurfaceOutline(e, 0);
    return 1;
  }
  if (lists) gl::new_list(e->id);
  // Set after the list is opened, so the material is recorded with the geometry, while the colour
  // and width above are applied afresh on each draw.
  if (kind(e) == kTypeSurface || kind(e) == kTypeShell) gl::set_material(colour);
  const int ok = draw_geometry(e);
  if (lists) {
    glEndList();
    e->state |= kStateGlList;
    gl::call_list(e->id);
  }
  // When wireframes are on, the geometry already includes these lines; in purely shaded display
  // the marks would otherwise not show.
  if (!wire_type()) DrawSurfaceOutline(e, 0);
  return ok;
}

void DrawEntityGLPlain(Obj3D* e) { draw_geometry(e); }

void DrawCurveGLPlain(Obj3D* e) {
  // The selection pass calls this under a pick matrix and so reuses the strips of the last redraw.
  // The old value is put back rather than cleared, in case curves were already being kept.
  const bool saved = D().keep_curves;
  D().keep_curves = true;
  draw_geometry(e);
  D().keep_curves = saved;
}

int DrawEntityGL(Obj3D* e) {
  DisplayLock lock;
  // The entity may have changed since its list was recorded, so the list is dropped and
  // DrawEntityGLBody records a new one.
  if (e->state & kStateGlList) {
    MakeGLCurrent(1);
    DeleteEntityDisplayList(e);
    MakeGLCurrent(0);
  }
  // The scene radius sets the depth range of the projection. Once it grows, what is already on the
  // screen was drawn with another range, so everything is redrawn. RedrawGL takes the DisplayLock
  // again, which must therefore allow nesting.
  if (GrowSceneRadius(e)) return RedrawGL();
  MakeGLCurrent(1);
  int W = 0, H = 0;
  GetGWSize(&W, &H);
  double window[4];
  view_window(current_view(), window);
  gl::set_projection(W, H, window, scene_radius());
  gl::draw_buffer(0);
  const int ok = DrawEntityGLBody(e);
  if (kind(e) & kCurveTypes) {
    gl::blend_curves(1);
    DrawEntityGLBody(e);
    gl::blend_curves(0);
  }
  gl::finish();
  gl::swap();
  gl::draw_buffer(1);
  MakeGLCurrent(0);
  return ok;
}

void DrawGridGL() {
  const int view = current_view();
  double dx = 0, dy = 0, sens = 0;
  int on = 0;
  GetGridParams(&dx, &dy, &sens, &on);
  if (view > 2 || !on) return;
  double w[4];
  view_window(view, w);
  const double width = w[1] - w[0], height = w[3] - w[2];
  // Besides an empty window this rejects zero, negative and tiny steps, which would make the
  // divisions below fail or the loops never end.
  if (width <= 0 || height <= 0 || dx / width < kZero || dy / height < kZero) return;
  // A grid too dense to read is left out: a window 120 wide with step 2 would need 60 lines, with
  // step 5 only 24.
  if (width / dx > 50 || height / dy > 50) return;
  const double depth = -scene_radius() / 1.05;
  gl::depth_test(0);
  gl::overlay_begin();
  glBegin(GL_LINES);
  // Starts at the first multiple of the step strictly beyond the window edge: from -7 with step 5
  // the first line is at -5, and from 10 it is at 15.
  for (double x = (std::floor(w[0] / dx) + 1) * dx; x < w[1]; x += dx) {
    glVertex3d(x, w[2], depth);
    glVertex3d(x, w[3], depth);
  }
  for (double y = (std::floor(w[2] / dy) + 1) * dy; y < w[3]; y += dy) {
    glVertex3d(w[0], y, depth);
    glVertex3d(w[1], y, depth);
  }
  glEnd();
  gl::overlay_end();
  gl::depth_test(1);
}

int RedrawGL() {
  DisplayLock lock;
  MakeGLCurrent(1);
  gl::clear();
  compute_scene_radius();
  int W = 0, H = 0;
  GetGWSize(&W, &H);
  double window[4];
  view_window(current_view(), window);
  gl::set_projection(W, H, window, scene_radius());
  gks_clear_image_cache(0);
  D().surfaces_seen = D().transparent_seen = false;
  gl::draw_background(window);
  // Strips are clipped and subdivided for one view, so a normal redraw marks those of all splines
  // as out of date before drawing.
  if (!D().keep_curves)
    gl::for_each_entity([](Obj3D* e) {
      if (CurveRecord* c = kind(e) == kTypeSpline ? CurveOf(e) : nullptr) c->strip_count = -1;
    });
  int result = 1;
  bool surface_failed = false;
  gl::for_each_entity([&](Obj3D* e) {
    // The visit cannot be broken off, so once result is 0 the remaining entities are passed over
    // here.
    if (!result) return;
    if (gl_settings().partial_draw && zor::base::pending_view_requests() > 1) {
      result = 0;
      return;
    }
    if (!Obj3D_IsShown(e)) return;
    // Entities with this state wait for the third pass, after the opaque bodies and curves.
    if (e->state & kStateMarker) {
      D().transparent_seen = true;
      return;
    }
    if (kind(e) == kTypeSurface || kind(e) == kTypeShell) D().surfaces_seen = true;
    // A failed mesh does not stop the redraw; it only turns the return value to 0.
    if (!DrawEntityGLBody(e)) surface_failed = true;
  });
  if (result && D().surfaces_seen) {
    gl::blend_curves(1);
    gl::for_each_entity([](Obj3D* e) {
      if (!Obj3D_IsShown(e) || (e->state & kStateMarker)) return;
      // With curve blending switched off, only marked entities are drawn again over the surfaces.
      if (!(e->state & (kMarked | kStateMarker)) && !gl_settings().blend_curves) return;
      if (kind(e) & kCurveTypes) DrawEntityGLBody(e);
      else if (kind(e) == kTypeSurface || kind(e) == kTypeShell) DrawSurfaceOutline(e, 1);
    });
    gl::blend_curves(0);
  }
  if (result && D().transparent_seen) {
    gl::blend_transparent(1);
    gl::for_each_entity([](Obj3D* e) {
      if (Obj3D_IsShown(e) && (e->state & kStateMarker)) DrawEntityGLBody(e);
    });
    gl::blend_transparent(0);
  }
  DrawGridGL();
  gl::draw_axis_symbol();
  gl::swap();
  gl::finish();
  MakeGLCurrent(0);
  return result && !surface_failed ? 1 : 0;
}

// Redraws with the strips already cached, for changes that leave the view alone. After a zoom or
// pan they would be too coarse or clipped to the old window, so RedrawGL has to be used then.
void RedrawGLKeepCurves() {
  DisplayLock lock;
  D().keep_curves = true;
  RedrawGL();
  D().keep_curves = false;
}

}  // extern "C"
