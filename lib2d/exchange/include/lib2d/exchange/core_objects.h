#pragma once
// Text strokes as the core's entities: each stroke is collected as one
// chain of cubic Bezier control points (P0, C, C, P1, C, C, P2 ...) in the
// plane of the detail and handed to the core as one curve twin of the
// object being converted.
struct Obj3D;
struct SplineData2D;
struct Text2D;
struct Dimension2D;
struct Element2D;
struct Contour2D;
struct Detail;

namespace zor2d {

// The three core entries that make a twin entity; tests put recorders in
// their place.
struct CoreTwinSink {
  Obj3D* (*point)(double x, double y, double z, void* object, Obj3D* plane);
  Obj3D* (*line)(const double p1[3], const double p2[3], void* object, Obj3D* plane);
  Obj3D* (*spline)(const double* points, int n, void* object, Obj3D* plane);
};
// Null puts the core's own entries back.
void set_core_twin_sink(const CoreTwinSink* sink);

// The plane frame (and, with a detail, its nine plane numbers) from the
// core's plane entity; a plane the core does not know lies flat.
void take_core_plane_frame(Obj3D* plane, Detail* d);

// The conversion runs between these two, on one plane entity, through the
// plane frame current at the begin; `object` is the 2D object whose twins
// the curves become.
void begin_core_conversion(Obj3D* plane);
void end_core_conversion();
void SetCoreConversionObject(void* object);
bool CoreConversionActive();

// Appends the spline's Bezier points (start, then two controls and the end
// of every span within its parameter range) to the pending chain at the
// given height above the plane; backward appends them in reverse order.
void append_spline_points(const SplineData2D* spline, double height, bool backward);

// Twins of the drawing: a marker a point, a free line a line, a free arc,
// a circle (two half circles from (cx + r, cy)) and a free spline one
// spline each; contour members are left to their contour, which becomes
// one spline in its running direction at its height. Deleted objects have
// none. The detail's texts and dimension texts become their strokes.
void convert_element_to_core(Element2D* element, Obj3D* plane);
void convert_contour_to_core(Contour2D* contour, Obj3D* plane);
void convert_detail_to_core(Detail* detail, Obj3D* plane);

// The receivers of the core-objects target of the primitive output.
void CoreConvBeginPath();
void CoreConvEndPath();  // hands the collected chain to the core
void CoreConvDropLast();
void CoreConvLine(double x1, double y1, double x2, double y2);
void CoreConvArc(double x1, double y1, double xm, double ym, double x2, double y2);
void CoreConvSpline(const SplineData2D* spline);
void CoreConvBezier(const double xs[4], const double ys[4]);
// Points collected for the open chain (tests).
int CoreConvCount();

// The strokes of a text (of a dimension's text with its deviations) as
// curve twins of the text (of the dimension) on the plane.
void ConvertTextToCore(Text2D* text, Obj3D* plane);
void ConvertDimensionTextToCore(Dimension2D* d, Obj3D* plane);
// Within a conversion: a line twin between two plane points, and the arc
// through three as one spline twin, of the object being converted.
void core_line(double x1, double y1, double x2, double y2);
void core_arc(double x1, double y1, double xm, double ym, double x2, double y2);
// A dimension's text and its lines as twins: extension lines ending 0.3
// arrow lengths beyond the dimension line's ends, the dimension line or
// arc with its arrowheads (outside, with a line to the middle of their
// base, when the line is shorter than two arrow lengths) and the leader to
// a text placed outside the line. The arrow length is the text's height.
void convert_dimension_to_core(Dimension2D* d, Obj3D* plane);

}  // namespace zor2d

// The core's n 3D points on the plane as 2D objects of the detail with
// their twins: type 1 a marker per point, 2 a line from the first to the
// last point, 3 a contour of lines through them, 4 a Bezier spline of a
// control polygon of 3k + 1 points (a contour of one member when it can
// be); the height of a contour is that of the last point. Degenerate input
// makes nothing. Always 1.
extern "C" int Create_2D_Object(void* detail, Obj3D* plane, int n, const double* points, int type);
