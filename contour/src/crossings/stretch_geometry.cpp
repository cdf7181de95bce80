// Measures of piece lists: nearest points, points at positions, signed
// areas, and the length, area and orientation of outlines made of groups.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "contour/area.h"
#include "contour/stretches.h"
#include "contour/element_distance.h"
#include "contour/host_hooks.h"
#include "contour/point_relations.h"
#include "contour/primitives.h"
#include "box_runs.h"
#include "geom_util.h"
#include "nearer_test.h"
#include "area_internal.h"
#include "stretches_internal.h"

using namespace cgeom;

namespace {

const BCntElement* ChainHead(const BCntElement* e) {
  while (e && e->prev) e = e->prev;
  return e;
}

double Trapezoid(double x0, double y0, double x1, double y1, double yref) {
  return (x1 - x0) * ((y0 + y1) / 2 - yref);
}

void GroupEnds(const PieceGroup* g, double* sx, double* sy, double* ex, double* ey) {
  const PieceItem* last = g->items;
  while (last->next) last = last->next;
  if (g->direction < 0) {
    *sx = last->endX;
    *sy = last->endY;
    *ex = g->items->startX;
    *ey = g->items->startY;
  } else {
    *sx = g->items->startX;
    *sy = g->items->startY;
    *ex = last->endX;
    *ey = last->endY;
  }
}

// The outline of groups g[0..n) (closed back to the start when `close`).
void OutlineLengthArea(PieceGroup* const* g, int n, bool close, double* length, double* area) {
  const double ta = T().tolAccuracy;
  *length = 0;
  *area = 0;
  double yref = 1e10, len = 0, px = 0, py = 0, fx = 0, fy = 0;
  bool have = false;
  for (int i = 0; i < n; ++i) {
    if (!g[i] || !g[i]->items) continue;
    double sx, sy, ex, ey;
    GroupEnds(g[i], &sx, &sy, &ex, &ey);
    if (!have) {
      fx = sx;
      fy = sy;
      have = true;
    } else if (DistAbove(px, py, sx, sy, ta)) {
      len += Dist(px, py, sx, sy);
    }
    double cx = g[i]->items->startX, cy = g[i]->items->startY;
    for (const PieceItem* it = g[i]->items; it; it = it->next) {
      if (it != g[i]->items && DistAbove(cx, cy, it->startX, it->startY, ta))
        len += Dist(cx, cy, it->startX, it->startY);
      len += std::fabs(it->endPos - it->startPos);
      yref = ExactMin(yref, it->ymin);
      cx = it->endX;
      cy = it->endY;
    }
    px = ex;
    py = ey;
  }
  if (!have) return;
  if (close && DistAbove(px, py, fx, fy, ta)) len += Dist(px, py, fx, fy);
  if (!(yref <= 1e9) || len < T().tolFar) return;
  double a = 0;
  have = false;
  for (int i = 0; i < n; ++i) {
    if (!g[i] || !g[i]->items) continue;
    double sx, sy, ex, ey;
    GroupEnds(g[i], &sx, &sy, &ex, &ey);
    if (have && DistAbove(px, py, sx, sy, ta)) a += Trapezoid(px, py, sx, sy, yref);
    have = true;
    const BCntElement* chain = g[i]->contour ? g[i]->contour->first : nullptr;
    double cx = g[i]->items->startX, cy = g[i]->items->startY;
    for (const PieceItem* it = g[i]->items; it; it = it->next) {
      if (it != g[i]->items && DistAbove(cx, cy, it->startX, it->startY, ta))
        a += g[i]->direction * Trapezoid(cx, cy, it->startX, it->startY, yref);
      double t = 0;
      if (chain) {
        const ArcPointsKnown known = PlacedEnds(it);
        t = PieceSignedAreaFrom(chain, it->firstElement, it->startPos, it->endPos, yref, &known);
      } else {
        t = Trapezoid(it->startX, it->startY, it->endX, it->endY, yref);
      }
      a += g[i]->direction * t;
      cx = it->endX;
      cy = it->endY;
    }
    px = ex;
    py = ey;
  }
  if (close && DistAbove(px, py, fx, fy, ta)) a += Trapezoid(px, py, fx, fy, yref);
  *length = len;
  *area = a;
}

double Gap(const PieceItem* it, double x, double y) {
  double g = 1e9;
  if (x < it->xmin) g = std::fmin(g, it->xmin - x);
  if (x > it->xmax) g = std::fmin(g, x - it->xmax);
  if (y < it->ymin) g = std::fmin(g, it->ymin - y);
  if (y > it->ymax) g = std::fmin(g, y - it->ymax);
  return g;
}

bool InBox(const PieceItem* it, double x, double y, double w, bool strict) {
  if (strict)
    return x > it->xmin - w && x < it->xmax + w && y > it->ymin - w && y < it->ymax + w;
  return x >= it->xmin - w && x <= it->xmax + w && y >= it->ymin - w && y <= it->ymax + w;
}

// Whether the stretch of e from (sx, sy) to (ex, ey) surely measures no
// nearer to (x, y) than `limit`, so that its projection need not be taken.
// Two bounds, each with a margin far above the rounding of either side of
// a near tie:
// - its box: a line's projection cannot compute a distance below the gap
//   of the line's box; an arc measures a point of its circle within
//   tolNinth of its stretch, an end, or (from within tolNinth of the
//   centre) the radius, none of them nearer than the stretch's box (the
//   chord's box widened by the sagitta, or the whole circle past a half
//   turn) widened by four tolNinth, as the nearness test of a contour has
//   it (StretchBoxBeyond);
// - the disc about the chord's middle through its ends, which holds a line
//   and an arc of at most a half turn (each of whose points sees the chord
//   at a right angle or more): nothing measured lies nearer than the
//   middle's distance less half the chord (less the arc's four tolNinth).
//   Far off a short stretch the disc is the much closer bound: a box's gap
//   falls to the distance over root 2 along a diagonal, and to the depth
//   below a chain for every stretch beside the nearest.
// `scale` bounds the sizes of the point's and the stretch's coordinates
// (the item's box does), which the margins grow with.
bool StretchSurelyFarther(double x, double y, double sx, double sy, const BCntElement* e,
                          double ex, double ey, double limit, double scale) {
  double widen = 0;
  if (e->arcDir == 0) {
    const double gx = std::max(std::min(sx, ex) - x, x - std::max(sx, ex));
    const double gy = std::max(std::min(sy, ey) - y, y - std::max(sy, ey));
    if (std::max(gx, gy) > limit + 1e-9 * (1 + scale + limit)) return true;
  } else {
    const double sag = ArcSagittaTo(sx, sy, ex, ey, e->cx, e->cy, e->radius, e->arcDir);
    widen = 4 * T().tolNinth;
    if (StretchBoxBeyond(x, y, StretchArcBox(sx, sy, e, ex, ey, sag), widen,
                         limit * (1 + 1e-12) + 1e-12))
      return true;
    if (sag < 0) return false;
    scale = std::max({scale, std::fabs(e->cx), std::fabs(e->cy), std::fabs(e->radius)});
  }
  const double mx = 0.5 * (sx + ex), my = 0.5 * (sy + ey);
  const double reach = limit + 0.5 * (std::fabs(ex - sx) + std::fabs(ey - sy)) + widen +
                       1e-9 * (1 + scale + limit);
  return (x - mx) * (x - mx) + (y - my) * (y - my) > reach * reach;
}

// Calls fn(e, sx, sy, ex, ey, last) for each stretch of the item in order:
// the element e from (sx, sy) to (ex, ey), cut at the item's ends. The
// first element is passed over when the item starts at its end.
template <class Fn>
void ForItemStretches(PieceItem* item, double ta, Fn fn) {
  double sx = item->startX, sy = item->startY;
  for (BCntElement* e = item->firstElement; e; e = e->next) {
    const bool last = e == item->lastElement;
    if (e == item->firstElement && std::fabs(item->startPos - e->cumLength) < ta && !last)
      continue;
    const double ex = last ? item->endX : e->x, ey = last ? item->endY : e->y;
    fn(e, sx, sy, ex, ey, last);
    sx = ex;
    sy = ey;
    if (last) break;
  }
}

// The nearest point to (x, y) of the stretch of e from (sx, sy) to (ex, ey)
// and its distance.
void ProjectOnStretch(double x, double y, double sx, double sy, BCntElement* e, double ex,
                      double ey, double* qx, double* qy, double* d) {
  if (e->arcDir == 0) {
    ProjectPointOnLine(x, y, sx, sy, ex, ey, qx, qy, d);
    return;
  }
  const double ox = e->x, oy = e->y;
  e->x = ex;
  e->y = ey;
  ProjectPointOnArc(x, y, sx, sy, e, qx, qy, d);
  e->x = ox;
  e->y = oy;
}

}  // namespace

void PieceListNearestPoint(double x, double y, PieceItem* items, double* dist, double* px,
                           double* py, double* pos) {
  const double ta = T().tolAccuracy;
  *dist = 1e10;
  *pos = 1e10;
  *px = 1e10;
  *py = 1e10;
  // The items are visited nearest box first: those whose box holds the
  // point, in list order, then the rest by their gap to the point (ties in
  // list order). The order is fixed by the point alone, so it is sorted once
  // rather than searched again after every item; an item whose box lies
  // farther than the nearest distance found so far is passed over, and once
  // the gap itself exceeds it no later item can come nearer.
  struct Candidate {
    double gap;  // -1 for a box that holds the point
    size_t index;
    PieceItem* item;
  };
  std::vector<Candidate> order;
  for (PieceItem* it = items; it; it = it->next) {
    it->visited = 0;
    order.push_back({InBox(it, x, y, ta, true) ? -1.0 : Gap(it, x, y), order.size(), it});
  }
  std::sort(order.begin(), order.end(), [](const Candidate& a, const Candidate& b) {
    return a.gap < b.gap || (a.gap == b.gap && a.index < b.index);
  });
  for (const Candidate& c : order) {
    if (c.gap > *dist) return;
    if (!InBox(c.item, x, y, *dist, false)) continue;
    PieceItem* pick = c.item;
    pick->visited = 1;
    // The stretch whose end lies nearest the point measures a distance
    // `bound` that the item's least reaches at most: a stretch surely
    // farther than a hair beyond it measures more than that least, so it
    // is neither the item's first nearest nor a nearer one than the
    // distance found so far, and is left unprojected (with the stretches
    // surely no nearer than that distance). Its own measure is kept for
    // the walk.
    BCntElement* nearEnd = nullptr;
    double bestEnd = 0, nearSx = 0, nearSy = 0, nearEx = 0, nearEy = 0;
    ForItemStretches(pick, ta, [&](BCntElement* e, double sx, double sy, double ex, double ey,
                                   bool) {
      const double d2 = (ex - x) * (ex - x) + (ey - y) * (ey - y);
      if (!nearEnd || d2 < bestEnd) {
        nearEnd = e;
        bestEnd = d2;
        nearSx = sx;
        nearSy = sy;
        nearEx = ex;
        nearEy = ey;
      }
    });
    double nearX = 0, nearY = 0, bound = 1e300;
    if (nearEnd)
      ProjectOnStretch(x, y, nearSx, nearSy, nearEnd, nearEx, nearEy, &nearX, &nearY, &bound);
    const double beyond = bound * (1 + 1e-9) + 1e-9;
    const double scale = std::max({std::fabs(x), std::fabs(y), std::fabs(pick->xmin),
                                   std::fabs(pick->xmax), std::fabs(pick->ymin),
                                   std::fabs(pick->ymax)});
    ForItemStretches(pick, ta, [&](BCntElement* e, double sx, double sy, double ex, double ey,
                                   bool last) {
      const double limit = std::min(*dist, beyond);
      double qx, qy, d;
      if (e == nearEnd) {
        qx = nearX;
        qy = nearY;
        d = bound;
      } else if (StretchSurelyFarther(x, y, sx, sy, e, ex, ey, limit, scale)) {
        return;  // cannot come nearer: left unprojected
      } else {
        ProjectOnStretch(x, y, sx, sy, e, ex, ey, &qx, &qy, &d);
      }
      if (d < *dist) {
        *dist = d;
        *px = qx;
        *py = qy;
        double endPos = last ? pick->endPos : e->cumLength;
        double back = e->arcDir == 0 ? Dist(qx, qy, ex, ey) : [&] {
          BCntElement t = *e;
          t.x = ex;
          t.y = ey;
          return ArcLengthBetween(qx, qy, ex, ey, &t);
        }();
        *pos = endPos - back;
      }
    });
    if (*dist < ta) return;
  }
}

void PointAtPiecePosition(const PieceItem* items, double s, double* x, double* y) {
  const double ta = T().tolAccuracy;
  *x = 1e10;
  *y = 1e10;
  if (!items) return;
  if (s <= items->startPos + ta) {
    *x = items->startX;
    *y = items->startY;
    return;
  }
  for (const PieceItem* it = items; it; it = it->next) {
    if (std::fabs(it->endPos - s) < ta || it->endPos < s) {
      *x = it->endX;
      *y = it->endY;
      if (std::fabs(it->endPos - s) < ta) return;
      continue;
    }
    double px = it->startX, py = it->startY, pp = it->startPos;
    for (const BCntElement* e = it->firstElement; e; e = e->next) {
      const bool last = e == it->lastElement;
      double ex = last ? it->endX : e->x, ey = last ? it->endY : e->y;
      double ep = last ? it->endPos : e->cumLength;
      if (std::fabs(ep - s) < ta) {
        *x = ex;
        *y = ey;
        return;
      }
      if (ep > s) {
        if (e->arcDir == 0) {
          double t = ep - pp > 0 ? (s - pp) / (ep - pp) : 1.0;
          *x = px + t * (ex - px);
          *y = py + t * (ey - py);
        } else {
          PointAlongArc(px, py, e, s - pp, x, y);
        }
        return;
      }
      px = ex;
      py = ey;
      pp = ep;
      if (last) break;
    }
    *x = it->endX;
    *y = it->endY;
    return;
  }
}

double PieceListSignedArea(const PieceItem* items, double s0, double s1, double yref) {
  if (!items) return 0;
  const PieceItem* last = items;
  while (last->next) last = last->next;
  const double ta = T().tolAccuracy;
  double lo = std::fmin(s0, s1), hi = std::fmax(s0, s1);
  double a = lo >= items->startPos + ta ? lo : items->startPos;
  double b = hi <= last->endPos - ta ? hi : last->endPos;
  if (a > b || b < ta) return 0;
  const BCntElement* chain = ChainHead(items->firstElement);
  return PieceSignedArea(chain, a, b, yref);
}

bool OutlineClosesOnItself(PieceGroup* const* g, int n) {
  int first = 0, last = n - 1;
  while (first < n && !(g[first] && g[first]->items)) ++first;
  while (last > first && !(g[last] && g[last]->items)) --last;
  if (first >= n) return true;
  double sx, sy, ex, ey, fx, fy;
  GroupEnds(g[first], &fx, &fy, &ex, &ey);
  GroupEnds(g[last], &sx, &sy, &ex, &ey);
  return !DistAbove(ex, ey, fx, fy, T().tolAccuracy);
}

void GroupArrayLengthArea(PieceGroup* const* groups, int n, double* length, double* area) {
  OutlineLengthArea(groups, n, false, length, area);
}

void NodeLengthArea(const CombineNode* node, double* length, double* area) {
  *length = *area = 0;
  std::vector<PieceGroup*> arr;
  try {
    for (PieceGroup* g = node->groups; g; g = g->next) arr.push_back(g);
  } catch (const std::bad_alloc&) {
    return;
  }
  OutlineLengthArea(arr.data(), static_cast<int>(arr.size()), node->orientation != 0, length,
                    area);
}

int OrientationOfLengthArea(double len, double a) {
  const double tf = T().tolFar;
  if (std::fabs(len) < 1.2 * tf || std::fabs(a / len) < tf) return 0;
  return a <= 0 ? 1 : -1;
}

int GroupArrayOrientation(PieceGroup* const* groups, int n) {
  double l, a;
  GroupArrayLengthArea(groups, n, &l, &a);
  return OrientationOfLengthArea(l, a);
}

int NodeOrientation(const CombineNode* node) {
  double l, a;
  NodeLengthArea(node, &l, &a);
  return OrientationOfLengthArea(l, a);
}

int FindWindowPointOnPieces(PieceItem* a, PieceItem* b, double dmin, double step, double dmax,
                            double* x, double* y, double* pos, int* status) {
  *status = -1;
  *x = *y = *pos = 1e10;
  if (!a || !b) return 0;
  const PieceItem* last = a;
  while (last->next) last = last->next;
  const double s0 = a->startPos, s1 = last->endPos;
  if (s1 - s0 < step || step <= 0) return 0;
  double s = s0;
  while (s <= s1 + T().tolAccuracy) {
    if (ContourEscHit()) return 10;
    double px, py, d, qx, qy, qp;
    PointAtPiecePosition(a, s, &px, &py);
    PieceListNearestPoint(px, py, b, &d, &qx, &qy, &qp);
    if (d > dmin && d < dmax) {
      *x = px;
      *y = py;
      *pos = s;
      *status = 0;
      return 0;
    }
    // Far from B: jump by the excess over half the window; near: small steps.
    double move = d >= dmax ? std::fmax(step, d - dmax / 2) : step;
    s += move;
  }
  return 0;
}

bool ContourNearestPointNearer(double x, double y, const BCnt* c, const PieceGroup* whole,
                               double limit) {
  if (limit > kFar) return true;
  const BCntElement* chain = c ? c->first : nullptr;
  if (!chain) return false;
  const NearerTest test(x, y, limit);
  // Every point an element of an item measures lies within about two
  // tolNinth of the item's box, as long as no arc of it turns half a circle
  // or more (an arc's points within tolNinth of its chord's line then lie
  // near its ends); the margin takes eight and the rounding of coordinates.
  const double tn = T().tolNinth;
  const BCntElement* from = chain;  // where the next item must start
  for (const PieceItem* it = whole ? whole->items : nullptr; it; it = it->next) {
    if (it->firstElement != from || !it->lastElement) break;
    from = it->lastElement;
    const double scale = std::max({std::fabs(x), std::fabs(y), std::fabs(it->xmin),
                                   std::fabs(it->xmax), std::fabs(it->ymin),
                                   std::fabs(it->ymax)});
    const double gap = std::max(std::max(it->xmin - x, x - it->xmax),
                                std::max(it->ymin - y, y - it->ymax));
    bool skip = gap > test.reach + 8 * tn + 1e-9 * (1 + scale + limit);
    for (const BCntElement* e = it->firstElement->next; skip && e; e = e->next) {
      if (e->arcDir != 0) {
        const BCntElement* p = e->prev;
        const double r = e->radius;
        const double px = p->x - e->cx, py = p->y - e->cy, qx = e->x - e->cx, qy = e->y - e->cy;
        if (!((px * qy - py * qx) * (e->arcDir > 0 ? 1 : -1) > 1e-9 * r * r)) skip = false;
      }
      if (e == it->lastElement) break;
    }
    if (skip) continue;
    for (const BCntElement* e = it->firstElement->next; e; e = e->next) {
      if (test.Nearer(e->prev, e)) return true;
      if (e == it->lastElement) break;
    }
  }
  // Items that do not run over the chain end to end leave it to the walk
  // over every element.
  if (from == chain || from->next) return NearestPointNearer(x, y, chain, limit);
  return false;
}
