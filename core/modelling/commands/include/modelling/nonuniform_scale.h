#pragma once
// What a non-uniform scaling may be applied to: ruled, Bezier net and
// spline surfaces scale point by point, a surface of revolution does so
// only once it is a Bezier net, and the other kinds cannot follow it.
#include "model/obj3d.h"

extern "C" {

// The Bezier net surface (kind 5, pending) equal to a surface of
// revolution, its trimming curves carried over; null for any other entity
// or when the net or a trimming point cannot be had (the given entity is
// left as it was).
Obj3D* RevolvedToBezierNet(Obj3D* surface);
// The entity a non-uniform scaling may be applied to: kinds 0, 5, 6 and
// other entities as they are; a surface of revolution replaced by its net
// (the old entity deleted); a shell with its revolved faces replaced. A
// surface of another kind, or a shell holding one, is deleted and null is
// returned; so is a surface of revolution whose net cannot be made.
Obj3D* PrepareNonUniformScale(Obj3D* entity);

}  // extern "C"
