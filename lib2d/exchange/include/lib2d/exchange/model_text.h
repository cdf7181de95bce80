#pragma once
// Text strokes in the core's model text: each stroke one curve entity
// (type 2, a chain of cubic Bezier points) in the plane of the detail, its
// extents and point count written over placeholders when the stroke ends.
// Joints appear once: a continuing segment overwrites the last point line.
#include <cstdio>

struct SplineData2D;

namespace zor2d {

// The stream the entities go to (null: none); the plane matrix is taken
// from the detail's plane.
void ModelTextSetStream(std::FILE* f);
void ModelTextPlaneFromNormal();
// A point of the detail in model space through the writer's plane matrix.
void ModelTextMap(double x, double y, double z, double out[3]);

void ModelTextBeginPath(int level, int colour);
void ModelTextEndPath();
void ModelTextDropLast();
void ModelTextLine(double x1, double y1, double x2, double y2);
void ModelTextArc(double x1, double y1, double xm, double ym, double x2, double y2);
void ModelTextSpline(const SplineData2D* spline);
void ModelTextBezier(const double xs[4], const double ys[4]);

}  // namespace zor2d
