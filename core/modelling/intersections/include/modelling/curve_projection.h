#pragma once
// Curves traced onto surfaces and shells through the point projection
// engine (model/point_projection.h): the image of a spline on a surface,
// piece by piece where the curve leaves the surface's rectangle or trimmed
// region, and the whole image of a curve on a surface or shell as a list
// of pieces. The engine's switches (nearest, approach, direction) and its
// height mode, set by the caller around a call, act during the trace.
//
// Not re-entrant: the trace runs on the calling thread's projection state,
// whose restart parameter (ProjectionState::restart_t) carries the position
// along the curve from one piece to the next.
#include <vector>

#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/obj3d.h"

extern "C" {

// Bits of the option word of the curve projections.
enum CurveProjectionOption : int {
  kProjectUV = 1,        // the pieces hold (u, v, 0) points: curves on the surface
  kProjectPlain = 2,     // the surface itself; clear: the current cutter's reference points
  kProjectContinue = 4,  // start at the restart parameter, not at the curve's start
};

// The point chain (pending, uncommitted) of the next piece of the curve's
// image on the surface, or null when no piece of two points or more is
// left, on Esc, or when a point cannot be stored. A line or polyline is
// traced as the spline through its points. The restart parameter is left
// where the trace stopped: add 0.0001, set kProjectContinue and call again
// for the next piece.
Obj3D* ProjectCurveOnSurface(Obj3D* surface, Obj3D* curve, int option);

// Where the image leaves the parameter rectangle: from the trace's (u, v)
// on or beyond an edge and the curve parameter t, the point of that edge
// and the t whose curve point projects onto it. 0 found (written back,
// the surface evaluated there), 1 not found, 2 singular, 3 (u, v) inside
// the rectangle (nothing done), -1 Esc. Valid only during a trace.
int FindDomainEdgeCrossing(double* u, double* v, double* t);

// The crossing of segments AB and CD in the x, y plane (z ignored): 1 when
// they cross or touch (X the crossing, z 0), 2 when the lines cross outside
// either segment (X where line AB meets line CD), 0 when parallel (X zero).
int IntersectSegments2D(const double A[3], const double B[3], const double C[3], const double D[3], double X[3]);

// All pieces of the curve's image on a surface or shell (type word 128),
// newest first; empty when there is none (or on Esc on a shell).
EntListNode* ProjectEntity(Obj3D* target, Obj3D* curve, int option);
// The shell walk of ProjectEntity: each stretch of the curve traced on the
// shell surface under it; 3D pieces that meet within 0.3 are joined.
EntListNode* ProjectCurveOnShell(Obj3D* shell, Obj3D* curve, int option);
// The surface of the shell whose projected point (along the work view or
// the engine's switches) lies nearest to P: 0 and out, index set; 1 and
// index -1 when none.
int FindShellSurfaceUnderPoint(Obj3D* shell, const double P[3], Obj3D** out, int* index);

}  // extern "C"

namespace zor::modelling {

// Every crossing of polyline a with polyline b in the x, y plane, in the
// order of a's segments then b's; the number found (all of them stored).
int IntersectPolylines2D(const Point3d* a, int na, const Point3d* b, int nb, std::vector<Point3d>* out);

}  // namespace zor::modelling
