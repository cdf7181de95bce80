// The transformation list: each step kind on points, order and the
// suppression mask, the full list, uniform and non-uniform scalings, and
// entities of every kind moved as their evaluated points are.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "model/entity_data.h"
#include "model/model_services.h"
#include "model/transform_list.h"
#include "projection_fixture.h"

namespace zor::model::test {
namespace {

// Checks the transformation list, which collects translations, scalings, rotations and mirrors and
// then applies them in order to points, vectors or whole entities. The list is global, so the
// fixture clears it before and after each test, and a test that loops over cases clears it again
// before building the next. Entities are changed in place; the surface tests therefore record the
// expected points first and compare after the list has been applied.
class TransformList : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    XfList_Clear();
  }
  void TearDown() override {
    XfList_Clear();
    ModelTest::TearDown();
  }
};

struct PointCase {
  const char* name;
  std::function<void()> build;
  Point3d in, out;
};

TEST_F(TransformList, PointsByStep) {
  const PointCase cases[] = {
      {"translation", [] { XfList_AddTranslation(1, 2, 3); }, {1, 1, 1}, {2, 3, 4}},
      {"uniform scaling about a centre", [] { XfList_AddUniformScale(1, 0, 0, 2); }, {2, 1, 1}, {3, 2, 2}},
      {"scaling per axis", [] { XfList_AddScale(0, 0, 0, 2, 3, -1); }, {1, 1, 1}, {2, 3, -1}},
      {"quarter turn about z through a centre", [] { XfList_AddRotation(1, 0, 0, 0, 0, 1, 90); }, {2, 0, 0}, {1, 1, 0}},
      {"axis made unit", [] { XfList_AddRotation(0, 0, 0, 0, 0, 5, 90); }, {1, 0, 0}, {0, 1, 0}},
      {"quarter turn about x", [] { XfList_AddRotation(0, 0, 0, 1, 0, 0, 90); }, {0, 1, 0}, {0, 0, 1}},
      {"mirror in x = 1", [] { XfList_AddMirror(1, 0, 0, -1); }, {3, 2, 1}, {-1, 2, 1}},
      {"steps in list order",
       [] {
         // The order shows in the result: (1, 0, 0) moves to (2, 0, 0) and turns to (0, 2, 0).
         // Turning first would give (1, 1, 0).
         XfList_AddTranslation(1, 0, 0);
         XfList_AddRotation(0, 0, 0, 0, 0, 1, 90);
       },
       {1, 0, 0},
       {0, 2, 0}},
      {"mask 4 leaves the rotation out",
       [] {
         XfList_AddTranslation(1, 0, 0);
         XfList_AddRotation(0, 0, 0, 0, 0, 1, 90);
         XfList_SetMask(kXfSkipRotate);
       },
       {1, 0, 0},
       {2, 0, 0}},
  };
  for (const PointCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Added steps accumulate, so without this a case would also run the steps of the cases before
    // it.
    XfList_Clear();
    c.build();
    double p[3] = {c.in.x, c.in.y, c.in.z};
    XfList_ApplyToPoint(p);
    EXPECT_NEAR(p[0], c.out.x, 1e-12);
    EXPECT_NEAR(p[1], c.out.y, 1e-12);
    EXPECT_NEAR(p[2], c.out.z, 1e-12);
  }
}

TEST_F(TransformList, ThirtyThirdStepIsRefused) {
  for (int i = 0; i < 32; ++i) XfList_AddTranslation(1, 0, 0);
  // The count is taken after the list is full, so the difference of one belongs to the refused
  // step alone.
  const int errors = error_count();
  XfList_AddTranslation(100, 0, 0);
  EXPECT_EQ(error_count(), errors + 1);
  EXPECT_EQ(last_error(), 201);
  EXPECT_EQ(XfList_Count(), 32);
  double p[3] = {0, 0, 0};
  XfList_ApplyToPoint(p);
  // The refused step leaves no trace: 32 moves by 1 give 32, not 132.
  EXPECT_EQ(p[0], 32);
}

TEST_F(TransformList, NonUniformScale) {
  struct Case {
    double kx, ky, kz;
    // The factors are compared with a tolerance: a difference of 1e-7 still counts as uniform, one
    // of 1e-3 does not. Equal negative factors are uniform as well.
    int non_uniform;
  } cases[] = {{2, 2, 2, 0}, {2, 2, 2.0000001, 0}, {2, 2, 2.001, 1}, {2, 2.001, 2, 1}, {-1, -1, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kz);
    XfList_Clear();
    // The scaling is placed second so that the search has to look past the first step.
    XfList_AddTranslation(1, 1, 1);
    XfList_AddScale(0, 0, 0, c.kx, c.ky, c.kz);
    EXPECT_EQ(XfList_HasNonUniformScale(), c.non_uniform);
  }
}

TEST_F(TransformList, VectorFollowsItsPoint) {
  XfList_AddUniformScale(0, 0, 0, 2);
  XfList_AddTranslation(5, 0, 0);
  double p[3] = {1, 0, 0}, v[3] = {0, 3, 0};
  // The point takes both steps, 1 * 2 + 5 = 7, while the vector takes the scaling but not the
  // translation, 3 * 2 = 6.
  XfList_ApplyToPointAndVector(p, v);
  EXPECT_DOUBLE_EQ(p[0], 7);
  EXPECT_DOUBLE_EQ(v[1], 6);
  EXPECT_DOUBLE_EQ(v[0], 0);
}

Point3d transformed(Point3d p) {
  // The address of x is passed as an array of three doubles, which relies on x, y and z lying next
  // to each other in Point3d. The parameter is a copy, so the caller's point is unchanged.
  XfList_ApplyToPoint(&p.x);
  return p;
}

Point3d at(Obj3D* e, double u, double v) {
  Point3d p;
  GeomQuery(SurfaceOf(e), u, v, &p.x, nullptr, nullptr, nullptr, nullptr, nullptr);
  return p;
}

// A surface transformed evaluates where its points went, for every kind
// of step (a mirror turns a revolved surface the other way round).
TEST_F(TransformList, SurfacesMoveWithTheirPoints) {
  // The surfaces are kept as functions rather than entities because applying a list changes the
  // entity; each pairing with a list starts from a fresh one.
  const std::function<Obj3D*()> surfaces[] = {
      [] { return make_plane(4, 3); },
      [] { return make_cylinder(2, 5); },
      [] {
        Obj3D* e = make_cylinder(2, 5);
        // An angle of 2 radians makes a partial revolution, so turning it the wrong way round
        // would put its points elsewhere.
        SurfaceOf(e)->h.revolution.angle = 2.0;
        return e;
      },
      [] { return make_bezier_sheet(2, 3, 4, 6, [](double x, double y) { return std::sin(x) * y / 4; }); },
  };
  const std::function<void()> lists[] = {
      [] { XfList_AddTranslation(1, -2, 3); },
      [] { XfList_AddRotation(1, 2, 0, 1, 1, 1, 37); },
      [] { XfList_AddUniformScale(1, 1, 1, -2); },
      [] { XfList_AddMirror(0.6, 0, 0.8, -1); },
      [] {
        XfList_AddRotation(0, 0, 0, 0, 1, 0, 30);
        XfList_AddMirror(0, 1, 0, 2);
        XfList_AddTranslation(0, 0, 1);
      },
  };
  for (size_t si = 0; si < std::size(surfaces); ++si)
    for (size_t li = 0; li < std::size(lists); ++li) {
      SCOPED_TRACE(testing::Message() << "surface " << si << ", list " << li);
      Obj3D* e = surfaces[si]();
      XfList_Clear();
      lists[li]();
      const SurfaceData* s = SurfaceOf(e);
      std::vector<Point3d> expected;
      for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) expected.push_back(transformed(at(e, s->u_range * i / 6, s->v_range * j / 6)));
      XfList_ApplyToEntity(e);
      double worst = 0;
      for (int i = 0, k = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j, ++k) worst = std::max(worst, dist(at(e, s->u_range * i / 6, s->v_range * j / 6), expected[k]));
      EXPECT_LT(worst, 1e-9);
    }
}

TEST_F(TransformList, OffsetAndRevolvedAngle) {
  struct Case {
    const char* name;
    std::function<void()> build;
    // The offset is multiplied by the scale with its sign, 5 * -2 = -10, and changes sign under a
    // mirror. The angle changes sign only in the mirror case.
    double offset, angle;
  } cases[] = {
      {"scaled by -2", [] { XfList_AddUniformScale(0, 0, 0, -2); }, -10, 2 * M_PI},
      {"mirrored", [] { XfList_AddMirror(0, 0, 1, 0); }, -5, -2 * M_PI},
      {"moved", [] { XfList_AddTranslation(3, 3, 3); }, 5, 2 * M_PI},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj3D* e = make_cylinder(2, 5);
    SurfaceOf(e)->offset = 5;
    XfList_Clear();
    c.build();
    XfList_ApplyToEntity(e);
    EXPECT_DOUBLE_EQ(SurfaceOf(e)->offset, c.offset);
    EXPECT_DOUBLE_EQ(SurfaceOf(e)->h.revolution.angle, c.angle);
  }
}

TEST_F(TransformList, ShellFacesTakeEachStepOnce) {
  Obj3D* a = make_flat_sheet(1, 1, 2, 2, 0);
  Obj3D* b = make_flat_sheet(1, 1, 2, 2, 1);
  Obj3D* shell = make_shell({a, b});
  XfList_AddTranslation(1, 0, 0);
  XfList_AddTranslation(0, 2, 0);
  XfList_ApplyToEntity(shell);
  // The corner (0, 0) must end at (1, 2). A face that took the list twice, once through the shell
  // and once for itself, would end at (2, 4).
  for (Obj3D* face : {a, b}) {
    const Point3d p = SurfaceOf(face)->h.bezier.points[0];
    EXPECT_DOUBLE_EQ(p.x, 1);
    EXPECT_DOUBLE_EQ(p.y, 2);
  }
}

TEST_F(TransformList, CurvesPointsAndDisplay) {
  Obj3D* point = Obj3D_CreatePoint(1, 2, 3);
  Obj3D* spline = make_spline(straight_points({0, 0, 0}, {3, 0, 0}, 2));
  Obj3D* chain = Obj3D_CreateChain();
  Obj3D_ChainAddPoint(chain, 1, 1, 1);
  Obj3D_ChainAddPoint(chain, 2, 2, 2);
  Obj3D* sheet = make_flat_sheet(2, 2, 4, 4, 0);
  ASSERT_EQ(build_surface_display(sheet), 1);
  const int shown = SurfaceDisplayCount(sheet);
  ASSERT_GT(shown, 0);
  // Copied by value, because the display points are moved in place below.
  const Point3d last_shown = SurfaceOf(sheet)->display[shown - 1];
  XfList_AddTranslation(0, 0, 10);
  for (Obj3D* e : {point, spline, chain, sheet}) XfList_ApplyToEntity(e);
  EXPECT_EQ(PointOf(point)->point.z, 13);
  // Two straight spans have seven points, so index 6 is the end of the spline.
  EXPECT_EQ(CurveOf(spline)->points[6].z, 10);
  EXPECT_EQ(ChainOf(chain)->tail->point.z, 12);
  EXPECT_EQ(SurfaceOf(sheet)->display[shown - 1].z, last_shown.z + 10);
  // The stored extents must move along with the geometry; the sheet lay at z = 0.
  EXPECT_EQ(sheet->ext_min[2], 10);
}

TEST_F(TransformList, PlaneFrameStays) {
  Obj3D* plane = Obj3D_CreatePlane();
  const double o[3] = {1, 2, 3}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  Obj3D_SetPlaneFrame(plane, o, x, y);
  XfList_AddRotation(0, 0, 0, 0, 0, 1, 45);
  XfList_AddTranslation(5, 5, 5);
  // If the frame did follow, its origin would leave (1, 2, 3) and its x axis would turn by 45
  // degrees.
  XfList_ApplyToEntity(plane);
  double o2[3], x2[3], y2[3];
  Obj3D_GetPlaneFrame(plane, o2, x2, y2);
  EXPECT_EQ(o2[0], 1);
  EXPECT_EQ(x2[0], 1);
  EXPECT_EQ(y2[1], 1);
}

TEST_F(TransformList, OneShotsKeepTheCommandsList) {
  XfList_AddTranslation(7, 0, 0);
  Obj3D* point = Obj3D_CreatePoint(1, 0, 0);
  EXPECT_EQ(MoveEntity(point, 0, 1, 0), 1);
  EXPECT_EQ(RotateEntity(point, 0, 0, 0, 0, 0, 1, 90), 1);
  EXPECT_EQ(ScaleEntity(point, 0, 0, 0, 3), 1);
  // The point goes from (1, 0, 0) to (1, 1, 0), turns to (-1, 1, 0) and is scaled to (-3, 3, 0).
  // The pending move by 7 takes no part in it.
  EXPECT_NEAR(PointOf(point)->point.x, -3, 1e-12);
  EXPECT_NEAR(PointOf(point)->point.y, 3, 1e-12);
  EXPECT_EQ(XfList_Count(), 1);
  double p[3] = {0, 0, 0};
  XfList_ApplyToPoint(p);
  // The list must keep its content as well as its count, so the one step is applied to show that
  // it is still the move by 7.
  EXPECT_EQ(p[0], 7);
}

}  // namespace
}  // namespace zor::model::test
