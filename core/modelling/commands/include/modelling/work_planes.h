#pragma once
// Work planes made twelve ways, named, renamed and deleted, and entities
// copied into a plane's 2D detail: the operations 2 to 14 of the planes
// handler (the shell runs 1, 15 and 16 itself).
#include "model/entity_data.h"
#include "model/ent_list.h"

extern "C" {

// Operation k of the planes panel (2..14); another k does nothing.
int WorkPlaneOperation(int k);

// The end of the planes through a point with a normal: the frame made from
// N (its normal X x Y is -N), shown, confirmed, named and committed; the
// new plane, or null (error 402 for a zero normal).
Obj3D* CreatePlaneFromPointNormal(const double P[3], const double N[3]);
// The frame CreatePlaneFromPointNormal gives N; 0 for a zero normal.
int PlaneFrameFromNormal(const double N[3], double X[3], double Y[3]);
// The five polylines of the axes marker of size s (pending, not pickable).
EntListNode* BuildPlaneAxesMarker(const double origin[3], const double X[3], const double Y[3], double s);
// Question 245 over the marker; the marker is deleted afterwards.
int ConfirmPlaneAxes(const double origin[3], const double X[3], const double Y[3], double s);
// Dialog 426 on the name (mode 0 rename, 1 new): 1 accepted, 0 cancelled.
int EditPlaneName(int mode, char name[256]);
// The proposed name of a plane offset from the named one by delta:
// "<name> (+10)", made unique by " (k)".
void OffsetPlaneName(const char* name, double delta, char out[256]);
// The normal of the plane through a line of direction d at the angle
// (degrees) to a plane of normal n; 0 when the line is steeper than that.
int NormalAtAngle(const double d[3], const double n[3], double degrees, double m[3]);

int RenamePlane();
int PlaneThroughThreePoints();
int DeletePlaneByName();
int DeletePlanesByPick();
int TransferEntitiesToPlane();
int TransferSurfaceIsoLinesToPlane(void* detail, Obj3D* plane, Obj3D* surface);
int PlaneThroughLinePerpendicularToView();
int OffsetPlane();
int PlaneNormalToCurveAtPoint();
int PlaneThroughPointAndLine();
int PlaneThroughLineAtAngle();
int PlaneThroughPointParallel();
int PlaneThroughTwoLines();
int PlaneNormalToCurve();

}  // extern "C"
