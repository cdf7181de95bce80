#pragma once
// Marking (2D engraving) of picked texts, contours, elements and points
// with a small cutter into one toolpath, any number of pick lists from one
// base point.
struct ObjectList2D;

namespace zor2d {

// True when every picked object is a point element.
bool PointsOnlyList(const ObjectList2D* list);

// The engraving of one pick list from the tool's position (x, y), handed
// back after it: with `byColour` colour by colour from 0 to 11, else all
// at once; `threshold` goes to the engraving (the marking's 20 degrees). `pointsMode` is set for a list of points until the drilling
// points' marker is written. 1 when written, 0 after Esc or a failed write.
int EngraveMarkingList(int addType, bool byColour, double threshold, double* x, double* y, ObjectList2D* list,
                       int* pointsMode);

}  // namespace zor2d

// Case 3 (argument 0) and case 14 (argument 1, the point-by-point
// engraving) of the milling group; 1 when "path.tmp" holds the toolpath.
extern "C" int Engraving2dCommand(int argument);
