#pragma once
// The offset driver in the engine's own words: the settings
// of zor::contour::Offset as the numbers and the corner word the stages
// read (see OffsetContoursAlt for each).
#include "contour/records.h"

int RunOffsetDriver(int keepReversed, double accuracy, int mode, int cornerFlags, int extraLayers,
                    double distance, double step, double cornerAngleMin, double cornerAngleMax,
                    BCnt** contours, BCnt** result);
