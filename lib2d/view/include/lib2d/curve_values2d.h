#pragma once
// The y of a curve at an x and its x at a y, for the script rows that read
// values off an element or a contour.
#include "lib2d/detail.h"

namespace zor2d {
// The first crossing of the line x = at (or y = at) with the element or
// contour behind the reference, taken from the first member in contour
// order that the line meets, not the lowest or highest crossing. 0.0 when
// the line misses or the reference is no element or contour; found (when
// given) tells that case from a crossing at 0.
double CurveYAtX(const ObjectRef2D* ref, double x, int* found = nullptr);
double CurveXAtY(const ObjectRef2D* ref, double y, int* found = nullptr);
}  // namespace zor2d
