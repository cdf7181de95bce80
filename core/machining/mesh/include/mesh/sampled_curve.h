#pragma once
// One trimming loop of a surface as sampled for meshing, and the
// parameter-plane tests on a closed loop.
#include "mesh/mesh_arrays.h"

namespace zor::mesh {

struct LoopBox {
  double UMin, VMin, UMax, VMax;
};

struct SampledCurve {
  SampledCurve() = default;
  SampledCurve(const SampledCurve&) = delete;
  // Sizes the seven arrays to the source's point count (keeping) when the
  // counts differ, then copies every point. Out of memory leaves this loop
  // empty.
  SampledCurve& operator=(const SampledCurve& other);

  // Sets Orientation (1 clockwise, 0 counter-clockwise, -1 undetermined;
  // u to the right, v upward) and returns the loop's parameter box.
  LoopBox LoopOrientation();
  // 1 inside, 0 outside, -1 on the boundary within tol.
  int PointInClosedLoop(double u, double v, double tol) const;
  // The same answers by a winding-number rule.
  int PointInLoopWinding(double u, double v, double tol) const;

  int LoopIndex = 0;
  int PointCount = 0;     // closed: the last point repeats the first
  Point2Array Params;     // parameter points
  PointArray Points;      // 3D points
  IntArray Attributes[5];
  int Orientation = -1;
};
// Assignment with its status: 0, or 1 when out of memory (target empty).
int SampledCurveAssign(SampledCurve& to, const SampledCurve& from);

// Vectors of loops, each loop deleted with its arrays.
inline void FreeCurveVector(SampledCurve*** vec, int* count) { detail::FreePtrVector(vec, count); }
inline int ResetCurveVector(SampledCurve*** vec, int* count, int n) { return detail::ResetPtrVector(vec, count, n); }
inline int GrowCurveVector(SampledCurve*** vec, int* count, int n) { return detail::GrowPtrVector(vec, count, n); }

// The same tests on an open point list whose closing edge is implied.
int PointInPolygon(double u, double v, int count, const Point2Array& points, double tol);
int PointInPolygonWinding(double u, double v, int count, const Point2Array& points, double tol);

}  // namespace zor::mesh
