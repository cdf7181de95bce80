// The nearest point of entities: exact on splines and segments, the
// projection engine's foot on surfaces and shells.
#include "modelling/nearest_point.h"

#include <gtest/gtest.h>

#include "../../model/tests/projection_fixture.h"

namespace {

using namespace zor::model::test;

class NearestPoint : public ModelTest {};

TEST_F(NearestPoint, ByEntityType) {
  const Point3d p{1.5, 1, 0.5};
  double out[3], t = -1, t2 = -1;
  const struct {
    Obj3D* entity;
    Point3d foot;
    double t, t2;
  } cases[] = {
      {Obj3D_CreatePoint(4, 5, 6), {4, 5, 6}, 0, 0},
      {make_polyline({{0, 0, 0}, {1, 0, 0}, {1, 3, 0}}), {1, 1, 0}, 1 + 1.0 / 3, 0},
      {make_spline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}), {1.5, 0, 0}, 0.5, 0},
      {make_flat_sheet(1, 1, 10, 10), {1.5, 1, 0}, 0.15, 0.1},
      {make_shell({make_flat_sheet(1, 1, 10, 10, -2), make_flat_sheet(1, 1, 10, 10, 1)}), {1.5, 1, 1}, 0.15, 0.1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entity->type);
    ASSERT_EQ(NearestPointOnEntity(&p.x, c.entity, out, &t, &t2), 1);
    EXPECT_NEAR(dist(out, c.foot), 0, 1e-4);
    EXPECT_NEAR(t, c.t, 1e-5);
    EXPECT_NEAR(t2, c.t2, 1e-5);
  }
  // Beside a shell no surface has a foot; a plane entity has none either.
  Obj3D* shell = make_shell({make_flat_sheet(1, 1, 1, 1)});
  const Point3d far{30, 0.5, 0.5};
  EXPECT_EQ(NearestPointOnEntity(&far.x, shell, out, &t, &t2), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(NearestPointOnEntity(&p.x, nullptr, out, &t, &t2), 0);
  // A point chain has no foot of its own: success with every output zero.
  Obj3D* chain = Obj3D_CreateChain();
  t = t2 = -1;
  out[0] = out[1] = out[2] = -1;
  EXPECT_EQ(NearestPointOnEntity(&p.x, chain, out, &t, &t2), 1);
  EXPECT_EQ(dist(out, Point3d{0, 0, 0}), 0);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(t2, 0);
}

}  // namespace
