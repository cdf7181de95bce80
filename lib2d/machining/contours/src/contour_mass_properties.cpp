// Perimeter, area, second moments and centroid of the builder's contour
// list, measured along the line elements of its contours.
#include <cmath>

#include "base/messages.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_orientation.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr double kEps = 1.1920928955078125e-07;  // 2^-23

// The sums are signed by the direction of travel; absolute values or quotients are taken only at
// the end.
struct MassSums {
  double perimeter = 0, lx = 0, ly = 0;  // perimeter and first moments of the lines
  double a1 = 0, a2 = 0, cx = 0, cy = 0;
  double wx = 0, wy = 0;  // line moments (open contours)
  double ix = 0, iy = 0;  // area moments (closed contours)
};

void add_segment(MassSums& s, double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  // Drops segments without length, which would otherwise reach the divisions by dx and dy.
  if (std::fabs(dx) + std::fabs(dy) <= kEps) return;
  const double xm = (x1 + x2) / 2, ym = (y1 + y2) / 2;
  const double len = std::hypot(dx, dy);
  s.perimeter += len;
  s.lx += len * xm;
  s.ly += len * ym;
  s.a1 += ym * dx;
  s.a2 += xm * dy;
  // Equals the integral of x*y dx along the segment; cy is likewise that of x*y dy. For the
  // counter-clockwise unit square cx is -0.5 and a1 is -1, giving centroidX 0.5.
  s.cx += (x1 * x1 + x1 * x2 + x2 * x2) * dy / 3 + (dx * y1 - dy * x1) * xm;
  s.cy += (y1 * y1 + y1 * y2 + y2 * y2) * dx / 3 + (dy * x1 - dx * y1) * ym;
  // The slope forms divide by k and m, so lines parallel to an axis need the separate formulas
  // below.
  if (std::fabs(dx) > kEps && std::fabs(dy) > kEps) {
    const double k = dy / dx, b = y1 - k * x1, m = dx / dy, c = x1 - m * y1;
    s.wx += (std::pow(k * x2 + b, 3) - std::pow(k * x1 + b, 3)) * std::sqrt(k * k + 1) / (3 * k);
    s.wy += (std::pow(m * y2 + c, 3) - std::pow(m * y1 + c, 3)) * std::sqrt(m * m + 1) / (3 * m);
    s.ix += (std::pow(y2, 4) - std::pow(y1, 4)) / (12 * k);
    s.iy += (std::pow(x2, 4) - std::pow(x1, 4)) / (12 * m);
  } else if (std::fabs(dx) < kEps) {
    s.wx += (y2 * y2 * y2 - y1 * y1 * y1) / 3;
    s.wy += x2 * x2 * dy;
    s.iy += x2 * x2 * x2 * dy / 3;
  } else {
    s.wx += y2 * y2 * dx;
    s.wy += (x2 * x2 * x2 - x1 * x1 * x1) / 3;
    s.ix += y2 * y2 * y2 * dx / 3;
  }
}

}  // namespace

int ContourListMassProperties(MassProperties2D* out) {
  BCnt* list = bcnt_builder().head;
  if (!list || !out) return 0;
  // May reverse contours of the builder's list. Islands then run against their outers and
  // subtract: a 10 by 10 square with a 2 by 2 hole sums to -100 + 4, area 96.
  OrientOutersAndIslands(list);
  const int closed = list->closed;
  for (const BCnt* c = list; c; c = c->next)
    if (c->closed != closed) {
      error_message2d(815);
      return 0;
    }
  MassSums s;
  for (const BCnt* c = list; c; c = c->next)
    for (const BCntElement* e = c->first; e && e->next; e = e->next)
      if (e->next->kind == 1) add_segment(s, e->x, e->y, e->next->x, e->next->y);
  // Filled locally, so the caller's result stays untouched on each return of 0.
  MassProperties2D r{};
  r.perimeter = s.perimeter;
  if (!closed) {
    r.momentX = std::fabs(s.wx);
    r.momentY = std::fabs(s.wy);
    if (s.perimeter <= kEps) return 0;
    r.centroidX = s.lx / s.perimeter;
    r.centroidY = s.ly / s.perimeter;
  } else {
    r.area = std::fabs(s.a1);
    r.momentX = std::fabs(s.ix);
    r.momentY = std::fabs(s.iy);
    if (r.area > kEps) {
      // Dividing by the signed sum cancels the direction sign; a2 is the counterpart of a1 with
      // opposite sign.
      r.centroidX = s.cx / s.a1;
      r.centroidY = s.cy / s.a2;
    } else if (s.perimeter <= kEps) {
      return 0;
    } else {
      // Without area, as for a path that doubles back, the centroid falls back to the
      // length-weighted one.
      r.centroidX = s.lx / s.perimeter;
      r.centroidY = s.ly / s.perimeter;
    }
  }
  *out = r;
  return 1;
}

}  // namespace zor2d
