// The slope and silhouette tracers against OpenCASCADE: the slope curve's
// points lie on the same B-spline surface with the slope asked for, and a
// silhouette seen from above lies on the outline of OpenCASCADE's hidden
// line removal.
#include <gtest/gtest.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomLProp_SLProps.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <vector>

#include "../../model/tests/model_fixture.h"
#include "intersection_occt.h"
#include "model/curve_eval.h"
#include "model/ent_list.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/views.h"
#include "modelling/silhouette_boundary.h"
#include "modelling/slope_curves.h"
#include "slope_test_surfaces.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Both tracers depend on this state: the tolerance is set to 0.05, and work view 0 makes the
// silhouettes those seen along z, the direction the hidden line projector uses below.
class SlopeOcct : public zor::model::test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    zor::model::set_global_tolerance(0.05);
    SetWorkView(0);
  }
};

TEST_F(SlopeOcct, SlopeCurvePointsLieOnTheSurfaceAtTheAngle) {
  const slope_test::SplineNet net = slope_test::paraboloid();
  Obj3D* e = intersection_test::make_surface(net);
  Handle(Geom_BSplineSurface) ref = intersection_test::occt_surface(net);
  const double A[3] = {0, 0, 1};
  for (double a : {30.0, 45.0, 60.0}) {
    EntListNode* list = nullptr;
    // The tracer takes the angle between the normal and A, so a slope of a degrees goes in as 90 -
    // a. On z = r^2 the normal's z is 1 / sqrt(1 + 4 r^2); setting it to sin a gives r = 0.866,
    // 0.5 and 0.289 for 30, 45 and 60 degrees. Each circle fits inside the patch [-1, 1]^2, hence
    // exactly one closed curve.
    ASSERT_EQ(TraceSlopeCurves(e, A, &list, kPi / 2 - a * kPi / 180, 1.0), 1);
    ASSERT_EQ(EntList_Count(list), 1) << a;
    const CurveRecord* c = CurveOf(list->entity);
    EXPECT_GT(c->count, 20);
    // Closed: the last point is the first.
    EXPECT_EQ(c->points[0].x, c->points[c->count - 1].x);
    EXPECT_EQ(c->points[0].y, c->points[c->count - 1].y);
    for (int i = 0; i < c->count; ++i) {
      const gp_Pnt p(c->points[i].x, c->points[i].y, c->points[i].z);
      GeomAPI_ProjectPointOnSurf proj(p, ref);
      ASSERT_GT(proj.NbPoints(), 0);
      // The stored points themselves must lie on the surface, so this bound is far tighter than
      // the model tolerance of 0.05.
      EXPECT_LT(proj.LowerDistance(), 1e-6);
      double u, v;
      proj.LowerDistanceParameters(u, v);
      GeomLProp_SLProps props(ref, u, v, 1, 1e-9);
      ASSERT_TRUE(props.IsNormalDefined());
      // The sign counts here: a reference surface whose normal pointed down would fail, not just
      // one with the wrong slope.
      EXPECT_NEAR(props.Normal().Z(), std::sin(a * kPi / 180), 1e-3) << a << " point " << i;
    }
    // The curve is reached through the list node, so it goes before the list is freed.
    Obj3D_Delete(list->entity);
    EntList_Free(&list);
  }
}

// The distance in plan from (x, y) to the nearest of the sampled edges.
double plan_distance(const std::vector<std::vector<gp_Pnt>>& edges, double x, double y) {
  // With no segments this value is returned and fails a caller's distance bound.
  double best = 1e9;
  for (const auto& pts : edges)
    for (size_t i = 1; i < pts.size(); ++i) {
      const double ax = pts[i - 1].X(), ay = pts[i - 1].Y(), bx = pts[i].X(), by = pts[i].Y();
      const double dx = bx - ax, dy = by - ay, L = dx * dx + dy * dy;
      // An edge that is vertical in 3D has no length in plan, so t stays 0 there instead of
      // dividing by zero. For (0, 0) to (10, 0) and the point (12, 5), t = 1.2 is clamped to 1 and
      // the distance is hypot(2, 5) = 5.39.
      double t = L > 0 ? ((x - ax) * dx + (y - ay) * dy) / L : 0;
      t = std::clamp(t, 0.0, 1.0);
      best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
  return best;
}

// Appends to out, so calls can be chained; a null shape, meaning no edges of that kind, adds
// nothing.
void sample_edges(const TopoDS_Shape& s, std::vector<std::vector<gp_Pnt>>& out) {
  if (s.IsNull()) return;
  for (TopExp_Explorer ex(s, TopAbs_EDGE); ex.More(); ex.Next()) {
    BRepAdaptor_Curve c(TopoDS::Edge(ex.Current()));
    std::vector<gp_Pnt> pts;
    for (int i = 0; i <= 400; ++i)
      pts.push_back(c.Value(c.FirstParameter() + (c.LastParameter() - c.FirstParameter()) * i / 400));
    out.push_back(pts);
  }
}

TEST_F(SlopeOcct, SilhouetteFromAboveLiesOnTheHiddenLineOutline) {
  const slope_test::SplineNet net = slope_test::folded_wall(6);
  Obj3D* e = intersection_test::make_surface(net);
  zor::modelling::SilhouetteContext c;
  c.shell = true;  // keep the pieces for the test instead of committing them
  ASSERT_EQ(zor::modelling::SilhouettesOfSurface(c, e), 1);
  ASSERT_GE(c.pieces.size(), 1u);

  TopoDS_Face face = BRepBuilderAPI_MakeFace(intersection_test::occt_surface(net), 1e-7);
  Handle(HLRBRep_Algo) hlr = new HLRBRep_Algo();
  hlr->Add(face);
  // Looking along z with x kept as x makes the projected coordinates equal the model's x and y, so
  // plan_distance can compare them directly.
  hlr->Projector(HLRAlgo_Projector(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0))));
  hlr->Update();
  hlr->Hide();
  HLRBRep_HLRToShape shapes(hlr);
  std::vector<std::vector<gp_Pnt>> outline;
  sample_edges(shapes.OutLineVCompound(), outline);
  // The wall may cover part of its own outline, so the hidden edges count as well as the visible
  // ones.
  sample_edges(shapes.OutLineHCompound(), outline);
  ASSERT_FALSE(outline.empty());

  // Closeness to the outline would also hold for a short fragment, so the plan length is summed
  // over the pieces, leaving out gaps between them.
  double length = 0;
  for (Obj3D* piece : c.pieces) {
    double prev[3];
    for (int i = 0; i <= 200; ++i) {
      double p[3];
      Obj3D_EvalPoint(piece, i / 200.0, p, nullptr, nullptr);
      EXPECT_LT(plan_distance(outline, p[0], p[1]), 0.01) << p[0] << " " << p[1];
      if (i) length += std::hypot(p[0] - prev[0], p[1] - prev[1]);
      std::copy(p, p + 3, prev);
    }
    Obj3D_Delete(piece);
  }
  // The line runs across the whole wall (y from 0 to 12).
  EXPECT_GT(length, 12);
}

}  // namespace
