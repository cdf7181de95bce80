// Band overlaps of element pairs and removal of short elements.
#include <algorithm>
#include <cmath>
#include <vector>

#include "contour/alloc.h"
#include "band_overlap.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "crossings.h"
#include "contour/primitives.h"
#include "contour/tolerances.h"
#include "geom_util.h"

using namespace cgeom;

namespace {

// A line (e.arcDir 0) or arc from (sx, sy) to e's point.
struct Seg {
  // The start is stored apart because an element holds only its end point, and the copy in e has
  // null links.
  double sx, sy;
  BCntElement e;
};

Seg LineSeg(double ax, double ay, double bx, double by) {
  Seg s{ax, ay, BCntElement{}};
  s.e.x = bx;
  s.e.y = by;
  return s;
}

// Takes centre, radius and direction from arc and replaces its end, so both given points should
// lie on that circle. Null links keep the copy from reaching into the chain it came from.
Seg ArcSeg(double sx, double sy, double ex, double ey, const BCntElement* arc) {
  Seg s{sx, sy, *arc};
  s.e.x = ex;
  s.e.y = ey;
  s.e.prev = s.e.next = nullptr;
  return s;
}

double Length(const Seg& s) {
  return s.e.arcDir ? ArcLengthBetween(s.sx, s.sy, s.e.x, s.e.y, &s.e)
                    : Dist(s.sx, s.sy, s.e.x, s.e.y);
}

void PointAt(const Seg& s, double t, double* x, double* y) {
  if (s.e.arcDir) {
    PointAlongArc(s.sx, s.sy, &s.e, t, x, y);
    return;
  }
  double l = Length(s);
  // A line without length yields its start instead of a division by zero.
  double f = l > 0 ? t / l : 0;
  *x = s.sx + f * (s.e.x - s.sx);
  *y = s.sy + f * (s.e.y - s.sy);
}

// On a line the position is a projection, which can be negative or exceed the length, so callers
// clamp or test it.
double PosOf(const Seg& s, double x, double y) {
  if (s.e.arcDir) {
    // A point that rounding puts just before the start would otherwise measure as nearly a full
    // turn.
    if (Dist(s.sx, s.sy, x, y) < T().tolNinth) return 0;
    return ArcLengthBetween(s.sx, s.sy, x, y, &s.e);
  }
  double l = Length(s);
  if (l <= 0) return 0;
  return ((x - s.sx) * (s.e.x - s.sx) + (y - s.sy) * (s.e.y - s.sy)) / l;
}

// The point of radius rr on the ray from the arc centre through (x, y).
void OnRadius(const BCntElement& e, double x, double y, double rr, double* ox, double* oy) {
  // Divides by the distance from the centre, so (x, y) must not be the centre; rr 0 gives the
  // centre itself.
  double d = Dist(e.cx, e.cy, x, y);
  *ox = e.cx + (x - e.cx) / d * rr;
  *oy = e.cy + (y - e.cy) / d * rr;
}

// The sides serve only to find where a tested element crosses the outline; Inside decides from a
// and w alone.
struct Band {
  Seg a;
  double w;
  std::vector<Seg> sides;
};

// Needs a band element with length, which Overlap checks first. For a line from (0, 0) to (10, 0)
// and w 1 the sides lie at y 1 and y -1, the caps at x 0 and x 10.
Band MakeBand(const Seg& a, double w) {
  Band b{a, w, {}};
  if (!a.e.arcDir) {
    double l = Length(a), dx = (a.e.x - a.sx) / l, dy = (a.e.y - a.sy) / l;
    double nx = -dy * w, ny = dx * w;
    b.sides.push_back(LineSeg(a.sx + nx, a.sy + ny, a.e.x + nx, a.e.y + ny));
    b.sides.push_back(LineSeg(a.sx - nx, a.sy - ny, a.e.x - nx, a.e.y - ny));
    b.sides.push_back(LineSeg(a.sx - nx, a.sy - ny, a.sx + nx, a.sy + ny));
    b.sides.push_back(LineSeg(a.e.x - nx, a.e.y - ny, a.e.x + nx, a.e.y + ny));
    return b;
  }
  const double r = a.e.radius;
  for (double rr : {r + w, r - w}) {
    // With w at or above the radius there is no inner arc: radius 2 and w 3 leave only the arc of
    // radius 5, and the end caps then start at the centre.
    if (rr <= T().tolThird) continue;
    BCntElement e = a.e;
    e.radius = rr;
    double sx, sy, ex, ey;
    OnRadius(a.e, a.sx, a.sy, rr, &sx, &sy);
    OnRadius(a.e, a.e.x, a.e.y, rr, &ex, &ey);
    b.sides.push_back(ArcSeg(sx, sy, ex, ey, &e));
  }
  double inner = std::fmax(r - w, 0.0);
  for (int k = 0; k < 2; ++k) {
    double px = k ? a.e.x : a.sx, py = k ? a.e.y : a.sy, x0, y0, x1, y1;
    OnRadius(a.e, px, py, inner, &x0, &y0);
    OnRadius(a.e, px, py, r + w, &x1, &y1);
    b.sides.push_back(LineSeg(x0, y0, x1, y1));
  }
  return b;
}

bool Inside(const Band& b, double x, double y) {
  const Seg& a = b.a;
  if (!a.e.arcDir) {
    double l = Length(a);
    double u = PosOf(a, x, y);
    double h = ((y - a.sy) * (a.e.x - a.sx) - (x - a.sx) * (a.e.y - a.sy)) / l;
    return u >= 0 && u <= l && std::fabs(h) < b.w;
  }
  double d = Dist(a.e.cx, a.e.cy, x, y);
  // The centre has no direction to project along, so it counts as outside even when w exceeds the
  // radius.
  if (std::fabs(d - a.e.radius) >= b.w || d < T().tolNinth) return false;
  double px, py;
  OnRadius(a.e, x, y, a.e.radius, &px, &py);
  // The end points are accepted by distance as well, so rounding in the arc test cannot lose them.
  return PointWithinArcBetween(a.sx, a.sy, a.e.x, a.e.y, &a.e, px, py) != 0 ||
         Dist(px, py, a.sx, a.sy) < T().tolNinth || Dist(px, py, a.e.x, a.e.y) < T().tolNinth;
}

double BandPos(const Band& b, double x, double y) {
  const Seg& a = b.a;
  if (!a.e.arcDir) return std::clamp(PosOf(a, x, y), 0.0, Length(a));
  double px, py;
  OnRadius(a.e, x, y, a.e.radius, &px, &py);
  return PosOf(a, px, py);
}

// Fills pts with x, y pairs and returns how many are valid, 0 to 2; a negative result counts as no
// crossing. In mixed pairs the line is passed first, whatever the order of p and q.
int Cross(const Seg& p, const Seg& q, double pts[4]) {
  int c;
  if (!p.e.arcDir && !q.e.arcDir)
    c = CrossLines(p.sx, p.sy, p.e.x, p.e.y, q.sx, q.sy, q.e.x, q.e.y, &pts[0], &pts[1], &pts[2],
                   &pts[3]);
  else if (!p.e.arcDir)
    c = CrossLineArc(p.sx, p.sy, p.e.x, p.e.y, q.sx, q.sy, &q.e, &pts[0], &pts[1], &pts[2],
                     &pts[3]);
  else if (!q.e.arcDir)
    c = CrossLineArc(q.sx, q.sy, q.e.x, q.e.y, p.sx, p.sy, &p.e, &pts[0], &pts[1], &pts[2],
                     &pts[3]);
  else
    c = CrossArcArc(p.sx, p.sy, &p.e, q.sx, q.sy, &q.e, &pts[0], &pts[1], &pts[2], &pts[3]);
  return c <= 0 ? 0 : c == 1 ? 1 : 2;
}

// Cuts t where it crosses the band's outline; between neighbouring cuts t is wholly inside or
// outside, so the midpoint decides. With a from (0, 0) to (10, 0), w 1 and t from (2, -3) to (2,
// 5), the cuts are 0, 2, 4 and 8; only the midpoint at 3 is inside, giving rangeB 2 to 4 and
// rangeA 2 to 2.
int Overlap(const Seg& a, const Seg& t, double w, double rangeA[2], double rangeB[2]) {
  const double tn = T().tolNinth;
  w = std::fmax(std::fabs(w), T().tolAccuracy);
  if (Length(a) < tn || (a.e.arcDir && a.e.radius < tn)) return 0;
  const double lt = Length(t);
  Band band = MakeBand(a, w);
  // Both ends are always cuts, so an element that never meets the outline is still tested as one
  // piece.
  std::vector<double> cuts{0.0, lt};
  for (const Seg& side : band.sides) {
    double pts[4];
    int n = Cross(t, side, pts);
    for (int i = 0; i < n; ++i) cuts.push_back(std::clamp(PosOf(t, pts[2 * i], pts[2 * i + 1]), 0.0, lt));
  }
  std::sort(cuts.begin(), cuts.end());
  double s0 = -1, s1 = -1;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    // Skips the empty pieces left by duplicate cuts, as where t passes through a corner of the
    // outline.
    if (cuts[i + 1] - cuts[i] < tn) continue;
    double mx, my;
    PointAt(t, (cuts[i] + cuts[i + 1]) / 2, &mx, &my);
    if (!Inside(band, mx, my)) continue;
    // The start is set once and the end moves on, so the range runs from the first inside piece to
    // the last and includes any gap between them.
    if (s0 < 0) s0 = cuts[i];
    s1 = cuts[i + 1];
  }
  if (s0 < 0) return 0;
  double x0, y0, x1, y1;
  PointAt(t, s0, &x0, &y0);
  PointAt(t, s1, &x1, &y1);
  double u0 = BandPos(band, x0, y0), u1 = BandPos(band, x1, y1);
  // t may run against a, so the positions along a need sorting; those along t are already in
  // order.
  rangeA[0] = std::fmin(u0, u1);
  rangeA[1] = std::fmax(u0, u1);
  rangeB[0] = s0;
  rangeB[1] = s1;
  return 1;
}

}  // namespace

// The first element carries the band and the second is tested, so exchanging them can change the
// answer.
int BandOverlapLineLine(double a1x, double a1y, double a2x, double a2y, double b1x, double b1y,
                        double b2x, double b2y, double w, double rangeA[2], double rangeB[2]) {
  return Overlap(LineSeg(a1x, a1y, a2x, a2y), LineSeg(b1x, b1y, b2x, b2y), w, rangeA, rangeB);
}

int BandOverlapLineArc(double a1x, double a1y, double a2x, double a2y, double sx, double sy,
                       double ex, double ey, const BCntElement* arc, double w, double rangeA[2],
                       double rangeB[2]) {
  return Overlap(LineSeg(a1x, a1y, a2x, a2y), ArcSeg(sx, sy, ex, ey, arc), w, rangeA, rangeB);
}

int BandOverlapArcLine(double sx, double sy, double ex, double ey, const BCntElement* arc,
                       double a1x, double a1y, double a2x, double a2y, double w,
                       double rangeA[2], double rangeB[2]) {
  return Overlap(ArcSeg(sx, sy, ex, ey, arc), LineSeg(a1x, a1y, a2x, a2y), w, rangeA, rangeB);
}

int BandOverlapArcArc(double s1x, double s1y, double e1x, double e1y, const BCntElement* arc1,
                      double s2x, double s2y, double e2x, double e2y, const BCntElement* arc2,
                      double w, double rangeA[2], double rangeB[2]) {
  return Overlap(ArcSeg(s1x, s1y, e1x, e1y, arc1), ArcSeg(s2x, s2y, e2x, e2y, arc2), w, rangeA,
                 rangeB);
}

namespace {

// Moves a point along a segment's line or circle by `ext` beyond its end
// (forward) or before its start (backward).
void Extend(const Seg& s, bool forward, double ext, double* x, double* y) {
  const double px = forward ? s.e.x : s.sx, py = forward ? s.e.y : s.sy;
  if (!s.e.arcDir) {
    double l = Length(s), dx = (s.e.x - s.sx) / l, dy = (s.e.y - s.sy) / l;
    double k = forward ? ext : -ext;
    *x = px + dx * k;
    *y = py + dy * k;
    return;
  }
  double r = s.e.radius;
  // Keeps the move along the circle under one full turn, about 355 degrees at most, so a long
  // extension of a small arc cannot pass its own starting point.
  double sweep = std::fmin(ext / r, 1.972 * kPi);
  double ang = std::atan2(py - s.e.cy, px - s.e.cx) + (forward ? 1 : -1) * s.e.arcDir * sweep;
  *x = s.e.cx + r * std::cos(ang);
  *y = s.e.cy + r * std::sin(ang);
}

// One pass; true when an element was cut out.
bool CutOne(BCntElement* first, double limit) {
  const double ta = T().tolAccuracy;
  for (BCntElement* e = first->next; e; e = e->next) {
    BCntElement* p = e->prev;
    BCntElement* n = e->next;
    // The first and last elements stay, since a cut needs a neighbour on both sides, and p's own
    // start is the point before it.
    if (!p->prev || !n) continue;
    // Relies on current cumLength values, which is why the chain is measured before the first pass
    // and after each cut.
    if (e->cumLength - p->cumLength > limit) continue;
    Seg before = p->arcDir ? ArcSeg(p->prev->x, p->prev->y, p->x, p->y, p)
                           : LineSeg(p->prev->x, p->prev->y, p->x, p->y);
    Seg after = n->arcDir ? ArcSeg(e->x, e->y, n->x, n->y, n) : LineSeg(e->x, e->y, n->x, n->y);
    if (Length(before) < ta || Length(after) < ta) continue;
    Seg b2 = before, a2 = after;
    // Only the ends facing the short element move; with limit 0.1 each neighbour grows by 1.
    Extend(before, true, 10 * limit, &b2.e.x, &b2.e.y);
    Extend(after, false, 10 * limit, &a2.sx, &a2.sy);
    double pts[4];
    int k = Cross(b2, a2, pts);
    if (!k) continue;
    // The crossing nearest the short element.
    double mx = (p->x + e->x) / 2, my = (p->y + e->y) / 2;
    int pick = 0;
    if (k == 2 && Dist(pts[2], pts[3], mx, my) < Dist(pts[0], pts[1], mx, my)) pick = 1;
    double cx = pts[2 * pick], cy = pts[2 * pick + 1];
    // The neighbours are crossed over their whole length, so a crossing may lie far back along
    // one; this bound rejects it.
    if (Dist(cx, cy, p->x, p->y) > 11 * limit + ta) continue;
    // Moving p's point also moves the start of n, because an element begins at its predecessor's
    // point.
    p->x = cx;
    p->y = cy;
    p->next = n;
    n->prev = p;
    // The element is detached first so that freeing it cannot follow its links into the chain.
    e->next = e->prev = nullptr;
    FreeBCntElements(&e);
    MeasureElements(first);
    return true;
  }
  return false;
}

}  // namespace

void CutShortElements(BCntElement* first, double limit) {
  if (!first || !first->next || !first->next->next) return;
  EngineToleranceScope keep;
  if (limit * 0.9 < T().tolFar) {
    // So small a limit, zero and negative ones included, only normalizes the chain at tolerances
    // taken from the limit and cuts nothing.
    if (limit < 1.1920928955078125e-06) {
      SetEngineTolerances(std::fabs(limit * 1.1), std::fabs(limit * 5.5));
      NormalizeElements(first);
      return;
    }
    SetEngineTolerances(std::fabs(limit * 0.1), std::fabs(limit * 0.5));
  }
  MeasureElements(first);
  // Each successful pass removes one element, so the initial count bounds the passes; each starts
  // again from the front because a cut changes neighbouring lengths.
  for (int guard = CountElements(first); guard > 0 && CutOne(first, limit); --guard) {
  }
}
