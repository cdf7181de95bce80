#include "contour/point_relations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "contour/chain_ops.h"
#include "crossings.h"
#include "contour/element_distance.h"
#include "contour/primitives.h"
#include "geom_util.h"
#include "nearer_test.h"
#include "point_tests.h"
#include "point_relations_internal.h"
#include "primitives_internal.h"

using namespace cgeom;

void PointAtLength(const BCntElement* chain, double s, double* x, double* y,
                   BCntElement** element) {
  PointAtLengthFrom(chain, nullptr, s, x, y, element);
}

void PointAtLengthFrom(const BCntElement* chain, const BCntElement* hint, double s, double* x,
                       double* y, BCntElement** element) {
  PointAtLengthKeeping(chain, hint, s, x, y, element, nullptr);
}

namespace {

// PointAtLengthFrom's search, the point inside an arc placed by
// `onArc(p, e, s, along, x, y)`: e the arc, p its start, `along` the
// length from p.
template <class OnArc>
void PointAtLengthWith(const BCntElement* chain, const BCntElement* hint, double s, double* x,
                       double* y, BCntElement** element, OnArc onArc) {
  const double ta = T().tolAccuracy;
  if (!chain || !chain->next) {
    *x = *y = kFar;
    if (element) *element = const_cast<BCntElement*>(chain);
    return;
  }
  if (s < ta) {
    *x = chain->x;
    *y = chain->y;
    if (element) *element = chain->next;
    return;
  }
  const double below = s - ta;
  const BCntElement* e =
      FirstNotBefore(chain, hint, [below](const BCntElement* q) { return below > q->cumLength; });
  // A position within tolAccuracy of the end is the end point. Whether it is
  // shows at the first element at least s + ta along, or at the last one,
  // which lies a few elements on at most.
  const BCntElement* last = e;
  while (last->next && s > last->cumLength - ta) last = last->next;
  if (!last->next && s > last->cumLength - ta) {
    *x = last->x;
    *y = last->y;
    if (element) *element = const_cast<BCntElement*>(last);
    return;
  }
  const BCntElement* p = e->prev ? e->prev : chain;
  double seg = e->cumLength - p->cumLength;
  if (std::fabs(seg) > ta && std::fabs(e->cumLength - s) > ta) {
    double along = s - p->cumLength;
    if (e->arcDir == 0) {
      *x = p->x + (e->x - p->x) * along / seg;
      *y = p->y + (e->y - p->y) * along / seg;
    } else {
      onArc(p, e, s, along, x, y);
    }
  } else {
    *x = e->x;
    *y = e->y;
  }
  if (element) *element = const_cast<BCntElement*>(e);
}

// The point `known` holds at position `at` of the arc e from p's point, where
// it holds one that is the arc's own point there still: false otherwise.
bool TakeKnown(const ArcPointsKnown& known, const BCntElement* p, const BCntElement* e,
               double at, double* qx, double* qy) {
  for (int k = 0; k < known.count; ++k) {
    const ArcPointsKnown::Point& q = known.points[k];
    if (!SameBits(q.at, at) || q.arc != e || e->prev != p) continue;
    // An arc that did not turn left the point at its start: one elsewhere
    // was turned to, as the arc turns now.
    if (!(SameBits(q.x, p->x) && SameBits(q.y, p->y)) && TurnsFrom(p->x, p->y, e)) {
      *qx = q.x;
      *qy = q.y;
      return true;
    }
  }
  return false;
}

}  // namespace

void PointAtLengthKeeping(const BCntElement* chain, const BCntElement* hint, double s, double* x,
                          double* y, BCntElement** element, ArcAngleKept* kept,
                          const ArcPointsKnown* known) {
  PointAtLengthWith(chain, hint, s, x, y, element,
                    [kept, known](const BCntElement* p, const BCntElement* e, double at,
                                  double along, double* qx, double* qy) {
                      if (known && TakeKnown(*known, p, e, at, qx, qy)) return;
                      if (!kept)
                        PointAlongArc(p->x, p->y, e, along, qx, qy);
                      else  // the arc's start point is p for every position along e
                        PointAlongArcKept(p->x, p->y, e, along, kept, qx, qy);
                    });
}

void PointAtLengthKnowing(const BCntElement* chain, const BCntElement* hint, double s, double* x,
                          double* y, BCntElement** element, const ArcPointsKnown& known) {
  PointAtLengthKeeping(chain, hint, s, x, y, element, nullptr, &known);
}

void PointAtLengthOf(const BCntElement* chain, const BCntElement* hint, double s, double* x,
                     double* y, BCntElement** element, const ArcPointsKnown* known) {
  if (known)
    PointAtLengthKnowing(chain, hint, s, x, y, element, *known);
  else
    PointAtLengthFrom(chain, hint, s, x, y, element);
}

void PointAtLengthEx(const BCntElement* chain, double s, double d, double a, double* x,
                     double* y) {
  *x = *y = kFar;
  if (!chain || !chain->next) return;
  const double tt = T().tolThird, tn = T().tolNinth;
  const BCntElement* e = nullptr;
  for (const BCntElement* c = chain; c; c = c->next)
    if (s < c->cumLength || std::fabs(s - c->cumLength) < tt) {
      e = c;
      break;
    }
  double bx, by;
  if (!e) {
    e = chain;
    while (e->next) e = e->next;
    bx = e->x;
    by = e->y;
  } else if (s < 0 || std::fabs(s - e->cumLength) < tt || !e->prev) {
    bx = e->x;
    by = e->y;
  } else {
    const BCntElement* p = e->prev;
    double seg = e->cumLength - p->cumLength, along = s - p->cumLength;
    if (e->arcDir == 0) {
      bx = seg > 0 ? p->x + (e->x - p->x) * along / seg : e->x;
      by = seg > 0 ? p->y + (e->y - p->y) * along / seg : e->y;
    } else {
      PointAlongArc(p->x, p->y, e, along, &bx, &by);
    }
  }
  // The tangent of the segment that holds the base point; at the first
  // element, that of the second element.
  const BCntElement* seg = e->prev ? e : e->next;
  const BCntElement* from = seg->prev;
  double tx, ty;
  if (seg->arcDir == 0) {
    double L = Dist(from->x, from->y, seg->x, seg->y);
    if (L < tn) return;
    tx = (seg->x - from->x) / L;
    ty = (seg->y - from->y) / L;
  } else {
    if (seg->radius < tn) return;
    ArcTangentAt(bx, by, seg, &tx, &ty);
  }
  double ang = std::atan2(ty, tx) + a;
  *x = bx + d * std::cos(ang);
  *y = by + d * std::sin(ang);
}

namespace {

// Nearest point of the segment from p to e (e's geometry) to (x, y).
void SegmentNearest(double x, double y, double ax, double ay, const BCntElement* e, double* nx,
                    double* ny, double* d) {
  if (e->arcDir == 0)
    ProjectPointOnLine(x, y, ax, ay, e->x, e->y, nx, ny, d);
  else
    ProjectPointOnArc(x, y, ax, ay, e, nx, ny, d);
}

// Length from a point on e's segment to e's own point.
double LengthToEnd(double nx, double ny, const BCntElement* e) {
  return e->arcDir == 0 ? Dist(nx, ny, e->x, e->y) : ArcLengthBetween(nx, ny, e->x, e->y, e);
}

}  // namespace

void NearestPointOnContour(double x, double y, const BCntElement* chain, double* dist,
                           double* px, double* py, double* pos, BCntElement** element) {
  NearestPointOnContourFrom(x, y, chain, nullptr, dist, px, py, pos, element);
}

void NearestPointOnContourFrom(double x, double y, const BCntElement* chain,
                               const BCntElement* hint, double* dist, double* px, double* py,
                               double* pos, BCntElement** element) {
  *dist = kFar;
  *pos = kFar;
  *px = *py = 0.0;
  if (element) *element = nullptr;
  if (!chain) return;
  // The hint's distance bounds the search: no line farther than it can be
  // the answer. The answer is still the first nearest segment in chain order.
  double bound = kFar;
  if (hint && hint != chain && hint->prev) {
    double nx, ny, d;
    SegmentNearest(x, y, hint->prev->x, hint->prev->y, hint, &nx, &ny, &d);
    bound = std::fabs(d);
  }
  for (const BCntElement *p = chain, *e = chain->next; e; p = e, e = e->next) {
    // A line whose box lies farther than the nearest distance so far (by
    // more than rounding) cannot come nearer: its projection is not needed.
    const double reach = std::min(*dist, bound);
    if (e->arcDir == 0 && reach < kFar) {
      const bool xs = p->x < e->x, ys = p->y < e->y;
      const double gx = std::max((xs ? p->x : e->x) - x, x - (xs ? e->x : p->x));
      const double gy = std::max((ys ? p->y : e->y) - y, y - (ys ? e->y : p->y));
      if (std::max(gx, gy) > reach * (1 + 1e-12) + 1e-12) continue;
    }
    NearerOnElement(x, y, p, e, dist, px, py, pos, element);
  }
}

bool NearestPointNearer(double x, double y, const BCntElement* chain, double limit) {
  if (limit > kFar) return true;  // the search answers kFar at most
  if (!chain) return false;
  const NearerTest test(x, y, limit);
  for (const BCntElement *p = chain, *e = chain->next; e; p = e, e = e->next)
    if (test.Nearer(p, e)) return true;
  return false;
}

double ElementDistance(double x, double y, const BCntElement* p, const BCntElement* e) {
  double nx, ny, d;
  SegmentNearest(x, y, p->x, p->y, e, &nx, &ny, &d);
  return std::fabs(d);
}

void NearerOnElement(double x, double y, const BCntElement* p, const BCntElement* e, double* dist,
                     double* px, double* py, double* pos, BCntElement** element) {
  double nx, ny, d;
  SegmentNearest(x, y, p->x, p->y, e, &nx, &ny, &d);
  d = std::fabs(d);
  if (d < *dist) {
    *dist = d;
    *px = nx;
    *py = ny;
    if (element) *element = const_cast<BCntElement*>(e);
    *pos = e->cumLength - LengthToEnd(nx, ny, e);
  }
}

void NearestPointInRange(double x, double y, const BCntElement* chain, double s1, double s2,
                         double* dist, double* px, double* py, double* pos,
                         BCntElement** element) {
  *dist = kFar;
  if (element) *element = nullptr;
  *px = *py = 0.0;
  *pos = 0.0;
  if (!chain) return;
  auto setPoint = [&](const BCntElement* e, double p) {
    if (element) *element = const_cast<BCntElement*>(e);
    *px = e->x;
    *py = e->y;
    *pos = p;
    *dist = Dist(x, y, e->x, e->y);
  };
  if (!chain->next) {
    setPoint(chain, 0.0);
    return;
  }
  const BCntElement* last = chain;
  while (last->next) last = last->next;
  double lo = std::fmin(s1, s2), hi = std::fmax(s1, s2);
  if (hi < 0) {
    // The whole range lies before the chain: its nearest point is the start.
    setPoint(chain, 0.0);
    return;
  }
  if (lo < 0) lo = 0;
  if (hi > last->cumLength) hi = last->cumLength;
  if (lo > hi) {
    setPoint(last, hi);
    return;
  }
  *pos = kFar;
  const double ta = T().tolAccuracy;
  double ax = 0, ay = 0;
  bool started = false;
  for (const BCntElement* e = chain->next; e; e = e->next) {
    if (e->cumLength < lo) continue;
    if (!started) {
      started = true;
      PointAtLength(chain, lo, &ax, &ay, nullptr);
      if (std::fabs(lo - e->cumLength) < ta) {
        setPoint(e, lo);
        if (hi - ta < e->cumLength) break;
        continue;
      }
    }
    double bx = e->x, by = e->y;
    if (e->cumLength > hi) PointAtLength(chain, hi, &bx, &by, nullptr);
    double nx, ny, d;
    if (e->arcDir == 0) {
      ProjectPointOnLine(x, y, ax, ay, bx, by, &nx, &ny, &d);
    } else {
      BCntElement piece = *e;
      piece.x = bx;
      piece.y = by;
      ProjectPointOnArc(x, y, ax, ay, &piece, &nx, &ny, &d);
    }
    d = std::fabs(d);
    if (d < *dist) {
      *dist = d;
      *px = nx;
      *py = ny;
      if (element) *element = const_cast<BCntElement*>(e);
      *pos = e->cumLength - LengthToEnd(nx, ny, e);
    }
    if (hi - ta < e->cumLength) break;
    ax = bx;
    ay = by;
  }
}

int AllNearestPoints(double x, double y, const BCntElement* chain, int* count, double* dist,
                     double** xs, double** ys, double** positions, BCntElement*** elements) {
  const double ta = T().tolAccuracy;
  int cap = 10;
  *count = 0;
  *dist = kFar;
  *xs = *ys = *positions = nullptr;
  *elements = nullptr;
  double* ax = static_cast<double*>(std::malloc(cap * sizeof(double)));
  double* ay = static_cast<double*>(std::malloc(cap * sizeof(double)));
  double* ap = static_cast<double*>(std::malloc(cap * sizeof(double)));
  auto* ae = static_cast<BCntElement**>(std::malloc(cap * sizeof(BCntElement*)));
  auto freeAll = [&] {
    std::free(ax);
    std::free(ay);
    std::free(ap);
    std::free(ae);
  };
  if (!ax || !ay || !ap || !ae) {
    freeAll();
    return 1;
  }
  int n = 0;
  double best = kFar;
  if (chain) {
    for (const BCntElement *p = chain, *e = chain->next; e; p = e, e = e->next) {
      double nx, ny, d;
      SegmentNearest(x, y, p->x, p->y, e, &nx, &ny, &d);
      double position = e->cumLength - LengthToEnd(nx, ny, e);
      if (std::fabs(best - d) >= ta) {
        if (std::fabs(d) < best) {
          n = 0;
          best = std::fabs(d);
        } else {
          continue;
        }
      } else {
        bool dup = false;
        for (int i = 0; i < n && !dup; ++i) dup = Dist(ax[i], ay[i], nx, ny) < ta;
        if (dup) continue;
      }
      if (n == cap) {
        int ncap = cap + 10;
        double* bx = static_cast<double*>(std::realloc(ax, ncap * sizeof(double)));
        if (bx) ax = bx;
        double* by = bx ? static_cast<double*>(std::realloc(ay, ncap * sizeof(double))) : nullptr;
        if (by) ay = by;
        double* bp = by ? static_cast<double*>(std::realloc(ap, ncap * sizeof(double))) : nullptr;
        if (bp) ap = bp;
        auto* be = bp ? static_cast<BCntElement**>(std::realloc(ae, ncap * sizeof(BCntElement*)))
                      : nullptr;
        if (!be) {
          freeAll();
          return 1;
        }
        ae = be;
        cap = ncap;
      }
      ax[n] = nx;
      ay[n] = ny;
      ap[n] = position;
      ae[n] = const_cast<BCntElement*>(e);
      ++n;
    }
  }
  *count = n;
  *dist = best;
  *xs = ax;
  *ys = ay;
  *positions = ap;
  *elements = ae;
  return 0;
}

int PointOnContour(double x, double y, const BCntElement* chain) {
  const double ta = T().tolAccuracy;
  if (!chain) return 0;
  if (!chain->next) return Dist(x, y, chain->x, chain->y) < ta ? 1 : 0;
  for (const BCntElement *p = chain, *e = chain->next; e; p = e, e = e->next)
    if (PointOnElement(x, y, p, e, ta)) return 1;
  return 0;
}

bool PointOnElement(double x, double y, const BCntElement* p, const BCntElement* e, double ta) {
  if (e->arcDir != 0) {
    const double tn = T().tolNinth;
    // Mostly the plain root settles the point's side of both tolerances.
    double slack;
    const double rough = RoughOffCircle(x, y, e->cx, e->cy, e->radius, &slack);
    const bool settled = rough > ta + slack || (rough < ta - slack && std::fabs(rough - tn) > slack);
    const double off = settled ? rough : std::fabs(Dist(x, y, e->cx, e->cy) - e->radius);
    if (!(off < ta)) return false;
    // Within tolNinth of the circle the arc test takes the point as it
    // stands (it moves one farther off onto the circle first), and the
    // stretch test gives its answer, mostly by the side of the chord alone,
    // without the roots of the chord's length and the point's distance.
    if (!(off > tn)) return ArcStretchTest(p->x, p->y, e->x, e->y, e, tn).Within(x, y) != 0;
    return PointWithinArc(p->x, p->y, e, x, y);
  }
  if (x < std::fmin(p->x, e->x) - ta || x > std::fmax(p->x, e->x) + ta ||
      y < std::fmin(p->y, e->y) - ta || y > std::fmax(p->y, e->y) + ta)
    return false;
  double L = Dist(p->x, p->y, e->x, e->y);
  if (L >= ta) return std::fabs((y - p->y) * (e->x - p->x) - (e->y - p->y) * (x - p->x)) / L < ta;
  return Dist(x, y, e->x, e->y) < ta;
}

bool ElementMeetsHeight(double Sx, double Sy, double Ex, double Ey, const BCntElement* e, double t,
                        double tt, double tn, double* xc) {
  if (std::fabs(Sy - t) < tt) {
    *xc = Sx;
    return true;
  }
  if (std::fabs(Ey - t) < tt) {
    *xc = Ex;
    return true;
  }
  if (e->arcDir == 0) {
    if (std::fabs(Sy - Ey) >= tn && std::fmin(Sy, Ey) <= t && t <= std::fmax(Sy, Ey)) {
      *xc = Ex + (Sx - Ex) * (t - Ey) / (Sy - Ey);
      return true;
    }
    return false;
  }
  // A stretch of no length (a monotone piece that takes up an arc at its
  // very end) holds no point the stretch test below accepts: that test
  // finds its chord shorter than tolNinth.
  if (Sx == Ex && Sy == Ey) return false;
  if (!(e->cy - e->radius < t && t < e->cy + e->radius)) return false;
  double h2 = e->radius * e->radius - (e->cy - t) * (e->cy - t);
  if (h2 < -tn * tn) return false;
  double h = h2 < tn * tn ? 0.0 : std::sqrt(h2);
  // Both points lie on the arc's circle: one test of the stretch serves both.
  const ArcStretchTest within(Sx, Sy, Ex, Ey, e, T().tolNinth);
  if (within.Within(e->cx - h, t)) {
    *xc = e->cx - h;
    return true;
  }
  if (within.Within(e->cx + h, t)) {
    *xc = e->cx + h;
    return true;
  }
  return false;
}

namespace {

// Counts the crossings of the horizontal line through (x, y) with the
// chain's monotone pieces `nodes` (at least two; `lastNode` the last of
// them). Returns 2 when a crossing lies within tolThird of x (on the chain,
// when `stopOnTouch`), else 0 with the counts. The nodes are only read: a
// count of many points takes the same list.
int CountRayCrossingsOver(double x, double y, const BCntElement* chain,
                          const MonotoneNode* nodes, const MonotoneNode* lastNode,
                          bool stopOnTouch, int* left, int* right) {
  const double tt = T().tolThird, tn = T().tolNinth;
  *left = *right = 0;
  // The last piece is not counted where it continues the first one.
  bool lastOff = false;
  double Px = chain->x, Py = chain->y, Ppos = 0.0;
  // The first element at or after the piece's start: the pieces follow the
  // chain, so the scan goes on from where the last piece began.
  const BCntElement* from = chain->next;
  for (const MonotoneNode* N = nodes; N; N = N->next) {
    while (from && from->cumLength < Ppos) from = from->next;
    const double t = RayHeight(y, Py, N->y, tt, tn);
    const int direction = N == lastNode && lastOff ? 0 : N->direction;
    if (std::fmin(Py, N->y) <= t && t <= std::fmax(Py, N->y) && direction != 0) {
      if (N == nodes && lastNode->direction == N->direction) lastOff = true;
      double Sx = Px, Sy = Py;
      bool found = false;
      double xc = 0.0;
      for (const BCntElement* e = from; e && !found; e = e->next) {
        if (e->cumLength < Ppos) continue;
        bool atNode = !(e->cumLength < N->position);
        double Ex = atNode ? N->x : e->x, Ey = atNode ? N->y : e->y;
        found = ElementMeetsHeight(Sx, Sy, Ex, Ey, e, t, tt, tn, &xc);
        if (atNode) break;
        Sx = Ex;
        Sy = Ey;
      }
      if (found) {
        if (stopOnTouch && std::fabs(x - xc) < tt) return 2;
        if (xc <= x)
          ++*left;
        else
          ++*right;
      }
    }
    Px = N->x;
    Py = N->y;
    Ppos = N->position;
  }
  return 0;
}

// CountRayCrossingsOver the chain's monotone pieces, made for this count;
// -1 when the node list cannot be made or is too short.
int CountRayCrossings(double x, double y, const BCntElement* chain, bool stopOnTouch, int* left,
                      int* right) {
  MonotoneNode* nodes = nullptr;
  if (MonotonePieces(chain, &nodes) || !nodes) return -1;
  if (!nodes->next) {
    FreeMonotoneNodes(&nodes);
    return -1;
  }
  const MonotoneNode* lastNode = nodes;
  while (lastNode->next) lastNode = lastNode->next;
  const int r = CountRayCrossingsOver(x, y, chain, nodes, lastNode, stopOnTouch, left, right);
  FreeMonotoneNodes(&nodes);
  return r;
}

}  // namespace

int PointInContour(double x, double y, const BCntElement* chain) {
  if (!chain) return 0;
  double xmin, ymin, xmax, ymax;
  ElementsExtents(chain, &xmin, &ymin, &xmax, &ymax);
  if (x < xmin || x > xmax || y < ymin || y > ymax) return 0;
  int left, right;
  if (CountRayCrossings(x, y, chain, false, &left, &right) != 0) return 0;
  return left > 0 && right > 0 && (left & 1) ? 1 : 0;
}

PointInChain::PointInChain(const BCntElement* chain) : chain_(chain) {
  if (!chain) return;
  ElementsExtents(chain, &xmin_, &ymin_, &xmax_, &ymax_);
  if (MonotonePieces(chain, &nodes_) || !nodes_) return;
  lastNode_ = nodes_;
  while (lastNode_->next) lastNode_ = lastNode_->next;
}

PointInChain::~PointInChain() { FreeMonotoneNodes(&nodes_); }

int PointInChain::Inside(double x, double y) const {
  if (!chain_) return 0;
  if (x < xmin_ || x > xmax_ || y < ymin_ || y > ymax_) return 0;
  // No pieces (out of memory, or too few): made again, as PointInContour
  // makes them for every point.
  if (!nodes_ || !nodes_->next) return PointInContour(x, y, chain_);
  int left, right;
  if (CountRayCrossingsOver(x, y, chain_, nodes_, lastNode_, false, &left, &right) != 0) return 0;
  return left > 0 && right > 0 && (left & 1) ? 1 : 0;
}

int ClassifyPointContour(double x, double y, const BCntElement* chain) {
  if (!chain) return -1;
  const double ta = T().tolAccuracy;
  double xmin, ymin, xmax, ymax;
  ElementsExtents(chain, &xmin, &ymin, &xmax, &ymax);
  if (x < xmin - ta || x > xmax + ta || y < ymin - ta || y > ymax + ta) return -1;
  if (PointOnContour(x, y, chain)) return 0;
  int left, right;
  int r = CountRayCrossings(x, y, chain, true, &left, &right);
  if (r == 2) return 0;
  if (r != 0) return -1;
  return left > 0 && right > 0 && (left & 1) ? 1 : -1;
}

int PointSideOfContour(double x, double y, const BCntElement* chain) {
  const double ta = T().tolAccuracy;
  double dist, nx, ny, pos;
  BCntElement* e;
  NearestPointOnContour(x, y, chain, &dist, &nx, &ny, &pos, &e);
  if (!e || dist < ta) return 0;
  double ux = nx + (x - nx) / dist, uy = ny + (y - ny) / dist;
  double dx, dy;
  bool corner = e != chain && e->prev && e->next &&
                (std::fabs(pos - e->cumLength) <= ta || std::fabs(pos - e->prev->cumLength) <= ta);
  if (corner) {
    double fx, fy, bx, by;
    PointAtLengthEx(chain, pos + ta, 1, 0, &fx, &fy);
    PointAtLengthEx(chain, pos - ta, 1, 0, &bx, &by);
    double ang = (std::atan2(by - ny, bx - nx) + std::atan2(fy - ny, fx - nx)) / 2;
    dx = std::cos(ang);
    dy = std::sin(ang);
  } else {
    double fx, fy;
    PointAtLengthEx(chain, pos, 1, 0, &fx, &fy);
    dx = fx - nx;
    dy = fy - ny;
  }
  double cr = dx * (uy - ny) - (ux - nx) * dy;
  if (std::fabs(cr) < ta) return 0;
  return cr > 0 ? 1 : -1;
}

double PointContourDistance(double x, double y, const BCntElement* chain) {
  if (!chain) return kFar;
  if (!chain->next) return Dist(x, y, chain->x, chain->y);
  double best = kFar;
  for (const BCntElement *p = chain, *e = chain->next; e; p = e, e = e->next) {
    double d;
    if (e->arcDir == 0)
      PointLineDistance(x, y, p->x, p->y, e->x, e->y, &d);
    else
      PointArcElementDistance(x, y, p->x, p->y, e, &d);
    if (d < best) best = d;
  }
  return best;
}

double ElementContourDistance(double x0, double y0, double x1, double y1,
                              const BCntElement* chain) {
  if (!chain) return kFar;
  double d;
  if (!chain->next) {
    PointLineDistance(chain->x, chain->y, x0, y0, x1, y1, &d);
    return d;
  }
  double best = kFar;
  for (const BCntElement *p = chain, *e = chain->next; e; p = e, e = e->next) {
    if (e->arcDir == 0)
      LinesDistance(x0, y0, x1, y1, p->x, p->y, e->x, e->y, &d);
    else
      LineArcDistance(x0, y0, x1, y1, p->x, p->y, e, &d);
    if (d < best) best = d;
    if (best < T().tolAccuracy) return 0.0;
  }
  return best;
}

double ArcContourDistance(double sx, double sy, double ex, double ey, const BCntElement* arc,
                          const BCntElement* chain) {
  if (!chain) return kFar;
  BCntElement a = *arc;
  a.x = ex;
  a.y = ey;
  double d;
  if (!chain->next) {
    PointArcElementDistance(chain->x, chain->y, sx, sy, &a, &d);
    return d;
  }
  double best = kFar;
  for (const BCntElement *p = chain, *e = chain->next; e; p = e, e = e->next) {
    if (e->arcDir == 0)
      LineArcDistance(p->x, p->y, e->x, e->y, sx, sy, &a, &d);
    else
      ArcsDistance(sx, sy, &a, p->x, p->y, e, &d);
    if (d < best) best = d;
  }
  return best;
}

int CrossLineContour(double x0, double y0, double x1, double y1, const BCntElement* chain,
                     BCntElement** element, double* px, double* py) {
  *element = nullptr;
  *px = *py = 0.0;
  if (!chain || !chain->next) return 0;
  int total = 0;
  bool have = false;
  double bestD = 0.0;
  for (const BCntElement *p = chain, *e = chain->next; e; p = e, e = e->next) {
    double ax = 0, ay = 0, bx = 0, by = 0;
    int f = e->arcDir == 0 ? CrossLines(x0, y0, x1, y1, p->x, p->y, e->x, e->y, &ax, &ay, &bx, &by)
                           : CrossLineArc(x0, y0, x1, y1, p->x, p->y, e, &ax, &ay, &bx, &by);
    if (f <= 0) continue;
    double qx = ax, qy = ay;
    if (f > 1 && Dist(x0, y0, bx, by) < Dist(x0, y0, ax, ay)) {
      qx = bx;
      qy = by;
    }
    double d = Dist(x0, y0, qx, qy);
    if (!have || d < bestD) {
      have = true;
      bestD = d;
      *px = qx;
      *py = qy;
      *element = const_cast<BCntElement*>(e);
    }
    total += f < 2 ? f : 2;
  }
  return total;
}
