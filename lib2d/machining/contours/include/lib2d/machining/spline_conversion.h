#pragma once
// Conversions between the drawing's curve forms: a contour into one spline
// whose Bezier segments reproduce every member exactly, a spline into a
// contour of lines and arcs within the 2D tolerance, and the appending of a
// parameter range of one spline to a spline under construction.
#include "lib2d/export.h"

struct Contour2D;
struct Element2D;
struct SplineData2D;

namespace zor2d {

// A new spline element (not drawn) from the contour's start to its end
// point; null when memory runs out.
ZOR2D_API Element2D* ContourToSpline(const Contour2D* contour);
// A new contour (in the detail) of lines and arcs approximating the spline
// element; null for another element type, a failed approximation or when
// memory runs out.
ZOR2D_API Contour2D* SplineToArcContour(const Element2D* spline);
// Appends the range first_param..last_param of `source` to `target` (all
// zero to start a new one). The range must begin where the target ends.
// 0 done, 1 out of memory (the target keeps the nodes made so far and
// stays a well-formed spline).
ZOR2D_API int AppendSplineRange(SplineData2D* target, const SplineData2D& source);

}  // namespace zor2d
