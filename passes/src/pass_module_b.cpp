// Pass module B: parameters, the run with its stages, and the loop trees.
#include "passes/pass_module_b.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "contour/alloc.h"
#include "contour/area.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/contour_distance.h"
#include "contour/element_distance.h"
#include "contour/host_hooks.h"
#include "passes/path_accumulator.h"
#include "passes/path_cleanup.h"
#include "contour/point_relations.h"
#include "contour/progress.h"
#include "contour/tolerances.h"
#include "pass_module_b_state.h"
#include "passes_context.h"

// Turns the clearance contours and the loops into one tool path. PassModuleBInit stores the
// parameters first; PassModuleBRun then resets the shared state gPassB, lets RunStages do the
// work, and frees what the run allocated. The stages copy the loops into groups, nest them into
// trees below the roots, then chain, link and emit them, each building on the links the one before
// left in gPassB. A nonzero status from a stage ends the run at once. The helpers further down
// serve these stages: progress, the loop stack, sibling lists and the clearance test.
PassBState& gPassB = gPassesContext.passB;

namespace {

constexpr double kAngle = 3.14159;  // the spike rule's straight angle, as written
constexpr int kProgressMessage = 958;
// Message 957 until the shell supplies its own text: position and size.
constexpr const char* kSkippedText =
    "Pocket area at X %.3f Y %.3f (%.3f mm2) left uncut: no entry fits into it";

// A null source gives a record without a chain, which is how PassBPrepare makes group records. On
// failure the result is null and *status is 1; on success *status is left alone.
PassBLoop* NewLoop(const BCntElement* source, int* status) {
  auto* l = static_cast<PassBLoop*>(ContourCalloc(sizeof(PassBLoop)));
  if (!l) {
    *status = 1;
    return nullptr;
  }
  if (source && CopyBCntElements(source, &l->chain)) {
    ContourFree(l);
    *status = 1;
    return nullptr;
  }
  if (l->chain) MeasureElements(l->chain);
  return l;
}

void FreeLoopRecord(PassBLoop* l) {
  FreeBCntElements(&l->chain);
  ContourFree(l);
}

}  // namespace

// Every loop record, clearance copy and group record with the stack.
void PassBFreeLoops() {
  // Loops are reachable from their groups (nextInGroup) whatever the trees.
  for (PassBLoop* g = gPassB.groups; g;) {
    // The link is read before the record is freed, here and in the two loops below.
    PassBLoop* ng = g->nextInGroup;
    for (PassBLoop* l = g->firstChild; l;) {
      PassBLoop* nl = l->nextInGroup;
      FreeLoopRecord(l);
      l = nl;
    }
    // A group record was made without a chain, so only the record itself goes.
    ContourFree(g);
    g = ng;
  }
  for (PassBLoop* c = gPassB.clearanceCopies; c;) {
    PassBLoop* n = c->nextInGroup;
    FreeLoopRecord(c);
    c = n;
  }
  ContourFree(gPassB.stack);
  // The tree pointers refer to records just freed. With everything cleared, a second call finds
  // nothing to free, and the next push allocates a new stack.
  gPassB.groups = nullptr;
  gPassB.clearanceCopies = nullptr;
  gPassB.roots = nullptr;
  gPassB.skippedRoots = nullptr;
  gPassB.stack = nullptr;
  gPassB.stackCapacity = 0;
  gPassB.stackTop = -1;
}

// Only the first point of p is tested. That answers for the whole loop as long as the two contours
// do not cross; if they do, the result depends on where p starts.
static bool InsideLoop(const PassBLoop* p, const PassBLoop* q) {
  return PointInContour(p->chain->x, p->chain->y, q->chain) != 0;
}

// Each record is linked into gPassB as soon as it exists, so an early return leaks none of them:
// PassModuleBRun calls PassBFreeLoops whatever the status. Contours of fewer than two elements are
// left out.
int PassBPrepare(BCnt* clearance, BCnt* loops) {
  PassBLoop** tailC = &gPassB.clearanceCopies;
  for (BCnt* c = clearance; c; c = c->next) {
    if (CountElements(c->first) < 2) continue;
    // This changes the caller's own contours, before they are copied. RunStages later hands the
    // same list to ContoursToPieceItems, which therefore sees the cleared directions too.
    for (BCntElement* e = c->first; e; e = e->next)
      if (e->kind != 2) e->arcDir = 0;
    int st = 0;
    PassBLoop* l = NewLoop(c->first, &st);
    if (!l) return st;
    *tailC = l;
    tailC = &l->nextInGroup;
  }
  if (!gPassB.clearanceCopies) return kPassBNothing;
  PassBLoop** tailG = &gPassB.groups;
  PassBLoop* group = nullptr;
  PassBLoop** tailL = nullptr;
  int groupNumber = 0;
  int lastId = 0;
  for (BCnt* c = loops; c; c = c->next) {
    if (CountElements(c->first) < 2) continue;
    int st = 0;
    // A group is a run of neighbouring loops with equal id, so the input order matters: ids 3, 3,
    // 7, 3 give groups 1, 1, 2, 3.
    if (!group || c->id != lastId) {
      group = NewLoop(nullptr, &st);
      if (!group) return st;
      *tailG = group;
      tailG = &group->nextInGroup;
      tailL = &group->firstChild;
      group->group = ++groupNumber;
    }
    lastId = c->id;
    PassBLoop* l = NewLoop(c->first, &st);
    if (!l) return st;
    l->group = groupNumber;
    l->orientation = ContourOrientation(l->chain);
    // Zero must not remain, because PassBReversed multiplies the orientation by the sense and
    // looks at the sign.
    if (l->orientation == 0) l->orientation = -1;
    *tailL = l;
    tailL = &l->nextInGroup;
  }
  return 0;
}

// The new point takes its z from the element at the cursor.
static int InsertLine(BCntElement** cursor, double x, double y) {
  return AddBCntElement(cursor, 0, 1, 0, x, y, (*cursor)->z, 0, 0, 0, 0, 0, 0, 0);
}

// At a corner the loop gets a line out to a point at distance h and a line back to the vertex.
// Returns 1 if an insertion fails.
int PassBCornerSpikes() {
  const PassBParams& p = gPassB.work;
  const double c = p.step - p.diameter / 2 + p.cornerTerm;
  for (PassBLoop* g = gPassB.groups; g; g = g->nextInGroup) {
    for (PassBLoop* l = g->firstChild; l; l = l->nextInGroup) {
      // The first group's loops run along the boundary: no spikes there.
      if (c > 0.01 && l->group != 1 && CountElements(l->chain) > 2) {
        BCntElement* first = l->chain;
        for (BCntElement* v = first->next; v; v = v->next) {
          // The last vertex is followed by the second element, not the first, as suits a closed
          // chain whose last point repeats its first.
          BCntElement* following = v->next ? v->next : first->next;
          const double a = JunctionAngle(v->prev, v, following);
          const double e = std::fabs(a);
          double h;
          // With diameter 10, step 8 and cornerTerm 0, c is 3. A 60 degree corner gives h = 3 /
          // 0.5 - 5 = 1, so a spike is added; a right angle gives 4.24 - 5, below 0.1, and gets
          // none. Angles near zero skip the division and take the tool radius; straight ones get
          // -1 and so no spike.
          if (e < 0.01) h = p.diameter / 2;
          else if (std::fabs(e - kAngle) >= 0.01) h = c / std::sin(e / 2) - p.diameter / 2;
          else h = -1;
          // For small angles the division grows without bound, so the length is capped at one
          // step.
          if (h > p.step) h = p.step;
          if (h <= 0.1) continue;
          const double turn = l->orientation < 1 ? a / 2 + kAngle : kAngle - a / 2;
          double tx, ty;
          CornerRayPoint(v->prev, v, h, turn, &tx, &ty);
          // A coordinate this large is taken to mean that no usable point was found.
          if (tx >= 1e9) continue;
          BCntElement* cur = v;
          if (InsertLine(&cur, tx, ty) || InsertLine(&cur, v->x, v->y)) return 1;
          // Going on from the cursor passes over the inserted points, so the spike is not itself
          // treated as a corner.
          v = cur;
        }
      }
      NormalizeElements(l->chain);
      MeasureElements(l->chain);
    }
  }
  return 0;
}

// Builds gPassB.roots from group 1. A loop's depth is the number of loops around it: even depths
// become roots, odd ones become islands below a root. For A around B around C around D the depths
// are 0, 1, 2, 3, the root chain is C, A, and D goes below C and B below A.
int PassBNestFirstGroup() {
  PassBLoop* g1 = gPassB.groups;
  int n = 0;
  for (PassBLoop* l = g1->firstChild; l; l = l->nextInGroup) ++n;
  if (n == 1) {
    gPassB.roots = g1->firstChild;
    return 0;
  }
  auto* loops = static_cast<PassBLoop**>(ContourCalloc(sizeof(PassBLoop*) * n));
  // Entry p * n + q tells whether loop p lies in loop q, so the row is the inner loop.
  auto* inside = static_cast<char*>(ContourCalloc(static_cast<size_t>(n) * n));
  auto* taken = static_cast<char*>(ContourCalloc(n));
  auto* depth = static_cast<int*>(ContourCalloc(sizeof(int) * n));
  int st = 0;
  if (!loops || !inside || !taken || !depth) st = 1;
  if (!st) {
    int i = 0;
    for (PassBLoop* l = g1->firstChild; l; l = l->nextInGroup) loops[i++] = l;
    const double share = (gPassB.stageEnd - gPassB.percent) / (static_cast<double>(n) * n);
    for (int p = 0; p < n && !st; ++p)
      for (int q = 0; q < n && !st; ++q) {
        if (p == q) continue;
        inside[p * n + q] = InsideLoop(loops[p], loops[q]);
        if (inside[p * n + q]) ++depth[p];
        st = PassBAdvance(share);
      }
  }
  if (!st) {
    // Outer loops (even depth) become roots, deepest first; the later of
    // equal depth first. The key lives in `group` until the roots are chained.
    int k = 0;
    // In the example above A gets 1001 and C gets 3002. Zero marks a loop that is no root, and -1
    // later marks one already chained.
    for (int p = 0; p < n; ++p) loops[p]->group = (depth[p] % 2) ? 0 : 1001 + 1000 * depth[p] + k++;
    PassBLoop* roots = nullptr;
    for (;;) {
      int best = -1;
      for (int p = 0; p < n; ++p)
        if (loops[p]->group > 0 && (best < 0 || loops[p]->group > loops[best]->group)) best = p;
      if (best < 0) break;
      loops[best]->group = -1;  // chained
      PassBLoop** tail = &roots;
      while (*tail) tail = &(*tail)->nextSibling;
      *tail = loops[best];
      loops[best]->prevSibling = nullptr;
    }
    for (PassBLoop* r = roots; r && r->nextSibling; r = r->nextSibling) r->nextSibling->prevSibling = r;
    // The group field served as sort key and gets its real value 1 back. Loops that are no roots
    // lose their old sibling links here, before they are pushed below a root.
    for (int p = 0; p < n; ++p) {
      if (loops[p]->group != -1) {
        loops[p]->nextSibling = loops[p]->prevSibling = nullptr;
      }
      loops[p]->group = 1;
      loops[p]->firstChild = nullptr;
    }
    gPassB.roots = roots;
    // A root is never the child of another root.
    for (PassBLoop* r = roots; r; r = r->nextSibling)
      for (int p = 0; p < n; ++p)
        if (loops[p] == r) taken[p] = 1;
    for (PassBLoop* r = roots; r; r = r->nextSibling) {
      int ri = 0;
      while (loops[ri] != r) ++ri;
      for (int p = 0; p < n; ++p) {
        // The first root in the chain that contains the loop wins. As deeper roots come first,
        // that is the innermost one.
        if (taken[p] || !inside[p * n + ri]) continue;
        taken[p] = 1;
        loops[p]->island = 1;
        loops[p]->parent = r;
        PassBPushFrontChild(r, loops[p]);
      }
    }
  }
  ContourFree(loops);
  ContourFree(inside);
  ContourFree(taken);
  ContourFree(depth);
  return st;
}

static bool SingleRoot() { return gPassB.roots && !gPassB.roots->nextSibling; }

// Hangs the loops of group 2 and up below the roots. Nesting here looks only at loops of the same
// group; nesting between groups is left to PassBClassifyLoops.
int PassBAttachGroups() {
  for (PassBLoop* g = gPassB.groups ? gPassB.groups->nextInGroup : nullptr; g; g = g->nextInGroup) {
    for (PassBLoop* l = g->firstChild; l; l = l->nextInGroup) {
      // With a single root the loop is attached without a containment test, so kPassBOutsideRoots
      // can only arise with several roots.
      PassBLoop* root = SingleRoot() ? gPassB.roots : nullptr;
      for (PassBLoop* r = gPassB.roots; r && !root; r = r->nextSibling) {
        if (int st = PassBAdvance(0.1)) return st;
        if (InsideLoop(l, r)) root = r;
      }
      if (!root) return kPassBOutsideRoots;
      l->parent = root;
      PassBPushFrontChild(root, l);
    }
    // Within a root, a loop of this group inside another of it goes below it.
    for (PassBLoop* r = gPassB.roots; r; r = r->nextSibling) {
      // The walk uses nextInGroup because unlinking and pushing rewrite the sibling links during
      // it.
      for (PassBLoop* l = g->firstChild; l; l = l->nextInGroup) {
        if (l->parent != r) continue;
        for (PassBLoop* o = g->firstChild; o; o = o->nextInGroup) {
          // A container must still hang directly below r, so a loop already moved below another
          // one is not considered.
          if (o == l || o->parent != r || !InsideLoop(l, o)) continue;
          PassBUnlinkChild(l);
          l->parent = o;
          l->island = 1;
          PassBPushFrontChild(o, l);
          break;
        }
      }
    }
  }
  return 0;
}

// Nests a list of siblings: a sibling inside another goes below it.
int PassBClassifyLoops(PassBLoop* parent) {
  // Each round moves at least one loop out of the list, so the search ends. It starts over after a
  // move because the sibling links have changed.
  for (;;) {
    PassBLoop* container = nullptr;
    PassBLoop* other = nullptr;
    for (PassBLoop* q = parent->firstChild; q && !container; q = q->nextSibling)
      for (PassBLoop* s = q->nextSibling; s; s = s->nextSibling) {
        if (InsideLoop(s, q)) {
          container = q;
          other = s;
          break;
        }
        if (InsideLoop(q, s)) {
          container = s;
          other = q;
          break;
        }
        if (int st = PassBAdvance(0.01)) return st;
      }
    if (!container) return 0;
    for (PassBLoop* s = parent->firstChild; s;) {
      // Taken beforehand, since the move below overwrites s->nextSibling.
      PassBLoop* next = s->nextSibling;
      if (s != container && (s == other || InsideLoop(s, container))) {
        PassBUnlinkChild(s);
        s->parent = container;
        PassBPushFrontChild(container, s);
      }
      s = next;
    }
  }
}

// Works from the top down: a loop's children are sorted out before they are pushed, so those that
// moved are reached through their new parent and classified again there.
int PassBNestSiblingsAll() {
  int total = 0;
  for (PassBLoop* g = gPassB.groups; g; g = g->nextInGroup)
    for (PassBLoop* l = g->firstChild; l; l = l->nextInGroup) ++total;
  const double share = (gPassB.stageEnd - gPassB.percent) / (total > 0 ? total : 1);
  for (PassBLoop* r = gPassB.roots; r; r = r->nextSibling) {
    if (PassBStackPush(r)) return 1;
    while (PassBLoop* l = PassBStackPop()) {
      if (l->firstChild && l->firstChild->nextSibling)
        if (int st = PassBClassifyLoops(l)) return st;
      for (PassBLoop* c = l->firstChild; c; c = c->nextSibling)
        if (PassBStackPush(c)) return 1;
      if (int st = PassBAdvance(share)) return st;
    }
  }
  return 0;
}

int PassBNumberTrees() {
  int number = 0;
  for (PassBLoop* r = gPassB.roots; r; r = r->nextSibling) {
    ++number;
    r->tree = number;
    r->loopCount = 1;
    r->topGroup = 1;
    PassBLoop** all = nullptr;
    int n = 0;
    if (PassBTreeLoops(r, &all, &n)) return 1;
    // Entry 0 is the root itself, already counted in loopCount.
    for (int i = 1; i < n; ++i) {
      all[i]->tree = number;
      ++r->loopCount;
      if (all[i]->group > r->topGroup) r->topGroup = all[i]->group;
    }
    ContourFree(all);
  }
  return 0;
}

namespace {

// Each stageEnd is set before its stage runs, because PassBAdvance never lets the percentage pass
// it and PassBFinishStage then jumps to it.
int RunStages(BCnt* clearance, BCnt* loops, BCnt** path) {
  gPassB.stageEnd = 5;
  if (int st = PassBPrepare(clearance, loops)) return st;
  if (!gPassB.groups || !gPassB.groups->firstChild) return kPassBNothing;
  gPassB.clearance = clearance;
  if (int r = ContoursToPieceItems(clearance, 0, &gPassB.clearancePieces))
    return r == 10 ? kPassBCancelled : kPassBOutOfMemory;
  if (int st = PassBCornerSpikes()) return st;
  if (int st = PassBFinishStage()) return st;
  gPassB.stageEnd = 10;
  if (int st = PassBNestFirstGroup()) return st;
  if (int st = PassBFinishStage()) return st;
  gPassB.stageEnd = 20;
  if (int st = PassBAttachGroups()) return st;
  if (int st = PassBFinishStage()) return st;
  gPassB.stageEnd = 50;
  if (int st = PassBNestSiblingsAll()) return st;
  if (int st = PassBNumberTrees()) return st;
  if (int st = PassBFinishStage()) return st;
  gPassB.stageEnd = 70;
  if (gPassB.work.mode & (4 | 8))
    if (int st = PassBStartPoint()) return st;
  if (int st = PassBChainNested()) return st;
  // A tree that takes no entry is left out and named; the rest is cut.
  if (int st = PassBSkipUnenterable()) return st;
  if (int st = PassBFinishStage()) return st;
  gPassB.stageEnd = 80;
  if (int st = PassBChainSiblingsAll()) return st;
  if (int st = PassBFinishStage()) return st;
  gPassB.stageEnd = 100;
  if (int st = PassBLinkRemaining()) return st;
  int st = PassBEmit(path);
  if (!st && !gPassB.cleanUpOff) st = PassBCleanUp();
  if (!st) st = PassBFinishStage();
  if (st) PathPointsFree(path);
  // Set after the path has been freed for real failures, so this nonzero status still comes with a
  // usable path.
  if (!st && gPassB.skippedCount > 0) st = kPassBTreesSkipped;
  return st;
}

}  // namespace

// `link` points at the pointer that leads to the current root. After a removal it already leads to
// the next one, so it moves on only past roots that are kept.
int PassBSkipUnenterable() {
  PassBLoop** link = &gPassB.roots;
  while (PassBLoop* r = *link) {
    if (r->startLoop && r->startVertex) {
      link = &r->nextSibling;
      continue;
    }
    // Out of the chain of roots: no later stage visits the tree; its loops
    // stay in their groups and are freed with them.
    *link = r->nextSibling;
    if (r->nextSibling) r->nextSibling->prevSibling = r->prevSibling;
    r->prevSibling = nullptr;
    // The sibling link is reused to chain the skipped roots; the clean-up walks this chain to keep
    // out of their areas.
    r->nextSibling = gPassB.skippedRoots;
    gPassB.skippedRoots = r;
    // The count goes on past kPassBSkippedKept, but only the first entries are stored. For later
    // ones no status line appears, while the error message still does.
    const int i = gPassB.skippedCount++;
    const BCntElement* last = LastElement(r->chain);
    const PassBSkipped area{r->chain->x, r->chain->y,
                            std::fabs(PieceSignedArea(r->chain, 0.0, last->cumLength, 0.0))};
    if (i < kPassBSkippedKept) gPassB.skipped[i] = area;
    char line[200];
    if (PassModuleBSkippedText(i, line, sizeof line) > 0) ContourShowStatus(line);
    ContourErrorMessage(kPassBSkippedMessage);
  }
  return 0;
}

// ---- helpers shared by the stages ----

int PassBSegmentClear(double x1, double y1, double x2, double y2) {
  // The small margin lets a segment at exactly the radius pass despite rounding: radius 5 gives a
  // limit of 4.9999. Returns 1 for clear, 0 for too near, 10 for cancelled and 2 for other
  // failures.
  const double limit = gPassB.radius - 0.0001;
  double d = limit;
  int st = gPassB.clearancePieces
               ? SegmentPieceItemsDistance(x1, y1, x2, y2, gPassB.clearancePieces, &d)
               : SegmentContoursDistance(x1, y1, x2, y2, 0, gPassB.clearance, &d);
  if (st == 10) return 10;
  if (st) return 2;
  return d >= limit ? 1 : 0;
}

int PassBReport() { return ProgressStep(kProgressMessage, 5, 0, 0, gPassB.percent) ? 10 : 0; }

// Stages may add rough shares: at 49.9 with stageEnd 50, adding 0.5 gives 50. A result of 10 means
// the user cancelled.
int PassBAdvance(double amount) {
  gPassB.percent += amount;
  if (gPassB.percent > gPassB.stageEnd) gPassB.percent = gPassB.stageEnd;
  return PassBReport();
}

int PassBFinishStage() {
  gPassB.percent = gPassB.stageEnd;
  return PassBReport();
}

int PassBStackPush(PassBLoop* loop) {
  // An empty stack has top -1 and capacity 0, so the first push allocates 100 entries. The next
  // growth comes when the top index is 96.
  if (gPassB.stackTop > gPassB.stackCapacity - 5) {
    auto* grown =
        static_cast<PassBLoop**>(ContourCalloc(sizeof(PassBLoop*) * (gPassB.stackCapacity + 100)));
    if (!grown) return 1;
    if (gPassB.stack && gPassB.stackTop >= 0)
      std::memcpy(grown, gPassB.stack, sizeof(PassBLoop*) * (gPassB.stackTop + 1));
    ContourFree(gPassB.stack);
    gPassB.stack = grown;
    gPassB.stackCapacity += 100;
  }
  gPassB.stack[++gPassB.stackTop] = loop;
  return 0;
}

PassBLoop* PassBStackPop() {
  if (gPassB.stackTop < 0) return nullptr;
  return gPassB.stack[gPassB.stackTop--];
}

// Lists the root first and each loop before its children. The caller frees the array with
// ContourFree.
int PassBTreeLoops(PassBLoop* root, PassBLoop*** loops, int* count) {
  *loops = nullptr;
  *count = 0;
  int cap = 16;
  auto* out = static_cast<PassBLoop**>(ContourCalloc(sizeof(PassBLoop*) * cap));
  if (!out) return 1;
  // Entries that a caller already has on the shared stack stay untouched, as the walk stops at
  // this level.
  const int base = gPassB.stackTop;
  if (PassBStackPush(root)) {
    ContourFree(out);
    return 1;
  }
  while (gPassB.stackTop > base) {
    PassBLoop* l = PassBStackPop();
    if (*count == cap) {
      auto* grown = static_cast<PassBLoop**>(ContourCalloc(sizeof(PassBLoop*) * cap * 2));
      if (!grown) {
        ContourFree(out);
        gPassB.stackTop = base;
        return 1;
      }
      std::memcpy(grown, out, sizeof(PassBLoop*) * cap);
      ContourFree(out);
      out = grown;
      cap *= 2;
    }
    out[(*count)++] = l;
    // Children pushed last-first, so they come out in list order.
    int n = 0;
    for (PassBLoop* c = l->firstChild; c; c = c->nextSibling) ++n;
    for (int i = n - 1; i >= 0; --i) {
      PassBLoop* c = l->firstChild;
      for (int j = 0; j < i; ++j) c = c->nextSibling;
      if (PassBStackPush(c)) {
        ContourFree(out);
        gPassB.stackTop = base;
        *count = 0;
        return 1;
      }
    }
  }
  *loops = out;
  return 0;
}

PassBLoop* PassBRootOf(PassBLoop* loop) {
  while (loop->parent) loop = loop->parent;
  return loop;
}

// The parent field must still name the old parent here, or its firstChild is not corrected.
// Callers set the new parent afterwards.
void PassBUnlinkChild(PassBLoop* child) {
  PassBLoop* parent = child->parent;
  if (child->prevSibling) child->prevSibling->nextSibling = child->nextSibling;
  else if (parent && parent->firstChild == child) parent->firstChild = child->nextSibling;
  if (child->nextSibling) child->nextSibling->prevSibling = child->prevSibling;
  child->nextSibling = child->prevSibling = nullptr;
}

// Leaves child->parent to the caller. Pushing at the front reverses the order in which children
// are added.
void PassBPushFrontChild(PassBLoop* parent, PassBLoop* child) {
  child->prevSibling = nullptr;
  child->nextSibling = parent->firstChild;
  if (parent->firstChild) parent->firstChild->prevSibling = child;
  parent->firstChild = child;
}

// Children A, B, C, D with child C become C, D, A, B.
void PassBRotateChain(PassBLoop* parent, PassBLoop* child) {
  if (!parent || parent->firstChild == child || child->parent != parent) return;
  // The children before `child` move, in their order, behind the last one.
  PassBLoop* first = parent->firstChild;
  PassBLoop* last = first;
  while (last->nextSibling) last = last->nextSibling;
  // Not null, since the first child was turned away above.
  PassBLoop* before = child->prevSibling;
  before->nextSibling = nullptr;
  child->prevSibling = nullptr;
  last->nextSibling = first;
  first->prevSibling = last;
  parent->firstChild = child;
}

void PassBNearestPoint(double x, double y, const BCntElement* chain, double* dist, double* px,
                       double* py, double* pos, BCntElement** element) {
  NearestPointOnContour(x, y, chain, dist, px, py, pos, element);
}

int PassBSplitAt(BCntElement* chain, double pos, BCntElement** vertex) {
  int st = SplitElementsAtLength(pos, chain, vertex);
  if (st == 1) return 1;
  // If the split names no vertex, the last element stands in, so callers get one whenever the
  // status is 0.
  if (!*vertex) *vertex = LastElement(chain);
  MeasureElements(chain);
  return 0;
}

// The product island * group is 1 just for islands of group 1, which turn the opposite way to all
// other loops: with orientation and sense both 1, only those islands are reversed.
bool PassBReversed(const PassBLoop* l) {
  const int os = l->orientation * gPassB.work.sense;
  const bool firstIsland = (l->island * l->group) == 1;
  return (os > 0 && firstIsland) || (os < 0 && !firstIsland);
}

// ---- the module's entries ----

void PassModuleBInit(int tag, int mode, int sense, double toolDiameter, double cornerTerm,
                     double spareDistance, int spareValue, double step, double startX,
                     double startY, double rampX, double rampY, double allowance,
                     double entrySize) {
  PassBParams p{tag,   mode,   sense, toolDiameter, cornerTerm, spareDistance, spareValue,
                step,  startX, startY, rampX,       rampY,      allowance,     entrySize};
  // A run changes only `work`; `given` keeps the values as passed, for PassModuleBGetParams and
  // for the next run.
  gPassB.given = p;
  gPassB.work = p;
  gPassB.radius = toolDiameter * 0.5 + allowance;
}

void PassModuleBGetParams(int* tag, int* mode, int* sense, double* toolDiameter,
                          double* cornerTerm, double* spareDistance, int* spareValue,
                          double* step, double* startX, double* startY, double* rampX,
                          double* rampY, double* allowance, double* entrySize) {
  const PassBParams& p = gPassB.given;
  *tag = p.tag;
  *mode = p.mode;
  *sense = p.sense;
  *toolDiameter = p.diameter;
  *cornerTerm = p.cornerTerm;
  *spareDistance = p.spareDistance;
  *spareValue = p.spareValue;
  *step = p.step;
  *startX = p.startX;
  *startY = p.startY;
  *rampX = p.rampX;
  *rampY = p.rampY;
  *allowance = gPassB.radius - p.diameter * 0.5;
  *entrySize = p.entrySize;
}

// Stored inverted, so a zero flag means that the clean-up runs.
void PassModuleBSetCleanUp(int on) { gPassB.cleanUpOff = on ? 0 : 1; }

int PassModuleBCleanUp() { return gPassB.cleanUpOff ? 0 : 1; }

int PassModuleBSkippedCount() { return gPassB.skippedCount; }

int PassModuleBSkippedArea(int index, double* x, double* y, double* area) {
  if (index < 0 || index >= gPassB.skippedCount || index >= kPassBSkippedKept) return 0;
  const PassBSkipped& s = gPassB.skipped[index];
  *x = s.x;
  *y = s.y;
  *area = s.area;
  return 1;
}

// Returns 0 if the index has no stored area, otherwise the full text length, which can exceed the
// buffer when the text is cut.
int PassModuleBSkippedText(int index, char* text, int size) {
  if (size > 0) text[0] = '\0';
  double x, y, area;
  if (!PassModuleBSkippedArea(index, &x, &y, &area)) return 0;
  const char* format = ContourMessageText(kPassBSkippedMessage);
  // A text from the shell is used as the format, so it must take three doubles in the order X, Y,
  // area.
  if (!*format) format = kSkippedText;
  return std::snprintf(text, size > 0 ? static_cast<size_t>(size) : 0, format, x, y, area);
}

int PassModuleBRun(BCnt* clearance, BCnt* loops, BCnt** path) {
  *path = nullptr;
  gPassB.skippedCount = 0;
  gPassB.work = gPassB.given;
  // Only the working copy loses these mode bits. The test stands before the run sets its own
  // tolerances, so it uses those in force on entry.
  if (gPassB.work.entrySize < gEngineTol.tolFar) gPassB.work.mode &= ~(1 | 16);
  EngineToleranceScope callerTolerances;  // restored on every way out
  double callerAccuracy, callerFar;
  GetEngineTolerances(&callerAccuracy, &callerFar);
  gPassB.percent = gPassB.stageEnd = 0;
  gPassB.stackTop = -1;
  gPassB.groups = gPassB.roots = gPassB.clearanceCopies = gPassB.skippedRoots = nullptr;
  gPassB.startRoot = gPassB.startLoop = nullptr;
  gPassB.startVertex = nullptr;
  gPassB.clearance = nullptr;
  SetEngineTolerances(3.5762786865234375e-7, 1.1920928955078125e-6);
  GetPathPointFilter(&gPassB.filterOn, &gPassB.filterDistance);
  // A filter distance below tolFar cannot rewrite anything: the filter is off.
  if (!gPassB.filterOn || !(gPassB.filterDistance >= gEngineTol.tolFar)) {
    gPassB.filterOn = 0;
    gPassB.filterDistance = 0.0;
  }
  int st;
  {
    ProgressScope level;
    st = RunStages(clearance, loops, path);
    PassBFreeLoops();
    FreePieceItems(&gPassB.clearancePieces);
  }
  // Done before the filter below, so that the rewriting of the path works with the caller's
  // tolerances.
  SetEngineTolerances(callerAccuracy, callerFar);
  if (st == 0 && gPassB.filterOn) {
    st = ReplacePathRunsByOffset(*path, gPassB.filterDistance);
    if (st) PathPointsFree(path);
  }
  // The contours belong to the caller, so the pointer is dropped and not freed.
  gPassB.clearance = nullptr;
  return st;
}
