// Pass module B: the start loops of the trees and the entry moves into them.
#include <cmath>

#include "contour/alloc.h"
#include "contour/chain_edit.h"
#include "contour/contour_distance.h"
#include "contour/cross_list.h"
#include "contour/host_hooks.h"
#include "contour/point_relations.h"
#include "contour/tolerances.h"
#include "pass_module_b_state.h"

namespace {

constexpr double kHalfPi = 1.57079632679489661923;
constexpr double kPi = 3.14159265358979323846;

double EntrySize() { return gPassB.work.entrySize; }

// Side of a loop that lies in the area it clears.
double InwardAngle(const PassBLoop* l) {
  const bool in = (!l->island && l->orientation > 0) || (l->island && l->orientation <= 0);
  return in ? kHalfPi : -kHalfPi;
}

// A loop of a later group must be reachable from the root: the move from the
// arrival point to the root contour is tested, with one retry from the loop
// point nearest to the root. 1 kept (P3 possibly moved), 0 refused, 2/10.
int CheckAgainstRoot(PassBLoop* loop, double* px, double* py) {
  if (loop->group <= 1) return 1;
  PassBLoop* root = PassBRootOf(loop);
  double d, rx, ry, pos;
  BCntElement* el;
  PassBNearestPoint(*px, *py, root->chain, &d, &rx, &ry, &pos, &el);
  int c = PassBSegmentClear(*px, *py, rx, ry);
  if (c != 0) return c;
  // Projecting back and forth between the two contours cannot lengthen the gap, so the second test
  // is made on a connection at most as long as the first.
  PassBNearestPoint(rx, ry, loop->chain, &d, px, py, &pos, &el);
  PassBNearestPoint(*px, *py, root->chain, &d, &rx, &ry, &pos, &el);
  PassBNearestPoint(rx, ry, loop->chain, &d, px, py, &pos, &el);
  return PassBSegmentClear(rx, ry, *px, *py);
}

// The arc centre of an arc entry must keep R + d/2 from every clearance contour.
int ArcCentreClear(const PassBEntry& e) {
  const double mx = (e.p1x + e.p2x) / 2, my = (e.p1y + e.p2y) / 2;
  const double need = gPassB.radius + EntrySize() / 2 - gEngineTol.tolFar;
  for (const BCnt* c = gPassB.clearance; c; c = c->next) {
    if (ContourEscHit()) return 10;
    if (PointContourDistance(mx, my, c->first) < need) return 0;
  }
  return 1;
}

// Step 5 of the link move: the entry segment P2 -> P1 and, for an arc, its
// centre (mirrored once when the first side fails).
int TryEntrySide(PassBEntry* e) {
  int c = PassBEntryClearance(e->p2x, e->p2y, &e->p1x, &e->p1y);
  if (c != 1) return c;
  if (!(gPassB.work.mode & 16)) return 1;
  c = ArcCentreClear(*e);
  if (c != 0) return c;
  // P1 is mirrored through P2, which stays fixed: P2 (0,0) and P1 (4,0) move the centre from (2,0)
  // to (-2,0). Negating the sense as well keeps the direction of travel at P2.
  e->p1x = 2 * e->p2x - e->p1x;
  e->p1y = 2 * e->p2y - e->p1y;
  e->sense = -e->sense;
  return ArcCentreClear(*e);
}

// Tangent arc entry from the start point S towards P3 at distance s.
void TangentArc(double sx, double sy, double s, int sense, PassBEntry* e) {
  const double d = EntrySize();
  const double nx = (sx - e->p3x) / s, ny = (sy - e->p3y) / s;
  const double qx = -ny, qy = nx;
  // k is how far the tangent point lies from S towards P3, and q how far it lies sideways. For d =
  // 4 and s = 4, k = 1 and q = 1.732, so P2 is 3.464 from P3, which is the tangent length sqrt(16
  // - 4).
  double k = d * d / (4 * s);
  if (k < gEngineTol.tolAccuracy) k = gEngineTol.tolAccuracy;
  double q2 = d * d / 4 - k * k;
  const double q = q2 < gEngineTol.tolAccuracy ? 0.0 : std::sqrt(q2);
  const double sg = sense < 1 ? 1.0 : -1.0;
  e->p1x = e->p3x + (s + k) * nx + sg * q * qx;
  e->p1y = e->p3y + (s + k) * ny + sg * q * qy;
  e->p2x = e->p3x + (s - k) * nx - sg * q * qx;
  e->p2y = e->p3y + (s - k) * ny - sg * q * qy;
  e->sense = sense;
}

// A circle of diameter d about (x, y) as two half arcs.
int MakeCircle(double x, double y, double r, BCntElement** out) {
  *out = nullptr;
  BCntElement* cur = nullptr;
  if (AddBCntElement(&cur, 0, 0, 0, x + r, y, 0, 0, 0, 0, 0, 0, 0, 0)) return 1;
  *out = cur;
  if (AddBCntElement(&cur, 0, 2, 1, x - r, y, 0, x, y, r, 0, 0, 0, kPi * r) ||
      AddBCntElement(&cur, 0, 2, 1, x + r, y, 0, x, y, r, 0, 0, 0, 2 * kPi * r)) {
    FreeBCntElements(out);
    return 1;
  }
  return 0;
}

// Projects the point on the loop and splits the chain at that position. The loop gains a vertex,
// so this is called after an entry has been accepted.
int InsertVertexNear(PassBLoop* loop, double x, double y, BCntElement** vertex) {
  double d, px, py, pos;
  BCntElement* el;
  PassBNearestPoint(x, y, loop->chain, &d, &px, &py, &pos, &el);
  return PassBSplitAt(loop->chain, pos, vertex);
}

// P3 is taken from the vertex, not from the entry, so the connecting move ends exactly on the
// chain. The entry kind is read from the current mode, which PassBChooseStartLoops sets to the
// kind being tried.
void StoreStart(PassBLoop* root, PassBLoop* loop, BCntElement* vertex, const PassBEntry& e) {
  root->startLoop = loop;
  root->startVertex = vertex;
  root->p1x = e.p1x;
  root->p1y = e.p1y;
  root->p2x = e.p2x;
  root->p2y = e.p2y;
  root->p3x = vertex->x;
  root->p3y = vertex->y;
  root->entrySense = e.sense;
  root->entryKind = PassBEntryKindOf(gPassB.work.mode);
}

// Start loops of the roots still without one, with entries of one kind.
int ChooseStartLoopsOfKind(int kind) {
  for (PassBLoop* r = gPassB.roots; r; r = r->nextSibling) {
    if (r->startLoop) continue;
    PassBEntry e;
    BCntElement* v = nullptr;
    if (!r->firstChild) {
      if (int st = PassBEntryPoint(r, kind, &e, &v)) return st;
      if (v) StoreStart(r, r, v, e);
      continue;
    }
    PassBLoop** all = nullptr;
    int n = 0;
    if (PassBTreeLoops(r, &all, &n)) return 1;
    for (int i = 0; i < n; ++i) {
      if (all[i]->group != r->topGroup) continue;
      int st = PassBLinkLoops(r, all[i], &e, &v);
      if (st == 1 && v) {
        StoreStart(r, all[i], v, e);
        break;
      }
      // PassBLinkLoops reports a failure as 2, while callers of this function expect 1. The array
      // from PassBTreeLoops belongs to this function and is freed on this path too.
      if (st == 2 || st == 10) {
        ContourFree(all);
        return st == 2 ? 1 : 10;
      }
    }
    ContourFree(all);
  }
  return 0;
}

// Leaves one entry bit at most and keeps the others. Mode 25 (16 + 8 + 1) becomes 9 for kind 1 and
// 8 for kind 0.
int ModeOfKind(int mode, int kind) {
  return (mode & ~(1 | 16)) | (kind == 2 ? 16 : kind == 1 ? 1 : 0);
}

}  // namespace

// F stays fixed and T may be turned about it at the same length L. Returns 1 when the segment, as
// given or turned, is accepted, 0 when it is refused, and 2 or 10 passed on from the segment test.
// T is changed only when a turned segment is accepted.
int PassBEntryClearance(double fx, double fy, double* tx, double* ty) {
  const double L = std::hypot(*tx - fx, *ty - fy);
  const double far = gEngineTol.tolFar;
  if (L < far) return 1;
  int c = PassBSegmentClear(fx, fy, *tx, *ty);
  if (c != 0) return c;
  // A contour within the radius of some point of the segment lies at most radius + L from F, so
  // contours farther away cannot matter, whichever way the segment is turned.
  const double reach = gPassB.radius + far + L;
  int found = 0;
  // The two nearest contour points, closest first. A new closest point pushes the old one down to
  // second place.
  double bx[2] = {0, 0}, by[2] = {0, 0}, bd[2] = {1e10, 1e10};
  for (const BCnt* k = gPassB.clearance; k; k = k->next) {
    if (ContourEscHit()) return 10;
    double d, px, py, pos;
    BCntElement* el;
    NearestPointOnContour(fx, fy, k->first, &d, &px, &py, &pos, &el);
    if (d > reach) continue;
    ++found;
    if (d < bd[0]) {
      bd[1] = bd[0], bx[1] = bx[0], by[1] = by[0];
      bd[0] = d, bx[0] = px, by[0] = py;
    } else if (d < bd[1]) {
      bd[1] = d, bx[1] = px, by[1] = py;
    }
  }
  if (found == 0) return 1;
  double ux, uy;
  if (found == 1) {
    ux = (*tx - fx) / L;
    uy = (*ty - fy) / L;
  } else {
    // With two contours near, the move should run between them, across the line joining their
    // nearest points. If those points coincide there is no direction to take, and the entry is
    // refused.
    const double dd = std::hypot(bx[0] - bx[1], by[0] - by[1]);
    if (dd < far) return 0;
    ux = (bx[0] - bx[1]) / dd;
    uy = (by[0] - by[1]) / dd;
  }
  // Both candidates stand at right angles to u. With F (0,0), L = 4 and nearest points (-3,0) and
  // (3,0), u is along x and the candidates are (0,-4) and (0,4). The first one that keeps its
  // distance is used.
  const double cx[2] = {fx - L * uy, fx + L * uy};
  const double cy[2] = {fy + L * ux, fy - L * ux};
  for (int i = 0; i < 2; ++i) {
    bool blocked = false;
    for (const BCnt* k = gPassB.clearance; k && !blocked; k = k->next)
      blocked = ElementContourDistance(fx, fy, cx[i], cy[i], k->first) < gPassB.radius - far;
    if (!blocked) {
      *tx = cx[i];
      *ty = cy[i];
      return 1;
    }
  }
  return 0;
}

// Builds the entry that reaches the loop nearest to A. Returns 1 with `out` filled, 0 when no
// entry fits, or 2 or 10 from the tests. The kind follows the mode, so `out` with P1 = P2 = P3 is
// the complete answer when neither bit 1 nor 16 is set.
int PassBLinkMove(double ax, double ay, PassBLoop* loop, PassBEntry* out) {
  const PassBParams& p = gPassB.work;
  double s, pos;
  BCntElement* el;
  PassBNearestPoint(ax, ay, loop->chain, &s, &out->p3x, &out->p3y, &pos, &el);
  int c = CheckAgainstRoot(loop, &out->p3x, &out->p3y);
  if (c != 1) return c;
  if (loop->group > 1) {  // P3 may have moved
    // CheckAgainstRoot moves the point but not its chain position, and PointAtLengthEx below needs
    // the position that belongs to the final P3.
    PassBNearestPoint(out->p3x, out->p3y, loop->chain, &s, &out->p3x, &out->p3y, &pos, &el);
  }
  out->sense = p.sense;
  out->p1x = out->p2x = out->p3x;
  out->p1y = out->p2y = out->p3y;
  if (!(p.mode & (1 | 16))) return 1;
  const double d = EntrySize();
  const double angle = InwardAngle(loop);
  PassBEntry e = *out;
  // First try: P2 stays on the loop at P3, and P1 lies one entry size inward.
  PointAtLengthEx(loop->chain, pos, d, angle, &e.p1x, &e.p1y);
  c = TryEntrySide(&e);
  if (c == 1) {
    *out = e;
    return 1;
  }
  if (c != 0) return c;
  if (loop->group > 1) {
    // Second try for later groups: the entry is shifted back across the loop by g with its length
    // unchanged. With group 3, step 2 and d = 10, g is 4, so P1 lies 6 inward and P2 4 on the
    // other side. The cap keeps g just below d/2.
    double g = (loop->group - 1) * p.step;
    if (g > d / 2 - gEngineTol.tolFar) g = d / 2 - gEngineTol.tolFar;
    e = *out;
    PointAtLengthEx(loop->chain, pos, d - g, angle, &e.p1x, &e.p1y);
    PointAtLengthEx(loop->chain, pos, g, angle + kPi, &e.p2x, &e.p2y);
    c = TryEntrySide(&e);
    if (c == 1) {
      *out = e;
      return 1;
    }
    if (c != 0) return c;
  }
  return 0;
}

// Entry from the given start point S to one loop. `dist` is what PassBStartPoint compares between
// sibling loops. With mode bit 8 the start point serves just as the point to search from, and
// PassBLinkMove builds the entry.
int PassBStartEntry(PassBLoop* loop, PassBEntry* out, double* dist, BCntElement** element) {
  const PassBParams& p = gPassB.work;
  const double sx = p.startX, sy = p.startY;
  out->sense = p.sense;
  out->p1x = p.rampX;
  out->p1y = p.rampY;
  out->p2x = sx;
  out->p2y = sy;
  double pos;
  PassBNearestPoint(sx, sy, loop->chain, dist, &out->p3x, &out->p3y, &pos, element);
  if (p.mode & 8) return PassBLinkMove(sx, sy, loop, out);
  int c = CheckAgainstRoot(loop, &out->p3x, &out->p3y);
  if (c != 1) return c;
  const double s = std::hypot(out->p3x - sx, out->p3y - sy);
  *dist = s;
  if (!(p.mode & 16)) return PassBSegmentClear(sx, sy, out->p3x, out->p3y);
  const double d = EntrySize();
  // S is half an entry size from P3, so P3 already lies on the circle about S. P2 falls on it and
  // P1 is the opposite end of the diameter.
  if (std::fabs(s - d / 2) < gEngineTol.tolAccuracy) {
    out->p1x = 2 * sx - out->p3x;
    out->p1y = 2 * sy - out->p3y;
    out->p2x = out->p3x;
    out->p2y = out->p3y;
    return 1;
  }
  // S is too close for a tangent. A crossing of the circle with the loop serves as both P2 and P3.
  // Without a crossing, P2 is the circle point nearest to the loop and a short straight move to P3
  // remains.
  if (s < d / 2) {
    BCntElement* circle = nullptr;
    if (MakeCircle(sx, sy, d / 2, &circle)) return 2;
    CrossNode* list = nullptr;
    int st = CrossElementChains(circle, loop->chain, &list);
    if (st) {
      FreeBCntElements(&circle);
      return st == 10 ? 10 : 2;
    }
    if (list) {
      out->p2x = out->p3x = list->xA;
      out->p2y = out->p3y = list->yA;
    } else {
      double dd, pp;
      BCntElement* el;
      PassBNearestPoint(sx, sy, loop->chain, &dd, &out->p3x, &out->p3y, &pp, &el);
      PassBNearestPoint(out->p3x, out->p3y, circle, &dd, &out->p2x, &out->p2y, &pp, &el);
    }
    out->p1x = 2 * sx - out->p2x;
    out->p1y = 2 * sy - out->p2y;
    FreeCrossNodeList(&list);
    FreeBCntElements(&circle);
    return 1;
  }
  // s exceeds d/2 here, as TangentArc needs. The other tangent is tried only when the first is
  // blocked; a failure or an escape is returned at once.
  TangentArc(sx, sy, s, p.sense, out);
  c = PassBSegmentClear(out->p2x, out->p2y, out->p3x, out->p3y);
  if (c != 0) return c;
  TangentArc(sx, sy, s, -p.sense, out);
  return PassBSegmentClear(out->p2x, out->p2y, out->p3x, out->p3y);
}

// Turns the given start point into a start loop for one tree. A start outside the roots enters the
// nearest root; a start inside goes down to the innermost loop around it, then on through its
// children. A return of 0 can also mean that no start was set.
int PassBStartPoint() {
  const double sx = gPassB.work.startX, sy = gPassB.work.startY;
  PassBLoop* root = nullptr;
  for (PassBLoop* r = gPassB.roots; r && !root; r = r->nextSibling) {
    if (int st = PassBAdvance(0.1)) return st;
    if (PointInContour(sx, sy, r->chain)) root = r;
  }
  PassBEntry e;
  double dist = 0;
  BCntElement* el = nullptr;
  BCntElement* vertex = nullptr;
  PassBLoop* candidate = nullptr;
  int res = 0;
  if (!root) {
    double best = 1e30;
    for (PassBLoop* r = gPassB.roots; r; r = r->nextSibling) {
      if (int st = PassBAdvance(0.1)) return st;
      double d, px, py, pos;
      BCntElement* n;
      PassBNearestPoint(sx, sy, r->chain, &d, &px, &py, &pos, &n);
      if (d < best) {
        best = d;
        candidate = r;
      }
    }
    if (!candidate) return 0;
    root = candidate;
    res = PassBStartEntry(candidate, &e, &dist, &el);
  } else {
    candidate = root;
    // Each pass goes one level down into a child that contains the start point and ends at a loop
    // where no child does.
    for (bool descended = true; descended;) {
      descended = false;
      for (PassBLoop* c = candidate->firstChild; c; c = c->nextSibling) {
        if (int st = PassBAdvance(0.1)) return st;
        if (PointInContour(sx, sy, c->chain)) {
          candidate = c;
          descended = true;
          break;
        }
      }
    }
    gPassB.percent = (gPassB.percent + gPassB.stageEnd) / 2 - 1;
    // Continues to a leaf, taking at each level the nearest child whose entry was accepted. When
    // no child can be entered, the current loop itself is tried.
    for (;;) {
      if (!candidate->firstChild) {
        res = PassBStartEntry(candidate, &e, &dist, &el);
        break;
      }
      PassBLoop* chosen = nullptr;
      PassBEntry chosenEntry;
      double chosenDist = 1e30;
      for (PassBLoop* c = candidate->firstChild; c; c = c->nextSibling) {
        if (int st = PassBAdvance(0.1)) return st;
        PassBEntry ce;
        double cd;
        BCntElement* cel;
        int r = PassBStartEntry(c, &ce, &cd, &cel);
        if (r == 2) return 1;
        if (r == 10) return 10;
        if (r == 1 && cd < chosenDist) {
          chosen = c;
          chosenDist = cd;
          chosenEntry = ce;
        }
      }
      if (!chosen) {
        res = PassBStartEntry(candidate, &e, &dist, &el);
        break;
      }
      candidate = chosen;
    }
  }
  if (res == 2) return 1;
  if (res == 10) return 10;
  // Only an entry that passed its clearance test is kept: a refused entry
  // leaves the tree to the automatic choice rather than cutting a move
  // that comes too close to a clearance contour.
  if (res != 1) return 0;
  // The chain is split only now, so loops that were merely tried keep their vertices.
  if (InsertVertexNear(candidate, e.p3x, e.p3y, &vertex)) return 1;
  if (!vertex) return 0;
  gPassB.percent = gPassB.stageEnd;
  gPassB.startRoot = root;
  gPassB.startLoop = candidate;
  gPassB.startVertex = vertex;
  StoreStart(root, candidate, vertex, e);
  return 0;
}

// Tries the loop's vertices from the nearest to the root outward, and after each refusal the
// middle of the segment towards the neighbour nearer to the root. Returns 1 with a vertex, 0 when
// all are used up, 2 on failure or 10 on escape.
int PassBLinkLoops(PassBLoop* root, PassBLoop* loop, PassBEntry* out, BCntElement** vertex) {
  *vertex = nullptr;
  BCntElement* first = loop->chain;
  BCntElement* last = LastElement(first);
  const double total = last->cumLength;
  // `param` is overwritten with the distance to the root contour as the sort key. A tried vertex
  // gets 1e10, above the 1e9 limit of the scan, so the search ends after one try per element.
  for (BCntElement* v = first; v; v = v->next) v->param = PointContourDistance(v->x, v->y, root->chain);
  for (;;) {
    BCntElement* best = nullptr;
    for (BCntElement* v = first; v; v = v->next)
      if (v->param < 1e9 && (!best || v->param < best->param)) best = v;
    if (!best) return 0;
    best->param = 1e10;
    int r = PassBLinkMove(best->x, best->y, loop, out);
    if (r != 0) {
      if (r == 1) *vertex = best;
      return r;
    }
    // The chain repeats its first point at the end, so the neighbour before the first element is
    // the one before the last, and the neighbour after the last is the second.
    BCntElement* before = best->prev ? best->prev : (last->prev ? last->prev : nullptr);
    BCntElement* after = best->next ? best->next : (first->next ? first->next : nullptr);
    BCntElement* n = (before && after) ? (before->param <= after->param ? before : after)
                                       : (before ? before : after);
    if (!n) continue;
    double a = best->cumLength, b = n->cumLength;
    if (best == last) a = 0.0;
    double mid = (a + b) / 2;
    // The two positions lie on either side of the chain start, so the plain mean would fall on the
    // far side of the loop. With total 40 and positions 0 and 30, the result is 35 instead of 15.
    if (std::fabs(a - b) > total / 2) mid = std::fmod((a + b + total) / 2, total);
    double mx, my;
    BCntElement* el;
    PointAtLength(first, mid, &mx, &my, &el);
    r = PassBLinkMove(mx, my, loop, out);
    if (r == 1) {
      double d, px, py, pos;
      PassBNearestPoint(mx, my, first, &d, &px, &py, &pos, &el);
      if (PassBSplitAt(first, pos, vertex)) return 2;
      return 1;
    }
    if (r != 0) return r;
  }
}

// Entry for a root that stands alone. Searches for a point set off from the loop with enough room
// around it. Returns 0 with a null vertex when nothing fits, which leaves the root for the next
// kind; 1 means the chain could not be split.
int PassBEntryPoint(PassBLoop* loop, int kind, PassBEntry* out, BCntElement** vertex) {
  *vertex = nullptr;
  const double d = EntrySize();
  const double far = gEngineTol.tolFar;
  const double angle = InwardAngle(loop);
  // o is the offset from the loop and m the room wanted around the offset point. For a ramp or an
  // arc with d = 4 and tolFar 0.01, o is 2.11 and m is 2.
  const double o = (kind == 0) ? far + 0.1 : d / 2 + far + 0.1;
  const double m = (kind == 0) ? 0.1 : d / 2;
  out->sense = gPassB.work.sense;
  BCntElement* first = loop->chain;
  BCntElement* last = LastElement(first);
  double ox = 0, oy = 0;
  for (BCntElement* v = first; v && v != last && !*vertex; v = v->next) {
    const double a = v->cumLength, b = v->next->cumLength;
    // Tests the start of the segment and its quarter points; its end is the start of the next one.
    // At q = 0 the existing vertex is used, otherwise the chain is split and the outer loop then
    // stops.
    for (int q = 0; q < 4; ++q) {
      const double pos = a + (b - a) * q / 4.0;
      PointAtLengthEx(first, pos, o, angle, &ox, &oy);
      if (ox >= 1e9) continue;
      // The offset point may be closer to another part of the loop than to the part it was set off
      // from, as in a narrow neck. Such a point is rejected.
      if (PointContourDistance(ox, oy, first) <= m - gEngineTol.tolAccuracy) continue;
      const bool in = PointInContour(ox, oy, first) != 0;
      if (in == (loop->island != 0)) continue;
      if (q == 0) {
        *vertex = v;
      } else if (PassBSplitAt(first, pos, vertex)) {
        return 1;
      }
      break;
    }
  }
  if (*vertex) {
    BCntElement* V = *vertex;
    out->p3x = V->x;
    out->p3y = V->y;
    if (kind == 0) {
      out->p1x = out->p2x = ox;
      out->p1y = out->p2y = oy;
    } else if (kind == 1) {
      // The ramp is centred on the offset point and lies on the line through V. With d = 4 and o =
      // 2.11, P1 is 4.11 from V and P2 0.11.
      out->p1x = V->x + (ox - V->x) * (d / 2 + o) / o;
      out->p1y = V->y + (oy - V->y) * (d / 2 + o) / o;
      out->p2x = V->x + (ox - V->x) * (o - d / 2) / o;
      out->p2y = V->y + (oy - V->y) * (o - d / 2) / o;
    } else {
      const double nx = (ox - V->x) / o, ny = (oy - V->y) / o;
      const double px = -ny, py = nx;
      // The same tangent construction as in TangentArc, with the offset point as centre. Since o
      // is greater than d/2, q2 is positive. The sense follows the side of the loop here, not the
      // mode's setting.
      const double k = d * d / (4 * o);
      const double q2 = d * d / 4 - k * k;
      const double q = q2 > 0 ? std::sqrt(q2) : 0.0;
      const double sg = angle > 0 ? 1.0 : -1.0;
      out->p1x = V->x + (o + k) * nx - sg * q * px;
      out->p1y = V->y + (o + k) * ny - sg * q * py;
      out->p2x = V->x + (o - k) * nx + sg * q * px;
      out->p2y = V->y + (o - k) * ny + sg * q * py;
      out->sense = angle > 0 ? 1 : -1;
    }
    return 0;
  }
  // No offset point had room. A plunge falls back to the first vertex, so kind 0 yields a vertex
  // here. A ramp may run along a straight segment longer than d, ending at its end vertex. An arc
  // has no fallback.
  if (kind == 0) {
    *vertex = first;
    out->p1x = out->p2x = out->p3x = first->x;
    out->p1y = out->p2y = out->p3y = first->y;
  } else if (kind == 1) {
    for (BCntElement* e = first->next; e; e = e->next) {
      if (e->arcDir != 0) continue;
      if (std::hypot(e->x - e->prev->x, e->y - e->prev->y) <= d - gEngineTol.tolAccuracy) continue;
      *vertex = e;
      out->p1x = e->prev->x;
      out->p1y = e->prev->y;
      out->p2x = out->p3x = e->x;
      out->p2y = out->p3y = e->y;
      break;
    }
  }
  return 0;
}

int PassBEntryKindOf(int mode) { return (mode & 16) ? 2 : (mode & 1) ? 1 : 0; }

// Every tree first tries the entry the mode asks for; a tree that cannot take
// it tries the next smaller one: arc, ramp, then a plunge unless the mode
// forbids plunging. Each attempt only visits the trees still without entry.
int PassBChooseStartLoops() {
  const int given = gPassB.work.mode;
  const int firstKind = PassBEntryKindOf(given);
  // With bits 16 and 1 set, the kinds tried are 2, 1, 0, or just 2, 1 when plunging is forbidden.
  // A mode that asks for a plunge in the first place still gets kind 0.
  const int lastKind = (given & kPassBNoPlunge) && firstKind > 0 ? 1 : 0;
  int st = 0;
  for (int kind = firstKind; kind >= lastKind && !st; --kind) {
    // The entry functions and StoreStart read the mode from gPassB, so it is replaced for each
    // attempt and put back after the loop, on failure as well.
    gPassB.work.mode = ModeOfKind(given, kind);
    st = ChooseStartLoopsOfKind(kind);
  }
  gPassB.work.mode = given;
  return st;
}
