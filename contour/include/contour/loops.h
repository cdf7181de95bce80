#pragma once
// Splitting self-crossing contours into crossing-free ones, and restarting
// closed contours at a position while keeping a crossing list valid.
#include "contour/records.h"

// Every self-crossing contour of the list is replaced by its simple loops and
// the traces across its crossings (new contours at the front of the list).
// 0, 1 out of memory, 10 Esc.
int RemoveContourLoops(BCnt** list);
// Keeps the piece enclosing the largest area: 0 (done or nothing to do),
// 1 out of memory, 2 no piece with an area.
int RemoveLoopsKeepLargest(BCnt* contour);
int RestartKeepCrossings(BCnt* contour, double d, CrossNode* list);
int RestartChainKeepCrossings(BCntElement** first, double d, CrossNode* list);
