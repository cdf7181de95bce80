// Which elements, contours, texts and dimensions touch a window or are
// crossed by a segment; a crossing found becomes the pick state's nearest
// point.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "lib2d/bezier_nodes.h"
#include "lib2d/bezier_numerics.h"
#include "lib2d/geometry2d.h"
#include "lib2d/group_list2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/view2d.h"

namespace {

constexpr double kEps = 1.1920929e-7;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = 0.017453292519943295;

// The borders belong to the window.
bool inside(const Window2DBox& w, double x, double y) {
  return w.xmin <= x && x <= w.xmax && w.ymin <= y && y <= w.ymax;
}

// The four edges: bottom, right, top, left.
template <class F>
bool any_edge(const Window2DBox& w, F&& crosses) {
  // Evaluation stops at the first edge that crosses, so with a test that sets the nearest point,
  // this order decides which crossing is kept.
  return crosses(w.xmin, w.ymin, w.xmax, w.ymin) || crosses(w.xmax, w.ymin, w.xmax, w.ymax) ||
         crosses(w.xmax, w.ymax, w.xmin, w.ymax) || crosses(w.xmin, w.ymin, w.xmin, w.ymax);
}

// Counterclockwise turn from a0 to a, in radians from 0 up to 2 pi. fmod keeps the sign of its
// first argument, hence the correction: a0 = 3 and a = -3 give -6, which becomes about 0.283.
double angle_from(double a0, double a) {
  double d = std::fmod(a - a0, 2 * kPi);
  return d < 0 ? d + 2 * kPi : d;
}

// Whether P on the arc's circle lies on the arc from S through M to E.
bool on_arc(double px, double py, double sx, double sy, double mx, double my, double ex, double ey, double cx,
            double cy) {
  if (std::fabs(sx - ex) < kEps && std::fabs(sy - ey) < kEps) return true;  // full circle
  const double as = std::atan2(sy - cy, sx - cx);
  // All angles are measured counterclockwise from S. If M comes before E the arc runs
  // counterclockwise and covers 0 to de, otherwise it runs clockwise and covers de to a full turn.
  // With S at 0, E at 180 and M at 90 degrees, a point at 45 is on the arc; with M at 270 it is
  // not.
  const double dm = angle_from(as, std::atan2(my - cy, mx - cx));
  const double de = angle_from(as, std::atan2(ey - cy, ex - cx));
  const double dp = angle_from(as, std::atan2(py - cy, px - cx));
  const double tol = 1e-9;
  // Close to S the angle may come out just above 0 or just below a full turn, so both ends of the
  // range are accepted.
  if (dp < tol || dp > 2 * kPi - tol) return true;
  return dm <= de ? dp <= de + tol : dp >= de - tol;
}

// Crossings of the segment's line with a circle, as segment parameters.
int line_circle(double x1, double y1, double x2, double y2, double cx, double cy, double r, double u[2]) {
  // Solves the quadratic for the points of the line at distance r from the centre. The parameters
  // are not limited to 0..1, so they may lie beyond the segment. From (0,0) to (10,0) with centre
  // (5,0) and r 3, a = 100, b = -100 and c = 16 give u = 0.2 and 0.8.
  const double dx = x2 - x1, dy = y2 - y1, fx = x1 - cx, fy = y1 - cy;
  const double a = dx * dx + dy * dy;
  // Without a direction there is no line, and the division by 2a below would fail.
  if (a < kEps * kEps) return 0;
  const double b = 2 * (fx * dx + fy * dy), c = fx * fx + fy * fy - r * r;
  const double disc = b * b - 4 * a * c;
  if (disc < 0) return 0;
  const double q = std::sqrt(disc);
  u[0] = (-b - q) / (2 * a);
  u[1] = (-b + q) / (2 * a);
  // For a tangent both roots are equal, and the count tells the caller to use only the first.
  return disc == 0 ? 1 : 2;
}

// Segments whose directions differ by less than this (as the sine of the
// angle between them) are taken as parallel; a point within kOnTol times
// the lengths involved lies on a line, a circle or a segment's span.
constexpr double kParallel = 1e-12;
constexpr double kOnTol = 1e-9;

// Parallel segments meet only on one line: then the common part (a
// touching end point, or an overlap) counts as a crossing, and its end
// nearest A's start becomes the nearest point. A is the longer segment; two
// points meet when they coincide.
int collinear_touch(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2, double by2) {
  const double la = std::hypot(ax2 - ax1, ay2 - ay1), tol = kOnTol * std::max(1.0, la);
  // A is the longer one, so if A has shrunk to a point B is a point as well, and only their
  // distance matters.
  if (la <= tol) {
    if (std::hypot(bx1 - ax1, by1 - ay1) > tol) return 0;
    set_nearest_point(ax1, ay1, 0);
    return 1;
  }
  const double ux = (ax2 - ax1) / la, uy = (ay2 - ay1) / la;
  // s1 and s2 are the positions of B's ends along A, measured from A's start; n1 and n2 are their
  // distances from A's line.
  const double s1 = ux * (bx1 - ax1) + uy * (by1 - ay1), s2 = ux * (bx2 - ax1) + uy * (by2 - ay1);
  const double n1 = ux * (by1 - ay1) - uy * (bx1 - ax1), n2 = ux * (by2 - ay1) - uy * (bx2 - ax1);
  if (std::fabs(n1) > tol || std::fabs(n2) > tol) return 0;
  // Cuts B's range to that of A. With A from 0 to 10 on the x axis and B from 12 to 8, lo is 8 and
  // hi is 10, so the nearest point becomes (8, 0). If lo passes hi by more than the tolerance,
  // there is a gap between the segments.
  const double lo = std::max(std::min(s1, s2), 0.0), hi = std::min(std::max(s1, s2), la);
  if (lo > hi + tol) return 0;
  set_nearest_point(ax1 + lo * ux, ay1 + lo * uy, 0);
  return 1;
}

// The box of a straight text: corner P, length vector A, height vector B.
struct TextBox2D {
  double px, py, ax, ay, bx, by;
};

TextBox2D text_box(const Text2D* t) {
  Text2D* m = const_cast<Text2D*>(t);
  // The layout runs before any extent is read, and it takes a non-const text, hence the cast.
  layout_text(m);
  const double px = t->x, py = t->y;
  const int n = t->string ? static_cast<int>(std::strlen(t->string)) : 0;
  // The extra spacing is counted once per character, the last one included. A negative width or
  // height turns its vector round, so the box then extends to the other side of P.
  double len = n * t->spacing2 + t->laid_length;
  if (t->width < 0) len = -len;
  double hgt = t->high_extent;
  if (t->height < 0) hgt = -hgt;
  // The height vector stands at right angles to the text line less the slant: angle 0 with slant
  // 15 puts it at 75 degrees.
  const double a = t->angle * kDegToRad, b = (t->angle - t->slant + 90) * kDegToRad;
  return TextBox2D{px, py, len * std::cos(a), len * std::sin(a), hgt * std::cos(b), hgt * std::sin(b)};
}

// The ring sector of a text along an arc: inner and outer radius, start
// angle and angular extent (radians, counterclockwise).
struct TextSector2D {
  double cx, cy, r0, r1, a0, span;
};

TextSector2D text_sector(const Text2D* t) {
  layout_text(const_cast<Text2D*>(t));
  // A negative height places the ring inside the arc: radius 50 and extent 5 give 45 to 50 instead
  // of 50 to 55.
  const double h = t->height < 0 ? -t->high_extent : t->high_extent;
  const double r0 = std::min(t->arc_r, t->arc_r + h), r1 = std::max(t->arc_r, t->arc_r + h);
  // The text runs clockwise from its anchor point along the arc.
  const double length = t->width < 0 ? -t->laid_length : t->laid_length;
  const double f0 = std::atan2(t->y - t->arc_cy, t->x - t->arc_cx);
  // Arc length over radius gives the angle, so length 25 on radius 50 turns by 0.5 radians. A
  // radius near zero would make the division useless, and the extent is then zero.
  const double f1 = t->arc_r > kEps ? f0 - length / t->arc_r : f0;
  // Going clockwise f1 is below f0, and a negative width reverses that, so the smaller angle is
  // taken as the start. The extent is capped at one full turn.
  return TextSector2D{t->arc_cx, t->arc_cy, r0, r1, std::min(f0, f1), std::min(std::fabs(f1 - f0), 2 * kPi)};
}

void sector_point(const TextSector2D& s, double r, double a, double* x, double* y) {
  *x = s.cx + r * std::cos(a), *y = s.cy + r * std::sin(a);
}

bool in_sector(const TextSector2D& s, double x, double y) {
  const double d = std::hypot(x - s.cx, y - s.cy);
  // Points on either boundary circle are not inside; the callers test the edges separately.
  if (!(d > s.r0 && d < s.r1)) return false;
  // On the sector's side of the chord through its end points.
  double ex1, ey1, ex2, ey2;
  sector_point(s, s.r1, s.a0, &ex1, &ey1);
  sector_point(s, s.r1, s.a0 + s.span, &ex2, &ey2);
  const double side_p = (ex2 - ex1) * (y - ey1) - (ey2 - ey1) * (x - ex1);
  double mx, my;
  sector_point(s, s.r1, s.a0 + s.span / 2, &mx, &my);
  const double side_m = (ex2 - ex1) * (my - ey1) - (ey2 - ey1) * (mx - ex1);
  return side_p * side_m > 0 || s.span > kPi;
}

// The two boundary arcs and the two radial edges of a sector.
template <class Arc, class Line>
bool sector_edges(const TextSector2D& s, Arc&& arc, Line&& line) {
  // The middle point goes along with the end points because on_arc needs it to tell which way
  // round the arc runs. The walk ends with the first callback that returns true.
  for (double r : {s.r0, s.r1}) {
    double sx, sy, mx, my, ex, ey;
    sector_point(s, r, s.a0, &sx, &sy);
    sector_point(s, r, s.a0 + s.span / 2, &mx, &my);
    sector_point(s, r, s.a0 + s.span, &ex, &ey);
    if (arc(sx, sy, mx, my, ex, ey, r)) return true;
  }
  for (double a : {s.a0, s.a0 + s.span}) {
    double x0, y0, x1, y1;
    sector_point(s, s.r0, a, &x0, &y0);
    sector_point(s, s.r1, a, &x1, &y1);
    if (line(x0, y0, x1, y1)) return true;
  }
  return false;
}

// Coordinates of Q along A and B from P.
bool box_coordinates(const TextBox2D& b, double qx, double qy, double* u, double* v) {
  // Cramer's rule on Q - P = u * A + v * B. A box whose vectors span almost no area has no usable
  // coordinates: the result is false and u and v stay unset.
  const double det = b.ax * b.by - b.ay * b.bx;
  if (std::fabs(det) < kEps) return false;
  const double dx = qx - b.px, dy = qy - b.py;
  *u = (dx * b.by - dy * b.bx) / det;
  *v = (b.ax * dy - b.ay * dx) / det;
  return true;
}

bool strictly_in_box(const TextBox2D& b, double x, double y) {
  double u, v;
  // Border points are left out here, since the callers also test the box edges.
  return box_coordinates(b, x, y, &u, &v) && u > 0 && u < 1 && v > 0 && v < 1;
}

template <class F>
bool box_edges(const TextBox2D& b, F&& f) {
  // The corners go round the box, so neighbours in the array form an edge and the modulo closes
  // the loop from the last corner to the first.
  const double x[4] = {b.px, b.px + b.ax, b.px + b.ax + b.bx, b.px + b.bx};
  const double y[4] = {b.py, b.py + b.ay, b.py + b.ay + b.by, b.py + b.by};
  for (int i = 0; i < 4; ++i)
    if (f(x[i], y[i], x[(i + 1) % 4], y[(i + 1) % 4])) return true;
  return false;
}

Window2DBox box_extents(const TextBox2D& b) {
  const double x[4] = {b.px, b.px + b.ax, b.px + b.ax + b.bx, b.px + b.bx};
  const double y[4] = {b.py, b.py + b.ay, b.py + b.ay + b.by, b.py + b.by};
  // Values are given as lowest x, highest x, lowest y, highest y, so this line depends on the
  // member order of Window2DBox.
  return Window2DBox{*std::min_element(x, x + 4), *std::max_element(x, x + 4), *std::min_element(y, y + 4),
                     *std::max_element(y, y + 4)};
}

// Length and height vectors span no area, for instance when one of them is zero. The callers then
// treat the text as its corner point P.
bool parallel(const TextBox2D& b) { return std::fabs(b.ax * b.by - b.ay * b.bx) < kEps; }

// Scales with the zoom, so that nearness stays the same share of the view: at a width of 400 it is
// 5.
double fence_near_distance() { return 0.0125 * view2d().width; }

// Whether the segment passes the point closer than d.
bool segment_passes(double x1, double y1, double x2, double y2, double px, double py, double d) {
  const Segment2D s{x1, y1, x2, y2};
  // The pick state is saved and put back, so measuring a distance leaves no trace in it; a caller
  // that wants a nearest point sets it itself.
  PickState2D saved = pick_state2d();
  const double dist = dist_point_segment(px, py, s);
  pick_state2d() = saved;
  return dist < d;
}

}  // namespace

int LinesCross2D(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2, double by2) {
  const double rx = ax2 - ax1, ry = ay2 - ay1, sx = bx2 - bx1, sy = by2 - by1;
  const double la = std::hypot(rx, ry), lb = std::hypot(sx, sy);
  // den equals la * lb times the sine of the angle between the segments, so the comparison below
  // does not depend on their lengths. Segments of no length give 0 and take the parallel branch as
  // well.
  const double den = rx * sy - ry * sx;
  if (std::fabs(den) <= kParallel * la * lb)
    return la >= lb ? collinear_touch(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2)
                    : collinear_touch(bx1, by1, bx2, by2, ax1, ay1, ax2, ay2);
  const double qx = bx1 - ax1, qy = by1 - ay1;
  // t and u are the positions of the crossing along A and B. For A from (0,0) to (10,0) and B from
  // (4,-2) to (4,2), den is 40, t is 0.4 and u is 0.5, which gives the point (4, 0). Values a hair
  // outside 0..1 still pass, so touching ends count.
  const double t = (qx * sy - qy * sx) / den, u = (qx * ry - qy * rx) / den;
  const double tol = 1e-9;
  if (t < -tol || t > 1 + tol || u < -tol || u > 1 + tol) return 0;
  set_nearest_point(ax1 + t * rx, ay1 + t * ry, 0);
  return 1;
}

// A tangent segment touches the circle once; a segment of no length
// crosses when its point lies on the arc.
int ArcCrossesLine2D(double x1, double y1, double x2, double y2, double sx, double sy, double mx, double my, double ex,
                     double ey, double cx, double cy, double r) {
  // The tolerance grows with radius and segment length but has a floor of kOnTol.
  const double len = std::hypot(x2 - x1, y2 - y1), tol = kOnTol * std::max({1.0, std::fabs(r), len});
  double along[2];
  int n = 0;
  if (len <= tol) {
    if (std::fabs(std::hypot(x1 - cx, y1 - cy) - std::fabs(r)) > tol) return 0;
    along[n++] = 0;
  } else {
    const double ux = (x2 - x1) / len, uy = (y2 - y1) / len;
    // d is the signed distance of the centre from the segment's line, and t is the position of the
    // centre's foot point along it.
    const double d = ux * (cy - y1) - uy * (cx - x1), t = ux * (cx - x1) + uy * (cy - y1);
    const double gap = std::fabs(r) - std::fabs(d);
    if (gap < -tol) return 0;
    // Half the chord. For a segment from (0,0) to (10,0), centre (5,3) and r 5, d is 3 and t is 5,
    // so b is 4 and the candidates lie at 1 and 9. Within the tolerance b is set to 0, which also
    // keeps a negative value out of the root when the line passes just outside the circle.
    const double b = gap <= tol ? 0 : std::sqrt(r * r - d * d);
    along[n++] = t - b;
    if (b > 0) along[n++] = t + b;
  }
  // Candidates come in order along the segment, so the first one lying on both segment and arc is
  // the one nearest its start.
  for (int i = 0; i < n; ++i) {
    if (along[i] < -tol || along[i] > len + tol) continue;
    const double a = len > 0 ? along[i] / len : 0;
    const double px = x1 + a * (x2 - x1), py = y1 + a * (y2 - y1);
    if (!on_arc(px, py, sx, sy, mx, my, ex, ey, cx, cy)) continue;
    set_nearest_point(px, py, 0);
    return 1;
  }
  return 0;
}

int CircleCrossesLine2D(double x1, double y1, double x2, double y2, double cx, double cy, double r) {
  // Squared distances are compared throughout, which needs no root.
  const double d1 = Hypot2DSquared(x1 - cx, y1 - cy), d2 = Hypot2DSquared(x2 - cx, y2 - cy);
  const double dmin = std::min(d1, d2), dmax = std::max(d1, d2), r2 = r * r;
  // One end within the radius and the other beyond it is already proof of a crossing.
  if (dmin <= r2 && r2 <= dmax) return 1;
  // Both ends lie well within the circle, so the segment cannot reach it.
  if (dmax < r2 - get_Zor_epsilon_2d()) return 0;
  double fx, fy;
  pl(x1, y1, x2, y2, cx, cy, &fx, &fy);
  // The segment's bounding box limits (fx, fy) to the part between its ends.
  const bool within = std::min(x1, x2) <= fx && fx <= std::max(x1, x2) && std::min(y1, y2) <= fy &&
                      fy <= std::max(y1, y2);
  if (Hypot2DSquared(fx - cx, fy - cy) < r2 && within) {
    set_nearest_point(fx, fy, 0);
    return 1;
  }
  return 0;
}

int SplineCrossesLine2D(double x1, double y1, double x2, double y2, const Element2D* spline) {
  const double tol = get_Zor_epsilon_2d();
  // A segment shorter than the tolerance in both directions is answered with no crossing before
  // any curve is built.
  if (std::fabs(x2 - x1) < tol && std::fabs(y2 - y1) < tol) return 0;
  SplineNode2D nodes[13];
  Element2D helper{};
  helper.kind = kKindElement;
  helper.type = kElemSpline;
  // The segment becomes a Bezier curve through its own middle, so that the spline intersection can
  // handle it. helper and nodes are locals and have to stay alive for the whole search.
  arc_to_bezier(x1, y1, (x1 + x2) / 2, (y1 + y2) / 2, x2, y2, &helper.geom.spline, nodes);
  const SplineData2D& s = spline->geom.spline;
  // The first parameter may be larger than the last, so the range is sorted before it is used.
  const double lo = std::min(s.first_param, s.last_param), hi = std::max(s.first_param, s.last_param);
  double x, y, sa, sb;
  // first is 1 to start the search and 0 to carry on with it. Hits on parts of the spline outside
  // its parameter range are passed over.
  for (int first = 1; spline_intersect_next(spline, &helper, first, &x, &y, &sa, &sb); first = 0) {
    if (sa < lo - 1e-9 || sa > hi + 1e-9) continue;
    // The spline parameter is stored with the point, where the line and arc tests store 0.
    set_nearest_point(x, y, sa);
    return 1;
  }
  return 0;
}

int LineInWindow2D(const Window2DBox& w, double x1, double y1, double x2, double y2) {
  // Only the start needs this check: if just the other end is inside, the segment has to cross an
  // edge.
  if (inside(w, x1, y1)) return 1;
  return any_edge(w, [&](double a, double b, double c, double d) { return LinesCross2D(a, b, c, d, x1, y1, x2, y2); })
             ? 1
             : 0;
}

int ArcInWindow2D(const Window2DBox& w, double sx, double sy, double mx, double my, double ex, double ey, double cx,
                  double cy, double r) {
  if (inside(w, sx, sy)) return 1;
  // Each window edge acts as the segment in ArcCrossesLine2D. An arc wholly inside has its start
  // inside and was accepted above.
  return any_edge(w,
                  [&](double a, double b, double c, double d) {
                    return ArcCrossesLine2D(a, b, c, d, sx, sy, mx, my, ex, ey, cx, cy, r) != 0;
                  })
             ? 1
             : 0;
}

int ElementCrossesFence2D(double x1, double y1, double x2, double y2, const Element2D* e) {
  if (!e || !e->start) return 0;
  switch (e->type) {
    case kElemMarker: {
      // A marker is a single point that a segment would hardly ever hit exactly, so passing near
      // it is enough.
      const double d = fence_near_distance();
      if (!segment_passes(x1, y1, x2, y2, e->start->x, e->start->y, d)) return 0;
      set_nearest_point(e->start->x, e->start->y, 0);
      return 1;
    }
    case kElemLine: return LinesCross2D(x1, y1, x2, y2, e->start->x, e->start->y, e->end->x, e->end->y);
    case kElemArc: {
      const ArcData2D& a = e->geom.arc;
      return ArcCrossesLine2D(x1, y1, x2, y2, e->start->x, e->start->y, a.inner_x, a.inner_y, e->end->x, e->end->y,
                              a.cx, a.cy, a.r);
    }
    case kElemCircle: return CircleCrossesLine2D(x1, y1, x2, y2, e->start->x, e->start->y, e->geom.radius);
    case kElemSpline: return SplineCrossesLine2D(x1, y1, x2, y2, e);
    // Element types not handled above count as crossed.
    default: return 1;
  }
}

int ElementInWindow2D(const Window2DBox& w, const Element2D* e) {
  if (!e || !e->start) return 0;
  if (e->type == kElemCircle) {
    // A circle's start point is its centre, which is no point of it: the
    // circle touches the window when the window holds points both within
    // and beyond its radius.
    const double cx = e->start->x, cy = e->start->y, r2 = e->geom.radius * e->geom.radius;
    // (nx, ny) leads from the centre to the nearest point of the window, (fx, fy) to the farthest.
    // For a window from 0 to 10 both ways and centre (5,5) the squares are 0 and 50: radius 6 (36)
    // touches, radius 20 (400) does not, as the window then lies wholly within the circle.
    const double nx = std::clamp(cx, w.xmin, w.xmax) - cx, ny = std::clamp(cy, w.ymin, w.ymax) - cy;
    const double fx = std::max(std::fabs(w.xmin - cx), std::fabs(w.xmax - cx));
    const double fy = std::max(std::fabs(w.ymin - cy), std::fabs(w.ymax - cy));
    return nx * nx + ny * ny <= r2 && fx * fx + fy * fy >= r2 ? 1 : 0;
  }
  if (inside(w, e->start->x, e->start->y)) return 1;
  // A marker is only its start point, which was just found outside, so the edges need no test.
  if (e->type == kElemMarker) return 0;
  if (e->end && inside(w, e->end->x, e->end->y)) return 1;
  return any_edge(w, [&](double a, double b, double c, double d) { return ElementCrossesFence2D(a, b, c, d, e) != 0; })
             ? 1
             : 0;
}

int ContourInWindow2D(const Window2DBox& w, const Contour2D* c) {
  if (!c || !c->start || !c->end) return 0;
  // The end points are checked first, which can spare the walk through the elements.
  if (inside(w, c->start->x, c->start->y) || inside(w, c->end->x, c->end->y)) return 1;
  for (const ContourLink* l = c->first; l; l = l->next)
    if (ElementInWindow2D(w, l->element)) return 1;
  return 0;
}

Element2D* FindContourElementByEnds(double x1, double y1, double x2, double y2, const Contour2D* c) {
  if (!c) return nullptr;
  // The first crossed element in link order is returned, even if a later one is crossed nearer to
  // the segment's start.
  for (const ContourLink* l = c->first; l; l = l->next)
    if (ElementCrossesFence2D(x1, y1, x2, y2, l->element)) return l->element;
  return nullptr;
}

int TextInWindow2D(const Window2DBox& w, const Text2D* t) {
  if (!t) return 0;
  // Layout 2 is text along an arc and is tested as a ring sector; other layouts are tested as a
  // slanted box.
  if (t->layout == 2) {
    const TextSector2D s = text_sector(t);
    const bool edge = sector_edges(
        s,
        [&](double sx, double sy, double mx, double my, double ex, double ey, double r) {
          return ArcInWindow2D(w, sx, sy, mx, my, ex, ey, s.cx, s.cy, r) != 0;
        },
        [&](double a, double b, double c, double d) { return LineInWindow2D(w, a, b, c, d) != 0; });
    return edge || in_sector(s, w.xmin, w.ymin) ? 1 : 0;
  }
  const TextBox2D b = text_box(t);
  const Window2DBox e = box_extents(b);
  // Extents that do not overlap rule out a contact without the finer tests.
  if (e.xmax < w.xmin || e.xmin > w.xmax || e.ymax < w.ymin || e.ymin > w.ymax) return 0;
  if (parallel(b)) return inside(w, b.px, b.py) ? 1 : 0;
  // A window wholly inside the text touches none of its edges, so the window's corners are tested
  // against the box.
  const double cx[4] = {w.xmin, w.xmax, w.xmax, w.xmin}, cy[4] = {w.ymin, w.ymin, w.ymax, w.ymax};
  for (int i = 0; i < 4; ++i)
    if (strictly_in_box(b, cx[i], cy[i])) return 1;
  // Covers a text wholly inside the window too, because LineInWindow2D accepts an edge whose start
  // lies inside.
  return box_edges(b, [&](double a, double bb, double c, double d) { return LineInWindow2D(w, a, bb, c, d) != 0; })
             ? 1
             : 0;
}

int TextCrossesFence2D(double x1, double y1, double x2, double y2, const Text2D* t) {
  if (!t) return 0;
  if (t->layout == 2) {
    const TextSector2D s = text_sector(t);
    const bool edge = sector_edges(
        s,
        [&](double sx, double sy, double mx, double my, double ex, double ey, double) {
          return ArcCrossesLine2D(x1, y1, x2, y2, sx, sy, mx, my, ex, ey, s.cx, s.cy,
                                  std::hypot(sx - s.cx, sy - s.cy)) != 0;
        },
        [&](double a, double b, double c, double d) { return LinesCross2D(x1, y1, x2, y2, a, b, c, d) != 0; });
    return edge || in_sector(s, x1, y1) ? 1 : 0;
  }
  const TextBox2D b = text_box(t);
  const Window2DBox e = box_extents(b);
  // With both ends beyond the same side of the extents, the segment cannot reach the text.
  if ((x1 < e.xmin && x2 < e.xmin) || (x1 > e.xmax && x2 > e.xmax) || (y1 < e.ymin && y2 < e.ymin) ||
      (y1 > e.ymax && y2 > e.ymax))
    return 0;
  // A flat box offers nothing to cross, so passing near its corner point counts, as for a marker.
  if (parallel(b)) return segment_passes(x1, y1, x2, y2, b.px, b.py, fence_near_distance()) ? 1 : 0;
  // A segment wholly inside the text crosses no edge and would be missed without this.
  if (strictly_in_box(b, x1, y1) || strictly_in_box(b, x2, y2)) return 1;
  return box_edges(b, [&](double a, double bb, double c, double d) { return LinesCross2D(x1, y1, x2, y2, a, bb, c, d) != 0; })
             ? 1
             : 0;
}

namespace {

// The segments between the dimension's geometry points the tests use.
int dimension_segments(const Dimension2D* d, bool window, int out[4][2]) {
  if (d->dim_kind >= 6 && d->dim_kind <= 9) {
    const int pairs[4][2] = {{0, 2}, {1, 3}, {2, 3}, {4, 3}};
    // The pair {4, 3} stands last because only the window test uses it; the fence test stops after
    // three.
    const int n = window ? 4 : 3;
    for (int i = 0; i < n; ++i) out[i][0] = pairs[i][0], out[i][1] = pairs[i][1];
    return n;
  }
  if (d->dim_kind == 10 || d->dim_kind == 11) {
    // Both segments end at the shared point 1.
    out[0][0] = 0, out[0][1] = 1, out[1][0] = 2, out[1][1] = 1;
    return 2;
  }
  // For the other kinds only the text decides.
  return 0;
}

}  // namespace

int DimensionInWindow2D(const Window2DBox& w, const Dimension2D* d) {
  if (!d) return 0;
  if (TextInWindow2D(w, &d->text)) return 1;
  int seg[4][2];
  // Passing true asks for the larger set of segments, while the fence test below passes false.
  const int n = dimension_segments(d, true, seg);
  for (int i = 0; i < n; ++i) {
    const Point2D& a = d->pts[seg[i][0]];
    const Point2D& b = d->pts[seg[i][1]];
    if (LineInWindow2D(w, a.x, a.y, b.x, b.y)) return 1;
  }
  return 0;
}

int DimensionCrossesFence2D(double x1, double y1, double x2, double y2, const Dimension2D* d) {
  if (!d) return 0;
  if (TextCrossesFence2D(x1, y1, x2, y2, &d->text)) return 1;
  int seg[4][2];
  const int n = dimension_segments(d, false, seg);
  for (int i = 0; i < n; ++i) {
    const Point2D& a = d->pts[seg[i][0]];
    const Point2D& b = d->pts[seg[i][1]];
    if (LinesCross2D(x1, y1, x2, y2, a.x, a.y, b.x, b.y)) return 1;
  }
  return 0;
}

void SplinePointAt2D(const SplineData2D& s, double parameter, double* x, double* y) {
  // Span k runs from parameter k - 1 to k. Parameter 2.25 gives k = 3 and t = 0.25, while a whole
  // value such as 2 gives k = 2 and t = 1, the end of the second span.
  int k = parameter <= 1 ? 1 : static_cast<int>(std::ceil(parameter));
  const SplineNode2D* n = s.nodes;
  for (int i = 1; i < k && n && n->next; ++i) n = n->next;
  // When the node list ends too early, x and y keep their old values.
  if (!n || !n->next) return;
  double t = parameter - k + 1;
  // Snaps to the span's ends, so that a parameter at a node yields the node itself; parameters
  // below 0 land on the first node.
  if (t < kEps) t = 0;
  if (t > 0.9999999) t = 1;
  const SplineNode2D* m = n->next;
  *x = bezier_value(t, n->x, n->out_x, m->in_x, m->x);
  *y = bezier_value(t, n->y, n->out_y, m->in_y, m->y);
}

void ElementMidPoint2D(const Element2D* e, double* x, double* y, double* t) {
  if (!e || !e->start) return;
  switch (e->type) {
    case kElemMarker:
      *x = e->start->x, *y = e->start->y, *t = 0;
      break;
    case kElemLine:
      *x = (e->start->x + e->end->x) / 2, *y = (e->start->y + e->end->y) / 2, *t = 0;
      break;
    case kElemArc:
      *x = e->geom.arc.inner_x, *y = e->geom.arc.inner_y, *t = 0;
      break;
    case kElemSpline: {
      const SplineData2D& s = e->geom.spline;
      double a = (s.first_param + s.last_param) / 2;
      // Moves the point away from a node, which sits at a whole parameter. A range from 1 to 3 has
      // its middle at 2 and uses 2.5. A range no longer than 1 shifts by a fifth of its length,
      // which stays within it: 0.6 to 1.4 gives 1.16.
      if (std::fabs(a - std::round(a)) < 0.01) {
        const double span = std::fabs(s.last_param - s.first_param);
        a += span > 1 ? 0.5 : 0.2 * span;
      }
      SplinePointAt2D(s, a, x, y);
      *t = a;
      break;
    }
    case kElemCircle:
      // The point at angle 0, so that a reference to a circle (or to a
      // contour that begins with one) carries a point of its own.
      *x = e->start->x + e->geom.radius, *y = e->start->y, *t = 0;
      break;
    default: break;
  }
}

namespace {

// An element as a Bezier spline element: splines as they are, lines and
// arcs through their middle, circles as full circles.
const Element2D* as_spline(const Element2D* e, Element2D* helper, SplineNode2D nodes[13]) {
  // The result is either e itself or helper, so the caller must keep helper and nodes alive as
  // long as it uses the pointer.
  if (e->type == kElemSpline) return e;
  *helper = Element2D{};
  helper->kind = kKindElement;
  helper->type = kElemSpline;
  double sx = e->start->x, sy = e->start->y, mx, my, ex, ey;
  if (e->type == kElemArc) {
    mx = e->geom.arc.inner_x, my = e->geom.arc.inner_y, ex = e->end->x, ey = e->end->y;
  } else if (e->type == kElemCircle) {
    const double r = e->geom.radius;
    // Start and end coincide at angle 0 and the middle lies opposite, which describes the full
    // circle by three points.
    sx = e->start->x + r, mx = e->start->x - r, my = sy, ex = sx, ey = sy;
  } else {
    ex = e->end->x, ey = e->end->y, mx = (sx + ex) / 2, my = (sy + ey) / 2;
  }
  arc_to_bezier(sx, sy, mx, my, ex, ey, &helper->geom.spline, nodes);
  return helper;
}

// Arcs are reduced to their full circle here; their ends play no part in the result.
bool circle_of(const Element2D* e, double* cx, double* cy, double* r) {
  if (e->type == kElemArc) return *cx = e->geom.arc.cx, *cy = e->geom.arc.cy, *r = e->geom.arc.r, true;
  if (e->type == kElemCircle) return *cx = e->start->x, *cy = e->start->y, *r = e->geom.radius, true;
  return false;
}

}  // namespace

void ElementCrossings2D(const Element2D* a, const Element2D* b, const std::function<void(double, double)>& visit) {
  if (!a || !b || !a->start || !b->start || a->type == kElemMarker || b->type == kElemMarker) return;
  if (a->type == kElemSpline || b->type == kElemSpline) {
    Element2D ha, hb;
    SplineNode2D na[13], nb[13];
    // Each element has its own helper and nodes, as both may need converting at once.
    const Element2D* sa = as_spline(a, &ha, na);
    const Element2D* sb = as_spline(b, &hb, nb);
    double x, y, s, t;
    for (int first = 1; spline_intersect_next(sa, sb, first, &x, &y, &s, &t); first = 0) visit(x, y);
    return;
  }
  double ca[3], cb[3];
  const bool round_a = circle_of(a, &ca[0], &ca[1], &ca[2]), round_b = circle_of(b, &cb[0], &cb[1], &cb[2]);
  if (!round_a && !round_b) {
    const double rx = a->end->x - a->start->x, ry = a->end->y - a->start->y;
    const double sx = b->end->x - b->start->x, sy = b->end->y - b->start->y;
    const double den = rx * sy - ry * sx;
    if (std::fabs(den) < kEps * kEps) return;
    // Only the parameter on a is computed and it is not limited to 0..1: both lines count as
    // unbounded, and visit may receive points beyond their ends. Parallel lines, overlapping ones
    // included, give no visit.
    const double t = ((b->start->x - a->start->x) * sy - (b->start->y - a->start->y) * sx) / den;
    visit(a->start->x + t * rx, a->start->y + t * ry);
    return;
  }
  if (round_a != round_b) {
    const Element2D* line = round_a ? b : a;
    const double* c = round_a ? ca : cb;
    double u[2];
    // The line is again unbounded and an arc counts as its whole circle, so a caller that needs
    // points on the elements has to check them.
    const int n = line_circle(line->start->x, line->start->y, line->end->x, line->end->y, c[0], c[1], c[2], u);
    for (int i = 0; i < n; ++i)
      visit(line->start->x + u[i] * (line->end->x - line->start->x), line->start->y + u[i] * (line->end->y - line->start->y));
    return;
  }
  const double dx = cb[0] - ca[0], dy = cb[1] - ca[1], d = std::hypot(dx, dy);
  // No visit for circles with a common centre, too far apart, or one inside the other without
  // contact.
  if (d < kEps || d > ca[2] + cb[2] || d < std::fabs(ca[2] - cb[2])) return;
  // Distance from a's centre to the chord through both crossings, with h as half of that chord.
  // Radii 5 and 5 with centres (0,0) and (8,0) give along = 4 and h = 3, hence (4, 3) and (4, -3).
  const double along = (ca[2] * ca[2] - cb[2] * cb[2] + d * d) / (2 * d);
  // Rounding can push the difference just below zero when the circles touch, and fmax keeps the
  // root defined.
  const double h = std::sqrt(std::fmax(0.0, ca[2] * ca[2] - along * along));
  const double mx = ca[0] + along * dx / d, my = ca[1] + along * dy / d;
  visit(mx - h * dy / d, my + h * dx / d);
  // Touching circles have one common point, which must not be visited twice.
  if (h > kEps) visit(mx + h * dy / d, my - h * dx / d);
}
