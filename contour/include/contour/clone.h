#pragma once
#include "contour/export.h"
// Copies of contour heads and contour lists with their element chains.
// 0 done (also for a null source, out then null), 1 out of memory (nothing
// left allocated, out null).
#include "contour/records.h"

CONTOUR_API int CloneBCnt(const BCnt* source, BCnt** out);
CONTOUR_API int CloneBCntList(const BCnt* source, BCnt** out);
