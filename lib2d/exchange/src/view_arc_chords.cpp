/*
 * Replaces an arc through three points by chords and passes each chord's end to a callback,
 * leaving out the arc's start.
 */
#include "lib2d/exchange/view_arc_chords.h"

#include <cmath>

#include "lib2d/geometry2d.h"
#include "lib2d/settings2d.h"

namespace zor2d {
namespace {

constexpr double kTiny = 1.1920929e-7;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kLargestStep = 1.5;

}  // namespace

double ArcChordMeasure() { return 8 * get_Zor_epsilon_2d(); }

int ViewArcChords(double ax, double ay, double mx, double my, double ex, double ey,
                  void (*point)(double x, double y, void* user), void* user) {
  double cx = 0, cy = 0, r = 0;
  int dir = 0, collinear = 0;
  dug(ax, ay, mx, my, ex, ey, &cx, &cy, &r, &dir, &collinear);
  // The sign gives the direction of travel: positive is counterclockwise.
  const double cr = (mx - ax) * (ey - ay) - (ex - ax) * (my - ay);
  // Points on a line have no circle: the straight line to the end.
  if (collinear || std::fabs(cr) < kTiny) {
    point(ex, ey, user);
    return 1;
  }
  if (r < kTiny) return 0;
  // The angle per chord. Its bulge is about r * v * v / 8, which equals the epsilon: for 0.01 and
  // radius 2, v is 0.2.
  const double v = std::sqrt(ArcChordMeasure() / r);
  if (v > kLargestStep) {
    point(mx, my, user);
    point(ex, ey, user);
    return 1;
  }
  const double phiE = std::atan2(ey - cy, ex - cx);
  double phi = std::atan2(ay - cy, ax - cx);
  const double c = 1 - v * v / 2;
  const double step = cr > 0 ? v : -v;
  // Shifts the start angle by a full turn so that stepping reaches phiE in the direction of
  // travel.
  if (cr > 0 && phi > phiE) phi -= kTwoPi;
  if (cr <= 0 && phi < phiE) phi += kTwoPi;
  double px = ax, py = ay;
  for (;;) {
    phi += step;
    if (cr > 0 ? phi >= phiE : phi <= phiE) break;
    const double dx = px - cx, dy = py - cy;
    // Turns the last point by one step, using short series for cosine and sine. The exact end
    // point closes the run, so drift does not reach it.
    px = cx + c * dx - step * dy;
    py = cy + c * dy + step * dx;
    point(px, py, user);
  }
  point(ex, ey, user);
  return 1;
}

}  // namespace zor2d
