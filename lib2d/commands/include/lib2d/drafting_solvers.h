#pragma once
// The small numeric library of the drafting commands: segment, line-arc and
// arc-arc intersection with a classification of where each result lies,
// tangent points from a point to an arc and between two arcs, and the tangent
// arcs of a given radius (through two points, through a point and tangent to
// a line, fillet of two lines, through a point tangent to an arc, tangent to
// a line and an arc, tangent to two arcs).
//
// Every solver is a pure function: it creates no elements, shows no message
// and reports failure by its counts, codes and error results. The typed
// forms below are what the commands and tests call; the address-passing
// forms at the end keep the signatures the drafting commands and macro
// functions were written against, and only forward to them.
//
// An arc is given by its start S, a middle point M strictly inside it, its
// end E, radius r and centre C; its direction is +1 counter-clockwise, -1
// clockwise.
#include "lib2d/detail.h"
#include "lib2d/export.h"

namespace zor2d {

struct ArcGeom2D {
  Point2D s, m, e;
  double r;
  Point2D c;
};

// Error results of the tangent-arc constructions (0 success).
enum TangentArcError2D : int {
  kArcStartAtCentre = 2,
  kArcEndAtCentre = 3,
  kArcPointsCoincide = 4,
  kArcPointsTooFar = 5,
  kArcRadiiDiffer = 6,
  kArcPointOnLine = 7,
  kArcOutsideSegment = 8,
  kArcLinesParallel = 9,
  kArcNoDirection = 11,
  kArcNoTangentArc = 13,
  kArcDegenerate = 16,
  kArcCirclesMiss = 17,
  kArcNotOnGivenArc = 19,
  kArcSegmentEmpty = 20,
};

// ---- Basic measures ----
struct LineDir2D {
  double length, cx, cy;
  int flag;  // 0, or -2 when shorter than 0.001 (cx = cy = 0)
};
// Note the mixed sense kept from its callers: cx points from b to a, cy
// from a to b.
ZOR2D_API LineDir2D line_direction(double ax, double bx, double ay, double by);

struct ArcOrient2D {
  int dir;  // +1 ccw, -1 cw, 0 straight, -2 degenerate
  double t1x, t1y, t3x, t3y;  // unit radial vectors at the ends, times dir
  LineDir2D line;             // when the points were taken as a straight segment
};
ZOR2D_API ArcOrient2D arc_orientation(const Point2D& p1, const Point2D& p2, const Point2D& p3, double r,
                                      const Point2D& c);
ZOR2D_API int arc_direction(const ArcGeom2D& a);
// 1 when T (known to lie on the arc's circle) lies on the arc's span.
ZOR2D_API int point_on_arc_span(const Point2D& p1, const Point2D& p2, const Point2D& p3, const Point2D& t);
ZOR2D_API Point2D arc_mid_from_chord(const Point2D& p1, const Point2D& p2, int dir, double r, const Point2D& c);

// ---- Intersections ----
// count 0 no common point, 1 one point, 3 a common part from p to q;
// code: bit 1 on the first, bit 2 on the second; 4 two equal points, 5 the
// first is a point on the second, 6 a parallel touch too short to count.
struct SegmentHit2D {
  int count = 0, code = 0;
  Point2D p{}, q{};
};
ZOR2D_API SegmentHit2D segment_intersection(const Point2D& a1, const Point2D& a2, const Point2D& b1,
                                            const Point2D& b2);
// count 2 with both points (a tangency gives one point twice), 1 one point,
// 3 a common part, 4 the second arc is the rest of the first's circle, 5
// the same arc; code1/code2: bit 1 on the first, bit 2 on the second.
struct ArcHit2D {
  int count = 0, code1 = 0, code2 = 0;
  Point2D p{}, q{};
};
ZOR2D_API ArcHit2D line_arc_intersection(const Point2D& l1, const Point2D& l2, const ArcGeom2D& arc);
ZOR2D_API ArcHit2D arc_arc_intersection(const ArcGeom2D& a, const ArcGeom2D& b);
// Whole circles: count 0, 1 or 2.
ZOR2D_API ArcHit2D circle_circle_intersection(const Point2D& c1, double r1, const Point2D& c2, double r2);

// ---- Tangent lines (found = the variant, or 0) ----
ZOR2D_API int tangent_point_arc(const Point2D& p, const ArcGeom2D& arc, int variant, Point2D* t);
// Variants 1, 2 outer, 3, 4 inner tangents.
ZOR2D_API int tangent_arc_arc(const ArcGeom2D& a, const ArcGeom2D& b, int variant, Point2D* t1, Point2D* t2);

// ---- Tangent arcs of a given radius (error result, 0 success) ----
ZOR2D_API int arc_mid_point_by_centre(const Point2D& c, const Point2D& s, const Point2D& e, int side, Point2D* m);
ZOR2D_API int arc_through_two_points(const Point2D& p1, const Point2D& p2, double r, int side, Point2D* c,
                                     Point2D* m);
ZOR2D_API int arc_point_line_tangent(const Point2D& p, const Point2D& l1, const Point2D& l2, double r, Point2D* c,
                                     Point2D* m, Point2D* t);
struct Fillet2D {
  Point2D c, t1, m, t2;
};
ZOR2D_API int fillet_line_line(const Point2D& a1, const Point2D& a2, const Point2D& b1, const Point2D& b2, double r,
                               Fillet2D* out);
// The given arc is cut back to end at the tangent point on success.
ZOR2D_API int arc_point_arc_tangent(const Point2D& p, ArcGeom2D* arc, double radius, int mode, Point2D* nc,
                                    Point2D* nm);
// On success the segment's second point becomes the tangent point on it.
ZOR2D_API int arc_line_arc_tangent(const Point2D& l1, Point2D* l2, ArcGeom2D* arc, double radius, int mode,
                                   Point2D* nc, Point2D* nm);
// Ten slots of {T1x, T2x, T1y, T2y, Cx, Cy}; bit i - 1 of the mask for a
// valid slot i. The larger arc is taken as the first.
ZOR2D_API int arcs_tangent_to_two_arcs(const ArcGeom2D& a, const ArcGeom2D& b, double radius,
                                       double solutions[10][6]);
ZOR2D_API Point2D unit_vector(const Point2D& p, const Point2D& q);

}  // namespace zor2d

// ---- The address-passing forms ----
extern "C" {
ZOR2D_API double VectorLength2D(double* dx, double* dy);
ZOR2D_API void LineDirection2D(double* ax, double* bx, double* ay, double* by, double* length, double* cx, double* cy,
                               int* flag);
ZOR2D_API void ArcOrientation2D(double* x1, double* x2, double* x3, double* y1, double* y2, double* y3, int* dir,
                                double* r, double* cx, double* cy, double* t1y, double* t1x, double* t3y,
                                double* t3x);
ZOR2D_API void PointOnArcSpan2D(double* x1, double* x2, double* x3, double* y1, double* y2, double* y3, double* tx,
                                double* ty, int* result);
ZOR2D_API void ArcMidFromChord2D(double* x1, double* mx, double* x2, double* y1, double* my, double* y2, int* dir,
                                 double* r, double* cx, double* cy);
ZOR2D_API void SegmentIntersection2D(double* ax1, double* ax2, double* bx1, double* bx2, double* ay1, double* ay2,
                                     double* by1, double* by2, int* count, int* code, double* x, double* y,
                                     double* x2, double* y2);
ZOR2D_API void LineArcIntersection2D(double* lx1, double* lx2, double* ly1, double* ly2, double* sx, double* mx,
                                     double* ex, double* sy, double* my, double* ey, double* r, double* cx,
                                     double* cy, int* count, int* code1, int* code2, double* x1, double* y1,
                                     double* x2, double* y2);
ZOR2D_API void ArcArcIntersection2D(double* sx, double* mx, double* ex, double* sy, double* my, double* ey,
                                    double* r, double* cx, double* cy, double* sx2, double* mx2, double* ex2,
                                    double* sy2, double* my2, double* ey2, double* r2, double* cx2, double* cy2,
                                    int* count, int* code1, int* code2, double* x1, double* y1, double* x2,
                                    double* y2);
ZOR2D_API void CircleCircleIntersection2D(double* c1x, double* c1y, double* r1, double* c2x, double* c2y,
                                          double* r2, double* x1, double* y1, double* x2, double* y2, int* count);
ZOR2D_API void TangentPointArc2D(double* px, double* py, double* sx, double* sy, double* mx, double* my, double* ex,
                                 double* ey, double* r, double* cx, double* cy, int* variant, double* tx,
                                 double* ty, int* found);
ZOR2D_API void TangentArcArc2D(double* sx, double* sy, double* mx, double* my, double* ex, double* ey, double* r,
                               double* cx, double* cy, double* sx2, double* sy2, double* mx2, double* my2,
                               double* ex2, double* ey2, double* r2, double* cx2, double* cy2, int* variant,
                               double* t1x, double* t1y, double* t2x, double* t2y, int* found);
ZOR2D_API void ArcMidPointByCentre2D(double* cx, double* cy, double* sx, double* sy, double* ex, double* ey,
                                     double* mx, double* my, int* side, int* err);
ZOR2D_API void ArcThroughTwoPoints2D(double* x1, double* y1, double* x2, double* y2, double* r, double* cx,
                                     double* cy, double* mx, double* my, int* side, int* err);
ZOR2D_API void ArcPointLineTangent2D(double* px, double* py, double* l1x, double* l1y, double* l2x, double* l2y,
                                     double* r, double* cx, double* cy, double* mx, double* my, double* tx,
                                     double* ty, int* err);
ZOR2D_API void FilletLineLine2D(double* a1x, double* a1y, double* a2x, double* a2y, double* b1x, double* b1y,
                                double* b2x, double* b2y, double* r, double* cx, double* cy, double* t1x,
                                double* t1y, double* mx, double* my, double* t2x, double* t2y, int* err);
ZOR2D_API void ArcPointArcTangent2D(double* px, double* py, double* sx, double* sy, double* mx, double* my,
                                    double* ex, double* ey, double* r, double* cx, double* cy, double* radius,
                                    double* ncx, double* ncy, int* mode, double* nmx, double* nmy, int* err);
ZOR2D_API void ArcLineArcTangent2D(double* l1x, double* l1y, double* l2x, double* l2y, double* sx, double* sy,
                                   double* mx, double* my, double* ex, double* ey, double* r, double* cx,
                                   double* cy, double* radius, double* ncx, double* ncy, int* mode, double* nmx,
                                   double* nmy, int* err);
ZOR2D_API void ArcsTangentToTwoArcs2D(double* sx, double* mx, double* ex, double* sy, double* my, double* ey,
                                      double* r, double* cx, double* cy, double* sx2, double* mx2, double* ex2,
                                      double* sy2, double* my2, double* ey2, double* r2, double* cx2, double* cy2,
                                      double* radius, double solutions[10][6], int* mask);
ZOR2D_API void UnitVector2D(double* px, double* py, double* qx, double* qy, double* uy, double* ux);
}
