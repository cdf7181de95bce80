#pragma once
// Bezier segments for tests.
#include "kernel/gibezseg.h"

namespace kernel_test {

inline giBezSeg make_bez(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
  Vector3 h[4] = {a, b, c, d};
  return giBezSeg(h);
}

}  // namespace kernel_test
