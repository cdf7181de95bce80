// Machining-contour chains, filled contour regions, punch imprints and
// tool footprints.
#include <algorithm>
#include <cmath>
#include <vector>

#include "contour/primitives.h"
#include "contour/records.h"
#include "lib2d/canvas2d.h"
#include "lib2d/draw2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/view2d.h"
#include "shell/redraw_thread.h"

namespace {

constexpr double kTiny = 1.1920929e-7;
constexpr double kPi = 3.141592653589793;

View2D& V() { return view2d(); }

// Needs the lower corner first, unlike its namesake in draw_curves2d.cpp; callers pass a centre
// minus and plus an extent, or sorted ends.
bool box_outside(double x1, double y1, double x2, double y2) {
  const View2D& v = V();
  if (v.transform_mode != 0) return false;
  return x2 < v.clip_xmin || x1 > v.clip_xmax || y2 < v.clip_ymin || y1 > v.clip_ymax;
}

POINT pixel(double x, double y) {
  POINT p;
  WorldToPixel2D(x, y, reinterpret_cast<int*>(&p.x), reinterpret_cast<int*>(&p.y));
  return p;
}

// The mark point half a unit along a line from its start.
void set_mark_along(double x1, double y1, double x2, double y2) {
  // From (0,0) to (10,0) the mark lands on (0.5,0). A line of no length leaves the earlier mark
  // standing, and when several lines are drawn the last one decides.
  double len = std::hypot(x2 - x1, y2 - y1);
  if (len <= 0) return;
  V().mark_x = x1 + 0.5 * (x2 - x1) / len;
  V().mark_y = y1 + 0.5 * (y2 - y1) / len;
}

// The modulo closes the ring, so the points need not repeat the first one. The products are formed
// in double because pixel coordinates multiplied as integers could overflow.
double signed_area(const std::vector<POINT>& pts, size_t from, size_t n) {
  double a = 0;
  for (size_t i = 0; i < n; ++i) {
    const POINT& p = pts[from + i];
    const POINT& q = pts[from + (i + 1) % n];
    a += double(p.x) * q.y - double(q.x) * p.y;
  }
  return a / 2;
}

bool point_in_polygon(const POINT& p, const std::vector<POINT>& pts, size_t from, size_t n) {
  bool in = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const POINT& a = pts[from + i];
    const POINT& b = pts[from + j];
    // Counts the edges crossed by a ray towards greater x; an odd count means inside. The unequal
    // y test skips horizontal edges, which keeps the divisor from being zero, and counts a vertex
    // shared by a rising pair of edges once.
    if ((a.y > p.y) != (b.y > p.y) && p.x < double(b.x - a.x) * (p.y - a.y) / double(b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// Gives every polygon the direction its nesting depth asks for (outer
// ones one way, islands the other), so that the winding fill leaves the
// islands empty whatever direction the contours ran.
void orient_by_nesting(std::vector<POINT>& pts, const std::vector<int>& counts) {
  std::vector<size_t> starts;
  size_t at = 0;
  for (int c : counts) {
    starts.push_back(at);
    at += static_cast<size_t>(c);
  }
  std::vector<int> depth(counts.size(), 0);
  // Depth is the number of other polygons holding this one's first vertex. One vertex speaks for
  // the whole polygon, so the result rests on contours that do not cross.
  for (size_t i = 0; i < counts.size(); ++i)
    for (size_t j = 0; j < counts.size(); ++j)
      if (i != j && point_in_polygon(pts[starts[i]], pts, starts[j], static_cast<size_t>(counts[j]))) ++depth[i];
  for (size_t i = 0; i < counts.size(); ++i) {
    double a = signed_area(pts, starts[i], static_cast<size_t>(counts[i]));
    // Even depth asks for a non-negative area, odd depth for a negative one. An outer contour, its
    // island and a contour within that island have depths 0, 1, 2 and winding sums 1, 0, 1, so the
    // island alone stays empty.
    if ((depth[i] % 2 == 0) != (a >= 0))
      std::reverse(pts.begin() + static_cast<long>(starts[i]), pts.begin() + static_cast<long>(starts[i]) + counts[i]);
  }
}

}  // namespace

void DrawBCntList2D(int colour, BCnt* list) {
  for (BCnt* h = list; h; h = h->next) {
    const BCntElement* e = h->first;
    if (!e) continue;
    // The first element gives just the starting point; each later one is the end of a move from
    // the element before it.
    double px = e->x, py = e->y;
    for (e = e->next; e; e = e->next) {
      if (e->kind != 2) DrawLine2D(colour, px, py, e->x, e->y);
      // A second test, not an else: an element of another kind with a nonzero arcDir gets both its
      // chord and its arc.
      if (e->kind == 2 || e->arcDir != 0) {
        double mx, my, cx, cy, r;
        int dir = 0, collinear = 0;
        ArcMidpoint(px, py, e, &mx, &my);
        dug(px, py, mx, my, e->x, e->y, &cx, &cy, &r, &dir, &collinear);
        DrawArc2D(colour, px, py, mx, my, e->x, e->y, cx, cy, r);
      }
      px = e->x, py = e->y;
    }
  }
}

// Draws the chains shifted by dx, dy and returns the last element reached, or null when it halts
// at stop. The elements themselves are not changed.
BCntElement* DrawBCntListAt2D(int colour, BCnt* list, double dx, double dy, BCntElement* stop) {
  BCntElement* last = nullptr;
  for (BCnt* h = list; h; h = h->next) {
    BCntElement* e = h->first;
    if (!e) continue;
    double px = e->x + dx, py = e->y + dy;
    last = e;
    for (e = e->next; e; e = e->next) {
      // A pending request ends the drawing early, and the caller gets the last element that was
      // drawn. Passing a stop element turns this off.
      if (DrawCurReq() > 1 && !stop) return last;
      // The walk halts before drawing stop, provided something follows it. As the final element of
      // its chain, stop is drawn and the walk goes on.
      if (e == stop && e->next) return nullptr;
      double x = e->x + dx, y = e->y + dy;
      if (e->kind != 2) {
        DrawLine2D(colour, px, py, x, y);
        set_mark_along(px, py, x, y);
      } else {
        double a0 = std::atan2(py - (e->cy + dy), px - (e->cx + dx)), a1 = std::atan2(y - (e->cy + dy), x - (e->cx + dx));
        // Brings the end angle to the side the direction asks for before the two are averaged.
        // From 3 to -3 counterclockwise the end becomes 3.28 and the middle 3.14; without this the
        // middle would be 0, on the opposite side of the circle.
        if (e->arcDir > 0 && a1 < a0) a1 += 2 * kPi;
        if (e->arcDir < 0 && a1 > a0) a1 -= 2 * kPi;
        double am = (a0 + a1) / 2;
        DrawArc2D(colour, px, py, e->cx + dx + e->radius * std::cos(am), e->cy + dy + e->radius * std::sin(am), x, y,
                  e->cx + dx, e->cy + dy, e->radius);
      }
      px = x, py = y;
      last = e;
    }
  }
  return last;
}

void FillBCntList2D(int colour, BCnt* list) {
  std::vector<POINT> pts;
  std::vector<int> counts;
  const double tol = get_Zor_epsilon_2d();
  for (BCnt* h = list; h; h = h->next) {
    const BCntElement* first = h->first;
    if (!first) continue;
    size_t start = pts.size();
    double px = first->x, py = first->y;
    pts.push_back(pixel(px, py));
    // Each element adds its end point alone, so an arc enters the polygon as its chord.
    for (const BCntElement* e = first->next; e; e = e->next) {
      if (e->kind != 2) set_mark_along(px, py, e->x, e->y);
      pts.push_back(pixel(e->x, e->y));
      px = e->x, py = e->y;
    }
    const BCntElement* last = h->last ? h->last : first;
    // A closed chain ends on its first point again. The repeat is dropped, since the ring is
    // closed by the polygon functions; the distance is compared in world units, not pixels.
    if (pts.size() - start > 1 && std::fabs(last->x - first->x) + std::fabs(last->y - first->y) < tol) pts.pop_back();
    if (pts.size() - start < 2) {
      // Takes back the points of a chain too short to fill. The polygons are found by adding up
      // counts, so stray points here would shift all the later ones.
      pts.resize(start);
      continue;
    }
    counts.push_back(static_cast<int>(pts.size() - start));
  }
  if (counts.empty()) return;
  orient_by_nesting(pts, counts);
  // The drawing colour is 15 unless the fill is 15 itself, so the two differ in every case.
  SetDrawColor2D(colour == 15 ? 1 : 15);
  Canvas2D cv;
  cv.fill_polygons(colour, pts, counts);
}

int DrawPunchShape2D(int colour, int kind, double cx, double cy, double w, double h, const PunchShape2D* shape) {
  if (box_outside(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2) || std::max(w, h) < kTiny) return 0;
  SetDrawColor2D(colour == 15 ? 1 : 15);
  Canvas2D cv;
  if (kind == 6) {
    POINT a = pixel(cx - w / 2, cy + h / 2), b = pixel(cx + w / 2, cy - h / 2);
    cv.fill_rectangle(colour, a.x, a.y, b.x, b.y);
  } else if (kind == 5) {
    // Both extents come from w, so this kind is round; h matters just for the early exit above.
    POINT a = pixel(cx - w / 2, cy + w / 2), b = pixel(cx + w / 2, cy - w / 2);
    cv.fill_ellipse(colour, a.x, a.y, b.x, b.y);
  } else if (kind == 7 && shape && shape->nodes && shape->count > 0) {
    std::vector<POINT> pts;
    // Shifts the stored nodes so that the shape's reference point lands on (cx, cy).
    double dx = cx - shape->ref_x, dy = cy - shape->ref_y;
    for (int i = 0; i < shape->count; ++i) {
      const PunchElement2D& n = shape->nodes[i];
      if (i > 0 && n.kind == 1) set_mark_along(shape->nodes[i - 1].x + dx, shape->nodes[i - 1].y + dy, n.x + dx, n.y + dy);
      pts.push_back(pixel(n.x + dx, n.y + dy));
    }
    if (pts.size() > 1) cv.fill_polygons(colour, pts, {static_cast<int>(pts.size())});
  }
  return 0;
}

void DrawToolFootprint2D(int colour, double x1, double y1, double r1, double x2, double y2, double r2) {
  double rm = std::max(r1, r2);
  if (box_outside(std::min(x1, x2) - rm, std::min(y1, y2) - rm, std::max(x1, x2) + rm, std::max(y1, y2) + rm) ||
      rm < kTiny)
    return;
  SetDrawColor2D(colour);
  Canvas2D cv;
  auto disc = [&](double x, double y, double r) {
    POINT a = pixel(x - r, y + r), b = pixel(x + r, y - r);
    cv.fill_ellipse(colour, a.x, a.y, b.x, b.y);
  };
  // Drawn before the distance is tested, so a move of no length still leaves one disc.
  if (r1 > kTiny) disc(x1, y1, r1);
  double dist = std::hypot(x2 - x1, y2 - y1);
  if (dist <= get_Zor_epsilon_2d()) return;
  // Leans the sides towards the smaller end. With radii 3 and 2 at a distance of 10, alpha is -0.1
  // and the sides leave the discs at 1.47 either side of the axis; equal radii give exactly a
  // quarter turn.
  double alpha = std::atan2(std::fabs(r1 - r2), dist);
  if (r1 > r2) alpha = -alpha;
  double beta = std::atan2(y2 - y1, x2 - x1);
  double t1 = beta + alpha + kPi / 2, t2 = beta - alpha - kPi / 2;
  if (r2 > kTiny) disc(x2, y2, r2);
  // The outline runs through both centres and returns to its start. A zero radius folds its side
  // points onto the centre, giving a wedge. The count passed below has to match this list.
  std::vector<POINT> pts = {pixel(x1, y1),
                            pixel(x1 + r1 * std::cos(t1), y1 + r1 * std::sin(t1)),
                            pixel(x2 + r2 * std::cos(t1), y2 + r2 * std::sin(t1)),
                            pixel(x2, y2),
                            pixel(x2 + r2 * std::cos(t2), y2 + r2 * std::sin(t2)),
                            pixel(x1 + r1 * std::cos(t2), y1 + r1 * std::sin(t2)),
                            pixel(x1, y1)};
  cv.fill_polygons(colour, pts, {7});
}

void DrawToolSweep2D(int colour, double sx, double sy, double mx, double my, double ex, double ey, double r) {
  double cx, cy, rad;
  int dir = 0, collinear = 0;
  dug(sx, sy, mx, my, ex, ey, &cx, &cy, &rad, &dir, &collinear);
  if (collinear) {
    DrawToolFootprint2D(colour, sx, sy, r, ex, ey, r);
    return;
  }
  // The swept area reaches the tool radius beyond the path's own circle.
  if (box_outside(cx - rad - r, cy - rad - r, cx + rad + r, cy + rad + r)) return;
  double h = std::sqrt((V().width / V().pixel_width_d) / rad);
  if (h > 1.5) {
    DrawToolFootprint2D(colour, sx, sy, r, mx, my, r);
    DrawToolFootprint2D(colour, mx, my, r, ex, ey, r);
    return;
  }
  double C = (mx - sx) * (ey - sy) - (ex - sx) * (my - sy);
  double a0 = std::atan2(sy - cy, sx - cx), a1 = std::atan2(ey - cy, ex - cx);
  double k = 1 - h * h / 2;
  if (C > 0) {
    if (a0 > a1) a0 -= 2 * kPi;
  } else {
    h = -h;
    if (a0 < a1) a0 += 2 * kPi;
  }
  double px = sx, py = sy;
  // Each chord is drawn as a footprint with a disc at both ends, so neighbours overlap and the
  // bends come out round. The angle unwrapping and the rotation are those of DrawArc2D.
  while (C > 0 ? a0 + h < a1 : a0 + h > a1) {
    a0 += h;
    double nx = cx + (px - cx) * k - h * (py - cy), ny = cy + k * (py - cy) + h * (px - cx);
    DrawToolFootprint2D(colour, px, py, r, nx, ny, r);
    px = nx, py = ny;
  }
  DrawToolFootprint2D(colour, px, py, r, ex, ey, r);
}

// ---- Previews into a dialog's own control ----

namespace {

// The scope of a preview: the control's context handed over, a world
// window of the control's size at the origin until the preview sets its own.
struct PreviewScope {
  // Lives as long as the scope, so the preview has to keep its PreviewScope as a named local until
  // the last drawing call.
  HandedOverContext2D context;
  PreviewScope(HDC dc, int left, int top, int right, int bottom)
      : context(dc, right - left, bottom - top) {
    UpdatePixelExtent2D();
    SetWorldBounds2D(0, 0, right - left, bottom - top);
  }
};

}  // namespace

void PreviewPunchShape2D(HDC dc, int left, int top, int right, int bottom, int kind, double w, double h,
                         const PunchShape2D* shape) {
  PreviewScope scope(dc, left, top, right, bottom);
  double cx = 0, cy = 0;
  if (kind == 7 && shape && shape->nodes && shape->count > 0) {
    double xmin = shape->nodes[0].x, ymin = shape->nodes[0].y;
    for (int i = 1; i < shape->count; ++i) xmin = std::min(xmin, shape->nodes[i].x), ymin = std::min(ymin, shape->nodes[i].y);
    // Leaves a tenth of the size free on each side: for w = 10 the window starts 1 before the
    // leftmost node and is 12 wide. This counts on w and h being the extents of the nodes.
    SetWorldWindow2D(xmin - 0.1 * w, ymin - 0.1 * h, 1.2 * w, 1.2 * h);
    cx = shape->ref_x, cy = shape->ref_y;
  } else {
    SetWorldWindow2D(-0.55 * w, -0.55 * h, 1.1 * w, 1.1 * h);
  }
  DrawPunchShape2D(10, kind, cx, cy, w, h, shape);
  gr_point(1, 99, cx, cy);
}

void PreviewBCntFillColour2D(int colour, HDC dc, int left, int top, int right, int bottom, int fit, double w,
                             double h, BCnt* list) {
  PreviewScope scope(dc, left, top, right, bottom);
  if (fit == 1 && list) {
    double xmin = list->xmin, ymin = list->ymin;
    // Only the lower corner is gathered from the list; the size of the whole comes from the
    // caller's w and h.
    for (BCnt* b = list->next; b; b = b->next) xmin = std::min(xmin, b->xmin), ymin = std::min(ymin, b->ymin);
    SetWorldWindow2D(xmin - 0.1 * w, ymin - 0.1 * h, 1.2 * w, 1.2 * h);
  } else {
    FitWindowToAspect2D();
  }
  FillBCntList2D(colour, list);
  if (list && list->first) gr_point(1, 99, list->first->x, list->first->y);
}

void PreviewBCntFill2D(HDC dc, int left, int top, int right, int bottom, int fit, double w, double h, BCnt* list) {
  PreviewBCntFillColour2D(10, dc, left, top, right, bottom, fit, w, h, list);
}
