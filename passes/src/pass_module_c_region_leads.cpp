// Pass module C: leads whose lead-in begins on the boundary of the region
// that surrounds the contour, so that the tool enters from the material's
// edge instead of piercing inside it.
#include "contour/host_hooks.h"
#include "contour/point_relations.h"
#include "contour/regions.h"
#include "pass_module_c_internal.h"

int NearestRegionBoundary(double x, double y, BCntRegion* regions, double* nx, double* ny,
                          double* dist) {
  *dist = 1e10;
  for (BCntRegion* r = regions; r; r = r->next)
    for (BCnt* list : {r->outer, r->islands})
      for (BCnt* h = list; h; h = h->next) {
        double d, px, py, pos;
        NearestPointOnContour(x, y, h->first, &d, &px, &py, &pos, nullptr);
        if (d < *dist) {
          *dist = d;
          *nx = px;
          *ny = py;
        }
        if (ContourEscHit()) return 10;
      }
  return 0;
}

int PassCLeadsFromRegion(const BCnt* k, double x, double y, BCntRegion* regions,
                         BCntElement** leadIn, double* inPos, BCntElement** leadOut,
                         double* outPos) {
  if (int st = PassCBuildCut(4, x, y, k, leadIn, inPos, leadOut, outPos)) return st;
  if (!*leadIn || !*leadOut) {
    DropLeads(leadIn, leadOut);
    return 0;
  }
  // A free end on a boundary or outside all regions needs no entry path.
  const BCntElement* f = *leadIn;
  if (FindRegionOfPoint(f->x, f->y, regions, nullptr, nullptr) != 1) return 0;
  double nx = 0, ny = 0, d;
  int st = NearestRegionBoundary(f->x, f->y, regions, &nx, &ny, &d);
  if (!st && d < 1e10 && PrependLeadPoints(leadIn, {{0, 0, nx, ny}})) st = 1;
  if (!st) {
    st = LeadCollides(*leadIn, 1);
    if (st == 1) st = -1;  // a collision drops the leads; no failure
    else if (st == 2) st = 1;
  }
  if (st) DropLeads(leadIn, leadOut);
  return st < 0 ? 0 : st;
}
