#pragma once
// The crossing search of a contour against itself that reads the chords
// noted of it (chord_notes.h): the test that an arc meets the line after it
// only at their join measures the line's chord, which the clean-up of an
// offset layer has just noted.
#include <span>

#include "chord_notes.h"
#include "contour/cross_list.h"

// CrossBCnts; where a is b, the search reads the chord of each line after
// an arc from `notes` where both its points are the noted ones (NotedPoint).
int CrossBCntsNoted(BCnt* a, BCnt* b, CrossNode** list, std::span<const ChordNote> notes);
