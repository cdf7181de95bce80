// Pass module C: placing leads on a contour near a point and checking them
// against their own contour (AcceptLead) and against every other contour of
// the module and the limit regions (LeadCollides).
#include <algorithm>

#include "contour/chain_edit.h"
#include "contour/cross_list.h"
#include "contour/point_relations.h"
#include "contour/regions.h"
#include "contour/tolerances.h"
#include "pass_module_c_internal.h"

namespace {

// Crossings of `chain` with `other`, less the first one within tolFar of
// the end where the chain meets its contour. 0 none left, 1 some, 2 failure,
// 10 Esc.
int CrossingsBeyondMeetingEnd(BCntElement* chain, BCntElement* other, double meetPos) {
  CrossNode* list = nullptr;
  if (int r = CrossElementChains(chain, other, &list)) return r == 10 ? 10 : 2;
  const double far = gEngineTol.tolFar;
  for (CrossNode* n = list; n; n = n->next)
    if (std::fabs(n->posA - meetPos) <= far) {
      RemoveCrossNode(n, &list);
      FreeCrossNodeList(&n);  // unlinked, not freed, by the removal
      break;
    }
  const bool left = list != nullptr;
  FreeCrossNodeList(&list);
  return left ? 1 : 0;
}

// The limit regions: a lead must not cross a region boundary away from
// where it meets its contour, and its free end must lie in the material.
int OutsideLimits(BCntElement* chain, int which, double meetPos) {
  const PassModuleCState& c = gPassC;
  if (!c.limitOn || !c.limitRegions || !chain->next) return 0;
  for (BCntRegion* r = c.limitRegions; r; r = r->next) {
    for (BCnt* h = r->outer; h; h = h->next)
      if (int st = CrossingsBeyondMeetingEnd(chain, h->first, meetPos)) return st;
    for (BCnt* h = r->islands; h; h = h->next)
      if (int st = CrossingsBeyondMeetingEnd(chain, h->first, meetPos)) return st;
  }
  // The free end: a lead-in's first point, a lead-out's (or test segment's)
  // last point. Testing the point where a lead-out leaves its contour would
  // let its free end stray outside the material.
  const BCntElement* end = which ? chain : LastElement(chain);
  return FindRegionOfPoint(end->x, end->y, c.limitRegions, nullptr, nullptr) >= 0 ? 0 : 1;
}

}  // namespace

int LeadCollides(BCntElement* chain, int which) {
  if (!chain) return 0;
  const double meetPos = which ? ChainLength(chain) : 0.0;
  for (BCnt* h = gPassC.moduleContours; h; h = h->next)
    if (int st = CrossingsBeyondMeetingEnd(chain, h->first, meetPos)) return st;
  return OutsideLimits(chain, which, meetPos);
}

int SegmentClear(double x0, double y0, double x1, double y1) {
  const double far = gEngineTol.tolFar;
  const double len = std::hypot(x1 - x0, y1 - y0);
  if (len < 2.2 * far) return 0;
  const double ux = (x1 - x0) / len, uy = (y1 - y0) / len;
  BCntElement* seg = nullptr;
  BCntElement* cur = nullptr;
  if (AddLeadPoint(&cur, 0, 0, x0 + far * ux, y0 + far * uy) != 0) return 2;
  seg = cur;
  if (AddLeadPoint(&cur, 0, 1, x1 - far * ux, y1 - far * uy) != 0) {
    FreeBCntElements(&seg);
    return 2;
  }
  int st = NormalizeElements(seg) != 0 ? 0 : LeadCollides(seg, 0);
  FreeBCntElements(&seg);
  return st;
}

namespace {

struct LegPoints {
  BCntElement* p1 = nullptr;
  BCntElement* p2 = nullptr;
  BCntElement* p3 = nullptr;
  BCntElement* p8 = nullptr;
};

LegPoints FindLegPoints(BCntElement* chain) {
  LegPoints lp;
  for (BCntElement* e = chain; e; e = e->next) switch (e->kind) {
      case 1: lp.p1 = e; break;
      case 2: lp.p2 = e; break;
      case 3: lp.p3 = e; break;
      case 8: lp.p8 = e; break;
      default: break;
    }
  return lp;
}

double Mid(double a, double b) { return (a + b) / 2; }

// Step 5 of the acceptance: the pierce loop must stay clear and away from
// the contour; its mirror image through the base point is the second try.
int AcceptLoopPoint(const BCnt* k, const LegPoints& lp) {
  const PassModuleCState& c = gPassC;
  const BCntElement* b = lp.p3 ? lp.p3 : lp.p2 ? lp.p2 : lp.p1;
  BCntElement* x = lp.p8;
  const double need = c.minlength / 2 - gEngineTol.tolFar;
  int st = SegmentClear(b->x, b->y, x->x, x->y);
  if (st > 1) return st;
  if (st == 0 && PointContourDistance(Mid(b->x, x->x), Mid(b->y, x->y), k->first) > need)
    return 1;
  const double mx = 2 * b->x - x->x, my = 2 * b->y - x->y;
  st = SegmentClear(b->x, b->y, mx, my);
  if (st > 1) return st;
  if (st == 1) return 0;
  if (PointContourDistance(Mid(b->x, mx), Mid(b->y, my), k->first) < need) return 0;
  x->x = mx;
  x->y = my;
  x->id = -x->id;
  return 1;
}

}  // namespace

int AcceptLead(const BCnt* k, BCntElement* chain) {
  if (!chain) return 0;
  LegPoints lp = FindLegPoints(chain);
  double p1x, p1y;
  if (lp.p1) {
    p1x = lp.p1->x;
    p1y = lp.p1->y;
  } else {
    if (!chain->next) return 1;
    const BCntElement* e = chain->kind == 0 ? chain->next : LastElement(chain)->prev;
    p1x = e->x;
    p1y = e->y;
  }
  if (PointContourDistance(p1x, p1y, k->first) < gPassC.minRetreat) return 0;
  if (k->closed) {
    bool in = false, out = false;
    auto classify = [&](double x, double y) {
      int c = ClassifyPointContour(x, y, k->first);
      in |= c > 0;
      out |= c < 0;
    };
    classify(p1x, p1y);
    if (lp.p2) classify(lp.p2->x, lp.p2->y);
    if (lp.p3) classify(lp.p3->x, lp.p3->y);
    if (in && out) return 0;
    const bool inside = (k->id & 8) != 0;
    if (in && !out && !inside) return 0;
    if (out && !in && inside) return 0;
  }
  if (lp.p3) {
    const BCntElement* to = lp.p2 ? lp.p2 : lp.p1;
    if (to) {
      int st = SegmentClear(lp.p3->x, lp.p3->y, to->x, to->y);
      if (st) return st == 1 ? 0 : st;
    }
  }
  if (lp.p2 && lp.p1) {
    int st = SegmentClear(p1x, p1y, lp.p2->x, lp.p2->y);
    if (st) return st == 1 ? 0 : st;
  }
  if (!lp.p8) return 1;
  if (!lp.p3 && !lp.p2 && !lp.p1) return 1;
  int st = AcceptLoopPoint(k, lp);
  return st;
}
