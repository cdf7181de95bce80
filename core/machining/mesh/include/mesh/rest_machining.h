#pragma once
// Rest machining: of the passes of the current cutter over the prepared
// model only the stretches where a previous, larger cutter left material
// are kept. At a point of a pass the current cutter touches the surface at
// b with normal n; the previous cutter, placed to touch b + Accuracy x n
// with its own profile point of that normal and then dropped onto the
// model, stays at or above that placement where it never came within
// Accuracy of b.
#include "mesh/pass_engine.h"

namespace zor::mesh {

// The previous cutter from "Sys/Mill3D/ReworkCutter/D", ".../R", ".../L"
// and ".../a" (taper in degrees); switches rest machining on until the
// next preparation. Always 1.
int LoadReworkCutter(double accuracy, double allowance);

// A pass of the engine along a->c reduced to its rest stretches; status
// the engine's (1, 0), or -1 when Esc was pressed (no lists then). The
// engine's own polylines are deleted; the result polylines belong to the
// caller, the list nodes to the rest machining (released by its next run
// or by Clear_EntMeshes_All). Each rest stretch also leaves a marker line
// from its first to its last position at z = 0 on level 15 of the model.
PassLists ReworkPassRun(int* status, MeshPoint a, MeshPoint c);

// The rest stretches of the engine's pieces (positions and contact points
// pairwise). Esc in a height query: *cancelled = 1 and empty lists.
PassLists SelectReworkRuns(EntListNode* positions, EntListNode* contacts, int* cancelled);

// The rest flags of a piece of n points (flags[n] = 0 behind the last;
// seg[i] the plan length from point i - 1 to i): a lone rest point is
// dropped and a lone gap filled, then gaps shorter than accuracy closed
// and runs shorter than it dropped.
void SmoothReworkFlags(int* flags, const double* seg, int n, double accuracy);

// Tip height of the previous cutter lowered at (x, y), allowance included,
// within [LowestResult, HighestResult]; found 1 when a facet was touched,
// 0 when none (ReworkFloorZ plus the allowance), -1 on Esc (ReworkFloorZ).
double ReworkDropHeight(int* found, double x, double y);

// The rest test at one point: the position p of the current cutter and its
// contact b. 1 material is left, 0 the previous cutter reached it, -1 Esc.
int ReworkRestAt(const MeshPoint& p, const MeshPoint& b);

// A pass along a->c: through ReworkPassRun when rest machining is on and
// useRework is 1, else the engine (B: cut at the box top).
PassLists MeshPassRunOrRework(int* status, MeshPoint a, MeshPoint c, int useRework);
PassLists MeshPassRunOrReworkB(int* status, MeshPoint a, MeshPoint c, int useRework);

}  // namespace zor::mesh
