#pragma once
// The operations of the points panel: each makes point entities, drawn
// and committed in an undo step, and answers whether to be asked again.

extern "C" {

// 1: a point where the person clicks or types one (prompt 144), one undo
// step per point. The input's status; 0 when making the point failed.
int PointFromInput();
// 2: two entities picked through the object pick dialog (prompt 9): two
// points give the first's place, a point and a curve the curve's point
// nearest to the point, two curves the point of the second where they
// come closest. 1 to start again; 0 when a pick is refused.
int PointsWhereEntitiesMeet();
// 3: points at the ends of every span or segment of a picked curve
// (prompt 3). 1 to start again; 0 when the pick is refused.
int PointsAtSpanEnds();
// 4: N points (dialog 151, 2 .. 30000, remembered) equally spaced by arc
// length along a picked curve. 1 when made; 0 when refused.
int PointsAlongCurve();
// 5: picks a point entity (prompt 1) and a surface (prompt 8) and makes the
// point where the first projects along the work view onto the second,
// drawn and committed with its own undo step. Error 202 when it does not
// project. 1 to be asked again; 0 when a pick is refused.
int PointOntoSurfaceCommand();
// 6: a picked line (prompt 2) and a selected group of curves (prompt 3):
// points where the curves cross the plane that stands on the line across
// the work view, found by samples ParamStep of each curve apart, in one
// undo step. 1 when every curve was done; 0 when refused or on Esc.
int PointsAtLinePlaneCrossings();
// 7: points where two picked curves (prompts 15, 16) cross, on the first;
// error 319 when they do not. 1 to be asked again; 0 when refused or the
// search failed.
int PointsAtCurveCrossings();

}  // extern "C"
