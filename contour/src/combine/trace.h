#pragma once
// Tracing a stretch of one chain along another: either the stretch runs
// along the other chain within a tolerance, or a point of it lies off it.
#include "contour/records.h"
#include "point_relations_internal.h"

// The flag must be 0 on entry. Afterwards: 0 with (x, y) a point of A that
// lies farther than `tol` from B; negative when the stretch is shorter than
// `minStep`; positive (the intervals sampled) when the stretch runs along B.
// Result 0, 1 out of memory, 10 Esc.
// `bIndex`, when given, is an index of B that answers its nearest points;
// `aHint`, an element of A at or before `from`, where the search for
// positions along A starts; `kept`, the start angle of the arc a caller
// placed a point on last (PointAtLengthKeeping), for a caller that traces
// along the same chains again, which stay unchanged in between; `farByIndex`,
// set true when the point of A found off B is one bIndex found FarFrom B by
// `tol`; `startNear`, an element of B (its number in bIndex, as the index
// reports the element a point lies on) that the start likely lies near,
// -1 for none; `fromKnown`, points of A placed already (PointAtLengthKnowing)
// that the start may be: taken rather than placed again.
class ContourPointIndex;
struct ArcAngleKept;
struct ArcPointsKnown;
int TraceAlongContour(const BCntElement* a, double from, double to, const BCntElement* b,
                      int samples, double tol, double minStep, double yref, double* x, double* y,
                      int* flag, const ContourPointIndex* bIndex = nullptr,
                      const BCntElement* aHint = nullptr, ArcAngleKept* kept = nullptr,
                      bool* farByIndex = nullptr, int startNear = -1,
                      const ArcPointsKnown* fromKnown = nullptr);
