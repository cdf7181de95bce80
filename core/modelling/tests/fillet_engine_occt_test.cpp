// The fillet engine against OpenCASCADE: the fillet surface traced and
// built here lies on the pipe of GeomFill_Pipe (the centre path, both
// contact curves, the radius) and on the face BRepFilletAPI_MakeFillet puts
// on the matching edge; the intersection in parameter space follows the
// line GeomAPI_IntSS finds.
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_IntSS.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomFill_Pipe.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Plane.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "../../model/tests/model_fixture.h"
#include "fillet_engine_fixture.h"
#include "model/eval_services.h"
#include "model/surface_eval.h"
#include "model/vec3.h"
#include "modelling/fillet_surface.h"
#include "modelling/fillet_trim.h"
#include "trimmed_test_surfaces.h"

namespace {

using namespace zor::modelling;
using fillet_test::PairLists;
using fillet_test::points_of;

// The tracing, the pipe and the solid's fillet all take this one radius, otherwise the three
// surfaces could not be compared.
constexpr double kR = 2;

Handle(Geom_Curve) spline_through(const std::vector<Point3d>& pts) {
  // A closed chain repeats its first point: the interpolation takes it once.
  size_t n = pts.size();
  while (n > 2 && std::hypot(pts[n - 1].x - pts[0].x, pts[n - 1].y - pts[0].y, pts[n - 1].z - pts[0].z) < 1e-9) --n;
  // The array counts from 1, hence the shift by one in the loop below.
  TColgp_Array1OfPnt arr(1, static_cast<int>(n));
  for (size_t i = 0; i < n; ++i) arr.SetValue(static_cast<int>(i) + 1, gp_Pnt(pts[i].x, pts[i].y, pts[i].z));
  // The fit uses degrees 3 to 8 with C2 continuity, and its 1e-6 tolerance is far below the 1e-3
  // allowed in the final comparison.
  GeomAPI_PointsToBSpline fit(arr, 3, 8, GeomAbs_C2, 1e-6);
  return Handle(Geom_Curve)(fit.Curve());
}

// The fillet face of radius kR on the first edge of the solid that `pick`
// accepts.
Handle(Geom_Surface) occt_fillet(const TopoDS_Shape& solid, const std::function<bool(const TopoDS_Edge&)>& pick) {
  BRepFilletAPI_MakeFillet fillet(solid);
  for (TopExp_Explorer ex(solid, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
    if (!pick(e)) continue;
    fillet.Add(kR, e);
    // The explorer meets an edge once for each face that shares it, so the loop stops at the first
    // match instead of adding the same edge again.
    break;
  }
  fillet.Build();
  // When `pick` accepts no edge there is no contour, and the null result is caught by the first
  // assertion in expect_on_both.
  if (!fillet.IsDone() || fillet.NbContours() < 1 || fillet.NewFaces(1).IsEmpty()) return nullptr;
  return BRep_Tool::Surface(TopoDS::Face(fillet.NewFaces(1).First()));
}

double distance_to(const Handle(Geom_Surface) & s, const double p[3]) {
  GeomAPI_ProjectPointOnSurf proj(gp_Pnt(p[0], p[1], p[2]), s);
  // A point without a projection counts as very far away, which turns it into a failed bound
  // rather than an exception.
  return proj.NbPoints() ? proj.LowerDistance() : 1e9;
}

class FilletEngineOcct : public zor::model::test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // This must come before set_pair, which derives the radius step from it: min(0.01, 0.2, 0.1 x
    // 2) = 0.01.
    zor::model::set_global_tolerance(0.01);
  }

  // Traces the pair, builds the fillet surface of its one piece and checks
  // that its points lie on the pipe through the chains and on the face.
  static void expect_on_both(const Handle(Geom_Surface) & face, bool closed) {
    ASSERT_FALSE(face.IsNull());
    // The lists own the traced chains and free them on each way out, failed assertions included;
    // c1, c2 and cc below are borrowed from them.
    PairLists lists;
    ASSERT_EQ(ContactChainsForPair(lists.l), 1);
    ASSERT_EQ(EntList_Count(lists.l[kListCentres]), 1);
    // One piece puts two chains into the contact list, the first surface's and then the second's,
    // against a single chain of centres.
    Obj3D* c1 = lists.at(kListContacts, 0);
    Obj3D* c2 = lists.at(kListContacts, 1);
    Obj3D* cc = lists.at(kListCentres, 0);
    const auto p1 = points_of(c1), centres = points_of(cc);
    EXPECT_EQ(closed, std::hypot(p1.back().x - p1.front().x, p1.back().y - p1.front().y) < 1e-9);
    Obj3D *k1 = nullptr, *k2 = nullptr;
    int status = 0;
    Obj3D* surface = FilletSurfaceFromCurves(c1, c2, cc, &k1, &k2, &status, kR, 0, 1);
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(k1, nullptr);
    ASSERT_NE(k2, nullptr);
    // The pipe sweeps an arc of radius kR along the centre path, bounded by the two contact
    // curves. Being made from the chains traced here, it tests how the surface is built from them;
    // the solid's face does not depend on the chains, so it also tests the tracing.
    GeomFill_Pipe pipe(spline_through(centres), spline_through(points_of(c1)), spline_through(points_of(c2)), kR);
    // Standard_False asks for no purely polynomial result, so the circular sections may stay
    // rational.
    pipe.Perform(1e-6, Standard_False);
    ASSERT_TRUE(pipe.IsDone());
    const Handle(Geom_Surface) tube = pipe.Surface();
    const SurfaceData* s = SurfaceOf(surface);
    double worst_pipe = 0, worst_face = 0;
    // The grid has 25 x 7 = 175 points and includes all four borders, where the surface meets the
    // contact curves and the ends of the trace.
    for (int i = 0; i <= 24; ++i)
      for (int j = 0; j <= 6; ++j) {
        double P[3];
        GeomQuery(s, s->u_range * i / 24, s->v_range * j / 6, P, nullptr, nullptr, nullptr, nullptr, nullptr);
        worst_pipe = std::max(worst_pipe, distance_to(tube, P));
        worst_face = std::max(worst_face, distance_to(face, P));
      }
    // Both bounds are a tenth of the model tolerance set in SetUp.
    EXPECT_LE(worst_pipe, 1e-3);
    EXPECT_LE(worst_face, 1e-3);
  }
};

TEST_F(FilletEngineOcct, StraightFilletOfTwoPlanes) {
  // The L-shaped prism whose inner edge along y is the edge of the floor
  // z = 0 and the wall x = 0.
  BRepBuilderAPI_MakePolygon l;
  // The fourth corner, (0, 0), is the inner one: material lies below z = 0 and behind x = 0, so
  // the fillet fills the open quarter where x and z are positive.
  for (auto [x, z] : {std::pair{-5.0, -5.0}, {10.0, -5.0}, {10.0, 0.0}, {0.0, 0.0}, {0.0, 10.0}, {-5.0, 10.0}})
    l.Add(gp_Pnt(x, 0, z));
  l.Close();
  const TopoDS_Shape solid = BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(l.Wire()).Face(), gp_Vec(0, 10, 0)).Shape();
  const auto face = occt_fillet(solid, [](const TopoDS_Edge& e) {
    const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(e)), b = BRep_Tool::Pnt(TopExp::LastVertex(e));
    return std::fabs(a.X()) + std::fabs(a.Z()) + std::fabs(b.X()) + std::fabs(b.Z()) < 1e-9;
  });
  const double o[] = {0, 0, 0}, x[] = {10, 0, 0}, y[] = {0, 10, 0}, z[] = {0, 0, 10};
  // Side 1 fits both planes: x cross y points up and y cross z points along +x, so both normals
  // face the open quarter and the centre runs along (2, y, 2).
  fillet_test::set_pair(fillet_test::plane_entity(o, x, y), 1, fillet_test::plane_entity(o, y, z), 1, kR);
  expect_on_both(face, false);
}

TEST_F(FilletEngineOcct, FilletAroundAVerticalCylinderOnAFloor) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(-20, -20, -5), gp_Pnt(20, 20, 0)).Shape();
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(10, 20).Shape();
  // The box top and the cylinder's base both lie at z = 0, and fusing the solids creates the
  // circular edge between them that the fillet needs.
  BRepAlgoAPI_Fuse fuse(box, cylinder);
  ASSERT_TRUE(fuse.IsDone());
  const auto face = occt_fillet(fuse.Shape(), [](const TopoDS_Edge& e) {
    // The circle where the cylinder stands on the box.
    const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(e));
    return std::fabs(a.Z()) < 1e-9 && std::fabs(std::hypot(a.X(), a.Y()) - 10) < 1e-6;
  });
  const double o[] = {-20, -20, 0}, a[] = {40, 0, 0}, b[] = {0, 40, 0};
  Obj3D* floor = fillet_test::plane_entity(o, a, b);
  Obj3D* wall = intersection_test::make_surface(intersection_test::cylinder(10, 0, 20));
  double P[3];
  GeomQuery(SurfaceOf(wall), 0.1, 0.2, P, nullptr, nullptr, nullptr, nullptr, nullptr);
  // The target is the wall point moved out to twice its radius at the same height, so the ball
  // rolls outside the cylinder. Its centre then circles at 10 + 2 = 12, well within the floor's
  // half width of 20.
  fillet_test::set_pair(floor, 1, wall, fillet_test::side_towards(wall, 0.1, 0.2, {2 * P[0], 2 * P[1], P[2]}), kR);
  expect_on_both(face, true);
}

TEST_F(FilletEngineOcct, IntersectionInParameterSpaceFollowsIntSS) {
  const double o[] = {0, 0, 0}, x[] = {10, 0, 0}, y[] = {0, 10, 0};
  // The wall meets z = 0 at v = 4/9 and crosses the floor from y = 0 at u = 1/12 to y = 10 at u =
  // 11/12, so the line is cut by the floor's borders and not by the wall's.
  const double wo[] = {2, -1, -4}, wa[] = {3, 12, 0}, wb[] = {1, 0, 9};
  Obj3D* floor = fillet_test::plane_entity(o, x, y);
  Obj3D* wall = fillet_test::plane_entity(wo, wa, wb);
  EntListNode* list = IntersectSurfacesUV(floor, wall);
  ASSERT_EQ(EntList_Count(list), 1);
  const gp_Pln pf(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
  const gp_Vec va(wa[0], wa[1], wa[2]), vb(wb[0], wb[1], wb[2]);
  // The normal comes from the wall's own two edge vectors; gp_Dir scales it to unit length.
  const gp_Pln pw(gp_Pnt(wo[0], wo[1], wo[2]), gp_Dir(va.Crossed(vb)));
  GeomAPI_IntSS inter(new Geom_Plane(pf), new Geom_Plane(pw), 1e-9);
  ASSERT_TRUE(inter.IsDone());
  ASSERT_EQ(inter.NbLines(), 1);
  const auto uv = points_of(list->entity);
  ASSERT_GE(uv.size(), 2u);
  for (const Point3d& p : uv) {
    // The chain's points are parameter pairs of the first surface, with u in x and v in y, so z
    // stays 0 and the floor has to turn them back into space.
    EXPECT_EQ(p.z, 0);
    double S[3];
    GeomQuery(SurfaceOf(floor), p.x, p.y, S, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The reference line is unbounded, so this shows that the points lie on it, not that they
    // reach both borders of the floor.
    GeomAPI_ProjectPointOnCurve on(gp_Pnt(S[0], S[1], S[2]), inter.Line(1));
    ASSERT_GT(on.NbPoints(), 0);
    EXPECT_LE(on.LowerDistance(), 1e-4);
  }
  // The entities go first, because freeing the list would lose the pointers to them.
  for (EntListNode* n = list; n; n = n->next) Obj3D_Delete(n->entity);
  EntList_Free(&list);
}

}  // namespace
