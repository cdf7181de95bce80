// The address-passing forms of the drafting solvers: each unpacks its
// arguments, calls the typed solver and writes the results back.
#include <cmath>

#include "lib2d/drafting_solvers.h"

using zor2d::ArcGeom2D;

namespace {

// An arc given x values first: (sx, mx, ex, sy, my, ey, r, cx, cy).
ArcGeom2D arc_xfirst(const double* sx, const double* mx, const double* ex, const double* sy, const double* my,
                     const double* ey, const double* r, const double* cx, const double* cy) {
  // Both arc helpers take nine pointers of one type, so calling the wrong one still compiles. The
  // values 0, 1, 2, 0, 1, 0 mean start (0, 0), middle (1, 1), end (2, 0) here, but (0, 1), (2, 0),
  // (1, 0) in arc_points.
  return {{*sx, *sy}, {*mx, *my}, {*ex, *ey}, *r, {*cx, *cy}};
}

// An arc given point by point: (sx, sy, mx, my, ex, ey, r, cx, cy).
ArcGeom2D arc_points(const double* sx, const double* sy, const double* mx, const double* my, const double* ex,
                     const double* ey, const double* r, const double* cx, const double* cy) {
  return {{*sx, *sy}, {*mx, *my}, {*ex, *ey}, *r, {*cx, *cy}};
}

// Writes both coordinates without a test, so the output pointers of the entries must be valid even
// when no result is expected.
void put(const Point2D& p, double* x, double* y) { *x = p.x, *y = p.y; }

}  // namespace

extern "C" {

// Takes a difference already formed, not two points: 3 and 4 give 5.
double VectorLength2D(double* dx, double* dy) { return std::sqrt(*dx * *dx + *dy * *dy); }

// Both x values come before the y values. All outputs are written even with flag -2, when cx and
// cy carry no direction.
void LineDirection2D(double* ax, double* bx, double* ay, double* by, double* length, double* cx, double* cy,
                     int* flag) {
  const zor2d::LineDir2D d = zor2d::line_direction(*ax, *bx, *ay, *by);
  *length = d.length, *cx = d.cx, *cy = d.cy, *flag = d.flag;
}

// The order is uneven: dir is an output placed before the inputs r, cx and cy, and the y part of
// each end vector comes before its x part.
void ArcOrientation2D(double* x1, double* x2, double* x3, double* y1, double* y2, double* y3, int* dir, double* r,
                      double* cx, double* cy, double* t1y, double* t1x, double* t3y, double* t3x) {
  const zor2d::ArcOrient2D o = zor2d::arc_orientation({*x1, *y1}, {*x2, *y2}, {*x3, *y3}, *r, {*cx, *cy});
  *dir = o.dir;
  // With dir 1 or -1 these are the unit radius vectors at the two ends, multiplied by dir. With
  // dir -2 neither branch runs and the four variables keep the caller's values.
  if (o.dir == 1 || o.dir == -1) {
    *t1y = o.t1y, *t1x = o.t1x, *t3y = o.t3y, *t3x = o.t3x;
  } else if (o.dir == 0) {
    // The straight segment's direction, as the line callers read it.
    *t1x = *t3x = o.line.cx, *t1y = *t3y = o.line.cy;
  }
}

// The result is 1 or 0. The solver does not check that the point is on the circle, so the caller
// must pass one that is.
void PointOnArcSpan2D(double* x1, double* x2, double* x3, double* y1, double* y2, double* y3, double* tx, double* ty,
                      int* result) {
  *result = zor2d::point_on_arc_span({*x1, *y1}, {*x2, *y2}, {*x3, *y3}, {*tx, *ty});
}

// Here dir is an input, in the sense ArcOrientation2D returns it, and the outputs mx and my stand
// between the end points' values.
void ArcMidFromChord2D(double* x1, double* mx, double* x2, double* y1, double* my, double* y2, int* dir, double* r,
                       double* cx, double* cy) {
  put(zor2d::arc_mid_from_chord({*x1, *y1}, {*x2, *y2}, *dir, *r, {*cx, *cy}), mx, my);
}

// The caller must read the code as well as the count: a count of 1 with code 0 is a crossing
// outside both segments.
void SegmentIntersection2D(double* ax1, double* ax2, double* bx1, double* bx2, double* ay1, double* ay2, double* by1,
                           double* by2, int* count, int* code, double* x, double* y, double* x2, double* y2) {
  const zor2d::SegmentHit2D h = zor2d::segment_intersection({*ax1, *ay1}, {*ax2, *ay2}, {*bx1, *by1}, {*bx2, *by2});
  *count = h.count, *code = h.code;
  put(h.p, x, y);
  // A second point exists only for overlapping parallel segments, count 3; otherwise x2 and y2
  // keep what the caller had in them.
  if (h.count == 3) put(h.q, x2, y2);
}

// The line's and the arc's values both come x first. A tangent line gives count 2 with the same
// point twice, so the count does not tell touching from crossing.
void LineArcIntersection2D(double* lx1, double* lx2, double* ly1, double* ly2, double* sx, double* mx, double* ex,
                           double* sy, double* my, double* ey, double* r, double* cx, double* cy, int* count,
                           int* code1, int* code2, double* x1, double* y1, double* x2, double* y2) {
  const zor2d::ArcHit2D h =
      zor2d::line_arc_intersection({*lx1, *ly1}, {*lx2, *ly2}, arc_xfirst(sx, mx, ex, sy, my, ey, r, cx, cy));
  *count = h.count, *code1 = h.code1, *code2 = h.code2;
  put(h.p, x1, y1), put(h.q, x2, y2);
}

// On a shared circle the count is a kind and not a number of points: 1 a common end, 3 an overlap,
// 4 arcs completing the circle, 5 the same span. The codes are not worked out in those cases.
void ArcArcIntersection2D(double* sx, double* mx, double* ex, double* sy, double* my, double* ey, double* r,
                          double* cx, double* cy, double* sx2, double* mx2, double* ex2, double* sy2, double* my2,
                          double* ey2, double* r2, double* cx2, double* cy2, int* count, int* code1, int* code2,
                          double* x1, double* y1, double* x2, double* y2) {
  const zor2d::ArcHit2D h = zor2d::arc_arc_intersection(arc_xfirst(sx, mx, ex, sy, my, ey, r, cx, cy),
                                                        arc_xfirst(sx2, mx2, ex2, sy2, my2, ey2, r2, cx2, cy2));
  *count = h.count, *code1 = h.code1, *code2 = h.code2;
  put(h.p, x1, y1), put(h.q, x2, y2);
}

// Each centre is given as x then y, followed by its radius. There are no codes, as whole circles
// have no span to be outside of.
void CircleCircleIntersection2D(double* c1x, double* c1y, double* r1, double* c2x, double* c2y, double* r2,
                                double* x1, double* y1, double* x2, double* y2, int* count) {
  const zor2d::ArcHit2D h = zor2d::circle_circle_intersection({*c1x, *c1y}, *r1, {*c2x, *c2y}, *r2);
  *count = h.count;
  put(h.p, x1, y1), put(h.q, x2, y2);
}

void TangentPointArc2D(double* px, double* py, double* sx, double* sy, double* mx, double* my, double* ex,
                       double* ey, double* r, double* cx, double* cy, int* variant, double* tx, double* ty,
                       int* found) {
  // Starts at zero so that tx and ty get defined values even if the solver sets no point; found
  // must be read before they are used.
  Point2D t{};
  *found = zor2d::tangent_point_arc({*px, *py}, arc_points(sx, sy, mx, my, ex, ey, r, cx, cy), *variant, &t);
  put(t, tx, ty);
}

void TangentArcArc2D(double* sx, double* sy, double* mx, double* my, double* ex, double* ey, double* r, double* cx,
                     double* cy, double* sx2, double* sy2, double* mx2, double* my2, double* ex2, double* ey2,
                     double* r2, double* cx2, double* cy2, int* variant, double* t1x, double* t1y, double* t2x,
                     double* t2y, int* found) {
  Point2D t1{}, t2{};
  *found = zor2d::tangent_arc_arc(arc_points(sx, sy, mx, my, ex, ey, r, cx, cy),
                                  arc_points(sx2, sy2, mx2, my2, ex2, ey2, r2, cx2, cy2), *variant, &t1, &t2);
  put(t1, t1x, t1y), put(t2, t2x, t2y);
}

void ArcMidPointByCentre2D(double* cx, double* cy, double* sx, double* sy, double* ex, double* ey, double* mx,
                           double* my, int* side, int* err) {
  // The caller's mx and my go in as the starting value, so they come back unchanged if the solver
  // leaves m alone. The entries below seed their results in the same way.
  Point2D m{*mx, *my};
  *err = zor2d::arc_mid_point_by_centre({*cx, *cy}, {*sx, *sy}, {*ex, *ey}, *side, &m);
  put(m, mx, my);
}

void ArcThroughTwoPoints2D(double* x1, double* y1, double* x2, double* y2, double* r, double* cx, double* cy,
                           double* mx, double* my, int* side, int* err) {
  Point2D c{*cx, *cy}, m{*mx, *my};
  *err = zor2d::arc_through_two_points({*x1, *y1}, {*x2, *y2}, *r, *side, &c, &m);
  put(c, cx, cy), put(m, mx, my);
}

void ArcPointLineTangent2D(double* px, double* py, double* l1x, double* l1y, double* l2x, double* l2y, double* r,
                           double* cx, double* cy, double* mx, double* my, double* tx, double* ty, int* err) {
  Point2D c{*cx, *cy}, m{*mx, *my}, t{*tx, *ty};
  *err = zor2d::arc_point_line_tangent({*px, *py}, {*l1x, *l1y}, {*l2x, *l2y}, *r, &c, &m, &t);
  put(c, cx, cy), put(m, mx, my), put(t, tx, ty);
}

void FilletLineLine2D(double* a1x, double* a1y, double* a2x, double* a2y, double* b1x, double* b1y, double* b2x,
                      double* b2y, double* r, double* cx, double* cy, double* t1x, double* t1y, double* mx,
                      double* my, double* t2x, double* t2y, int* err) {
  // The initialisers follow the member order centre, first tangent point, middle, second tangent
  // point, which is also the order of the parameters.
  zor2d::Fillet2D f{{*cx, *cy}, {*t1x, *t1y}, {*mx, *my}, {*t2x, *t2y}};
  *err = zor2d::fillet_line_line({*a1x, *a1y}, {*a2x, *a2y}, {*b1x, *b1y}, {*b2x, *b2y}, *r, &f);
  put(f.c, cx, cy), put(f.t1, t1x, t1y), put(f.m, mx, my), put(f.t2, t2x, t2y);
}

void ArcPointArcTangent2D(double* px, double* py, double* sx, double* sy, double* mx, double* my, double* ex,
                          double* ey, double* r, double* cx, double* cy, double* radius, double* ncx, double* ncy,
                          int* mode, double* nmx, double* nmy, int* err) {
  // The solver gets the address of this local arc and may change it; the caller's variables are
  // touched only by the copies back.
  ArcGeom2D arc = arc_points(sx, sy, mx, my, ex, ey, r, cx, cy);
  Point2D nc{*ncx, *ncy}, nm{*nmx, *nmy};
  *err = zor2d::arc_point_arc_tangent({*px, *py}, &arc, *radius, *mode, &nc, &nm);
  // The middle and end of the given arc are written back along with the new arc's centre and
  // middle, so ex, ey, mx and my are inputs and outputs. Its start, radius and centre are not
  // returned.
  put(arc.m, mx, my), put(arc.e, ex, ey), put(nc, ncx, ncy), put(nm, nmx, nmy);
}

void ArcLineArcTangent2D(double* l1x, double* l1y, double* l2x, double* l2y, double* sx, double* sy, double* mx,
                         double* my, double* ex, double* ey, double* r, double* cx, double* cy, double* radius,
                         double* ncx, double* ncy, int* mode, double* nmx, double* nmy, int* err) {
  ArcGeom2D arc = arc_points(sx, sy, mx, my, ex, ey, r, cx, cy);
  // The line's second point is passed by address and written back like the arc's middle and end;
  // l1 is input only.
  Point2D l2{*l2x, *l2y}, nc{*ncx, *ncy}, nm{*nmx, *nmy};
  *err = zor2d::arc_line_arc_tangent({*l1x, *l1y}, &l2, &arc, *radius, *mode, &nc, &nm);
  put(l2, l2x, l2y), put(arc.m, mx, my), put(arc.e, ex, ey), put(nc, ncx, ncy), put(nm, nmx, nmy);
}

// The solver fills the caller's table directly. As a parameter it is just a pointer to rows of six
// doubles, so the compiler does not check that ten rows are there.
void ArcsTangentToTwoArcs2D(double* sx, double* mx, double* ex, double* sy, double* my, double* ey, double* r,
                            double* cx, double* cy, double* sx2, double* mx2, double* ex2, double* sy2, double* my2,
                            double* ey2, double* r2, double* cx2, double* cy2, double* radius,
                            double solutions[10][6], int* mask) {
  *mask = zor2d::arcs_tangent_to_two_arcs(arc_xfirst(sx, mx, ex, sy, my, ey, r, cx, cy),
                                          arc_xfirst(sx2, mx2, ex2, sy2, my2, ey2, r2, cx2, cy2), *radius,
                                          solutions);
}

// The outputs come y first, uy before ux; swapping them would mirror the direction without any
// error.
void UnitVector2D(double* px, double* py, double* qx, double* qy, double* uy, double* ux) {
  const Point2D u = zor2d::unit_vector({*px, *py}, {*qx, *qy});
  *uy = u.y, *ux = u.x;
}

}  // extern "C"
