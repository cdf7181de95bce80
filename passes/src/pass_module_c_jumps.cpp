// Pass module C: the jump mode. Given segments link neighbouring parts;
// the linked parts are cut in one run: each part is entered where its
// link arrives, and the cut of the part it came from is split there.
#include <algorithm>
#include <array>
#include <vector>

#include "contour/alloc.h"
#include "contour/area.h"
#include "contour/chain_edit.h"
#include "contour/contour_distance.h"
#include "contour/cross_list.h"
#include "contour/point_relations.h"
#include "contour/progress.h"
#include "contour/tolerances.h"
#include "pass_module_c_internal.h"
#include "passes/pass_module_c_cut.h"

// Turns segments that link neighbouring contours into one ordered list of cut items.
// PassCCollectJumps records which two contours each segment crosses, and PassCLinkJumps grows a
// tree of links from a start jump and drops the jumps that do not fit it. PassCPlanOrder picks the
// start contour and its leads. PassCCollectItems ranks each contour's children, then walks the
// tree depth first, adding an item on the way down and splitting the parent's item on the way
// back. PassCPlanJumps runs these steps in order; they share the settings and warnings in gPassC
// and pass 10 up when a progress call stops the work.
void FreeModuleCJumps(ModuleCJump** jumps) {
  for (ModuleCJump* j = *jumps; j;) {
    ModuleCJump* next = j->next;
    ContourFree(j);
    j = next;
  }
  *jumps = nullptr;
}

// Follows only `next`, which AddJumpLink threads through every link of the tree. The parent, child
// and sibling pointers own nothing, and the jumps and contours stay alive.
void FreeJumpLinks(ModuleCJumpLink** links) {
  for (ModuleCJumpLink* l = *links; l;) {
    ModuleCJumpLink* next = l->next;
    ContourFree(l);
    l = next;
  }
  *links = nullptr;
}

namespace {

// The pair is unordered, so a second segment between the same two contours is refused whichever
// end it starts from.
bool HasPair(const ModuleCJump* jumps, const BCnt* a, const BCnt* b) {
  for (const ModuleCJump* j = jumps; j; j = j->next)
    if ((j->contourA == a && j->contourB == b) || (j->contourA == b && j->contourB == a))
      return true;
  return false;
}

// The first crossing of the segment contour with a region's outer contour.
int FirstCrossing(BCnt* seg, BCnt* outer, CrossNode** first) {
  *first = nullptr;
  return CrossBCnts(seg, outer, first);
}

}  // namespace

// Jumps keep the order of their segments, because each is appended through `tail`. On failure the
// whole list is freed and 1 is returned, so the caller never gets a partial list.
int PassCCollectJumps(const BCntElement* segments, ModuleCJump** jumps) {
  *jumps = nullptr;
  ModuleCJump** tail = jumps;
  for (const BCntElement* s = segments; s; s = s->next) {
    BCntElement* chain = nullptr;
    BCntElement* cur = nullptr;
    BCnt* seg = nullptr;
    // The segment becomes a two-point open contour, from (x, y) to (param, paramIn), so that the
    // general crossing routine can be used on it.
    bool failed = AddLeadPoint(&cur, 0, 0, s->x, s->y) != 0;
    chain = cur;
    failed = failed || AddLeadPoint(&cur, 0, 1, s->param, s->paramIn) != 0;
    failed = failed || AddBCnt(&seg, 0, chain, cur, 0) != 0;
    if (failed) {
      FreeBCntElements(&chain);
      FreeModuleCJumps(jumps);
      return 1;
    }
    // A segment that UpdateBCnt rejects is skipped without failing the pass.
    if (UpdateBCnt(seg)) {
      FreeBCntList(&seg);
      continue;
    }
    BCnt* a = nullptr;
    BCnt* b = nullptr;
    CrossNode* onA = nullptr;
    CrossNode* onB = nullptr;
    int st = 0;
    // The first two crossed outer contours in region order become a and b. The search stops there,
    // so a segment running across three parts links only two of them.
    for (BCntRegion* r = gPassC.regions; r && !b && !st; r = r->next) {
      if (!r->outer) continue;
      CrossNode* found = nullptr;
      st = FirstCrossing(seg, r->outer, &found);
      if (st || !found) continue;
      if (!a) a = r->outer, onA = found;
      else b = r->outer, onB = found;
    }
    // A segment that meets fewer than two contours links nothing and leaves no jump.
    if (!st && a && b && !HasPair(*jumps, a, b)) {
      auto* j = static_cast<ModuleCJump*>(ContourCalloc(sizeof(ModuleCJump)));
      if (!j) {
        st = 1;
      } else {
        j->segment = const_cast<BCntElement*>(s);
        j->contourA = a;
        j->contourB = b;
        // The segment went into the crossing call as the first contour, so the B side of a
        // crossing node belongs to the region's contour: posB is the position on that contour.
        j->ax = onA->xB, j->ay = onA->yB, j->posA = onA->posB;
        j->bx = onB->xB, j->by = onB->yB, j->posB = onB->posB;
        *tail = j;
        tail = &j->next;
      }
    }
    FreeCrossNodeList(&onA);
    FreeCrossNodeList(&onB);
    FreeBCntList(&seg);
    if (st) {
      FreeModuleCJumps(jumps);
      return 1;
    }
  }
  return 0;
}

// Adds the root when `parent` is null, at the head of the list and without positions. Other links
// go to the end of both the list and the parent's children, so the root stays first, which
// PassCCollectItems relies on.
int AddJumpLink(ModuleCJumpLink** links, ModuleCJumpLink* parent, ModuleCJump* jump,
                BCnt* contour) {
  auto* l = static_cast<ModuleCJumpLink*>(ContourCalloc(sizeof(ModuleCJumpLink)));
  if (!l) return 1;
  l->jump = jump;
  l->contour = contour;
  if (!parent) {
    l->next = *links;
    *links = l;
    return 0;
  }
  l->parent = parent;
  const bool onA = jump->contourA == contour;
  // `pos` lies on this link's own contour and `parentPos` on the parent's. For a jump with posA 12
  // and posB 40 that enters contourB, pos is 40 and parentPos is 12.
  l->pos = onA ? jump->posA : jump->posB;
  l->parentPos = onA ? jump->posB : jump->posA;
  ModuleCJumpLink** end = links;
  while (*end) end = &(*end)->next;
  *end = l;
  ModuleCJumpLink** child = &parent->firstChild;
  while (*child) child = &(*child)->nextSibling;
  *child = l;
  return 0;
}

namespace {

ModuleCJumpLink* LinkOf(ModuleCJumpLink* links, const BCnt* c) {
  for (ModuleCJumpLink* l = links; l; l = l->next)
    if (l->contour == c) return l;
  return nullptr;
}

}  // namespace

// Builds the tree from `start`, with contourA as root when endFlag is set and contourB otherwise.
// Jumps left out of the tree are freed and removed from `*jumps`, so pointers to them must not be
// kept.
int PassCLinkJumps(ModuleCJump** jumps, ModuleCJump* start, int endFlag,
                   ModuleCJumpLink** links) {
  *links = nullptr;
  for (ModuleCJump* j = *jumps; j; j = j->next) j->visited = 0;
  start->visited = 1;
  BCnt* rootContour = endFlag ? start->contourA : start->contourB;
  BCnt* other = endFlag ? start->contourB : start->contourA;
  if (AddJumpLink(links, nullptr, start, rootContour) ||
      AddJumpLink(links, *links, start, other)) {
    FreeJumpLinks(links);
    return 1;
  }
  // Sweeps repeat until one adds nothing, since a jump may have to wait for a later one. With A-B,
  // C-D, B-C and start A-B, the first sweep skips C-D and adds C, the second adds D, and the third
  // ends the loop.
  for (bool added = true; added;) {
    added = false;
    for (ModuleCJump* t = *jumps; t; t = t->next) {
      if (t->visited) continue;
      ModuleCJumpLink* la = LinkOf(*links, t->contourA);
      ModuleCJumpLink* lb = LinkOf(*links, t->contourB);
      // With both ends linked the jump would close a loop and give a contour two parents; with
      // neither it is not reachable yet. Only a jump with exactly one linked end extends the tree.
      if ((la != nullptr) == (lb != nullptr)) continue;
      t->visited = 1;
      added = true;
      if (AddJumpLink(links, la ? la : lb, t, la ? t->contourB : t->contourA)) {
        FreeJumpLinks(links);
        return 1;
      }
    }
  }
  // `at` points at the link that leads to the current node, so the head of the list is unlinked
  // like any other node.
  for (ModuleCJump** at = jumps; *at;) {
    if ((*at)->visited) {
      at = &(*at)->next;
      continue;
    }
    ModuleCJump* dropped = *at;
    *at = dropped->next;
    ContourFree(dropped);
  }
  return 0;
}

namespace {

using Leads = LeadPair;

// Each contour appears once, in order of first appearance. That order matters: u.front() is the
// fallback in AutomaticStart.
std::vector<BCnt*> JumpContours(ModuleCJump* jumps) {
  std::vector<BCnt*> u;
  for (ModuleCJump* j = jumps; j; j = j->next)
    for (BCnt* c : {j->contourA, j->contourB})
      if (std::find(u.begin(), u.end(), c) == u.end()) u.push_back(c);
  return u;
}

// The hand start: the given start point nearest to one of the contours.
int HandStart(const std::vector<BCnt*>& u, Leads* best, BCnt** chosen) {
  const PassModuleCState& s = gPassC;
  if (ProgressStepAt(1, 1011, 0, 0, 0, 0)) return 10;
  // The search radius starts at `handcutting` and shrinks to the best distance found. Start points
  // farther away are ignored; if none qualifies, `chosen` stays null and the caller falls back to
  // the automatic start.
  double bestD = s.handcutting;
  // With flag 1 each start element is also tried with its two points swapped, so either end may be
  // the one near the contour.
  const int tries = (s.cutFlags & 1) ? 2 : 1;
  for (size_t i = 0; i < u.size(); ++i) {
    if (ProgressStep(959, 3, static_cast<int>(i), static_cast<int>(u.size()), 0)) return 10;
    for (const BCntElement* sp = s.startPoints; sp; sp = sp->next)
      for (int t = 0; t < tries; ++t) {
        const double ax = t ? sp->param : sp->x, ay = t ? sp->paramIn : sp->y;
        const double bx = t ? sp->x : sp->param, by = t ? sp->y : sp->paramIn;
        double d, nx, ny, pos;
        NearestPointOnContour(ax, ay, u[i]->first, &d, &nx, &ny, &pos, nullptr);
        if (d > bestD) continue;
        if (s.cutFlags & 4) {
          const int st = SegmentClear(nx, ny, ax, ay);
          // 1 only rules out this candidate; larger results end the search, and all but 10 are
          // reported as 1.
          if (st > 1) return st == 10 ? 10 : 1;
          if (st == 1) continue;
        }
        Leads l;
        if (int st = MakeEntryElements(2, u[i], nullptr, ax, ay, bx, by, &l.in, &l.inPos,
                                       &l.out, &l.outPos))
          return st;
        if (!l.Both()) {
          l.Drop();
          continue;
        }
        // The earlier best leads are released before the new pair replaces them, so at most one
        // pair is held.
        best->Drop();
        *best = l;
        bestD = d;
        *chosen = u[i];
      }
  }
  return 0;
}

// The start contour chosen by the order mode.
BCnt* AutomaticStart(const std::vector<BCnt*>& u) {
  const PassModuleCState& s = gPassC;
  if (s.oder == 0) {
    std::vector<const BCnt*> inputs;
    for (const BCnt* c = s.inputContours; c; c = c->next) inputs.push_back(c);
    const double limit = gEngineTol.tolAccuracy + s.shift;
    // The input contours from the last: the first one near a contour of
    // the set names the start.
    for (size_t k = 0; k + 1 < inputs.size(); ++k) {
      const BCnt* in = inputs[inputs.size() - 1 - k];
      for (BCnt* c : u) {
        double d = 1e10;
        // A shallow copy with `next` cut off limits the distance to this one contour while leaving
        // the input list intact.
        BCnt one = *in;
        one.next = nullptr;
        if (PieceContoursDistance(c, 1, 0, ChainLength(c->first), &one, &d) == 0 && d < limit)
          return c;
      }
    }
    return u.front();
  }
  // Mode 1 takes the contour whose centroid is farthest from the common, area-weighted centroid,
  // mode 2 the nearest. With areas 100 at x = 0 and 300 at x = 40 the common centre is x = 30, so
  // mode 1 picks the first contour and mode 2 the second.
  if (s.oder != 1 && s.oder != 2) return u.front();
  double total = 0, mx = 0, my = 0;
  std::vector<std::array<double, 2>> centres;
  for (BCnt* c : u) {
    double area, cx, cy, iy, ix;
    ContourAreaCentroid(c, &area, &cx, &cy, &iy, &ix);
    // The absolute value keeps the direction of a contour from cancelling another's weight.
    area = std::fabs(area);
    total += area;
    mx += area * cx;
    my += area * cy;
    centres.push_back({cx, cy});
  }
  const double ta = gEngineTol.tolAccuracy;
  // Guards the divisions below against a vanishing total area.
  if (total < ta * ta) return u.front();
  mx /= total;
  my /= total;
  size_t pick = 0;
  for (size_t i = 1; i < u.size(); ++i) {
    const double di = std::hypot(centres[i][0] - mx, centres[i][1] - my);
    const double dp = std::hypot(centres[pick][0] - mx, centres[pick][1] - my);
    if (s.oder == 1 ? di > dp : di < dp) pick = i;
  }
  return u[pick];
}

// Leads of the automatically chosen start contour: at one of its jumps
// first, else by the cut start search.
int AutomaticLeads(ModuleCJump* jumps, BCnt* c, Leads* l) {
  PassModuleCState& s = gPassC;
  const bool bridge = s.use_arch && s.arch_thickness > gEngineTol.tolFar;
  const int type = bridge ? 1 : 0;
  SetLeadKinds(bridge ? 3 : 2);
  if (s.cutFlags & 2)
    for (ModuleCJump* j = jumps; j && !l->Both(); j = j->next) {
      if (j->contourA != c && j->contourB != c) continue;
      const bool onA = j->contourA == c;
      if (int st = PassCBuildCut(type, onA ? j->ax : j->bx, onA ? j->ay : j->by, c, &l->in,
                                 &l->inPos, &l->out, &l->outPos))
        return st;
      // A lone lead-in or lead-out is discarded so that the next jump, or the general search,
      // starts from an empty pair.
      if (!l->Both()) l->Drop();
    }
  if (l->Both()) return 0;
  return PassCFindCutStart(2, c, nullptr, &l->in, &l->inPos, &l->out, &l->outPos);
}

}  // namespace

// On success the caller owns the leads, which may still be null if no place for them was found. On
// failure the outputs keep their cleared values. An empty jump list succeeds with no start.
int PassCPlanOrder(ModuleCJump* jumps, ModuleCJump** start, int* endFlag, double* inPos,
                   BCntElement** leadIn, double* outPos, BCntElement** leadOut) {
  PassModuleCState& s = gPassC;
  *start = nullptr;
  *endFlag = 0;
  *leadIn = *leadOut = nullptr;
  *inPos = *outPos = 0;
  const std::vector<BCnt*> u = JumpContours(jumps);
  if (u.empty()) return 0;
  Leads l;
  BCnt* chosen = nullptr;
  int st = 0;
  ProgressPush();
  ProgressPush();
  if ((s.cutFlags & (4 | 8)) && s.startPoints) st = HandStart(u, &l, &chosen);
  if (!st && !chosen) {
    if (!(s.cutFlags & 2)) s.warnings |= 1;
    chosen = AutomaticStart(u);
    st = AutomaticLeads(jumps, chosen, &l);
  }
  ProgressPop();
  ProgressPop();
  if (st) {
    l.Drop();
    return st == 10 ? 10 : 1;
  }
  // The first jump touching the chosen contour becomes the start; endFlag tells PassCLinkJumps
  // which of its ends is the root.
  for (ModuleCJump* j = jumps; j && !*start; j = j->next)
    if (j->contourA == chosen) *start = j, *endFlag = 1;
    else if (j->contourB == chosen) *start = j, *endFlag = 0;
  *leadIn = l.in;
  *leadOut = l.out;
  *inPos = l.inPos;
  *outPos = l.outPos;
  return 0;
}

namespace {

std::vector<ModuleCJumpLink*> Children(ModuleCJumpLink* p) {
  std::vector<ModuleCJumpLink*> v;
  for (ModuleCJumpLink* c = p->firstChild; c; c = c->nextSibling) v.push_back(c);
  return v;
}

// Ranks the children of p by their positions on p's contour, the first
// after position `from`. Returns whether one lies within tolFar of it.
bool RankChildren(ModuleCJumpLink* p, double from, bool atRoot) {
  std::vector<ModuleCJumpLink*> kids = Children(p);
  if (kids.empty()) return false;
  if (kids.size() == 1) {
    kids[0]->work = 1;
    return std::fabs(kids[0]->parentPos - from) < gEngineTol.tolFar;
  }
  std::vector<double> pos;
  for (ModuleCJumpLink* k : kids) pos.push_back(k->parentPos);
  std::vector<int> rank = RankByPosition(pos, 0);
  const bool largerFirst = gPassC.right_left == 0;
  // Counts the children strictly ahead of `from` in the ranking direction. For positions 10, 30,
  // 50 and from = 35 with larger first, `before` is 1 and s is 2; for from = 5 it is 3, and s = 4
  // wraps to 1.
  int before = 0;
  bool near = false;
  for (double q : pos) {
    before += largerFirst ? q > from : q < from;
    near |= std::fabs(q - from) < gEngineTol.tolFar;
  }
  const int n = static_cast<int>(kids.size());
  int s = atRoot && near ? before : before + 1;
  if (s > n) s = 1;
  if (s < 1) s = 1;
  RotateRanks(rank, s);
  for (int i = 0; i < n; ++i) kids[i]->work = rank[i];
  return near;
}

void SetBridgeReference(const ModuleCJump* j) {
  PassModuleCState& s = gPassC;
  s.bridgeRefA[0] = j->ax;
  s.bridgeRefA[1] = j->ay;
  s.bridgeRefB[0] = j->bx;
  s.bridgeRefB[1] = j->by;
}

// Returns 2 when either lead is missing, which PassCPlanJumps turns into a warning instead of an
// error. On 0 `l` holds both leads.
int LeadsAt(int type, BCnt* c, double pos, Leads* l) {
  double x, y;
  PointAtLength(c->first, pos, &x, &y, nullptr);
  if (int st = PassCBuildCut(type, x, y, c, &l->in, &l->inPos, &l->out, &l->outPos)) return st;
  if (!l->Both()) {
    l->Drop();
    return 2;
  }
  return 0;
}

// Works without recursion: `work` holds a child's rank while it waits and is negated once it is
// entered, so each child is visited once and the loop ends when the root has none left.
int Walk(ModuleCJumpLink* root, int type, int n, ModuleCItem** items) {
  int count = 0;
  for (ModuleCJumpLink* p = root; p;) {
    ModuleCJumpLink* q = nullptr;
    for (ModuleCJumpLink* c = p->firstChild; c; c = c->nextSibling)
      if (c->work > 0 && (!q || c->work < q->work)) q = c;
    Leads l;
    if (q) {
      q->work = -q->work;
      // The reference points must belong to the jump being crossed now, so they are set before the
      // leads are built, both going down and coming back.
      if (type == 5) SetBridgeReference(q->jump);
      if (int st = LeadsAt(type, q->contour, q->pos, &l)) return st;
      if (ProgressStep(959, 3, ++count, n, 0)) {
        l.Drop();
        return 10;
      }
      if (AddModuleCItem(items, 0, 0, q->contour, l.inPos, &l.in, l.outPos, &l.out)) return 1;
      p = q;
      continue;
    }
    ModuleCJumpLink* r = p->parent;
    if (!r) break;
    if (type == 5) SetBridgeReference(p->jump);
    // All children are done, so the way back leaves over the same jump, now at its end on the
    // parent's contour.
    if (int st = LeadsAt(type, r->contour, p->parentPos, &l)) return st;
    if (ProgressStep(959, 3, ++count, n, 0)) {
      l.Drop();
      return 10;
    }
    // The parent's cut is split where the jump leaves it.
    if (int st = SplitLastItem(items, r->contour, &l)) return st;
    p = r;
  }
  return 0;
}

// The cut that ends the walk at the root's lead-in is joined to the piece
// before it.
int JoinLastPiece(ModuleCItem** items) {
  ModuleCItem* before = nullptr;
  ModuleCItem* last = *items;
  if (!last || !last->next) return 0;
  while (last->next) before = last, last = last->next;
  if (!before->leadOut || !last->leadIn) return 0;
  // The start of the last lead-in is appended to the previous lead-out, and only then is the last
  // item detached and freed. For items R1, C, R2 the lead-out of C ends where R2 would have begun.
  BCntElement* end = LastElement(before->leadOut);
  if (AddLeadPoint(&end, 0, 0, last->leadIn->x, last->leadIn->y)) return 1;
  before->next = nullptr;
  FreeModuleCItems(&last);
  return 0;
}

}  // namespace

int PassCCollectItems(ModuleCJumpLink* links, double inPos, BCntElement** leadIn, double outPos,
                      BCntElement** leadOut, ModuleCItem** items) {
  *items = nullptr;
  const PassModuleCState& s = gPassC;
  int n = 0;
  // Zero marks a link as unranked. Every link except the root is entered and left once, so three
  // links give n = 6 while Walk counts to 4.
  for (ModuleCJumpLink* l = links; l; l = l->next) l->work = 0, n += 2;
  const bool nearStart = RankChildren(links, inPos, true);
  // Below the root, the ranking starts from the position where the contour itself is entered.
  for (ModuleCJumpLink* l = links->next; l; l = l->next)
    if (l->firstChild && l->firstChild->work == 0) RankChildren(l, l->pos, false);
  int st = 0;
  ProgressPush();
  ProgressPush();
  if (ProgressStepAt(1, 1010, 0, 0, 0, 0)) st = 10;
  if (!st && AddModuleCItem(items, 0, 0, links->contour, inPos, leadIn, outPos, leadOut)) st = 1;
  const int type = s.use_arch && s.arch_thickness > 0.1 ? 5 : 4;
  links->work = 0;
  if (!st) st = Walk(links, type, n, items);
  if (!st && nearStart) st = JoinLastPiece(items);
  ProgressPop();
  ProgressPop();
  if (st) {
    FreeModuleCItems(items);
    DropLeads(leadIn, leadOut);
  }
  return st;
}

// Consumes `*jumps` on every path, success or failure.
int PassCPlanJumps(ModuleCJump** jumps, ModuleCItem** items) {
  *items = nullptr;
  ModuleCJumpLink* links = nullptr;
  int st = 0;
  // This first linking serves only to prune the list, and its links are discarded. The jumps that
  // remain form a tree, so linking again from another start reaches all of them and drops none.
  if (*jumps) st = PassCLinkJumps(jumps, *jumps, 1, &links);
  FreeJumpLinks(&links);
  ModuleCJump* start = nullptr;
  int endFlag = 0;
  Leads l;
  if (!st && *jumps)
    st = PassCPlanOrder(*jumps, &start, &endFlag, &l.inPos, &l.in, &l.outPos, &l.out);
  if (!st && start && l.Both()) {
    st = PassCLinkJumps(jumps, start, endFlag, &links);
    if (!st) st = PassCCollectItems(links, l.inPos, &l.in, l.outPos, &l.out, items);
  } else if (!st) {
    // A set whose start gets no leads cannot be cut: it is left out.
    gPassC.warnings |= 1;
  }
  l.Drop();
  FreeJumpLinks(&links);
  FreeModuleCJumps(jumps);
  // 2 and 3 can only come from PassCCollectItems here, as PassCPlanOrder reduces its failures to 1
  // or 10. Those two codes still reach the caller.
  if (st == 2 || st == 3) {
    // A part of the set got no leads: the set is left out.
    gPassC.warnings |= 1;
    st = 0;
  }
  return st;
}
