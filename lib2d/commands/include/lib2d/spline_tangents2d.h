#pragma once
// Tangent geometry on splines, solved span by span on their cubic Bezier
// spans and handed out one solution at a time, so that a command can show
// a candidate, let the person accept or reject it and ask for the next:
// arcs of a given radius through a point touching a spline, corner arcs of
// a given radius touching two splines, and lines touching a span and a
// circle about a point (radius 0: lines through the point).
#include "lib2d/detail.h"
#include "lib2d/export.h"

// One arc from the given point through its middle point to the tangent
// point on the spline, about its centre. The solver allocates the records;
// the caller frees them with free_spline_arc_records.
struct SplineArcRecord {
  double px, py;  // the given point
  double mx, my;  // the arc's middle point
  double tx, ty;  // tangent point on the spline
  double cx, cy;  // centre
  double param;   // spline parameter of the tangent point
  SplineArcRecord* next;
};
ZOR2D_API void free_spline_arc_records(SplineArcRecord* first);

// 1 with the records of the next span that has arcs (the first record's
// parameter carries the span index, the others their parameter within the
// span); 0 when no later span has any. Restart begins at the spline's start
// span; otherwise the search goes on after the span of the last call.
ZOR2D_API int next_arc_through_point_on_spline(const SplineData2D* spline, int restart, double x, double y,
                                               double r, SplineArcRecord** records);

struct SplineFillet2D {
  double cx, cy;
  double t1x, t1y, param1;  // on the first spline
  double t2x, t2y, param2;  // on the second
};
// 1 found (parameters as spline parameters), 0 no further pair of spans.
ZOR2D_API int next_spline_fillet(const SplineData2D* first, const SplineData2D* second, int restart, double x,
                                 double y, double r, SplineFillet2D* out);

struct SpanTangent2D {
  double tx, ty;  // tangent point on the span
  double param;   // within the span
  double cx, cy;  // point on the circle (the circle's centre for radius 0)
};
// The span's control points, the parameter bounds, the circle. 1 with the
// first solution, 0 when there is none.
ZOR2D_API int tangent_lines_span_circle(const double x[4], const double y[4], double tmin, double tmax, double qx,
                                        double qy, double r, SpanTangent2D* out);
ZOR2D_API int next_tangent_solution(SpanTangent2D* out);

