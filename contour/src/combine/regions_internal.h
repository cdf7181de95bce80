#pragma once
// Orienting the contours of regions through a map to other contours.
#include "contour/regions.h"

// OrientRegions' rule applied to the contour that target() gives for each outer
// contour and island (skipped when null).
void OrientRegionsBy(int mode, BCntRegion* list, BCnt* (*target)(BCnt* contour));
