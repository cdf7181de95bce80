// Pass module C: placing leads on a contour near a point and checking them
// against their own contour (AcceptLead) and against every other contour of
// the module and the limit regions (LeadCollides).
#include <algorithm>

#include "contour/chain_edit.h"
#include "contour/cross_list.h"
#include "contour/element_distance.h"
#include "contour/point_relations.h"
#include "contour/regions.h"
#include "contour/tolerances.h"
#include "pass_module_c_internal.h"

namespace {

// Crossings of `chain` with `other` left in `out`, less those within tolFar
// of the end where the chain meets its contour (only the first of them
// unless `all`). 0, 2 failure, 10 Esc.
int CrossingsBeyondMeetingEnd(BCntElement* chain, BCntElement* other, double meetPos, bool all,
                              CrossNode** out) {
  *out = nullptr;
  if (int r = CrossElementChains(chain, other, out)) return r == 10 ? 10 : 2;
  const double far = gEngineTol.tolFar;
  for (CrossNode* n = *out; n;) {
    CrossNode* next = n->next;
    if (std::fabs(n->posA - meetPos) <= far) {
      RemoveCrossNode(n, out);
      FreeCrossNodeList(&n);  // unlinked, not freed, by the removal
      if (!all) break;
    }
    n = next;
  }
  return 0;
}

struct Nearest {
  double d = 1e10, x = 0, y = 0;
};

// The nearest and the second nearest contour points kept so far. With
// `tiesWin` a later point at the same distance displaces the one kept.
struct NearestPair {
  Nearest first, second;
  int kept = 0;
  void Keep(const Nearest& n, bool tiesWin) {
    const bool later = tiesWin && ++kept > 2;
    if (later ? n.d <= first.d : n.d < first.d) {
      second = first;
      first = n;
    } else if (later ? n.d <= second.d : n.d < second.d) {
      second = n;
    }
  }
};

// The pierce point of a lead whose first leg runs into other contours may
// move sideways by the leg's length, to where the moved leg keeps tolFar
// from every contour of the module. 0 moved (the crossings are dropped),
// 1 collision.
int MovePierceAside(BCntElement* chain, const CrossNode* crossings) {
  if (chain->id != 3 || !chain->next) return 1;
  const bool ownOnly = gPassC.ownContoursOnly;
  const double far = gEngineTol.tolFar;
  const BCntElement* e2 = chain->next;
  const double d = ownOnly ? e2->cumLength : std::hypot(e2->x - chain->x, e2->y - chain->y);
  if (d < far) return 1;
  for (const CrossNode* n = crossings; n; n = n->next)
    if (n->posA > d - far) return 1;
  NearestPair near;
  for (const BCnt* h = gPassC.moduleContours; h; h = h->next) {
    Nearest n;
    double pos;
    NearestPointOnContour(e2->x, e2->y, h->first, &n.d, &n.x, &n.y, &pos, nullptr);
    if (ownOnly ? n.d >= far + d : n.d > far + d) continue;
    near.Keep(n, ownOnly);
  }
  // Two contours: the leg turns to run along the gap between them (square
  // to the line from the second nearest point to the nearest with the own
  // contours only); one: it turns square to where it ran.
  const Nearest& first = near.first;
  const Nearest& second = near.second;
  double dx = chain->x - e2->x, dy = chain->y - e2->y;
  double len = ownOnly ? d : std::hypot(dx, dy);
  if (second.d < 1e10) {
    dx = second.x - first.x, dy = second.y - first.y;
    if (ownOnly) dx = -dx, dy = -dy;
    len = std::hypot(dx, dy);
  } else if (ownOnly && first.d >= 1e10) {
    return 1;
  }
  if (len < far) return 1;
  const double nx = -dy / len, ny = dx / len;
  for (double sign : {1.0, -1.0}) {
    const double cx = e2->x + sign * d * nx, cy = e2->y + sign * d * ny;
    bool clear = true;
    for (const BCnt* h = gPassC.moduleContours; h && clear; h = h->next)
      clear = ElementContourDistance(cx, cy, e2->x, e2->y, h->first) >= far;
    if (!clear) continue;
    chain->x = cx;
    chain->y = cy;
    return 0;
  }
  return 1;
}

// A region boundary element that limits the leads: side code 1 on the
// element, or (as `second` picks) on the element before it.
bool LimitingElement(const BCntElement* e, bool secondBefore) {
  if (!e) return true;
  if (e->codeIn == 1) return true;
  return e->prev && (secondBefore ? e->prev->codeOut : e->prev->codeIn) == 1;
}

template <typename F>
int ForEachRegionContour(F f) {
  for (BCntRegion* r = gPassC.limitRegions; r; r = r->next)
    for (BCnt* list : {r->outer, r->islands})
      for (BCnt* h = list; h; h = h->next)
        if (int st = f(h)) return st;
  return 0;
}

// The pierce loop's circle must keep its radius from every region
// boundary except those coded 3 (boundaries the loop may touch).
int LoopCircleCollides(const BCntElement* chain) {
  const BCntElement* b = chain->next;
  const double mx = (chain->x + b->x) / 2, my = (chain->y + b->y) / 2;
  const double r = std::hypot(b->x - chain->x, b->y - chain->y) / 2 - gEngineTol.tolFar;
  return ForEachRegionContour([&](BCnt* h) {
    for (const BCntElement* e = h->first ? h->first->next : nullptr; e; e = e->next) {
      if (e->codeIn == 3 || e->prev->codeOut == 3) continue;
      double d;
      if (e->arcDir == 0) PointLineDistance(mx, my, e->prev->x, e->prev->y, e->x, e->y, &d);
      else PointArcElementDistance(mx, my, e->prev->x, e->prev->y, e, &d);
      if (d < r) return 1;
    }
    return 0;
  });
}

// The limit regions: a lead may cross only region boundaries that are not
// coded 1 (material edges), and a free end outside all regions must be
// nearest to such a boundary.
int OutsideLimits(BCntElement* chain, int which, double meetPos) {
  const PassModuleCState& c = gPassC;
  if (!c.limitOn || !c.limitRegions || !chain->next) return 0;
  if ((chain->id == 8 || chain->id == -8) && LoopCircleCollides(chain)) return 1;
  bool crossed = false;
  int st = ForEachRegionContour([&](BCnt* h) {
    CrossNode* list = nullptr;
    if (int r = CrossingsBeyondMeetingEnd(chain, h->first, meetPos, true, &list)) return r;
    int found = 0;
    for (const CrossNode* n = list; n && !found; n = n->next) {
      crossed = true;
      double x, y;
      BCntElement* e = nullptr;
      PointAtLength(h->first, n->posB, &x, &y, &e);
      found = LimitingElement(e, false) ? 1 : 0;
    }
    FreeCrossNodeList(&list);
    return found;
  });
  if (st || crossed) return st;
  // The free end: a lead-in's first point, a lead-out's (or test segment's)
  // last point. Testing the point where a lead-out leaves its contour would
  // let its free end stray outside the material.
  const BCntElement* end = which ? chain : LastElement(chain);
  if (FindRegionOfPoint(end->x, end->y, c.limitRegions, nullptr, nullptr) >= 0) return 0;
  double best = 1e10;
  const BCntElement* nearest = nullptr;
  ForEachRegionContour([&](BCnt* h) {
    double d, x, y, pos;
    BCntElement* e = nullptr;
    NearestPointOnContour(end->x, end->y, h->first, &d, &x, &y, &pos, &e);
    if (e && d < best) best = d, nearest = e;
    return 0;
  });
  return LimitingElement(nearest, true) ? 1 : 0;
}

}  // namespace

int CutPassByBoundaries(BCntElement* chain, int atEnd) {
  if (!chain) return 0;
  const double meetPos = atEnd ? ChainLength(chain) : 0.0;
  for (BCnt* h = gPassC.moduleContours; h; h = h->next) {
    CrossNode* list = nullptr;
    if (int st = CrossingsBeyondMeetingEnd(chain, h->first, meetPos, false, &list)) return st;
    if (!list) continue;
    const int st = MovePierceAside(chain, list);
    FreeCrossNodeList(&list);
    if (st) return st;
  }
  return 0;
}

int LeadCollides(BCntElement* chain, int which) {
  if (int st = CutPassByBoundaries(chain, which)) return st;
  if (!chain || gPassC.ownContoursOnly) return 0;
  return OutsideLimits(chain, which, which ? ChainLength(chain) : 0.0);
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

int StartSegmentClear(double x0, double y0, double* px, double* py) {
  const double far = gEngineTol.tolFar;
  if (std::hypot(*px - x0, *py - y0) < 2.2 * far) return 0;
  BCntElement* seg = nullptr;
  BCntElement* cur = nullptr;
  if (AddLeadPoint(&cur, 3, 0, *px, *py) != 0) return 2;
  seg = cur;
  if (AddLeadPoint(&cur, 0, 0, x0, y0) != 0) {
    FreeBCntElements(&seg);
    return 2;
  }
  FinishLeadChain(seg);
  const int st = LeadCollides(seg, 0);
  if (st == 0) {
    *px = seg->x;
    *py = seg->y;
  }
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

// Step 4 of the acceptance: the legs away from the contour must be clear.
// A pierce point at the lead's start is tested from the point after it and
// may move sideways; on the outermost leg of a two-leg lead the moved
// point is kept.
int LegsClear(BCntElement* chain, const LegPoints& lp, double p1x, double p1y) {
  const bool pierce = chain->id == 3 && chain->next;
  const BCntElement* after = pierce ? chain->next : nullptr;
  if (lp.p3) {
    if (!pierce) {
      const double tx = lp.p2 ? lp.p2->x : p1x, ty = lp.p2 ? lp.p2->y : p1y;
      if (int st = SegmentClear(lp.p3->x, lp.p3->y, tx, ty)) return st;
    } else {
      const double fx = lp.p2 ? lp.p2->x : p1x, fy = lp.p2 ? lp.p2->y : p1y;
      if (int st = SegmentClear(fx, fy, after->x, after->y)) return st;
      double px = chain->x, py = chain->y;
      if (int st = StartSegmentClear(after->x, after->y, &px, &py)) return st;
      // The pierce point itself takes the moved place: the leg to it is
      // what was tested.
      const double far = gEngineTol.tolFar;
      if (std::fabs(px - chain->x) > far || std::fabs(py - chain->y) > far) {
        chain->x = px;
        chain->y = py;
      }
    }
  }
  if (lp.p2) {
    if (!pierce || lp.p3) return SegmentClear(p1x, p1y, lp.p2->x, lp.p2->y);
    if (int st = SegmentClear(p1x, p1y, after->x, after->y)) return st;
    double px = chain->x, py = chain->y;
    return StartSegmentClear(after->x, after->y, &px, &py);
  }
  return 0;
}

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
  if (int st = LegsClear(chain, lp, p1x, p1y)) return st == 1 ? 0 : st;
  if (!lp.p8) return 1;
  if (!lp.p3 && !lp.p2 && !lp.p1) return 1;
  int st = AcceptLoopPoint(k, lp);
  return st;
}
