#include <gtest/gtest.h>

#include "display_fixture.h"
#include "model/picking.h"

namespace zor::model::test {
namespace {

class PickingTest : public PickWindowTest {
 protected:
  Obj3D* line(double y) {
    Obj3D* e = make_polyline({{10, y, 0}, {190, y, 0}});
    Obj3D_SetType(e, kTypeLine);
    return e;
  }
};

TEST_F(PickingTest, PointBeatsCurvesAndATieGoesToTheLowerId) {
  Obj3D* low = line(101);
  Obj3D* high = line(99);
  Obj3D* point = Obj3D_CreatePoint(103, 100, 0);
  ASSERT_LT(low->id, high->id);
  draw({high, low, point});

  // Both lines lie one pixel from the cursor, the point three.
  int curve = -1, face = -1;
  double t = -1;
  EXPECT_EQ(FindNearestEntity(100, 100, kTypeLine, 0xFFFF, &curve, &face, &t), low);
  EXPECT_NEAR(t, 0.5, 0.01);
  EXPECT_EQ(FindNearestEntity(100, 100, 223, 0xFFFF, nullptr, nullptr, nullptr), low);

  PickResult r;
  ASSERT_EQ(PickEntityAt(100, 100, 223, 0xFFFF, &r), 1);
  EXPECT_EQ(r.entity, point);
  ASSERT_EQ(PickEntityAt(100, 100, kTypeLine, 0xFFFF, &r), 1);
  EXPECT_EQ(r.entity, low);
  EXPECT_NEAR(r.u, 0.5, 0.01);
}

TEST_F(PickingTest, MasksAndThePickableBitFilterCandidates) {
  Obj3D* a = line(100);
  Obj3D* b = line(102);
  a->colour = 3;
  b->colour = 4;
  draw({a, b});
  EXPECT_EQ(FindNearestEntity(100, 100, kTypeLine, 1 << 4, nullptr, nullptr, nullptr), b);
  a->state &= ~kStatePickable;
  EXPECT_EQ(FindNearestEntity(100, 100, kTypeLine, 0xFFFF, nullptr, nullptr, nullptr), b);
  EXPECT_EQ(FindNearestEntity(100, 100, kTypeSpline, 0xFFFF, nullptr, nullptr, nullptr), nullptr);
  // Only entities with a 2D twin when the mask asks for them.
  EXPECT_EQ(FindNearestEntity(100, 100, kTypeLine | 0x40000, 0xFFFF, nullptr, nullptr, nullptr), nullptr);
  PickResult r;
  EXPECT_EQ(PickEntityAt(20, 20, 223, 0xFFFF, &r), 0);
  EXPECT_EQ(r.entity, nullptr);
}

TEST_F(PickingTest, SplineParameterIsRefinedOnItsSpanAndSurfaceGivesUV) {
  // Two straight spans along y = 100 from x = 20 to x = 180.
  Obj3D* spline = make_spline({{20, 100, 0}, {40, 100, 0}, {60, 100, 0}, {100, 100, 0},
                               {130, 100, 0}, {150, 100, 0}, {180, 100, 0}});
  draw({spline});
  double t = -1;
  ASSERT_EQ(FindNearestEntity(140, 100, kTypeSpline, 0xFFFF, nullptr, nullptr, &t), spline);
  // x = 140 is the middle (s = 1/2) of the second span 100, 130, 150, 180.
  EXPECT_NEAR(t, 0.75, 0.01);

  Obj3D* surface = make_grid_surface(3, 3, 5, 100, 0);
  draw({surface});
  PickResult r;
  // The middle line of the first family (along x at y = 50) at x = 25.
  ASSERT_EQ(PickEntityAt(25, 150, kTypeSurface, 0xFFFF, &r), 1);
  EXPECT_EQ(r.entity, surface);
  const SurfaceData* s = SurfaceOf(surface);
  EXPECT_NEAR(r.u, 0.25 * s->u_range, 0.02 * s->u_range);
  EXPECT_NEAR(r.v, 0.5 * s->v_range, 1e-12);
}

}  // namespace
}  // namespace zor::model::test
