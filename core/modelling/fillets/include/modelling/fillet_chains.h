#pragma once
// The contact chains of one surface pair: the fillet ball starts from
// positions found along the parameter edges and by random draws, rolls
// both ways until an edge, a trim boundary, its start or a stall, and
// every separate track becomes a piece of three parallel chains (contact
// points on each surface and ball centres) in the pair's lists. All of it
// works on the engine's one FilletState.
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "modelling/fillet_state.h"

namespace zor::modelling {

// Indices of the lists of one surface pair (FilletPairLists).
enum FilletPairList : int {
  kListContacts = 0,    // contact chain 1, contact chain 2 per piece
  kListCentres = 1,     // centre chain per piece
  kListParams = 2,      // parameter chain 1, 2 per piece (each possibly none)
  kListBoundaries = 3,  // boundary entity for surface 1, 2 per piece
  kListEndPoints = 4,   // end-point list per piece (a chain of 8 points, or none)
};

// Error shown when a run of the engine makes no fillet.
inline constexpr int kErrNoFillet = 451;

// Starts one run of the engine: the parameter sign +1 and the random
// draws from seed 1, so that a run does not depend on the runs before.
void BeginFilletRun();

// ---- Surface order ----
// Exchanges surface 1 and 2 with sides, ranges, parameters and contact
// points; the upper corner of the window of surface 2 becomes the range
// of the new surface 2.
void ExchangeFilletSurfaces();
// Exchanges them back when surface 1 is not the order mark.
void RestoreFilletOrder();

// ---- Contact chains of one pair ----
// lists: the pair's six entity reference lists (appended in order). 1 the
// starts were worked through, 0 no start or a failed search or extension,
// -1 Esc, -6 no memory for an end-point list.
int ContactChainsForPair(EntListNode* lists[6]);
void ResetContactTrace();
// 1 when the chain is missing or its ends and every point stay within the
// squared distance `limit` of its first point (see the collapse test).
int ChainCollapsed(Obj3D* chain, double limit);
// The squared limit under which both contact chains count as collapsed:
// 0.0001 below tolerance 0.01, else min((2 tol)^2, 1).
double ChainCollapseLimit(double tolerance);
// Closes the current chains when their ends meet; 1 closed, 0 not, -6 a
// point could not be appended. meets[k]: the ends of contact chain k meet.
int CloseContactChains(int meets[2]);

// ---- Marching ----
// The point count (1 or more), 0 no first contact, -1 Esc, -6 append
// failed, -10 more than 15000 points.
int MarchContactChain();
// One trial step from the parameters the caller set; see the result codes
// of FilletState. start: P1, P2, C1 of the first recorded point.
int TryContactStep(double t, const Point3d start[3], int* converged, int* edge, double min_travel);
// 1 when the march leaves the surface through the edge (u, v) lies on.
int LeavesThroughEdge(const SurfaceData* s, double u, double v);
// 1 when the chord from S(uB, vB) to PA passes within sqrt(limit) of the
// surface point at the middle parameters.
int ChordWithinTolerance(const FilletSurface& s, double uA, double vA, double uB, double vB, Point3d PA,
                         double limit);

// ---- Start positions ----
// Appends a record at the start count (order-mark order) and counts it.
void AppendFilletStart(const FilletStartPair& start);
// Edge samples of both surfaces: 1 complete, 0 Esc.
int SearchEdgeStarts();
// One sample (u, v) on an edge of surface 2: 1 go on, -1 Esc.
int EdgeStartSample(double u, double v);
// Random pairs pulled onto contacts: 1 done, 0 Esc.
int SeedStartPairs();
// Drops the starts both current contact chains pass; always 1.
int DropCoveredStarts();
// The distance within which a start counts as covered: 2 tol + 0.86, or
// 0.1 R when larger.
double CoveredStartDistance(double tolerance, double working_radius);

}  // namespace zor::modelling
