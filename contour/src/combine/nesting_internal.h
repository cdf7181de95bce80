#pragma once
// Freeing the contours a nesting pass left out.
#include "contour/nesting.h"

// Unlinks and frees the heads whose nesting depth is negative (excluded).
void FreeExcludedContours(BCnt** list);
