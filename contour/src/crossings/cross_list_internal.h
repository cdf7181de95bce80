#pragma once
// The crossing list's latest entry.
#include "contour/cross_list.h"

// Of the crossings CrossElementChains(a, b) would list, the latest along a
// (a == b: the one whose later position is the latest, with posA that
// position and posB the earlier), taken as a walk along that list takes it,
// without the list; none when the search stops (status other than 0).
// posA and posB are set only when one is found. `aMeasured`: a was just
// normalized and measured from its points as they stand (a cut's
// `measured`, see CutElementsPieceInto), so a first element that is a line
// holds in its cumLength the root a crossing would take again.
int LatestCrossing(BCntElement* a, BCntElement* b, bool* found, double* posA, double* posB,
                   bool aMeasured = false);
