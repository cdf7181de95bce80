#pragma once
// Measuring walks over element chains beyond MeasureElements (not installed).
#include "contour/records.h"

// Each arc's centre refitted to its ends (RefitArcCentre), then the chain
// measured as MeasureElements does, in one walk; the chain's length.
double RefitAndMeasureElements(BCntElement* chain);
