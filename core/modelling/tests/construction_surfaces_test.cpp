// The surfaces panel's boundary-filling, ball-corner, tapered and bridge
// surfaces driven through the UI driver.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "command_fixture.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/surface_eval.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "modelling/ball_corner.h"
#include "modelling/bridge_surface.h"
#include "modelling/panel_handlers.h"
#include "modelling/surface_isolines.h"
#include "trimmed_test_surfaces.h"

namespace {

using namespace zor::model;
using zor::model::model_list;
using zor::model::pending_list;

class ConstructionSurfaces : public modelling_test::CommandTest {
 protected:
  static void edit(const char* value) {
    if (value)
      plat::ui::push_dialog({"EDITSTR_BOX", {{1003, plat::ui::FieldValue::Kind::Text, value}}, 1});
    else
      plat::ui::push_dialog({"EDITSTR_BOX", {}, 1});
  }
  static Obj3D* polyline(std::initializer_list<Point3d> pts) {
    std::vector<Point3d> v(pts);
    Obj3D* e = Obj3D_PolylineFromPoints(&v.front().x, int(v.size()));
    Obj3D_UpdateExtent(e);
    return shown(e);
  }
  static Obj3D* plane(const double o[3], const double a[3], const double b[3]) {
    Obj3D* e = fillet_test::plane_entity(o, a, b);
    BuildSurfaceIsoLines(e);
    Obj3D_UpdateExtent(e);
    return shown(e);
  }
  static std::vector<Obj3D*> surfaces() { return of_type(model_list(), kTypeSurface); }
  static Point3d at(Obj3D* surface, double u, double v) {
    double p[3];
    GeomQuery(SurfaceOf(surface), u, v, p, nullptr, nullptr, nullptr, nullptr, nullptr);
    return {p[0], p[1], p[2]};
  }
};

// A closed pentagon at z 3: a square of side 2.4 R about the mean of its
// samples, trimmed by it, one undo step.
TEST_F(ConstructionSurfaces, FlatBoundaryTrimsASquare) {
  polyline({{20, 20, 3}, {80, 20, 3}, {90, 60, 3}, {50, 90, 3}, {10, 60, 3}, {20, 20, 3}});
  const int steps = Undo_Current();
  click(50, 20), input(-1);
  EXPECT_EQ(M3D_Srfs(17), 0);
  ASSERT_EQ(surfaces().size(), 1u);
  Obj3D* s = surfaces()[0];
  EXPECT_TRUE(s->type & kTypeTrimmed);
  EXPECT_EQ(Undo_Current(), steps + 1);
  // The samples every tenth of a segment, their mean and largest distance.
  const Point3d p[6] = {{20, 20, 3}, {80, 20, 3}, {90, 60, 3}, {50, 90, 3}, {10, 60, 3}, {20, 20, 3}};
  Point3d C{0, 0, 0};
  int n = 0;
  for (int i = 0; i <= 50; ++i, ++n) {
    const int k = std::min(i / 10, 4);
    C += p[k] + ((i - 10.0 * k) / 10) * (p[k + 1] - p[k]);
  }
  C = (1.0 / n) * C;
  double R = 0;
  for (const Point3d& q : p) R = std::max(R, len(q - C));
  const Point3d O = at(s, 0, 0), A = at(s, 1, 0), B = at(s, 0, 1), D = at(s, 1, 1);
  EXPECT_NEAR(len(A - O), 2.4 * R, 1e-6);
  EXPECT_NEAR(len(B - O), 2.4 * R, 1e-6);
  EXPECT_NEAR(vec3_dot(A - O, B - O), 0, 1e-6);
  const Point3d mid = 0.5 * (O + D);
  EXPECT_NEAR(mid.x, C.x, 1e-6);
  EXPECT_NEAR(mid.y, C.y, 1e-6);
  EXPECT_NEAR(mid.z, 3, 1e-6);
}

// An open curve off any plane: a net of its thirds and the closing segment.
TEST_F(ConstructionSurfaces, OpenCurveGivesANetOfItsThirds) {
  polyline({{20, 20, 0}, {80, 20, 10}, {80, 80, 0}, {20, 80, 10}});
  click(50, 20), input(-1);
  EXPECT_EQ(M3D_Srfs(17), 0);
  ASSERT_EQ(surfaces().size(), 1u);
  Obj3D* s = surfaces()[0];
  const SurfaceData* d = SurfaceOf(s);
  const Point3d corners[4] = {at(s, 0, 0), at(s, d->u_range, 0), at(s, 0, d->v_range), at(s, d->u_range, d->v_range)};
  // The three sides are equally long: the thirds end at the corners.
  const Point3d expected[4] = {{20, 20, 0}, {80, 20, 10}, {80, 80, 0}, {20, 80, 10}};
  for (const Point3d& e : expected) {
    double best = 1e9;
    for (const Point3d& c : corners) best = std::min(best, len(c - e));
    EXPECT_LT(best, 0.05) << e.x << " " << e.y;
  }
}

// The three planes x = 0, y = 0, z = 0 over [0, 20]^2, their normals
// inward; the ball of radius 5.
class BallCornerTest : public ConstructionSurfaces {
 protected:
  void SetUp() override {
    ConstructionSurfaces::SetUp();
    const double o[3] = {0, 0, 0};
    const double ax[3] = {0, 20, 0}, bx[3] = {0, 0, 20};
    const double ay[3] = {0, 0, 20}, by[3] = {20, 0, 0};
    const double az[3] = {20, 0, 0}, bz[3] = {0, 20, 0};
    Obj3D* planes[3] = {plane(o, ax, bx), plane(o, ay, by), plane(o, az, bz)};
    auto& st = zor::modelling::ball_corner_state();
    for (int k = 0; k < 3; ++k) {
      st.surface[k] = {planes[k], SurfaceOf(planes[k]), 1, 1, 0.5, 0.5, 1};
    }
    st.radius = 5;
  }
};

TEST_F(BallCornerTest, CentreAtTheRadiusFromEachPlaneAndQuarterArcs) {
  const int steps = Undo_Current();
  ASSERT_EQ(BallCornerSearch(), 1);
  EXPECT_EQ(Undo_Current(), steps + 1);
  const auto& st = zor::modelling::ball_corner_state();
  for (double c : st.centre) EXPECT_NEAR(c, 5, 0.02);
  std::vector<Obj3D*> arcs;
  for (Obj3D* e = model_list().head; e; e = e->next)
    if ((e->type & kTypeBits) == kTypeSpline) arcs.push_back(e);
  ASSERT_EQ(arcs.size(), 3u);
  ASSERT_EQ(surfaces().size(), 4u);
  const Point3d C{5, 5, 5};
  for (Obj3D* a : arcs) {
    double p0[3], p1[3];
    Obj3D_EvalPoint(a, 0, p0, nullptr, nullptr);
    Obj3D_EvalPoint(a, 1, p1, nullptr, nullptr);
    // A quarter circle: both ends on the ball, perpendicular as seen from C.
    EXPECT_NEAR(len(P3(p0) - C), 5, 0.02);
    EXPECT_NEAR(vec3_dot(P3(p0) - C, P3(p1) - C), 0, 0.2);
    for (int i = 1; i < 10; ++i) {
      double q[3];
      Obj3D_EvalPoint(a, i / 10.0, q, nullptr, nullptr);
      EXPECT_NEAR(len(P3(q) - C), 5, 0.02);
    }
  }
  // One undo takes the ball and its arcs away.
  Undo_Undo();
  EXPECT_EQ(surfaces().size(), 3u);
}

TEST_F(ConstructionSurfaces, TinyRadiusRunsAsZero) {
  edit("0.005"), input(-1);
  EXPECT_EQ(M3D_Srfs(16), 0);
  EXPECT_EQ(zor::modelling::ball_corner_state().radius, 0);
  EXPECT_EQ(zor::modelling::ball_corner_state().last_radius, 0);
}

struct TaperCase {
  const char* angle;
  int side_answers;  // 1: the first side, 2: the second
  double y_end, z_end;
};

// A line along x at y 100: taper 0 hangs the surface 10 below it, taper 90
// lays it flat on the side chosen (the first offered is -y).
TEST_F(ConstructionSurfaces, TaperedFromACurve) {
  for (const TaperCase& k : {TaperCase{"0", 1, 100, -10}, TaperCase{"90", 1, 90, 0}, TaperCase{"90", 2, 110, 0}}) {
    for (Obj3D* s : surfaces()) Obj3D_Delete(s);
    const double a[3] = {40, 100, 0}, b[3] = {160, 100, 0};
    Obj3D* line = shown(Obj3D_CreateLine(a, b));
    const int steps = Undo_Current();
    input(0), click(100, 100), edit(k.angle);
    if (k.side_answers == 2) input(0);
    input(1), edit("10"), input(-1);
    EXPECT_EQ(M3D_Srfs(12), 0);
    ASSERT_EQ(surfaces().size(), 1u) << k.angle;
    EXPECT_EQ(Undo_Current(), steps + 1);
    Obj3D* s = surfaces()[0];
    const SurfaceData* d = SurfaceOf(s);
    for (double u : {0.0, 0.5, 1.0}) {
      const Point3d top = at(s, u * d->u_range, 0), end = at(s, u * d->u_range, d->v_range);
      EXPECT_NEAR(top.y, 100, 1e-6);
      EXPECT_NEAR(top.z, 0, 1e-6);
      EXPECT_NEAR(end.y, k.y_end, 1e-6) << k.angle << " " << k.side_answers;
      EXPECT_NEAR(end.z, k.z_end, 1e-6) << k.angle << " " << k.side_answers;
      EXPECT_NEAR(end.x, top.x, 1e-6);
    }
    Obj3D_Delete(line);
  }
}

TEST_F(ConstructionSurfaces, SectionTableRefusesNearOnesAndKeepsItsEnds) {
  auto& table = zor::modelling::bridge_sections();
  table.clear();
  Obj3D *first = Obj3D_CreatePoint(0, 0, 0), *last = Obj3D_CreatePoint(1, 1, 1), *mid = Obj3D_CreatePoint(2, 2, 2);
  table = {{0, 0, first}, {1, 1, last}};
  EXPECT_TRUE(zor::modelling::AddBridgeSection(0.5, 0.4, mid));
  EXPECT_FALSE(zor::modelling::AddBridgeSection(0.5005, 0.7, nullptr));
  EXPECT_FALSE(zor::modelling::AddBridgeSection(0.3, 0.4009, nullptr));
  EXPECT_TRUE(zor::modelling::AddBridgeSection(0.3, 0.2, nullptr));
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[1].t1, 0.3);
  EXPECT_EQ(table[2].line, mid);
  EXPECT_FALSE(zor::modelling::DeleteBridgeSection(first));
  EXPECT_FALSE(zor::modelling::DeleteBridgeSection(last));
  EXPECT_TRUE(zor::modelling::DeleteBridgeSection(mid));
  EXPECT_EQ(table.size(), 3u);
  table.clear();
}

// Two planes 30 apart with a straight spline on each: No leaves no preview
// curves and shows the dialog again; Yes commits the net in one step.
TEST_F(ConstructionSurfaces, BridgeBetweenTwoPlanes) {
  const double o1[3] = {20, 20, 0}, o2[3] = {20, 120, 30}, a[3] = {60, 0, 0}, b[3] = {0, 40, 0};
  plane(o1, a, b);
  plane(o2, a, b);
  auto spline = [](double y, double z) {
    const double p[3] = {25, y, z}, q[3] = {75, y, z};
    Obj3D* line = Obj3D_CreateLine(p, q);
    Obj3D* s = Obj3D_PolylineToSpline(line);
    Obj3D_Delete(line);
    Obj3D_UpdateExtent(s);
    return shown(s);
  };
  spline(50, 0);
  spline(130, 30);
  auto edge = [&](int surface_y, int curve_y, int arrow_nexts) {
    click(20, surface_y), click(50, curve_y), input(1);
    plat::ui::push_dialog({"GET_ALT4", {}, 1});
    for (int i = 0; i < arrow_nexts; ++i) input(0);
    input(1);
  };
  auto run = [&](int answer) {
    edge(40, 50, 0);    // +D: towards the second plane
    edge(140, 130, 1);  // -D: back towards the first
    plat::ui::push_dialog({"PRIPASPRM", {}, 1});
    input(answer);
  };
  const int steps = Undo_Current();
  run(0);
  plat::ui::push_dialog({"PRIPASPRM", {}, 2});
  EXPECT_EQ(M3D_Srfs(7), 0);
  int previews = 0;
  for (Obj3D* e = pending_list().head; e; e = e->next)
    if ((e->type & kTypeBits) == kTypeSpline) ++previews;
  EXPECT_EQ(previews, 4);  // the two edge curves and their parameter curves
  EXPECT_EQ(surfaces().size(), 2u);
  run(1);
  input(-1);
  EXPECT_EQ(M3D_Srfs(7), 0);
  ASSERT_EQ(surfaces().size(), 3u);
  EXPECT_EQ(Undo_Current(), steps + 1);
  Obj3D* net = surfaces()[2];
  const SurfaceData* d = SurfaceOf(net);
  // The corners lie on the two edge curves.
  for (double u : {0.0, d->u_range})
    for (double v : {0.0, d->v_range}) {
      const Point3d p = at(net, u, v);
      EXPECT_TRUE((std::fabs(p.y - 50) < 0.01 && std::fabs(p.z) < 0.01) ||
                  (std::fabs(p.y - 130) < 0.01 && std::fabs(p.z - 30) < 0.01))
          << p.x << " " << p.y << " " << p.z;
    }
}

}  // namespace
