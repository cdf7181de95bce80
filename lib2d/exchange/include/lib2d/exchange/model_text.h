#pragma once
// Text strokes in the core's model text: each stroke one curve entity
// (type 2, a chain of cubic Bezier points) in the plane of the detail, its
// extents and point count written over placeholders when the stroke ends.
// Joints appear once: a continuing segment overwrites the last point line.
#include <cstdio>

struct SplineData2D;
struct Detail;

namespace zor2d {

// The stream the entities go to (null: none); the plane matrix is taken
// from the detail's plane.
void ModelTextSetStream(std::FILE* f);
void ModelTextPlaneFromNormal();
// A point of the detail in model space through the writer's plane matrix.
void ModelTextMap(double x, double y, double z, double out[3]);

// 1 the current record form (":ENTITY" heads), 0 the older one
// (numbered heads, fixed colours); the older form's numbering restarts.
void ModelTextSetRecordForm(int current);
// An entity head of the type; older_colour is the colour of the older form.
void ModelTextHead(int type, int level, int colour, int older_colour);
// Placeholder extents and count, written over by ModelTextEndPath.
void ModelTextOpenExtents();
// An extents line, and the count line unless count < 0.
void ModelTextExtents(const double lo[3], const double hi[3], int count);
// One point line (mark 1 more follow, 0 the last), in the open extents.
void ModelTextPointLine(double x, double y, int mark);

// The whole detail's objects whose selection state is nonzero written as
// a model text file, or appended to one (append 1): 1 written; 0 when the
// file could not be opened or written (error 101 shown), the file then as
// it was.
int ModelTextWriteDetail(const char* path, Detail* detail, int append);
// 1, 2 or 3 when the detail plane's normal lies along z, y or x; else 4.
int ModelTextAxisCode();
// The detail plane's normal set along z (1), −y (2) or x (3), its origin kept.
void ModelTextSetAxis(int code);

void ModelTextBeginPath(int level, int colour);
void ModelTextEndPath();
void ModelTextDropLast();
void ModelTextLine(double x1, double y1, double x2, double y2);
void ModelTextArc(double x1, double y1, double xm, double ym, double x2, double y2);
void ModelTextSpline(const SplineData2D* spline);
void ModelTextBezier(const double xs[4], const double ys[4]);

}  // namespace zor2d
