/*
 * Works out which closed contours of a list lie inside which, then orders or splits the list
 * accordingly. ComputeNestingDepths leaves its result on the contours: id counts the contours
 * around one, owner is the one directly around it, and id -1 marks a contour that runs along an
 * earlier one. SortByNesting frees the marked ones and sorts by id, while ExtractOwnerGroup takes
 * out the contours that share an owner and turns them to the wanted senses.
 */
#include "contour/nesting.h"

#include <cmath>
#include <new>
#include <vector>

#include "contour/area.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/point_relations.h"
#include "contour/progress.h"
#include "trace.h"
#include "geom_util.h"
#include "chain_edit_internal.h"
#include "nesting_internal.h"

using namespace cgeom;

namespace {

// Relation of closed contour a to b, both by index: 2 a lies in b, 1 b lies in a, 0 neither found.
// When they run along each other, the pair with a < b gets -1 and its mirror -2; -3 voids a pair
// that names an excluded contour.
struct Pair {
  int a, b;
  int code;
};

// As a guard object it pops the three levels on each early return too.
struct ThreeLevels {
  ThreeLevels() {
    ProgressPush();
    ProgressPush();
    ProgressPush();
  }
  ~ThreeLevels() {
    ProgressPop();
    ProgressPop();
    ProgressPop();
  }
};

}  // namespace

int ComputeNestingDepths(BCnt* list) {
  if (!list) return 0;
  std::vector<BCnt*> closed;
  for (BCnt* h = list; h; h = h->next) {
    h->id = 0;
    h->owner = nullptr;
  }
  int n = 0;
  for (BCnt* h = list; h; h = h->next) n += h->closed ? 1 : 0;
  if (n < 2) return 0;
  ThreeLevels levels;
  if (int r = ProgressStepAt(2, 950, 0, 0, 0, 0)) return r;
  if (int r = ProgressStepAt(1, 1013, 0, 0, 0, 0)) return r;
  double yref = kFar;
  for (BCnt* h = list; h; h = h->next) {
    double a, b, c, d;
    ElementsExtents(h->first, &a, &b, &c, &d);
    yref = std::fmin(yref, b);
  }
  std::vector<Pair> pairs;
  try {
    closed.reserve(n);
    for (BCnt* h = list; h; h = h->next)
      if (h->closed) closed.push_back(h);
    pairs.reserve(size_t(n) * size_t(n - 1));
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b)
        if (a != b) pairs.push_back({a, b, 0});
  } catch (const std::bad_alloc&) {
    return 1;
  }
  // Each row leaves out its diagonal, so later columns move down by one: with n = 4, (2,1) is at
  // 2*3+1 = 7 and (2,3) at 2*3+2 = 8. It must match the order in which the pairs were pushed.
  auto pairIndex = [n](int a, int b) { return a * (n - 1) + (b < a ? b : b - 1); };
  const int last = int(pairs.size()) - 1;
  int visited = 0;
  for (int i = last; i >= 0; --i) {
    if (int r = ProgressStep(959, 3, visited++, last, 0)) return r;
    Pair& p = pairs[i];
    if (p.code != 0) continue;
    BCnt* A = closed[p.a];
    BCnt* B = closed[p.b];
    double x = 0, y = 0;
    int flag = 0;
    double lenA = ChainLength(A->first);
    if (int r = TraceAlongContour(A->first, 0, lenA, B->first, 3, T().tolAccuracy, T().tolFar,
                                  yref, &x, &y, &flag))
      return r;
    Pair& rev = pairs[pairIndex(p.b, p.a)];
    // With flag 0 the traced point x, y decides for the whole of A. If it is not in B the code
    // stays 0, and the mirrored pair still gets its own test.
    if (flag != 0) {
      (p.a < p.b ? p : rev).code = -1;
      (p.a < p.b ? rev : p).code = -2;
    } else if (PointInContour(x, y, B->first)) {
      p.code = 2;
      rev.code = 1;
    }
  }
  // The later contour of a coinciding pair is excluded. Voiding its pairs keeps it from excluding
  // others in turn and from counting towards a depth.
  for (Pair& p : pairs) {
    if (p.code != -1) continue;
    int ex = p.b;
    for (Pair& q : pairs)
      if (q.a == ex || q.b == ex) q.code = -3;
    closed[ex]->id = -1;
  }
  for (int a = 0; a < n; ++a) {
    if (closed[a]->id < 0) continue;
    int depth = 0;
    for (int b = 0; b < n; ++b)
      if (b != a && pairs[pairIndex(a, b)].code == 2) ++depth;
    closed[a]->id = depth;
  }
  for (int a = 0; a < n; ++a) {
    int d = closed[a]->id;
    if (d <= 0) continue;
    for (int b = 0; b < n; ++b) {
      if (b == a) continue;
      // Of all contours around a, the direct one is a single level shallower. Its id is at least
      // 0, so an owner is not an excluded contour.
      if (pairs[pairIndex(a, b)].code == 2 && closed[b]->id == d - 1) {
        closed[a]->owner = closed[b];
        break;
      }
    }
  }
  return 0;
}

namespace {

void MoveAfter(BCnt** list, BCnt* s, BCnt* x) {
  // x comes off first: if it directly followed s, s->next would otherwise still be x and link it
  // to itself.
  RemoveBCnt(x, list);
  x->next = s->next;
  s->next = x;
}

}  // namespace

void FreeExcludedContours(BCnt** list) {
  for (BCnt** link = list; *link;) {
    BCnt* h = *link;
    if (h->id < 0) {
      *link = h->next;
      h->next = nullptr;
      FreeBCnt(h);
    } else {
      link = &h->next;
    }
  }
}

int SortByNesting(int mode, BCnt** list) {
  if (!list) return 0;
  for (BCnt** link = list; *link;) {
    BCnt* h = *link;
    if (!h->first || NormalizeElements(h->first)) {
      *link = h->next;
      h->next = nullptr;
      FreeBCnt(h);
    } else {
      ApplyClosedAndExtents(h);
      link = &h->next;
    }
  }
  if (*list && (*list)->next) {
    if (ComputeNestingDepths(*list)) return 1;
    FreeExcludedContours(list);
  }
  const bool largestFirst = mode == 0 || mode == 1;
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (BCnt** link = list; *link && (*link)->next; link = &(*link)->next) {
      BCnt* u = *link;
      BCnt* v = u->next;
      // Strict comparison keeps contours of equal depth in their order. Largest first, ids 0 2 1
      // become 2 0 1, then 2 1 0.
      if (largestFirst ? v->id > u->id : v->id < u->id) {
        u->next = v->next;
        v->next = u;
        *link = v;
        swapped = true;
        break;  // restart from the head
      }
    }
  }
  if (mode != 1 && mode != 3) return 0;
  // Grouping: bring a contour next to the one it belongs with when other
  // contours stand between them.
  for (int guard = 0; guard < 100000; ++guard) {
    bool moved = false;
    for (BCnt* s = *list; s && !moved; s = s->next) {
      for (BCnt* x = s->next; x && !moved; x = x->next) {
        // Mode 1 has the deeper contours in front, so the owner is sought behind s; mode 3 seeks
        // the contours that s owns.
        bool family = mode == 1 ? x == s->owner : x->owner == s;
        bool sibling = x->id == s->id && x->owner == s->owner;
        bool apart = false;
        for (BCnt* m = s->next; m != x && !apart; m = m->next)
          apart = family ? m->owner != (mode == 1 ? s->owner : s)
                         : (m->id != s->id || m->owner != s->owner);
        if ((family || sibling) && apart) {
          MoveAfter(list, s, x);
          moved = true;
        }
      }
    }
    if (!moved) break;
  }
  return 0;
}

BCnt* ExtractOwnerGroup(BCnt** list, int senseOthers, int senseOwner, const BCnt* head) {
  if (!list || !head) return nullptr;
  // Read before the loop, which relinks head itself if it is in the list.
  void* owner = head->owner;
  BCnt* out = nullptr;
  BCnt* tail = nullptr;
  for (BCnt** link = list; *link;) {
    BCnt* h = *link;
    if (h->owner != owner) {
      link = &h->next;
      continue;
    }
    *link = h->next;
    h->next = nullptr;
    if (tail)
      tail->next = h;
    else
      out = h;
    tail = h;
  }
  for (BCnt* h = out; h; h = h->next) {
    if (!h->closed) continue;
    int o = ContourOrientation(h->first);
    if (o == 0) continue;
    int want = h->owner == h ? senseOwner : senseOthers;
    if (o != want) {
      ReverseElements(&h->first);
      UpdateBCnt(h);
    }
  }
  return out;
}
