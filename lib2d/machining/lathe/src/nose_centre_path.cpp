// The path of the insert's nose centre: every element of the clipped
// profile offset by the nose radius towards the tool, an arc about each
// vertex where the profile turns away from the tool, a concave arc smaller
// than the nose collapsed to the point where the nose touches both its
// ends, and a run-in and run-out along the end tangents that only help to
// cut out the loops the offset makes at concave corners.
#include <initializer_list>
#include <utility>

#include "base/messages.h"
#include "lathe_stages.h"
#include "lib2d/messages2d.h"

namespace zor2d::lathe {

void ShowSetupProgress(double percent) { message2d(600, percent); }

namespace {

// Unit tangent of an arc node's circle at X, in the arc's direction.
Vec2 arc_tangent(const ProfileNode* arc, Vec2 X) {
  return rotated(normalized(X - arc->centre), arc->direction * kPi / 2);
}

// The path being built: nodes appended in order.
struct PathBuilder {
  ProfileNode* head = nullptr;
  ProfileNode* tail = nullptr;
  bool failed = false;

  ProfileNode* append(int kind, Vec2 p) {
    ProfileNode* n = NewProfileNode();
    if (!n) {
      failed = true;
      return nullptr;
    }
    n->kind = kind;
    n->point = p;
    (tail ? tail->next : head) = n;
    tail = n;
    return n;
  }
  void prepend(Vec2 p) {
    ProfileNode* n = NewProfileNode();
    if (!n) {
      failed = true;
      return;
    }
    n->kind = 1, n->point = p, n->mark = true, n->next = head;
    head = n;
    if (!tail) tail = n;
  }
};

// One profile element offset towards the tool.
struct OffsetElement {
  enum Kind { Line, OuterArc, InnerArc, Collapsed } kind = Line;
  Vec2 S, E, S1, E1, V, C;
  double radius = 0;
  int direction = 0;
};

OffsetElement offset_element(const LatheWork& w, const ProfileNode* n, const ProfileNode* e, double R) {
  OffsetElement o;
  o.S = n->point, o.E = e->point;
  if (e->kind != 2) {
    o.V = o.E - o.S;
    const Vec2 O = normalized(rotated(o.V, w.side * kPi / 2)) * R;
    o.S1 = o.S + O, o.E1 = o.E + O;
    return o;
  }
  o.C = e->centre, o.direction = e->direction;
  const double r = e->radius;
  if (e->direction == -w.side || r > R) {
    o.kind = e->direction == -w.side ? OffsetElement::OuterArc : OffsetElement::InnerArc;
    o.radius = e->direction == -w.side ? r + R : r - R;
    o.S1 = o.C + polar(o.radius, angle_of(o.S - o.C));
    o.E1 = o.C + polar(o.radius, angle_of(o.E - o.C));
    return o;
  }
  // The nose touches both ends: the upper common point of the half
  // circles of radius R about them.
  o.kind = OffsetElement::Collapsed;
  ArcSegment a, b;
  for (auto [s, P] : {std::pair{&a, o.S}, std::pair{&b, o.E}}) {
    s->centre = P, s->radius = R, s->direction = -w.side;
    s->start = {P.x - w.side * R, P.y}, s->end = {P.x + w.side * R, P.y};
  }
  Vec2 X[4];
  int set = 0, code = -1;
  IntersectCircles(a, b, X, &set);
  o.S1 = o.E1 = FirstCommonArcPoint(a, b, X, set, &code);
  return o;
}

// The tangential run-in (before the start, in) or run-out (after the end):
// false when none is made.
bool run_point(const LatheWork& w, const OffsetElement& o, double L, bool in, Vec2* p) {
  const int s = in ? 1 : -1;
  const Vec2 P = in ? o.S : o.E;
  if (o.kind == OffsetElement::Collapsed) {
    *p = o.S1 + rotated(o.S1 - P, s * w.side * kPi / 2);
    return true;
  }
  if (std::fabs(L) <= kTol) return false;
  const Vec2 end = in ? o.S1 : o.E1;
  if (o.kind == OffsetElement::Line) *p = end - s * normalized(o.V) * L;
  else if (o.kind == OffsetElement::OuterArc) *p = end + rotated(polar(L, angle_of(P - o.C)), s * w.side * kPi / 2);
  else *p = end + rotated(polar(L, angle_of(P - o.C)), -s * w.side * kPi / 2);
  return true;
}

}  // namespace

double ProfileTurnAngle(const ProfileNode* predecessor, const ProfileNode* node) {
  if (!predecessor || predecessor == node || !node->next) return 0;
  const Vec2 in = node->kind == 2 ? arc_tangent(node, node->point) : node->point - predecessor->point;
  const ProfileNode* out = node->next;
  const Vec2 outT = out->kind == 2 ? arc_tangent(out, node->point) : out->point - node->point;
  return SignedAngle(in, outT);
}

ProfileNode* OffsetProfileByNose(const LatheWork& w, double R, double L) {
  PathBuilder path;
  const ProfileNode* pred = nullptr;
  for (const ProfileNode* n = w.head; n && n->next && !path.failed; pred = n, n = n->next) {
    const ProfileNode* e = n->next;
    const OffsetElement o = offset_element(w, n, e, R);
    if (!pred) {
      path.append(1, o.S1);
      Vec2 p;
      if (run_point(w, o, L, true, &p)) path.prepend(p);
    } else {
      const double turn = ProfileTurnAngle(pred, n);
      const bool convex = std::fabs(turn) > kTol && sign(turn) == -w.side;
      ProfileNode* corner = path.append(convex ? 2 : 1, o.S1);
      if (corner && convex) {
        corner->direction = -w.side, corner->centre = n->point, corner->radius = R;
        if (std::fabs(turn) < kPi - w.margin) corner->id = kCornerArcId;
      }
    }
    if (o.kind != OffsetElement::Collapsed) {
      ProfileNode* off = path.append(o.kind == OffsetElement::Line ? 1 : 2, o.E1);
      if (off && o.kind != OffsetElement::Line) off->centre = o.C, off->radius = o.radius, off->direction = o.direction;
    }
    Vec2 p;
    if (!e->next && run_point(w, o, L, false, &p))
      if (ProfileNode* out = path.append(1, p)) out->mark = true;
  }
  if (path.failed) {
    FreeProfile(path.head);
    return nullptr;
  }
  return path.head;
}

ProfileNode* BuildNoseCentrePath(const LatheWork& w, double R, double L) {
  if (!w.head || !w.head->next) return nullptr;
  ShowSetupProgress(60.0);
  ProfileNode* path = OffsetProfileByNose(w, R, L);
  ShowSetupProgress(90.0);
  return path ? TrimOffsetLoops(path) : nullptr;
}

}  // namespace zor2d::lathe
