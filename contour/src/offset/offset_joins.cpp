// Element offsets and corner joins of the level-by-level offset: every
// source element is offset to the right of its direction of travel, then
// consecutive offset elements are joined: overlapping ones are trimmed to
// their crossing, gaps at convex corners get a round arc about the source
// vertex, a sharp corner or a chamfer, chosen by the corner angle limits.
#include <cmath>
#include <vector>

#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "crossings.h"
#include "contour/element_distance.h"
#include "contour/offset.h"
#include "contour/primitives.h"
#include "contour/progress.h"
#include "contour/tolerances.h"
#include "offset_levels.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Offset status of a raw element.
enum : int {
  kRawNormal = 0,
  kRawCollapsed = -1,  // offset radius below the accuracy
  kRawInverted = -2,   // offset radius negative
  kRawJoinArc = 2,
  kRawCap = 3,         // end cap of an open contour
};

struct RawElement {
  double sx, sy, ex, ey;  // start and end point
  double st, et;          // tangent directions at start and end
  double cx, cy, r;       // arcs: centre and radius
  int arcDir;
  int status;
  int id;                 // source element id
  int prevId;             // id of the source element before it
  double vx, vy;          // source vertex at the element's end
  int code;               // side code of the source element
};

double Dist(double ax, double ay, double bx, double by) { return std::hypot(bx - ax, by - ay); }

BCntElement ArcOf(const RawElement& e) {
  BCntElement a{};
  a.x = e.ex;
  a.y = e.ey;
  a.cx = e.cx;
  a.cy = e.cy;
  a.radius = e.r;
  a.arcDir = e.arcDir;
  a.kind = 2;
  return a;
}

// Crossings of two raw elements: the count code of the crossing routines.
int CrossRaw(const RawElement& q, const RawElement& b, double* x1, double* y1, double* x2,
             double* y2) {
  if (!q.arcDir && !b.arcDir)
    return CrossLines(q.sx, q.sy, q.ex, q.ey, b.sx, b.sy, b.ex, b.ey, x1, y1, x2, y2);
  if (!q.arcDir) {
    BCntElement arc = ArcOf(b);
    return CrossLineArc(q.sx, q.sy, q.ex, q.ey, b.sx, b.sy, &arc, x1, y1, x2, y2);
  }
  if (!b.arcDir) {
    BCntElement arc = ArcOf(q);
    return CrossLineArc(b.sx, b.sy, b.ex, b.ey, q.sx, q.sy, &arc, x1, y1, x2, y2);
  }
  BCntElement a1 = ArcOf(q), a2 = ArcOf(b);
  return CrossArcArc(q.sx, q.sy, &a1, b.sx, b.sy, &a2, x1, y1, x2, y2);
}

double FoldTurn(double turn) {
  while (turn > 0) turn -= 2 * kPi;
  while (turn < 0) turn += 2 * kPi;
  return turn;
}

RawElement LineBetween(const RawElement& q, double ax, double ay, double bx, double by, double st,
                       double et) {
  RawElement l{};
  l.sx = ax;
  l.sy = ay;
  l.ex = bx;
  l.ey = by;
  l.st = st;
  l.et = et;
  l.id = q.id;
  l.vx = q.vx;
  l.vy = q.vy;
  l.code = q.code;
  return l;
}

// Offsets element e (from P to its own point Q) by D.
RawElement OffsetElement(const BCntElement* e, double D, double accuracy) {
  const BCntElement* p = e->prev;
  RawElement o{};
  o.id = e->id;
  o.prevId = p->id;
  o.vx = e->x;
  o.vy = e->y;
  o.code = e->codeIn;
  if (!e->arcDir) {
    double a = std::atan2(e->y - p->y, e->x - p->x);
    double vx = D * std::sin(a), vy = -D * std::cos(a);
    o.sx = p->x + vx;
    o.sy = p->y + vy;
    o.ex = e->x + vx;
    o.ey = e->y + vy;
    o.st = o.et = a;
    return o;
  }
  double r = e->radius, rr = e->arcDir * D + r;
  double f = rr / r;
  o.sx = e->cx + (p->x - e->cx) * f;
  o.sy = e->cy + (p->y - e->cy) * f;
  o.ex = e->cx + (e->x - e->cx) * f;
  o.ey = e->cy + (e->y - e->cy) * f;
  double tx, ty;
  ArcTangentAt(p->x, p->y, e, &tx, &ty);
  o.st = std::atan2(ty, tx);
  ArcTangentAt(e->x, e->y, e, &tx, &ty);
  o.et = std::atan2(ty, tx);
  o.cx = e->cx;
  o.cy = e->cy;
  o.arcDir = e->arcDir;
  if (rr < 0) {
    rr = -rr;
    o.status = kRawInverted;
  }
  if (rr < accuracy) {
    o.status = kRawCollapsed;
    o.arcDir = 0;
    rr = 0;
  }
  o.r = rr;
  return o;
}

// Foot of point (px, py) on raw element e and its distance.
void ProjectOnRaw(const RawElement& e, double px, double py, double* x, double* y, double* d) {
  if (!e.arcDir) {
    ProjectPointOnLine(px, py, e.sx, e.sy, e.ex, e.ey, x, y, d);
    return;
  }
  BCntElement arc = ArcOf(e);
  ProjectPointOnArc(px, py, e.sx, e.sy, &arc, x, y, d);
}

// Where elements between q and b were dropped and the two do not cross:
// each end is brought onto the other element where it lies on it, else the
// nearer foot is joined by a short line.
void ProjectJoin(RawElement& q, RawElement& b, std::vector<RawElement>& inserted) {
  double tolAcc, tolFar;
  GetEngineTolerances(&tolAcc, &tolFar);
  double p1x, p1y, d1, p2x, p2y, d2;
  ProjectOnRaw(b, q.ex, q.ey, &p1x, &p1y, &d1);
  ProjectOnRaw(q, b.sx, b.sy, &p2x, &p2y, &d2);
  if (d1 < tolAcc) {
    const bool atEnd = Dist(p1x, p1y, b.ex, b.ey) < tolAcc;
    q.ex = b.sx = atEnd ? b.ex : p1x;
    q.ey = b.sy = atEnd ? b.ey : p1y;
    return;
  }
  if (d2 < tolAcc) {
    const bool atStart = Dist(p2x, p2y, q.sx, q.sy) < tolAcc;
    q.ex = b.sx = atStart ? q.sx : p2x;
    q.ey = b.sy = atStart ? q.sy : p2y;
    return;
  }
  const bool inside1 = Dist(p1x, p1y, b.sx, b.sy) > tolAcc && Dist(p1x, p1y, b.ex, b.ey) > tolAcc;
  const bool inside2 = Dist(p2x, p2y, q.sx, q.sy) > tolAcc && Dist(p2x, p2y, q.ex, q.ey) > tolAcc;
  if ((inside2 && (d2 <= d1 || !inside1)) || d1 >= d2) {
    q.ex = p2x;
    q.ey = p2y;
    RawElement l = LineBetween(b, p2x, p2y, b.sx, b.sy, q.et, b.st);
    l.id = b.prevId;
    inserted.push_back(l);
    return;
  }
  b.sx = p1x;
  b.sy = p1y;
  inserted.push_back(LineBetween(q, q.ex, q.ey, p1x, p1y, q.et, b.st));
}

// Joins q to b where the two overlap (or where elements between them were
// dropped: `afterDrop`): both are cut back to their crossing nearest to q's
// end; without a crossing the gap is bridged (or projected after a drop).
void TrimJoin(bool afterDrop, RawElement& q, RawElement& b,
              std::vector<RawElement>& inserted) {
  double tolAcc, tolFar;
  GetEngineTolerances(&tolAcc, &tolFar);
  if (Dist(q.ex, q.ey, b.sx, b.sy) < tolAcc || Dist(b.sx, b.sy, b.ex, b.ey) < tolAcc ||
      Dist(q.sx, q.sy, q.ex, q.ey) < tolAcc)
    return;
  double x1, y1, x2, y2;
  int n = CrossRaw(q, b, &x1, &y1, &x2, &y2);
  if (n >= 3) {
    q.ex = b.sx;
    q.ey = b.sy;
    q.et = b.st;
    return;
  }
  if (n == 2 && Dist(x2, y2, q.ex, q.ey) < Dist(x1, y1, q.ex, q.ey)) {
    x1 = x2;
    y1 = y2;
  }
  if (n >= 1) {
    q.ex = b.sx = x1;
    q.ey = b.sy = y1;
    return;
  }
  if (afterDrop) {
    ProjectJoin(q, b, inserted);
    return;
  }
  // A straight bridge: an arc of the distance across the gap can run round
  // the far side of a thin spike and leave a loop outside the source that
  // keeps the distance, while the line stays near the corner and is cut
  // away with the overlap.
  const double a = std::atan2(b.sy - q.ey, b.sx - q.ex);
  inserted.push_back(LineBetween(q, q.ex, q.ey, b.sx, b.sy, a, a));
}

// Joins the convex corner from q to b whose inside angle beta is at least
// the lower limit: sharp above the upper limit (or without a chamfer range),
// else a chamfer at right angles to the bisector, just beyond D.
void SharpJoin(const OffsetIRun& run, double beta, const RawElement& q, const RawElement& b,
               std::vector<RawElement>& inserted) {
  const double D = run.distance;
  const double big = 10000;
  const double qx = q.ex + big * std::cos(q.et), qy = q.ey + big * std::sin(q.et);
  const double bx = b.sx - big * std::cos(b.st), by = b.sy - big * std::sin(b.st);
  double x, y, x2, y2;
  const double amin = run.params.cornerAngleMin, amax = run.params.cornerAngleMax;
  if ((amin > amax || beta > amax) &&
      CrossLines(q.ex, q.ey, qx, qy, b.sx, b.sy, bx, by, &x, &y, &x2, &y2) == 1) {
    inserted.push_back(LineBetween(q, q.ex, q.ey, x, y, q.et, q.et));
    inserted.push_back(LineBetween(q, x, y, b.sx, b.sy, b.st, b.st));
    return;
  }
  const double c = q.et - beta * 0.5;
  const double t = std::fmin(D * 1.001, D + 0.01);
  const double kx = q.vx + t * std::cos(c), ky = q.vy + t * std::sin(c);
  const double dx = kx - q.vx, dy = ky - q.vy;
  const double l1x = kx - 10 * dy, l1y = ky + 10 * dx, l2x = kx + 10 * dy, l2y = ky - 10 * dx;
  double X1x, X1y, X2x, X2y;
  if (CrossLines(q.ex, q.ey, qx, qy, l1x, l1y, l2x, l2y, &X1x, &X1y, &x2, &y2) == 1 &&
      CrossLines(b.sx, b.sy, bx, by, l1x, l1y, l2x, l2y, &X2x, &X2y, &x2, &y2) == 1) {
    inserted.push_back(LineBetween(q, q.ex, q.ey, X1x, X1y, q.et, q.et));
    inserted.push_back(LineBetween(q, X1x, X1y, X2x, X2y, c + kPi / 2, c + kPi / 2));
    inserted.push_back(LineBetween(q, X2x, X2y, b.sx, b.sy, b.st, b.st));
    return;
  }
  inserted.push_back(LineBetween(q, q.ex, q.ey, b.sx, b.sy, b.st, b.st));
}

// Joins q to its successor b; `afterDrop` when elements between them were
// dropped (they are then trimmed to each other, never rounded).
void JoinPair(const OffsetIRun& run, RawElement& q, RawElement& b, bool afterDrop,
              std::vector<RawElement>& inserted, bool* sharp) {
  if (Dist(q.ex, q.ey, b.sx, b.sy) < run.accuracy) return;
  const double turn = FoldTurn(b.st - q.et);
  if (afterDrop || turn >= kPi + 1e-7) {
    TrimJoin(afterDrop, q, b, inserted);
    return;
  }
  const double beta = kPi - turn;
  if (beta < run.params.cornerAngleMin || q.status < 0 || b.status < 0) {
    RawElement arc = LineBetween(q, q.ex, q.ey, b.sx, b.sy, q.et, b.st);
    arc.status = kRawJoinArc;
    arc.arcDir = 1;
    arc.cx = q.vx;
    arc.cy = q.vy;
    arc.r = run.distance;
    inserted.push_back(arc);
    return;
  }
  SharpJoin(run, beta, q, b, inserted);
  *sharp = true;
}

// The raw offsets of the contour's elements (collapsed arcs dropped, with
// the element after a drop marked in `dropBefore`).
void RawOffsets(const OffsetIRun& run, const BCnt* source, std::vector<RawElement>& raw,
                std::vector<char>& dropBefore) {
  bool dropped = false;
  for (const BCntElement* e = source->first ? source->first->next : nullptr; e; e = e->next) {
    RawElement o = OffsetElement(e, run.distance, run.accuracy);
    if (o.status == kRawCollapsed) {
      dropped = true;
      continue;
    }
    raw.push_back(o);
    dropBefore.push_back(dropped);
    dropped = false;
  }
  if (dropped && !dropBefore.empty()) dropBefore[0] = 1;  // wraps over the start when closed
}

// Cuts out the stretch around an inverted arc (an arc whose offset radius
// turned negative) between the nearest good elements e and g on either
// side: the two are trimmed to their crossing nearest to e's end and every
// element between them goes. Without a crossing nothing changes.
bool CutInvertedStretch(std::vector<RawElement>& els, size_t e, size_t g) {
  RawElement& a = els[e];
  RawElement& b = els[g];
  double x1, y1, x2, y2;
  const int n = CrossRaw(a, b, &x1, &y1, &x2, &y2);
  if (n == 0) return false;
  if (n >= 3) {
    a.ex = b.sx;
    a.ey = b.sy;
    a.et = b.st;
  } else {
    if (n == 2 && Dist(x2, y2, a.ex, a.ey) < Dist(x1, y1, a.ex, a.ey)) {
      x1 = x2;
      y1 = y2;
    }
    a.ex = b.sx = x1;
    a.ey = b.sy = y1;
  }
  if (e < g) {
    els.erase(els.begin() + static_cast<long>(e) + 1, els.begin() + static_cast<long>(g));
  } else {  // over the start of a closed contour: g becomes the first, e the last
    els.erase(els.begin() + static_cast<long>(e) + 1, els.end());
    els.erase(els.begin(), els.begin() + static_cast<long>(g));
  }
  return true;
}

// Each inverted arc of the joined chain is cut out between its nearest
// good neighbours (normal elements or caps); closed chains wrap around.
void CutInvertedStretches(std::vector<RawElement>& els, bool closed) {
  auto good = [&](size_t i) { return els[i].status == kRawNormal || els[i].status == kRawCap; };
  for (size_t guard = 0, d = 0; d < els.size() && guard < 3 * els.size() + 3; ++guard, ++d) {
    if (els[d].status != kRawInverted) continue;
    const size_t n = els.size();
    size_t e = n, g = n;
    for (size_t k = 1; k < n && e == n; ++k) {
      if (!closed && k > d) break;
      const size_t i = (d + n - k) % n;
      if (good(i)) e = i;
    }
    for (size_t k = 1; k < n && g == n; ++k) {
      if (!closed && d + k >= n) break;
      const size_t i = (d + k) % n;
      if (good(i)) g = i;
    }
    if (e == n || g == n || e == g) continue;
    if (CutInvertedStretch(els, e, g)) d = e < g ? e : 0;
  }
}

// Joins the raw elements in order (over the end when closed) into `joined`.
void JoinAll(const OffsetIRun& run, std::vector<RawElement>& raw,
             const std::vector<char>& dropBefore, bool closed, std::vector<RawElement>& joined,
             bool* sharp) {
  const size_t n = raw.size();
  std::vector<std::vector<RawElement>> after(n);
  joined.reserve(joined.size() + 3 * n);
  for (size_t i = 0; i < n; ++i) {
    if (i + 1 == n && !closed) break;
    size_t j = (i + 1) % n;
    JoinPair(run, raw[i], raw[j], dropBefore[j] != 0, after[i], sharp);
  }
  for (size_t i = 0; i < n; ++i) {
    joined.push_back(raw[i]);
    for (const RawElement& x : after[i]) joined.push_back(x);
  }
  CutInvertedStretches(joined, closed);
}

// Writes the joined elements as a chain under a new head appended to the
// level's result list after *tail.
int EmitContour(OffsetIRun& run, const BCnt* source, int id, const std::vector<RawElement>& els,
                bool closed, bool sharp, BCnt** tail) {
  if (els.empty()) return 3;
  BCntElement* first = nullptr;
  BCntElement* cur = nullptr;
  const int startId = source->first ? source->first->id : els.front().id;
  if (AddBCntElement(&cur, startId, 0, 0, els.front().sx, els.front().sy, 0, 0, 0, 0, 0, 0, 0,
                     0))
    return 1;
  first = cur;
  first->codeOut = els.front().code;
  for (const RawElement& e : els) {
    if (AddBCntElement(&cur, e.id, e.arcDir ? 2 : 1, e.arcDir, e.ex, e.ey, 0, e.cx, e.cy, e.r, 0,
                       0, 0, 0)) {
      FreeBCntElements(&first);
      return 1;
    }
    cur->codeIn = e.code;
    cur->pointFlag = e.status == kRawCap ? kOffsetCapFlag : 0;
  }
  if (closed) {  // the joins leave the end within the accuracy of the start
    cur->x = first->x;
    cur->y = first->y;
  }
  BCnt* head = nullptr;
  if (AddBCnt(&head, id, first, cur, 0)) {
    FreeBCntElements(&first);
    return 1;
  }
  head->owner = const_cast<BCnt*>(source);
  if (sharp) MergeElements(head->first);
  if (UpdateBCnt(head)) {
    FreeBCnt(head);
    return 3;
  }
  if (*tail)
    (*tail)->next = head;
  else
    run.result = head;
  *tail = head;
  return 0;
}

// A half circle of radius D about (px, py) from (sx, sy) around to the
// opposite point, turning left.
RawElement EndArc(double D, double px, double py, double sx, double sy, double tangent,
                  int code) {
  RawElement a{};
  a.sx = sx;
  a.sy = sy;
  a.ex = 2 * px - sx;
  a.ey = 2 * py - sy;
  a.st = tangent;
  a.et = tangent + kPi;
  a.cx = a.vx = px;
  a.cy = a.vy = py;
  a.r = D;
  a.arcDir = 1;
  a.status = kRawJoinArc;
  a.code = code;
  return a;
}

// Where an open contour's end comes back near its start, the two caps
// cross. When the crossing lies more than a quarter turn along the end cap,
// the end cap stops just short of it and the start cap starts there.
void CrossCaps(const OffsetIRun& run, RawElement& startCap, RawElement& endCap) {
  double x1, y1, x2, y2;
  const int n = CrossRaw(endCap, startCap, &x1, &y1, &x2, &y2);
  if (n != 1 && n != 2) return;
  const double x = n == 2 ? x2 : x1, y = n == 2 ? y2 : y1;
  BCntElement arc = ArcOf(endCap);
  const double h = ArcLengthBetween(endCap.sx, endCap.sy, x, y, &arc);
  const double D = run.distance;
  if (!(h > kPi * D * 0.5 && h > 3 * run.accuracy)) return;
  PointAlongArc(endCap.sx, endCap.sy, &arc, h - 2 * run.accuracy, &endCap.ex, &endCap.ey);
  endCap.et = std::atan2(endCap.ey - endCap.cy, endCap.ex - endCap.cx) + kPi / 2;
  startCap.sx = x;
  startCap.sy = y;
  startCap.st = std::atan2(y - startCap.cy, x - startCap.cx) + kPi / 2;
}

}  // namespace

int OffsetJoinedContour(OffsetIRun& run, BCnt* source, int bothSides, double share, int n,
                        int* counter, BCnt** tail) {
  const bool closed = source->closed != 0;
  std::vector<RawElement> raw;
  std::vector<char> dropBefore;
  RawOffsets(run, source, raw, dropBefore);
  const int elements = CountElements(source->first) - 1;
  *counter += bothSides ? 2 * elements : elements;
  run.progress += share;
  (void)n;
  if (ProgressStep(960, 5, 0, 0, run.progress)) return kOffsetCancelled;
  bool sharp = false;
  if (bothSides) {
    // The other side is the offset of the reversed contour.
    ReverseElements(&source->first);
    source->last = LastElement(source->first);
    UpdateBCnt(source);
    std::vector<RawElement> back;
    std::vector<char> backDrop;
    RawOffsets(run, source, back, backDrop);
    ReverseElements(&source->first);
    source->last = LastElement(source->first);
    UpdateBCnt(source);
    if (!closed && !raw.empty() && !back.empty()) {
      // One loop around the open contour, half circles at its ends.
      const BCntElement* q = source->last;
      const BCntElement* p = source->first;
      raw.push_back(EndArc(run.distance, q->x, q->y, raw.back().ex, raw.back().ey, raw.back().et,
                           raw.back().code));
      dropBefore.push_back(0);
      for (size_t i = 0; i < back.size(); ++i) {
        raw.push_back(back[i]);
        dropBefore.push_back(backDrop[i]);
      }
      raw.push_back(EndArc(run.distance, p->x, p->y, back.back().ex, back.back().ey,
                           back.back().et, back.back().code));
      dropBefore.push_back(0);
      std::vector<RawElement> joined;
      JoinAll(run, raw, dropBefore, true, joined, &sharp);
      return EmitContour(run, source, run.level, joined, true, sharp, tail);
    }
    if (back.size() >= 2) {
      std::vector<RawElement> joined;
      JoinAll(run, back, backDrop, closed, joined, &sharp);
      int st = EmitContour(run, source, -run.level, joined, closed, sharp, tail);
      if (st) return st;
    }
  }
  if (raw.empty() || (closed && raw.size() < 2)) return 3;
  if (!closed && run.params.mode != 0) {
    // Half circles about the open ends; the finish of the level removes them.
    const BCntElement* p = source->first;
    const BCntElement* q = source->last;
    RawElement cap = EndArc(run.distance, p->x, p->y, 2 * p->x - raw.front().sx,
                            2 * p->y - raw.front().sy, raw.front().st - kPi, raw.front().code);
    cap.status = kRawCap;
    raw.insert(raw.begin(), cap);
    dropBefore.insert(dropBefore.begin(), 0);
    cap = EndArc(run.distance, q->x, q->y, raw.back().ex, raw.back().ey, raw.back().et,
                 raw.back().code);
    cap.status = kRawCap;
    raw.push_back(cap);
    dropBefore.push_back(0);
    CrossCaps(run, raw.front(), raw.back());
  }
  std::vector<RawElement> joined;
  JoinAll(run, raw, dropBefore, closed, joined, &sharp);
  return EmitContour(run, source, bothSides ? -run.level : run.level, joined, closed, sharp,
                     tail);
}
