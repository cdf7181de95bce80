#pragma once
// The results of a one-radius fillet from the traced pieces: contact
// curves that bound machining, or fillet surfaces cut back at their
// extended ends with their contact curves, and copies of the picked
// objects trimmed along the fillet, all committed in one undo step.
#include <vector>

#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/obj3d.h"
#include "modelling/fillet_state.h"

namespace zor::modelling {

// first_surface / second_surface: the picked surface, or none when a shell
// was picked (its surfaces are then taken from the object). 1 when it ran
// to its end (also when it made nothing), 0 when Esc interrupted it.
int FilletOneRadiusAssemble(FilletPairLists& lists, Obj3D* first_object, Obj3D* second_object,
                            Obj3D* first_surface, Obj3D* second_surface, double R, int options,
                            int surface_result);

// 1 when chain a lies along chain b, else 2 when b lies along a, else 0.
int ChainOverlap(Obj3D* a, Obj3D* b, double R);
// 1 when the first point, a sample point and the last point of a lie near b.
int ChainLiesAlong(Obj3D* a, Obj3D* b, double R);
bool PointsCoincide(Point3d a, Point3d b);
// The pieces that repeat another piece: the first contact chain of each.
// pieces: (first chain, second chain) of every piece that has both.
std::vector<Obj3D*> DuplicatePieces(const std::vector<std::pair<Obj3D*, Obj3D*>>& pieces, double R);

// Cuts in the parameter space of one object's surfaces: complete cuts run
// across a surface, partial cuts only part of the way.
struct CuttingCurveLists {
  std::vector<EntListNode*> complete, partial;
};
// Trims each working copy's surfaces by their cuts; trimmed[k] tells
// whether any surface of copy k was trimmed. Every cut is deleted.
void TrimWorkingObjects(int complete_only, Obj3D* first_copy, Obj3D* second_copy, CuttingCurveLists cuts[2],
                        int trimmed[2]);
// 1 when at least one surface was trimmed.
int TrimObjectSurfaces(int complete_only, int n, Obj3D* const* surfaces, CuttingCurveLists& cuts);
// The partial cuts of a surface joined from its boundary to its boundary
// into one (u, v) polyline, or none.
Obj3D* ChainPartialCuts(Obj3D* surface, EntListNode* partial);
// 1 when the curve's first (u, v) point lies at the current point, which
// then moves to its last point.
int CurveStartsAtPoint(Obj3D* surface, Obj3D* curve, Point3d* current);
// 1 when the curve's last (u, v) point lies on the boundary of the
// trimmed region (a point outside the region is not on it).
int CurveEndsOnBoundary(Obj3D* surface, Obj3D* curve);
// One polyline of the curves' points, each after the first without its
// first point; none for an empty list.
Obj3D* JoinPolylineList(Obj3D* surface, EntListNode* curves);

}  // namespace zor::modelling
