// Signed combination of regions with contours and of region lists.
#include <cmath>

#include "contour/clone.h"
#include "contour/host_hooks.h"
#include "contour/regions.h"
#include "contour/signed_combine.h"
#include "combine_internal.h"

namespace {

// Combines regions, that is outlines with islands and nesting links, by reducing them to contour
// operations. CombineRegionWithContour handles the outer contour first and then brings in the
// islands with the opposite sign. SubtractRegionFromRegion does the same for two regions, and
// SubtractRegionLists applies it to whole lists. IntersectRegionLists splits its operands into
// outlines, islands and nested regions, and uses list subtraction to take the islands out.
// Whenever pieces may have lost their nesting, the contours are flattened and grouped afresh by
// MakeBCntRegions. Unions go through BooleanBCntSets instead.
void AppendRegions(BCntRegion** list, BCntRegion* more) {
  combine_detail::AppendRegionList(list, more);
}

void AppendContours(BCnt** list, BCnt* more) { combine_detail::AppendContourList(list, more); }

// Adds a region made of clones, so the sources stay with the caller. The enclosing and hole links
// are stored as given and must point into the list being built. The made argument hands back the
// new region so that later ones can be nested in it.
int CopyRegionWith(BCntRegion** list, const BCnt* outer, const BCnt* islands, int level,
                   BCntRegion* enclosing, BCnt* hole, BCntRegion** made = nullptr) {
  BCnt* o = nullptr;
  BCnt* is = nullptr;
  if (outer && CloneBCnt(outer, &o)) return 1;
  if (islands && CloneBCntList(islands, &is)) {
    FreeBCntList(&o);
    return 1;
  }
  BCntRegion* r = nullptr;
  if (AddBCntRegion(&r, level, o, is, enclosing, hole)) {
    FreeBCntList(&o);
    FreeBCntList(&is);
    return 1;
  }
  AppendRegions(list, r);
  if (made) *made = r;
  return 0;
}

}  // namespace

// Sorts copies of the regions into three lists: top-level outlines, their islands, and regions
// that lie inside another region. On failure all three are emptied, and the codes 1, 2 and 3 tell
// which kind of copy failed.
int SplitRegionList(const BCntRegion* list, BCnt** outers, BCnt** islands, BCntRegion** nested) {
  *outers = nullptr;
  *islands = nullptr;
  *nested = nullptr;
  auto fail = [&](int r) {
    FreeBCntList(outers);
    FreeBCntList(islands);
    FreeBCntRegions(nested);
    return r;
  };
  for (const BCntRegion* r = list; r; r = r->next) {
    if (r->enclosing) {
      BCntRegion* copy = nullptr;
      if (CloneRegion(r, &copy)) return fail(1);
      // The links still refer to the source list. Clearing them also makes the copy count as
      // top-level when it is split again.
      copy->enclosing = nullptr;
      copy->hole = nullptr;
      AppendRegions(nested, copy);
      continue;
    }
    if (!r->outer) continue;
    BCnt* o = nullptr;
    if (CloneBCnt(r->outer, &o)) return fail(2);
    AppendContours(outers, o);
    for (const BCnt* is = r->islands; is; is = is->next) {
      BCnt* c = nullptr;
      if (CloneBCnt(is, &c)) return fail(3);
      // Each island remembers the copied outline it came from, not the source outline.
      c->owner = o;
      AppendContours(islands, c);
    }
  }
  return 0;
}

// Builds the result when the outlines do not cross, so that only copies are needed. Code 0 means
// the two lie apart, 1 that they coincide, and 2 that the region's outline is inside c.
// Combinations without a branch give an empty result, such as code 0 with both signs positive.
int CombineRegionNoCrossing(int code, const BCnt* c, int sc, const BCntRegion* r,
                            BCntRegion** out) {
  *out = nullptr;
  if (!r) return 0;
  const int s = r->level;
  const BCnt* o = r->outer;
  int rc = 0;
  auto wholeR = [&](bool zeroIds) {
    BCntRegion* copy = nullptr;
    if (CloneRegion(r, &copy)) return 1;
    // The copy stands for this one region only, so it must not carry on into the source list.
    copy->next = nullptr;
    if (zeroIds && copy->outer)
      for (BCntElement* e = copy->outer->first; e; e = e->next) e->id = 0;
    AppendRegions(out, copy);
    return 0;
  };
  switch (code) {
    case 0:
      if (sc > 0) {
        if (s <= 0 && c) rc = CopyRegionWith(out, c, nullptr, sc, nullptr, nullptr);
      } else {
        if (s > 0) {
          rc = wholeR(false);
        } else {
          rc = wholeR(false);
          if (!rc && c) rc = CopyRegionWith(out, c, nullptr, -1, nullptr, nullptr);
        }
      }
      break;
    case 1:
      if (sc > 0) {
        if (s > 0) {
          rc = wholeR(true);
        } else {
          for (const BCnt* is = r->islands; is && !rc; is = is->next) {
            BCnt* one = nullptr;
            rc = CloneBCnt(is, &one);
            BCntRegion* nr = nullptr;
            // The filled parts of a negative region inside its own outline are its islands, so
            // each becomes a region of the opposite sign: a level of -1 turns into 1.
            if (!rc && AddBCntRegion(&nr, -s, one, nullptr, r->enclosing, r->hole)) {
              FreeBCntList(&one);
              rc = 1;
            }
            if (!rc) AppendRegions(out, nr);
          }
        }
      } else if (s <= 0) {
        rc = CopyRegionWith(out, o, nullptr, s, r->enclosing, r->hole);
      }
      break;
    case 2:
      if (sc > 0) {
        if (s > 0) {
          rc = wholeR(false);
        } else {
          BCntRegion* first = nullptr;
          // The region's outline becomes a hole in c. Its islands are filled again inside that
          // hole, hence level 2 with links to the new region and to its hole.
          rc = CopyRegionWith(out, c, o, 1, nullptr, nullptr, &first);
          for (const BCnt* is = r->islands; is && !rc; is = is->next)
            rc = CopyRegionWith(out, is, nullptr, 2, first, first->islands);
        }
      } else if (s <= 0) {
        rc = CopyRegionWith(out, c, nullptr, -1, nullptr, nullptr);
      }
      break;
    default:
      break;
  }
  if (rc) FreeBCntRegions(out);
  return rc;
}

// Combines the outer contour with c first. Without islands that is the final result; otherwise the
// relation decides how the islands, which count with the sign opposite to the region's, are
// brought in.
int CombineRegionWithContour(BCntRegion* r, BCnt* c, int sc, double tol, int* relation,
                             int* irel, BCnt** itouched, BCntRegion** out) {
  *out = nullptr;
  *relation = 0;
  *irel = 0;
  *itouched = nullptr;
  if (!r || !c) return 0;
  if (!r->outer || r->level == 0) {
    // A region without an outline is given level 0 in the caller's data, and c is then treated as
    // lying apart from it.
    r->level = 0;
    return CombineRegionNoCrossing(0, c, sc, r, out);
  }
  const int s = r->level;
  BCntRegion* first = nullptr;
  if (int rc = CombineTwoContours(r->outer, s, c, sc, tol, relation, &first)) return rc;
  if (!r->islands) {
    *out = first;
    return 0;
  }
  const int rel = *relation;
  // The two-contour result knows nothing of the islands, so it is dropped and rebuilt from the
  // complete region.
  if (rel <= 2) {
    FreeBCntRegions(&first);
    return CombineRegionNoCrossing(rel, c, sc, r, out);
  }
  if (rel == 3) {
    BCntRegion* second = nullptr;
    if (int rc = CombineContourWithList(c, sc, r->islands, -s, tol, irel, itouched, &second)) {
      FreeBCntRegions(&first);
      return rc;
    }
    if (sc > 0 || sc * s > 0) {
      FreeBCntRegions(&first);
      *out = second;
      return 0;
    }
    // Here c is a new hole in a positive region, for example s = 1 and sc = -1. The call above has
    // merged c with the existing islands. The merged outlines are put behind a copy of the outer
    // contour and regrouped, which makes them its islands.
    BCnt* flat = nullptr;
    FlattenRegions(&second, &flat);
    if (!flat) {
      *out = first;
      return 0;
    }
    FreeBCntRegions(&first);
    BCnt* o = nullptr;
    if (CloneBCnt(r->outer, &o)) {
      FreeBCntList(&flat);
      return 1;
    }
    o->next = flat;
    int counter = -1;
    return MakeBCntRegions(&o, &counter, out);
  }
  // The outlines cross, so the pieces left of the outer contour are combined with the islands. For
  // s = 1 and sc = -1 the pieces count as positive and the islands as negative, which removes the
  // islands from them.
  BCnt* flat = nullptr;
  FlattenRegions(&first, &flat);
  if (!flat) return 0;
  const int sign = (sc < 0 && s < 0) ? -1 : 1;
  int rc;
  if (!flat->next) {
    rc = CombineContourWithList(flat, sign, r->islands, -s, tol, irel, itouched, out);
  } else {
    // The list version reports no relation of its own, so a fixed 3 stands for a result of several
    // pieces.
    rc = CombineListsBySign(flat, sign, r->islands, -s, tol, out);
    *relation = 3;
  }
  FreeBCntList(&flat);
  if (rc) FreeBCntRegions(out);
  return rc;
}

namespace {

// Combines every region of w with every island of A (the island removed).
int CutByIslands(BCntRegion** w, const BCnt* islands, double tol) {
  for (const BCnt* ai = islands; ai; ai = ai->next) {
    BCntRegion** link = w;
    while (*link) {
      BCntRegion* reg = *link;
      int rel = 0, irel = 0;
      BCnt* it = nullptr;
      BCntRegion* res = nullptr;
      if (int rc = CombineRegionWithContour(reg, const_cast<BCnt*>(ai), -1, tol, &rel, &irel, &it,
                                            &res))
        return rc;
      if (rel == 0 || rel == 6) {
        FreeBCntRegions(&res);
        link = &reg->next;
        continue;
      }
      // Relation 1, 2 or 5 drops the region; 3 and 4 put the result in its place.
      *link = reg->next;
      // Detached first so that freeing this region does not take the rest of the list along.
      reg->next = nullptr;
      FreeBCntRegions(&reg);
      if (rel == 1 || rel == 2 || rel == 5) {
        FreeBCntRegions(&res);
        continue;
      }
      if (res) {
        BCntRegion* tail = res;
        while (tail->next) tail = tail->next;
        tail->next = *link;
        *link = res;
        // Moves past the new pieces, which this island has already cut; the next island starts
        // from the head and meets them all.
        link = &tail->next;
      }
    }
  }
  return 0;
}

}  // namespace

// Removes b from a, where the islands of b give back area and the islands of a take it away. The
// relation of the two outlines decides which of these steps are needed. The flag tells the caller
// that a was nested in another region.
int SubtractRegionFromRegion(double tol, BCntRegion* a, BCntRegion* b, int* flag,
                             BCntRegion** out) {
  *out = nullptr;
  *flag = 0;
  if (!a || !b) return 0;
  *flag = a->enclosing ? 1 : 0;
  if (!a->outer || !b->outer) return 0;
  BCntRegion* w = nullptr;
  int r = 0;
  if (int rc = CombineTwoContours(a->outer, 1, b->outer, -1, tol, &r, &w)) return rc;
  auto fail = [&](int rc) {
    FreeBCntRegions(&w);
    return rc;
  };
  if (r == 0) {
    FreeBCntRegions(&w);
    BCntRegion* copy = nullptr;
    if (CloneRegion(a, &copy)) return 1;
    copy->next = nullptr;
    *out = copy;
    return 0;
  }
  if (r == 1) {
    FreeBCntRegions(&w);
    // With equal outlines only the islands of b can remain, less whatever the islands of a already
    // leave out.
    if (!b->islands) return 0;
    if (!a->islands) {
      for (const BCnt* is = b->islands; is; is = is->next)
        if (CopyRegionWith(out, is, nullptr, 1, nullptr, nullptr)) {
          FreeBCntRegions(out);
          return 1;
        }
      return 0;
    }
    if (CombineListsMixedSign(b->islands, a->islands, tol, out)) {
      FreeBCntRegions(out);
      return 1;
    }
    return 0;
  }
  if (r == 2) {
    FreeBCntRegions(&w);
    if (!b->islands) return 0;
    int rel = 0;
    BCnt* touched = nullptr;
    // The outline of a lies inside that of b, so a survives only where an island of b leaves a
    // gap. The call resets the ids in b's island list.
    if (int rc = IntersectContourWithList(a->outer, b->islands, tol, &rel, &touched, &w))
      return fail(rc);
    if (int rc = CutByIslands(&w, a->islands, tol)) return fail(rc);
    *out = w;
    return 0;
  }
  if (b->islands) {
    int rel = 0;
    BCnt* touched = nullptr;
    BCntRegion* more = nullptr;
    // Besides the part of a outside b's outline, the parts inside b's islands survive. They must
    // be added before the islands of a are cut out below, so that the cut applies to them as well.
    if (int rc = IntersectContourWithList(a->outer, b->islands, tol, &rel, &touched, &more))
      return fail(rc);
    AppendRegions(&w, more);
  }
  if (a->islands)
    if (int rc = CutByIslands(&w, a->islands, tol)) return fail(rc);
  *out = w;
  return 0;
}

// Subtracts each region of b in turn from everything that is left of a. If a region of a falls
// into two pieces at the first b, both are tested against the second. Works on copies, reports
// errors through ContourErrorMessage and returns 1 for each of them.
int SubtractRegionLists(double tol, double minLength, double minArea, double minRatio,
                        const BCntRegion* a, const BCntRegion* b, BCntRegion** out) {
  *out = nullptr;
  BCntRegion* wa = nullptr;
  BCntRegion* wb = nullptr;
  if (CloneRegionList(a, &wa) || CloneRegionList(b, &wb)) {
    FreeBCntRegions(&wa);
    FreeBCntRegions(&wb);
    ContourErrorMessage(201);
    return 1;
  }
  bool regroup = false;
  for (BCntRegion* rb = wb; rb; rb = rb->next) {
    for (BCntRegion** link = &wa; *link;) {
      BCntRegion* ra = *link;
      int flag = 0;
      BCntRegion* res = nullptr;
      int rc = SubtractRegionFromRegion(tol, ra, rb, &flag, &res);
      if (rc) {
        FreeBCntRegions(&wa);
        FreeBCntRegions(&wb);
        // Interruption and shortage of memory are told to the user here.
        ContourErrorMessage(rc == 10 ? 702 : 201);
        return 1;
      }
      // Checked before filtering, so a nested or holed result asks for regrouping even if the
      // filter then removes it.
      for (BCntRegion* x = res; x; x = x->next)
        if (x->islands || x->enclosing || x->hole || flag) regroup = true;
      FilterRegions(&res, minLength, minArea, minRatio);
      *link = ra->next;
      ra->next = nullptr;
      // Other regions may still name ra as the one around them. These links are cleared before ra
      // is freed, and regrouping restores the nesting later.
      ReplaceRegionLinks(wa, ra, nullptr, nullptr, nullptr);
      FreeBCntRegions(&ra);
      if (res) {
        BCntRegion* tail = res;
        while (tail->next) tail = tail->next;
        tail->next = *link;
        *link = res;
        // Skips the pieces just inserted, since rb has already been taken out of them.
        link = &tail->next;
      }
    }
  }
  FreeBCntRegions(&wb);
  if (!regroup) {
    *out = wa;
    return 0;
  }
  BCnt* flat = nullptr;
  // Flattening drops the links between regions, and MakeBCntRegions derives them again from the
  // contours.
  FlattenRegions(&wa, &flat);
  int counter = -1;
  if (int rc = MakeBCntRegions(&flat, &counter, out)) {
    ContourErrorMessage(rc == 10 ? 702 : 201);
    return 1;
  }
  return 0;
}

namespace {

int IslandRegions(const BCnt* islands, BCntRegion** out) {
  *out = nullptr;
  for (const BCnt* is = islands; is; is = is->next)
    if (CopyRegionWith(out, is, nullptr, 1, nullptr, nullptr)) {
      FreeBCntRegions(out);
      return 1;
    }
  return 0;
}

}  // namespace

// Intersects the top-level outlines first, then takes out the islands of both operands, and
// finally adds what the nested regions contribute. Each error is returned as 1 after all working
// lists are freed.
int IntersectRegionLists(double tol, double minLength, double minArea, double minRatio,
                         const BCntRegion* a, const BCntRegion* b, BCntRegion** out) {
  *out = nullptr;
  BCnt *oa = nullptr, *ia = nullptr, *ob = nullptr, *ib = nullptr;
  BCntRegion *na = nullptr, *nb = nullptr, *base = nullptr, *holes = nullptr;
  auto cleanup = [&]() {
    FreeBCntList(&oa);
    FreeBCntList(&ia);
    FreeBCntList(&ob);
    FreeBCntList(&ib);
    FreeBCntRegions(&na);
    FreeBCntRegions(&nb);
    FreeBCntRegions(&base);
    FreeBCntRegions(&holes);
  };
  auto fail = [&](int r) {
    cleanup();
    FreeBCntRegions(out);
    return r ? 1 : 0;
  };
  if (SplitRegionList(a, &oa, &ia, &na) || SplitRegionList(b, &ob, &ib, &nb)) return fail(1);
  if (oa && ob)
    if (int r = CombineContourLists(oa, ob, tol, &base)) return fail(r);
  bool added = false;
  if (ia || ib) {
    // An island of either operand is empty in the result, so both lists are treated alike. The
    // joined list now owns ib, which is cleared so that cleanup does not free it twice.
    AppendContours(&ia, ib);
    ib = nullptr;
    if (IslandRegions(ia, &holes)) return fail(1);
    BCntRegion* cut = nullptr;
    if (SubtractRegionLists(tol, minLength, minArea, minRatio, base, holes, &cut)) return fail(1);
    FreeBCntRegions(&base);
    base = cut;
    added = true;
  }
  if (na || nb) {
    BCntRegion* part = nullptr;
    // Nested regions are intersected by a recursive call with a tenth of the tolerance, so 0.01
    // becomes 0.001. Their copies have no enclosing link and count as top-level there, which makes
    // the recursion end.
    if (na && IntersectRegionLists(tol / 10, minLength, minArea, minRatio, na, b, &part))
      return fail(1);
    AppendRegions(&base, part);
    part = nullptr;
    if (nb && IntersectRegionLists(tol / 10, minLength, minArea, minRatio, nb, a, &part))
      return fail(1);
    AppendRegions(&base, part);
    added = true;
  }
  // Islands and nested parts were handled apart from the outlines, so the nesting is worked out
  // again over all contours together.
  if (added && base) {
    BCnt* flat = nullptr;
    FlattenRegions(&base, &flat);
    int counter = -1;
    if (int r = MakeBCntRegions(&flat, &counter, &base)) return fail(r);
  }
  *out = base;
  // The result now belongs to the caller; without this, cleanup would free it.
  base = nullptr;
  cleanup();
  return 0;
}

// Mode 0 intersects and mode 2 subtracts b from a; every other value gives the union. The
// tolerance is not used for the union.
int CombineRegionSets(double tol, double minLength, double minArea, double minRatio,
                      const BCntRegion* a, const BCntRegion* b, int mode, BCntRegion** out) {
  *out = nullptr;
  if (mode == 0) return IntersectRegionLists(tol, minLength, minArea, minRatio, a, b, out);
  if (mode == 2) return SubtractRegionLists(tol, minLength, minArea, minRatio, a, b, out);
  // Union: the outlines merged by the set combination of the copies.
  BCntRegion* ca = nullptr;
  BCntRegion* cb = nullptr;
  if (CloneRegionList(a, &ca) || CloneRegionList(b, &cb)) {
    FreeBCntRegions(&ca);
    FreeBCntRegions(&cb);
    return 1;
  }
  CombineNode* res = nullptr;
  int r = BooleanBCntSets(ca, cb, 1, &res);
  if (!r) r = CombineResultToRegions(res, out);
  // Runs after a failure as well, so a partly built result is released.
  FreeCombineResult(&res);
  FreeBCntRegions(&ca);
  FreeBCntRegions(&cb);
  if (!r) FilterRegions(out, minLength, minArea, minRatio);
  return r;
}

int UniteRegionLists(double /*tolerance*/, double minLength, double minArea, double minRatio,
                     BCntRegion* a, BCntRegion* b, BCntRegion** out) {
  *out = nullptr;
  if (!a && !b) return 0;
  // With one operand empty the union is a filtered copy of the other, and the set combination is
  // not run.
  if (!a || !b) {
    if (CloneRegionList(a ? a : b, out)) return 1;
    FilterRegions(out, minLength, minArea, minRatio);
    return 0;
  }
  CombineNode* res = nullptr;
  // Unlike CombineRegionSets, this passes the caller's lists on directly instead of copies.
  int r = BooleanBCntSets(a, b, 1, &res);
  if (!r) r = CombineResultToRegions(res, out);
  FreeCombineResult(&res);
  if (r) FreeBCntRegions(out);
  else FilterRegions(out, minLength, minArea, minRatio);
  return r;
}
