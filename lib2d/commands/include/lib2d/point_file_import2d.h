#pragma once
// The import of point files: text files of points, one to a line, in groups
// that become drawing objects. A group ends at a keyword line ("MARKER",
// "LINE", "ARC", "SPLINE", "CONTOUR", "END_CONTOUR"), a blank line, a line
// of one number or the end of the file; one point makes a point element,
// two a line, three of which one came from a five-number line an arc
// through them, more a spline (with the spline flag) or a polyline
// contour. "CONTOUR" ... "END_CONTOUR" gathers the lines, arcs and splines
// between them into one contour; "SPLINE" turns the spline flag on.
//
// Coordinate modes: 0 (x, y), 1 (x, z), 2 (y, z), 3 points in space on one
// plane (a new block "1-1" on that plane takes them), 4 polar (angle in
// degrees, radius).
#include <cstdio>

#include "lib2d/export.h"

namespace zor2d {

// The keyword codes of ParsePointLine.
inline constexpr int kPointLineMarker = -10, kPointLineLine = -11, kPointLineArc = -12,
                     kPointLineSpline = -13, kPointLineEndContour = -9, kPointLineContour = -8,
                     kPointLineNoNumbers = -2;

// The plane of a mode-3 file: unit normal n, foot F, in-plane axes U, V.
struct PointFilePlane {
  double n[3], foot[3], u[3], v[3];
};

// Reads one line: a keyword code, 0 for an empty line or a line of one
// number, -2 for a line without numbers, else the count of numbers read (2
// to 5) with the point in (x, y) and the numbers in third ... fifth.
ZOR2D_API int ParsePointLine(int mode, const char* line, double* x, double* y, double* third,
                             double* fourth, double* fifth);
// 1 when the points of the file (three numbers a line) define a plane,
// which becomes the plane of mode 3; -1 when they do not, -2 when a line is
// not a point. The file is read from where it stands.
ZOR2D_API int FitPointFilePlane(std::FILE* file);
ZOR2D_API const PointFilePlane& point_file_plane();

// Imports the file into the current drawing with the mode and spline flag:
// 0 done, 305 a line of a mode-3 file is not a point, 402 its points
// define no plane, 110 the file cannot be opened (each shown as that
// error).
ZOR2D_API int ImportPointFile(const char* path, int mode, int spline);

// The command: the file, then the mode and spline flag (dialog "TABLE").
extern "C" ZOR2D_API int ReadCoordinateTextFile2D(int);

double VectorLengthSquared3D(const double v[3]);
double VectorLength3D(const double v[3]);
double VectorCosine3D(const double a[3], const double b[3]);

}  // namespace zor2d
