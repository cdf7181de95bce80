// The contact solver against OpenCASCADE's rolling-ball fillet: on the same
// edge, the contact points the solver finds lie on the fillet face that
// BRepFilletAPI_MakeFillet builds, and the ball's centre is r from both.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "../../model/tests/model_fixture.h"
#include "fillet_occt.h"
#include "intersection_surfaces.h"
#include "model/surface_eval.h"
#include "model/vec3.h"
#include "modelling/fillet_state.h"
#include "trimmed_test_surfaces.h"

namespace {

using namespace zor::modelling;
using zor::model::len;
using zor::model::operator-;
using zor::model::P3;

// This radius goes into both the reference fillet and the solver's state, and the expected numbers
// below are worked out for it: 2 / tan 30 = 3.46 in the prism, 10 - 2 = 8 in the cylinder.
constexpr double kR = 2;

// The fillet face's surface of radius kR on the edge `pick` accepts.
Handle(Geom_Surface) occt_fillet(const TopoDS_Shape& solid, const std::function<bool(gp_Pnt, gp_Pnt)>& pick) {
  const TopoDS_Face face = fillet_test::occt_fillet_face(solid, kR, pick);
  if (face.IsNull()) return nullptr;
  // This is the surface under the face, without the face's borders: a distance of 0 shows that a
  // point lies on the rolled surface, not that it lies within the trimmed face.
  return BRep_Tool::Surface(face);
}

double distance_to(const Handle(Geom_Surface) & s, Point3d p) {
  GeomAPI_ProjectPointOnSurf proj(gp_Pnt(p.x, p.y, p.z), s);
  // LowerDistance throws when there is no projection, so that case returns a value no tolerance
  // accepts.
  return proj.NbPoints() ? proj.LowerDistance() : 1e9;
}

// The side that turns the surface's normal at (u, v) towards the point.
int side_towards(Obj3D* e, double u, double v, Point3d target) {
  double P[3], Su[3], Sv[3];
  GeomQuery(SurfaceOf(e), u, v, P, Su, Sv, nullptr, nullptr, nullptr);
  const Point3d n = vec3_cross(P3(Su), P3(Sv));
  // Just the sign counts, so the normal stays unscaled; a target in the tangent plane gives -1.
  return vec3_dot(n, target - P3(P)) > 0 ? 1 : -1;
}

class FilletContactOcct : public zor::model::test::ModelTest {
 protected:
  static void set(Obj3D* a, int side_a, Obj3D* b, int side_b) {
    FilletState& f = fillet_state();
    // This also clears the start parameters, so a test calls set first and assigns u1, v1, u2 and
    // v2 afterwards.
    f = FilletState{};
    f.s[0] = {a, SurfaceOf(a), side_a, 1, 1};
    f.s[1] = {b, SurfaceOf(b), side_b, 1, 1};
    f.u2_high = f.v2_high = 1;
    f.R1 = f.r = kR;
    f.r_diameter = 2 * kR;
    f.damping_mode = 1;
    f.max_halvings = 5;
    f.strict_trim = 1;
  }
  static void expect_on_fillet(const Handle(Geom_Surface) & face) {
    ASSERT_FALSE(face.IsNull());
    const FilletState& f = fillet_state();
    EXPECT_LE(distance_to(face, f.P1), 1e-4);
    EXPECT_LE(distance_to(face, f.P2), 1e-4);
    EXPECT_NEAR(len(f.C1 - f.P1), kR, 1e-4);
    // C1 is measured against the second contact too, so the check fails if the two surfaces do not
    // share one ball centre.
    EXPECT_NEAR(len(f.C1 - f.P2), kR, 1e-4);
  }
};

TEST_F(FilletContactOcct, PlanesAtSixtyDegrees) {
  const double c = std::cos(M_PI / 3) * 20, s = std::sin(M_PI / 3) * 20;
  // The prism of the triangle (0, 0), (20, 0), (c, s) in XZ along y.
  BRepBuilderAPI_MakePolygon tri(gp_Pnt(0, 0, 0), gp_Pnt(20, 0, 0), gp_Pnt(c, 0, s), true);
  const TopoDS_Shape solid = BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(tri.Wire()).Face(), gp_Vec(0, 10, 0)).Shape();
  const auto face = occt_fillet(solid, [](gp_Pnt a, gp_Pnt b) {
    // The sum is near 0 just when both ends have x = z = 0, which picks the edge along y at the 60
    // degree corner; y itself is left free.
    return std::fabs(a.X()) + std::fabs(a.Z()) + std::fabs(b.X()) + std::fabs(b.Z()) < 1e-9;
  });
  const double o[] = {0, 0, 0}, fa[] = {20, 0, 0}, fb[] = {0, 10, 0}, ia[] = {0, 10, 0}, ib[] = {c, 0, s};
  Obj3D* floor = fillet_test::plane_entity(o, fa, fb);
  Obj3D* incline = fillet_test::plane_entity(o, ia, ib);
  const Point3d inside{10, 5, 5};
  set(floor, side_towards(floor, 0.5, 0.5, inside), incline, side_towards(incline, 0.5, 0.5, inside));
  FilletState& f = fillet_state();
  // The start is (4, 5, 0) on the floor and 6 up the slope on the incline, both near the contacts
  // 3.46 from the edge. u2 runs along y here.
  f.u1 = 0.2, f.v1 = 0.5, f.u2 = 0.5, f.v2 = 0.3;
  ASSERT_EQ(SolveFilletContact(), 0);
  expect_on_fillet(face);
  EXPECT_NEAR(f.P1.x, 2 * std::sqrt(3.0), 1e-4);  // r / tan 30 from the edge
}

TEST_F(FilletContactOcct, PlaneAndVerticalCylinder) {
  const TopoDS_Shape solid = BRepPrimAPI_MakeCylinder(10, 20).Shape();
  // Both ends at z = 0 select the bottom circle; the seam of the cylinder is refused because its
  // other end is at z = 20.
  const auto face = occt_fillet(solid, [](gp_Pnt a, gp_Pnt b) { return std::fabs(a.Z()) + std::fabs(b.Z()) < 1e-9; });
  const double o[] = {-10, -10, 0}, a[] = {20, 0, 0}, b[] = {0, 20, 0};
  Obj3D* floor = fillet_test::plane_entity(o, a, b);
  Obj3D* wall = intersection_test::make_surface(intersection_test::cylinder(10, 0, 20));
  double P[3];
  GeomQuery(SurfaceOf(wall), 0.1, 0.2, P, nullptr, nullptr, nullptr, nullptr, nullptr);
  // The target is on the axis at the height of the wall point, so the ball rolls inside the
  // cylinder.
  const Point3d axis{0, 0, P[2]};
  set(floor, 1, wall, side_towards(wall, 0.1, 0.2, axis));
  FilletState& f = fillet_state();
  // The wall point is pulled in to radius 0.8 x 10 = 8, where the floor contact is expected, then
  // mapped from -10..10 to the floor's 0..1.
  f.u1 = (0.8 * P[0] + 10) / 20, f.v1 = (0.8 * P[1] + 10) / 20;
  f.u2 = 0.1, f.v2 = 0.2;  // u2 (around) held
  ASSERT_EQ(SolveFilletContact(), 0);
  expect_on_fillet(face);
  EXPECT_NEAR(std::hypot(f.C1.x, f.C1.y), 8, 1e-4);
  EXPECT_NEAR(f.C1.z, 2, 1e-4);
}

}  // namespace
