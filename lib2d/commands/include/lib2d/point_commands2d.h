#pragma once
// The ten commands of the 2D point group and what they compute: points at
// a distance or a percentage along an element measured from the end nearer
// the pick, between two points, where an arc's tangent has a direction, an
// element's key points, and points dividing an element.
#include <vector>

#include "lib2d/detail.h"
#include "lib2d/export.h"

// Messages of the point commands.
inline constexpr int kMsgCountRange2D = 205;     // division count outside 2..2000
inline constexpr int kMsgTooLong2D = 308;        // distance or percentage out of range
inline constexpr int kMsgOutOfMemory2D = 201;

// The point at `distance` along the element from its start, or from its
// end when the pick (px, py) lies strictly nearer the end. 1 found, 0 not
// (a point or circle), 308 when the distance exceeds the length (its
// absolute value is taken).
ZOR2D_API int point_at_distance_from_pick(const Element2D* e, double px, double py, double distance, double* x,
                                          double* y);
// The same at a percentage (0..100, else 308) of the length.
ZOR2D_API int point_at_percent_from_pick(const Element2D* e, double px, double py, double percent, double* x,
                                         double* y);
ZOR2D_API Point2D point_between(const Point2D& a, const Point2D& b, double percent);
// The points of the arc's whole circle where a counter-clockwise and then a
// clockwise path has the direction `degrees`.
ZOR2D_API void arc_tangent_angle_points(const Element2D* arc, double degrees, Point2D out[2]);
// Start and end; an arc's middle point; a spline's nodes.
ZOR2D_API std::vector<Point2D> element_key_points(const Element2D* e);
// n points dividing the element into n - 1 equal parts, moved to its left
// by an offset growing from `first` to `last`. 0 done, 205 n outside
// 2..2000, 201 the arrays could not be had.
ZOR2D_API int division_points(const Element2D* e, int n, double first, double last, std::vector<Point2D>* out);

// What a higher layer gives the point and drawing commands when the
// library loads: the conversion of a contour into one spline element (null:
// contours are not divided or converted) and of a spline into a contour of
// lines and arcs (null: splines are not converted).
struct PointCommandHooks2D {
  Element2D* (*contour_to_spline)(const Contour2D* c) = nullptr;
  Contour2D* (*spline_to_arc_contour)(const Element2D* spline) = nullptr;
};
ZOR2D_API PointCommandHooks2D& point_command_hooks2d();

// The commands of the point group, reached by their names through the
// command groups (the argument is used by the intersection command only:
// 1 makes points, 0 breaks the two elements there).
extern "C" {
ZOR2D_API int PointsAtPicks2D(int);
ZOR2D_API int PointsOnElement2D(int);
ZOR2D_API int PointAtDistance2D(int);
ZOR2D_API int PointsAtTangentAngle2D(int);
ZOR2D_API int PointAtPercent2D(int);
ZOR2D_API int PointBetweenPoints2D(int);
ZOR2D_API int ElementKeyPoints2D(int);
ZOR2D_API int ArcCentrePoints2D(int);
ZOR2D_API int IntersectionPoints2D(int mode);
ZOR2D_API int DividePoints2D(int);
}
// Registers the point commands and the lead command in the entry table.
ZOR2D_API void Zor2DRegisterPointCommands();
