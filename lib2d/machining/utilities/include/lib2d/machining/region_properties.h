#pragma once
// The area properties of a picked region: perimeter, area, second moments
// and centroid of the machining contours built from the selection (closed
// objects when there are any, else the open ones, whose area is 0), shown
// as a table, with a point marker at the centroid when the person asks.
#include "lib2d/machining/contour_orientation.h"

struct ObjectList2D;

namespace zor2d {

// The properties of the picked objects' region: 1 with them set, 0 when
// nothing could be built or measured (the measure reports why).
int MeasureRegion2D(const ObjectList2D* list, MassProperties2D* out);
void RegionPropertiesCommand();
// Puts the command under the name the measure group calls.
void Zor2DRegisterRegionProperties();

}  // namespace zor2d
