/*
 * Copies a sampled curve's parameters, points and attributes array by array. The target is resized
 * only when the point counts differ, and a failed allocation leaves it empty rather than half
 * copied. The assignment operator drops the return code, so its callers see only that empty curve.
 */
#include "mesh/sampled_curve.h"

namespace zor::mesh {

namespace {

void EmptyCurve(SampledCurve& c) {
  c.Params.Release();
  c.Points.Release();
  for (IntArray& a : c.Attributes) a.Release();
  c.PointCount = 0;
}

template <class T>
void CopyPoints(MeshArray<T>& to, const MeshArray<T>& from, int n) {
  // Bounded by both counts as well, so an array holding fewer than n entries is not overrun.
  const int k = std::min(n, std::min(to.count, from.count));
  for (int i = 0; i < k; ++i) to.data[i] = from.data[i];
}

}  // namespace

int SampledCurveAssign(SampledCurve& to, const SampledCurve& from) {
  if (&to == &from) return 0;
  const int n = from.PointCount;
  if (to.PointCount != n) {
    int failed = Point2ArrayGrow(to.Params, n) | PointArrayGrow(to.Points, n);
    for (IntArray& a : to.Attributes) failed |= IntArrayGrow(a, n);
    if (failed) {
      EmptyCurve(to);
      return 1;
    }
  }
  to.PointCount = n;
  CopyPoints(to.Params, from.Params, n);
  CopyPoints(to.Points, from.Points, n);
  for (int k = 0; k < 5; ++k) CopyPoints(to.Attributes[k], from.Attributes[k], n);
  return 0;
}

SampledCurve& SampledCurve::operator=(const SampledCurve& other) {
  SampledCurveAssign(*this, other);
  return *this;
}

}  // namespace zor::mesh
