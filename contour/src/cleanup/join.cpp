// Joining of open contours whose ends come near other contours, and the
// splitting of open contours that come back to themselves into a loop and
// a tail.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "cut.h"
#include "contour/link.h"
#include "contour/point_relations.h"
#include "geom_util.h"

using namespace cgeom;

namespace {

double Len(const BCnt* c) { return c->last ? c->last->cumLength : ChainLength(c->first); }

// The run length of CloseRunLength, with A walked from its end when asked.
double RunLength(double d, const BCntElement* a, bool aFromEnd, const BCntElement* b, double s,
                 double e) {
  if (std::fabs(s - e) < 2 * d) return d;
  double result = d;
  const bool forward = s <= e;
  const BCntElement* lastA = LastElement(const_cast<BCntElement*>(a));
  const BCntElement* va = aFromEnd ? lastA : a;  // last A vertex walked
  const double aStart = va->cumLength;
  // the first B vertex beyond s in the walk direction
  const BCntElement* vb = b;
  if (forward) {
    while (vb && vb->cumLength <= s) vb = vb->next;
  } else {
    vb = LastElement(const_cast<BCntElement*>(b));
    while (vb && vb->cumLength >= s) vb = vb->prev;
  }
  double walkedA = 0, walkedB = 0;
  for (long guard = 0; guard < 100000000; ++guard) {
    if (walkedB > walkedA) {
      const BCntElement* n = aFromEnd ? va->prev : va->next;
      if (!n) break;
      double dist, x, y, pos;
      NearestPointOnContour(n->x, n->y, b, &dist, &x, &y, &pos, nullptr);
      if (dist > d) break;
      va = n;
      walkedA = std::fabs(va->cumLength - aStart);
    } else {
      if (!vb || (forward ? vb->cumLength > e : vb->cumLength < e)) break;
      if (PointContourDistance(vb->x, vb->y, a) > d) break;
      result = std::fabs(s - vb->cumLength);
      walkedB = result;
      vb = forward ? vb->next : vb->prev;
    }
  }
  return result;
}

// The stretch [lo, hi] of a contour, reversed when asked. Null when empty.
int Part(const BCnt* c, double lo, double hi, bool reversed, BCntElement** out) {
  *out = nullptr;
  if (hi - lo < T().tolAccuracy) return 0;
  if (CutElementsPiece(c->first, lo, hi, out)) return 1;
  if (*out && reversed) ReverseElements(out);
  return 0;
}

// Links b behind a: b's start becomes a line from a's end.
BCntElement* Concat(BCntElement* a, BCntElement* b) {
  if (!a) return b;
  if (!b) return a;
  BCntElement* l = LastElement(a);
  l->next = b;
  b->prev = l;
  b->arcDir = 0;
  b->kind = 1;
  return a;
}

struct Join {
  BCnt* moved = nullptr;   // the contour whose end is joined
  bool fromEnd = false;    // which end of it
  BCnt* other = nullptr;   // the contour it is joined to
  double p = 0;            // position on the other contour
  bool keepToEnd = false;  // the other contour's part kept: [p, L] (else [0, p])
  double delta = 0;
};

int AddContour(BCnt** list, BCntElement* chain) {
  if (!chain) return 0;
  BCnt* h = nullptr;
  if (AddBCnt(&h, 0, chain, nullptr, 0)) {
    FreeBCntElements(&chain);
    return 1;
  }
  if (UpdateBCnt(h)) {
    FreeBCnt(h);
    return 0;
  }
  BCnt** l = list;
  while (*l) l = &(*l)->next;
  *l = h;
  return 0;
}

int ApplyJoin(BCnt** list, const Join& j, double gap) {
  const double Lo = Len(j.other);
  BCntElement* moved = nullptr;
  if (CopyBCntElements(j.moved->first, &moved)) return 1;
  BCntElement* kept = nullptr;
  BCntElement* rest = nullptr;
  // The kept part must end (start case) or begin (end case) at p.
  bool reverseKept = j.fromEnd ? !j.keepToEnd : j.keepToEnd;
  int r = j.keepToEnd ? Part(j.other, j.p, Lo, reverseKept, &kept)
                      : Part(j.other, 0, j.p, reverseKept, &kept);
  double restLo = j.keepToEnd ? 0 : j.p, restHi = j.keepToEnd ? j.p : Lo;
  if (!r && restHi - restLo > gap) r = Part(j.other, restLo, restHi, false, &rest);
  if (r) {
    FreeBCntElements(&moved);
    FreeBCntElements(&kept);
    return 1;
  }
  BCntElement* joined = j.fromEnd ? Concat(moved, kept) : Concat(kept, moved);
  BCnt* made = nullptr;
  if (AddContour(&made, joined)) {
    FreeBCntElements(&rest);
    return 1;
  }
  if (AddContour(&made, rest)) {
    FreeBCntList(&made);
    return 1;
  }
  RemoveBCnt(j.moved, list);
  RemoveBCnt(j.other, list);
  FreeBCnt(j.moved);
  FreeBCnt(j.other);
  BCnt** l = list;
  while (*l) l = &(*l)->next;
  *l = made;
  return 0;
}

int JoinLoop(BCnt** list, double gap, double t, bool anywhere) {
  const double tf = T().tolFar;
  for (long round = 0; round < 1000000; ++round) {
    int n = 0;
    for (BCnt* c = *list; c; c = c->next) ++n;
    if (n < 2) return 0;
    Join best;
    best.delta = gap;
    bool found = false;
    for (BCnt* u = *list; u; u = u->next) {
      if (UpdateBCnt(u) || u->closed) continue;
      for (BCnt* l = *list; l; l = l->next) {
        if (l == u || UpdateBCnt(l) || l->closed) continue;
        const double Lu = Len(u), Ll = Len(l);
        // u's ends to l, then l's ends to u
        for (int k = 0; k < 4; ++k) {
          BCnt* m = k < 2 ? u : l;
          BCnt* o = k < 2 ? l : u;
          const bool fromEnd = k % 2 == 1;
          const BCntElement* e = fromEnd ? m->last : m->first;
          double delta, x, y, p;
          NearestPointOnContour(e->x, e->y, o->first, &delta, &x, &y, &p, nullptr);
          if (!(delta < best.delta)) continue;
          const double Lo = Len(o), Lm = Len(m);
          bool keepToEnd = anywhere ? p < Lo / 2 : fromEnd;
          double z = RunLength(t, m->first, fromEnd, o->first, p, keepToEnd ? Lo : 0);
          double joined = Lm + (keepToEnd ? Lo - p : p) - 2 * z;
          if (joined <= std::max(Lu, Ll) + gap) continue;
          best = {m, fromEnd, o, p, keepToEnd, delta};
          found = true;
        }
      }
    }
    if (!found) return 0;
    if (ApplyJoin(list, best, gap)) return 1;
    if (best.delta > tf && CloseNearlyClosedContours(list, best.delta)) return 1;
  }
  return 1;  // no end of joins: refuse rather than run on
}

}  // namespace

double CloseRunLength(double d, const BCnt* a, const BCntElement* b, double s, double e) {
  if (!a || !a->first || !b) return d;
  return RunLength(d, a->first, false, b, s, e);
}

int JoinOpenContours(BCnt** list, double gap, double tolerance) {
  return JoinLoop(list, gap, tolerance, false);
}

int JoinOpenContoursAnywhere(BCnt** list, double gap, double tolerance) {
  return JoinLoop(list, gap, tolerance, true);
}

int SplitNearlyClosedContour(const BCnt* contour, double gap, BCnt** out) {
  *out = nullptr;
  if (!contour || !contour->first || !contour->first->next) return 0;
  const double g = std::max(gap, T().tolFar);
  const BCntElement* f = contour->first;
  const BCntElement* l = LastElement(const_cast<BCntElement*>(f));
  const double L = l->cumLength;
  if (L < 2.2 * g) return 0;
  double d1, d2, x, y, p1, p2;
  NearestPointInRange(f->x, f->y, f, L / 2, L, &d1, &x, &y, &p1, nullptr);
  NearestPointInRange(l->x, l->y, f, 0, L / 2, &d2, &x, &y, &p2, nullptr);
  if (d1 > g && d2 > g) return 0;
  double lo, hi, restLo, restHi;
  if (d1 >= d2) {
    lo = p2;
    hi = L;
    restLo = 0;
    restHi = p2;
  } else {
    lo = 0;
    hi = p1;
    restLo = p1;
    restHi = L;
  }
  BCntElement* loop = nullptr;
  if (CutElementsPiece(f, lo, hi, &loop)) return 1;
  if (!loop) return 0;
  BCntElement* end = LastElement(loop);
  if (AddBCntElement(&end, loop->id, 1, 0, loop->x, loop->y, loop->z, 0, 0, 0, 0, 0, 0, 0)) {
    FreeBCntElements(&loop);
    return 1;
  }
  BCnt* made = nullptr;
  if (AddContour(&made, loop)) return 1;
  if (!made) return 0;
  if (restHi - restLo > g) {
    BCntElement* rest = nullptr;
    if (CutElementsPiece(f, restLo, restHi, &rest) || AddContour(&made, rest)) {
      FreeBCntList(&made);
      return 1;
    }
  }
  *out = made;
  return 0;
}

int CloseNearlyClosedContours(BCnt** list, double gap) {
  // All splits are made before the list changes, so that a failure leaves
  // the list as it was.
  std::vector<std::pair<BCnt*, BCnt*>> splits;
  for (BCnt* c = *list; c; c = c->next) {
    if (UpdateBCnt(c) || c->closed) continue;
    BCnt* made = nullptr;
    if (SplitNearlyClosedContour(c, gap, &made)) {
      for (auto& s : splits) FreeBCntList(&s.second);
      return 1;
    }
    if (made) splits.push_back({c, made});
  }
  for (auto& s : splits) {
    RemoveBCnt(s.first, list);
    FreeBCnt(s.first);
    BCnt* tail = s.second;
    while (tail->next) tail = tail->next;
    tail->next = *list;
    *list = s.second;
  }
  return 0;
}
