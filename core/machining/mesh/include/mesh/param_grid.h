#pragma once
// What the parameter grid of a surface is laid out with: the 3D distance
// helpers of the probe walk and the spreading of grid lines over the knot
// intervals from the step lengths the walk recorded.
#include "mesh/surface_mesh.h"

namespace zor::mesh {

// Squared distance of P from segment AB; t the parameter of the nearest
// point (0 at A, 1 at B); interior 1 when it lies strictly between them.
void PointSegmentDistance2(int* interior, const MeshPoint& A, const MeshPoint& B, const MeshPoint& P, double* t,
                           double* distance2);
double MeshPointLength2(const MeshPoint& p);
MeshPoint MeshPointSub(const MeshPoint& a, const MeshPoint& b);
double VectorLength(double x, double y, double z);
double PointDistance(double x1, double y1, double z1, double x2, double y2, double z2);

// Lines from knots[0] to knots[K], each knot exactly a line, spaced by the
// step recorded at the nearest sample position below (interpolated between
// samples inside an interval). pos and step hold M + 1 samples. 0, or 1
// when the output cannot grow.
int DistributeLines(int K, const DoubleArray& knots, int M, const DoubleArray& pos, const DoubleArray& step,
                    int* lineCount, DoubleArray& lines);

// The first trimming loop of a surface (the outer boundary): its points
// (u, v first) and count; null when the surface is untrimmed.
const Point3d* FirstTrimLoop(const SurfaceData* s, int* count);

// Unit surface normal at (u, v), (0, 0, 0) when it has no direction.
MeshPoint UnitSurfaceNormal(const SurfaceData* s, double u, double v);
// The surface point at (u, v).
MeshPoint SurfacePoint(const SurfaceData* s, double u, double v);

}  // namespace zor::mesh
