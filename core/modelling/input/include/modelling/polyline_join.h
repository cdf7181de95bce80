#pragma once
// Polylines joined end to end, for the operations that make curves in
// pieces (intersections, projections, sections) and join the pieces.
#include "model/obj3d.h"

namespace zor::modelling {

// The polyline of a's points and b's, joined at the matched ends (a's end
// `a_last`, b's end `b_last`; the shared point kept once); both inputs are
// deleted. Null (and both kept) when no memory.
Obj3D* join_polylines(Obj3D* a, bool a_last, Obj3D* b, bool b_last);
// Joins polylines a and b at their nearest pair of ends when those lie
// within tolerance: the result runs along a, then b. Null (both kept) when
// no ends meet, either is not a polyline or line, or no memory.
Obj3D* join_polylines_within(Obj3D* a, Obj3D* b, double tolerance);

}  // namespace zor::modelling
