#pragma once
// The return path from an open contour's last point to its first point over
// a rectangular frame.
#include "contour/records.h"

// Path ids: 0 start (the contour's last point), 3 a single intermediate
// point, 5 frame entry, 6 frame corner, 4 frame exit, 1 end (first point).
// 0 done (out null for a closed contour), 1 out of memory, 2 no link.
int FrameReturnPath(const BCnt* contour, int side, double firstLinkDistance, int linkMode,
                    double lastLinkDistance, double x0, double y0, double x1, double y1,
                    BCntElement** out);
