#pragma once
// Fitting points with a tangent-continuous chain of cubic Bezier spans,
// tidying the control points of a spline, the span that extends a spline,
// and arc length on spans and splines (speed, length, the point at a length
// and the division into parts of equal length).
//
// A span is given by x and y arrays of its four control points; a spline by
// x and y tables of 3n + 1 control points for n spans, span i using the
// entries 3i .. 3i + 3 and the parameter i + t.

struct SplineData2D;

// Fits the points (x[i], y[i]), i < *count, within the tolerance. Returns
// 1 with *count the number of spans and the malloc'ed control tables (3
// entries a span and the last span's end; the caller frees them), also
// after Esc (error 702) with the spans fitted so far; 0 when nothing could
// be fitted: fewer than two distinct points, a degenerate tangent, or no
// memory (error 201), with the tables left null. Points repeating their
// predecessor are dropped first.
int fit_bezier_spline(const double* x, const double* y, int* count, double tolerance,
                      double** out_x, double** out_y);

// Control points of nearly straight spans are put on the chord (a third
// of the way in from each end).
void straighten_flat_spans(SplineData2D* spline);
// Control points within 1.5 times the 2D tolerance of a node's tangent
// line are moved onto it.
void snap_smooth_nodes(SplineData2D* spline);

// The span of length about L that continues the span smoothly at its end.
void extension_span(const double x[4], const double y[4], double length, double ox[4],
                    double oy[4]);

// Speed |B'(t)| and rate (a third of the speed's derivative; 1000 where
// the speed vanishes).
void span_speed(const double x[4], const double y[4], double t, double* speed, double* rate);
// Arc length from a to b, stepped to the given accuracy.
double span_length(const double x[4], const double y[4], double a, double b, double tolerance);
// `count` parameters from `start` to `end` at equal arc-length steps over
// a spline of the given total length.
void divide_spline_by_length(const double* x, const double* y, double total, double* params,
                             int count, double start, double end, double tolerance);
// The point at `length` from `start`: 1 with its parameter and point; 0
// with nothing written when the spline ends before.
int spline_point_at_length(const double* x, const double* y, double length, double* param,
                           double* px, double* py, double start, double end, double tolerance);
