#pragma once
// The swept surface (kind 2): a profile moved along a guide curve. The
// profile is kept in the coordinates of a frame that moves along the guide,
// and the frame as three splines of its rows, from which the kind's
// evaluation places the profile at any guide parameter.
#include "model/entity_data.h"
#include "model/obj3d.h"

extern "C" {

// Operation 6 of the surfaces panel: guide and profile picked, the sweep
// mode asked (1 the profile moved without turning, 2 turned with the
// guide's frame, 3 with the frame of the guide's horizontal direction),
// the surface committed with an undo step. 1 made (go on), 0 stop.
int SweptSurfaceCommand();
// The frame rows along the guide spline into the surface record (whose
// sweep mode is set), and the start frame's axes; 1 done, 0 when a spline
// cannot be made.
int BuildSweepFrames(SurfaceData* s, Obj3D* guide, double a1[3], double a2[3], double a3[3]);

}  // extern "C"
