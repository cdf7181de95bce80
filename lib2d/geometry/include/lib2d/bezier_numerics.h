#pragma once
// Numerics of cubic Bezier segments and of splines made of them: values,
// bounding ranges, nearest and farthest points, real polynomial roots in an
// interval, tangents parallel to a direction and intersections of splines.
//
// A composite curve of n segments is given as two coordinate tables of
// 3n + 1 doubles; segment i uses entries 3i .. 3i + 3 and a parameter s
// addresses segment trunc(s) at local parameter s - trunc(s).
#include <cstdint>

struct Element2D;

// Bernstein value of one coordinate at t.
double bezier_value(double t, double p0, double p1, double p2, double p3);
// Value and first derivative.
double bezier_value_deriv(double t, double p0, double p1, double p2, double p3, double* derivative);

void extend_range3(double* min, double a, double b, double c, double* max);
void extend_range4(double* min, double a, double b, double c, double d, double* max);
// 1 when x > hi, -1 when x < lo, else 0.
int range_position(double lo, double x, double hi);

// Nearest and farthest points of one segment piece [t_from, t_to] from
// (px, py). Ties keep the earlier candidate (t_from first).
extern "C" void dlnbez(double px, double py, const double x[4], const double y[4], double t_from,
                       double t_to, double* nearest, double* farthest, double* t_nearest,
                       double* t_farthest);
// The same with squared distances.
void bezier_nearest_farthest(double px, double py, const double x[4], const double y[4],
                             double t_from, double t_to, double* nearest2, double* farthest2,
                             double* t_nearest, double* t_farthest);
// The same over [s_from, s_to] of a composite curve given by its tables.
void spline_nearest_farthest(const double* px, const double* py, const double* xt, const double* yt,
                             const double* s_from, const double* s_to, double* nearest,
                             double* farthest, double* s_nearest, double* s_farthest);

// Real roots of the polynomial (coefficients highest power first, degree
// + 1 of them) in [a, b], ascending, written to roots (room for degree + 1).
// Leading coefficients of magnitude <= 1e-10 are dropped in place. Returns
// the number of roots, or -1 when the working memory could not be had.
int poly_roots_in_interval(double* coefficients, int degree, double a, double b, double* roots);
// Roots of A t^2 + 2B t + C in [a, b], ascending; returns their number.
int quadratic_roots_in_interval(double A, double B, double C, double a, double b, double* r1,
                                double* r2);

// Parameters in [t_lo, t_hi] where the segment's tangent is parallel to
// (x1 - x0, y1 - y0); returns their number (0..2).
int bezier_tangent_parallel(double x0, double x1, double y0, double y1, const double sx[4],
                            const double sy[4], double t_lo, double t_hi, double* t1, double* t2);

// Resumable walks over spline elements. `first` restarts a walk; a walk is
// driven to its end by one caller at a time.
int spline_tangent_parallel_next(const Element2D* spline, int first, double x0, double x1, double y0,
                                 double y1, double* ox1, double* oy1, double* ox2, double* oy2,
                                 double* s1, double* s2);
int spline_intersect_next(const Element2D* a, const Element2D* b, int first, double* x, double* y,
                          double* s_on_a, double* s_on_b);

// Newton refinement of one intersection of two segments within the given
// intervals: 1 with the parameters and point, 0 when it does not converge.
int bezier_pair_newton(const double ax[4], const double ay[4], double a_lo, double a_hi,
                       const double bx[4], const double by[4], double b_lo, double b_hi, double* s,
                       double* t, double* x, double* y);

struct SplineData2D;
// The coordinate tables of a spline's node chain (3 entries a node, the
// last two unused); false when the chain is shorter than its node count.
bool spline_tables(const SplineData2D& spline, double* x, double* y);
// The Bezier control points of a spline's node list, three values a node
// in each array (room for 3 x node count), in reverse order when
// `reversed`.
void GetSplineBezierPoints(const SplineData2D& spline, double* x, double* y, int reversed);
