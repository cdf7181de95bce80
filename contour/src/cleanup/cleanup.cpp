// Clean-up and corner utilities of contour lists.
#include <algorithm>
#include <cmath>
#include <vector>

#include "contour/alloc.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "cleanup.h"
#include "contour/element_distance.h"
#include "contour/point_relations.h"
#include "contour/primitives.h"
#include "geom_util.h"
#include "chain_edit_internal.h"
#include "engine_context.h"

using namespace cgeom;

namespace {

// Needs a predecessor; for an arc this is the direction of the chord, not of a tangent.
double ChordAngle(const BCntElement* e) {
  return std::atan2(e->y - e->prev->y, e->x - e->prev->x);
}

// Overwrites id and param across the contour: id is cleared to serve as a keep mark, param takes
// the chord direction. The first element has no direction, so its param is left alone.
void StoreDirections(BCnt* c) {
  ApplyClosedAndExtents(c);
  for (BCntElement* e = c->first; e; e = e->next) {
    e->id = 0;
    if (e->prev) e->param = ChordAngle(e);
  }
}

// Distance from p to the segment a-b (to the nearer end beyond the ends).
double SegmentDistance(const BCntElement* p, const BCntElement* a, const BCntElement* b) {
  double along, d;
  PointLineNearest(p->x, p->y, a->x, a->y, b->x, b->y, &along, &d);
  double len = Dist(a->x, a->y, b->x, b->y);
  // along is measured from a. For a (0, 0), b (10, 0) and p (13, 4) it is 13, beyond the length
  // 10, so the answer is 5, the distance to b, and not 4.
  if (along < 0) return Dist(p->x, p->y, a->x, a->y);
  if (along > len) return Dist(p->x, p->y, b->x, b->y);
  return d;
}

// Not a pure test: it normalizes the chain as well, and a nonzero result from that makes the
// contour unusable.
bool Usable(BCnt* c) { return c && c->first && c->first->next && !NormalizeElements(c->first); }

}  // namespace

// Brings a - b into -pi to pi, so directions either side of the wrap compare as close: 3 and -3
// differ by 6, which becomes about -0.28.
double NormalizeAngleDiff(double a, double b) {
  double d = a - b;
  while (d > kPi) d -= 2 * kPi;
  while (d < -kPi) d += 2 * kPi;
  return d;
}

// Stores a probe point and its side in the shared engine context for RestoreContourSide to compare
// after an edit. There is one slot: a second mark replaces the first, and an unusable contour
// leaves the earlier one standing.
void MarkContourSide(BCnt* c, double d) {
  if (!Usable(c)) return;
  ApplyClosedAndExtents(c);
  ContourEngineContext& e = gContourEngine;
  PointAtLengthEx(c->first, 0, d, kPi / 2, &e.sideX, &e.sideY);
  e.side = PointSideOfContour(e.sideX, e.sideY, c->first);
}

void RestoreContourSide(BCnt* c) {
  if (!c || !c->first || !c->first->next) return;
  const ContourEngineContext& e = gContourEngine;
  // The probe on the other side means the chain now runs the other way, so it is reversed, and the
  // contour is updated for its new first element.
  if (PointSideOfContour(e.sideX, e.sideY, c->first) != e.side) {
    ReverseElements(&c->first);
    UpdateBCnt(c);
  }
}

// Moves the start of a closed contour to a corner, marks the points to keep in id, then drops the
// points between marks that stay within devLimit of the chord. Returns 1 as soon as a restart
// fails, leaving the later contours untouched.
int RestartAtCorner(BCnt* list, double angleLimit, double devLimit) {
  const double tt = T().tolThird;
  for (BCnt* c = list; c; c = c->next) {
    if (!Usable(c)) continue;
    StoreDirections(c);
    BCntElement* last = LastElement(c->first);
    if (c->closed && c->first->next->next) {
      // The turn at the closing point, from the last element into the first; a start that is
      // already a corner is left in place.
      double turn = NormalizeAngleDiff(c->first->next->param, last->param);
      if (std::fabs(turn) <= angleLimit) {
        for (BCntElement* e = c->first->next->next; e; e = e->next)
          if (std::fabs(NormalizeAngleDiff(e->param, e->prev->param)) > angleLimit) {
            if (RestartAtLength(e->prev->cumLength, &c->first)) return 1;
            // The restart may change the elements, so marks and directions are set afresh and the
            // old walk is abandoned.
            StoreDirections(c);
            break;
          }
      }
    }
    last = LastElement(c->first);
    c->first->id = 1;
    last->id = 1;
    for (BCntElement* e = c->first->next; e; e = e->next) {
      if (e->arcDir) {
        // Keeping both ends of an arc means no arc can lie inside a run that is dropped.
        e->id = 1;
        e->prev->id = 1;
      }
      if (e->next && std::fabs(NormalizeAngleDiff(e->next->param, e->param)) > angleLimit)
        e->id = 1;
    }
    int fixed = 0, count = 0;
    for (BCntElement* e = c->first; e; e = e->next) {
      fixed += e->id;
      ++count;
    }
    if (c->closed) --fixed;  // the first and the last point coincide
    // A closed contour without corners, such as a circle of 36 short lines under a limit of 0.5,
    // has only its start kept. Its chord would have no length, so a second point about halfway
    // round is kept too.
    if (fixed < 2) {
      if (count <= 3) continue;
      BCntElement* mid = nullptr;
      double mx, my;
      PointAtLength(c->first, last->cumLength / 2, &mx, &my, &mid);
      if (!mid || mid == c->first || mid == last) {
        mid = c->first;
        for (int i = 0; i < count / 2; ++i) mid = mid->next;
      }
      mid->id = 1;
    }
    BCntElement* anchor = c->first;
    for (BCntElement* f = anchor->next; f;) {
      if (!f->id) {
        f = f->next;
        continue;
      }
      // Nothing lies between adjacent marks, and a chord this short has no usable direction, so
      // the anchor just moves on.
      if (f->prev == anchor || Dist(anchor->x, anchor->y, f->x, f->y) < tt) {
        anchor = f;
        f = f->next;
        continue;
      }
      BCntElement* worst = nullptr;
      double wd = -1;
      for (BCntElement* p = anchor->next; p != f; p = p->next) {
        double d = SegmentDistance(p, anchor, f);
        if (d > wd) {
          wd = d;
          worst = p;
        }
      }
      if (wd >= devLimit) {
        // The farthest point becomes a mark and the shorter run up to it is tried next. For (0,
        // 0), (5, 1), (10, 0) a devLimit of 0.5 keeps the middle point, and 2 drops it. With
        // devLimit 0 every point is kept.
        worst->id = 1;
        f = anchor->next;
        continue;
      }
      DropElementsBetween(anchor, f);
      anchor = f;
      f = f->next;
    }
    NormalizeElements(c->first);
    ApplyClosedAndExtents(c);
  }
  return 0;
}

// From each kept point k, reaches for the farthest point whose chord has all points between within
// tol, then continues from there. The first chord that fails ends the reach, even if a longer one
// would fit.
void CollapseStraightRuns(BCnt* list, double tol) {
  const double tt = T().tolThird;
  for (BCnt* c = list; c; c = c->next) {
    if (!Usable(c)) continue;
    ApplyClosedAndExtents(c);
    for (BCntElement* k = c->first; k && k->next;) {
      BCntElement* keep = k->next;
      for (BCntElement* p = k->next->next; p; p = p->next) {
        double len = Dist(k->x, k->y, p->x, p->y);
        if (len < tt || p->arcDir || p->prev->arcDir) break;
        bool ok = true;
        for (BCntElement* q = k->next; q != p && ok; q = q->next) {
          double along, d;
          PointLineNearest(q->x, q->y, k->x, k->y, p->x, p->y, &along, &d);
          // The range test keeps runs that double back: with k (0, 0), q (12, 0) and p (10, 0) the
          // distance is 0, but q lies beyond the chord's end.
          ok = along >= -tt && along <= len + tt && d <= tol;
        }
        if (!ok) break;
        keep = p;
      }
      if (keep != k->next && !keep->arcDir) DropElementsBetween(k, keep);
      k = keep;
    }
    NormalizeElements(c->first);
    ApplyClosedAndExtents(c);
  }
}

// A spike is a point between two lines where the path turns by more than angleLimit and one
// neighbour lies within distLimit of the other side's line. For (0, 0), (10, 0), (1, 0.1) the turn
// is about 3.13 and the first distance 0.1.
void RemoveSpikes(BCnt* list, double angleLimit, double distLimit) {
  for (BCnt* c = list; c; c = c->next) {
    if (!Usable(c)) continue;
    ApplyClosedAndExtents(c);
    for (BCntElement* e = c->first->next; e && e->next;) {
      BCntElement* a = e->prev;
      BCntElement* b = e->next;
      double turn = NormalizeAngleDiff(std::atan2(b->y - e->y, b->x - e->x),
                                       std::atan2(e->y - a->y, e->x - a->x));
      double d1, d2;
      PointLineDistance(b->x, b->y, a->x, a->y, e->x, e->y, &d1);
      PointLineDistance(a->x, a->y, e->x, e->y, b->x, b->y, &d2);
      if (!e->arcDir && !b->arcDir && std::fabs(turn) > angleLimit &&
          (d1 <= distLimit || d2 <= distLimit)) {
        DropElementsBetween(a, b);
        // b now starts at a, so the next round tests the new corner at b against a.
        e = b;
        continue;
      }
      e = b;
    }
    NormalizeElements(c->first);
    ApplyClosedAndExtents(c);
  }
}

int SmoothContourWiggles(BCnt* list, double turnLimit, double devLimit, double lengthLimit) {
  const double ta = T().tolAccuracy, tf = T().tolFar;
  auto fold = [&](double a) {
    while (a > kPi - ta) a -= 2 * kPi;
    while (a < ta - kPi) a += 2 * kPi;
    return a;
  };
  for (BCnt* c = list; c; c = c->next) {
    if (!Usable(c)) continue;
    for (BCntElement* e = c->first->next; e; e = e->next) {
      // paramIn holds an arc's own sweep, paramOut the turn at the element's start point, 0 where
      // it runs straight on.
      e->paramIn = (e->arcDir && e->radius >= tf)
                       ? fold((e->cumLength - e->prev->cumLength) / e->radius)
                       : 0.0;
      e->paramOut = 0;
      if (e->prev->prev) e->paramOut = fold(JunctionAngle(e->prev->prev, e->prev, e) - kPi);
    }
    for (BCntElement* s = c->first; s && s->next;) {
      // Gather the elements after s whose turns and sweeps stay small.
      BCntElement* end = s;
      double turns = 0, length = 0;
      for (BCntElement* e = s->next; e; e = e->next) {
        // The turn at s itself is not counted, because s stays. With turnLimit 0.35 and lines
        // turning 0.1 each, the sums are 0, 0.1, 0.2 and 0.3, and the fifth line ends the run.
        double add = std::fabs(e->paramIn) + (e != s->next ? std::fabs(e->paramOut) : 0.0);
        double len = e->cumLength - e->prev->cumLength;
        if (turns + add > turnLimit || length + len > lengthLimit) break;
        turns += add;
        length += len;
        end = e;
      }
      if (end != s && end->prev != s) {
        // Deviation of the points and arcs strictly between a and b from their chord.
        auto deviation = [&](BCntElement* a, BCntElement* b) {
          double worst = 0;
          for (BCntElement* p = a->next; p != b; p = p->next)
            worst = std::fmax(worst, SegmentDistance(p, a, b));
          // Arcs are judged by their height over their own chord, including the one that ends at
          // b.
          for (BCntElement* p = a->next; p != b->next; p = p->next)
            if (p->arcDir) worst = std::fmax(worst, std::fabs(ArcHeight(p->prev->x, p->prev->y, p)));
          return worst;
        };
        auto straighten = [&](BCntElement* a, BCntElement* b) {
          DropElementsBetween(a, b);
          // b's element may have been an arc, so its arc data is cleared to make it a line from a.
          b->arcDir = 0;
          b->kind = 1;
          b->cx = b->cy = b->radius = 0;
        };
        if (deviation(s, end) <= devLimit) {
          straighten(s, end);
        } else {
          // The point of the largest turn is kept as a corner.
          BCntElement* corner = nullptr;
          // The turn at p is stored in the element after it; p stops before end, so that element
          // exists.
          for (BCntElement* p = s->next; p != end; p = p->next)
            if (!corner || std::fabs(p->next->paramOut) > std::fabs(corner->next->paramOut))
              corner = p;
          // Both halves must fit, or the run stays as it was; a half of one element is not
          // straightened, so an arc there survives.
          if (corner && deviation(s, corner) <= devLimit && deviation(corner, end) <= devLimit) {
            if (corner->prev != s) straighten(s, corner);
            if (end->prev != corner) straighten(corner, end);
          }
        }
      }
      // When the first element alone breaks a limit, the walk still moves on by one.
      s = end != s ? end : s->next;
    }
    NormalizeElements(c->first);
    ApplyClosedAndExtents(c);
  }
  return 0;
}

// Consumes the list, freeing contours whose update fails. Each contour is put at the front, so the
// order within each result is reversed: A, B, C become C, B, A.
void SplitOpenClosed(BCnt** list, BCnt** open, BCnt** closed) {
  *open = nullptr;
  *closed = nullptr;
  while (*list) {
    BCnt* c = *list;
    *list = c->next;
    c->next = nullptr;
    if (UpdateBCnt(c)) {
      FreeBCntList(&c);
      continue;
    }
    BCnt** to = c->closed ? closed : open;
    c->next = *to;
    *to = c;
  }
}

// Finds the nearest source contour and uses element ids to find the matching place on a derived
// one. Callers should test the pointers, as position can keep its source value when no match is
// found.
void MapPointToDerived(double x, double y, int mode, BCnt* source, BCnt* derived,
                       double* position, BCntElement** element, BCnt** sourceContour,
                       double* derivedPosition, BCntElement** derivedElement,
                       BCnt** derivedContour) {
  (void)mode;
  *position = 1e10;
  *element = nullptr;
  *sourceContour = nullptr;
  *derivedPosition = 1e10;
  *derivedElement = nullptr;
  *derivedContour = nullptr;
  double best = 1e10;
  for (BCnt* c = source; c; c = c->next) {
    if (!c->first) continue;
    double d, px, py, pos;
    BCntElement* el = nullptr;
    NearestPointOnContour(x, y, c->first, &d, &px, &py, &pos, &el);
    if (el && d < best) {
      best = d;
      *position = pos;
      *element = el;
      *sourceContour = c;
    }
  }
  if (!*sourceContour) return;
  const BCntElement* last = LastElement((*sourceContour)->first);
  // Assumes ids run in order along the source contour, so its two ends bound them all.
  int lo = std::min((*sourceContour)->first->id, last->id);
  int hi = std::max((*sourceContour)->first->id, last->id);
  int a = (*element)->id, b = a;
  // Inside an element the point lies between two ids, the previous and its own; at the element's
  // end its own id serves alone.
  if ((*element)->prev && *position < (*element)->cumLength - T().tolAccuracy)
    a = std::min(a, (*element)->prev->id), b = std::max(b, (*element)->prev->id);
  for (BCnt* d = derived; d; d = d->next) {
    BCntElement* below = nullptr;
    BCntElement* above = nullptr;
    bool any = false;
    for (BCntElement* e = d->first; e; e = e->next) {
      if (e->id < lo || e->id > hi) continue;
      any = true;
      // Takes the closest id on either side: for a 4, b 5 and derived ids 2, 4, 7 these are 4 and
      // 7, and the nearer end point wins, below on a tie. The first derived contour with an id in
      // range ends the search.
      if (e->id <= a && (!below || e->id > below->id)) below = e;
      if (e->id >= b && (!above || e->id < above->id)) above = e;
    }
    if (!any) continue;
    *derivedContour = d;
    BCntElement* pick = below ? below : above;
    if (below && above &&
        Dist(x, y, above->x, above->y) < Dist(x, y, below->x, below->y))
      pick = above;
    *derivedElement = pick;
    if (pick) *derivedPosition = pick->cumLength;
    break;
  }
  if (!*derivedContour || !*derivedElement) {
    *element = nullptr;
    *sourceContour = nullptr;
    *derivedContour = nullptr;
    *derivedElement = nullptr;
  }
}
