#pragma once
// The return path from an open contour's last point to its first point over
// a rectangular frame, and the link from a contour end to a closed chain.
#include "contour/records.h"

// Path ids: 0 start (the contour's last point), 3 a single intermediate
// point, 5 frame entry, 6 frame corner, 4 frame exit, 1 end (first point).
// 0 done (out null for a closed contour), 1 out of memory, 2 no link.
int FrameReturnPath(const BCnt* contour, int side, double firstLinkDistance, int linkMode,
                    double lastLinkDistance, double x0, double y0, double x1, double y1,
                    BCntElement** out);

// Link from the first (endFlag 0) or last (endFlag 1) point of chain c to
// the closed chain t: a one-element chain whose point is where the link
// meets t, the code (1 along the contour's end direction, 2 the nearest
// point) and the position on t. 0, or 1 when out of memory.
int LinkContours(int* code, double* position, BCntElement** link, int mode, double length,
                 double linkDistance, int endFlag, BCntElement* c, int w1, double d1, double d2,
                 int w2, BCntElement* t);
