#pragma once
// Coordinate-wise comparison of a vector with expected values.
#include <gtest/gtest.h>

#include "kernel/vector3.h"

namespace kernel_test {

inline void expect_point(const Vector3& v, double x, double y, double z, double eps = 1e-12) {
  EXPECT_NEAR(v.x(), x, eps);
  EXPECT_NEAR(v.y(), y, eps);
  EXPECT_NEAR(v.z(), z, eps);
}

}  // namespace kernel_test
