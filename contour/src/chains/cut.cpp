#include "cut.h"

#include <cmath>

#include "chain_ahead.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/point_relations.h"
#include "contour/primitives.h"
#include "geom_util.h"
#include "line_point.h"
#include "chain_edit_internal.h"
#include "point_relations_internal.h"
#include "records_internal.h"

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

// What a cut keeps of a chain: its first element (the point at the lower
// position), the chain's elements strictly inside and its last element (the
// point at the upper position), each as the piece holds it before it is
// normalized. The elements inside and the last one are found as the piece
// is copied: from `from` on, an element longer than `above` lies inside up
// to `upTo`; the first one beyond stands for the last element, if any.
struct CutPlan {
  const BCntElement* chain;
  CutEnd first;
  const BCntElement* from;  // first element that may lie inside
  double above;
  double upTo;
  double hi;                // the upper position
  const ArcPointsKnown* known;  // points the caller placed already, or null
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

// The start of a cut at `lo`: the point and the words it takes; `*found`
// the element whose segment holds it.
void FindCutStart(const BCntElement* chain, const BCntElement* hint, double lo,
                  const ArcPointsKnown* known, CutEnd* out, const BCntElement** found) {
  const double ta = T().tolAccuracy;
  double ax, ay;
  BCntElement* E;
  if (lo < ta) {
    // PointAtLengthFrom's answer near the start, where nearly every cut
    // starts: the start point, on the first segment.
    ax = chain->x;
    ay = chain->y;
    E = chain->next;
  } else if (IsOneLine(chain)) {
    // (A piece of one line, as most are, is read without the search.)
    E = chain->next;
    PointAtLengthOnLine(chain, lo, &ax, &ay);
  } else {
    PointAtLengthOf(chain, hint, lo, &ax, &ay, &E, known);
  }
  CutEnd& f = *out;
  // (Words set in full, as a start kept for later is copied whole.)
  f = CutEnd{E, ax, ay, false, 0, 0, 0, 0, nullptr, nullptr};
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
  *found = E;
}

// False when the piece is shorter than tolAccuracy (or the chain has no
// segment): the cut keeps nothing. `tail`, where given, is the chain's last
// element. `start`, where given, is taken or filled (see CutStart).
bool PlanCut(const BCntElement* chain, const BCntElement* hint, const BCntElement* tail,
             double s1, double s2, CutPlan* plan, CutStart* start = nullptr,
             const ArcPointsKnown* known = nullptr) {
  const double ta = T().tolAccuracy;
  if (!chain || !chain->next) return false;
  double lo = ExactMin(s1, s2), hi = ExactMax(s1, s2);
  if (lo < 0) lo = 0;
  // hi beyond the chain's length shows at the first element not below hi, or
  // the last one; either way it is cut back to the length. Up to the last
  // element's length some element is not below hi, which then stays: no
  // search needed, as for nearly every span of the offset clean-up, which
  // keeps its pieces whole.
  if (!(tail && !tail->next && hi <= tail->cumLength)) {
    const BCntElement* reach =
        FirstNotBefore(chain, hint, [hi](const BCntElement* e) { return hi > e->cumLength; });
    if (hi > reach->cumLength) hi = reach->cumLength;
  }
  if (hi - lo < ta) return false;
  plan->chain = chain;
  plan->known = known;

  CutEnd& f = plan->first;
  const BCntElement* E;
  if (start && start->chain == chain && start->at == lo) {
    // The same chain and position give the same point (the hint only
    // shortens the search).
    f = start->end;
    E = start->found;
  } else {
    FindCutStart(chain, hint, lo, known, &f, &E);
    // (Near the chain's start the point costs nothing to find.)
    if (start && lo >= ta) *start = CutStart{chain, lo, E, f};
  }

  const double from = lo + ta;
  plan->above = from;
  plan->from =
      FirstNotBefore(chain, E, [from](const BCntElement* e) { return e->cumLength <= from; });
  plan->upTo = hi - ta;
  plan->hi = hi;
  return true;
}

// The last element of the planned piece, standing for the chain's element
// `e`, the first one beyond the inside.
CutEnd LastEnd(const CutPlan& plan, const BCntElement* e) {
  CutEnd l;
  l.base = e;
  if (!e->next && plan.hi > e->cumLength - T().tolAccuracy) {
    // PointAtLengthFrom's answer within the accuracy of the chain's end,
    // where nearly every cut ends: the end point.
    l.x = e->x;
    l.y = e->y;
  } else if (IsOneLine(plan.chain)) {
    PointAtLengthOnLine(plan.chain, plan.hi, &l.x, &l.y);
  } else {
    PointAtLengthOf(plan.chain, e, plan.hi, &l.x, &l.y, nullptr, plan.known);
  }
  l.interpolated = Differs(l.x, l.y, e->x, e->y) && e->prev;
  if (l.interpolated) {
    const BCntElement* P = e->prev;
    double seg = e->cumLength - P->cumLength;
    double t = seg != 0 ? (plan.hi - P->cumLength) / seg : 0.0;
    l.param = Lerp(P->param, e->param, t);
    l.paramIn = Lerp(P->paramIn, e->paramIn, t);
    l.paramOut = Lerp(P->paramOut, e->paramOut, t);
    l.z = Lerp(P->z, e->z, t);
    l.linkIn = P->linkOut;
    l.linkOut = e->linkIn;
  }
  return l;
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
// element is written into `firstRecord` where one is given, and the second
// into `secondRecord` where one is given too (for a chain of one element,
// whose piece has no third).
int CopyPlanned(const CutPlan& plan, BCntElement* firstRecord, BCntElement* secondRecord,
                BCntElement** out) {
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
  for (const BCntElement* e = plan.from; e; e = e->next) {
    TouchChainAhead(e);
    if (e->cumLength <= plan.above) continue;
    const bool inside = e->cumLength <= plan.upTo;
    if (secondRecord && cur == firstRecord) {
      *secondRecord = *e;
      secondRecord->prev = cur;
      secondRecord->next = nullptr;
      cur->next = secondRecord;
      cur = secondRecord;
    } else if (AppendElementCopy(&cur, e)) {
      FreePiece(head, firstRecord);
      return 1;
    }
    if (inside) {
      cur->cumLength = 0;
      continue;
    }
    Apply(LastEnd(plan, e), false, cur);
    break;
  }
  *out = head;
  return 0;
}

// CutElementsPieceFrom's work; `normalize` normalizes the piece (or leaves
// its lengths, see CutElementsPieceLeavingLengths), or is null for a piece
// that stands as it is cut (into a `firstRecord`). With `firstRecord` the
// piece is never reversed (s1 <= s2 is the caller's).
int CutPiece(const BCntElement* chain, const BCntElement* hint, double s1, double s2,
             int (*normalize)(BCntElement*), BCntElement** out,
             BCntElement* firstRecord = nullptr, const BCntElement* tail = nullptr,
             BCntElement* secondRecord = nullptr, CutStart* start = nullptr,
             bool* normalized = nullptr, const ArcPointsKnown* known = nullptr) {
  *out = nullptr;
  CutPlan plan;
  BCntElement* head = nullptr;
  if (!PlanCut(chain, hint, tail, s1, s2, &plan, start, known)) return 0;
  if (CopyPlanned(plan, firstRecord, secondRecord, &head)) return 1;
  if (normalize) {
    const bool done = normalize(head) == 0;
    if (normalized) *normalized = done;
  }
  if (s2 < s1 && !firstRecord) {
    ReverseElements(&head);
    if (normalize) normalize(head);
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

int CutElementsPieceLeavingLengthsKnowing(const BCntElement* chain, const BCntElement* hint,
                                          double s1, double s2, const ArcPointsKnown& known,
                                          BCntElement** out) {
  return CutPiece(chain, hint, s1, s2, NormalizeElementsLeavingLengths, out, nullptr, nullptr,
                  nullptr, nullptr, nullptr, &known);
}

int CutElementsPieceLeavingLengthsStanding(const BCntElement* chain, const BCntElement* hint,
                                           double s1, double s2, const ArcPointsKnown& known,
                                           BCntElement** out, BCntElement** standing) {
  *standing = nullptr;
  if (s2 < s1) return CutElementsPieceLeavingLengthsKnowing(chain, hint, s1, s2, known, out);
  // Forwards the piece is normalized once, here, which tells whether it
  // stands as normalizing leaves it.
  if (CutPiece(chain, hint, s1, s2, nullptr, out, nullptr, nullptr, nullptr, nullptr, nullptr,
               &known))
    return 1;
  BCntElement* last;
  bool stands;
  if (*out && NormalizeElementsLeavingLengthsStanding(*out, &last, &stands) == 0 && stands)
    *standing = last;
  return 0;
}

int CutElementsPieceLeavingLengthsInto(const BCntElement* chain, const BCntElement* tail,
                                       double s1, double s2, BCntElement* firstRecord,
                                       BCntElement** out, bool standing, CutStart* start) {
  if (s2 < s1) {
    *out = nullptr;
    return 2;
  }
  // The whole of a chain that stands, copied, stands too, and normalizing
  // leaves it as it is: its points and arcs are the chain's, and so are its
  // ends' codes unless the ends meet (the first element may take the words
  // of the second).
  // (A span that starts inside the chain, as most do where pieces cross,
  // is told at once.)
  const bool standsAsCut =
      standing && s1 <= 0 && CutGivesWholeChain(chain, tail, s1, s2, true) &&
      !DistBelow(chain->x, chain->y, tail->x, tail->y, T().tolAccuracy);
  return CutPiece(chain, nullptr, s1, s2, standsAsCut ? nullptr : NormalizeElementsLeavingLengths,
                  out, firstRecord, tail, nullptr, start);
}

int CutElementsPieceInto(const BCntElement* chain, const BCntElement* tail, double s1, double s2,
                         BCntElement* firstRecord, BCntElement** out, BCntElement* secondRecord,
                         CutStart* start, bool* measured) {
  if (measured) *measured = false;
  if (s2 < s1) {
    *out = nullptr;
    return 2;
  }
  // Normalizing a piece of two elements frees neither (it keeps both or
  // fails, leaving both), so the second may be a record of the caller's too.
  const bool oneElement = tail && chain && chain->next == tail && !tail->next;
  return CutPiece(chain, nullptr, s1, s2, NormalizeElements, out, firstRecord, tail,
                  oneElement ? secondRecord : nullptr, start, measured);
}

int CutBCntPiece(const BCnt* head, double s1, double s2, BCntElement** out) {
  *out = nullptr;
  return head ? CutElementsPiece(head->first, s1, s2, out) : 0;
}

int CutBCntBetween(const BCnt* contour, double from, double to, BCntElement** out) {
  return CutBCntPiece(contour, from, to, out);
}

bool CutGivesWholeChain(const BCntElement* chain, const BCntElement* last, double s1, double s2,
                        bool standing) {
  const double ta = T().tolAccuracy;
  if (!chain || !chain->next || !last || last->next) return false;
  // PlanCut's positions: lo 0, hi the length, the start point taken as it
  // is, and the end point too (PointAtLengthFrom at the last length).
  const double L = last->cumLength;
  if (!(s1 <= 0 && s2 >= L && L - 0.0 >= ta)) return false;
  // The first element, which the cut leaves a point without an arc.
  if (chain->arcDir != 0 || chain->cx != 0 || chain->cy != 0 || chain->radius != 0)
    return false;
  // CopyPlanned's walk: it starts at the first element beyond the accuracy
  // and ends at the first one within it of the end, which must be the last.
  if (!(chain->next->cumLength > 0.0 + ta) || !(last->prev->cumLength <= L - ta)) return false;
  // Normalizing the copy then changes nothing but the lengths, which come
  // out as the chain holds them.
  return standing || NormalizedAsItStands(chain);
}

int CutClosedPiece(const BCntElement* chain, double s1, double s2, BCntElement** out) {
  const double ta = T().tolAccuracy;
  *out = nullptr;
  if (!chain || !chain->next) return 0;
  const BCntElement* last = chain;
  while (last->next) last = last->next;
  if (Dist(chain->x, chain->y, last->x, last->y) > ta) return 0;
  double L = last->cumLength;
  double lo = ExactMax(ExactMin(s1, s2), 0.0), hi = ExactMin(ExactMax(s1, s2), L);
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
  double lo = ExactMax(ExactMin(s1, s2), 0.0), hi = ExactMax(s1, s2);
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
    *xmin = ExactMin(*xmin, x);
    *xmax = ExactMax(*xmax, x);
    *ymin = ExactMin(*ymin, y);
    *ymax = ExactMax(*ymax, y);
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
