#pragma once
// Detail coordinates into model space through the detail's plane: a 4 x 4
// row-major matrix whose rows are the plane's X axis U, its Y axis V, its
// normal N and its origin O (with 1). A point (x, y[, z]) of the detail is
// O + x U + y V (+ z N).
struct Point3d;

namespace zor2d {

// The matrix from the plane frame the 2D model holds: U, V = N x U, N, O.
void PlaneMatrixFromAxes();
void PlanePointTo3DXYZ(double x, double y, double* X, double* Y, double* Z);
void PlanePointTo3D(double x, double y, Point3d* p);
void PlaneXYZTo3DXYZ(double x, double y, double z, double* X, double* Y, double* Z);
void PlaneXYZTo3D(double x, double y, double z, Point3d* p);

}  // namespace zor2d
