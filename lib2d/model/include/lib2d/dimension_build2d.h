#pragma once
// Dimensions made from picked points: aligned, horizontal, vertical,
// angular, radius and diameter dimensions with their measured value as
// text, and a leader with a free text; and the geometry functions the
// dimension commands rebuild a dimension with.
#include "lib2d/detail.h"

// The text orientation of new dimensions: 0 along the dimension, 1 always
// horizontal, 2 always vertical.
void set_dimension_orientation(int mode);
int dimension_orientation();

Dimension2D* create_aligned_dimension(Point2D p1, Point2D p2, Point2D p3);
Dimension2D* create_aligned_diameter_dimension(Point2D p1, Point2D p2, Point2D p3, double r);
Dimension2D* create_vertical_dimension(Point2D p1, Point2D p2, Point2D p3);
Dimension2D* create_horizontal_dimension(Point2D p1, Point2D p2, Point2D p3);
Dimension2D* create_angular_dimension(Point2D p0, Point2D p1, Point2D p2, Point2D p3);
Dimension2D* create_radius_dimension(Point2D p1, Point2D p2, Point2D p3, double r);
Dimension2D* create_diameter_dimension(Point2D p1, Point2D p2, Point2D p3, double r);
Dimension2D* create_leader_dimension(Point2D p1, Point2D p2, const char* text);

// Geometry: the five (or three) points, the text angle (radians) and the
// side flags of the text.
struct DimensionGeometry2D {
  Point2D g[5] = {};
  double angle = 0;
  bool left = false, below = false;
  double radius = 0;  // angular: the signed arc radius
};
DimensionGeometry2D horizontal_dimension_geometry(Point2D p1, Point2D p2, Point2D p3);
DimensionGeometry2D vertical_dimension_geometry(Point2D p1, Point2D p2, Point2D p3);
DimensionGeometry2D aligned_dimension_geometry(Point2D p1, Point2D p2, Point2D p3);
// The text position t is moved beside the dimension line.
DimensionGeometry2D radial_dimension_geometry(Point2D p1, Point2D p2, Point2D* t);
DimensionGeometry2D angular_dimension_geometry(Point2D p0, Point2D p1, Point2D p2, Point2D p3);

// The measured value as the dimension shows it: rounded to the drafting
// tolerance and printed "%lg".
void format_dimension_value(char* out, int size, const char* format, double value);
void format_angle_value(char* out, int size, double degrees);
