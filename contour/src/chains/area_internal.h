#pragma once
// Areas of pieces searched from a hint, and the filter of contours that
// stand measured.
#include "contour/area.h"
#include "chain_edit_internal.h"

struct ArcPointsKnown;
// PieceSignedArea, its positions searched from `hint`, an element of the
// chain near s1 (null: its start); the answer does not depend on the hint.
// The piece's end points `known` holds (where given) are taken rather than
// placed again.
double PieceSignedAreaFrom(const BCntElement* chain, const BCntElement* hint, double s1,
                           double s2, double yref, const ArcPointsKnown* known = nullptr);
// FilterContours for contours each standing as the last UpdateBCnt (or
// UpdateMeasuredBCnt) under the tolerances in force left it: one that
// normalizing would leave as it stands keeps its lengths, closed flag and
// extents. `standing`: every contour is known to stand as an update under
// the tolerances in force leaves it (RemoveMeasuredContourLoops told so), and
// none is looked at again before it is filtered.
void FilterMeasuredContours(BCnt** list, double minOpen, double minClosed, double minArea,
                            double minRatio, bool standing = false);
