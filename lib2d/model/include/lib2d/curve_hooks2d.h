#pragma once
// The curve numerics of the 2D library lie above the model: an arc as
// Bezier nodes and the nearest point of a Bezier segment. The part that
// holds them fills this table when the library is loaded; without it the
// model draws no arc of a stretched text and picks no Bezier stroke.
struct SplineData2D;
struct SplineNode2D;

struct CurveHooks2D {
  // Start, a point on the arc, end; `nodes` has room for 13.
  void (*arc_to_bezier)(double x1, double y1, double x2, double y2, double x3, double y3, SplineData2D* out,
                        SplineNode2D* nodes) = nullptr;
  // Nearest and farthest squared distances of one segment piece from (px, py).
  void (*bezier_nearest_farthest)(double px, double py, const double x[4], const double y[4], double t_from,
                                  double t_to, double* nearest2, double* farthest2, double* t_nearest,
                                  double* t_farthest) = nullptr;
};
CurveHooks2D& curve_hooks2d();
