#pragma once
// The measures of figures against the pick state (pick_state2d.h): each
// lowers the nearest distance (and sets the nearest point) when its figure
// comes nearer the locator. The picking of objects (pick2d.h) and of the
// strokes of texts both measure through them.
struct SplineData2D;

// Which side of the chord from (sx, sy) to (ex, ey) the point (px, py) lies
// on: the sign of the cross product.
double side_of_chord(double sx, double sy, double ex, double ey, double px, double py);

void test_point_near(double x, double y);
void test_segment_near(double sx, double sy, double ex, double ey);
// The arc from (sx, sy) through (mx, my) to (ex, ey) about (cx, cy).
void test_arc_near(double sx, double sy, double mx, double my, double ex, double ey, double cx, double cy, double r);
// The segments of a spline within its parameter range, segment by segment
// (boxes first); also sets the nearest parameter.
void pick_spline_distance(const SplineData2D& spline);
// One cubic Bezier segment.
void pick_bezier_distance(const double x[4], const double y[4]);
