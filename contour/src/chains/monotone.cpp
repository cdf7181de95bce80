// Y-monotone pieces of element chains: the nodes where a chain turns in y.
#include <cassert>
#include <cmath>
#include <cstdlib>

#include "contour/chain_ops.h"
#include "contour/alloc.h"
#include "contour/point_relations.h"
#include "contour/primitives.h"
#include "geom_util.h"
#include "monotone_walk.h"

using namespace cgeom;

bool MonotoneNodeList::Add(double x, double y, double pos, int dir) {
  if (last && last->direction == dir) {
    last->x = x;
    last->y = y;
    last->position = pos;
    return true;
  }
  return Append(x, y, pos, dir, chainRef);
}

bool MonotoneNodeList::Append(double x, double y, double pos, int dir, const BCntElement* chain) {
  MonotoneNode* n;
  if (roomLeft > 0) {
    n = room++;
    --roomLeft;
    *n = MonotoneNode{};
  } else {
    n = static_cast<MonotoneNode*>(ContourCalloc(sizeof(MonotoneNode)));
    if (!n) return false;
  }
  n->x = x;
  n->y = y;
  n->position = pos;
  n->direction = dir;
  n->chain = const_cast<BCntElement*>(chain);
  if (last)
    last->next = n;
  else
    first = n;
  last = n;
  return true;
}

namespace {

using NodeList = MonotoneNodeList;

// Walks the segment of element e from P (position s) to Q, adding the turning
// nodes. `d` is the running direction. Returns false when memory ran out.
bool WalkSegment(NodeList& nodes, const BCntElement* e, double px, double py, double s,
                 double qx, double qy, int& d) {
  const double ta = T().tolAccuracy;
  if (e->arcDir == 0) {
    // The distance is never below either coordinate difference: the root is
    // taken only where both are small.
    const double tt = T().tolThird;
    if ((std::fabs(qx - px) < tt && std::fabs(qy - py) < tt && Dist(px, py, qx, qy) < tt) ||
        std::fabs(qy - py) < T().tolNinth)
      return true;
    int dir = qy > py ? 1 : 2;
    if (d != 0 && d != dir) {
      if (!nodes.Add(px, py, s, d)) return false;
      d = 3 - d;
    } else if (d == 0) {
      d = dir;
    }
    return true;
  }
  const double r = e->radius;
  if (r < ta) return true;
  // Only the circle of e and its turn are read of it from here on.
  const BCntElement& arc = *e;
  // Arcs that pass neither the lowest nor the highest point of their
  // circle (most of them, on chains of many short arcs) need no lengths to
  // those points, nor their own: it lies surely between the accuracy and a
  // full turn less it, the chord being at least twice the accuracy and the
  // arc less than half a turn.
  // Nor does an arc whose chord shows both points at its start, at its end
  // or past it (a quarter arc from one extreme): with a clear chord its
  // length lies between those bounds too, and neither point is taken.
  const ArcChordTest chord(px, py, qx, qy, &arc);
  const bool past = ArcReachesBothNoSooner(chord, arc.cx, arc.cy - r, arc.cx, arc.cy + r) ||
                    (chord.Clear() && chord.NotPassed(arc.cx, arc.cy - r) &&
                     chord.NotPassed(arc.cx, arc.cy + r));
  double L = 0;
  if (!past) {
    L = ArcLengthBetween(px, py, qx, qy, &arc);
    if (L < ta || L > 2 * kPi * r - ta) return true;
  }
  // The way the arc starts: by its tangent's height, which is the start's
  // offset across from the centre over the radius, turned by the direction.
  // An offset of at least the accuracy and more than twice kEngineEps of the
  // offsets' sum keeps that height well clear of kEngineEps: its sign alone
  // tells.
  const double ux = px - arc.cx, uy = py - arc.cy;
  int start;
  if (std::fabs(ux) >= ta && std::fabs(ux) > 2 * kEngineEps * (std::fabs(ux) + std::fabs(uy))) {
    start = (arc.arcDir >= 1 ? ux : -ux) >= 0 ? 1 : 2;
  } else if (std::fabs(ux) < ta) {  // at the top or bottom: the tangent is not needed
    start = py < arc.cy ? 1 : 2;
  } else {
    double tx, ty;
    ArcTangentAt(px, py, &arc, &tx, &ty);
    start = std::fabs(ty) < kEngineEps ? (py < arc.cy ? 1 : 2) : (ty >= 0 ? 1 : 2);
  }
  bool added = false;
  if (d != 0 && d != start) {
    if (!nodes.Add(px, py, s, d)) return false;
    added = true;
  }
  int lastDir = d;
  auto lenTo = [&](double x, double y) {
    double l = ArcLengthBetween(px, py, x, y, &arc);
    return l > 2 * kPi * r - ta ? 0.0 : l;
  };
  // Nor does it pass a point its chord shows to lie at its start, at its
  // end or past it, such as the extremes at the ends of a quarter arc and
  // the one on the far side.
  const auto lenOrEnd = [&](double x, double y) { return chord.NotPassed(x, y) ? L : lenTo(x, y); };
  const double lLow = past ? L : lenOrEnd(arc.cx, arc.cy - r);
  const double lHigh = past ? L : lenOrEnd(arc.cx, arc.cy + r);
  bool useLow = lLow > ta && lLow < L - ta, useHigh = lHigh > ta && lHigh < L - ta;
  struct Cand { double l, x, y; int dir; } c[2];
  int n = 0;
  if (useLow) c[n++] = {lLow, arc.cx, arc.cy - r, 2};
  if (useHigh) c[n++] = {lHigh, arc.cx, arc.cy + r, 1};
  if (n == 2 && c[1].l < c[0].l) std::swap(c[0], c[1]);
  for (int i = 0; i < n; ++i) {
    if (!nodes.Add(c[i].x, c[i].y, s + c[i].l, c[i].dir)) return false;
    added = true;
    lastDir = c[i].dir;
  }
  d = added ? 3 - (n ? lastDir : d) : start;
  return true;
}

}  // namespace

MonotoneWalk::MonotoneWalk(const BCntElement* chain) {
  if (!chain) return;
  px_ = chain->x;
  py_ = chain->y;
  lastEl_ = chain;
}

MonotoneWalk::MonotoneWalk(const BCntElement* chain, MonotoneNode* room, int roomSize)
    : MonotoneWalk(chain) {
  roomSize_ = roomSize;
  nodes_.room = room;
  nodes_.roomLeft = roomSize;
}

MonotoneWalk::~MonotoneWalk() {
  // The nodes made in the lent room, not freed, are the list's first ones:
  // nodes are only ever appended.
  MonotoneNode* n = nodes_.first;
  for (int k = roomSize_ - nodes_.roomLeft; k > 0 && n; --k) n = n->next;
  FreeMonotoneNodes(&n);
}

bool MonotoneWalk::Step(const BCntElement* e) {
  if (failed_) return false;
  if (!WalkSegment(nodes_, e, px_, py_, s_, e->x, e->y, d_)) {
    failed_ = true;
    return false;
  }
  px_ = e->x;
  py_ = e->y;
  s_ = e->cumLength;
  lastEl_ = e;
  return true;
}

bool MonotoneWalk::Close() {
  if (!failed_ && nodes_.last && nodes_.last->position < lastEl_->cumLength - T().tolFar &&
      !nodes_.Append(lastEl_->x, lastEl_->y, lastEl_->cumLength, d_, nullptr))
    failed_ = true;
  return !failed_;
}

int MonotoneWalk::Finish(MonotoneNode** out) {
  assert(roomSize_ == 0 && "nodes made in lent room cannot be handed out");
  *out = nullptr;
  if (!Close()) return 1;
  *out = nodes_.first;
  nodes_.first = nodes_.last = nullptr;
  return 0;
}

int MonotoneWalk::Finish(const MonotoneNode** nodes) {
  *nodes = nullptr;
  if (!Close()) return 1;
  *nodes = nodes_.first;
  return 0;
}

int MonotonePieces(const BCntElement* chain, MonotoneNode** out) {
  *out = nullptr;
  if (!chain || !chain->next) return 0;
  MonotoneWalk walk(chain);
  for (const BCntElement* e = chain->next; e; e = e->next)
    if (!walk.Step(e)) return 1;
  return walk.Finish(out);
}

int MonotonePiecesOfRange(const BCntElement* chain, double s1, double s2, MonotoneNode** list) {
  if (!chain || !chain->next || s1 + T().tolAccuracy > s2) return 0;
  NodeList nodes;
  nodes.chainRef = chain;
  double px, py;
  BCntElement* at;
  PointAtLength(chain, s1, &px, &py, &at);
  if (!nodes.Append(px, py, s1, 0, nullptr)) return 1;
  int d = 0;
  double s = s1;
  bool ok = true;
  for (const BCntElement* e = chain->next; e && ok; e = e->next) {
    if (e->cumLength < s1) continue;
    if (e->cumLength <= s2) {
      ok = WalkSegment(nodes, e, px, py, s, e->x, e->y, d);
      px = e->x;
      py = e->y;
      s = e->cumLength;
      continue;
    }
    double qx, qy;
    PointAtLength(chain, s2, &qx, &qy, &at);
    ok = WalkSegment(nodes, e, px, py, s, qx, qy, d);
    px = qx;
    py = qy;
    s = s2;
    break;
  }
  if (ok && nodes.last->position < s2 - T().tolFar) {
    PointAtLength(chain, s2, &px, &py, &at);
    ok = nodes.Append(px, py, s2, d, chain);
  }
  if (!ok) {
    FreeMonotoneNodes(&nodes.first);
    return 1;
  }
  MonotoneNode** tail = list;
  while (*tail) tail = &(*tail)->next;
  *tail = nodes.first;
  return 0;
}

void FreeMonotoneNodes(MonotoneNode** list) {
  if (!list) return;
  MonotoneNode* n = *list;
  while (n) {
    MonotoneNode* next = n->next;
    ContourFree(n);
    n = next;
  }
  *list = nullptr;
}
