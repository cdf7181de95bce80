// Whole runs of the fillet driver over the fillet engine, with the picks
// and the panel answered: a fillet surface between the planes z = 0 and
// x = 0 (trimming both), two radii between the same planes, and the
// closed fillet around a cylinder standing on a plane. The surfaces are
// compared with the faces OpenCASCADE's BRepFilletAPI_MakeFillet puts on
// the matching edges of a box and of a box fused with the cylinder.
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "base/entry_table.h"
#include "command_fixture.h"
#include "intersection_surfaces.h"
#include "model/entity_data.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/picking.h"
#include "model/surface_eval.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "modelling/fillet_driver.h"
#include "modelling/fillet_state.h"
#include "fillet_answers.h"
#include "fillet_occt.h"
#include "trimmed_test_surfaces.h"

namespace {

using namespace zor::modelling;
using fillet_test::plane_entity;

constexpr double kR = 2, kTol = 0.05;

using fillet_test::answers;

TopoDS_Face occt_fillet(const TopoDS_Shape& solid, const std::function<bool(gp_Pnt, gp_Pnt)>& pick) {
  return fillet_test::occt_fillet_face(solid, kR, pick);
}

// The Bezier net surface as an OpenCASCADE B-spline of the same poles.
Handle(Geom_BSplineSurface) occt_of(const SurfaceData* s) {
  const BezierGridPart& g = s->h.bezier;
  TColgp_Array2OfPnt poles(1, g.n, 1, g.m);
  for (int i = 0; i < g.n; ++i)
    for (int j = 0; j < g.m; ++j) {
      const Point3d p = g.points[i * g.m + j];
      poles.SetValue(i + 1, j + 1, gp_Pnt(p.x, p.y, p.z));
    }
  auto knots = [](int n, TColStd_Array1OfReal& k, TColStd_Array1OfInteger& m) {
    const int spans = (n - 1) / 3;
    for (int i = 0; i <= spans; ++i) {
      k.SetValue(i + 1, i);
      m.SetValue(i + 1, i == 0 || i == spans ? 4 : 3);
    }
  };
  const int su = (g.n - 1) / 3, sv = (g.m - 1) / 3;
  TColStd_Array1OfReal ku(1, su + 1), kv(1, sv + 1);
  TColStd_Array1OfInteger mu(1, su + 1), mv(1, sv + 1);
  knots(g.n, ku, mu);
  knots(g.m, kv, mv);
  return new Geom_BSplineSurface(poles, ku, kv, mu, mv, 3, 3);
}

double distance_to(const Handle(Geom_Surface) & s, gp_Pnt p) {
  GeomAPI_ProjectPointOnSurf proj(p, s);
  return proj.NbPoints() ? proj.LowerDistance() : 1e9;
}

// Points over a parameter box of the surface.
std::vector<gp_Pnt> samples(const Handle(Geom_Surface) & s, double u0, double u1, double v0, double v1,
                            double inset) {
  std::vector<gp_Pnt> out;
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 8; ++j) {
      const double u = u0 + (u1 - u0) * (inset + (1 - 2 * inset) * i / 8.0);
      const double v = v0 + (v1 - v0) * (inset + (1 - 2 * inset) * j / 8.0);
      out.push_back(s->Value(u, v));
    }
  return out;
}
std::vector<gp_Pnt> samples(const Handle(Geom_Surface) & s) {
  double u0, u1, v0, v1;
  s->Bounds(u0, u1, v0, v1);
  return samples(s, u0, u1, v0, v1, 0);
}
// Points of the face within its own parameter bounds (its surface may run
// on, a torus around the whole circle, say).
std::vector<gp_Pnt> samples(const TopoDS_Face& f, double inset) {
  double u0, u1, v0, v1;
  BRepTools::UVBounds(f, u0, u1, v0, v1);
  return samples(BRep_Tool::Surface(f), u0, u1, v0, v1, inset);
}

std::vector<Obj3D*> committed(uint32_t type) {
  std::vector<Obj3D*> out;
  for (Obj3D* e = zor::model::model_list().head; e; e = e->next)
    if ((e->type & kTypeBits) == type) out.push_back(e);
  return out;
}

class FilletRuns : public modelling_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    zor::model::set_global_tolerance(kTol);
    ResetFilletDriver();
    fillet_state() = FilletState{};
    zor::model::clear_errors();
    fillet_test::PanelValues panel;
    panel.r = kR;
    fillet_test::answer_fillet_driver(panel);
  }
  // The floor z = 0 over [0, 20] x [0, 10] (normal +z) and the wall x = 0
  // over y [0, 10], z [0, 20] (normal +x), committed.
  void planes() {
    const double fo[] = {0, 0, 0}, fa[] = {20, 0, 0}, fb[] = {0, 10, 0};
    const double wa[] = {0, 10, 0}, wb[] = {0, 0, 20};
    floor_ = plane_entity(fo, fa, fb);
    wall_ = plane_entity(fo, wa, wb);
    Obj3D_Commit(floor_);
    Obj3D_Commit(wall_);
    Undo_Clear();
  }
  void pick(Obj3D* a, Obj3D* b) {
    answers().picks = {a, b};
    input(1);
    input(1);
  }
  Obj3D* floor_ = nullptr;
  Obj3D* wall_ = nullptr;
};

TEST_F(FilletRuns, SurfaceBetweenPlanesTrimsBothInOneUndoStep) {
  planes();
  pick(floor_, wall_);
  const int steps = Undo_Current();
  ASSERT_EQ(FilletDriver(1), 1);
  EXPECT_EQ(Undo_Current(), steps + 1);
  EXPECT_EQ(zor::model::global_tolerance(), kTol);
  // The fillet: every point 2 from the axis (2, y, 2).
  std::vector<Obj3D*> surfaces = committed(kTypeSurface);
  Obj3D* fillet = nullptr;
  int trimmed = 0;
  for (Obj3D* s : surfaces) {
    if (SurfaceOf(s)->kind == kSurfBezierGrid && !(s->type & kTypeTrimmed))
      fillet = s;
    else if (s->type & kTypeTrimmed)
      ++trimmed;
  }
  ASSERT_NE(fillet, nullptr);
  EXPECT_EQ(surfaces.size(), 3u);
  EXPECT_EQ(trimmed, 2);
  const SurfaceData* sd = SurfaceOf(fillet);
  const int n = sd->h.bezier.n, m = sd->h.bezier.m;
  // Sections of 90 degrees: 4 spans, 3 when the traced contacts make the
  // widest section a hair under 90 degrees (the span count truncates).
  EXPECT_TRUE(n == 13 || m == 13 || n == 10 || m == 10) << n << " x " << m;
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 10; ++j) {
      double P[3];
      GeomQuery(sd, sd->u_range * i / 10, sd->v_range * j / 10, P, nullptr, nullptr, nullptr, nullptr, nullptr);
      EXPECT_NEAR(std::hypot(P[0] - 2, P[2] - 2), 2, kTol);
    }
  // Contact curves x = 2, z = 0 and x = 0, z = 2.
  int floor_curve = 0, wall_curve = 0;
  for (Obj3D* c : committed(kTypeSpline)) {
    const CurveRecord* r = CurveOf(c);
    bool on_floor = true, on_wall = true;
    for (int i = 0; i < r->count; i += 3) {
      on_floor = on_floor && std::fabs(r->points[i].x - 2) < kTol && std::fabs(r->points[i].z) < kTol;
      on_wall = on_wall && std::fabs(r->points[i].x) < kTol && std::fabs(r->points[i].z - 2) < kTol;
    }
    floor_curve += on_floor, wall_curve += on_wall;
  }
  EXPECT_EQ(floor_curve, 1);
  EXPECT_EQ(wall_curve, 1);
  // Against OpenCASCADE's fillet of the box edge (0, y, 0).
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 10, 20)).Shape();
  const auto face = occt_fillet(box, [](gp_Pnt a, gp_Pnt b) {
    return std::fabs(a.X()) + std::fabs(a.Z()) + std::fabs(b.X()) + std::fabs(b.Z()) < 1e-9;
  });
  ASSERT_FALSE(face.IsNull());
  const Handle(Geom_BSplineSurface) ours = occt_of(sd);
  const Handle(Geom_Surface) theirs = BRep_Tool::Surface(face);
  for (const gp_Pnt& p : samples(ours)) EXPECT_LE(distance_to(theirs, p), 1e-3);
  for (const gp_Pnt& p : samples(face, 0.05)) EXPECT_LE(distance_to(ours, p), 1e-3);
  // One undo: the planes as they were, nothing of the fillet.
  Undo_Undo();
  surfaces = committed(kTypeSurface);
  EXPECT_EQ(surfaces.size(), 2u);
  for (Obj3D* s : surfaces) EXPECT_TRUE(s == floor_ || s == wall_);
  EXPECT_TRUE(committed(kTypeSpline).empty());
}

// Every choice of the panels' check boxes makes the fillet it asks for:
// without extension (and without trimming) too, where a run once ended in
// success with nothing made.
TEST_F(FilletRuns, EveryChoiceOfTheOptionsMakesItsFillet) {
  const struct {
    int mode, curves, trim, extend, trim_ext;
  } cases[] = {
      {1, 1, 1, 1, 1}, {1, 1, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 1, 1, 0, 0},
      {1, 1, 0, 1, 1}, {1, 0, 0, 1, 0}, {0, 1, 0, 1, 0}, {0, 1, 0, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " curves " << k.curves << " trim " << k.trim << " extend "
                                    << k.extend << " trim ends " << k.trim_ext);
    zor::model::test::reset_model();
    planes();
    fillet_test::PanelValues panel;
    panel.r = kR, panel.make_curves = k.curves, panel.trim_base = k.trim, panel.extend = k.extend,
    panel.trim_ext = k.trim_ext;
    fillet_test::answer_fillet_driver(panel);
    zor::model::clear_errors();
    pick(floor_, wall_);
    ASSERT_EQ(FilletDriver(k.mode), 1);
    EXPECT_EQ(zor::model::error_count(), 0);
    int fillets = 0, trimmed = 0;
    for (Obj3D* s : committed(kTypeSurface)) {
      if (s->type & kTypeTrimmed)
        ++trimmed;
      else if (s != floor_ && s != wall_)
        ++fillets;
    }
    EXPECT_EQ(fillets, k.mode == 1 ? 1 : 0);
    EXPECT_EQ(trimmed, k.mode == 1 && k.trim ? 2 : 0);
    const std::vector<Obj3D*> curves = committed(kTypeSpline);
    EXPECT_EQ(curves.size(), k.mode == 0 || k.curves ? 2u : 0u);
    // Contact curves x = 2 on the floor, z = 2 on the wall, as long as the
    // fillet runs: 10 along y when its ends were extended to the edges.
    for (Obj3D* c : curves) {
      const CurveRecord* r = CurveOf(c);
      const Point3d a = r->points[0], b = r->points[r->count - 1];
      EXPECT_NEAR(std::min(std::fabs(a.x - 2) + std::fabs(a.z), std::fabs(a.x) + std::fabs(a.z - 2)), 0, kTol);
      if (k.extend) {
        EXPECT_NEAR(std::fabs(b.y - a.y), 10, kTol);
      }
    }
  }
}

TEST_F(FilletRuns, ClosedFilletAroundACylinder) {
  const double o[] = {-30, -30, 0}, a[] = {60, 0, 0}, b[] = {0, 60, 0};
  Obj3D* floor = plane_entity(o, a, b);
  Obj3D* cylinder = intersection_test::make_surface(intersection_test::cylinder(10, 0, 20));
  Obj3D_Commit(floor);
  Obj3D_Commit(cylinder);
  answers().panel.trim_base = 0;
  pick(floor, cylinder);
  ASSERT_EQ(FilletDriver(1), 1);
  Obj3D* fillet = nullptr;
  for (Obj3D* s : committed(kTypeSurface))
    if (s != floor && s != cylinder) fillet = s;
  ASSERT_NE(fillet, nullptr);
  const SurfaceData* sd = SurfaceOf(fillet);
  // Centres 2 from both surfaces: radius 12 at height 2; sections 2 from them.
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j <= 4; ++j) {
      double P[3];
      GeomQuery(sd, sd->u_range * i / 20, sd->v_range * j / 4, P, nullptr, nullptr, nullptr, nullptr, nullptr);
      const double rho = std::hypot(P[0], P[1]);
      EXPECT_NEAR(std::hypot(rho - 12, P[2] - 2), 2, kTol);
    }
  const TopoDS_Shape boss = BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(gp_Pnt(-30, -30, -10), gp_Pnt(30, 30, 0)).Shape(),
                                             BRepPrimAPI_MakeCylinder(10, 20).Shape())
                                .Shape();
  const auto face = occt_fillet(boss, [](gp_Pnt p, gp_Pnt q) {
    return std::fabs(p.Z()) + std::fabs(q.Z()) < 1e-9 && std::fabs(std::hypot(p.X(), p.Y()) - 10) < 1e-6;
  });
  ASSERT_FALSE(face.IsNull());
  const Handle(Geom_BSplineSurface) ours = occt_of(sd);
  const Handle(Geom_Surface) theirs = BRep_Tool::Surface(face);
  for (const gp_Pnt& p : samples(ours)) EXPECT_LE(distance_to(theirs, p), 1e-3);
  for (const gp_Pnt& p : samples(face, 0)) EXPECT_LE(distance_to(ours, p), 1e-3);
}

TEST_F(FilletRuns, TwoRadiiRunFromSectionToSection) {
  planes();
  answers().panel.r1 = 2, answers().panel.r2 = 4, answers().panel.d = 0;
  pick(floor_, wall_);
  // Section S near y = 0 with R1, section T near y = 10 with R2.
  answers().points = {{2, 0.2, 0}, {4, 9.8, 0}};
  input(1);
  input(1);
  ASSERT_EQ(FilletDriver(2), 1);
  std::vector<Obj3D*> curves = committed(kTypeSpline);
  ASSERT_EQ(curves.size(), 2u);
  // The floor contact runs from x = 2 at S to x = 4 at T.
  for (Obj3D* c : curves) {
    const CurveRecord* r = CurveOf(c);
    const Point3d a = r->points[0], b = r->points[r->count - 1];
    const Point3d lo = a.y < b.y ? a : b, hi = a.y < b.y ? b : a;
    if (std::fabs(lo.z) < kTol) {
      EXPECT_NEAR(lo.x, 2, 0.1);
      EXPECT_NEAR(hi.x, 4, 0.1);
    } else {
      EXPECT_NEAR(lo.z, 2, 0.1);
      EXPECT_NEAR(hi.z, 4, 0.1);
    }
  }
}

}  // namespace
