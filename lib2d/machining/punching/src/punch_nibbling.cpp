// Nibbling along the lines and arcs of a contour with a round or a shaped
// punch: each segment written as its start (a move) and its end carrying
// the number of hits on it, optionally only where the hits lie near the
// part of a contour that is still uncovered; and the hits of such a record
// as the toolpath viewer draws them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "contour/chain_edit.h"
#include "lib2d/context2d.h"
#include "contour/primitives.h"
#include "lib2d/draw2d.h"
#include "lib2d/element_measures.h"
#include "lib2d/geometry2d.h"
#include "lib2d/machining/contour_list_utilities.h"
#include "lib2d/machining/punching.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/settings2d.h"
#include "lib2d/view2d.h"

namespace zor2d {
namespace {

constexpr double kZero = 1.1920928955078125e-07;
// Lies so far out that the first segment after a reset is never within tolerance of it and
// therefore begins with a move.
constexpr double kFar = -3.4028234663852886e38;

double tol() { return get_Zor_epsilon_2d(); }

// The end of the last nibbled segment: a segment starting elsewhere first
// writes a move to its start.
struct NibbleWalk {
  double lastX = kFar, lastY = kFar;
};
// The position lives in the session and outlasts a call, so a new path has to start with
// ResetNibbleWalk or its first move may be left out.
NibbleWalk& walk() {
  return session_context2d().parts.get<NibbleWalk>();
}

struct ArcGeometry {
  double cx = 0, cy = 0, r = 0, length = 0;
  int dir = 0;
  bool collinear = true;
};

ArcGeometry arc_through(double sx, double sy, double mx, double my, double ex, double ey) {
  ArcGeometry a;
  int collinear = 0;
  dug(sx, sy, mx, my, ex, ey, &a.cx, &a.cy, &a.r, &a.dir, &collinear);
  // A circle of practically no radius is treated like three points on a line; the length is then
  // the straight distance from start to end, and the centre and radius must not be used.
  a.collinear = collinear != 0 || a.r <= kZero;
  a.length = a.collinear ? std::hypot(ex - sx, ey - sy) : arc_length(sx, sy, mx, my, ex, ey, a.cx, a.cy, a.r);
  return a;
}

// n + 1 points at equal angle steps from the arc's start to its end.
std::vector<std::pair<double, double>> arc_points(double sx, double sy, double mx, double my, double ex, double ey,
                                                  int n) {
  std::vector<std::pair<double, double>> pts;
  const ArcGeometry a = arc_through(sx, sy, mx, my, ex, ey);
  if (n < 1) n = 1;
  if (a.collinear) {
    for (int i = 0; i <= n; ++i) pts.emplace_back(sx + (ex - sx) * i / n, sy + (ey - sy) * i / n);
    return pts;
  }
  const double a0 = std::atan2(sy - a.cy, sx - a.cx);
  double sweep = std::atan2(ey - a.cy, ex - a.cx) - a0;
  const double full = 6.283185307179586;
  // The difference of two atan2 values can have either sign, so it is brought to the sign of the
  // running direction: from 90 to 0 degrees is -90, which becomes 270 when dir is positive.
  if (a.dir > 0) {
    while (sweep <= 0) sweep += full;
  } else {
    while (sweep >= 0) sweep -= full;
  }
  // When start and end coincide, rounding can leave a tiny sweep of the right sign that the loops
  // above would accept, so a full turn is set explicitly.
  if (std::hypot(ex - sx, ey - sy) < kZero) sweep = a.dir > 0 ? full : -full;
  for (int i = 0; i <= n; ++i) {
    const double t = a0 + sweep * i / n;
    pts.emplace_back(a.cx + a.r * std::cos(t), a.cy + a.r * std::sin(t));
  }
  return pts;
}

// Only reads the stored position. The caller writes the segment and then stores its end, otherwise
// the next segment would be compared with an outdated point.
void move_to_start(double sx, double sy) {
  NibbleWalk& w = walk();
  if (std::hypot(sx - w.lastX, sy - w.lastY) > tol()) WritePathCodedPoint(sx, sy, 0, 0);
}

// Restarts every contour of the list at its point nearest to (x, y) (a
// contour already starting there is left) and returns the nearest; null
// when a contour has no elements or a restart fails.
BCnt* restart_all_nearest(BCnt* list, double x, double y, bool always) {
  BCnt* best = nullptr;
  double bestD = 0;
  for (BCnt* c = list; c; c = c->next) {
    if (!c->first) return nullptr;
    const double t = tol();
    if (always || Hypot2DSquared(c->first->x - x, c->first->y - y) >= t * t) {
      if (RestartAtNearestPoint(x, y, &c->first) != 0) return nullptr;
      // The restart may change which element comes first, so the last one is looked up again to
      // keep both ends of the contour consistent.
      c->last = LastElement(c->first);
    }
    const double d = Hypot2D(c->first->x - x, c->first->y - y);
    // The strict comparison keeps the earlier contour when two are equally near.
    if (!best || d < bestD) best = c, bestD = d;
  }
  return best;
}

// Restarts all contours of the list but follows only the nearest one. Returns 0 when none was
// found or a restart failed, and 1 otherwise, even if no segment was written.
int walk_contour(BCnt* list, const BCnt* near, double sx, double sy, double ex, double ey, double R, double h,
                 double p, int rule, int side, bool every_arc) {
  ResetNibbleWalk();
  BCnt* c = restart_all_nearest(list, sx, sy, true);
  if (!c) return 0;
  const double t = tol();
  double px = c->first->x, py = c->first->y;
  for (const BCntElement* e = c->first->next; e; e = e->next) {
    if (e->kind == 2 || e->arcDir) {
      // An arc centred on the start point is passed over, while one centred on the end point
      // finishes the walk. The current point still advances past a skipped arc, so the next
      // segment begins at the right place.
      if (std::hypot(e->cx - sx, e->cy - sy) <= t) {
        px = e->x, py = e->y;
        continue;
      }
      if (std::hypot(e->cx - ex, e->cy - ey) <= t) return 1;
      double mx = 0, my = 0;
      ArcMidpoint(px, py, e, &mx, &my);
      const ArcGeometry a = arc_through(px, py, mx, my, e->x, e->y);
      // With every_arc set, arcs are spaced by rule 1 whatever the caller's rule. Otherwise an arc
      // whose radius equals R within tolerance is nibbled only if its direction matches side; arcs
      // of other radii are not filtered.
      if (every_arc) {
        NibbleArc(near, px, py, mx, my, e->x, e->y, a.cx, a.cy, a.r, R, h, p, 1);
      } else if (std::fabs(a.r - R) > t || a.dir * side == 1) {
        NibbleArc(near, px, py, mx, my, e->x, e->y, a.cx, a.cy, a.r, R, h, p, rule);
      }
    } else {
      NibbleLine(near, px, py, e->x, e->y, R, h, p, rule);
    }
    px = e->x, py = e->y;
  }
  return 1;
}

}  // namespace

// Rule 1 turns the cusp height h into the chord between hits of radius R: R = 5 and h = 1 give q =
// 10 - 1 = 9 and a spacing of 6. Other rules take p as it is. The result 0 means that no usable
// spacing exists, which the count functions answer with their minimum.
double NibbleSpacing(double R, double h, double p, int rule) {
  if (rule == 1) {
    if (!(h > 0) || !(h <= 2 * R)) return 0;
    // The chord's sagitta grows with the chord up to the radius: a cusp
    // asked of R or more is met by hits that just touch.
    const double c = std::min(h, R);
    const double q = 2 * R * c - c * c;
    if (!(q > 0) || !std::isfinite(q)) return 0;
    return 2 * std::sqrt(q);
  }
  return p > 0 && std::isfinite(p) ? p : 0;
}

// A line of n hits has n - 1 gaps: as many as the spacing needs, rounded
// up, so that no gap is wider than the spacing (and no cusp higher than
// asked for).
int NibbleLineCount(double length, double spacing) {
  if (!(spacing > 0)) return 3;
  // Length 20 at spacing 6 needs 3.33 gaps, so 4 gaps and 5 hits. The small deduction keeps an
  // exact multiple from gaining a hit through rounding: 18 at spacing 6 stays at 4 hits.
  const int n = HitCount(std::ceil(length / spacing - 1e-9) + 1);
  return n < 3 ? 3 : n;
}

// Here the count stands for steps along the arc, as arc_points divides it: length 20 at spacing 6
// gives 4.33, cut to 4 steps of 5. Adding 1 before the cut keeps a step from exceeding the spacing
// as long as the count is not capped.
int NibbleArcCount(double length, double spacing) {
  if (!(spacing > 0)) return 1;
  return std::max(1, HitCount(length / spacing + 1));
}

void ResetNibbleWalk() { walk() = NibbleWalk{}; }

void NibbleLine(const BCnt* near, double sx, double sy, double ex, double ey, double R, double h, double p,
                int rule) {
  const int n = NibbleLineCount(std::hypot(ex - sx, ey - sy), NibbleSpacing(R, h, p, rule));
  if (near) {
    NibbleWalk& w = walk();
    double wx = w.lastX, wy = w.lastY;
    // With a contour to stay near, n serves as the number of gaps to probe, and the line may come
    // out as several runs or as none.
    PlaceRoundHitsNearContour(near, sx, sy, ex, ey, n, R, &wx, &wy);
    return;
  }
  move_to_start(sx, sy);
  WritePathCodedPoint(ex, ey, n, 0);
  walk().lastX = ex, walk().lastY = ey;
}

void NibbleArc(const BCnt* near, double sx, double sy, double mx, double my, double ex, double ey, double cx,
               double cy, double radius, double R, double h, double p, int rule) {
  (void)cx, (void)cy, (void)radius;
  const ArcGeometry a = arc_through(sx, sy, mx, my, ex, ey);
  const int n = NibbleArcCount(a.length, NibbleSpacing(R, h, p, rule));
  if (near) {
    // A short arc is still probed in at least 5 steps, so a small hit count does not miss the
    // contour. The arc's start is not among the tested points. One near point is enough to write
    // the arc whole; unlike a line, it is not cut into runs.
    const auto pts = arc_points(sx, sy, mx, my, ex, ey, n < 5 ? 5 : n);
    bool any = false;
    for (size_t i = 1; i < pts.size() && !any; ++i) any = PointNearBCnt(near, 0, R, pts[i].first, pts[i].second) != 0;
    if (!any) return;
  }
  move_to_start(sx, sy);
  // An arc takes two points after its start: the midpoint with count 0 and marker -1, then the end
  // with the hit count. The order matters, since the end alone would read as a line.
  WritePathCodedPoint(mx, my, 0, -1);
  WritePathCodedPoint(ex, ey, n, 0);
  walk().lastX = ex, walk().lastY = ey;
}

// Searching also changes the list: contours are restarted at their nearest point, except those
// that already start within tolerance of (x, y). The variant for a DetailPoint restarts them in
// any case.
BCnt* FindNearestContour(BCnt* list, double x, double y) { return restart_all_nearest(list, x, y, false); }

BCnt* FindNearestContourToPoint(BCnt* list, const DetailPoint& point) {
  return restart_all_nearest(list, point.x, point.y, true);
}

// Arcs of the punch's own radius are filtered by side and the others follow the caller's rule;
// PunchAlongContour nibbles arcs without that filter and spaces them by rule 1.
int PunchAlongNearestContour(BCnt* list, const BCnt* near, double sx, double sy, double ex, double ey, double R,
                             double h, double p, int rule, int side) {
  return walk_contour(list, near, sx, sy, ex, ey, R, h, p, rule, side, false);
}

int PunchAlongContour(BCnt* list, const BCnt* near, double sx, double sy, double ex, double ey, double R,
                      double h, double p, int rule, int side) {
  return walk_contour(list, near, sx, sy, ex, ey, R, h, p, rule, side, true);
}

// For shaped equal to 1 the step acts as the radius in the chord formula: step 5 and scallop 1
// give 6. Unlike in NibbleSpacing the scallop is not limited to the radius, and one of twice the
// step or more gives 0.
double AroundContourSpacing(double step, double scallop, int shaped) {
  if (!(step > 0) || !std::isfinite(step)) return 0;
  if (shaped != 1) return step;
  const double q = 2 * step * scallop - scallop * scallop;
  return q > 0 && std::isfinite(q) ? 2 * std::sqrt(q) : 0;
}

// Follows every contour of the list, but only the first is restarted near (sx, sy); a failed
// restart does not stop the walk. Returns 1 once at least one segment was written.
int PunchShapeAlongContour(BCnt* path, double sx, double sy, double step, double scallop, int shaped) {
  ResetNibbleWalk();
  const double s = AroundContourSpacing(step, scallop, shaped);
  int walked = 0;
  for (BCnt* c = path; c; c = c->next) {
    if (!c->first) continue;
    if (c == path && std::hypot(c->first->x - sx, c->first->y - sy) > tol()) {
      if (RestartAtNearestPoint(sx, sy, &c->first) == 0) c->last = LastElement(c->first);
    }
    double px = c->first->x, py = c->first->y;
    for (const BCntElement* e = c->first->next; e; e = e->next) {
      if (e->kind == 2 || e->arcDir) {
        double mx = 0, my = 0;
        ArcMidpoint(px, py, e, &mx, &my);
        const ArcGeometry a = arc_through(px, py, mx, my, e->x, e->y);
        move_to_start(px, py);
        WritePathCodedPoint(mx, my, 0, -1);
        WritePathCodedPoint(e->x, e->y, NibbleArcCount(a.length, s), 0);
      } else {
        move_to_start(px, py);
        WritePathCodedPoint(e->x, e->y, NibbleLineCount(std::hypot(e->x - px, e->y - py), s), 0);
      }
      walk().lastX = e->x, walk().lastY = e->y;
      px = e->x, py = e->y;
      walked = 1;
    }
  }
  return walked;
}

// Expects (ax, ay) to be near the contour and the target not. Each halving keeps a near point in a
// and a far one in the target, so the result is the last point known to be near. A distance of 1
// with delta 0.1 takes four halvings, down to 0.0625.
void BisectToNearContour(const BCnt* near, double ax, double ay, double* tx, double* ty, double delta, double R) {
  if (std::hypot(*tx - ax, *ty - ay) < kZero) return;
  while (std::fabs(*tx - ax) + std::fabs(*ty - ay) >= delta) {
    const double mx = (ax + *tx) / 2, my = (ay + *ty) / 2;
    if (PointNearBCnt(near, 0, R, mx, my)) ax = mx, ay = my;
    else *tx = mx, *ty = my;
  }
  *tx = ax, *ty = ay;
}

void PlaceRoundHitsNearContour(const BCnt* near, double sx, double sy, double ex, double ey, int n, double R,
                               double* wx, double* wy) {
  if (n < 1) n = 1;
  bool open = false;
  double rx = 0, ry = 0;
  int count = 0;
  auto at = [&](int i, double* x, double* y) {
    *x = sx + (ex - sx) * i / n;
    *y = sy + (ey - sy) * i / n;
  };
  auto write_run = [&](double xe, double ye, int hits) {
    // The move is left out when the run begins where the last one ended. The caller's position is
    // then set to the new end for the next run.
    if (std::fabs(rx - *wx) + std::fabs(ry - *wy) > tol()) WritePathCodedPoint(rx, ry, 0, 0);
    WritePathCodedPoint(xe, ye, hits, 0);
    *wx = xe, *wy = ye;
  };
  for (int i = 0; i <= n; ++i) {
    double x = 0, y = 0;
    at(i, &x, &y);
    const bool isNear = PointNearBCnt(near, 0, R, x, y) > 0;
    if (!open) {
      if (!isNear) continue;
      rx = x, ry = y;
      // The run began somewhere between the previous position, which was not near, and this one,
      // so its start is moved back to that boundary. The first position has nothing before it, and
      // at the last one the start stays where it is.
      if (i > 0 && i < n) {
        double qx = 0, qy = 0;
        at(i - 1, &qx, &qy);
        BisectToNearContour(near, x, y, &qx, &qy, 0.1, R);
        rx = qx, ry = qy;
      }
      open = true;
      count = 1;
      continue;
    }
    if (isNear) {
      ++count;
      continue;
    }
    double xe = x, ye = y;
    BisectToNearContour(near, rx, ry, &xe, &ye, 0.1, R);
    write_run(xe, ye, count);
    open = false;
  }
  // A run still open after the last position ends exactly at the segment's end, with no boundary
  // to search for.
  if (open && count > 0) write_run(ex, ey, count + 1);
}

// Spaces hits by length along the whole contour, not per element. The spacing s must be positive,
// because the inner loop advances by it. Returns 0 for a contour without segments.
int WriteRoundHitsAlongContour(const BCnt* contour, double s) {
  if (!contour || !contour->first || !contour->first->next) return 0;
  WritePathCodedPoint(contour->first->x, contour->first->y, 1, 0);
  double c = 0;
  for (const BCntElement* e = contour->first->next; e; e = e->next) {
    const BCntElement* p = e->prev;
    const bool arc = e->kind == 2 || e->arcDir;
    double mx = 0, my = 0;
    ArcGeometry a;
    double L = std::hypot(e->x - p->x, e->y - p->y);
    if (arc) {
      ArcMidpoint(p->x, p->y, e, &mx, &my);
      a = arc_through(p->x, p->y, mx, my, e->x, e->y);
      L = a.length;
    }
    // c is the length already travelled since the last hit. With s = 4 and a first element of
    // length 10, hits fall at 4 and 8, c becomes 10 - 12 + 4 = 2, and the next element gets its
    // first hit at 2.
    double t = s - c;
    // The small allowance keeps a hit that falls on the element's end in this element; c is then
    // about 0 and the next hit follows a full s later.
    for (; t <= L + kZero; t += s) {
      double x = p->x + (e->x - p->x) * (L > 0 ? t / L : 0), y = p->y + (e->y - p->y) * (L > 0 ? t / L : 0);
      if (arc && !a.collinear) arc_point_at_length(p->x, p->y, mx, my, e->x, e->y, a.cx, a.cy, a.r, t, &x, &y);
      WritePathCodedPoint(x, y, 1, 0);
    }
    c = L - t + s;
  }
  return 1;
}

namespace {

// The hits of one move as the view can show them. Hits closer than a pixel
// draw over each other, so at most one per pixel of the move's length is
// drawn: a hit count read from a damaged file never stalls the drawing.
int shown_hits(int n, double length) {
  constexpr double kMostShown = 65536;
  const double pixels_per_unit = view2d().scale_x;
  double most = pixels_per_unit > 0 ? length * pixels_per_unit + 2 : kMostShown;
  // Written as a negated comparison so that a NaN also falls back to the limit before the cast to
  // int.
  if (!(most < kMostShown)) most = kMostShown;
  return n < most ? n : static_cast<int>(most);
}

}  // namespace

void DrawLineHits(int colour, double sx, double sy, double ex, double ey, int n, int kind, double w, double h,
                  const void* shape) {
  const auto* s = static_cast<const PunchShape2D*>(shape);
  n = shown_hits(n, std::hypot(ex - sx, ey - sy));
  // The start is drawn before the loop, so a count of 1 or less shows a single imprint and never
  // reaches the division by n - 1. With n = 5 the others lie at quarters of the line.
  DrawPunchShape2D(colour, kind, sx, sy, w, h, s);
  for (int i = 1; i < n; ++i)
    DrawPunchShape2D(colour, kind, sx + (ex - sx) * i / (n - 1), sy + (ey - sy) * i / (n - 1), w, h, s);
}

void DrawArcHits(int colour, double sx, double sy, double mx, double my, double ex, double ey, int n, int kind,
                 double w, double h, const void* shape) {
  const auto* s = static_cast<const PunchShape2D*>(shape);
  n = shown_hits(n, arc_through(sx, sy, mx, my, ex, ey).length);
  // An arc's count means steps, so n + 1 imprints appear, both ends included; points without a
  // usable circle are drawn along the straight line.
  for (const auto& p : arc_points(sx, sy, mx, my, ex, ey, n)) DrawPunchShape2D(colour, kind, p.first, p.second, w, h, s);
}

}  // namespace zor2d
