#pragma once
// DXF records of the drawing export: an ENTITIES section of 2D entities on
// layer "0" without colour or line type, reals with six decimals, group
// codes right-aligned in three columns. Each returns 1 when written, 0
// when the stream failed.
#include <cstdio>

namespace zor2d {

int DxfBeginEntities(std::FILE* f);
int DxfEnd(std::FILE* f);
int DxfPoint(std::FILE* f, double x, double y, double z);
int DxfLine(std::FILE* f, double x1, double y1, double z1, double x2, double y2, double z2);
int DxfCircle(std::FILE* f, double cx, double cy, double cz, double r);
// Angles in degrees, counter-clockwise from start to end.
int DxfArc(std::FILE* f, double cx, double cy, double cz, double r, double start, double end);
// Justification 0 writes no alignment group (72) and no alignment point.
int DxfText(std::FILE* f, double x, double y, double z, double height, const char* text, double rotation,
            double width_factor, double oblique, const char* style, int justification);
int DxfPolylineBegin(std::FILE* f);
// A bulge of magnitude 2^-23 or more is written with its flag.
int DxfVertex(std::FILE* f, double x, double y, double z, double bulge);
int DxfSeqEnd(std::FILE* f);
// A 3D polyline through n points (x, y, z each).
int Dxf3DPolyline(std::FILE* f, const double* points, int n);

// The arc from A through M to E about C as DXF angles: the start and end of
// the counter-clockwise ARC (start <= end), and the bulge of a polyline
// vertex at A walking towards E.
struct DxfArcAngles {
  double start, end, bulge;
};
DxfArcAngles DxfArcFromPoints(double ax, double ay, double mx, double my, double ex, double ey, double cx,
                              double cy);

}  // namespace zor2d
