#pragma once
// Plane geometry shared by every 2D command. Thresholds are absolute (2^-23).

// sqrt(dx^2 + dy^2), or 0 when |dx| + |dy| <= 2^-23.
double Hypot2D(double dx, double dy);
double Hypot2DSquared(double dx, double dy);

// Foot of the perpendicular from P onto the line through the two points;
// the first point when the line is shorter than 2^-23 (squared length).
void pl(double x1, double y1, double x2, double y2, double px, double py, double* x, double* y);

// Circle through three points. Collinear points: *collinear = 1 and the
// other outputs untouched. Direction +1 counterclockwise, -1 clockwise.
void dug(double x1, double y1, double x2, double y2, double x3, double y3,
         double* cx, double* cy, double* r, int* direction, int* collinear);
