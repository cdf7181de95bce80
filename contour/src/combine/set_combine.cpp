// Entry points of the set combination: union of a contour set, a contour set
// combined with a region set, and boolean operations of two region sets.
#include "combine_internal.h"

#include <cstddef>
#include <memory_resource>

#include "contour/area.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/regions.h"
#include "regions_internal.h"

using namespace combine_detail;

namespace {

// Cycles, nesting and clean-up shared by the three entry points.
int Finish(int prepared, PieceGroup** groups, CrossNode** crossings, BCnt** bridges,
           int cycleMode, int parity, bool skipWhenEmpty, CombineNode** result) {
  int r = prepared;
  if (!r && !(skipWhenEmpty && !*groups)) {
    r = BuildResultCycles(groups, cycleMode, crossings, result);
    if (!r) r = NestResultNodes(parity, 1, result);
  }
  FreePieceGroups(groups);
  FreeBCntList(bridges);
  FreeCrossNodeList(crossings);
  if (r) FreeCombineResult(result);
  return r;
}

}  // namespace

int UniteBCntSet(BCntRegion* regions, int mode, double t, BCnt* contours, CombineNode** result) {
  *result = nullptr;
  if (!regions && !contours) return 0;
  PieceGroup* g = nullptr;
  CrossNode* c = nullptr;
  BCnt* bridges = nullptr;
  int r = PrepareUniteSet(contours, regions, t, &bridges, &g, &c);
  return Finish(r, &g, &c, &bridges, mode == 1 ? 3 : 2, mode != 0 ? 1 : 0, false, result);
}

int CombineBCntSets(BCntRegion* regions, int mode, double t, BCnt* contours,
                    CombineNode** result) {
  *result = nullptr;
  if (!regions && !contours) return 0;
  PieceGroup* g = nullptr;
  CrossNode* c = nullptr;
  BCnt* bridges = nullptr;
  int r = PrepareCombineSets(contours, regions, mode == 0 ? 1 : 0, t, &bridges, &g, &c);
  return Finish(r, &g, &c, &bridges, mode == 1 ? 3 : 0, mode != 0 ? 1 : 0, true, result);
}

int BooleanBCntSets(BCntRegion* a, BCntRegion* b, int op, CombineNode** result) {
  *result = nullptr;
  // Orienting measures every contour and updates those it turns: cutting
  // the settled ones into pieces need not update them again.
  alignas(std::max_align_t) std::byte place[512];
  std::pmr::monotonic_buffer_resource pool(place, sizeof place);
  SettledContours settled(&pool);
  OrientRegionsNoting(0, a, &settled);
  OrientRegionsNoting(op >= 2 ? 1 : 0, b, &settled);
  PieceGroup* g = nullptr;
  CrossNode* c = nullptr;
  BCnt* bridges = nullptr;
  int r = PrepareBooleanSetsFresh(a, b, op, settled, &g, &c);
  return Finish(r, &g, &c, &bridges, 3, op, false, result);
}

void OrientRegionOwners(int mode, BCntRegion* regions) {
  OrientRegionsBy(mode, regions, [](BCnt* c) { return static_cast<BCnt*>(c->owner); });
}
