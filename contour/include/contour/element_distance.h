/*
 * Declares measurements between points, lines and arcs, and defines three inline forwarders to the
 * fuller forms. Results go out through pointers, while elements come in as const. An arc's start
 * is passed beside its element because an element stores only the end point of its segment.
 * Several measurements come in two forms, one giving positions with the distance and one the
 * distance alone.
 */
#pragma once
#include "contour/export.h"
// Distances, projections and junction geometry between a point and one
// element, and between two elements. A segment is two points; an arc is its
// start point and its element. Positions are lengths along the element from
// its start (arc length for arcs).
#include "contour/records.h"

// `along` is a length, not a fraction: for the point (3, 4) and the line from (0, 0) to (10, 0) it
// is 3, with `dist` 4.
CONTOUR_API void PointLineNearest(double px, double py, double ax, double ay, double bx, double by,
                      double* along, double* dist);
CONTOUR_API void PointLineDistance(double px, double py, double ax, double ay, double bx, double by,
                       double* dist);
// `along` follows the curve, not the chord: the middle of a quarter circle of radius 10 lies at
// about 7.854, though its straight distance from the start is about 7.654.
CONTOUR_API void PointArcDistance(double px, double py, double sx, double sy, const BCntElement* e,
                      double* along, double* dist);
CONTOUR_API void PointArcElementDistance(double px, double py, double sx, double sy, const BCntElement* e,
                             double* dist);
// Gives the foot as coordinates where PointLineNearest gives a length: (3, 4) against the line
// from (0, 0) to (10, 0) yields (3, 0) and distance 4.
CONTOUR_API void ProjectPointOnLine(double px, double py, double ax, double ay, double bx, double by,
                        double* x, double* y, double* dist);
CONTOUR_API void ProjectPointOnArc(double px, double py, double sx, double sy, const BCntElement* e,
                       double* x, double* y, double* dist);
// There is room for two points because a circle and a line can meet twice. `radius` goes by
// address, so the caller needs a variable for it.
CONTOUR_API int CircleSegmentCrossings(double px, double py, double ax, double ay, double bx, double by,
                           double* x1, double* y1, double* x2, double* y2, double* radius);
CONTOUR_API int CircleElementCrossings(double px, double py, double sx, double sy, const BCntElement* e,
                           double* x1, double* y1, double* x2, double* y2, double* radius);
CONTOUR_API int TurnSense(double ox, double oy, double ax, double ay, double bx, double by);
CONTOUR_API double JunctionAngle(const BCntElement* a, const BCntElement* b, const BCntElement* c);
// No start point is passed: where `a` comes just before `b` in a chain, the point stored in `a` is
// the start of b's segment.
CONTOUR_API void PolarPointAtElementEnd(const BCntElement* a, const BCntElement* b, double distance,
                            double angle, double* x, double* y);
// The same point, named for the callers that place points at contour corners.
CONTOUR_API void CornerRayPoint(const BCntElement* a, const BCntElement* b, double distance, double angle,
                    double* x, double* y);

// Each position counts from the first point of its own segment. For (0, 0) to (10, 0) against (4,
// 3) to (4, 8), posA is 4, posB 0 and the distance 3.
CONTOUR_API void LinesDistanceEx(double a1x, double a1y, double a2x, double a2y, double b1x, double b1y,
                     double b2x, double b2y, double* posA, double* posB, double* dist);
CONTOUR_API void LinesDistance(double a1x, double a1y, double a2x, double a2y, double b1x, double b1y,
                   double b2x, double b2y, double* dist);
// The line comes before the arc in both inputs and outputs: posLine counts from (a1x, a1y), posArc
// along the curve from (sx, sy).
CONTOUR_API void LineArcDistanceEx(double a1x, double a1y, double a2x, double a2y, double sx, double sy,
                       const BCntElement* e, double* posLine, double* posArc, double* dist);
CONTOUR_API void LineArcDistance(double a1x, double a1y, double a2x, double a2y, double sx, double sy,
                     const BCntElement* e, double* dist);
// Each start point belongs to the element that follows it, and pos1 and pos2 keep that order;
// exchanging the arcs exchanges the positions too.
CONTOUR_API void ArcsDistanceEx(double s1x, double s1y, const BCntElement* e1, double s2x, double s2y,
                    const BCntElement* e2, double* pos1, double* pos2, double* dist);
CONTOUR_API void ArcsDistance(double s1x, double s1y, const BCntElement* e1, double s2x, double s2y,
                  const BCntElement* e2, double* dist);

// Names under which the 2D library and the offset code call the full forms.
inline void LinesDistanceAt(double a1x, double a1y, double a2x, double a2y, double b1x,
                            double b1y, double b2x, double b2y, double* posA, double* posB,
                            double* dist) {
  LinesDistanceEx(a1x, a1y, a2x, a2y, b1x, b1y, b2x, b2y, posA, posB, dist);
}
inline void LineArcDistanceAt(double a1x, double a1y, double a2x, double a2y, double sx,
                              double sy, const BCntElement* e, double* posLine, double* posArc,
                              double* dist) {
  LineArcDistanceEx(a1x, a1y, a2x, a2y, sx, sy, e, posLine, posArc, dist);
}
inline void ArcsDistanceAt(double s1x, double s1y, const BCntElement* e1, double s2x,
                           double s2y, const BCntElement* e2, double* pos1, double* pos2,
                           double* dist) {
  ArcsDistanceEx(s1x, s1y, e1, s2x, s2y, e2, pos1, pos2, dist);
}
