// Pass module C: the work items of the cutting operation and their order:
// inner contours before the contours around them, bands over the layout
// by the order mode, and a smallest distance between consecutive cuts.
#include <algorithm>
#include <vector>

#include "contour/alloc.h"
#include "contour/area.h"
#include "contour/contour_distance.h"
#include "contour/tolerances.h"
#include "pass_module_c_internal.h"
#include "passes/pass_module_c_cut.h"

// Appends at the tail, so list order is the order of the calls. The item takes over both leads and
// the caller's pointers are cleared; when memory runs out the leads are freed here, so the caller
// must not use them after a 1. A null pointer or an empty lead leaves that side of the item
// without a lead.
int AddModuleCItem(ModuleCItem** items, int order, int eligible, BCnt* contour, double inPos,
                   BCntElement** leadIn, double outPos, BCntElement** leadOut) {
  auto* item = static_cast<ModuleCItem*>(ContourCalloc(sizeof(ModuleCItem)));
  if (!item) {
    if (leadIn) FreeBCntElements(leadIn);
    if (leadOut) FreeBCntElements(leadOut);
    return 1;
  }
  item->order = order;
  item->eligible = eligible;
  item->contour = contour;
  // The position is stored only along with a lead; without one it keeps the zero from the
  // allocation.
  if (leadIn && *leadIn) {
    item->leadIn = *leadIn;
    item->inPos = inPos;
    *leadIn = nullptr;
  }
  if (leadOut && *leadOut) {
    item->leadOut = *leadOut;
    item->outPos = outPos;
    *leadOut = nullptr;
  }
  ModuleCItem** end = items;
  while (*end) end = &(*end)->next;
  *end = item;
  return 0;
}

void FreeModuleCItems(ModuleCItem** items) {
  for (ModuleCItem* it = *items; it;) {
    // The successor is read before the item is freed, since the link lies inside the freed memory.
    ModuleCItem* next = it->next;
    DropLeads(&it->leadIn, &it->leadOut);
    ContourFree(it);
    it = next;
  }
  *items = nullptr;
}

namespace {

// The region whose outer contour is `c`, or which holds `c` as an island.
const BCntRegion* RegionWithOuter(const BCnt* c) {
  for (const BCntRegion* r = gPassC.regions; r; r = r->next)
    if (r->outer == c) return r;
  return nullptr;
}
const BCntRegion* RegionWithIsland(const BCnt* c) {
  for (const BCntRegion* r = gPassC.regions; r; r = r->next)
    for (const BCnt* h = r->islands; h; h = h->next)
      if (h == c) return r;
  return nullptr;
}

// Counts the steps outward from c: an island steps to its region's outer contour, an outer contour
// to the hole it lies in or else to the outer contour of the enclosing region. A part in the hole
// of a free-standing part gets 2: one step to the hole, one to that part's outer contour.
int Depth(const BCnt* c) {
  int depth = 0;
  // The guard ends the walk should the region links form a ring.
  for (int guard = 0; c && guard < 100000; ++guard) {
    if (const BCntRegion* r = RegionWithIsland(c)) {
      ++depth;
      c = r->outer;
    } else if (const BCntRegion* r2 = RegionWithOuter(c); r2 && (r2->hole || r2->enclosing)) {
      ++depth;
      c = r2->hole ? r2->hole : r2->enclosing->outer;
    } else {
      break;
    }
  }
  return depth;
}

// Lists region by region, the outer contour before its islands, and skips contours with id 0. On
// failure the items made so far stay in the list for the caller to free.
int MakeItems(ModuleCItem** items) {
  for (const BCntRegion* r = gPassC.regions; r; r = r->next) {
    if (r->outer && r->outer->id && AddModuleCItem(items, -1, 0, r->outer, 0, nullptr, 0, nullptr))
      return 1;
    for (BCnt* h = r->islands; h; h = h->next)
      if (h->id && AddModuleCItem(items, -1, 0, h, 0, nullptr, 0, nullptr)) return 1;
  }
  return 0;
}

// Order mode 0: the input contours numbered from the last (1) to the first
// (n), those not cut n + 1. The numbers are kept here, not written into
// the caller's contours.
int NumberByInput(ModuleCItem* items) {
  std::vector<const BCnt*> inputs;
  for (const BCnt* c = gPassC.inputContours; c; c = c->next) inputs.push_back(c);
  int n = 0;
  for (const BCnt* c : inputs) n += c->id != 0;
  // Counts from the back over contours with a nonzero id. With inputs A, B, C and B's id 0, n is
  // 2: C gets 1, A gets 2 and B gets 3. A pointer not in the list also gets n + 1.
  auto numberOf = [&](const BCnt* in) {
    int k = 0;
    for (auto it = inputs.rbegin(); it != inputs.rend(); ++it) {
      if ((*it)->id != 0) ++k;
      if (*it == in) return (*it)->id != 0 ? k : n + 1;
    }
    return n + 1;
  };
  // An input nearer than the offset plus the tolerance is accepted as the source at once, which
  // saves measuring the rest; otherwise the nearest one wins.
  const double limit = gEngineTol.tolAccuracy + gPassC.shift;
  for (ModuleCItem* it = items; it; it = it->next) {
    // The tag is read as the address of the input contour; only when it is 0 is the source
    // searched by distance.
    const BCnt* from = reinterpret_cast<const BCnt*>(it->contour->tag);
    if (!from) {
      double best = 1e10;
      for (const BCnt* in : inputs) {
        BCnt one = *in;  // measured alone, the caller's list untouched
        one.next = nullptr;
        double d = 1e10;
        if (int st = PieceContoursDistance(it->contour, 0, 0, ChainLength(it->contour->first),
                                           &one, &d))
          return st == 10 ? 10 : 1;
        if (d < best) best = d, from = in;
        if (d < limit) break;
      }
    }
    it->order = it->yBand = from ? numberOf(from) : n + 1;
    it->xBand = 1;
  }
  return 0;
}

// Bands: the item with the smallest centre opens a band, every item that
// reaches below that centre joins it.
void MakeBands(ModuleCItem* items, bool byX) {
  // With centres 10, 14 and 30 and lower edges 0, 8 and 25, the first item opens band 1, the
  // second joins because 8 < 10, and the third opens band 2. Band 0 means not yet placed.
  for (int k = 1;; ++k) {
    ModuleCItem* open = nullptr;
    for (ModuleCItem* it = items; it; it = it->next) {
      const double c = byX ? it->cx : it->cy;
      const bool free = (byX ? it->xBand : it->yBand) == 0;
      if (free && c < 1e10 && (!open || c < (byX ? open->cx : open->cy))) open = it;
    }
    if (!open) return;
    const double c = byX ? open->cx : open->cy;
    for (ModuleCItem* it = items; it; it = it->next) {
      int& band = byX ? it->xBand : it->yBand;
      const double low = byX ? it->contour->xmin : it->contour->ymin;
      // The opener is named explicitly because its lower edge may equal its centre; it would then
      // stay free and the outer loop would never end.
      if (band == 0 && (it == open || low < c)) band = k;
    }
  }
}

// Two items in one cell are moved apart until every cell holds one.
void SeparateCells(ModuleCItem* items) {
  const double far = gEngineTol.tolFar;
  // One move per scan, then a fresh start, as the moved item may land in another occupied cell.
  // Moves can leave gaps in the band numbers, which does no harm because TakeBandItems looks only
  // at bands that still hold items.
  for (bool moved = true; moved;) {
    moved = false;
    for (ModuleCItem* a = items; a && !moved; a = a->next)
      for (ModuleCItem* b = a->next; b && !moved; b = b->next) {
        if (a->xBand != b->xBand || a->yBand != b->yBand) continue;
        moved = true;
        if (std::fabs(a->cx - b->cx) >= far) ++(a->cx > b->cx ? a : b)->xBand;
        else if (std::fabs(a->cy - b->cy) >= far) ++(a->cy > b->cy ? a : b)->yBand;
        else ++b->yBand;
      }
  }
}

struct BandStep {
  int byX, minFirst, ascending;
};

// Each step takes one whole band, and the steps repeat until one finds nothing left. On a full 3
// by 3 grid the spiral takes 3 items from the lowest x band, 2 from the highest y band, 2 from the
// highest x band, 1 from the lowest y band and last the middle one.
void NumberByBands(ModuleCItem* items, int mode) {
  static const BandStep kSpiral[] = {{1, 1, 1}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  static const BandStep kRows[] = {{0, 0, 1}, {0, 0, 0}};
  static const BandStep kColumns[] = {{1, 1, 0}, {1, 1, 1}};
  const BandStep* steps = mode <= 2 ? kSpiral : mode == 3 ? kRows : kColumns;
  const int count = mode <= 2 ? 4 : 2;
  int counter = 0;
  for (bool added = true; added;)
    for (int i = 0; i < count && added; ++i) {
      const int before = counter;
      TakeBandItems(items, steps[i].byX, steps[i].minFirst, steps[i].ascending, &counter);
      added = counter > before;
    }
  // Mode 1 runs the same spiral backwards: of 9 items the one numbered 9 becomes 1, so the cut
  // goes from the middle outwards.
  if (mode == 1)
    for (ModuleCItem* it = items; it; it = it->next)
      if (it->order > 0) it->order = counter + 1 - it->order;
}

int OrderByLayout(ModuleCItem* items, int mode) {
  double total = 0;
  for (ModuleCItem* it = items; it; it = it->next) {
    double iy, ix;
    ContourAreaCentroid(it->contour, &it->area, &it->cx, &it->cy, &iy, &ix);
    it->area = std::fabs(it->area);
    total += it->area;
  }
  const double ta = gEngineTol.tolAccuracy;
  // With practically no area in total the centroids are no basis for bands, so list order is used.
  if (total < ta * ta) {
    int k = 0;
    for (ModuleCItem* it = items; it; it = it->next) it->order = ++k;
    return 0;
  }
  MakeBands(items, true);
  MakeBands(items, false);
  // Needs both band numbers of each item, so it comes after the two MakeBands calls and before the
  // numbering.
  SeparateCells(items);
  NumberByBands(items, mode);
  return 0;
}

double ContourGap(const BCnt* a, const BCnt* b, int* status) {
  // The copy is cut off from its list so that only b is measured and not the contours after it.
  BCnt one = *b;
  one.next = nullptr;
  double d = 1e10;
  *status = PieceContoursDistance(a, 0, 0, ChainLength(a->first), &one, &d);
  return d;
}

// The final order: the order mode's numbers among the items that may be
// cut, passing over items nearer than cutDistance to the last cut.
int FinalOrder(ModuleCItem* items) {
  const PassModuleCState& s = gPassC;
  for (ModuleCItem* it = items; it; it = it->next) {
    // The mode's numbers move to savedOrder because MarkEligibleItems takes any order of 1 or more
    // as already cut.
    it->savedOrder = it->order;
    it->order = 0;
  }
  int number = 0;
  const ModuleCItem* last = nullptr;
  for (int n = MarkEligibleItems(items, nullptr); n > 0; n = MarkEligibleItems(items, last)) {
    ModuleCItem* pick = nullptr;
    ModuleCItem* farthest = nullptr;
    double far = -1;
    for (ModuleCItem* it = items; it; it = it->next) {
      if (it->eligible != 0) continue;
      // A single candidate is taken whatever its distance, which spares the measuring.
      if (n == 1) {
        pick = it;
        break;
      }
      if (last && s.cutDistance >= gEngineTol.tolFar) {
        int st = 0;
        const double d = ContourGap(last->contour, it->contour, &st);
        if (st) return st == 10 ? 10 : 1;
        // Remembered as the fallback when every candidate is too near: with cutDistance 5 and gaps
        // 3 and 4, the item at 4 is taken.
        if (d > far) far = d, farthest = it;
        if (d <= s.cutDistance) continue;
      }
      // The strict comparison lets the earlier item in the list win among equal numbers.
      if (!pick || it->savedOrder < pick->savedOrder) pick = it;
    }
    if (!pick) pick = farthest;
    if (!pick) break;
    pick->order = ++number;
    last = pick;
  }
  return 0;
}

const ModuleCItem* ItemOf(const ModuleCItem* items, const BCnt* c) {
  for (const ModuleCItem* it = items; it; it = it->next)
    if (it->contour == c) return it;
  return nullptr;
}

// A contour without an item, such as one with id 0, counts as not eligible and so holds nothing
// back.
bool StillEligible(const ModuleCItem* items, const BCnt* c) {
  const ModuleCItem* it = ItemOf(items, c);
  return it && it->eligible == 0;
}

// An outer contour waits for its islands, an island for the parts in it.
bool WaitsForInner(const ModuleCItem* items, const BCnt* c) {
  if (const BCntRegion* r = RegionWithOuter(c))
    for (const BCnt* h = r->islands; h; h = h->next)
      if (StillEligible(items, h)) return true;
  if (RegionWithIsland(c))
    for (const BCntRegion* r = gPassC.regions; r; r = r->next)
      if (r->hole == c && r->outer && StillEligible(items, r->outer)) return true;
  return false;
}

int CountEligible(const ModuleCItem* items) {
  int n = 0;
  for (const ModuleCItem* it = items; it; it = it->next) n += it->eligible == 0;
  return n;
}

}  // namespace

// Sets eligible to 0 for items that may be cut next and 1 for the others, and returns how many may
// be cut. The marks are rebuilt from order on each call, so an item has to get its number before
// the next call.
int MarkEligibleItems(ModuleCItem* items, const ModuleCItem* last) {
  const PassModuleCState& s = gPassC;
  for (ModuleCItem* it = items; it; it = it->next) it->eligible = it->order >= 1 ? 1 : 0;
  int n = CountEligible(items);
  if (s.nestMode == 0) return n;
  // Decided on the marks before this pass, so that the order of the list
  // does not matter.
  std::vector<ModuleCItem*> wait;
  // Take an outer contour with a hole that has a part in it. The hole waits for the part; were it
  // marked at once, the outer contour might find it no longer eligible and seem free itself.
  for (ModuleCItem* it = items; it; it = it->next)
    if (it->eligible == 0 && WaitsForInner(items, it->contour)) wait.push_back(it);
  for (ModuleCItem* it : wait) it->eligible = 1;
  n = CountEligible(items);
  if (s.nestMode != 2 || n <= 1 || !last) return n;
  // Stay inside the part just cut: its remaining holes first, then it.
  const BCntRegion* r = RegionWithIsland(last->contour);
  if (!r) return n;
  int inside = 0;
  for (ModuleCItem* it = items; it; it = it->next) {
    bool hole = false;
    for (const BCnt* h = r->islands; h && !hole; h = h->next) hole = h == it->contour;
    // The 2 is a temporary mark that sets these holes apart from other eligible items; the loop
    // below turns it back into 0.
    if (it->eligible == 0 && hole) it->eligible = 2, ++inside;
  }
  for (ModuleCItem* it = items; it; it = it->next) {
    if (inside) it->eligible = it->eligible == 2 ? 0 : 1;
    else if (it->eligible == 0 && it->contour != r->outer) it->eligible = 1;
  }
  return CountEligible(items);
}

// Picks the lowest or highest band that still has an item of order 0, then numbers its items along
// the other axis, continuing from *counter. With other bands 3, 1 and 4, ascending, and a counter
// of 5, they get 7, 6 and 8. The counter stays as it is when nothing is left.
void TakeBandItems(ModuleCItem* items, int byX, int minFirst, int ascending, int* counter) {
  int band = 0;
  bool found = false;
  for (ModuleCItem* it = items; it; it = it->next) {
    if (it->order != 0) continue;
    const int b = byX ? it->xBand : it->yBand;
    if (!found || (minFirst ? b < band : b > band)) band = b, found = true;
  }
  if (!found) return;
  for (;;) {
    ModuleCItem* next = nullptr;
    for (ModuleCItem* it = items; it; it = it->next) {
      if (it->order != 0 || (byX ? it->xBand : it->yBand) != band) continue;
      const int o = byX ? it->yBand : it->xBand;
      const int no = next ? (byX ? next->yBand : next->xBand) : 0;
      if (!next || (ascending ? o < no : o > no)) next = it;
    }
    if (!next) return;
    next->order = ++*counter;
  }
}

int PlanItemOrder(ModuleCItem** items) {
  *items = nullptr;
  if (MakeItems(items)) {
    FreeModuleCItems(items);
    return 1;
  }
  if (!*items) return 0;
  // The layout numbering takes only items of order 0, so the -1 from MakeItems has to go first.
  for (ModuleCItem* it = *items; it; it = it->next) it->order = 0;
  if (!(*items)->next) {
    (*items)->order = 1;
    return 0;
  }
  for (ModuleCItem* it = *items; it; it = it->next) it->depth = Depth(it->contour);
  const int mode = gPassC.oder;
  int st = 0;
  // For a mode outside 0 to 4 the orders stay 0, and FinalOrder then falls back on list order
  // among the eligible items.
  if (mode == 0) st = NumberByInput(*items);
  else if (mode >= 1 && mode <= 4) st = OrderByLayout(*items, mode);
  if (!st) st = FinalOrder(*items);
  if (st) FreeModuleCItems(items);
  return st;
}
