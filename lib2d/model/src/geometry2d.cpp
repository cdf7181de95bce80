/*
 * Basic plane geometry on plain coordinates and detail points: lengths, angles, feet of
 * perpendiculars, the circle through three points and distances to segments. Most of it is pure
 * calculation, but the dist_point_segment functions also leave the nearest point in the shared
 * pick state, keeping the curve parameter already there. The inner variants return -1 when the
 * foot falls outside the segment.
 */
#include "lib2d/geometry2d.h"

#include <cmath>

#include "lib2d/detail.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/settings2d.h"

namespace {
constexpr double kEps = 1.1920929e-7;
constexpr double kHalfPi = 1.57079632679489661923;
}

double Hypot2D(double dx, double dy) {
  // Tiny differences give an exact zero, which lets vector_cos and vector_sin test for a zero
  // vector with a plain comparison.
  if (std::fabs(dx) + std::fabs(dy) <= kEps) return 0;
  return std::sqrt(dx * dx + dy * dy);
}

double Hypot2DSquared(double dx, double dy) {
  if (std::fabs(dx) + std::fabs(dy) <= kEps) return 0;
  return dx * dx + dy * dy;
}

void pl(double x1, double y1, double x2, double y2, double px, double py, double* x, double* y) {
  const double dx = x2 - x1, dy = y2 - y1;
  const double len2 = dx * dx + dy * dy;
  // The limit applies to the squared length, so segments shorter than about 0.000345 count as a
  // point. Otherwise t is not clamped and the foot may lie beyond either end.
  if (len2 < kEps) {
    *x = x1;
    *y = y1;
    return;
  }
  const double t = ((px - x1) * dx + (py - y1) * dy) / len2;
  *x = x1 + t * dx;
  *y = y1 + t * dy;
}

void dug(double x1, double y1, double x2, double y2, double x3, double y3,
         double* cx, double* cy, double* r, int* direction, int* collinear) {
  // The sign of d gives the turn: (1,0), (0,1), (-1,0) yield d = -2, hence direction 1,
  // counterclockwise. Near zero the points are collinear, and only that flag is written.
  const double d = (y2 - y1) * (x3 - x2) - (y3 - y2) * (x2 - x1);
  if (std::fabs(d) < kEps) {
    *collinear = 1;
    return;
  }
  // t and l are the right-hand sides of the perpendicular bisector equations of the two chords;
  // solving the pair gives the centre.
  const double t = ((x2 - x1) * (x2 + x1) + (y2 - y1) * (y2 + y1)) / 2;
  const double l = ((x3 - x2) * (x3 + x2) + (y3 - y2) * (y3 + y2)) / 2;
  const double x = -((y3 - y2) * t - (y2 - y1) * l) / d;
  const double y = ((x3 - x2) * t - (x2 - x1) * l) / d;
  const double radius = Hypot2D(x1 - x, y1 - y);
  // Points so far out (1e160 and beyond) that their circle is beyond the
  // doubles have none, as collinear points have none.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(radius)) {
    *collinear = 1;
    return;
  }
  *collinear = 0;
  *cx = x, *cy = y, *r = radius;
  *direction = d < 0 ? 1 : -1;
}

double point_distance(const DetailPoint* a, const DetailPoint* b) {
  return Hypot2D(b->x - a->x, b->y - a->y);
}

double point_distance_squared(const DetailPoint* a, const DetailPoint* b) {
  return Hypot2DSquared(b->x - a->x, b->y - a->y);
}

double point_angle(const DetailPoint* a, const DetailPoint* b) {
  const double dx = b->x - a->x, dy = b->y - a->y;
  // Coincident points also end here and give minus a quarter turn, as dy is not above zero.
  if (std::fabs(dx) <= kEps) return dy > 0 ? kHalfPi : -kHalfPi;
  return std::atan2(dy, dx);
}

double vector_cos(double a, double b, double c, double d) {
  const double l = Hypot2D(a, b) * Hypot2D(c, d);
  return l > 0 ? (a * c + b * d) / l : 0;
}

double vector_sin(double a, double b, double c, double d) {
  const double l = Hypot2D(a, b) * Hypot2D(c, d);
  return l > 0 ? (a * d - b * c) / l : 0;
}

double dist_point_segment(double px, double py, const Segment2D& s) {
  const double ex = s.x2 - s.x1, ey = s.y2 - s.y1;
  const double l2 = Hypot2DSquared(ex, ey);
  const double sp = Hypot2D(px - s.x1, py - s.y1);
  if (l2 < kEps) {
    set_nearest_point(s.x1, s.y1, nearest_parameter());
    return sp;
  }
  const double v = (px - s.x1) * ex + (py - s.y1) * ey;
  // The sign must be tested before squaring, since v2 can no longer tell a foot before the start
  // from one after it.
  if (v < 0) {
    set_nearest_point(s.x1, s.y1, nearest_parameter());
    return sp;
  }
  // v2 is the squared distance from the start to the foot. For (0,0)-(4,0) and the point (1,2), v
  // is 4, v2 is 1 and k is 0.25; the foot is (1,0) and the distance sqrt(5 - 1) = 2.
  const double v2 = v * v / l2;
  if (v2 < kEps) {
    set_nearest_point(s.x1, s.y1, nearest_parameter());
    return sp;
  }
  if (v2 > l2 - kEps) {
    set_nearest_point(s.x2, s.y2, nearest_parameter());
    return Hypot2D(px - s.x2, py - s.y2);
  }
  const double k = std::sqrt(v2 / l2);
  set_nearest_point(s.x1 + k * ex, s.y1 + k * ey, nearest_parameter());
  return std::sqrt(std::fabs(sp * sp - v2));
}

namespace {
// Distance to the line and the foot, when the foot lies on the segment.
double inner_distance(double px, double py, const Segment2D& s, double* fx, double* fy) {
  const double ex = s.x2 - s.x1, ey = s.y2 - s.y1;
  const double l = std::sqrt(ex * ex + ey * ey);
  if (l < kEps) return -1;
  const double along = ((px - s.x1) * ex + (py - s.y1) * ey) / l;
  // Here the position is a true length, so the foot may overshoot either end by kEps and still
  // count.
  if (along < -kEps || along > l + kEps) return -1;
  *fx = s.x1 + along * ex / l;
  *fy = s.y1 + along * ey / l;
  return std::fabs((px - s.x1) * ey - (py - s.y1) * ex) / l;
}
}  // namespace

double dist_point_segment_inner(double px, double py, const Segment2D& s) {
  double fx, fy;
  const double d = inner_distance(px, py, s, &fx, &fy);
  if (d >= 0) set_nearest_point(fx, fy, nearest_parameter());
  return d;
}

double segment_inner_distance(double px, double py, double x1, double y1, double x2, double y2) {
  double fx, fy;
  return inner_distance(px, py, Segment2D{x1, y1, x2, y2}, &fx, &fy);
}

double dist_point_segment_near(double px, double py, const Segment2D& s) {
  // A point outside the segment's box, widened by this margin, gets -1 and leaves the nearest
  // point as it was.
  const double g = 10 * get_Zor_epsilon_2d();
  if (px < std::fmin(s.x1, s.x2) - g || px > std::fmax(s.x1, s.x2) + g ||
      py < std::fmin(s.y1, s.y2) - g || py > std::fmax(s.y1, s.y2) + g)
    return -1;
  return dist_point_segment(px, py, s);
}
