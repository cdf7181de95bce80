#pragma once
// The drawing commands of the 2D mode: lines, arcs and circles, tangent
// arcs of a radius and fillets, curves and contours, reached through the
// line, arc, curve and contour command groups; and the geometry they add:
// the circles tangent to three points, lines or arcs, the corner of two
// elements, the sampling of a curve given by two formulas, the choice of
// the next marker of a spline through markers and the joining of two
// contours.
#include <string>
#include <vector>

#include "lib2d/detail.h"
#include "lib2d/export.h"

// Messages of the drawing commands.
inline constexpr int kMsgFormulaNoPoint2D = 627;   // a formula cannot be evaluated
inline constexpr int kMsgStepSign2D = 104;         // the step's sign disagrees with the range
inline constexpr int kMsgFitNoSpan2D = 401;        // the points cannot be fitted
inline constexpr int kMsgConicShape2D = 304;       // rho not strictly between 0 and 1
inline constexpr int kMsgAlreadyMember2D = 270;    // the element is already a member
inline constexpr int kMsgDoesNotJoin2D = 511;      // the element does not join the contour
inline constexpr int kMsgContourOpen2D = 820;      // the contour is not closed
inline constexpr int kMsgRefitTooFew2D = 503;      // a spline of two points or fewer
inline constexpr int kMsgRadiusTooSmall2D = 271;   // a radius at or below the tolerance

// A candidate circle of a tangency construction: the tangency points on
// the first, second and third object (flag 1: two of them coincided, the
// second and third point then stand for the arc's end and an invented
// middle point), centre and radius.
struct TangentCircle2D {
  int flag = 0;
  Point2D p1{}, p2{}, p3{};
  Point2D c{};
  double r = 0;
  double param1 = 0, param2 = 0;
};
using TangentCircles2D = std::vector<TangentCircle2D>;

// The circles tangent to three objects (the last found first). With
// `unrestricted` 0 a tangency point must lie on the given segment or arc;
// 1 lets the whole lines and circles count. 1 done, 0 degenerate objects.
ZOR2D_API int CirclesTangent3Lines2D(int unrestricted, const Element2D* const objects[3], TangentCircles2D* out);
// Two lines and a point or arc, in that order.
ZOR2D_API int CirclesTangent2Lines2D(int unrestricted, const Element2D* const objects[3], TangentCircles2D* out);
// Two points or arcs, then a line.
ZOR2D_API int CirclesTangent1Line2D(int unrestricted, const Element2D* const objects[3], TangentCircles2D* out);
// Three points or arcs.
ZOR2D_API int CirclesTangentNoLine2D(int unrestricted, const Element2D* const objects[3], TangentCircles2D* out);
// Orders a triple for the solvers: 2 three lines, 3 two lines and a point
// or arc (moved to the third slot), 4 one line (moved to the third slot)
// and two points or arcs, 5 only points and arcs; 0 a spline or a circle
// is among them. `index` records which picked object each slot holds.
ZOR2D_API int ClassifyTangentTriple2D(const Element2D* slots[3], int index[3]);
// The solver the classification names.
ZOR2D_API int SolveTangentTriple2D(int kind, int unrestricted, const Element2D* const slots[3], TangentCircles2D* out);

// Small routines of the circle constructions.
ZOR2D_API int IntersectLines2D(const Point2D& a1, const Point2D& a2, const Point2D& b1, const Point2D& b2,
                               Point2D* out);
ZOR2D_API int SolveLinear2x2(double a11, double a12, double a21, double a22, double b1, double b2, double* x,
                             double* y);
ZOR2D_API bool PointWithinSegment2D(const Point2D& s, const Point2D& e, const Point2D& p);
ZOR2D_API bool PointWithinArc2D(const Point2D& s, const Point2D& m, const Point2D& e, const Point2D& p);
ZOR2D_API Point2D ToLocalFrame2D(const Point2D& origin, const Point2D& axis, const Point2D& p);
ZOR2D_API Point2D ArcMidPoint2D(const Point2D& c, const Point2D& a, const Point2D& b, double r);
// Real roots of a x^2 + b x + c = 0 (a linear equation when a vanishes):
// their count, 0 .. 2, the smaller first.
ZOR2D_API int solve_quadratic(double a, double b, double c, double roots[2]);

// The corner ends of two elements: the pair of end points, one of each,
// lying closest together, compared in the order (first start, second
// start), (first start, second end), (first end, second start), (first
// end, second end), the earlier winning a tie. Bit 1 of the result: the
// first element's end (else its start); bit 2: the second's end.
ZOR2D_API int corner_ends2d(const Element2D* a, const Element2D* b);
// The chamfer points d1 along the first element from its corner end and
// d2 along the second; false when a point lies beyond its element.
ZOR2D_API bool chamfer_points2d(const Element2D* a, const Element2D* b, double d1, double d2, Point2D* pa,
                                Point2D* pb);

// The points of the curve (x(t), y(t)) for t from `from` to `to` in whole
// steps (the step adjusted so that they cover the range), points closer
// than 2^-23 to the one taken before skipped. 0 done; 104 a step whose
// sign disagrees with the range or that is too small; 627 a formula that
// cannot be evaluated (no points then).
ZOR2D_API int sample_formula_curve(double from, double to, double step, const std::string& x_formula,
                                   const std::string& y_formula, std::vector<Point2D>* out);

// The cost of a marker at `to` seen from `from` after travelling in
// direction (dx, dy): distance times 1 + |sin| ahead, 3 - |sin| behind.
ZOR2D_API double marker_cost2d(const Point2D& from, double dx, double dy, const Point2D& to);

// Appends the members of `other` to `c` where their ends touch (an empty
// contour takes them all): the last member appended, or null when the
// two do not touch.
ZOR2D_API Element2D* AppendContourToContour(Contour2D* c, Contour2D* other);

// The commands, reached by their names through the command groups.
extern "C" {
// Lines: 1 two points, 2 tangent to two objects, 3 polyline, 4..6 at an
// angle to / along / square to an element (argument 1, 2, 3), curve
// tangent at an angle, parallel or concentric, 7 tangents from a point,
// chamfers by two lengths (1) or a length and an angle (2).
ZOR2D_API int LinesThroughPoints2D(int);
ZOR2D_API int LinesFromObjects2D(int);
ZOR2D_API int LinePrimitiveContour2D(int);
ZOR2D_API int LineRelativeToElement2D(int kind);
ZOR2D_API int LineRelativeToCurve2D(int);
ZOR2D_API int ParallelOrConcentric2D(int);
ZOR2D_API int LinesFromStartPoint2D(int);
ZOR2D_API int LinesOnElements2D(int kind);
// Arcs.
ZOR2D_API int ArcThroughThreePoints2D(int);
ZOR2D_API int ArcFromCentreAndValues2D(int);
ZOR2D_API int ArcFromCentreAndPoints2D(int);
ZOR2D_API int ArcOnObjects2D(int mode);
ZOR2D_API int ArcFromPointsAndValues2D(int);
ZOR2D_API int ArcFromObjects2D(int);
ZOR2D_API int ArcFromPointOnElement2D(int);
ZOR2D_API int ArcFromPointOnElementValues2D(int);
ZOR2D_API int ArcFromPointAndElement2D(int);
// Curves.
ZOR2D_API int ParametricCurve2D(int);
ZOR2D_API int SplineThroughPoints2D(int kind);
ZOR2D_API int SplineWithValues2D(int);
ZOR2D_API int FreeSpline2D(int);
ZOR2D_API int SplineThroughObjectPoints2D(int);
// Contours.
ZOR2D_API int BuildContour2D(int mode);
ZOR2D_API int DissolveContours2D(int);
ZOR2D_API int SplitContour2D(int);
// Conversions and regrouping.
ZOR2D_API int SplinesToArcContoursCommand(int);
ZOR2D_API int ContoursToSplinesCommand(int);
ZOR2D_API int ToArcContoursCommand(int);
ZOR2D_API int RefitSplineCommand(int);
ZOR2D_API int AutoContoursCommand(int);
ZOR2D_API int ReleaseContourEndsCommand(int);
ZOR2D_API int ContourValuesCommand(int);
}

// The tangent arcs of a radius: mode 0 between two picked objects, 1 from
// a picked point to an object.
void TangentArcRadius2D(int mode);

// The arc of radius r from the second point to the first, offered on both
// sides: the confirmation status of an accepted arc, a negative status, 0
// when both were rejected or impossible, 1 when the points coincide.
ZOR2D_API int ArcPointPointRadius2D(const Point2D& p1, const Point2D& p2, double r);

// The figure that follows the cursor while an arc's points are picked,
// drawn in colour 15 at the cursor (x, y); the arc-grip editing sets it to
// the arc through the two points and the cursor (mode 1: the second point
// is the middle point; 0: the cursor is). The rubber-band callback.
ZOR2D_API void ArcRubberBand2D(double x, double y);
ZOR2D_API void SetArcRubberBand2D(int mode, double x1, double y1, double x2, double y2);
ZOR2D_API void RubberArcCursor2D(int px, int py, int phase);

// The corner arcs of the radius between two lines, arcs or splines,
// without asking (the contour fillet chooses among them): p1 the start on
// the first element, p2 the middle point, p3 the end on the second, with
// the spline parameters of start and end (0 on lines and arcs); spline
// pairs are searched from the reference point. Their count; 0 for a
// radius below 2^-23 or a circle element. A pair with a point element
// offers its arcs at once (an accepted one is made as the tangent-arc
// command makes it) and leaves the list empty.
ZOR2D_API int FilletCandidates2D(Element2D* first, Element2D* second, double radius, double ref_x,
                                 double ref_y, TangentCircles2D* out);

// Registers the drawing commands in the entry table.
ZOR2D_API void Zor2DRegisterDrawingCommands();
