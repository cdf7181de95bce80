#pragma once
// What the steps of the open-contour preparation for zigzag pocketing
// share: the marks they leave in contour ids, the crossing records between
// limit contours (side A) and islands (side B), and the cutting and
// chaining of contour parts between crossings.
#include "contour/records.h"

namespace zor2d::open_zigzag {

// Contour ids used as marks: islands this preparation closed or joined a
// limit to, and limit parts it cut out.
inline constexpr int kClosedHere = 1;
inline constexpr int kCutPart = 2;
// A position beyond every contour's end: a cut up to it runs to the end.
inline constexpr double kToEnd = 3.4028234663852886e38;

// The part of c from s1 to s2 along its direction, over the start of a
// closed contour when s2 < s1. 0, or 1 out of memory.
int CutForward(const BCnt* c, double s1, double s2, BCntElement** out);
// Records that the limit meets the island at (x, y) (position posB on the
// island). 0, or 1 out of memory.
int AddMeeting(CrossNode** list, BCnt* limit, double posA, BCnt* island, double posB, double x,
               double y);
// Moves the records of one contour over to another.
void RepointMeetings(CrossNode* list, const BCnt* from, BCnt* to);
// Merges island b into a when the two cross at two places at least: of
// each two parts between consecutive crossings the one holding drawn
// elements (id 0) is taken when only one does, else b's when the middle of
// a's lies inside b; b is removed from the list and freed, and the records
// that named it name a. 0 (merged tells whether it was), 1 out of memory,
// 10 Esc.
int MergeIslandPair(BCnt** islands, BCnt* a, BCnt* b, CrossNode* meetings, bool* merged);
// Drops the island from the list with every record that names it.
void DropIsland(BCnt** islands, BCnt* island, CrossNode** meetings);

}  // namespace zor2d::open_zigzag
