// Pass module C: where the cut of a closed contour begins. A fixed
// sequence of candidate points is tried until one yields both leads.
#include "contour/area.h"
#include "contour/point_relations.h"
#include "contour/progress.h"
#include "pass_module_c_internal.h"

namespace {

struct Search {
  int type;
  const BCnt* k;
  BCntElement** in;
  double* inPos;
  BCntElement** out;
  double* outPos;
  // 0 go on, 1 found, else the failure status (1 becomes 2 here).
  int Try(double x, double y) {
    int st = PassCBuildCut(type, x, y, k, in, inPos, out, outPos);
    if (st) return st == 10 ? 10 : 2;
    if (*in && *out) return 1;
    DropLeads(in, out);
    return 0;
  }
};

// Five alternating nearest-point steps from c: towards where K and R come
// closest.
void ClosestApproach(const BCnt* k, const BCnt* r, double* x, double* y) {
  double d, pos;
  const BCnt* order[5] = {r, k, r, k, r};
  for (const BCnt* on : order) NearestPointOnContour(*x, *y, on->first, &d, x, y, &pos, nullptr);
}

// The centroid is worth a try where the lead side faces the region's
// material: an outer contour cut from inside, an island cut from outside
// (the first region that holds the contour decides).
bool CentroidFirst(const BCnt* k) {
  const PassModuleCState& c = gPassC;
  for (const BCntRegion* r = c.regions; r; r = r->next) {
    if (r->outer == k) return c.fromOutside == 0;
    for (const BCnt* h = r->islands; h; h = h->next)
      if (h == k) return c.fromOutside == 1;
  }
  return false;
}

int SearchCandidates(Search& s, const BCnt* reference) {
  PassModuleCState& c = gPassC;
  const BCnt* k = s.k;
  double area, cx, cy, iy, ix;
  ContourAreaCentroid(k, &area, &cx, &cy, &iy, &ix);
  if (c.startpoint) {
    c.startPointInUse = 1;
    int st = s.Try(k->first->x, k->first->y);
    c.startPointInUse = 0;
    if (st) return st;
    c.warnings |= 2;
  }
  double rx = cx, ry = cy;
  if (reference && reference->first) {
    if (!reference->closed) {
      rx = reference->first->x;
      ry = reference->first->y;
    } else {
      ClosestApproach(k, reference, &rx, &ry);
    }
    if (int st = s.Try(rx, ry)) return st;
  }
  if (CentroidFirst(k))
    if (int st = s.Try(cx, cy)) return st;
  if (ProgressStepAt(1, 1008, 0, 0, 0, 0)) return 10;
  double xa = k->xmin, xb = k->xmax, ya = k->ymin, yb = k->ymax;
  if (reference) {
    if (std::fabs(rx - xb) < std::fabs(rx - xa)) std::swap(xa, xb);
    if (std::fabs(ry - yb) < std::fabs(ry - ya)) std::swap(ya, yb);
  }
  const double pts[8][2] = {{xa, cy}, {xa, ya}, {xa, yb}, {cx, ya},
                            {cx, yb}, {xb, ya}, {xb, cy}, {xb, yb}};
  for (int i = 0; i < 8; ++i) {
    if (ProgressStep(959, 3, i, 8, 0)) return 10;
    if (int st = s.Try(pts[i][0], pts[i][1])) return st;
  }
  if (ProgressStepAt(1, 1009, 0, 0, 0, 0)) return 10;
  const int n = CountElements(k->first);
  int i = 1;
  for (const BCntElement* e = k->first->next; e; e = e->next, ++i) {
    if (ProgressStep(959, 3, i, n, 0)) return 10;
    if (int st = s.Try(e->x, e->y)) return st;
    if (ProgressStep(959, 3, i, n, 0)) return 10;
    if (int st = s.Try((e->prev->x + e->x) / 2, (e->prev->y + e->y) / 2)) return st;
  }
  return 0;
}

}  // namespace

int PassCFindCutStart(int type, const BCnt* contour, const BCnt* reference,
                      BCntElement** leadIn, double* inPos, BCntElement** leadOut,
                      double* outPos) {
  *leadIn = *leadOut = nullptr;
  *inPos = *outPos = 0;
  if (!contour || !contour->first || !(gPassC.cutFlags & 2)) return 0;
  if (type == 2) type = 0;
  if (type == 3) type = 1;
  Search s{type, contour, leadIn, inPos, leadOut, outPos};
  ProgressPush();
  ProgressPush();
  int st = ProgressStepAt(1, 1012, 0, 0, 0, 0) ? 10 : SearchCandidates(s, reference);
  ProgressPop();
  ProgressPop();
  if (st == 1) return 0;
  DropLeads(leadIn, leadOut);
  return st == 2 ? 1 : st;
}
