#pragma once
// The point writer of 3D engraving: the medial-axis points of the cells
// (a point with its distance from the contour, or an arc about a corner)
// become 3D points of machining contours, the depth following the cutter's
// profile (with points inserted along its corner radius), limited by the
// milling core's depth limit, and split where the cutter leaves the
// material. The contours are collected by the pass builder below.
#include <cstdio>

struct BCnt;
struct BCntElement;

namespace zor2d {

// ---- The engraving passes as machining contours of the contour builder ----
// A new empty contour at the end of the builder's list; 0 done, 1 out of
// memory.
int PassPointsNewContour();
// Appends an element (kind 0 point, 2 arc) to the last contour, unless it
// repeats the last point within 2^-23 (x, y and z together); the two side
// codes carry the cell's site and obstacle ids. 0 done (or skipped), 1 no
// memory.
int PassPointsAddElement3D(int kind, double x, double y, double z, double cx, double cy, double r, int arc_mark,
                            int site, int obstacle);
BCnt* BuilderBCnts();
BCntElement* BuilderLastElement();
void FreeBuilderBCnts();

// ---- The writer ----
struct PassToolGeometry {
  double top = 0, safe = 0, allowance = 0, depth = 0, exit = 0;
};
PassToolGeometry& pass_tool_geometry();
// The milling core's depth limit (0: none below -0.01).
double& MillCoreLowLimit();

int ResetPassWriterState();
int BeginPassLayer();
void SetPassToolGeometry(double top, double safe, double allowance, double depth, double exit);
// The profile from the engraving cutter, widened by twice the allowance.
void DerivePassToolGeometry();
void AddCellPoint(double x, double y, double r, int site, int obstacle);
void AddCellArc(double x_end, double y_end, double r, double cx, double cy, double x_mid, double y_mid, int site,
                int obstacle);
void SetPassLastPoint(int first, double x, double y);
int StartCellContourIfApart(double x, double y);

// A depth trace into "surf.txt" of the current folder.
std::FILE* OpenSurfaceTrace();
void TraceSurfacePoint(double x, double y, double r, double u, double v);
int CloseSurfaceTrace();

}  // namespace zor2d
