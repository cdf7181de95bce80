#pragma once
// Bezier data of the 2D library's curves: an arc through three points as
// spline nodes, the control points of a smooth spline through its nodes,
// and Bezier point lists of analytic curves (ellipse, parabola, hyperbola,
// Archimedean spiral, circle involute) within a tolerance.
//
// A Bezier point list is two malloc'ed arrays of 3m + 1 doubles (point,
// outgoing control, incoming control, point, ...) that the caller frees.
struct SplineData2D;
struct SplineNode2D;

// Start point, a point on the arc, end point; `nodes` has room for 13.
// Equal start and end make a full circle; collinear points one straight
// segment with handles at 0.3 and 0.7 of the chord.
void arc_to_bezier(double x1, double y1, double x2, double y2, double x3, double y3,
                   SplineData2D* out, SplineNode2D* nodes);

// Rewrites the control points of the spline's node chain (at least three
// nodes) so that it runs smoothly through its nodes. The flags say whether
// the start and end directions (radians) are given.
SplineData2D* spline_through_points(SplineData2D* spline, double start_angle, int start_flag,
                                    double end_angle, int end_flag);

// Tangent vectors at one of three points of the chord-parametrised parabola
// through them: mode -1 the first point, 0 the middle one, else the last.
void parabola_tangent_vectors(int mode, double x0, double x1, double x2, double y0, double y1,
                              double y2, double* in_x, double* in_y, double* out_x, double* out_y);

enum AnalyticCurveKind { kCurveEllipse = 0, kCurveParabola = 1, kCurveHyperbola = 2,
                         kCurveSpiral = 3, kCurveInvolute = 4 };

// Results of the fits: the point count 3m + 1; 0 when the curve is not
// defined (equal ends and the like); -1 when memory runs out; -2 when the
// curve cannot be followed (the control polygon folds at every step).
inline constexpr int kFitNoMemory = -1;
inline constexpr int kFitFailed = -2;

// Sets the curve the next fit_analytic_curve follows (one at a time).
void set_analytic_curve(int kind, double a, double b, double c, double d, double e);
int fit_analytic_curve(double** x, double** y, double s_from, double s_to, double tolerance);

int spiral_to_bezier(double cx, double cy, double angle_from, double angle_to, double radius_from,
                     double radius_to, double tolerance, double** x, double** y);
int involute_to_bezier(double cx, double cy, double base_radius, double phase, double s_from,
                       double s_to, double tolerance, double** x, double** y);
int ellipse_to_bezier(double cx, double cy, double a, double b, double rotation, double angle_from,
                      double angle_to, double tolerance, double** x, double** y);
int conic3p_to_bezier(double x0, double y0, double x2, double y2, double x1, double y1, double rho,
                      double tolerance, double** x, double** y);
int conic_to_bezier(double A, double B, double C, double D, double E, double F, double sx,
                    double sy, double ex, double ey, int orientation, double tolerance, double** x,
                    double** y);
