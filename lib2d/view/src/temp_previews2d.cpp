// Previews of the temporary construction points and the highlight shape.
#include "lib2d/temp_previews2d.h"

#include <algorithm>
#include <cmath>

#include "lib2d/bezier_numerics.h"
#include "lib2d/context2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/view2d.h"

namespace {

constexpr int kPolygonColour = 12;
constexpr int kDashed = 4;
constexpr int kShapeMarker = 4;

// What the last previews were drawn with, so that RedrawHighlights2D can repeat them. A colour of
// 0 means there is nothing to repeat, which is why drawing a preview in colour 0 also takes it out
// of later redraws.
struct Remembered2D {
  int polyline = 0;
  int bezier = 0;
  int path = 0, path_mode = 0;
  double path_size = 0;
  int punch = 0, punch_kind = 0;
  double punch_w = 0, punch_h = 0;
  // The pointer is kept, not the shape itself, so the shape must live until another punch preview
  // replaces it or the record is reset.
  const PunchShape2D* punch_shape = nullptr;
};

// The record belongs to the session context, so previews of one session do not show up in the
// redraw of another.
Remembered2D& R() {
  return session_context2d().parts.get<Remembered2D>();
}

void marker(int colour, double x, double y) { gr_point(colour, 1, x, y); }

// One cubic segment drawn as a polyline with a step of 0.8 pixel.
void bezier_segment(int colour, const TempPoint2D* p[4]) {
  const View2D& v = view2d();
  // A window 1000 units wide on 800 pixels gives a step of 1 unit. Before the pixel width is
  // known, a 500th of the window serves instead.
  const double step = v.pixel_width > 0 ? v.width * 0.8 / v.pixel_width : v.width / 500;
  double len = 0;
  for (int i = 0; i < 3; ++i) len += Hypot2D(p[i + 1]->x - p[i]->x, p[i + 1]->y - p[i]->y);
  // The control polygon is at least as long as the curve, so its length gives enough steps: length
  // 50 at step 1 makes 50 chords. The lower limit keeps one chord for coincident points, the upper
  // one bounds the work at deep zoom, and 1e-9 prevents a division by zero.
  const int n = std::max(1, std::min(2000, static_cast<int>(len / std::max(step, 1e-9))));
  double px = p[0]->x, py = p[0]->y;
  for (int k = 1; k <= n; ++k) {
    const double t = static_cast<double>(k) / n;
    const double x = bezier_value(t, p[0]->x, p[1]->x, p[2]->x, p[3]->x);
    const double y = bezier_value(t, p[0]->y, p[1]->y, p[2]->y, p[3]->y);
    DrawLine2D(colour, px, py, x, y);
    px = x, py = y;
  }
}

// Draws the chain and then a line from its last point to (x, y), returning the number of points
// joined. With three points, count 3 draws both links and the closing line and returns 3; count 2
// draws the first link, returns 2 and leaves the closing line out. A single point gets its line
// whatever the count.
int polyline_to(TempPoint2D* first, double x, double y, int count) {
  // Remembered before the test for an empty chain. A redraw repeats the links between temporary
  // points, but not the line to (x, y), which is not stored.
  R().polyline = 15;
  if (!first) return 0;
  if (!first->next) {
    DrawLine2D(15, first->x, first->y, x, y);
    return 1;
  }
  int joined = 1;
  TempPoint2D* p = first;
  for (; p->next; p = p->next) {
    if (joined >= count) return joined;
    DrawLine2D(15, p->x, p->y, p->next->x, p->next->y);
    ++joined;
  }
  DrawLine2D(15, p->x, p->y, x, y);
  return joined;
}

}  // namespace

ToolShapeDrawer2D& tool_shape_drawer2d() {
  // Wiring of the session: the machining layer fills it once when the
  // library is loaded.
  return session_context2d().parts.get<ToolShapeDrawer2D>();
}

void reset_temp_previews2d() { R() = Remembered2D{}; }

int DrawTempLine2D(int colour) {
  // Line and arc previews share the bezier slot, because a redraw goes through DrawTempBezier2D,
  // which picks the form again from the number of points.
  R().bezier = colour;
  TempPoint2D* a = FirstTempPoint2D();
  if (!a || !a->next) return 0;
  DrawLine2D(colour, a->x, a->y, a->next->x, a->next->y);
  return 1;
}

int DrawTempArc2D(int colour) {
  R().bezier = colour;
  TempPoint2D* a = FirstTempPoint2D();
  if (!a || !a->next || !a->next->next) return 0;
  DrawArcThroughPoints2D(colour, a->x, a->y, a->next->x, a->next->y, a->next->next->x, a->next->next->y);
  return 1;
}

// The point count picks the form: fewer than three a line, three an arc, four or more a chain of
// cubics.
void DrawTempBezier2D(int colour) {
  const int n = TempPointCount2D();
  if (n < 3) {
    DrawTempLine2D(colour);
    return;
  }
  if (n == 3) {
    DrawTempArc2D(colour);
    return;
  }
  R().bezier = colour;
  const TempPoint2D* p[4];
  p[0] = FirstTempPoint2D();
  // Neighbouring cubics share a point, so 4 points give one segment and 7 give two. Points that do
  // not complete a group of four, such as the fifth and sixth, get no curve.
  while (p[0] && (p[1] = p[0]->next) && (p[2] = p[1]->next) && (p[3] = p[2]->next)) {
    // Erasing with colour 0 must cover the control polygon too; its own colour would leave the
    // sides on screen.
    const int side = colour == 0 ? 0 : kPolygonColour;
    for (int i = 0; i < 3; ++i) DrawLine2D(side, p[i]->x, p[i]->y, p[i + 1]->x, p[i + 1]->y);
    for (const TempPoint2D* q : p) marker(colour, q->x, q->y);
    bezier_segment(colour, p);
    p[0] = p[3];
  }
}

void DrawTempPolyline2D(int colour) {
  R().polyline = colour;
  for (TempPoint2D* p = FirstTempPoint2D(); p; p = p->next) {
    marker(colour, p->x, p->y);
    if (p->next) DrawLine2D(colour, p->x, p->y, p->next->x, p->next->y);
  }
}

int DrawTempPolylineTo2D(double x, double y, int count) { return polyline_to(FirstTempPoint2D(), x, y, count); }
int DrawSavedPolylineTo2D(double x, double y, int count) { return polyline_to(FirstSavedTempPoint2D(), x, y, count); }

// In mode 0 each point gets the tool shape; in other modes those with value1 equal to 2 do, and
// the rest are joined to their predecessor by a dashed line.
void DrawTempPath2D(int colour, int mode, double size) {
  R().path = colour, R().path_mode = mode, R().path_size = size;
  TempPoint2D* prev = nullptr;
  for (TempPoint2D* p = FirstTempPoint2D(); p; prev = p, p = p->next) {
    if (mode == 0 || p->value1 == 2) {
      // The first point has no predecessor and serves as its own start, so the tool shape gets a
      // path of zero length there.
      const double x0 = prev ? prev->x : p->x, y0 = prev ? prev->y : p->y;
      // The drawer is supplied by the machining layer; until it is filled, a plain marker stands
      // at the point.
      if (auto f = tool_shape_drawer2d().draw) f(colour, mode, size, x0, y0, p->x, p->y);
      else marker(colour, p->x, p->y);
    } else if (prev) {
      SetLineStyle2D(kDashed);
      DrawLine2D(colour, prev->x, prev->y, p->x, p->y);
      // The line style is shared drawing state, so it goes back to 0 before the next shape is
      // drawn.
      SetLineStyle2D(0);
    }
  }
}

void DrawPunchHits2D(int colour, int kind, double width, double height, const PunchShape2D* shape) {
  Remembered2D& r = R();
  r.punch = colour, r.punch_kind = kind, r.punch_w = width, r.punch_h = height, r.punch_shape = shape;
  for (TempPoint2D* p = FirstTempPoint2D(); p; p = p->next) DrawPunchShape2D(colour, kind, p->x, p->y, width, height, shape);
}

void RedrawHighlights2D() {
  if (!TempPointDrawing2D()) return;
  // A copy, because the drawing calls below write to the session's record while this function is
  // still reading from it.
  const Remembered2D r = R();
  if (r.polyline) DrawTempPolyline2D(r.polyline);
  if (r.bezier) DrawTempBezier2D(r.bezier);
  if (r.path) DrawTempPath2D(r.path, r.path_mode, r.path_size);
  if (r.punch) DrawPunchHits2D(r.punch, r.punch_kind, r.punch_w, r.punch_h, r.punch_shape);
  const int colour = TempPointColour2D();
  // Markers come last so that they lie over the previews, in the colour of the temporary points.
  for (TempPoint2D* p = FirstTempPoint2D(); p; p = p->next) marker(colour, p->x, p->y);
}

namespace {

// Drawing and erasing both pass through here, so that colour 0 covers exactly the same points,
// line or arc. Kinds outside 1 to 3 draw nothing.
void draw_shape(int colour) {
  const HighlightShape2D& s = CurrentHighlightShape2D();
  switch (s.kind) {
    case 1: gr_point(colour, kShapeMarker, s.x[0], s.y[0]); break;
    case 2: DrawLine2D(colour, s.x[0], s.y[0], s.x[1], s.y[1]); break;
    case 3: DrawArcThroughPoints2D(colour, s.x[0], s.y[0], s.x[1], s.y[1], s.x[2], s.y[2]); break;
    default: break;
  }
}

}  // namespace

void DrawHighlightShape2D() { draw_shape(CurrentHighlightShape2D().colour); }

void EraseHighlightShape2D() {
  // The shape has to be drawn over while its points are still held; after the clearing there would
  // be nothing left to trace.
  draw_shape(0);
  ClearHighlightShape2D();
}
