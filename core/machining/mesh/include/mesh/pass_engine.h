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
#include "mesh/machining_state.h"

namespace zor::mesh {

enum GuideKind : int { kGuideSegment = 0, kGuideArc = 1, kGuideCurve = 2 };

// The two result lists of a run: the n-th node of one belongs to the n-th
// node of the other; the piece made last comes first.
struct PassLists {
  EntListNode* Polylines;
  EntListNode* Normals;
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

}  // namespace zor::mesh
