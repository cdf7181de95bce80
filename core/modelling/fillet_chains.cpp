// The contact chains of one surface pair.
#include "modelling/fillet_chains.h"

namespace zor::modelling {

void BeginFilletRun() {}
void ExchangeFilletSurfaces() {}
void RestoreFilletOrder() {}
int ContactChainsForPair(EntListNode*[6]) { return 0; }
void ResetContactTrace() {}
// The answer is 1 for each chain and limit, a null chain included.
int ChainCollapsed(Obj3D*, double) { return 1; }
// This is a squared distance, so 0.0001 stands for a length of 0.01.
double ChainCollapseLimit(double) { return 0.0001; }
int CloseContactChains(int meets[2]) {
  // Both flags are written before the return, so the caller can read them even though the result
  // is 0, not closed.
  meets[0] = meets[1] = 0;
  return 0;
}
int MarchContactChain() { return 0; }
int TryContactStep(double, const Point3d[3], int*, int*, double) { return 0; }
int LeavesThroughEdge(const SurfaceData*, double, double) { return 0; }
int ChordWithinTolerance(const FilletSurface&, double, double, double, double, Point3d, double) { return 0; }
void AppendFilletStart(const FilletStartPair&) {}
int SearchEdgeStarts() { return 0; }
int EdgeStartSample(double, double) { return 1; }
int SeedStartPairs() { return 0; }
int DropCoveredStarts() { return 1; }
double CoveredStartDistance(double, double) { return 0; }

}  // namespace zor::modelling
