#pragma once
// The mesh pass engines over the prepared global model. The cutter's axis
// follows a guide in plan (a segment, an arc through three points or a
// curve entity); at adaptive samples the cutter is dropped onto the model
// and the tip heights are thinned, clamped to the box bottom and, when
// asked, cut at the box top. Each resulting piece becomes a polyline of
// tip positions and a polyline of surface normals (or contact points)
// beside it. The second engine finds where the cutter can travel along a
// segment in space at the segment's own height.
//
// The polylines are entities of the model: the caller reads and deletes
// them. The list nodes belong to the engine (released by the next run or
// by Clear_EntMeshes_All). Runs are not reentrant.
#include <functional>
#include <vector>

#include "mesh/machining_state.h"

namespace zor::mesh {

enum GuideKind : int { kGuideSegment = 0, kGuideArc = 1, kGuideCurve = 2 };

// The two result lists of a run: the n-th node of one belongs to the n-th
// node of the other; the piece made last comes first.
struct PassLists {
  EntListNode* Polylines;
  EntListNode* Normals;
};

// One piece of a pass as points: the tip positions and beside each the
// surface normal (the contact point for the rest machining); a piece of
// the second engine has its two ends and no second points.
struct PassPiece {
  std::vector<MeshPoint> positions, seconds;
};

// One run along the guide: segment a->c, arc a-b-c or the curve entity.
// 1 the guide was passed and is at least 2 x Accuracy long, 0 shorter,
// -1 Esc or a result that could not be kept (the lists then stay empty).
int MeshPassEngine(MeshPoint a, MeshPoint b, MeshPoint c, Obj3D* curve, int guideKind);

// The entry operations: each sets the engine's flags, runs it and hands
// back the results.
EntListNode* MeshPassRun(int* status, MeshPoint a, MeshPoint c);
EntListNode* MeshPassRunCurves(int* status, MeshPoint a, MeshPoint b, MeshPoint c);
EntListNode* MeshPassRunDrawn(int* status, Obj3D* curve);
PassLists MeshPassRunCurvesB(int* status, MeshPoint a, MeshPoint b, MeshPoint c);
PassLists MeshPassRunDrawnB(int* status, Obj3D* curve);
// For the rest machining: contact points beside the positions; the
// engine's status. A curve guide has no curve here and passes nothing.
int MeshPassRunForRework(MeshPoint a, MeshPoint b, MeshPoint c, int unused, int guideKind);

// The pair of polylines of one piece of n records: the positions (with
// one more entry behind the last point holding the t of the first and the
// last record) and the normals or contact points, a vertical move getting
// its foot point twice. 0, or -1 when out of memory (nothing is left).
int EmitPassPolylines(const Item32* results, const MeshPoint* contacts, int n, Obj3D** positions,
                      Obj3D** normals);

// The unit surface normal at a contact as the cutter at (x, y) sees it:
// from the contact towards the axis and upwards; (0, 0, 1) under the axis
// and (0, 0, -1) where the profile has no usable normal.
MeshPoint ContactNormal(double x, double y, const MeshPoint& contact);

// The free stretches of the segment a->b at its own height: where a facet
// lies under the cutter and the drop height plus Allowance and Accuracy is
// at most the segment's height plus rise. Two-point polylines on the
// segment; the whole segment when the cutter never meets the model.
int MeshPass2Engine(MeshPoint a, MeshPoint b, double rise);
EntListNode* MeshPass2Run(int* status, MeshPoint a, MeshPoint b, double rise);

// ---- Many passes at once

// A pass of a batch and the entry operation it stands for.
enum class BatchEntry : int {
  kSegment,  // MeshPassRunOrReworkB without the rest machining: a -> c
  kArc,      // MeshPassRunCurvesB: the arc a - b - c
  kLevel,    // MeshPass2Run: a -> c at its own height, rising by `rise`
};
struct PassRequest {
  BatchEntry entry = BatchEntry::kSegment;
  MeshPoint a{0.0, 0.0, 0.0}, b{0.0, 0.0, 0.0}, c{0.0, 0.0, 0.0};
  double rise = 0.0;
};
// What the entry gives: its status and the pieces of its lists in the
// order of the pass (as points: no entity is made).
struct PassOutcome {
  int status = 0;
  std::vector<PassPiece> pieces;
};

// Runs the passes on `threads` threads (0: the machining setting's count;
// one thread while the rest machining is on, which switches the cutter
// between passes), each as its entry alone would run it, so that the
// outcome does not depend on the number of threads. finished(i, outcome)
// is called in the calling thread for the passes in their order (false
// stops the batch); the calling thread serves Esc meanwhile. 1 every pass
// was run and handed over; 0 stopped by `finished`; -1 Esc (the pass it
// ended is not handed over) or out of memory.
int RunPassBatch(const std::vector<PassRequest>& passes, int threads,
                 const std::function<bool(int, PassOutcome&)>& finished);

}  // namespace zor::mesh
