// Pass module C: the leads of the cutting operation's work items, in cut
// order, each contour started near where the cut before it ended; with
// bridges a contour is cut in pieces, one between every two bridges.
#include <algorithm>
#include <vector>

#include "contour/area.h"
#include "contour/point_relations.h"
#include "contour/progress.h"
#include "contour/tolerances.h"
#include "pass_module_c_internal.h"
#include "passes/pass_module_c_cut.h"

namespace {

int MaxOrder(const ModuleCItem* items) {
  int max = 0;
  for (const ModuleCItem* it = items; it; it = it->next) max = std::max(max, it->order);
  return max;
}

ModuleCItem* ItemOfOrder(ModuleCItem* items, int k) {
  for (ModuleCItem* it = items; it; it = it->next)
    if (it->order == k) return it;
  return nullptr;
}

int CountItems(const ModuleCItem* items) {
  int n = 0;
  for (const ModuleCItem* it = items; it; it = it->next) ++n;
  return n;
}

// The item that follows the one of order k: of the smallest order above k,
// the first in list order.
ModuleCItem* Follower(ModuleCItem* items, int k, int max) {
  for (int j = k + 1; j <= max; ++j)
    if (ModuleCItem* it = ItemOfOrder(items, j)) return it;
  return nullptr;
}

// The neighbour of the item of order k: the next one by order, else the
// one before.
ModuleCItem* Neighbour(ModuleCItem* items, int k, int max) {
  if (ModuleCItem* it = Follower(items, k, max)) return it;
  for (int j = k - 1; j >= 1; --j)
    if (ModuleCItem* it = ItemOfOrder(items, j)) return it;
  return nullptr;
}

void MarkNoLeads() { gPassC.warnings |= gPassC.startpoint ? 3 : 1; }

// Leads of one item: a given start point, or near the end of the cut
// before it, or the cut start search towards its neighbour.
int LeadsOfItem(ModuleCItem* it, ModuleCItem* reference) {
  const PassModuleCState& s = gPassC;
  BCnt* c = it->contour;
  if (int st = PassCAddEntry(c, &it->inPos, &it->leadIn, &it->outPos, &it->leadOut)) return st;
  if ((it->leadIn && it->leadOut) || !(s.cutFlags & 2)) return 0;
  DropLeads(&it->leadIn, &it->leadOut);
  if (reference && reference->leadOut && !s.startpoint) {
    const BCntElement* e = LastElement(reference->leadOut);
    if (int st = MakeEntryElements(4, c, nullptr, e->x, e->y, e->x, e->y, &it->leadIn,
                                   &it->inPos, &it->leadOut, &it->outPos))
      return st;
    if (it->leadIn && it->leadOut) return 0;
  }
  return PassCFindCutStart(0, c, reference ? reference->contour : nullptr, &it->leadIn,
                           &it->inPos, &it->leadOut, &it->outPos);
}

// The items with both leads, in order, into a new list; the others are
// dropped with a warning.
int KeepItemsWithLeads(ModuleCItem** items) {
  ModuleCItem* kept = nullptr;
  const int max = MaxOrder(*items);
  for (int k = 0; k <= max; ++k) {
    ModuleCItem* it = ItemOfOrder(*items, k);
    if (!it) continue;
    if (!it->leadIn || !it->leadOut) {
      DropLeads(&it->leadIn, &it->leadOut);
      MarkNoLeads();
      continue;
    }
    if (AddModuleCItem(&kept, 0, 0, it->contour, it->inPos, &it->leadIn, it->outPos,
                       &it->leadOut)) {
      FreeModuleCItems(&kept);
      return 1;
    }
  }
  FreeModuleCItems(items);
  *items = kept;
  return 0;
}

// Goes once through the items by order (of each order the first item in
// list order) under the lead step's two progress levels; `step` (item, its
// order, the largest order, the new list) appends the item's cuts to the
// new list, which then replaces the old one. 0, or the first failing
// status (the new list is then dropped as well).
template <typename Step>
int RemakeItemsByOrder(ModuleCItem** items, Step step) {
  ModuleCItem* made = nullptr;
  const int max = MaxOrder(*items);
  const int count = CountItems(*items);
  int st = 0;
  {
    ProgressScope outer, inner;
    st = ProgressStepAt(1, 1010, 0, 0, 0, 0) ? 10 : 0;
    int done = 0;
    for (int k = 0; k <= max && !st; ++k) {
      ModuleCItem* p = ItemOfOrder(*items, k);
      if (!p) continue;
      st = ProgressStep(959, 3, ++done, count, 0) ? 10 : step(p, k, max, &made);
    }
  }
  FreeModuleCItems(items);
  if (st) FreeModuleCItems(&made);
  *items = made;
  return st;
}

// The lead step of the single pass: leads at a given start point, else
// (with cutFlags bit 2) from the cut start search towards the item that
// follows, or the contour cut last.
int ItemLeadsOnce(ModuleCItem** items) {
  PassModuleCState& s = gPassC;
  const BCnt* last = nullptr;
  return RemakeItemsByOrder(items, [&](ModuleCItem* it, int k, int max, ModuleCItem** made) {
    const ModuleCItem* follower = Follower(*items, k, max);
    const BCnt* neighbour = follower ? follower->contour : last;
    LeadPair l;
    int st = PassCAddEntry(it->contour, &l.inPos, &l.in, &l.outPos, &l.out);
    if (!st && !l.Both()) {
      l.Drop();
      if (!(s.cutFlags & 2)) {
        s.warnings |= 1;  // not searched: the contour is not the last one cut
        return 0;
      }
      st = PassCFindCutStart(0, it->contour, neighbour, &l.in, &l.inPos, &l.out, &l.outPos);
      if (!st && !l.Both()) MarkNoLeads();
    }
    if (!st && l.Both())
      st = AddModuleCItem(made, 0, 0, it->contour, l.inPos, &l.in, l.outPos, &l.out);
    l.Drop();
    if (!st) last = it->contour;
    return st;
  });
}

}  // namespace

// Ranks entries by position: with `right_left` 0 the larger position
// first, else the smaller; `tol` > 0 leaves nearly equal positions alone.
std::vector<int> RankByPosition(const std::vector<double>& pos, double tol) {
  std::vector<int> rank(pos.size(), 1);
  const bool largerFirst = gPassC.right_left == 0;
  for (size_t a = 0; a < pos.size(); ++a)
    for (size_t b = a + 1; b < pos.size(); ++b) {
      if (tol > 0 && std::fabs(pos[a] - pos[b]) < tol) continue;
      if (pos[a] == pos[b]) ++rank[a];
      else if ((pos[a] > pos[b]) == largerFirst) ++rank[b];
      else ++rank[a];
    }
  return rank;
}

void RotateRanks(std::vector<int>& rank, int s) {
  const int m = static_cast<int>(rank.size());
  for (int& r : rank) r = r >= s ? r - s + 1 : r - s + 1 + m;
}

int PassCItemLeads(ModuleCItem** items) {
  PassModuleCState& s = gPassC;
  if (s.singleLeadPass) return ItemLeadsOnce(items);
  for (ModuleCItem* it = *items; it; it = it->next) DropLeads(&it->leadIn, &it->leadOut);
  const int kinds = s.appRetKinds;
  int masks[2];
  const int passes = KindPassMasks(masks);
  const int max = MaxOrder(*items);
  const int n = CountItems(*items) * passes;
  int st = 0;
  {
    ProgressScope outer, inner;  // the lead step's two levels
    st = ProgressStepAt(1, 1010, 0, 0, 0, 0) ? 10 : 0;
    int count = 0;
    for (int pass = 0; pass < passes && !st; ++pass) {
      s.appRetKinds = masks[pass];
      for (int k = 0; k <= max && !st; ++k) {
        ModuleCItem* it = ItemOfOrder(*items, k);
        if (!it || (it->leadIn && it->leadOut)) continue;
        if (ProgressStep(959, 3, ++count, n, 0)) st = 10;
        else st = LeadsOfItem(it, Neighbour(*items, k, max));
        if (!st && !(it->leadIn && it->leadOut)) DropLeads(&it->leadIn, &it->leadOut);
      }
    }
  }
  s.appRetKinds = kinds;
  SetLeadKinds(4);
  if (!st) st = KeepItemsWithLeads(items);
  if (st) FreeModuleCItems(items);
  return st;
}

namespace {

using Leads = LeadPair;

// The leads of a bridge from the given start points near it (the nearest
// within `handcutting`). 0, 1, 10.
int LeadsFromStartPoints(BCnt* c, const BCntElement* b, Leads* best, double* bestDist,
                         bool* found) {
  *found = false;
  const PassModuleCState& s = gPassC;
  const int tries = (s.cutFlags & 1) && !(s.cutFlags & 16) ? 2 : 1;
  for (const BCntElement* sp = s.startPoints; sp; sp = sp->next)
    for (int t = 0; t < tries; ++t) {
      const double ax = t ? sp->param : sp->x, ay = t ? sp->paramIn : sp->y;
      const double bx = t ? sp->x : sp->param, by = t ? sp->y : sp->paramIn;
      const double d = std::hypot(ax - b->x, ay - b->y);
      if (d > *bestDist) continue;
      Leads l;
      if (int st = MakeEntryElements(3, c, b, ax, ay, bx, by, &l.in, &l.inPos, &l.out,
                                     &l.outPos))
        return st;
      if (!l.Both()) {
        l.Drop();
        continue;
      }
      best->Drop();
      *best = l;
      *bestDist = d;
      *found = true;
    }
  return 0;
}

// The point of r where it comes closest to c, from r's centroid.
void ClosestPointOf(const BCnt* r, const BCnt* c, double* x, double* y) {
  double area, iy, ix, d, pos;
  ContourAreaCentroid(r, &area, x, y, &iy, &ix);
  const BCnt* order[4] = {c, r, c, r};
  for (const BCnt* on : order) NearestPointOnContour(*x, *y, on->first, &d, x, y, &pos, nullptr);
}

// The bridge where the contour's cut begins (-1 none) with its leads.
int ChooseFirstBridge(BCnt* c, const BCnt* r, const std::vector<BCntElement*>& bridges,
                      Leads* leads, int* chosen) {
  PassModuleCState& s = gPassC;
  *chosen = -1;
  if ((s.cutFlags & 2) && s.startPoints) {
    double best = s.handcutting;
    for (size_t i = 0; i < bridges.size(); ++i) {
      bool found;
      if (int st = LeadsFromStartPoints(c, bridges[i], leads, &best, &found)) return st;
      if (found) *chosen = static_cast<int>(i);
    }
    if (*chosen >= 0) return 0;
  }
  if (!(s.cutFlags & 2)) {
    s.warnings |= 1;
    return 0;
  }
  double qx = 0, qy = 0, best = 1e10;
  if (r) ClosestPointOf(r, c, &qx, &qy);
  for (size_t i = 0; i < bridges.size(); ++i) {
    const BCntElement* b = bridges[i];
    const double d = r ? std::hypot(b->x - qx, b->y - qy) : 0;
    if (r && d > best) continue;
    Leads l;
    if (int st = PassCBuildCut(1, b->x, b->y, c, &l.in, &l.inPos, &l.out, &l.outPos)) return st;
    if (!l.Both()) {
      l.Drop();
      continue;
    }
    leads->Drop();
    *leads = l;
    *chosen = static_cast<int>(i);
    best = d;
    if (!r) break;
  }
  return 0;
}

int WholeContourItem(ModuleCItem** items, BCnt* c, const BCnt* r) {
  PassModuleCState& s = gPassC;
  Leads l;
  if (int st = PassCAddEntry(c, &l.inPos, &l.in, &l.outPos, &l.out)) return st;
  if (!l.Both()) {
    l.Drop();
    if (s.cutFlags & 2) {
      if (int st = PassCFindCutStart(0, c, r, &l.in, &l.inPos, &l.out, &l.outPos)) return st;
    } else {
      s.warnings |= 1;
    }
  }
  if (!l.Both()) {
    l.Drop();
    MarkNoLeads();
    return 0;
  }
  return AddModuleCItem(items, 0, 0, c, l.inPos, &l.in, l.outPos, &l.out);
}

int BridgePieces(ModuleCItem** items, const std::vector<BCntElement*>& bridges, BCnt* c,
                 const BCnt* r) {
  const PassModuleCState& s = gPassC;
  std::vector<double> pos;
  for (const BCntElement* b : bridges) pos.push_back(b->param);
  std::vector<int> rank = RankByPosition(pos, gEngineTol.tolAccuracy);
  Leads first;
  int chosen = -1;
  if (int st = ChooseFirstBridge(c, r, bridges, &first, &chosen)) {
    first.Drop();
    return st;
  }
  if (chosen < 0) {
    first.Drop();
    return WholeContourItem(items, c, r);
  }
  RotateRanks(rank, rank[chosen]);
  if (AddModuleCItem(items, 0, 0, c, first.inPos, &first.in, first.outPos, &first.out)) return 1;
  const int m = static_cast<int>(bridges.size());
  for (int k = 2; k <= m; ++k)
    for (int i = 0; i < m; ++i) {
      if (rank[i] != k) continue;
      Leads l;
      double best = s.handcutting;
      int st = 0;
      bool found;
      if ((s.cutFlags & (4 | 8)) && s.startPoints)
        st = LeadsFromStartPoints(c, bridges[i], &l, &best, &found);
      else if (s.cutFlags & 2)
        st = PassCBuildCut(1, bridges[i]->x, bridges[i]->y, c, &l.in, &l.inPos, &l.out,
                           &l.outPos);
      if (!st && l.Both() && SplitLastItem(items, c, &l) == 1) st = 1;
      l.Drop();
      if (st) return st;
    }
  return 0;
}

}  // namespace

int SplitLastItem(ModuleCItem** items, BCnt* c, LeadPair* leads) {
  ModuleCItem* last = nullptr;
  for (ModuleCItem* it = *items; it; it = it->next)
    if (it->contour == c) last = it;
  if (!last) {
    leads->Drop();
    return 3;
  }
  BCntElement* oldOut = last->leadOut;
  const double oldPos = last->outPos;
  last->leadOut = leads->out;
  last->outPos = leads->outPos;
  leads->out = nullptr;
  return AddModuleCItem(items, 0, 0, c, leads->inPos, &leads->in, oldPos, &oldOut);
}

int PassCBridgeCuts(ModuleCItem** items, BCntElement** bridges, BCnt* contour,
                    const BCnt* reference) {
  if (!*bridges) return 0;
  std::vector<BCntElement*> list;
  for (BCntElement* b = *bridges; b; b = b->next) list.push_back(b);
  const int st = BridgePieces(items, list, contour, reference);
  FreeBCntElements(bridges);
  return st;
}

namespace {

// The bridge points on contour c: the given segments' points that lie at
// the kerf distance from it.
int BridgePointsOn(const BCnt* c, BCntElement** out) {
  const PassModuleCState& s = gPassC;
  BCntElement* cur = nullptr;
  for (const BCntElement* e = s.archSegments; e; e = e->next) {
    double d, x, y, pos;
    NearestPointOnContour(e->x, e->y, c->first, &d, &x, &y, &pos, nullptr);
    if (std::fabs(d - s.shift) >= gEngineTol.tolAccuracy) continue;
    if (AddLeadPoint(&cur, 0, 0, x, y)) {
      FreeBCntElements(out);
      return 1;
    }
    cur->param = pos;
    if (!*out) *out = cur;
  }
  return 0;
}

}  // namespace

int PassCBridgeItemLeads(ModuleCItem** items) {
  const BCnt* previous = nullptr;
  bool toggle = true;
  return RemakeItemsByOrder(items, [&](ModuleCItem* p, int k, int max, ModuleCItem** made) {
    const ModuleCItem* next = toggle ? Neighbour(*items, k, max) : nullptr;
    const BCnt* reference = next && next->order > k ? next->contour : previous;
    toggle = !toggle;
    BCntElement* bridges = nullptr;
    int st = BridgePointsOn(p->contour, &bridges);
    if (!st && bridges) st = PassCBridgeCuts(made, &bridges, p->contour, reference);
    else if (!st) st = WholeContourItem(made, p->contour, reference);
    previous = p->contour;
    return st;
  });
}
