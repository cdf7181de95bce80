#pragma once
// The operations of the curves panel built on the curve projections:
// splines through points, curves projected onto surfaces and shells (by
// the trace, along the view), curves turned into smooth point sequences.
// Each returns the result the curves handler repeats on (non-zero: again).
#include "model/obj3d.h"

extern "C" {

// Splines through clicked points; the right button commits one and starts
// the next (1), Esc or too few points end (0).
int SplineThroughPoints();
// A spline through a selected set of point entities.
int SplineThroughPointSet();
// A curve projected onto a surface or shell: variant 0 along the work view,
// 1 by nearest points; the pieces smoothed at the tolerance 1e-4 (made
// polylines when the tolerance is finer), in one undo step.
int ProjectCurveCommand(int variant);
// A picked curve as a smooth spline through its points.
int CurveToPointChain();
// Selected curves each approximated by a new smooth spline within the
// tolerance, in one undo step (the curves stay); 0 when the selection
// failed or Esc stopped it, else 1.
int ApproximateCurves();
// A curve projected onto a surface by nearest points, cut to its trimmed
// region, the pieces refit, in one undo step.
int ProjectCurveFitted();
// Selected curves projected along the work view's normal onto selected
// surfaces and shells, the results refit, in one undo step.
int ProjectCurvesAlongView();
// Selected surfaces and shells cut by the planes through selected lines,
// polylines and chains (start to end) perpendicular to the work plane; the
// sections refit, in one undo step.
int SectionsThroughLines();

}  // extern "C"

namespace zor::modelling {
// The smooth spline (zero end tangents) through the points of a point
// chain or polyline, a new pending entity; null for fewer than two points.
Obj3D* spline_through(Obj3D* chain);
}  // namespace zor::modelling
