// The rubber band of the 2D commands: one protocol for every preview
// (exclusive-or drawing at the cursor, the image remembered so that the
// next call removes it exactly), the figures of the spline input and the
// Bezier editing, the direction mark and the temporary spline.
#include "lib2d/rubber_band2d.h"

#include <cmath>

#include "lib2d/base_point_bar2d.h"
#include "lib2d/bezier_nodes.h"
#include "lib2d/canvas2d.h"
#include "lib2d/context2d.h"
#include "lib2d/core_link.h"
#include "lib2d/draw2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/view2d.h"
#include "shell/redraw_thread.h"

namespace {

// Draws previews that follow the cursor, and keeps the direction mark and the temporary spline. A
// preview callback receives a pixel position and a phase; RunPreview2D turns the position into
// world coordinates, removes the figure at the remembered point and draws it at the new one. Each
// preview has its own remembered image in the session's RubberState. The spline and Bezier figures
// also take their shape from that state, so their setters must run before the first draw.
constexpr double kEps = 1.1920929e-7;
constexpr int kFigureColour = 15;
constexpr int kTempSplineColour = 13;

struct SplineFigure {
  int mode = 0;
  SplineNode2D nodes[3] = {};
  double start_angle = 0, start_length = 0;
};

// The seven points form two cubic curves that share point 3. With end_flag set only the first
// curve, points 0 to 3, is drawn.
struct BezierFigure {
  double x[7] = {}, y[7] = {};
  int k = 0, end_flag = 0, smooth = 0;
  double rx = 0, ry = 0, ax = 0, ay = 0, bx = 0, by = 0;  // R, A, B
};

struct DirectionMark {
  int show = 0, colour = 0, size = 0;
  double dx = 0, dy = 0;
};

struct RubberState {
  RubberCallback2D callback = nullptr;
  SplineFigure spline;
  BezierFigure bezier;
  DirectionMark mark;
  Element2D* temp = nullptr;
  PreviewImage2D line_from_point, lines_from_points, spline_image, bezier_image;
};
RubberState& S() {
  return session_context2d().parts.get<RubberState>();
}

void line_from_last(double x, double y) {
  if (const TempPoint2D* p = LastTempPoint2D()) DrawLine2D(kFigureColour, p->x, p->y, x, y);
}

void lines_from_last_two(double x, double y) {
  const TempPoint2D* last = LastTempPoint2D();
  if (!last) return;
  DrawLine2D(kFigureColour, last->x, last->y, x, y);
  if (const TempPoint2D* before = PrevTempPoint2D(const_cast<TempPoint2D*>(last)))
    DrawLine2D(kFigureColour, before->x, before->y, x, y);
}

void chain(SplineNode2D* nodes, int count) {
  for (int i = 0; i < count; ++i) nodes[i].next = i + 1 < count ? &nodes[i + 1] : nullptr;
}

void bezier_segment(const double* x, const double* y) {
  const View2D& v = view2d();
  SetDrawColor2D(kFigureColour);
  DrawBezier2D(0, 1, x, y, v.clip_xmin, v.clip_ymin, v.clip_xmax, v.clip_ymax);
  for (int i = 0; i < 3; ++i) DrawLine2D(kFigureColour, x[i], y[i], x[i + 1], y[i + 1]);
}

}  // namespace

// One member of the preview family: its figure drawn at a world point.
// Phases: 0 draw, 1 move, 2 remove, -1 draw again where it was.
void RunPreview2D(PreviewImage2D& r, PreviewFigure2D figure, int px, int py, int phase, bool base_offset,
                  PreviewFigure2D erase) {
  // Drawing the same figure twice in exclusive-or mode restores the pixels, so a figure normally
  // serves as its own eraser.
  if (!erase) erase = figure;
  double ox = 0, oy = 0;
  if (base_offset) BasePointOfRect2D(&ox, &oy);
  DisplayLock2D lock;
  HDC dc = GetDrawDC2D();
  if (!dc) return;
  const int previous = SetROP2(dc, R2_XORPEN);
  HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  if (phase == -1) {
    if (r.drawn) figure(r.x, r.y);
  } else {
    double x, y;
    PixelToWorld2D(px, py, &x, &y);
    x += ox, y += oy;
    // Phase 0 at P draws P, phase 1 at Q removes P and draws Q, and phase 2 removes Q. Phase 0
    // removes nothing, so it expects no image of this preview on the screen.
    if (phase > 0 && r.drawn) erase(r.x, r.y);
    r.drawn = false;
    if (phase < 2) {
      figure(x, y);
      r = PreviewImage2D{x, y, true};
    }
  }
  SelectObject(dc, brush);
  // SetROP2 returns 0 on failure, which is not a valid mode to restore.
  SetROP2(dc, previous ? previous : R2_COPYPEN);
}

// ---- Installing ----

void SetRubberBand2D(RubberCallback2D callback) {
  S().callback = callback;
  redraw_hooks2d().rubber_band = callback;
  SetDinamicCursor(callback);
}

void ResetRubberBand2D() {
  // Phase 2 takes the image away, but the callback stays installed.
  if (S().callback) S().callback(0, 0, 2);
}

RubberCallback2D CurrentRubberBand2D() { return S().callback; }

void reset_rubber_band2d() {
  // The temporary element must go first, since resetting the state drops the only pointer kept
  // here for deleting it.
  ClearTempElement2D();
  S() = RubberState{};
}

// ---- Previews ----

void RubberLineFromPoint2D(int px, int py, int phase) { RunPreview2D(S().line_from_point, line_from_last, px, py, phase); }
void RubberLinesFromPoints2D(int px, int py, int phase) {
  RunPreview2D(S().lines_from_points, lines_from_last_two, px, py, phase);
}
void RubberSpline2D(int px, int py, int phase) { RunPreview2D(S().spline_image, draw_spline_rubber, px, py, phase); }
void RubberBezierEdit2D(int px, int py, int phase) {
  RunPreview2D(S().bezier_image, draw_bezier_edit_rubber, px, py, phase);
}

// ---- The spline figure ----

void set_spline_rubber(int mode, double x1, double y1, double x2, double y2) {
  // Remove a visible spline preview before changing these values: it is erased by drawing it again
  // from them, and new values would leave the old image behind.
  SplineFigure& f = S().spline;
  f = SplineFigure{};
  f.mode = mode == 1 || mode == 2 ? mode : 0;
  chain(f.nodes, 3);
  f.nodes[0].x = x1, f.nodes[0].y = y1;
  f.nodes[1].x = x2, f.nodes[1].y = y2;
  if (f.mode) TempSplineEndDirection2D(&f.start_angle, &f.start_length);
}

void draw_spline_rubber(double x, double y) {
  SplineFigure& f = S().spline;
  if (f.mode == 0) return;
  // The links point into this very array. They are rebuilt before use because a copied figure
  // would still link to the nodes of its source.
  chain(f.nodes, 3);
  if (f.mode == 1) {
    // Mode 1 places the middle node halfway to the cursor: from (0, 0) to (10, 4) it is (5, 2).
    // Mode 2 keeps the second point given to the setter.
    f.nodes[1].x = (f.nodes[0].x + x) / 2;
    f.nodes[1].y = (f.nodes[0].y + y) / 2;
  }
  f.nodes[2].x = x, f.nodes[2].y = y;
  SplineData2D data{0, 2, 3, f.nodes};
  // The start length is 0 when there is no temporary spline to continue, and the flag after the
  // angle is then 0 too.
  spline_through_points(&data, f.start_angle, f.start_length != 0 ? 1 : 0, 0, 0);
  DrawSpline2D(kFigureColour, &data);
}

// ---- The Bezier edit figure ----

void set_bezier_edit_rubber(int k, int end_flag, const double x[7], const double y[7], int smooth) {
  BezierFigure& f = S().bezier;
  f = BezierFigure{};
  for (int i = 0; i < 7; ++i) f.x[i] = x[i], f.y[i] = y[i];
  f.k = k, f.end_flag = end_flag, f.smooth = smooth;
  // R is the node that the handles belong to, A the handle before it and B the one after it, all
  // as they were before dragging.
  if (!end_flag && (k == 2 || k == 3 || k == 4)) {
    f.rx = x[3], f.ry = y[3], f.ax = x[2], f.ay = y[2], f.bx = x[4], f.by = y[4];
  } else if (end_flag && k == 0) {
    f.rx = x[0], f.ry = y[0], f.bx = x[1], f.by = y[1];
  } else if (end_flag && k == 3) {
    f.rx = x[3], f.ry = y[3], f.ax = x[2], f.ay = y[2];
  }
}

void draw_bezier_edit_rubber(double mx, double my) {
  BezierFigure& f = S().bezier;
  const int k = f.k;
  if (k < 0 || k > 6) return;
  // The offset is measured from the original node, not from the last cursor position, so repeated
  // calls add up no error and an erase repeats the same figure.
  const double dx = mx - f.rx, dy = my - f.ry;
  if (f.smooth && !f.end_flag) {
    const double d = std::hypot(f.rx - mx, f.ry - my);
    if (k == 3) {
      f.x[2] = f.ax + dx, f.y[2] = f.ay + dy;
      f.x[4] = f.bx + dx, f.y[4] = f.by + dy;
    } else if (k == 2 && d > kEps) {
      // The opposite handle keeps its length and turns with the grabbed one.
      const double l = std::hypot(f.bx - f.rx, f.by - f.ry);
      // With R at (0, 0), B at (3, 0) and the cursor at (0, 4), l is 3 and d is 4, which puts the
      // opposite handle at (0, -3). The test on d avoids a division by zero.
      f.x[4] = f.rx + l * (f.rx - mx) / d, f.y[4] = f.ry + l * (f.ry - my) / d;
    } else if (k == 4 && d > kEps) {
      const double l = std::hypot(f.ax - f.rx, f.ay - f.ry);
      f.x[2] = f.rx + l * (f.rx - mx) / d, f.y[2] = f.ry + l * (f.ry - my) / d;
    }
  } else if (f.smooth) {
    if (k == 3) f.x[2] = f.ax + dx, f.y[2] = f.ay + dy;
    if (k == 0) f.x[1] = f.bx + dx, f.y[1] = f.by + dy;
  }
  f.x[k] = mx, f.y[k] = my;
  bezier_segment(f.x, f.y);
  if (!f.end_flag) bezier_segment(f.x + 3, f.y + 3);
}

void bezier_edit_rubber_points(double x[7], double y[7]) {
  // These are the points as the last draw left them, including any handle moved along with the
  // dragged point.
  for (int i = 0; i < 7; ++i) x[i] = S().bezier.x[i], y[i] = S().bezier.y[i];
}

// ---- Direction mark ----

void SetDirectionMark2D(int show, int colour, int size, double dx, double dy) {
  DisplayLock2D lock;
  S().mark = DirectionMark{show, colour, size, dx, dy};
}

void DrawDirectionMark2D() {
  const DirectionMark& m = S().mark;
  if (!m.show) return;
  if (m.size == 0)
    DrawTickMark2D(m.colour, m.dx, m.dy);
  else
    DrawArrowMark2D(m.colour, m.size, m.dx, m.dy);
}

namespace {

// Three pixel points about the mark point, each offset truncated toward zero.
void mark_polyline(int colour, const double offsets[6]) {
  const View2D& v = view2d();
  int px, py;
  // Only the mark point is converted from world coordinates; the offsets are pixels, so zooming
  // does not change the size of the mark.
  WorldToPixel2D(v.mark_x, v.mark_y, &px, &py);
  POINT pts[3];
  for (int i = 0; i < 3; ++i)
    pts[i] = {px + static_cast<int>(std::trunc(offsets[2 * i])), py + static_cast<int>(std::trunc(offsets[2 * i + 1]))};
  SetDrawColor2D(colour);
  Canvas2D cv;
  cv.polyline(pts, 3);
}

double pixel_aspect() {
  const View2D& v = view2d();
  return v.pixel_height > 0 ? static_cast<double>(v.pixel_width) / v.pixel_height : 1.0;
}

}  // namespace

void DrawArrowMark2D(int colour, int size, double dx, double dy) {
  const double k = pixel_aspect(), s = size;
  // For a unit direction, size 1 and aspect 1, the two ends lie 8 pixels apart and the middle
  // point 20 pixels from the mark point. The aspect stretches x offsets only.
  const double o[6] = {4 * s * k * dy, -4 * s * dx, -20 * s * k * dx, -20 * s * dy, -4 * s * k * dy, 4 * s * dx};
  mark_polyline(colour, o);
}

void DrawTickMark2D(int colour, double dx, double dy) {
  const double k = pixel_aspect();
  const double o[6] = {4 * k * dx, 4 * dy, 20 * k * dy, -20 * dx, -4 * k * dx, -4 * dy};
  mark_polyline(colour, o);
}

// ---- The temporary spline ----

Element2D* ShowTempSpline2D(double x, double y) {
  const int n = TempPointCount2D();
  if (n < 3) return nullptr;
  SplineNode2D* nodes = TempPointsToNodes2D();
  if (!nodes) return nullptr;
  ElementGeometry2D g{};
  g.spline = SplineData2D{0, static_cast<double>(n - 1), n, nodes};
  spline_through_points(&g.spline, 0, 0, 0, 0);
  DetailPoint* a = create_point(nodes->x, nodes->y);
  DetailPoint* b = a ? create_point(x, y) : nullptr;
  Element2D* e = b ? new_element(kElemSpline, &g, a, b) : nullptr;
  // A failure at any step above ends here, where the points and the node list are given back.
  if (!e) {
    release_point(a);
    release_point(b);
    free_spline_nodes(nodes);
    return nullptr;
  }
  e->colour = kTempSplineColour;
  // Call ClearTempElement2D before showing another spline, because the stored pointer is replaced
  // without deleting its element.
  S().temp = e;
  DrawElement2D(e);
  return e;
}

void ClearTempElement2D() {
  Element2D* e = S().temp;
  if (!e) return;
  S().temp = nullptr;
  // Erasing comes before deletion because it still needs the element.
  EraseElement2D(e);
  delete_element(e);
}

// Gives the direction and length from the incoming handle to the node before the last, or zeros
// without a usable temporary spline. A node at (10, 5) with its handle at (7, 1) gives length 5
// and an angle of about 0.927 radians.
void TempSplineEndDirection2D(double* angle, double* length) {
  *angle = 0, *length = 0;
  const Element2D* e = S().temp;
  if (!e || e->type != kElemSpline || e->geom.spline.node_count < 2) return;
  const SplineNode2D* before = e->geom.spline.nodes;
  while (before && before->next && before->next->next) before = before->next;
  if (!before || !before->next) return;
  *angle = std::atan2(before->y - before->in_y, before->x - before->in_x);
  *length = std::hypot(before->x - before->in_x, before->y - before->in_y);
}
