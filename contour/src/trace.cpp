/*
 * Tests whether a stretch of contour A runs along contour B by sampling points on A and finding
 * the nearest point of B for each. Samples alone could miss a bulge between them, so the signed
 * areas of the matching stretches are compared, and a span where they differ too much goes onto a
 * stack for finer sampling. The first sample found off B ends the trace.
 */
#include "trace.h"

#include <cmath>
#include <vector>

#include "contour/area.h"
#include "contour/host_hooks.h"
#include "contour/point_relations.h"
#include "geom_util.h"
#include "point_index.h"

using namespace cgeom;

namespace {

// The start of a pending interval has already been found within tol of B, so sampling begins one
// step after it.
struct Interval {
  double start, end, step;
};

// The signed area of B between two positions; for a closed B the shorter or
// the longer way round, whichever comes nearer to |aA|.
double AreaOnB(const BCntElement* b, bool closedB, double L, double p, double q, double aA,
               double yref) {
  double lo = std::fmin(p, q), hi = std::fmax(p, q);
  double direct = PieceSignedArea(b, lo, hi, yref);
  if (!closedB || hi - lo < T().tolAccuracy) return direct;
  // The way round crosses B's start: with L = 10 and positions 1 and 9 it adds 9 to 10 and 0 to 1.
  double around = PieceSignedArea(b, hi, L, yref) + PieceSignedArea(b, 0, lo, yref);
  return std::fabs(std::fabs(around) - std::fabs(aA)) < std::fabs(std::fabs(direct) - std::fabs(aA))
             ? around
             : direct;
}

}  // namespace

// Returns 1 when memory runs out and 10 when cancelled; flag is an answer only with 0. x and y are
// written only when a point off B sets flag to 0.
int TraceAlongContour(const BCntElement* a, double from, double to, const BCntElement* b,
                      int samples, double tol, double minStep, double yref, double* x, double* y,
                      int* flag, const ContourPointIndex* bIndex, const BCntElement* aHint) {
  double L = to - from;
  if (L < minStep) {
    *flag = -1 - *flag;
    return 0;
  }
  if (samples < 1) samples = 1;
  const double d = L / samples;
  double px, py, dist, nx, ny, tB;
  BCntElement* el = nullptr;
  BCntElement* atFrom = nullptr;
  PointAtLengthFrom(a, aHint, from, &px, &py, &atFrom);
  // A point the index shows to keep well off B ends the trace: its nearest
  // point on B is not needed.
  const auto farFromB = [&](double qx, double qy) { return bIndex && bIndex->FarFrom(qx, qy, tol); };
  if (farFromB(px, py)) {
    *flag = 0;
    *x = px;
    *y = py;
    return 0;
  }
  if (bIndex)
    bIndex->Nearest(px, py, &dist, &nx, &ny, &tB, &el);
  else
    NearestPointOnContour(px, py, b, &dist, &nx, &ny, &tB, &el);
  if (dist > tol) {
    *flag = 0;
    *x = px;
    *y = py;
    return 0;
  }
  const BCntElement* lastB = bIndex ? bIndex->LastElement() : nullptr;
  if (!lastB) lastB = b;
  while (lastB && lastB->next) lastB = lastB->next;
  const bool closedB = lastB && Dist(b->x, b->y, lastB->x, lastB->y) < T().tolFar;
  const double LB = lastB ? lastB->cumLength : 0.0;
  std::vector<Interval> stack;
  try {
    stack.push_back({from, to, d});
  } catch (...) {
    return 1;
  }
  double lastTB = tB;
  while (!stack.empty()) {
    Interval iv = stack.back();
    stack.pop_back();
    ++*flag;
    double prev = iv.start, prevB = lastTB;
    // Samples run forward along A: each position is searched from the
    // element of the one before.
    BCntElement* atPrev = aHint ? atFrom : nullptr;
    // The slack keeps the end sample when rounding carries t just past iv.end.
    for (double t = iv.start + iv.step; t < iv.end + T().tolAccuracy;) {
      BCntElement* at = nullptr;
      PointAtLengthFrom(a, atPrev, t, &px, &py, &at);
      if (farFromB(px, py)) {
        *flag = 0;
        *x = px;
        *y = py;
        return 0;
      }
      if (bIndex)
        bIndex->Nearest(px, py, &dist, &nx, &ny, &tB, &el);
      else
        NearestPointOnContourFrom(px, py, b, el, &dist, &nx, &ny, &tB, &el);
      if (dist > tol) {
        *flag = 0;
        *x = px;
        *y = py;
        return 0;
      }
      if (ContourEscHit()) return 10;
      double aA = PieceSignedAreaFrom(a, atPrev, prev, t, yref);
      double aB = AreaOnB(b, closedB, LB, prevB, tB, aA, yref);
      double span = t - prev, dev = std::fabs(std::fabs(aA) - std::fabs(aB));
      // With tol 0.01, a span of 3 is split once the areas differ by more than 0.03; spans up to 2
      // * minStep are accepted as they are.
      if (span * tol < dev && span > 2 * minStep) {
        try {
          // The remainder is pushed first so that the doubtful span is popped before it.
          stack.push_back({t, iv.end, d});
          stack.push_back({prev, t, span / samples});
        } catch (...) {
          return 1;
        }
        // The finer pass restarts at prev, so the position on B must go back with it.
        lastTB = prevB;
        break;
      }
      prev = t;
      prevB = tB;
      lastTB = tB;
      atPrev = at;
      t += iv.step;
    }
  }
  return 0;
}
