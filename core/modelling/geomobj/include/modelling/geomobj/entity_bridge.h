#pragma once
// Between the object family and the model: curve objects from picked or
// given entities, point arrays back into line, polyline, curve or Bezier
// net surface entities, and single points and segments shown in the model.
// Failures throw the family's exceptions; an entity that cannot be made
// throws std::bad_alloc.
#include <memory>
#include <vector>

#include "model/obj3d.h"
#include "modelling/geomobj/geom_objects.h"

namespace zor::geomobj {

// A UI curve object (Bezier for a spline, line, polyline) holding copies
// of the entity's points; a curve lying on a surface is first mapped into
// model space. Any other type throws Error.
std::unique_ptr<CurveObj> EntityToCurveObj(Obj3D* entity);
// Picks a curve (mask 90) with the prompt and asks its direction: a
// cancelled pick throws ValidExit, a cancelled direction Error.
std::unique_ptr<CurveObj> PickCurveObj(int prompt);
// The same without the direction question.
std::unique_ptr<CurveObj> PickCurveObjAsIs(int prompt);
std::vector<PointObj> PointObjArrayFromXYZ(const double* xyz, int count);
// A new uncommitted entity from n1 points: type 4 a Bezier net surface of
// n1 x n2 control points (point (i, j) at i·n2 + j), 8 a line through the
// first two, 2 or 16 a curve or polyline through all; other types throw
// Error.
Obj3D* PointNetToEntity(int n1, const PointObj* points, uint32_t type, int n2);
void ShowPointObj(const PointObj& p, int colour);
void ShowSegmentObj(const PointObj& p, const PointObj& q, int colour);

}  // namespace zor::geomobj
