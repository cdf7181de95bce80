// The link from an end of one contour to another, along optional
// extensions of the two ends, and the refinement of crossing positions.
#include <cmath>

#include "contour/chain_ops.h"
#include "contour/cross_list.h"
#include "crossings.h"
#include "contour/element_distance.h"
#include "contour/link.h"
#include "contour/point_relations.h"
#include "contour/primitives.h"
#include "geom_util.h"

using namespace cgeom;

namespace {

// Finds how an end of chain A can be led to chain B, and recomputes the positions stored in a
// crossing node. LinkContours settles contact and near contact first, then gaps at least as wide
// as both lengths together, and only then tries the extensions, which it models as two-element
// chains so that the ordinary crossing search can take them. The link holds the points after A's
// end, not that end itself, and belongs to the caller. RefineCrossNode works on its own: it
// intersects the two elements at the node's positions again and falls back to their closest
// approach.
struct Pt2 {
  double x, y;
};

// The far end of the extension of an end point E (position s on chain c).
Pt2 ExtensionEnd(int mode, const BCntElement* c, double s, bool atStart, Pt2 E, double len,
                 double angle) {
  Pt2 q{E.x, E.y};
  // Modes 1 and 3 take the direction from the chain, modes 2 and 4 take the angle as absolute, in
  // radians; 3 and 4 then mirror the result through E. With E = (10,0), length 5 and angle 0, mode
  // 2 gives (15,0) and mode 4 gives (5,0). Another mode leaves E itself.
  if (mode == 1 || mode == 3) {
    PointAtLengthEx(c, s, len, angle, &q.x, &q.y);
    if (q.x >= 1e10) return E;  // no direction there
    if (atStart) q = {2 * E.x - q.x, 2 * E.y - q.y};  // backwards through the start
  } else if (mode == 2 || mode == 4) {
    q = {E.x + len * std::cos(angle), E.y + len * std::sin(angle)};
  }
  if (mode == 3 || mode == 4) q = {2 * E.x - q.x, 2 * E.y - q.y};
  return q;
}

// A failure frees the points gathered so far, so callers can return at once.
int AddPoint(BCntElement** cur, BCntElement** head, double x, double y) {
  if (AddBCntElement(cur, 0, 1, 0, x, y, 0, 0, 0, 0, 0, 0, 0, 0)) {
    FreeBCntElements(head);
    return 1;
  }
  if (!*head) *head = *cur;
  return 0;
}

// A two-element chain for the segment a -> b.
struct Segment {
  BCntElement s{}, e{};
  Segment(Pt2 a, Pt2 b) {
    s.x = a.x;
    s.y = a.y;
    e.x = b.x;
    e.y = b.y;
    e.kind = 1;
    // The links point into this same object, so a Segment must not be copied or outlive its scope
    // while its chain is in use.
    s.next = &e;
    e.prev = &s;
    // Crossing positions along the segment are lengths from a, which needs the real length here.
    e.cumLength = Dist(a.x, a.y, b.x, b.y);
  }
};

}  // namespace

// Returns 1 only on failure. Otherwise kind is 1 for a place along B, 2 for B's chosen end and 0
// for no link; contact gives a kind but leaves the link null.
int LinkContours(int* kind, double* position, BCntElement** link, int modeA, double lengthA,
                 double angleA, int fromEnd, BCntElement* chainA, int modeB, double lengthB,
                 double angleB, int toEnd, BCntElement* chainB) {
  *kind = 0;
  *position = 0;
  *link = nullptr;
  if (!chainA || !chainA->next || !chainB || !chainB->next) return 0;
  const double ta = T().tolAccuracy, tf = T().tolFar;
  const BCntElement* lastA = LastElement(chainA);
  const BCntElement* lastB = LastElement(chainB);
  const double LA = lastA->cumLength, LB = lastB->cumLength;
  const bool closedB = Dist(chainB->x, chainB->y, lastB->x, lastB->y) < ta;
  // A closed B has no free end to extend. Only the mode is cleared; lengthB still counts in the
  // distance tests below.
  if (lengthB < tf || closedB) modeB = 0;
  if (lengthA < tf) modeA = 0;
  const Pt2 P = fromEnd ? Pt2{lastA->x, lastA->y} : Pt2{chainA->x, chainA->y};
  const double posP = fromEnd ? LA : 0.0;
  const Pt2 Tp = toEnd ? Pt2{lastB->x, lastB->y} : Pt2{chainB->x, chainB->y};
  const double posT = toEnd ? LB : 0.0;
  BCntElement* head = nullptr;
  BCntElement* cur = nullptr;
  const double dPT = Dist(P.x, P.y, Tp.x, Tp.y);
  // Tested before the nearest point, so that touching B's end reports 2 and not 1.
  if (dPT < ta) {
    *kind = 2;
    *position = posT;
    return 0;
  }
  double u, nx, ny, posN;
  NearestPointOnContour(P.x, P.y, chainB, &u, &nx, &ny, &posN, nullptr);
  if (u < ta) {
    *kind = 1;
    *position = posN;
    return 0;
  }
  auto finish = [&](int k, double pos) {
    *kind = k;
    *position = pos;
    *link = head;
    return 0;
  };
  if (dPT < tf) {
    if (AddPoint(&cur, &head, Tp.x, Tp.y)) return 1;
    return finish(2, posT);
  }
  // The extensions together cannot bridge the gap, so the link goes straight to B: lengths 3 and 2
  // with a gap of 6 do this. With both lengths 0, every gap that gets here does.
  if (u >= lengthA + lengthB) {
    if (std::fabs(posN - posT) < tf) {
      if (AddPoint(&cur, &head, Tp.x, Tp.y)) return 1;
      return finish(2, posT);
    }
    if (AddPoint(&cur, &head, nx, ny)) return 1;
    return finish(1, posN);
  }
  // No link is made here, but position still tells the nearest place on B.
  if (u < tf || (!modeA && !modeB)) {
    *position = posN;
    return 0;
  }
  const Pt2 QA = ExtensionEnd(modeA, chainA, posP, !fromEnd, P, lengthA, angleA);
  const Pt2 QB = ExtensionEnd(modeB, chainB, posT, !toEnd, Tp, lengthB, angleB);
  Segment extA(P, QA), extB(Tp, QB);
  if (modeA) {
    CrossNode* x = nullptr;
    if (CrossElementChains(&extA.s, chainB, &x)) return 1;
    CrossNode* xb = nullptr;
    if (modeB && CrossElementChains(&extA.s, &extB.s, &xb)) {
      FreeCrossNodeList(&x);
      return 1;
    }
    // The crossing nearest to P, on B or on B's extension.
    const CrossNode* best = nullptr;
    bool onExtension = false;
    double bestD = 1e300;
    for (const CrossNode* n = x; n; n = n->next)
      if (n->posA < bestD) {
        bestD = n->posA;
        best = n;
        onExtension = false;
      }
    for (const CrossNode* n = xb; n; n = n->next)
      if (n->posA < bestD) {
        bestD = n->posA;
        best = n;
        onExtension = true;
      }
    if (!best) {
      FreeCrossNodeList(&x);
      FreeCrossNodeList(&xb);
      if (modeB) return 0;
      double along, d;
      // Nothing was crossed, but the extension may pass within lengthB of B's end. With P = (0,0),
      // QA = (10,0), that end at (6,1) and lengthB 2, f is 0.6 and the link is (6,0), (6,1).
      PointLineNearest(Tp.x, Tp.y, P.x, P.y, QA.x, QA.y, &along, &d);
      if (d >= lengthB) return 0;
      double f = extA.e.cumLength > 0 ? along / extA.e.cumLength : 0;
      if (AddPoint(&cur, &head, P.x + f * (QA.x - P.x), P.y + f * (QA.y - P.y)) ||
          AddPoint(&cur, &head, Tp.x, Tp.y))
        return 1;
      return finish(2, posT);
    }
    // Copied out because the nodes are freed before the values are used.
    const double cx = best->xA, cy = best->yA, posOnB = best->posB, posOnExt = best->posA;
    FreeCrossNodeList(&x);
    FreeCrossNodeList(&xb);
    if (AddPoint(&cur, &head, cx, cy)) return 1;
    if (modeB || onExtension) {
      if (AddPoint(&cur, &head, Tp.x, Tp.y)) return 1;
      return finish(2, posT);
    }
    if (std::fabs(posOnExt - posN) < ta) return finish(2, posT);
    return finish(1, posOnB);
  }
  // Only B's end is extended.
  double along, dB;
  PointLineNearest(P.x, P.y, Tp.x, Tp.y, QB.x, QB.y, &along, &dB);
  // A's length serves as plain reach here: it must cover the distance to B or to B's extension,
  // whichever is nearer.
  if (lengthA < std::fmin(u, dB)) return 0;
  if (u <= dB) {
    if (AddPoint(&cur, &head, nx, ny)) return 1;
    if (std::fabs(posN - posT) < ta) return finish(2, posT);
    return finish(1, posN);
  }
  double f = extB.e.cumLength > 0 ? along / extB.e.cumLength : 0;
  if (AddPoint(&cur, &head, Tp.x + f * (QB.x - Tp.x), Tp.y + f * (QB.y - Tp.y)) ||
      AddPoint(&cur, &head, Tp.x, Tp.y))
    return 1;
  return finish(2, posT);
}

CrossNode* RefineCrossNode(CrossNode* node) {
  if (!node) return node;
  const double ta = T().tolAccuracy;
  auto elementAt = [](void* ref, double pos) -> BCntElement* {
    auto* chain = static_cast<BCntElement*>(ref);
    if (!chain || !chain->next) return nullptr;
    double x, y;
    BCntElement* e = nullptr;
    PointAtLength(chain, pos, &x, &y, &e);
    // A first element has no predecessor and so no segment of its own; the next one stands in.
    if (!e || !e->prev) e = chain->next;
    return e;
  };
  BCntElement* a = elementAt(node->refA, node->posA);
  BCntElement* b = elementAt(node->refB, node->posB);
  if (!a || !b) return node;
  const BCntElement* pa = a->prev;
  const BCntElement* pb = b->prev;
  double x[2], y[2];
  int k;
  if (a->arcDir == 0 && b->arcDir == 0)
    k = CrossLines(pa->x, pa->y, a->x, a->y, pb->x, pb->y, b->x, b->y, &x[0], &y[0], &x[1], &y[1]);
  else if (a->arcDir == 0)
    k = CrossLineArc(pa->x, pa->y, a->x, a->y, pb->x, pb->y, b, &x[0], &y[0], &x[1], &y[1]);
  else if (b->arcDir == 0)
    k = CrossLineArc(pb->x, pb->y, b->x, b->y, pa->x, pa->y, a, &x[0], &y[0], &x[1], &y[1]);
  else
    k = CrossArcArc(pa->x, pa->y, a, pb->x, pb->y, b, &x[0], &y[0], &x[1], &y[1]);
  // A point within tolerance of the element's end takes that vertex's stored length, so both agree
  // exactly.
  auto along = [ta](const BCntElement* e, double px, double py) {
    const BCntElement* p = e->prev;
    if (Dist(px, py, e->x, e->y) < ta) return e->cumLength;
    if (e->arcDir == 0) return p->cumLength + Dist(p->x, p->y, px, py);
    return p->cumLength + ArcLengthBetween(p->x, p->y, px, py, e);
  };
  if (k >= 1 && k <= 3) {
    // Results 2 and 3 use the second point, 1 the first.
    int i = k >= 2 ? 1 : 0;
    node->posA = along(a, x[i], y[i]);
    node->posB = along(b, x[i], y[i]);
    return node;
  }
  double sa = 0, sb = 0, d;
  // The distances count from each element's start, hence the added cumLength: 12 before the
  // element and 3 along it give 15. When only b is a line, the arguments and both outputs swap
  // places together.
  if (a->arcDir == 0 && b->arcDir == 0)
    LinesDistanceAt(pa->x, pa->y, a->x, a->y, pb->x, pb->y, b->x, b->y, &sa, &sb, &d);
  else if (a->arcDir == 0)
    LineArcDistanceAt(pa->x, pa->y, a->x, a->y, pb->x, pb->y, b, &sa, &sb, &d);
  else if (b->arcDir == 0)
    LineArcDistanceAt(pb->x, pb->y, b->x, b->y, pa->x, pa->y, a, &sb, &sa, &d);
  else
    ArcsDistanceAt(pa->x, pa->y, a, pb->x, pb->y, b, &sa, &sb, &d);
  node->posA = pa->cumLength + sa;
  node->posB = pb->cumLength + sb;
  return node;
}
