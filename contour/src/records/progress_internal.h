#pragma once
// Read access to the levels of the progress stack, for the engine's tests.
#include "contour/progress.h"

const ProgressLevel* ProgressLevelAt(int i);  // null outside 0..29
int ProgressSuppressCount();
