#pragma once
// The contour strategies' queries: the surface point of the prepared model
// under a position, a normal smoothed across facets, and the cutter axis
// at which the active profile touches there.
#include "mesh/machining_state.h"

namespace zor::mesh {

// The highest surface height under (x, y) (-1e12 when no facet contains
// it): status 1 when a facet contains the point, with the axis position
// (z = 0) at which the cutter touches there with the smoothed normal.
double DropCutterContact(int* status, double x, double y, MeshPoint* axis);

// Near the mesh's boundary, where DropCutterContact finds nothing: the
// axis position from the nearest facet side (status 1 when some facet lies
// in the cutter window). The result is always -1e12.
double DropCutterContactAlt(int* status, double x, double y, MeshPoint* axis);

// The axis position at which the profile touches the plane through P of
// normal n at the contact c; c.z becomes the plane's height there and the
// height output takes it (code 1). A vertical plane gives code -1, the
// axis unchanged and its z as the height.
void AxisForPlaneContact(int* code, double* height, MeshPoint* axis, MeshPoint* contact, const MeshPoint& P,
                         MeshPoint n);

}  // namespace zor::mesh
