/*
 * Keeps a cutter profile as a singly linked list that owns its nodes, copied from a contour chain
 * and converted back to one after editing. A node holds only the end of its segment, so an arc's
 * start is its predecessor's point, and each insertion, removal or move also changes the segment
 * that follows. Edits therefore work from predecessors, found by walking from the head.
 */
#include "lathe_profile.h"

#include <initializer_list>
#include <new>

#include "contour/alloc.h"
#include "lib2d/settings2d.h"

namespace zor2d::lathe {

ProfileNode* NewProfileNode() { return new (std::nothrow) ProfileNode; }

void FreeProfile(ProfileNode* first) {
  while (first) {
    ProfileNode* next = first->next;
    delete first;
    first = next;
  }
}

// Null stands for an empty chain as well as a failed allocation; in the latter case the nodes
// already made are freed first.
ProfileNode* CopyBCntChainToProfile(const BCntElement* first) {
  ProfileNode* head = nullptr;
  ProfileNode** tail = &head;
  for (const BCntElement* e = first; e; e = e->next) {
    ProfileNode* n = NewProfileNode();
    if (!n) {
      FreeProfile(head);
      return nullptr;
    }
    n->id = e->id, n->kind = e->kind, n->direction = e->arcDir;
    n->point = {e->x, e->y}, n->centre = {e->cx, e->cy}, n->radius = e->radius;
    *tail = n;
    tail = &n->next;
  }
  return head;
}

BCntElement* ProfileToBCntChain(const ProfileNode* first) {
  BCntElement* head = nullptr;
  BCntElement* last = nullptr;
  for (const ProfileNode* n = first; n; n = n->next) {
    auto* e = static_cast<BCntElement*>(ContourCalloc(sizeof(BCntElement)));
    if (!e) {
      for (BCntElement* f = head; f;) {
        BCntElement* next = f->next;
        ContourFree(f);
        f = next;
      }
      return nullptr;
    }
    // Nodes turned into lines can keep an old direction, because SetNodeLine and
    // RemoveNodesBetween change only the kind, so it is cleared here. The last element's next is
    // not written and relies on zeroed memory.
    e->id = n->id, e->kind = n->kind, e->arcDir = n->kind == 2 ? n->direction : 0;
    e->x = n->point.x, e->y = n->point.y, e->cx = n->centre.x, e->cy = n->centre.y, e->radius = n->radius;
    e->prev = last;
    (last ? last->next : head) = e;
    last = e;
  }
  return head;
}

ArcSegment ArcSegmentOf(const ProfileNode* first, const ProfileNode* node) {
  ArcSegment s;
  if (!node || node->kind != 2) return s;
  const ProfileNode* p = first;
  while (p && p->next != node) p = p->next;
  return ArcSegmentAfter(p, node);
}

ArcSegment ArcSegmentAfter(const ProfileNode* predecessor, const ProfileNode* node) {
  ArcSegment s;
  if (!node || node->kind != 2) return s;
  if (predecessor) s.start = predecessor->point;
  s.end = node->point, s.centre = node->centre, s.radius = node->radius, s.direction = node->direction;
  return s;
}

ProfileNode* InsertNodeAfter(ProfileNode* node) {
  ProfileNode* n = NewProfileNode();
  if (!n) return nullptr;
  n->next = node->next;
  node->next = n;
  return n;
}

ProfileNode* InsertNodeBefore(LatheWork& w, ProfileNode* node) {
  ProfileNode* p = PredecessorNode(w.head, node);
  // Nothing can go before the head, as that would need a new head. A node that is not in the list,
  // or null, yields the last node as predecessor, so the new one is appended.
  if (!p || p == node) return nullptr;
  return InsertNodeAfter(p);
}

ProfileNode* PredecessorNode(ProfileNode* from, const ProfileNode* node) {
  if (!from || from == node) return from;
  while (from->next && from->next != node) from = from->next;
  return from;
}

ProfileNode* LastProfileNode(ProfileNode* first) {
  while (first && first->next) first = first->next;
  return first;
}

int ProfileNodeOrder(const ProfileNode* a, const ProfileNode* b) {
  if (a == b) return 0;
  for (const ProfileNode* n = a; n; n = n->next)
    if (n == b) return -1;
  return 1;
}

void RemoveNodesBetween(ProfileNode* a, ProfileNode* b) {
  // Done ahead of the early returns, since an arc into b no longer fits once its start changes. b
  // must follow a or be null; null frees the whole tail.
  if (b && b->kind == 2) b->kind = 1;
  if (!a || b == a || a->next == b) return;
  ProfileNode* n = a->next;
  while (n && n != b) {
    ProfileNode* next = n->next;
    delete n;
    n = next;
  }
  a->next = b;
}

void SetNodeLine(ProfileNode* node, Vec2 p) {
  node->point = p;
  node->kind = 1;
}

void SetNodeArc(ProfileNode* node, const ArcSegment& s) {
  node->point = s.start;
  // The arc's data belongs to the node at its end. That node's kind is left as it is, so it must
  // already be an arc.
  if (ProfileNode* n = node->next) {
    n->point = s.end, n->centre = s.centre, n->radius = s.radius, n->direction = s.direction;
  }
}

void TranslateProfile(ProfileNode* first, Vec2 d) {
  for (ProfileNode* n = first; n; n = n->next) {
    n->point = n->point + d;
    n->centre = n->centre + d;
  }
}

void RotateProfileAbout(ProfileNode* first, Vec2 centre, double angle) {
  for (ProfileNode* n = first; n; n = n->next) {
    n->point = centre + rotated(n->point - centre, angle);
    n->centre = centre + rotated(n->centre - centre, angle);
  }
}

void RotateArcSegmentAbout(ArcSegment& s, Vec2 centre, double angle) {
  for (Vec2* p : {&s.start, &s.end, &s.centre}) *p = centre + rotated(*p - centre, angle);
}

void SharpenCornerArcs(const LatheWork& w, ProfileNode* first) {
  for (ProfileNode* p = first; p && p->next; p = p->next) {
    ProfileNode* a = p->next;
    if (a->kind != 2 || a->id != kCornerArcId) continue;
    const Vec2 q = p->point, s = a->point, c = a->centre;
    // Turning each radius by a quarter gives the tangents at both arc ends. An arc from (1,0) to
    // (0,1) about the origin gets its corner at (1,1).
    const Vec2 tq = rotated(q - c, -w.side * kPi / 2), ts = rotated(s - c, w.side * kPi / 2);
    int code = 0;
    const Vec2 X = IntersectLines(q, tq, s, ts, &code);
    // A half-turn arc has parallel tangents that never cross, so it stays an arc.
    if (code != 0) continue;
    ProfileNode* corner = InsertNodeAfter(p);
    if (!corner) return;
    SetNodeLine(corner, X);
    a->kind = 1;
    a->direction = 0;
    p = corner;
  }
}

void DropShortSteps(LatheWork& w) {
  const double tol = get_Zor_epsilon_2d();
  for (ProfileNode* n = w.head; n && n->next;) {
    ProfileNode* next = n->next;
    // Measures from the last node kept, so small steps add up: with a tolerance of 1, points at 0,
    // 0.6 and 1.2 lose only 0.6.
    if (std::fabs(next->point.x - n->point.x) < tol && std::fabs(next->point.y - n->point.y) < tol) {
      n->next = next->next;
      delete next;
    } else {
      n = next;
    }
  }
}

}  // namespace zor2d::lathe
