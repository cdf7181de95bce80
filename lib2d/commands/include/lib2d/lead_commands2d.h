#pragma once
// The lead-in and lead-out commands: each asks for a contour and an
// attachment point, offers candidate leads one after another until one is
// accepted, makes it (and its mirror lead when asked) and gives the
// contour a vertex at the attachment point, as one undo step.
#include "lib2d/detail.h"
#include "lib2d/export.h"

// The contour's directions of travel at the picked point of its member m
// (the pick state's nearest point): t1 on the member arriving there, t2 on
// the one leaving; both the member's direction when the point is not a
// vertex. Each as (y, x).
ZOR2D_API void LeadElementEndPoints(const Contour2D* c, const Element2D* m, double t1[2], double t2[2]);

// Results: 1 lead made, 0 nothing made, -1 cancelled; a pick that ended
// passes its status on.
ZOR2D_API int LeadNormalLine2D(double a);
ZOR2D_API int LeadTangentLine2D(double a, double b, int both);
ZOR2D_API int LeadTangentArc2D(double a, double r, double d, int both);
ZOR2D_API int LeadArcToPoint2D(double r, double d, double a, int both);
ZOR2D_API int LeadPointArc2D(double r, double d, int both);
ZOR2D_API int LeadArcTangentToPoint2D(double a, double r, int both);
ZOR2D_API int LeadInclinedLine2D(double a, double d, int both);

// The lead of a kind (0..6) with the values of the approach dialog (A, B,
// R, D) and its both-leads box: what the lead group calls.
extern "C" ZOR2D_API int LeadElementCommand(int kind, const double* values, int both);
