// Signed combination of a contour with a contour list and of two contour
// lists, built on the two-contour combination.
#include <cmath>

#include "combine_internal.h"
#include "contour/alloc.h"
#include "contour/clone.h"
#include "contour/regions.h"
#include "contour/signed_combine.h"

namespace {

// Combines areas bounded by contours, where a positive sign stands for the inside of a contour and
// a negative one for its outside, so plus with minus subtracts and minus with minus gives the
// outside of a union. CombineListsBySign and CombineContourWithList pick a routine by list length
// and signs. Each routine runs CombineTwoContours over pairs and acts on the relation number it
// returns, then hands the surviving contours back as regions. The id, owner and kind fields carry
// marks between passes; the contour-with-list routines write such marks into the caller's own
// list. An empty output with code 0 is a valid empty result.
bool Single(const BCnt* l) { return l && !l->next; }

void AppendRegions(BCntRegion** list, BCntRegion* more) {
  combine_detail::AppendRegionList(list, more);
}

void AppendContours(BCnt** list, BCnt* more) { combine_detail::AppendContourList(list, more); }

// A region of copies: the outer contour and, optionally, islands.
int AddCopyRegion(BCntRegion** list, const BCnt* outer, BCnt* islands, int level,
                  bool zeroIds = false) {
  // Takes over islands whatever happens: they go into the region on success and are freed on both
  // failure paths, so callers must not free them afterwards.
  BCnt* o = nullptr;
  if (CloneBCnt(outer, &o)) {
    FreeBCntList(&islands);
    return 1;
  }
  // Only the copy loses its element ids; the source outline keeps its own.
  if (zeroIds)
    for (BCntElement* e = o->first; e; e = e->next) e->id = 0;
  BCntRegion* r = nullptr;
  // A failed AddBCntRegion leaves both lists with this function, which then has to free them.
  if (AddBCntRegion(&r, level, o, islands, nullptr, nullptr)) {
    FreeBCntList(&o);
    FreeBCntList(&islands);
    return 1;
  }
  AppendRegions(list, r);
  return 0;
}

// Copies of the list contours whose id is 1 (and, with an owner, whose owner is it).
int CopiesMarked(const BCnt* list, const void* owner, bool checkOwner, BCnt** out) {
  *out = nullptr;
  for (const BCnt* c = list; c; c = c->next) {
    if (c->id != 1 || (checkOwner && c->owner != owner)) continue;
    BCnt* copy = nullptr;
    if (CloneBCnt(c, &copy)) {
      // A failed clone throws away the copies made so far, so the caller never sees a partial set.
      FreeBCntList(out);
      return 1;
    }
    AppendContours(out, copy);
  }
  return 0;
}

// Singles out crossing results that are not plain cut pieces. Callers refuse them, drop them, or
// treat the cutting contour as an island instead.
bool HasIslandsOrLevel0(const BCntRegion* r) {
  for (; r; r = r->next)
    if (r->islands || r->level == 0) return true;
  return false;
}

// The two-contour combination, keeping its regions only for crossing contours.
int CombineKeepCrossing(BCnt* a, int sa, BCnt* b, int sb, double tol, int* relation,
                        BCntRegion** regs) {
  *relation = 0;
  if (int rc = CombineTwoContours(a, sa, b, sb, tol, relation, regs)) return rc;
  // For other relations the callers work from the number alone and make their own copies, so they
  // need not free regs on those paths.
  if (*relation != 4) FreeBCntRegions(regs);
  return 0;
}

// Clears the outputs and the list marks of the contour-with-list operations.
void StartListOperation(BCnt* list, int* relation, BCnt** touched, BCntRegion** out) {
  *out = nullptr;
  *relation = 0;
  *touched = nullptr;
  // The ids sit in the caller's contours, so marks left by an earlier operation would otherwise be
  // read as results of this one.
  for (BCnt* c = list; c; c = c->next) c->id = 0;
}

// Replaces `at` in the list by the contours of `pieces` (at is freed);
// returns the first piece, or at's successor when there are none.
BCnt* ReplaceContour(BCnt** list, BCnt* at, BCnt* pieces) {
  // Looks for the link that points to at, not for the contour before it, so the list head needs no
  // special case. The contour must be in this list.
  BCnt** link = list;
  while (*link && *link != at) link = &(*link)->next;
  BCnt* after = at->next;
  // The successors are detached first, because freeing from at would take the rest of the chain
  // with it.
  at->next = nullptr;
  FreeBCntList(&at);
  if (!pieces) {
    *link = after;
    return after;
  }
  *link = pieces;
  // Pieces may be a chain of several contours, so the old successor is hooked behind the last one.
  BCnt* tail = pieces;
  while (tail->next) tail = tail->next;
  tail->next = after;
  return pieces;
}

}  // namespace

int CombineContourWithList(BCnt* a, int sa, BCnt* l, int sl, double tol, int* relation,
                           BCnt** touched, BCntRegion** out) {
  *out = nullptr;
  *relation = 0;
  *touched = nullptr;
  // A missing operand or a zero sign gives an empty result with code 0, not an error.
  if (!a || !l || sa == 0 || sl == 0) return 0;
  // With a single list contour the two-contour result is already complete, and no marks are
  // written to the list.
  if (Single(l)) {
    int r = CombineTwoContours(a, sa, l, sl, tol, relation, out);
    if (*relation == 1 || *relation == 2) *touched = l;
    return r;
  }
  // Both signs are known to be nonzero here, so the four cases are complete. For example, sa = 1
  // with sl = -1 keeps the part of a outside the contours of l, while -1 with 1 keeps the part of
  // l outside a.
  if (sa > 0 && sl > 0) return IntersectContourWithList(a, l, tol, relation, touched, out);
  if (sa > 0) return SubtractListFromContour(a, l, tol, relation, touched, out);
  if (sl > 0) return SubtractContourFromList(a, l, tol, relation, touched, out);
  return UniteContourWithList(a, l, tol, relation, touched, out);
}

// Compares a with each list contour in turn. Relations 1 and 2 mean that a itself is the whole
// answer and end the search; relation 3 marks the list contour for copying; relation 4 contributes
// the cut pieces. The marked contours are copied in a second pass, so no whole copy can be in the
// output when the test for an early end is made.
int IntersectContourWithList(BCnt* a, BCnt* l, double tol, int* relation, BCnt** touched,
                             BCntRegion** out) {
  StartListOperation(l, relation, touched, out);
  auto fail = [&](int r) {
    FreeBCntRegions(out);
    return r;
  };
  for (BCnt* li = l; li; li = li->next) {
    int r = 0;
    BCntRegion* regs = nullptr;
    if (int rc = CombineKeepCrossing(a, 1, li, 1, tol, &r, &regs)) return fail(rc);
    if (r == 1 || r == 2) {
      // Pieces from an earlier crossing contradict a result that is all of a, so this combination
      // is reported as code 2.
      if (*out) return fail(2);
      *relation = r;
      *touched = li;
      return AddCopyRegion(out, a, nullptr, 1, r == 1) ? fail(1) : 0;
    }
    if (r == 3) {
      li->id = 1;
      // Relation 3 is recorded only while nothing else is; a crossing overwrites it with 4
      // whatever the order of the list.
      if (!*relation) *relation = 3;
    } else if (r == 4) {
      *relation = 4;
      if (HasIslandsOrLevel0(regs)) {
        FreeBCntRegions(&regs);
        return fail(2);
      }
      // The new pieces go in front of the earlier ones, so the last crossing comes first in the
      // output.
      AppendRegions(&regs, *out);
      *out = regs;
    }
  }
  for (BCnt* li = l; li; li = li->next)
    if (li->id == 1 && AddCopyRegion(out, li, nullptr, 1)) return fail(1);
  return 0;
}

// Cuts a working copy of a by every list contour in turn. Contours reported with relation 3, or
// with a crossing that gives no plain pieces, are marked and become islands at the end. The result
// is empty when the whole copy vanishes.
int SubtractListFromContour(BCnt* a, BCnt* l, double tol, int* relation, BCnt** touched,
                            BCntRegion** out) {
  StartListOperation(l, relation, touched, out);
  BCnt* w = nullptr;
  if (CloneBCnt(a, &w)) return 1;
  auto fail = [&](int r) {
    FreeBCntList(&w);
    FreeBCntRegions(out);
    return r;
  };
  // Set once a cut has left more than one piece. From then on a piece that vanishes says nothing
  // about the others, so the call may no longer end early.
  bool split = false;
  for (BCnt* c = w; c;) {
    bool removed = false;
    for (BCnt* li = l; li && c; li = li->next) {
      int r = 0;
      BCntRegion* regs = nullptr;
      if (int rc = CombineKeepCrossing(c, 1, li, -1, tol, &r, &regs)) return fail(rc);
      if (r == 1 || r == 2) {
        // Without a split, c is all that remains of a, so its disappearance settles the result as
        // empty.
        if (!split) {
          *relation = r;
          *touched = li;
          FreeBCntList(&w);
          return 0;
        }
        // A piece of an earlier split vanishes inside this contour.
        BCnt* next = c->next;
        // The successor is saved above because this call frees c. The removed flag then stops the
        // outer loop from stepping past that successor.
        ReplaceContour(&w, c, nullptr);
        c = next;
        removed = true;
        break;
      }
      if (r == 3) {
        li->id = 1;
        if (!*relation) *relation = 3;
      } else if (r == 4) {
        *relation = 4;
        if (HasIslandsOrLevel0(regs)) {
          FreeBCntRegions(&regs);
          // The contour is kept as an island and c stays uncut; the walk goes on with the next
          // list contour.
          li->id = 1;
          continue;
        }
        BCnt* pieces = nullptr;
        FlattenRegions(&regs, &pieces);
        if (!pieces) return fail(2);
        if (pieces->next) split = true;
        // The first piece takes the place of c and meets the remaining list contours. Its siblings
        // follow it in w, so the outer loop later tests each of them against the complete list.
        c = ReplaceContour(&w, c, pieces);
      }
    }
    if (!removed && c) c = c->next;
  }
  if (!w) return 0;
  BCnt* islands = nullptr;
  if (CopiesMarked(l, nullptr, false, &islands)) return fail(1);
  // One remaining outline must own every island, so the region is built directly.
  if (!w->next) {
    BCntRegion* r = nullptr;
    if (AddBCntRegion(&r, 1, w, islands, nullptr, nullptr)) {
      FreeBCntList(&islands);
      return fail(1);
    }
    *out = r;
    return 0;
  }
  // With several pieces the owner of each island is unknown, so outlines and islands go into one
  // list and MakeBCntRegions sorts out the nesting.
  AppendContours(&w, islands);
  int counter = -1;
  if (int r = MakeBCntRegions(&w, &counter, out)) return fail(r);
  return 0;
}

// Keeps the list contours that a does not reach, marked with id 1, and the pieces of those it
// crosses. Relation 2 turns a into a hole of the one list contour around it. Contours with
// relation 1 or 3 leave nothing.
int SubtractContourFromList(BCnt* a, BCnt* l, double tol, int* relation, BCnt** touched,
                            BCntRegion** out) {
  StartListOperation(l, relation, touched, out);
  auto fail = [&](int r) {
    FreeBCntRegions(out);
    return r;
  };
  for (BCnt* li = l; li; li = li->next) {
    int r = 0;
    BCntRegion* regs = nullptr;
    if (int rc = CombineKeepCrossing(a, -1, li, 1, tol, &r, &regs)) return fail(rc);
    if (r == 0) {
      li->id = 1;
    } else if (r == 1 || r == 2) {
      if (*out) return fail(2);
      *relation = r;
      *touched = li;
      if (r == 2) {
        BCnt* hole = nullptr;
        if (CloneBCnt(a, &hole) || AddCopyRegion(out, li, hole, 1)) return fail(1);
      }
      // Once a is matched to one contour as a whole, the others are copied regardless of their
      // marks, because the loop may not have reached them yet.
      for (BCnt* o = l; o; o = o->next)
        if (o != li && AddCopyRegion(out, o, nullptr, 1)) return fail(1);
      return 0;
    } else if (r == 3) {
      if (!*relation) *relation = 3;
    } else if (r == 4) {
      *relation = 4;
      *touched = li;
      if (HasIslandsOrLevel0(regs))
        FreeBCntRegions(&regs);
      else
        AppendRegions(out, regs);
    }
  }
  for (BCnt* li = l; li; li = li->next)
    if (li->id == 1 && AddCopyRegion(out, li, nullptr, 1)) return fail(1);
  return 0;
}

namespace {

// Tells whether an outline already contains an element of this list contour, using the source
// numbers written by UniteContourWithList. Numbers below 2 belong to the starting contour and
// never count as a match.
bool SharesSourceNumber(const BCnt* c, const BCnt* li) {
  if (!li->first) return false;
  const int k = li->first->kind;
  if (k < 2) return false;
  for (const BCntElement* e = c->first; e; e = e->next)
    if (e->kind == k) return true;
  return false;
}

}  // namespace

// Grows a working copy of a by each list contour it meets. List contours start with id 1 and drop
// to 0 when absorbed, so those still at 1 are added whole at the end. Gaps enclosed by a merge are
// collected in holes, and everything is grouped into regions at the end.
int UniteContourWithList(BCnt* a, BCnt* l, double tol, int* relation, BCnt** touched,
                         BCntRegion** out) {
  *out = nullptr;
  *relation = 0;
  *touched = nullptr;
  BCnt* w = nullptr;
  BCnt* holes = nullptr;
  if (CloneBCnt(a, &w)) return 1;
  auto fail = [&](int r) {
    FreeBCntList(&w);
    FreeBCntList(&holes);
    FreeBCntRegions(out);
    return r;
  };
  for (BCntElement* e = w->first; e; e = e->next) e->kind = 1;
  // Numbers the sources through the element kinds: a has 1, and a list of three contours gets 2, 3
  // and 4. An outline merged with the second contour then carries a 3 and is not merged with it
  // again. This overwrites the kinds in the caller's list.
  int number = 2;
  for (BCnt* li = l; li; li = li->next, ++number) {
    li->id = 1;
    for (BCntElement* e = li->first; e; e = e->next) e->kind = number;
  }
  for (BCnt* c = w; c;) {
    bool cRemoved = false;
    for (BCnt* li = l; li && c; li = li->next) {
      if (SharesSourceNumber(c, li)) continue;
      int r = 0;
      BCntRegion* regs = nullptr;
      if (int rc = CombineKeepCrossing(c, -1, li, -1, tol, &r, &regs)) return fail(rc);
      // The working outline adds nothing to li, which keeps its mark and will be output in its
      // place. The relation is reported only when no working outline is left.
      if (r == 1 || r == 2) {
        BCnt* next = c->next;
        ReplaceContour(&w, c, nullptr);
        c = next;
        cRemoved = true;
        if (!w) {
          *relation = r;
          *touched = li;
        }
        break;
      }
      if (r == 3) {
        li->id = 0;
        if (!*relation) *relation = 3;
      } else if (r == 4) {
        *relation = 4;
        li->id = 0;
        if (!regs) return fail(2);
        BCnt* h = nullptr;
        // The islands are taken out of the regions before flattening, so that they are not
        // mistaken for outer pieces.
        for (BCntRegion* g = regs; g; g = g->next) {
          AppendContours(&h, g->islands);
          g->islands = nullptr;
        }
        // A gap may still be covered by list contours that come later, so these are subtracted
        // from it before it is kept. The call works on copies and leaves the marks in l alone.
        if (h && li->next) {
          BCntRegion* reduced = nullptr;
          int rc = CombineListsMixedSign(h, li->next, tol, &reduced);
          FreeBCntList(&h);
          if (rc) {
            FreeBCntRegions(&regs);
            return fail(rc);
          }
          FlattenRegions(&reduced, &h);
        }
        AppendContours(&holes, h);
        BCnt* pieces = nullptr;
        FlattenRegions(&regs, &pieces);
        if (!pieces) return fail(2);
        c = ReplaceContour(&w, c, pieces);
      }
    }
    if (!cRemoved && c) c = c->next;
  }
  AppendContours(&w, holes);
  holes = nullptr;
  for (BCnt* li = l; li; li = li->next) {
    if (li->id != 1) continue;
    BCnt* copy = nullptr;
    if (CloneBCnt(li, &copy)) return fail(1);
    copy->next = w;
    w = copy;
  }
  int counter = -1;
  if (int r = MakeBCntRegions(&w, &counter, out)) return fail(r);
  // The two negative signs ask for the outside of the union, which is expressed by negative
  // levels: a level of 1 becomes -1, and 2 becomes -2.
  for (BCntRegion* r = *out; r; r = r->next) r->level = -r->level;
  return 0;
}

int CombineListsBySign(BCnt* p, int sp, BCnt* q, int sq, double tol, BCntRegion** out) {
  *out = nullptr;
  if (!p || !q || sp * sq == 0) return 0;
  int rel = 0;
  BCnt* touched = nullptr;
  if (Single(p) && Single(q)) return CombineTwoContours(p, sp, q, sq, tol, &rel, out);
  if (Single(p)) return CombineContourWithList(p, sp, q, sq, tol, &rel, &touched, out);
  // The operands may change places because each keeps its own sign, and the combination does not
  // depend on their order.
  if (Single(q)) return CombineContourWithList(q, sq, p, sp, tol, &rel, &touched, out);
  if (sp > 0 && sq > 0) return CombineContourLists(p, q, tol, out);
  if (sp > 0) return CombineListsMixedSign(p, q, tol, out);
  if (sq > 0) return CombineListsMixedSign(q, p, tol, out);
  return UniteContourLists(p, q, tol, out);
}

namespace {

// The top-level outlines of a list as a working list of copies.
int TopOutlines(const BCnt* list, BCnt** out) {
  *out = nullptr;
  if (Single(list)) return CloneBCnt(list, out);
  BCnt* copy = nullptr;
  if (CloneBCntList(list, &copy)) return 1;
  BCntRegion* regs = nullptr;
  int counter = -1;
  // Grouping reveals which contours lie inside others. Only regions without an enclosing one are
  // copied below, so holes and inner outlines are left out.
  if (int r = MakeBCntRegions(&copy, &counter, &regs)) return r;
  for (BCntRegion* r = regs; r; r = r->next) {
    if (r->enclosing || !r->outer) continue;
    BCnt* c = nullptr;
    if (CloneBCnt(r->outer, &c)) {
      FreeBCntRegions(&regs);
      FreeBCntList(out);
      return 1;
    }
    AppendContours(out, c);
  }
  FreeBCntRegions(&regs);
  return 0;
}

}  // namespace

// Intersects every top outline of p with every one of q, so two outlines against three make six
// calls. The results are strung together without merging.
int CombineContourLists(BCnt* p, BCnt* q, double tol, BCntRegion** out) {
  *out = nullptr;
  BCnt* wp = nullptr;
  BCnt* wq = nullptr;
  auto fail = [&](int r) {
    FreeBCntList(&wp);
    FreeBCntList(&wq);
    FreeBCntRegions(out);
    return r;
  };
  if (int r = TopOutlines(p, &wp)) return fail(r);
  if (int r = TopOutlines(q, &wq)) return fail(r);
  for (BCnt* a = wp; a; a = a->next)
    for (BCnt* b = wq; b; b = b->next) {
      int rel = 0;
      BCntRegion* regs = nullptr;
      if (int r = CombineTwoContours(a, 1, b, 1, tol, &rel, &regs)) return fail(r);
      AppendRegions(out, regs);
    }
  FreeBCntList(&wp);
  FreeBCntList(&wq);
  return 0;
}

// Subtracts the contours of n from those of p on copies of both lists. In wp, id 1 is an untouched
// outline, 2 one that holds islands, 3 a piece whose owner is the contour that cut it, and 0 a
// vanished one. In wn, id 1 is a used contour whose owner is the outline it lies in, and 0 a free
// one.
int CombineListsMixedSign(BCnt* p, BCnt* n, double tol, BCntRegion** out) {
  *out = nullptr;
  BCnt* wp = nullptr;
  BCnt* wn = nullptr;
  auto fail = [&](int r) {
    FreeBCntList(&wp);
    FreeBCntList(&wn);
    FreeBCntRegions(out);
    return r;
  };
  if (CloneBCntList(p, &wp) || CloneBCntList(n, &wn)) return fail(1);
  for (BCnt* c = wp; c; c = c->next) {
    c->id = 1;
    c->owner = nullptr;
  }
  for (BCnt* c = wn; c; c = c->next) {
    c->id = 0;
    c->owner = nullptr;
  }
  auto makeIsland = [&](BCnt* pk, BCnt* nj) {
    nj->id = 1;
    nj->owner = pk;
    pk->id = 2;
  };
  for (BCnt* pk = wp; pk;) {
    bool restart = false, vanished = false;
    // A piece is not cut again by the contour that made it.
    for (BCnt* nj = wn; nj && pk && pk->id != 0; nj = nj->next) {
      if (nj->id == 1 || (pk->id == 3 && pk->owner == nj)) continue;
      int r = 0;
      BCntRegion* regs = nullptr;
      if (int rc = CombineKeepCrossing(pk, 1, nj, -1, tol, &r, &regs)) return fail(rc);
      // A crossing that leaves no region is handled as an outline that has vanished.
      if (r == 4 && !regs) r = 2;
      if (r == 1 || r == 2) {
        if (pk->id != 1 || nj->id > 0) return fail(2);
        pk->id = 0;
        // With relation 1 the negative contour is used up too. Its null owner keeps it from
        // becoming an island of anything.
        if (r == 1) {
          nj->id = 1;
          nj->owner = nullptr;
        }
      } else if (r == 3) {
        if (nj->id > 0) return fail(2);
        makeIsland(pk, nj);
      } else if (r == 4) {
        if (nj->id > 0) {
          FreeBCntRegions(&regs);
          return fail(2);
        }
        if (HasIslandsOrLevel0(regs)) {
          FreeBCntRegions(&regs);
          makeIsland(pk, nj);
          continue;
        }
        BCnt* pieces = nullptr;
        FlattenRegions(&regs, &pieces);
        for (BCnt* c = pieces; c; c = c->next) {
          c->id = 3;
          c->owner = nj;
        }
        // The cut outline already held islands. If it fell into several pieces, the islands are
        // released and the walk starts again from the head, so that each finds the piece it
        // belongs to.
        if (pk->id == 2) {
          if (pieces && pieces->next) {
            for (BCnt* m = wn; m; m = m->next)
              if (m->owner == pk) {
                m->id = 0;
                m->owner = nullptr;
              }
            restart = true;
          } else if (pieces) {
            // A single piece inherits the islands. The owners must change before pk is freed,
            // because the last pass matches islands by that pointer.
            for (BCnt* m = wn; m; m = m->next)
              if (m->owner == pk) m->owner = pieces;
          }
        }
        pk = ReplaceContour(&wp, pk, pieces);
        // Without pieces pk already points to the successor, so it must not be advanced again
        // below.
        vanished = !pieces;
        if (restart || vanished) break;
      }
    }
    if (restart) {
      pk = wp;
      continue;
    }
    if (pk && !vanished) pk = pk->next;
  }
  // Writes out each surviving outline with copies of the islands that name it as owner; vanished
  // outlines are skipped by their id of 0.
  for (BCnt* pk = wp; pk; pk = pk->next) {
    if (pk->id <= 0) continue;
    BCnt* islands = nullptr;
    for (BCnt* nj = wn; nj; nj = nj->next) {
      if (nj->id != 1 || nj->owner != pk) continue;
      BCnt* c = nullptr;
      if (CloneBCnt(nj, &c)) {
        FreeBCntList(&islands);
        return fail(1);
      }
      AppendContours(&islands, c);
    }
    if (AddCopyRegion(out, pk, islands, 1)) return fail(1);
  }
  FreeBCntList(&wp);
  FreeBCntList(&wn);
  return 0;
}

// Turns both lists into regions of level -1 and then tries to absorb each region of q into one of
// p. Regions of q that are not absorbed are appended to the result.
int UniteContourLists(BCnt* p, BCnt* q, double tol, BCntRegion** out) {
  *out = nullptr;
  BCntRegion* rp = nullptr;
  BCntRegion* rq = nullptr;
  auto fail = [&](int r) {
    FreeBCntRegions(&rp);
    FreeBCntRegions(&rq);
    return r;
  };
  for (const BCnt* c = p; c; c = c->next)
    if (AddCopyRegion(&rp, c, nullptr, -1)) return fail(1);
  for (const BCnt* c = q; c; c = c->next)
    if (AddCopyRegion(&rq, c, nullptr, -1)) return fail(1);
  // With one side empty the other is already the answer, and its ownership passes to the caller.
  if (!rp || !rq) {
    *out = rp ? rp : rq;
    return 0;
  }
  // Cuts the islands of region pr by the outline o; true when o lies in an island.
  auto cutIslands = [&](BCntRegion* pr, BCnt* o, bool* insideIsland) -> int {
    *insideIsland = false;
    for (BCnt* is = pr->islands; is;) {
      int r = 0;
      BCntRegion* regs = nullptr;
      if (int rc = CombineTwoContours(is, 1, o, -1, tol, &r, &regs)) return rc;
      if (r == 1 || r == 2) {
        FreeBCntRegions(&regs);
        BCnt* next = is->next;
        // This island is covered by o completely, so the gap disappears.
        ReplaceContour(&pr->islands, is, nullptr);
        is = next;
        continue;
      }
      if (r == 4) {
        BCnt* pieces = nullptr;
        FlattenRegions(&regs, &pieces);
        BCnt* after = is->next;
        ReplaceContour(&pr->islands, is, pieces);
        is = after;
        continue;
      }
      FreeBCntRegions(&regs);
      if (r == 3) *insideIsland = true;
      is = is->next;
    }
    return 0;
  };
  for (BCntRegion* qr = rq; qr;) {
    BCntRegion* qnext = qr->next;
    bool dropQ = false;
    for (BCntRegion* pr = rp; pr && !dropQ; pr = pr->next) {
      int r = 0;
      BCntRegion* regs = nullptr;
      if (int rc = CombineTwoContours(pr->outer, -1, qr->outer, -1, tol, &r, &regs))
        return fail(rc);
      if (r == 1) {
        dropQ = true;
      } else if (r == 2) {
        FreeBCntList(&pr->outer);
        FreeBCntList(&pr->islands);
        pr->outer = qr->outer;
        // The outline now belongs to pr; clearing the pointer keeps it from being freed along with
        // qr.
        qr->outer = nullptr;
        dropQ = true;
      } else if (r == 3) {
        bool inIsland = false;
        if (int rc = cutIslands(pr, qr->outer, &inIsland)) {
          FreeBCntRegions(&regs);
          return fail(rc);
        }
        // An outline inside an island of pr does not touch its filled part, so it has to survive
        // as a region of its own.
        dropQ = !inIsland;
      } else if (r == 4 && regs && !regs->next) {
        bool inIsland = false;
        if (int rc = cutIslands(pr, qr->outer, &inIsland)) {
          FreeBCntRegions(&regs);
          return fail(rc);
        }
        FreeBCntList(&pr->outer);
        pr->outer = regs->outer;
        regs->outer = nullptr;
        // The gaps created by the merge are added only after the old islands were cut, as they
        // already take the outline of qr into account.
        AppendContours(&pr->islands, regs->islands);
        regs->islands = nullptr;
        dropQ = true;
      }
      FreeBCntRegions(&regs);
    }
    if (dropQ) {
      RemoveRegion(qr, &rq);
      FreeBCntRegions(&qr);
    }
    qr = qnext;
  }
  AppendRegions(&rp, rq);
  *out = rp;
  return 0;
}
