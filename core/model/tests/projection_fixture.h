#pragma once
// Surfaces, shells and splines of known shape for the projection and
// closest-point tests.
#include <functional>
#include <vector>

#include "eval_fixture.h"

namespace zor::model::test {

// A Bezier patch grid (kind 5) of M x N bicubic patches over [0, W] x
// [0, H] through z at the patch corners, with its slopes there, so that
// the patches join smoothly: control point (i, j) at (W i / 3M, H j / 3N,
// z and its derivatives at the nearest corner). u runs over [0, M] along
// x, v over [0, N] along y. A z linear in x and in y gives it exactly.
Obj3D* make_bezier_sheet(int M, int N, double W, double H, const std::function<double(double, double)>& z);
// A flat sheet (z = height) of M x N patches over [0, W] x [0, H].
Obj3D* make_flat_sheet(int M, int N, double W, double H, double height = 0);
// Adds a trimming loop of (u, v) points to the surface's loop list, after
// the loops it has (the first one added is the outer loop).
Obj3D* add_loop(Obj3D* surface, const std::vector<Point3d>& uv);
// A square loop [a, b]^2 in (u, v): clockwise (an outer loop) or not (a
// hole).
std::vector<Point3d> uv_square(double a, double b, bool clockwise);
// A shell of the surfaces (taken off the pending list into the shell).
Obj3D* make_shell(const std::vector<Obj3D*>& surfaces);
// The record of a new spline entity (pending; freed with the model) with
// the control points, and of a straight one of k spans from a to b.
CurveRecord* spline_record(const std::vector<Point3d>& points);
CurveRecord* line_record(Point3d a, Point3d b, int k = 1);

}  // namespace zor::model::test
