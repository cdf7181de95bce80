#pragma once
#include "contour/export.h"
// Copies of contour heads and contour lists with their element chains.
// 0 done (also for a null source, out then null), 1 out of memory (nothing
// left allocated, out null).
#include "contour/records.h"

CONTOUR_API int CloneBCnt(const BCnt* source, BCnt** out);
// CloneBCnt of a contour whose chain holds its current lengths (measured
// since it last changed, under the tolerances in force): a chain that
// normalizing would leave as it stands is copied with them, not measured.
CONTOUR_API int CloneMeasuredBCnt(const BCnt* source, BCnt** out);
// The same; `asItStood` tells whether the copy was kept as it stood, its
// lengths and head fields then those UpdateMeasuredBCnt gives it.
CONTOUR_API int CloneMeasuredBCnt(const BCnt* source, BCnt** out, bool* asItStood);
// CloneBCnt of a contour that stands normalized under the tolerances in
// force, its lengths and head fields current (as UpdateMeasuredBCnt found
// and left it): the copy takes them as they are, neither checked nor
// measured.
CONTOUR_API int CloneStandingBCnt(const BCnt* source, BCnt** out);
CONTOUR_API int CloneBCntList(const BCnt* source, BCnt** out);
