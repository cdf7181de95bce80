#pragma once
// Copies of contours that stand measured, taken without measuring again.
#include "contour/clone.h"
#include "chain_edit_internal.h"

// CloneBCnt of a contour whose chain holds its current lengths (measured
// since it last changed, under the tolerances in force): a chain that
// normalizing would leave as it stands is copied with them, not measured.
int CloneMeasuredBCnt(const BCnt* source, BCnt** out);
// The same; `asItStood` tells whether the copy was kept as it stood, its
// lengths and head fields then those UpdateMeasuredBCnt gives it.
int CloneMeasuredBCnt(const BCnt* source, BCnt** out, bool* asItStood);
// CloneBCnt of a contour that stands normalized under the tolerances in
// force, its lengths and head fields current (as UpdateMeasuredBCnt found
// and left it): the copy takes them as they are, neither checked nor
// measured.
int CloneStandingBCnt(const BCnt* source, BCnt** out);
