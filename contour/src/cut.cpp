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

// CutElementsPieceFrom's work; `normalize` normalizes the piece (or leaves
// its lengths, see CutElementsPieceLeavingLengths).
int CutPiece(const BCntElement* chain, const BCntElement* hint, double s1, double s2,
             int (*normalize)(BCntElement*), BCntElement** out) {
  const double ta = T().tolAccuracy;
  *out = nullptr;
  if (!chain || !chain->next) return 0;
  double lo = std::fmin(s1, s2), hi = std::fmax(s1, s2);
  if (lo < 0) lo = 0;
  // hi beyond the chain's length shows at the first element not below hi, or
  // the last one; either way it is cut back to the length.
  const BCntElement* reach =
      FirstNotBefore(chain, hint, [hi](const BCntElement* e) { return hi > e->cumLength; });
  if (hi > reach->cumLength) hi = reach->cumLength;
  if (hi - lo < ta) return 0;

  double ax, ay;
  BCntElement* E;
  PointAtLengthFrom(chain, hint, lo, &ax, &ay, &E);
  BCntElement* head = nullptr;
  BCntElement* cur = nullptr;
  if (AddBCntElement(&cur, E->id, E->kind, 0, ax, ay, E->z, 0, 0, 0, E->param, E->paramIn,
                     E->paramOut, 0))
    return 1;
  head = cur;
  CopyElementWords(cur, E);
  if (E->prev && Differs(ax, ay, E->x, E->y)) {
    const BCntElement* P = E->prev;
    double seg = E->cumLength - P->cumLength;
    double t = seg != 0 ? (lo - P->cumLength) / seg : 0.0;
    cur->id = P->id;
    cur->kind = P->kind;
    cur->pointFlag = P->pointFlag;
    cur->pointLink = P->pointLink;
    cur->codeIn = P->codeIn;
    cur->codeOut = P->codeOut;
    cur->segLink1 = P->segLink1;
    cur->segLink2 = P->segLink2;
    cur->linkIn = P->linkOut;
    cur->linkOut = E->linkIn;
    cur->param = Lerp(P->param, E->param, t);
    cur->z = Lerp(P->z, E->z, t);
    cur->paramIn = cur->paramOut = P->paramOut + t * (E->paramIn - P->paramOut);
  }

  const double from = lo + ta;
  const BCntElement* start =
      FirstNotBefore(chain, E, [from](const BCntElement* e) { return e->cumLength <= from; });
  for (const BCntElement* e = start; e; e = e->next) {
    if (e->cumLength <= lo + ta) continue;
    if (e->cumLength <= hi - ta) {
      if (AddBCntElement(&cur, e->id, e->kind, e->arcDir, e->x, e->y, e->z, e->cx, e->cy,
                         e->radius, e->param, e->paramIn, e->paramOut, 0)) {
        FreeBCntElements(&head);
        return 1;
      }
      CopyElementWords(cur, e);
      continue;
    }
    double bx, by;
    PointAtLengthFrom(chain, e, hi, &bx, &by, nullptr);
    if (AddBCntElement(&cur, e->id, e->kind, e->arcDir, bx, by, e->z, e->cx, e->cy, e->radius,
                       e->param, e->paramIn, e->paramOut, 0)) {
      FreeBCntElements(&head);
      return 1;
    }
    CopyElementWords(cur, e);
    if (Differs(bx, by, e->x, e->y) && e->prev) {
      const BCntElement* P = e->prev;
      double seg = e->cumLength - P->cumLength;
      double t = seg != 0 ? (hi - P->cumLength) / seg : 0.0;
      cur->param = Lerp(P->param, e->param, t);
      cur->paramIn = Lerp(P->paramIn, e->paramIn, t);
      cur->paramOut = Lerp(P->paramOut, e->paramOut, t);
      cur->z = Lerp(P->z, e->z, t);
      cur->linkIn = P->linkOut;
      cur->linkOut = e->linkIn;
    }
    break;
  }
  normalize(head);
  if (s2 < s1) {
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
