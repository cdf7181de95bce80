#pragma once
#include "contour/export.h"
// Queries of a point or a segment against one element chain: side, inside,
// on, distance, nearest points, the point at a position, crossings of a
// segment. None changes the chain; `cumLength` must be current. A query that
// finds nothing gives 1e10 for distances and positions.
#include "contour/primitives.h"
#include "contour/records.h"

struct PieceGroup;

CONTOUR_API int PointSideOfContour(double x, double y, const BCntElement* chain);
CONTOUR_API int PointInContour(double x, double y, const BCntElement* chain);
CONTOUR_API int ClassifyPointContour(double x, double y, const BCntElement* chain);
CONTOUR_API int PointOnContour(double x, double y, const BCntElement* chain);
CONTOUR_API double PointContourDistance(double x, double y, const BCntElement* chain);
CONTOUR_API double ElementContourDistance(double x0, double y0, double x1, double y1,
                              const BCntElement* chain);
CONTOUR_API double ArcContourDistance(double sx, double sy, double ex, double ey, const BCntElement* arc,
                          const BCntElement* chain);
CONTOUR_API void PointAtLength(const BCntElement* chain, double s, double* x, double* y,
                   BCntElement** element);
// Points a caller placed at positions of a chain, each on the element it
// lands on as PointAtLengthFrom finds it, inside an arc by PointAlongArc from
// the arc's start (as PointOnSegment places points), the chain standing as
// it was since. Such a point is PointAtLengthFrom's bit for bit where the
// arc turns from its start (ArcTurnsFrom) now and did then, which a point
// other than the start shows.
struct ArcPointsKnown {
  struct Point {
    const BCntElement* arc;
    double at, x, y;
  };
  Point points[2];
  int count = 0;
  void Add(const BCntElement* arc, double at, double x, double y) {
    points[count++] = {arc, at, x, y};
  }
};
CONTOUR_API void PointAtLengthEx(const BCntElement* chain, double s, double d, double a, double* x,
                     double* y);
CONTOUR_API void NearestPointOnContour(double x, double y, const BCntElement* chain, double* dist,
                           double* px, double* py, double* pos, BCntElement** element);
// Whether the distance NearestPointOnContour measures from (x, y) lies below
// `limit`, without measuring the elements whose boxes keep farther.
CONTOUR_API bool NearestPointNearer(double x, double y, const BCntElement* chain, double limit);
CONTOUR_API void NearestPointInRange(double x, double y, const BCntElement* chain, double s1, double s2,
                         double* dist, double* px, double* py, double* pos,
                         BCntElement** element);
// All points of the chain at the smallest distance; the caller frees the
// four arrays with free(). 0 done, 1 out of memory (nothing left allocated).
CONTOUR_API int AllNearestPoints(double x, double y, const BCntElement* chain, int* count, double* dist,
                     double** xs, double** ys, double** positions, BCntElement*** elements);
CONTOUR_API int CrossLineContour(double x0, double y0, double x1, double y1, const BCntElement* chain,
                     BCntElement** element, double* px, double* py);
