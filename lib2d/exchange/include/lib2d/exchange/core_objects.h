#pragma once
// Text strokes as the core's entities: each stroke is collected as one
// chain of cubic Bezier control points (P0, C, C, P1, C, C, P2 ...) in the
// plane of the detail and handed to the core as one curve twin of the
// object being converted.
struct Obj3D;
struct SplineData2D;
struct Text2D;
struct Dimension2D;

namespace zor2d {

// The conversion runs between these two, on one plane entity; `object` is
// the 2D object whose twins the curves become.
void BeginCoreConversion(Obj3D* plane);
void EndCoreConversion();
void SetCoreConversionObject(void* object);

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

}  // namespace zor2d
