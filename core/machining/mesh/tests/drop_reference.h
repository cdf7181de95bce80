#pragma once
// The drop-cutter the slow way, as the independent check of the cell-grid
// queries: every triangle, edge and vertex of a model against the cutter's
// own shape (a flat bottom of radius D/2 - R with a corner arc of radius
// R; R = D/2 is a ball), without the cell grid or the profile tables.
#include "mesh_models.h"

namespace zor::mesh::test {

struct ReferenceCutter {
  double D, R;
};

// Height of the cutter's surface above its tip at distance d from the axis
// (d within the radius).
double ReferenceProfile(const ReferenceCutter& c, double d);

// The highest tip height at which the cutter at (x, y) touches the
// triangle; found is false when it does not lie under the cutter.
double ReferenceDropTriangle(const Triangle& t, const ReferenceCutter& c, double x, double y, bool* found);

// The highest tip height at which the cutter at (x, y) touches one of the
// triangles; found is false when none lies under it.
double ReferenceDropZ(const Triangles& model, const ReferenceCutter& c, double x, double y, bool* found);

// The highest triangle containing (x, y) in plan and its height there.
double ReferenceSurfaceZ(const Triangles& model, double x, double y, bool* found);

}  // namespace zor::mesh::test
