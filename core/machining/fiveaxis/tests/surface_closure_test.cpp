/*
 * Pins the closure code by surface: 1 for a plane, 3 for a cylinder closed round v, and 0 when the
 * caller passes no surface.
 */
#include <gtest/gtest.h>

#include "eval_fixture.h"
#include "fiveaxis/surface_closure.h"

namespace zor::fiveaxis {
namespace {

using zor::model::test::data_of;

class SurfaceClosureTest : public zor::model::test::ModelTest {};

TEST_F(SurfaceClosureTest, ClosedDirectionsOfKnownSurfaces) {
  EXPECT_EQ(surface_closure(data_of(zor::model::test::make_plane(10, 20))), 1);
  EXPECT_EQ(surface_closure(data_of(zor::model::test::make_cylinder(50, 100))), 3);  // closed round v
  EXPECT_EQ(surface_closure(nullptr), 0);
}

}  // namespace
}  // namespace zor::fiveaxis
