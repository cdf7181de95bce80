/*
 * Builds, copies, filters, orients and queries lists of regions, each an outer contour with the
 * islands cut out of it. A region owns its outer and islands, while enclosing and hole merely
 * point to the region and island around it, so freeing a region leaves those alone.
 * MakeBCntRegions turns loose contours into regions from the depths and owners that the nesting
 * pass leaves in id and owner. The sign of level tells normal regions from negated ones, and level
 * 0 stands for a region without contours; orientation and negation depend on this.
 */
#include "contour/regions.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "contour/alloc.h"
#include "contour/area.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/clone.h"
#include "contour/host_hooks.h"
#include "contour/nesting.h"
#include "contour/point_relations.h"
#include "combine_internal.h"
#include "geom_util.h"
#include "measure_walk.h"
#include "alloc_internal.h"
#include "chain_edit_internal.h"
#include "nesting_internal.h"
#include "regions_internal.h"

using namespace cgeom;

// Inserts the new region behind *cursor and moves the cursor onto it, so repeated calls with one
// cursor append in order. With *cursor null it starts a list. On failure the contours passed in
// still belong to the caller.
int AddBCntRegion(BCntRegion** cursor, int level, BCnt* outer, BCnt* islands,
                  BCntRegion* enclosing, BCnt* hole) {
  // Every field is set here: the block need not be cleared first.
  auto* r = static_cast<BCntRegion*>(ContourAllocFilled(sizeof(BCntRegion)));
  if (!r) return 1;
  r->next = nullptr;
  r->level = level;
  r->outer = outer;
  r->islands = islands;
  r->enclosing = enclosing;
  r->hole = hole;
  if (cursor && *cursor) {
    r->next = (*cursor)->next;
    (*cursor)->next = r;
  }
  if (cursor) *cursor = r;
  return 0;
}

void FreeBCntRegions(BCntRegion** list) {
  if (!list) return;
  for (BCntRegion* r = *list; r;) {
    BCntRegion* n = r->next;
    FreeBCntList(&r->outer);
    FreeBCntList(&r->islands);
    ContourFree(r);
    r = n;
  }
  *list = nullptr;
}

// The copy's enclosing and hole still point into the source list; CloneRegionList redirects them.
// Tags hold source addresses for that: the outer's tag names the source region, an island's tag
// its source island. A source without an outer gives a null result and no error, unless its level
// is 0.
int CloneRegion(const BCntRegion* src, BCntRegion** out) {
  *out = nullptr;
  if (!src || (!src->outer && src->level != 0)) return 0;
  BCntRegion* r = nullptr;
  if (AddBCntRegion(&r, src->level, nullptr, nullptr, src->enclosing, src->hole)) return 1;
  if (src->level == 0 || !src->outer) {
    *out = r;
    return 0;
  }
  if (CloneBCnt(src->outer, &r->outer)) {
    FreeBCntRegions(&r);
    return 1;
  }
  r->outer->tag = reinterpret_cast<std::intptr_t>(src);
  for (const BCnt* is = src->islands; is; is = is->next) {
    BCnt* c = nullptr;
    if (CloneBCnt(is, &c)) {
      FreeBCntRegions(&r);
      return 1;
    }
    c->tag = reinterpret_cast<std::intptr_t>(is);
    c->next = r->islands;  // copied islands stand in reverse order
    r->islands = c;
  }
  *out = r;
  return 0;
}

int CloneRegionList(const BCntRegion* list, BCntRegion** out) {
  *out = nullptr;
  BCntRegion* head = nullptr;
  BCntRegion* tail = nullptr;
  for (const BCntRegion* r = list; r; r = r->next) {
    if (!r->outer) continue;
    BCntRegion* c = nullptr;
    if (CloneRegion(r, &c)) {
      FreeBCntRegions(&head);
      return 1;
    }
    if (!c) continue;
    if (tail)
      tail->next = c;
    else
      head = c;
    tail = c;
  }
  // Links are resolved in a second pass because the region around c may come later in the list. A
  // link survives only if the copies of both the enclosing region and the island are found by
  // their tags; otherwise both fields are cleared.
  for (BCntRegion* c = head; c; c = c->next) {
    if (!c->enclosing && !c->hole) continue;
    BCntRegion* enc = nullptr;
    BCnt* hole = nullptr;
    for (BCntRegion* o = head; o && !enc; o = o->next) {
      if (o == c || !o->outer || o->outer->tag != reinterpret_cast<std::intptr_t>(c->enclosing))
        continue;
      for (BCnt* is = o->islands; is; is = is->next)
        if (is->tag == reinterpret_cast<std::intptr_t>(c->hole)) {
          enc = o;
          hole = is;
          break;
        }
    }
    c->enclosing = enc;
    c->hole = enc ? hole : nullptr;
  }
  *out = head;
  return 0;
}

// Both links must match, so regions lying in another island of the same enclosing region keep
// theirs.
void ReplaceRegionLinks(BCntRegion* list, const BCntRegion* oldEnclosing, const BCnt* oldHole,
                        BCntRegion* newEnclosing, BCnt* newHole) {
  for (BCntRegion* r = list; r; r = r->next)
    if (r->enclosing == oldEnclosing && r->hole == oldHole) {
      r->enclosing = newEnclosing;
      r->hole = newHole;
    }
}

// Only unlinks: the caller then owns the region, and links to it from other regions stay as they
// are. A region that is not in the list is left untouched.
void RemoveRegion(BCntRegion* region, BCntRegion** list) {
  if (!region || !list) return;
  BCntRegion** link = list;
  while (*link && *link != region) link = &(*link)->next;
  if (!*link) return;
  *link = region->next;
  region->next = nullptr;
}

void FilterRegions(BCntRegion** list, double minLength, double minArea, double minRatio) {
  if (!list) return;
  for (BCntRegion** link = list; *link;) {
    BCntRegion* r = *link;
    // The update has to come first, since the length is read from the last element's cumLength
    // below.
    bool drop = !r->outer || UpdateBCnt(r->outer) != 0;
    if (!drop) {
      double L = r->outer->last->cumLength;
      double xmin, ymin, xmax, ymax;
      ElementsExtents(r->outer->first, &xmin, &ymin, &xmax, &ymax);
      double A = std::fabs(PieceSignedArea(r->outer->first, 0, L, ymin - 1.0));
      // Area over length catches thin slivers: a 10 by 0.1 strip has area 1 and length 20.2, a
      // ratio of about 0.05. The test on L avoids dividing by zero. A dropped outer takes its
      // islands with it.
      drop = L < minLength || A < minArea || (L > 0 && A / L < minRatio);
    }
    if (drop) {
      *link = r->next;
      r->next = nullptr;
      FreeBCntRegions(&r);
      continue;
    }
    FilterContours(&r->islands, 0, minLength, minArea, minRatio);
    link = &r->next;
  }
}

namespace {

// Drops open and degenerate contours and numbers the elements.
void PrepareContours(BCnt** contours, int* counter) {
  FilterContours(contours, 1e10, 0, 0, 0);
  // With a null or negative counter the elements keep their ids. Otherwise the counter is raised
  // before use: from 4, three contours get 5, 6 and 7.
  if (!counter || *counter < 0) return;
  for (BCnt* h = *contours; h; h = h->next) {
    ++*counter;
    for (BCntElement* e = h->first; e; e = e->next) e->id = *counter;
  }
}

BCnt* Unlink(BCnt** list, BCnt* h) {
  RemoveBCnt(h, list);
  return h;
}

}  // namespace

// Takes over the contours whatever the outcome: they end up in regions or are freed. For four
// nested contours A, B, C, D from the outside in, D has depth 3 and gives region C with island D,
// level 2, hole B. Then B gives region A with island B, level 1. The last pass finds B among A's
// islands and makes A's region the enclosing one of C's.
int MakeBCntRegions(BCnt** contours, int* counter, BCntRegion** out) {
  *out = nullptr;
  if (!contours || !*contours) return 0;
  PrepareContours(contours, counter);
  if (!*contours) return 0;
  auto single = [&]() {
    BCntRegion* r = nullptr;
    if (AddBCntRegion(&r, 1, *contours, nullptr, nullptr, nullptr)) {
      FreeBCntList(contours);
      return 1;
    }
    *contours = nullptr;
    *out = r;
    return 0;
  };
  if (!(*contours)->next) return single();
  if (int r = ComputeNestingDepths(*contours)) {
    FreeBCntList(contours);
    return r;
  }
  FreeExcludedContours(contours);
  // Checked apart from the return code above, so that an interruption reaches the caller as 10.
  if (ContourEscHit()) {
    FreeBCntList(contours);
    return 10;
  }
  if (!*contours) return 0;
  if (!(*contours)->next) {
    (*contours)->id = 0;
    (*contours)->owner = nullptr;
    return single();
  }
  BCntRegion* head = nullptr;
  BCntRegion* tail = nullptr;
  while (*contours) {
    BCnt* taken = *contours;
    // The deepest contour goes first, so that islands are gathered before their outer is used up
    // as a region of its own.
    for (BCnt* h = *contours; h; h = h->next)
      if (h->id > taken->id) taken = h;
    const int depth = taken->id;
    BCnt* outer = taken;
    BCnt* islands = nullptr;
    // An odd depth means an island: its owner becomes the outer, and all siblings of the same
    // depth and owner join it. An even depth is an outer without islands.
    if ((depth & 1) && taken->owner) {
      outer = static_cast<BCnt*>(taken->owner);
      BCnt* islandTail = nullptr;
      for (BCnt* h = *contours; h;) {
        BCnt* n = h->next;
        if (h->owner == outer && h->id == depth) {
          Unlink(contours, h);
          if (islandTail)
            islandTail->next = h;
          else
            islands = h;
          islandTail = h;
        }
        h = n;
      }
    }
    // The contour around the outer is an island of a region still to be built, so only the contour
    // is noted here and the region is looked up at the end.
    BCnt* hole = depth > 0 ? static_cast<BCnt*>(outer->owner) : nullptr;
    Unlink(contours, outer);
    BCntRegion* r = tail;
    if (AddBCntRegion(&r, depth / 2 + 1, outer, islands, nullptr, hole)) {
      // Outer and islands are already off the list and not yet in a region, so they need freeing
      // separately.
      FreeBCntList(&outer);
      FreeBCntList(&islands);
      FreeBCntList(contours);
      FreeBCntRegions(&head);
      return 1;
    }
    if (!head) head = r;
    tail = r;
  }
  for (BCntRegion* r = head; r; r = r->next) {
    if (!r->hole) continue;
    for (BCntRegion* o = head; o; o = o->next) {
      if (o == r) continue;
      // When the surrounding contour is itself an outer there is no island to name, so the hole is
      // cleared.
      if (o->outer == r->hole) {
        r->enclosing = o;
        r->hole = nullptr;
        break;
      }
      bool found = false;
      for (BCnt* is = o->islands; is && !found; is = is->next) found = is == r->hole;
      if (found) {
        r->enclosing = o;
        break;
      }
    }
  }
  *out = head;
  return 0;
}

// Makes one region of each contour without looking at nesting. Levels go on from where the element
// numbering left the counter; with a null or negative counter they are all the same negative
// value.
int MakeSingleRegions(BCnt** contours, int* counter, BCntRegion** out) {
  *out = nullptr;
  if (!contours || !*contours) return 0;
  PrepareContours(contours, counter);
  int running = counter ? *counter : -1;
  BCntRegion* tail = nullptr;
  while (*contours) {
    BCnt* h = Unlink(contours, *contours);
    if (running >= 0) ++running;
    BCntRegion* r = tail;
    if (AddBCntRegion(&r, running, h, nullptr, nullptr, nullptr)) {
      FreeBCnt(h);
      FreeBCntList(contours);
      FreeBCntRegions(out);
      return 1;
    }
    if (!*out) *out = r;
    tail = r;
  }
  if (counter) *counter = running;
  return 0;
}

// Moves the contours out, each outer followed by its islands, and frees just the region blocks.
// Afterwards *list is null and the caller owns the contours.
void FlattenRegions(BCntRegion** list, BCnt** out) {
  *out = nullptr;
  if (!list) return;
  BCnt* tail = nullptr;
  auto append = [&](BCnt* c) {
    if (!c) return;
    if (tail)
      tail->next = c;
    else
      *out = c;
    tail = c;
    while (tail->next) tail = tail->next;
  };
  for (BCntRegion* r = *list; r;) {
    BCntRegion* n = r->next;
    if (r->outer) {
      BCnt* extra = r->outer->next;  // the outer list holds one head
      r->outer->next = nullptr;
      append(r->outer);
      FreeBCntList(&extra);
    }
    append(r->islands);
    ContourFree(r);
    r = n;
  }
  *list = nullptr;
}

// Leaves the regions intact and returns copies. Each copy points back through owner to its source
// region and through tag to its source contour, so these are usable only while the source list
// lives.
int RegionsToContourList(const BCntRegion* list, BCnt** out) {
  *out = nullptr;
  BCnt* tail = nullptr;
  for (const BCntRegion* r = list; r; r = r->next) {
    const BCnt* parts[2] = {r->outer, r->islands};
    for (int k = 0; k < 2; ++k) {
      for (const BCnt* c = parts[k]; c; c = c->next) {
        BCnt* copy = nullptr;
        if (CloneBCnt(c, &copy)) {
          FreeBCntList(out);
          return 1;
        }
        copy->owner = const_cast<BCntRegion*>(r);
        copy->tag = reinterpret_cast<std::intptr_t>(c);
        if (tail)
          tail->next = copy;
        else
          *out = copy;
        tail = copy;
        if (k == 0) break;  // the outer list holds one head
      }
    }
  }
  return 0;
}

int PointInRegion(double x, double y, const BCntRegion* region) {
  if (!region || !region->outer || !region->outer->first) return 0;
  if (!PointInContour(x, y, region->outer->first)) return 0;
  for (const BCnt* is = region->islands; is; is = is->next)
    if (is->first && PointInContour(x, y, is->first)) return 0;
  return 1;
}

// Returns 1 inside, 0 on a boundary and -1 outside; *contour is set only for 0. A point inside an
// island counts as outside, but one on an island's edge is on the boundary.
int ClassifyPointRegion(double x, double y, const BCntRegion* region, BCnt** contour) {
  if (!region || !region->outer || !region->outer->first) return -1;
  int c = ClassifyPointContour(x, y, region->outer->first);
  if (c == 0) {
    if (contour) *contour = region->outer;
    return 0;
  }
  if (c < 0) return -1;
  for (BCnt* is = region->islands; is; is = is->next) {
    if (!is->first) continue;
    int ci = ClassifyPointContour(x, y, is->first);
    if (ci == 0) {
      if (contour) *contour = is;
      return 0;
    }
    if (ci > 0) return -1;
  }
  return 1;
}

int PointInRegionList(double x, double y, const BCntRegion* list) {
  for (const BCntRegion* r = list; r; r = r->next)
    if (PointInRegion(x, y, r)) return 1;
  return 0;
}

// The first region that has the point inside or on its boundary decides; later ones are not looked
// at.
int FindRegionOfPoint(double x, double y, BCntRegion* list, BCntRegion** region, BCnt** contour) {
  for (BCntRegion* r = list; r; r = r->next) {
    BCnt* on = nullptr;
    int c = ClassifyPointRegion(x, y, r, &on);
    if (c == 0) {
      if (region) *region = r;
      if (contour) *contour = on;
      return 0;
    }
    if (c > 0) return 1;
  }
  return -1;
}

namespace {

// Notes a contour as settled, or no longer settled (see OrientRegionsNoting).
void NoteSettled(SettledContours* settled, const BCnt* c, bool is) {
  auto at = std::find(settled->begin(), settled->end(), c);
  if (!is) {
    if (at != settled->end()) settled->erase(at);
    return;
  }
  if (at != settled->end()) return;
  // A failed push is ignored: the contour is then simply not listed as settled.
  try {
    settled->push_back(c);
  } catch (const std::bad_alloc&) {
  }
}

// The orientation rule over the contours target() gives; `settled`, when
// given, collects those left normalized, measured and updated.
void Orient(int mode, BCntRegion* list, BCnt* (*target)(BCnt* contour),
            SettledContours* settled) {
  OrientationFacts facts;
  // The chords' row serves every contour: sized once for a few elements in
  // its own room, not grown element by element.
  try {
    facts.chords.reserve(OrientationFacts::kFewChords);
    facts.arcs.reserve(OrientationFacts::kFewChords);
  } catch (const std::bad_alloc&) {
  }
  for (BCntRegion* r = list; r; r = r->next) {
    // Mode 1 wants positive outers and mode 0 negative ones, whatever the level. Modes 2 and -1
    // start from the same two choices but swap them for negated regions, so in mode 2 a region of
    // level -1 gets a negative outer and positive islands.
    bool positive = mode >= 1;
    if (r->level < 0) {
      if (mode == 2) positive = false;
      if (mode == -1) positive = true;
    }
    auto orient = [&](BCnt* c, bool island) {
      // The target may return null to leave a contour out.
      c = c ? target(c) : nullptr;
      if (!c || !c->first) return;
      // The orientation measures the chain and takes its extents: a chain
      // turned round is measured again over the same chords, and one left
      // as it stands keeps those extents.
      int o = ContourOrientationNoting(c->first, &facts);
      if (o == 0) return;
      int want = (positive != island) ? 1 : -1;
      if (o != want) {
        // The present first element ends the turned chain, so it is kept before the turn moves
        // c->first.
        BCntElement* turnedLast = c->first;
        bool onlyMeasured = false;
        // A chain of lines that stands normalized turned round is turned and
        // measured in one walk.
        if (settled && facts.apart && TurnedLinesStand(c->first, facts.last)) {
          ReverseAndMeasureLines(&c->first, const_cast<BCntElement*>(facts.last), facts.chords);
          if (facts.HoldReversed())
            ApplyClosedKnowingExtents(c, turnedLast, facts);
          else
            ApplyClosedAndExtents(c);
          NoteSettled(settled, c, true);
          return;
        }
        ReverseMeasuredElements(&c->first);
        // Without a settled list nobody asks what normalizing did, so the plain update does.
        if (!settled) {
          UpdateBCnt(c);
        } else if (NormalizeReversedNoting(c->first, turnedLast, facts, &onlyMeasured) == 0) {
          // Known extents may be reused only if normalizing did no more than measure the chain;
          // otherwise they are taken afresh.
          if (onlyMeasured && facts.HoldReversed(c->first))
            ApplyClosedKnowingExtents(c, turnedLast, facts);
          else
            ApplyClosedAndExtents(c);
        }
        // Passing false also removes an earlier note, so a chain changed here no longer counts as
        // settled.
        if (settled) NoteSettled(settled, c, onlyMeasured);
      } else if (settled) {
        // Where normalizing would only measure the chain, updating it only
        // sets its closure. The measuring walk of a chain of lines found
        // already whether its points stand apart.
        const BCntElement* last = facts.last;
        const bool stands = facts.apart ? LinesStandAsMeasured(c->first, true, last)
                                        : NormalizedAsItStands(c->first, &last);
        // A chain that would not stand as it is stays unchanged here and merely loses its note.
        if (stands) ApplyClosedKnowingExtents(c, const_cast<BCntElement*>(last), facts);
        NoteSettled(settled, c, stands);
      }
    };
    orient(r->outer, false);
    for (BCnt* is = r->islands; is; is = is->next) orient(is, true);
  }
}

}  // namespace

void OrientRegionsBy(int mode, BCntRegion* list, BCnt* (*target)(BCnt* contour)) {
  Orient(mode, list, target, nullptr);
}

void OrientRegionsNoting(int mode, BCntRegion* list, SettledContours* settled) {
  Orient(mode, list, [](BCnt* c) { return c; }, settled);
}

void OrientRegions(int mode, BCntRegion* list) {
  OrientRegionsBy(mode, list, [](BCnt* c) { return c; });
}

// An empty list becomes a single region of level 0 without contours, and negating that gives the
// empty list again. Other levels change sign, 2 to -2, with contours and their orientation
// untouched.
int NegateRegions(BCntRegion** list) {
  if (!*list) return AddBCntRegion(list, 0, nullptr, nullptr, nullptr, nullptr);
  for (BCntRegion** link = list; *link;) {
    BCntRegion* r = *link;
    if (r->level == 0) {
      *link = r->next;
      r->next = nullptr;
      FreeBCntRegions(&r);
    } else {
      r->level = -r->level;
      link = &r->next;
    }
  }
  return 0;
}
