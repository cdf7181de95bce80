#include "trace.h"

#include <cmath>
#include <vector>

#include "contour/area.h"
#include "contour/host_hooks.h"
#include "contour/point_relations.h"
#include "geom_util.h"
#include "point_index.h"
#include "area_internal.h"
#include "point_relations_internal.h"

using namespace cgeom;

namespace {

struct Interval {
  double start, end, step;
};

// The intervals still to trace, last in first out: the few a trace needs
// live in place, more go to the heap.
class IntervalStack {
 public:
  // False when memory ran out.
  bool Push(const Interval& iv) {
    if (n_ < kInPlace) {
      inPlace_[n_++] = iv;
      return true;
    }
    try {
      more_.push_back(iv);
    } catch (...) {
      return false;
    }
    ++n_;
    return true;
  }
  Interval Pop() {
    --n_;
    if (n_ < kInPlace) return inPlace_[n_];
    const Interval iv = more_.back();
    more_.pop_back();
    return iv;
  }
  bool Empty() const { return n_ == 0; }

 private:
  static constexpr size_t kInPlace = 16;
  Interval inPlace_[kInPlace];
  std::vector<Interval> more_;
  size_t n_ = 0;
};

// The signed area of B between two positions; for a closed B the shorter or
// the longer way round, whichever comes nearer to |aA|.
double AreaOnB(const BCntElement* b, bool closedB, double L, double p, double q, double aA,
               double yref) {
  double lo = std::fmin(p, q), hi = std::fmax(p, q);
  double direct = PieceSignedArea(b, lo, hi, yref);
  if (!closedB || hi - lo < T().tolAccuracy) return direct;
  double around = PieceSignedArea(b, hi, L, yref) + PieceSignedArea(b, 0, lo, yref);
  return std::fabs(std::fabs(around) - std::fabs(aA)) < std::fabs(std::fabs(direct) - std::fabs(aA))
             ? around
             : direct;
}

}  // namespace

int TraceAlongContour(const BCntElement* a, double from, double to, const BCntElement* b,
                      int samples, double tol, double minStep, double yref, double* x, double* y,
                      int* flag, const ContourPointIndex* bIndex, const BCntElement* aHint,
                      ArcAngleKept* kept, bool* farByIndex, int startNear,
                      const ArcPointsKnown* fromKnown) {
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
  // The samples often lie on the arc the start lies on.
  ArcAngleKept own;
  ArcAngleKept& arcKept = kept ? *kept : own;
  PointAtLengthKeeping(a, aHint, from, &px, &py, &atFrom, &arcKept, fromKnown);
  // A point the index shows to keep well off B ends the trace: its nearest
  // point on B is not needed.
  const auto farFromB = [&](double qx, double qy) {
    const bool far = bIndex && bIndex->FarFrom(qx, qy, tol);
    if (far && farByIndex) *farByIndex = true;
    return far;
  };
  // The start's position along B serves only the area test of a sample
  // that lies near B too: where the index shows the start near B (and so
  // not far from it), it is found when that test first needs it. A trace
  // mostly starts on B: that is asked first.
  const double sx = px, sy = py;
  bool startPlaced = true;
  if (bIndex && bIndex->NearTo(px, py, tol, startNear)) {
    startPlaced = false;
  } else {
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
  }
  const auto startOnB = [&] {
    double d0, x0, y0, t0;
    BCntElement* e0;
    bIndex->Nearest(sx, sy, &d0, &x0, &y0, &t0, &e0);
    startPlaced = true;
    return t0;
  };
  // B's length and whether it closes serve only the area test: most traces
  // end at their first sample, which keeps off B, without one.
  bool closedB = false, endFound = false;
  double LB = 0.0;
  const auto findEnd = [&] {
    const BCntElement* lastB = bIndex ? bIndex->LastElement() : nullptr;
    if (!lastB) lastB = b;
    while (lastB && lastB->next) lastB = lastB->next;
    closedB = lastB && DistBelow(b->x, b->y, lastB->x, lastB->y, T().tolFar);
    LB = lastB ? lastB->cumLength : 0.0;
    endFound = true;
  };
  IntervalStack stack;
  if (!stack.Push({from, to, d})) return 1;
  double lastTB = startPlaced ? tB : 0.0;
  while (!stack.Empty()) {
    const Interval iv = stack.Pop();
    ++*flag;
    double prev = iv.start, prevB = lastTB;
    // Samples run forward along A: each position is searched from the
    // element of the one before.
    BCntElement* atPrev = aHint ? atFrom : nullptr;
    for (double t = iv.start + iv.step; t < iv.end + T().tolAccuracy;) {
      BCntElement* at = nullptr;
      PointAtLengthKeeping(a, atPrev, t, &px, &py, &at, &arcKept);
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
      // Until the start is placed, every interval begins at it.
      if (!startPlaced) prevB = startOnB();
      if (!endFound) findEnd();
      double aA = PieceSignedAreaFrom(a, atPrev, prev, t, yref);
      double aB = AreaOnB(b, closedB, LB, prevB, tB, aA, yref);
      double span = t - prev, dev = std::fabs(std::fabs(aA) - std::fabs(aB));
      if (span * tol < dev && span > 2 * minStep) {
        if (!stack.Push({t, iv.end, d}) || !stack.Push({prev, t, span / samples})) return 1;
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
