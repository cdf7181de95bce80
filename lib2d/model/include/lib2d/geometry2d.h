#pragma once
// Plane geometry shared by every 2D command. Thresholds are absolute (2^-23).

// sqrt(dx^2 + dy^2), or 0 when |dx| + |dy| <= 2^-23.
double Hypot2D(double dx, double dy);
double Hypot2DSquared(double dx, double dy);

// Foot of the perpendicular from P onto the line through the two points;
// the first point when the line is shorter than 2^-23 (squared length).
void pl(double x1, double y1, double x2, double y2, double px, double py, double* x, double* y);

// Circle through three points. Collinear points, or points whose circle
// lies beyond the range of doubles: *collinear = 1 and the other outputs
// untouched. Direction +1 counterclockwise, -1 clockwise.
void dug(double x1, double y1, double x2, double y2, double x3, double y3,
         double* cx, double* cy, double* r, int* direction, int* collinear);

struct DetailPoint;

double point_distance(const DetailPoint* a, const DetailPoint* b);
double point_distance_squared(const DetailPoint* a, const DetailPoint* b);
// Angle of B - A (radians); a vertical or zero vector gives +pi/2 when it
// points up, else -pi/2.
double point_angle(const DetailPoint* a, const DetailPoint* b);
double vector_cos(double a, double b, double c, double d);
double vector_sin(double a, double b, double c, double d);

// A segment between two points.
struct Segment2D {
  double x1, y1, x2, y2;
};

// Distance from P to the segment; sets the pick state's nearest point.
double dist_point_segment(double px, double py, const Segment2D& s);
// Distance to the segment's line when the foot of the perpendicular lies
// on the segment (within 2^-23 at both ends), else -1 (also for a segment
// shorter than 2^-23); sets the nearest point to the foot.
double dist_point_segment_inner(double px, double py, const Segment2D& s);
// As dist_point_segment, but -1 at once when P lies outside the segment's
// box grown by 10 tolerances.
double dist_point_segment_near(double px, double py, const Segment2D& s);
// The distance of dist_point_segment_inner without touching the pick state.
double segment_inner_distance(double px, double py, double x1, double y1, double x2, double y2);
