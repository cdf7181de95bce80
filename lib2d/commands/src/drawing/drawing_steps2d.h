#pragma once
// What the drawing commands share: the members of a picked object, the
// creation of a line or arc in its own undo step, the alternation of a
// held value's sign while candidates are shown.
#include <vector>

#include "lib2d/detail.h"

namespace zor2d::drawing {

inline constexpr double kEps = 1.1920929e-7;
inline constexpr double kDegree = 0.017453292519943295;
inline constexpr int kPointPrompt = 54, kSecondPrompt = 214, kThirdPrompt = 215;

// The elements of a pick: a contour's members from the first, or the
// element alone.
std::vector<Element2D*> members_of(const ObjectRef2D& ref);
// The element of a pick: the element, or the contour member that was hit.
Element2D* element_of(const ObjectRef2D& ref);
Point2D start_of(const Element2D* e);
Point2D end_of(const Element2D* e);

// A line made and recorded in an undo step of its own; null when refused.
Element2D* line_in_own_step(double x1, double y1, double x2, double y2);
// An arc through three points about the centre (a line when they are
// collinear), made and recorded in the open undo step.
Element2D* arc_recorded(const Point2D& s, const Point2D& m, const Point2D& e, const Point2D& c, double r);
// An arc by its centre from angle a0 over the sweep (radians, signed).
void arc_by_sweep(const Point2D& c, double r, double a0, double sweep, Point2D* s, Point2D* m, Point2D* e);
// The smooth spline through the temporary points, drawn (with the
// end-direction dialog unless `quiet`); null when refused or cancelled.
Element2D* spline_through_temp_points(bool quiet);
// Accepting statuses of a confirmation: 1 and -2.
inline bool accepted(int status) { return status == 1 || status == -2; }

}  // namespace zor2d::drawing
