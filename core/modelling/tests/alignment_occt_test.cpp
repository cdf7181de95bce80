// The spatial alignment by three point pairs against OpenCASCADE's
// displacement between the two point frames.
#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>
#include <gtest/gtest.h>

#include "model/transform_list.h"
#include "model/vec3.h"
#include "modelling/transform_panels.h"

namespace {

// The origin is p[0], X points to p[1], and p[2] only fixes the plane, so the two triangles may
// differ in size. The three points must not be collinear, since gp_Dir rejects a zero vector.
gp_Ax3 frame(const Point3d p[3]) {
  const Point3d x = vec3_sub(p[1], p[0]), n = vec3_cross(x, vec3_sub(p[2], p[0]));
  return gp_Ax3(gp_Pnt(p[0].x, p[0].y, p[0].z), gp_Dir(n.x, n.y, n.z), gp_Dir(x.x, x.y, x.z));
}

TEST(SpatialAlignment, EqualsTheDisplacementOfTheTwoFrames) {
  const struct {
    Point3d a[3], b[3];
  } cases[] = {
      {{{1, 2, 3}, {4, 2, 3}, {1, 5, 4}}, {{10, -3, 7}, {10, 0, 11}, {6, -2, 7}}},
      // The second pair runs against the first: the 180 degree turn.
      {{{0, 0, 0}, {5, 0, 0}, {0, 3, 1}}, {{2, 2, 2}, {-3, 2, 2}, {2, 5, 0}}},
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
  };
  for (const auto& c : cases) {
    Point3d r1, r2;
    double a1 = 0, a2 = 0;
    ASSERT_EQ(ThreePairTurns(c.a, c.b, &r1, &a1, &r2, &a2), 1);
    // The list is shared between cases, and steps left from the last one would be applied too.
    XfList_Clear();
    XfList_AddRotation(c.a[0].x, c.a[0].y, c.a[0].z, r1.x, r1.y, r1.z, a1);
    XfList_AddRotation(c.a[0].x, c.a[0].y, c.a[0].z, r2.x, r2.y, r2.z, a2);
    // Both rotations turn about a[0] and leave it in place, so this shift alone brings it to b[0].
    XfList_AddTranslation(c.b[0].x - c.a[0].x, c.b[0].y - c.a[0].y, c.b[0].z - c.a[0].z);
    gp_Trsf t;
    t.SetDisplacement(frame(c.a), frame(c.b));
    // In each case these four points are not coplanar, so agreement on them fixes the whole affine
    // map.
    for (const Point3d& q : {Point3d{0, 0, 0}, Point3d{7, -4, 2}, Point3d{-3, 8, 5}, c.a[2]}) {
      double p[3] = {q.x, q.y, q.z};
      XfList_ApplyToPoint(p);
      const gp_Pnt o = gp_Pnt(q.x, q.y, q.z).Transformed(t);
      EXPECT_NEAR(p[0], o.X(), 1e-9);
      EXPECT_NEAR(p[1], o.Y(), 1e-9);
      EXPECT_NEAR(p[2], o.Z(), 1e-9);
    }
  }
  XfList_Clear();
}

}  // namespace
