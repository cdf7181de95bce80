// The boundary-filling and ball-corner surfaces against OpenCASCADE: the
// trimmed square's area against the face of the same polygon, the ball
// against the corner of a box filleted with the same radius.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>

#include <cmath>
#include <vector>

#include "command_fixture.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/surface_eval.h"
#include "model/trim_inside.h"
#include "model/vec3.h"
#include "modelling/ball_corner.h"
#include "modelling/panel_handlers.h"
#include "modelling/surface_isolines.h"
#include "trimmed_test_surfaces.h"

namespace {

using namespace zor::model;

// Runs two surface constructions on the model and measures each result against the same shape
// built independently in OpenCASCADE. One test goes through the panel command with queued input,
// the other fills the ball-corner state and calls the search directly. Both then scan the model
// list for the new surface and sample it with GeomQuery, so the comparison rests on evaluated
// points and not on how the surface is stored.
class ConstructionOcct : public modelling_test::CommandTest {};

TEST_F(ConstructionOcct, TrimmedSquareHasTheAreaOfThePolygon) {
  // The sixth point repeats the first, which closes the polyline; OpenCASCADE gets the first five
  // and closes its wire itself.
  const Point3d p[] = {{20, 20, 3}, {80, 20, 3}, {90, 60, 3}, {50, 90, 3}, {10, 60, 3}, {20, 20, 3}};
  Obj3D* poly = Obj3D_PolylineFromPoints(&p[0].x, 6);
  Obj3D_UpdateExtent(poly);
  shown(poly);
  // The click hits the middle of the side from (20, 20) to (80, 20). Both answers must be
  // consumed, since TearDown fails on leftovers.
  click(50, 20), input(-1);
  EXPECT_EQ(M3D_Srfs(17), 0);
  Obj3D* square = nullptr;
  for (Obj3D* e = model_list().head; e; e = e->next)
    if (SurfaceOf(e)) square = e;
  ASSERT_TRUE(square);
  const SurfaceData* s = SurfaceOf(square);
  ASSERT_TRUE(s->curves && s->curves->entity);
  const CurveRecord* loop = CurveOf(s->curves->entity);
  // The loop's area in the parameter plane times the square's scale.
  double area = 0;
  // Shoelace sum, twice the signed area. No closing edge is added, so the loop's last point has to
  // repeat its first.
  for (int i = 1; i < loop->count; ++i)
    area += loop->points[i - 1].x * loop->points[i].y - loop->points[i].x * loop->points[i - 1].y;
  double o[3], a[3], b[3];
  GeomQuery(s, 0, 0, o, nullptr, nullptr, nullptr, nullptr, nullptr);
  GeomQuery(s, 1, 0, a, nullptr, nullptr, nullptr, nullptr, nullptr);
  GeomQuery(s, 0, 1, b, nullptr, nullptr, nullptr, nullptr, nullptr);
  // The images of the unit steps in u and v give the scale; multiplying their lengths is right
  // because the square's axes are perpendicular. The polygon's own sum is 8000, so the area should
  // come to 4000, with 4 allowed below.
  area = std::fabs(area / 2) * len(P3(a) - P3(o)) * len(P3(b) - P3(o));

  BRepBuilderAPI_MakePolygon polygon;
  for (int i = 0; i < 5; ++i) polygon.Add(gp_Pnt(p[i].x, p[i].y, p[i].z));
  polygon.Close();
  BRepBuilderAPI_MakeFace face(polygon.Wire(), true);
  GProp_GProps props;
  BRepGProp::SurfaceProperties(face.Face(), props);
  EXPECT_NEAR(area, props.Mass(), 1e-3 * props.Mass());
}

TEST_F(ConstructionOcct, BallLiesOnTheFilletedCornerOfABox) {
  const double o[3] = {0, 0, 0};
  // The order within each pair matters: first cross second gives +x, +y and +z, so the normals
  // point into the box.
  const double dirs[3][2][3] = {{{0, 20, 0}, {0, 0, 20}}, {{0, 0, 20}, {20, 0, 0}}, {{20, 0, 0}, {0, 20, 0}}};
  auto& st = zor::modelling::ball_corner_state();
  for (int k = 0; k < 3; ++k) {
    Obj3D* e = fillet_test::plane_entity(o, dirs[k][0], dirs[k][1]);
    BuildSurfaceIsoLines(e);
    Obj3D_UpdateExtent(e);
    st.surface[k] = {shown(e), SurfaceOf(e), 1, 1, 0.5, 0.5, 1};
  }
  st.radius = 5;
  ASSERT_EQ(BallCornerSearch(), 1);
  Obj3D* ball = nullptr;
  // The three planes are surfaces as well; the trimmed flag tells the ball from them.
  for (Obj3D* e = model_list().head; e; e = e->next)
    if (SurfaceOf(e) && (e->type & kTypeTrimmed)) ball = e;
  ASSERT_TRUE(ball);

  BRepPrimAPI_MakeBox box(gp_Pnt(0, 0, 0), 20, 20, 20);
  BRepFilletAPI_MakeFillet fillet(box.Shape());
  for (TopExp_Explorer ex(box.Shape(), TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
    const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge)), b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
    // Three of the twelve edges end at the origin, and their fillets meet in a patch of the sphere
    // of radius 5 about (5, 5, 5).
    if (a.Distance(gp_Pnt(0, 0, 0)) < 1e-9 || b.Distance(gp_Pnt(0, 0, 0)) < 1e-9) fillet.Add(5, edge);
  }
  fillet.Build();
  ASSERT_TRUE(fillet.IsDone());
  const SurfaceData* s = SurfaceOf(ball);
  int checked = 0;
  for (int i = 0; i <= 12; ++i)
    for (int j = 0; j <= 12; ++j) {
      const double u = s->u_range * i / 12, v = s->v_range * j / 12;
      if (!IsUVInsideTrim(u, v, s)) continue;
      double P[3];
      GeomQuery(s, u, v, P, nullptr, nullptr, nullptr, nullptr, nullptr);
      // The corner patch only: points near the ends of the lune lie on the
      // sphere beyond the box's fillet.
      if (P[0] > 5 || P[1] > 5 || P[2] > 5) continue;
      BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(gp_Pnt(P[0], P[1], P[2])).Vertex(), fillet.Shape());
      ASSERT_TRUE(d.IsDone());
      EXPECT_LT(d.Value(), 1e-3) << P[0] << " " << P[1] << " " << P[2];
      ++checked;
    }
  // Samples outside the trim or the corner are skipped, so this keeps the test from passing with
  // hardly any point compared.
  EXPECT_GT(checked, 10);
}

}  // namespace
