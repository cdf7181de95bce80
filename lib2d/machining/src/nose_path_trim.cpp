// Cutting out the loops of the nose-centre path: where an element crosses
// an earlier one, the path goes straight on from the crossing, and the
// run-in and run-out nodes are dropped at the end.
#include <initializer_list>

#include "lathe_stages.h"

namespace zor2d::lathe {
namespace {

// The X1/X2 fallback of a line against an arc: a point on the arc and on
// the segment from Q along W (the second one wins when both qualify).
bool fallback_hit(Vec2 Q, Vec2 W, const ArcSegment& a, Vec2 X1, Vec2 X2, Vec2* Y) {
  bool hit = false;
  for (Vec2 X : {X1, X2})
    if (IsPointOnArc(X, a) == 1 && IsPointOnSegment(X, Q, W) == 1) *Y = X, hit = true;
  return hit;
}

// A line from Q along W against an arc a: the nearest ray hit, else the
// fallback unless `adjacent`.
bool line_arc_hit(Vec2 Q, Vec2 W, const ArcSegment& a, bool adjacent, Vec2* Y) {
  Vec2 X1, X2;
  if (IntersectLineCircle(Q, W, a, &X1, &X2) != 0) return false;
  int code = -1;
  const Vec2 X = NearestRayArcHit(Q, W, a, X1, X2, &code);
  if (code == 0) {
    *Y = X;
    return true;
  }
  return !adjacent && fallback_hit(Q, W, a, X1, X2, Y);
}

// The crossing of the current element (a line from S along V, or the arc
// `arc` when it is one) with the earlier element from Q to h.
bool crossing(const ProfileNode* first, const ProfileNode* q, const ProfileNode* h, bool adjacent, Vec2 S, Vec2 V,
              const ArcSegment* arc, Vec2* Y) {
  const Vec2 Q = q->point;
  if (!arc) {
    if (h->kind == 2) return line_arc_hit(S, V, ArcSegmentOf(first, h), adjacent, Y);
    int code = -1;
    const Vec2 X = IntersectLines(S, V, Q, h->point - Q, &code);
    if (code != 0 || !IsPointOnSegment(X, S, V) || !IsPointOnSegment(X, Q, h->point - Q)) return false;
    *Y = X;
    return true;
  }
  if (h->kind != 2) return line_arc_hit(Q, h->point - Q, *arc, adjacent, Y);
  Vec2 X[4];
  int set = 0, code = -1;
  if (IntersectCircles(*arc, ArcSegmentOf(first, h), X, &set) != 0) return false;
  *Y = FirstCommonArcPoint(*arc, ArcSegmentOf(first, h), X, set, &code);
  return code == 0;
}

// Trims at the first earlier element the current one crosses; true when it
// did, with *c the node the walk goes on from.
bool trim_at(ProfileNode* first, ProfileNode** c, Vec2 S, Vec2 V, const ArcSegment* arc) {
  const ProfileNode* before = PredecessorNode(first, *c);
  for (ProfileNode *q = first, *h = first->next; h && h != *c; q = h, h = h->next) {
    Vec2 Y;
    if (!crossing(first, q, h, h == before, S, V, arc, &Y)) continue;
    ProfileNode* cut = *c;
    RemoveNodesBetween(h, cut);
    h->next = cut->next;
    delete cut;
    h->point = Y;
    h->mark = false;
    *c = h;
    return true;
  }
  return false;
}

}  // namespace

ProfileNode* TrimOffsetLoops(ProfileNode* path) {
  for (ProfileNode* c = path; c && c->next; c = c->next) {
    ProfileNode* n = c->next;
    if (n->kind == 2) {
      const ArcSegment a = ArcSegmentOf(path, n);
      trim_at(path, &c, c->point, n->point - c->point, &a);
    } else {
      trim_at(path, &c, c->point, n->point - c->point, nullptr);
    }
  }
  if (path && path->mark) {
    ProfileNode* next = path->next;
    delete path;
    path = next;
  }
  ProfileNode* last = LastProfileNode(path);
  if (last && last->mark && last != path) {
    PredecessorNode(path, last)->next = nullptr;
    delete last;
  }
  return path;
}

}  // namespace zor2d::lathe
