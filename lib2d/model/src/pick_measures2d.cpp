// The measures of points, segments and arcs against the pick state.
#include "lib2d/pick_measures2d.h"

#include <cmath>

#include "lib2d/geometry2d.h"
#include "lib2d/pick_state2d.h"

namespace {

constexpr double kEps = 1.1920929e-7;

PickState2D& st() { return pick_state2d(); }

}  // namespace

// Twice the signed area of the triangle: positive when the point lies left of the chord, negative
// on the right, zero on its line.
double side_of_chord(double sx, double sy, double ex, double ey, double px, double py) {
  return (ex - sx) * (py - sy) - (ey - sy) * (px - sx);
}

// The point test: a marker, or a degenerate segment.
void test_point_near(double x, double y) {
  const double dx = x - st().locator_x, dy = y - st().locator_y;
  const double d2 = dx * dx + dy * dy;
  // The nearest distance is both limit and result: each hit narrows it for later tests, and a tie
  // keeps the earlier hit.
  if (d2 < st().nearest * st().nearest) {
    st().nearest = std::sqrt(d2);
    st().nearest_x = x, st().nearest_y = y;
  }
}

void test_segment_near(double sx, double sy, double ex, double ey) {
  const double d = st().nearest, lx = st().locator_x, ly = st().locator_y;
  // Quick rejection when both ends lie beyond the same side of the square around the locator.
  if ((sx > lx + d && ex > lx + d) || (sx < lx - d && ex < lx - d) || (sy > ly + d && ey > ly + d) ||
      (sy < ly - d && ey < ly - d))
    return;
  const double vx = ex - sx, vy = ey - sy;
  const double l2 = vx * vx + vy * vy;
  if (l2 < kEps) {
    test_point_near(sx, sy);
    return;
  }
  const double cx = lx - sx, cy = ly - sy;
  // F is the squared distance to the start, H the squared projection and F - H the squared
  // distance to the line. For (0,0)-(10,0) and the locator (3,4) they are 25, 9 and 16, and k
  // below is 0.3.
  const double F = cx * cx + cy * cy, G = cx * vx + cy * vy, H = G * G / l2;
  if (F - H >= d * d) return;
  double px, py, dist2;
  // G supplies the direction that H loses by squaring; a negative G leaves the start as the
  // nearest point.
  if (G >= 0 && H >= kEps && H <= l2 - kEps) {
    const double k = std::sqrt(H / l2);
    px = sx + k * vx, py = sy + k * vy;
    dist2 = F - H;
  } else if (G >= 0 && H >= kEps) {
    px = ex, py = ey;
    dist2 = (lx - ex) * (lx - ex) + (ly - ey) * (ly - ey);
  } else {
    px = sx, py = sy;
    dist2 = F;
  }
  if (dist2 < d * d) {
    st().nearest = std::sqrt(std::fmax(dist2, 0.0));
    st().nearest_x = px, st().nearest_y = py;
  }
}

void test_arc_near(double sx, double sy, double mx, double my, double ex, double ey, double cx, double cy,
                   double r) {
  const double d = st().nearest, lx = st().locator_x, ly = st().locator_y;
  const double m = (lx - cx) * (lx - cx) + (ly - cy) * (ly - cy);
  if (m > (d + r) * (d + r)) return;
  // Without the check on r - d, a negative difference would turn positive when squared and reject
  // locators near the centre.
  if (r - d > 0 && m < (r - d) * (r - d)) return;
  if (m > kEps) {
    const double k = r / std::sqrt(m);
    const double qx = cx + (lx - cx) * k, qy = cy + (ly - cy) * k;
    double dist, px, py;
    // The locator projected onto the circle is on the arc when it lies on the same side of the
    // chord as the middle point; otherwise the closer end is taken.
    if (side_of_chord(sx, sy, ex, ey, qx, qy) * side_of_chord(sx, sy, ex, ey, mx, my) > 2.220446e-16) {
      dist = std::fabs(r - std::sqrt(m)), px = qx, py = qy;
    } else {
      const double ds = Hypot2D(lx - sx, ly - sy), de = Hypot2D(lx - ex, ly - ey);
      if (ds < de)
        dist = ds, px = sx, py = sy;
      else
        dist = de, px = ex, py = ey;
    }
    if (dist < d) {
      st().nearest = dist;
      st().nearest_x = px, st().nearest_y = py;
    }
  } else if (d > r) {
    // At the centre every point of the arc is r away and no direction exists, so the start stands
    // for all.
    st().nearest = r;
    st().nearest_x = sx, st().nearest_y = sy;
  }
}

