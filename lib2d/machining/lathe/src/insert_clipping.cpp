// The clipping of the working profile to what the insert reaches: at each
// profile point the two cutting edges are extended away from the tip;
// where an extended edge enters the material through the profile, the
// stretch between is replaced by a line along the edge, and an end of the
// profile wholly in the shadow of an edge is cut off.
#include <algorithm>
#include <vector>

#include "lathe_stages.h"

namespace zor2d::lathe {
namespace {

constexpr double kRay = 100000;

struct Hit {
  ProfileNode* before;  // the node before the hit element
  Vec2 X;
  Vec2 normal;          // the element's tool-side normal at X
  int kind;
};

struct Clipping {
  LatheWork& w;
  Vec2 d1, d2;

  Vec2 tool_normal(const ProfileNode* e, Vec2 S, Vec2 X) const {
    if (e->kind == 2) return (-w.side * e->direction) * (X - e->centre);
    return rotated(e->point - S, w.side * kPi / 2);
  }

  int ray_free(Vec2 P, Vec2 d) const {
    for (const ProfileNode *q = w.head, *h = q ? q->next : nullptr; h; q = h, h = h->next) {
      if (h->kind == 2) {
        const ArcSegment s = ArcSegmentAfter(q, h);
        Vec2 X1, X2;
        int code = -1;
        if (IntersectLineCircle(P, d, s, &X1, &X2) == 0) {
          NearestRayArcHit(P, d, s, X1, X2, &code);
          if (code == 0) return -1;
        }
      } else {
        int code = -1;
        const Vec2 S = q->point, V = h->point - S, X = IntersectLines(P, d, S, V, &code);
        if (code == 0 && IsPointOnSegment(X, P, d) && IsPointOnSegment(X, S, V) && length(X - P) > kTol) return -1;
      }
    }
    return 1;
  }

  int on_side(Vec2 P, Vec2 A, Vec2 B) const {
    const int s0 = sign(cross(A, B));
    const auto off = [&](Vec2 V) { return sign(cross(A, V)) != s0 && cross(A, V) != 0; };
    for (const ProfileNode *p = nullptr, *n = w.head; n; p = n, n = n->next) {
      Vec2 T = n->point;
      if (n->kind == 2) {
        const ArcSegment s = ArcSegmentAfter(p, n);
        Vec2 T0 = polar(s.radius, angle_of(A) + kPi / 2);
        if (dot(T0, -B) < 0) T0 = polar(s.radius, angle_of(A) - kPi / 2);
        T = s.centre + T0;
        if (IsPointOnArc(T, s) == -1) {
          const Vec2 V = s.start - P;
          if (off(V) && length(V) != 0) return 0;
          T = s.end;
        }
      }
      if (off(T - P)) return 0;
    }
    return 1;
  }

  // Every crossing of the ray from P along D with the profile, walking the
  // elements forward or backward.
  std::vector<Hit> hits(Vec2 P, Vec2 D, bool forward) const {
    std::vector<std::pair<ProfileNode*, ProfileNode*>> elements;
    for (ProfileNode *q = w.head, *h = q ? q->next : nullptr; h; q = h, h = h->next) elements.push_back({q, h});
    if (!forward) std::reverse(elements.begin(), elements.end());
    std::vector<Hit> found;
    for (size_t i = 0; i < elements.size(); ++i) {
      auto [q, h] = elements[i];
      if (h->kind == 2) {
        const ArcSegment s = ArcSegmentAfter(q, h);
        Vec2 X[2];
        if (IntersectLineCircle(P, D, s, &X[0], &X[1]) != 0) continue;
        for (Vec2 x : X)
          if (IsPointOnArc(x, s) == 1 && IsPointOnSegment(x, P, D) == 1 && length(x - P) > kTol)
            found.push_back({q, x, tool_normal(h, q->point, x), 2});
        continue;
      }
      int code = -1;
      const Vec2 S = q->point, V = h->point - S, X = IntersectLines(P, D, S, V, &code);
      if (code == 2) ++i;  // the ray runs along this element: the next one is passed over
      else if (code == 0 && IsPointOnSegment(X, P, D) && IsPointOnSegment(X, S, V) && length(X - P) > kTol)
        found.push_back({q, X, tool_normal(h, S, X), 1});
    }
    return found;
  }

  int along_edge(ProfileNode** n, Vec2 P, Vec2 D, bool forward) {
    const std::vector<Hit> found = hits(P, D, forward);
    if (found.empty()) return -1;
    std::vector<Vec2> points;
    for (const Hit& h : found) points.push_back(h.X);
    const Hit& hit = found[NearestPointIndex(points.data(), static_cast<int>(points.size()), P)];
    const bool enters = hit.kind == 2 ? dot(hit.normal, D) <= 0 : std::fabs(SignedAngle(hit.normal, D)) > kPi / 2;
    if (enters) {
      splice(hit.before, hit.X, n, P);
      return 0;
    }
    return ProfileNodeOrder(hit.before, *n) == 1 ? 0 : -1;
  }

  // The profile between X (on the element after m) and P becomes the
  // straight segment between them.
  void splice(ProfileNode* m, Vec2 X, ProfileNode** n, Vec2 P) {
    ProfileNode* h = m->next;
    if (ProfileNodeOrder(h, *n) == 1) {
      (*n)->point = P;
      if (m == *n) m = InsertNodeAfter(m);
      if (!m) return;
      SetNodeLine(m, X);
      RemoveNodesBetween(*n, m);
      return;
    }
    h->point = X;
    ProfileNode* line = nullptr;
    if (h == *n) line = InsertNodeAfter(*n);
    else if ((*n)->kind == 2 && (*n)->direction != w.side) line = InsertNodeBefore(w, *n);
    else (*n)->point = P;
    if (line) {
      SetNodeLine(line, P);
      *n = line;
    }
    RemoveNodesBetween(h, *n);
  }

  void cut_end(ProfileNode* n, Vec2 P, bool tail) {
    if (tail) {
      if (n->kind == 2) n->point = P;
      FreeProfile(n->next);
      n->next = nullptr;
      return;
    }
    ProfileNode* node = n->kind == 2 ? PredecessorNode(w.head, n) : n;
    node->point = P;
    if (node == w.head) return;
    RemoveNodesBetween(w.head, node);
    delete w.head;
    w.head = node;
    node->kind = 0;
  }

  // Returns the node the examination ended on.
  ProfileNode* at_point(ProfileNode* n, Vec2 P) {
    if (ray_free(P, d1) == -1 || ray_free(P, d2) == -1) return n;
    if (on_side(P, d1, rotated(d1, kPi / 2)) && on_side(P, d2, rotated(d2, -kPi / 2))) return n;
    const int a = along_edge(&n, P, -d1, true);
    const int b = along_edge(&n, P, -d2, false);
    if (a == -1 && on_side(P, d1, rotated(d1, -kPi / 2)) && n != w.head && n->next) cut_end(n, P, w.side == -1);
    if (b == -1 && on_side(P, d2, rotated(d2, kPi / 2)) && n != w.head && n->next) cut_end(n, P, w.side == 1);
    return n;
  }
};

bool in_profile(const ProfileNode* first, const ProfileNode* node) {
  for (; first; first = first->next)
    if (first == node) return true;
  return false;
}

}  // namespace

void ClipProfileByInsert(LatheWork& w, double rho, double epsilon) {
  Clipping c{w, polar(kRay, rho), polar(kRay, rho + epsilon)};
  ShowSetupProgress(30.0);
  for (ProfileNode* n = w.head; n; n = n->next) {
    std::vector<Vec2> points;
    if (n->kind == 2) {
      const ArcSegment s = ArcSegmentOf(w.head, n);
      if (s.direction != w.side)
        for (double t : {angle_of(c.d1) + kPi / 2, angle_of(c.d1) - kPi / 2, angle_of(c.d2) + kPi / 2,
                         angle_of(c.d2) - kPi / 2}) {
          const Vec2 T = s.centre + polar(s.radius, t);
          if (IsPointOnArc(T, s) == 1) points.push_back(T);
        }
      points.push_back(s.end);
    } else {
      points.push_back(n->point);
    }
    // A node the clipping frees is not visited again: the walk goes on from
    // the node the examination ended on.
    for (Vec2 P : points) {
      ProfileNode* last = c.at_point(n, P);
      if (!in_profile(w.head, n)) n = last;
    }
  }
}

}  // namespace zor2d::lathe
