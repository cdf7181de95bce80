// One bicubic Bezier patch: corners, derivatives against differences,
// vanishing high derivatives and its checks.
#include "kernel/bezpatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "report_capture.h"

using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

giBeziePatch make_patch() {
  Vector3 pts[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) pts[4 * i + j] = Vector3(i, j, std::sin(i + 2.0 * j));
  return giBeziePatch(pts);
}

TEST(giBeziePatch, CornersDerivativesAndHighOrders) {
  take_checks();
  giBeziePatch p = make_patch();
  EXPECT_EQ(p.value(0, 0).z(), p.point(0, 0).z());
  EXPECT_NEAR(p.value(1, 1).z(), p.point(3, 3).z(), 1e-14);
  Vector3 d[15];
  p.derivs(d, 4, 0.3, 0.6);
  const double h = 1e-6;
  EXPECT_NEAR(d[1].z(), (p.value(0.3 + h, 0.6).z() - p.value(0.3 - h, 0.6).z()) / (2 * h), 1e-7);
  EXPECT_NEAR(d[2].z(), (p.value(0.3, 0.6 + h).z() - p.value(0.3, 0.6 - h).z()) / (2 * h), 1e-7);
  EXPECT_EQ(d[10].length(), 0.0);  // fourth derivative in u
  EXPECT_EQ(d[14].length(), 0.0);  // fourth derivative in v
  EXPECT_NE(d[12].length(), 0.0);  // (2, 2) mixed
  // Su at (0, 0) is 3 (P10 - P00).
  p.derivs(d, 1, 0, 0);
  EXPECT_NEAR(d[1].x(), 3.0, 1e-14);
  EXPECT_TRUE(take_checks().empty());
  p.point(4, 0);
  EXPECT_EQ(take_checks(), Texts{"bad i"});
  giBeziePatch empty;
  EXPECT_EQ(empty.is_valid(), 0);
  std::unique_ptr<giSurface> copy(p.clone());
  EXPECT_NEAR(copy->value(0.5, 0.5).z(), p.value(0.5, 0.5).z(), 1e-15);
}

}  // namespace
