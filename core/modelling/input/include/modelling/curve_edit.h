#pragma once
// Changing existing curves of the model: joining two curves end to end,
// splitting and dividing a curve, extending it at an end and reversing
// the direction of a group of curves.
#include "model/entity_data.h"

extern "C" {

// A new curve (pending, neither drawn nor committed) made of a followed
// by b: na + nb - 1 points, a spline when either input is one (the other
// in its exact spline form), else a polyline; it runs from the free end of
// a to the free end of b. The ends are not tested: callers do that. Point
// chains and curves on a surface join by their points in space. Null when
// making an entity fails; the inputs stay as they are.
Obj3D* JoinTwoCurves(Obj3D* a, Obj3D* b);
// The same; on success both inputs are deleted.
Obj3D* JoinCurves(Obj3D* a, Obj3D* b);
// A copy of a curve in space: a curve on a surface by its 3D image, a
// point chain as a polyline, a line as a two-point polyline. Null when
// making it fails.
Obj3D* CurveCopyInSpace(Obj3D* curve);
// Operation 3 of the curve panel: picked curves joined one after another
// onto the first, each join one undo step.
int JoinCurvesCommand();

// Operation 7: a picked curve grown by further curves that meet one of
// its ends, each taken by itself when it is the only shown curve touching
// the chain, else picked; the chain replaces its curves in one undo step.
// 1 when a chain was made, else 0.
int ChainCurvesCommand();

// Moves control point i of the n points to q. With smooth set (a spline's
// tangent continuity kept): a joint (i a multiple of 3) carries its
// tangent points by the same offset; an inner tangent point turns the
// opposite tangent point of its joint onto the line through the joint,
// at its old distance. The indices moved go to moved (i first); their
// count, 0 when i is outside the points.
int MoveControlPoint(Point3d* points, int n, int i, const double q[3], int smooth, int moved[3]);
// Operation 1: the control points of a picked curve moved one by one; the
// edited copy replaces the curve in one undo step when ended with the
// right button or Enter, Esc drops it. 1 when the curve was replaced.
int EditControlPoints();

// The two parts of a curve at t (span units of its spline form; segment
// units of a polyline): *first from the start (null when t is 0), *second
// to the end (null when t is the span count), both pending with the
// curve's type word. 1, or 0 when making an entity fails.
int SplitCurve(Obj3D* curve, double t, Obj3D** first, Obj3D** second);
// The curve replaced (without undo) by its parts at the point of the
// divider (a point: the nearest curve point; a curve: the closest
// approach). 0 when both are the same entity or a step failed.
int DivideCurve(Obj3D* curve, Obj3D* divider, Obj3D** first, Obj3D** second);
// Operations 2 (mode 0: by a picked curve or point) and 10 (mode 1: at a
// point given) of the curve panel: 1 when a curve was divided.
int DivideCurveCommand(int mode);
// A parameter within 2^-23 of a whole number becomes that number, so that
// no degenerate span is made.
double SnapToSpanJoint(double t);

// The span that continues the span (x, y, z: its four control points, the
// last the curve's end) by about the length, and the span that continues
// it to the point (tx, ty, tz).
void ExtendSpanByLength(const double x[4], const double y[4], const double z[4], double length, double ox[4],
                        double oy[4], double oz[4]);
void ExtendSpanToPoint(const double x[4], const double y[4], const double z[4], double tx, double ty, double tz,
                       double ox[4], double oy[4], double oz[4]);
// The curve extended at its end by the length the person gives: a spline
// gains one span (a new entity, the input deleted), a line or polyline
// has its last point moved in place. Null when the person cancels.
Obj3D* ExtendCurveByLength(Obj3D* curve);
// The curve extended to a point the person gives (a new entity, the input
// deleted). Null when the person cancels or making the entity fails.
Obj3D* ExtendCurveToPoint(Obj3D* curve);
// Operation 4 of the curve panel.
int ExtendCurvesCommand();

// Operation 5: the directions of a selected group shown by arrows and
// reversed while the person asks; 1 when accepted with Enter, else 0.
int ReverseCurvesCommand();

// 1 when both entities have the same type word and exactly the same
// points (points, lines, polylines, splines, point chains); surfaces,
// shells and planes always differ.
int EntitiesEqual(Obj3D* a, Obj3D* b);
// Operation 9: of each group of identical entities of a selection the
// first in selection order stays, the others are removed in one undo step.
// 0 when nothing was selected, else 1.
int RemoveDuplicateEntities();

}  // extern "C"

namespace zor::modelling {

// The curve as a spline record in space: a spline's own record, else that
// of a temporary spline (kept in *temp for the caller to delete) made from
// its copy in space, so that lines, polylines, point chains and curves on
// a surface all walk the same way. Null when making it fails.
const CurveRecord* spline_in_space(Obj3D* curve, Obj3D** temp);

}  // namespace zor::modelling
