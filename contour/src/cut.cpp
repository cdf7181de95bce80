#include "contour/cut.h"

#include <cmath>

#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/point_relations.h"
#include "contour/primitives.h"
#include "geom_util.h"

using namespace cgeom;

namespace {

bool Differs(double ax, double ay, double bx, double by) {
  return std::fabs(ax - bx) > T().tolAccuracy || std::fabs(ay - by) > T().tolAccuracy;
}

double Lerp(double a, double b, double t) { return a + t * (b - a); }

}  // namespace

int CutElementsPiece(const BCntElement* chain, double s1, double s2, BCntElement** out) {
  return CutElementsPieceFrom(chain, nullptr, s1, s2, out);
}

namespace {

// An end of a cut piece: the values of the chain element `base` at the
// point (x, y), with the values interpolated on the segment when the point
// lies inside it.
struct CutEnd {
  const BCntElement* base;
  double x, y;
  bool interpolated;
  double z, param, paramIn, paramOut;
  void* linkIn;
  void* linkOut;
};

// What a cut keeps of a chain: its first element (the point at the lower
// position), the chain's elements strictly inside and its last element (the
// point at the upper position), each as the piece holds it before it is
// normalized.
struct CutPlan {
  CutEnd first;
  const BCntElement* from;     // first element that may lie inside
  double above;                // inside: from `from` on, longer than this
  const BCntElement* end;      // element the last one stands for; null: none
  CutEnd last;
};

// Makes `dst`, a copy of the end's base element, the cut end; `start` for
// the piece's first element, which holds only a point.
void Apply(const CutEnd& c, bool start, BCntElement* dst) {
  dst->x = c.x;
  dst->y = c.y;
  dst->cumLength = 0;
  if (start) {
    dst->arcDir = 0;
    dst->cx = dst->cy = dst->radius = 0;
  }
  if (c.interpolated) {
    dst->z = c.z;
    dst->param = c.param;
    dst->paramIn = c.paramIn;
    dst->paramOut = c.paramOut;
    dst->linkIn = c.linkIn;
    dst->linkOut = c.linkOut;
  }
}

// False when the piece is shorter than tolAccuracy (or the chain has no
// segment): the cut keeps nothing.
bool PlanCut(const BCntElement* chain, const BCntElement* hint, double s1, double s2,
             CutPlan* plan) {
  const double ta = T().tolAccuracy;
  if (!chain || !chain->next) return false;
  double lo = std::fmin(s1, s2), hi = std::fmax(s1, s2);
  if (lo < 0) lo = 0;
  // hi beyond the chain's length shows at the first element not below hi, or
  // the last one; either way it is cut back to the length.
  const BCntElement* reach =
      FirstNotBefore(chain, hint, [hi](const BCntElement* e) { return hi > e->cumLength; });
  if (hi > reach->cumLength) hi = reach->cumLength;
  if (hi - lo < ta) return false;

  double ax, ay;
  BCntElement* E;
  PointAtLengthFrom(chain, hint, lo, &ax, &ay, &E);
  CutEnd& f = plan->first;
  f.base = E;
  f.x = ax;
  f.y = ay;
  f.interpolated = false;
  if (E->prev && Differs(ax, ay, E->x, E->y)) {
    // Inside the segment the point takes the words of the segment's start.
    const BCntElement* P = E->prev;
    double seg = E->cumLength - P->cumLength;
    double t = seg != 0 ? (lo - P->cumLength) / seg : 0.0;
    f.base = P;
    f.interpolated = true;
    f.linkIn = P->linkOut;
    f.linkOut = E->linkIn;
    f.param = Lerp(P->param, E->param, t);
    f.z = Lerp(P->z, E->z, t);
    f.paramIn = f.paramOut = P->paramOut + t * (E->paramIn - P->paramOut);
  }

  const double from = lo + ta;
  plan->above = from;
  plan->from =
      FirstNotBefore(chain, E, [from](const BCntElement* e) { return e->cumLength <= from; });
  plan->end = nullptr;
  for (const BCntElement* e = plan->from; e; e = e->next) {
    if (e->cumLength <= from || e->cumLength <= hi - ta) continue;
    CutEnd& l = plan->last;
    l.base = e;
    PointAtLengthFrom(chain, e, hi, &l.x, &l.y, nullptr);
    l.interpolated = Differs(l.x, l.y, e->x, e->y) && e->prev;
    if (l.interpolated) {
      const BCntElement* P = e->prev;
      double seg = e->cumLength - P->cumLength;
      double t = seg != 0 ? (hi - P->cumLength) / seg : 0.0;
      l.param = Lerp(P->param, e->param, t);
      l.paramIn = Lerp(P->paramIn, e->paramIn, t);
      l.paramOut = Lerp(P->paramOut, e->paramOut, t);
      l.z = Lerp(P->z, e->z, t);
      l.linkIn = P->linkOut;
      l.linkOut = e->linkIn;
    }
    plan->end = e;
    break;
  }
  return true;
}

// Frees the elements of a piece whose first element, `firstRecord` or not,
// may be a record of the caller's.
void FreePiece(BCntElement* head, const BCntElement* firstRecord) {
  if (head && head == firstRecord) {
    BCntElement* rest = head->next;
    FreeBCntElements(&rest);
    return;
  }
  FreeBCntElements(&head);
}

// The planned piece in new elements; the chain is left as it is. The first
// element is written into `firstRecord` where one is given.
int CopyPlanned(const CutPlan& plan, BCntElement* firstRecord, BCntElement** out) {
  BCntElement* cur = nullptr;
  if (firstRecord) {
    *firstRecord = *plan.first.base;
    firstRecord->prev = firstRecord->next = nullptr;
    cur = firstRecord;
  } else if (AppendElementCopy(&cur, plan.first.base)) {
    return 1;
  }
  BCntElement* head = cur;
  Apply(plan.first, true, head);
  for (const BCntElement* e = plan.from; e != plan.end; e = e->next) {
    if (e->cumLength <= plan.above) continue;
    if (AppendElementCopy(&cur, e)) {
      FreePiece(head, firstRecord);
      return 1;
    }
    cur->cumLength = 0;
  }
  if (plan.end) {
    if (AppendElementCopy(&cur, plan.last.base)) {
      FreePiece(head, firstRecord);
      return 1;
    }
    Apply(plan.last, false, cur);
  }
  *out = head;
  return 0;
}

// CutElementsPieceFrom's work; `normalize` normalizes the piece (or leaves
// its lengths, see CutElementsPieceLeavingLengths). With `firstRecord` the
// piece is never reversed (s1 <= s2 is the caller's).
int CutPiece(const BCntElement* chain, const BCntElement* hint, double s1, double s2,
             int (*normalize)(BCntElement*), BCntElement** out,
             BCntElement* firstRecord = nullptr) {
  *out = nullptr;
  CutPlan plan;
  BCntElement* head = nullptr;
  if (!PlanCut(chain, hint, s1, s2, &plan)) return 0;
  if (CopyPlanned(plan, firstRecord, &head)) return 1;
  normalize(head);
  if (s2 < s1 && !firstRecord) {
    ReverseElements(&head);
    normalize(head);
  }
  *out = head;
  return 0;
}

}  // namespace

int CutElementsPieceFrom(const BCntElement* chain, const BCntElement* hint, double s1, double s2,
                         BCntElement** out) {
  return CutPiece(chain, hint, s1, s2, NormalizeElements, out);
}

int CutElementsPieceLeavingLengths(const BCntElement* chain, const BCntElement* hint, double s1,
                                   double s2, BCntElement** out) {
  return CutPiece(chain, hint, s1, s2, NormalizeElementsLeavingLengths, out);
}

int CutElementsPieceLeavingLengthsInto(const BCntElement* chain, double s1, double s2,
                                       BCntElement* firstRecord, BCntElement** out) {
  if (s2 < s1) {
    *out = nullptr;
    return 2;
  }
  return CutPiece(chain, nullptr, s1, s2, NormalizeElementsLeavingLengths, out, firstRecord);
}

int CutBCntPiece(const BCnt* head, double s1, double s2, BCntElement** out) {
  *out = nullptr;
  return head ? CutElementsPiece(head->first, s1, s2, out) : 0;
}

int CutClosedPiece(const BCntElement* chain, double s1, double s2, BCntElement** out) {
  const double ta = T().tolAccuracy;
  *out = nullptr;
  if (!chain || !chain->next) return 0;
  const BCntElement* last = chain;
  while (last->next) last = last->next;
  if (Dist(chain->x, chain->y, last->x, last->y) > ta) return 0;
  double L = last->cumLength;
  double lo = std::fmax(std::fmin(s1, s2), 0.0), hi = std::fmin(std::fmax(s1, s2), L);
  BCntElement* a = nullptr;
  BCntElement* b = nullptr;
  if (L - hi > ta && CutElementsPiece(chain, hi, L, &a)) return 1;
  if (lo > ta && CutElementsPiece(chain, 0.0, lo, &b)) {
    FreeBCntElements(&a);
    return 1;
  }
  BCntElement* joined = a ? a : b;
  if (a && b) {
    BCntElement* tail = LastElement(a);
    tail->next = b;
    b->prev = tail;
  }
  if (!joined) return 0;
  NormalizeElements(joined);
  if (s1 < s2) {
    ReverseElements(&joined);
    NormalizeElements(joined);
  }
  *out = joined;
  return 0;
}

int CutClosedBCntPiece(const BCnt* head, double s1, double s2, BCntElement** out) {
  *out = nullptr;
  return head ? CutClosedPiece(head->first, s1, s2, out) : 0;
}

void PieceExtents(const BCntElement* chain, double s1, double s2, double* xmin, double* ymin,
                  double* xmax, double* ymax) {
  const double ta = T().tolAccuracy;
  *xmin = *ymin = kFar;
  *xmax = *ymax = -kFar;
  if (!chain) return;
  double lo = std::fmax(std::fmin(s1, s2), 0.0), hi = std::fmax(s1, s2);
  const BCntElement* last = chain;
  while (last->next) last = last->next;
  if (hi < ta) {
    *xmin = *xmax = chain->x;
    *ymin = *ymax = chain->y;
    return;
  }
  if (last->cumLength < lo) {
    *xmin = *xmax = last->x;
    *ymin = *ymax = last->y;
    return;
  }
  double sx, sy;
  PointAtLength(chain, lo, &sx, &sy, nullptr);
  *xmin = *xmax = sx;
  *ymin = *ymax = sy;
  auto widen = [&](double x, double y) {
    *xmin = std::fmin(*xmin, x);
    *xmax = std::fmax(*xmax, x);
    *ymin = std::fmin(*ymin, y);
    *ymax = std::fmax(*ymax, y);
  };
  for (const BCntElement* e = chain; e; e = e->next) {
    if (e->cumLength < lo + ta) continue;
    bool end = e->cumLength > hi - ta;
    double ex = e->x, ey = e->y;
    if (end) PointAtLength(chain, hi, &ex, &ey, nullptr);
    widen(ex, ey);
    if (e->arcDir != 0) {
      const double r = e->radius;
      const double px[4] = {e->cx, e->cx, e->cx - r, e->cx + r};
      const double py[4] = {e->cy + r, e->cy - r, e->cy, e->cy};
      const ArcStretchTest stretch(sx, sy, ex, ey, e);
      for (int k = 0; k < 4; ++k)
        if (stretch.Within(px[k], py[k])) widen(px[k], py[k]);
    }
    sx = ex;
    sy = ey;
    if (end) break;
  }
}
