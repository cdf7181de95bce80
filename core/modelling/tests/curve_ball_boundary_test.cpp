// The ball rolled between a curve and a surface: the line (t, 0, 2) over
// the plane z = 0 with R = 5 touches the plane along |y| = 4; a ball
// smaller than 0.01 runs as a point; the corner step solves the distance
// alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <vector>

#include "base/entry_table.h"
#include "command_fixture.h"
#include "intersection_surfaces.h"
#include "model/curve_convert.h"
#include "model/entity_data.h"
#include "model/eval_services.h"
#include "model/surface_eval.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "modelling/curve_ball_boundary.h"
#include "modelling/surface_isolines.h"
#include "trimmed_test_surfaces.h"

namespace {

using namespace zor::modelling;
using fillet_test::plane_entity;

// The plane z = 0 over x in [-5, 25], y in [-10, 10] (normal +z).
Obj3D* floor_plane() {
  const double o[] = {-5, -10, 0}, a[] = {30, 0, 0}, b[] = {0, 20, 0};
  Obj3D* e = plane_entity(o, a, b);
  Obj3D_Commit(e);
  return e;
}

Obj3D* line(Point3d p, Point3d q) {
  const double a[] = {p.x, p.y, p.z}, b[] = {q.x, q.y, q.z};
  Obj3D* e = Obj3D_CreateLine(a, b);
  Obj3D_Commit(e);
  return e;
}

std::vector<Obj3D*> committed_curves() {
  std::vector<Obj3D*> out;
  for (Obj3D* e = zor::model::model_list().head; e; e = e->next)
    if (CurveOf(e) && (e->type & kTypeBits) != kTypeLine) out.push_back(e);
  return out;
}

class CurveBall : public modelling_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    curve_fillet_state() = CurveFilletState{};
  }
  void TearDown() override {
    CommandTest::TearDown();
  }
  static void ball(double R) {
    CurveFilletState& s = curve_fillet_state();
    s.R = R;
    s.diameter = 2 * R;
  }
};

TEST_F(CurveBall, LineOverPlaneGivesTheContactLineAtFour) {
  Obj3D* plane = floor_plane();
  Obj3D* l = line({0, 0, 2}, {20, 0, 2});
  ball(5);
  input(1);  // the first start found is taken
  const int steps = Undo_Current();
  ASSERT_EQ(CurveBallResult(0, plane, 1, l), 1);
  EXPECT_EQ(Undo_Current(), steps + 1);
  const std::vector<Obj3D*> curves = committed_curves();
  ASSERT_EQ(curves.size(), 1u);
  const CurveRecord* c = CurveOf(curves[0]);
  ASSERT_GE(c->count, 2);
  double lo = 1e9, hi = -1e9;
  for (int i = 0; i < c->count; ++i) {
    EXPECT_NEAR(std::fabs(c->points[i].y), 4, 0.01) << i;
    EXPECT_NEAR(c->points[i].z, 0, 1e-6) << i;
    lo = std::min(lo, c->points[i].x), hi = std::max(hi, c->points[i].x);
  }
  EXPECT_NEAR(lo, 0, 0.05);
  EXPECT_NEAR(hi, 20, 0.05);
  // The state's chains are gone; one undo takes the boundary away.
  Undo_Undo();
  EXPECT_TRUE(committed_curves().empty());
}

TEST_F(CurveBall, SolverMeetsBothEquationsAndTheCornerStepTheDistance) {
  Obj3D* plane = floor_plane();
  CurveFilletState& s = curve_fillet_state();
  s.surface = SurfaceOf(plane);
  s.umax = s.vmax = 1;
  s.side = 1;
  Obj3D* l = line({0, 0, 2}, {20, 0, 2});
  Obj3D* spline = Obj3D_PolylineToSpline(l);
  s.curve = CurveOf(spline);
  s.tmax = 1;
  ball(5);
  struct Case {
    short held, corner;
    double u, v, t;
  } cases[] = {{2, 0, 0.3, 0.6, 0.25}, {0, 0, 0.4, 0.6, 0.2}, {2, 1, 0.3, 0.6, 0.5}};
  for (const Case& k : cases) {
    s.held = k.held, s.corner = k.corner;
    s.u = k.u, s.v = k.v, s.t = k.t;
    ASSERT_EQ(SolveCurveBallContact(), 0) << k.held << " " << k.corner;
    const Point3d d = zor::model::operator-(s.C, s.Q);
    EXPECT_NEAR(zor::model::len(d), 5, 1e-4);
    if (!k.corner) {
      EXPECT_NEAR(std::fabs(s.P.y), 4, 1e-3);
    }
    // The held parameter stays where it was.
    const double held = k.held == 0 ? s.u : (k.held == 1 ? s.v : s.t);
    EXPECT_EQ(held, k.held == 0 ? k.u : (k.held == 1 ? k.v : k.t));
  }
}

TEST_F(CurveBall, StartQuestionRightButtonTriesTheNextAndEscCancels) {
  Obj3D* plane = floor_plane();
  Obj3D* l = line({0, 0, 2}, {20, 0, 2});
  ball(5);
  input(0);   // the first start: look further
  input(-1);  // the second: cancel
  EXPECT_EQ(CurveBallResult(0, plane, 1, l), 0);
  EXPECT_TRUE(committed_curves().empty());
}

// The parameter dialog, the picks and the side question of the command
// itself are answered in the host run; here only the radius rule.
int g_dialogs = 0;
double g_radius = -1;  // the answer of the radius dialog; below 0 cancels
int fake_edit(int, int message, ...) {
  ++g_dialogs;
  if (g_radius < 0) return 0;
  va_list args;
  va_start(args, message);
  double* value = va_arg(args, double*);
  va_end(args);
  *value = g_radius;
  return 1;
}

TEST_F(CurveBall, CancelledRadiusMakesNothing) {
  g_radius = -1;
  ZorRegisterEntry("zor_edit_params", reinterpret_cast<void*>(&fake_edit));
  EXPECT_EQ(BoundaryFromCurveOnSurface(0), 0);
  EXPECT_EQ(g_dialogs, 1);
  EXPECT_EQ(zor::model::model_list().head, nullptr);
}

// The command from its dialog, with the picks clicked in the window: a
// plane over [20, 80] x [20, 60] (its edge x = 80 clicked) and the line
// (t, 40, 2) for t in [30, 70] (clicked at x = 50). A radius below 0.01
// runs the ball as a point (which stops at once on a curve over the plane)
// and hands 0.2 to the surface builder.
TEST_F(CurveBall, CommandRunsThePicksAndATinyRadiusIsAPoint) {
  const double o[] = {20, 20, 0}, a[] = {60, 0, 0}, b[] = {0, 40, 0};
  Obj3D* plane = plane_entity(o, a, b);
  ASSERT_EQ(BuildSurfaceIsoLines(plane), 1);
  shown(plane);
  const double p[] = {30, 40, 2}, q[] = {70, 40, 2};
  shown(Obj3D_CreateLine(p, q));
  ZorRegisterEntry("zor_edit_params", reinterpret_cast<void*>(&fake_edit));
  struct Case {
    double R;
    int made;
    double state_R, builder_R;
  } cases[] = {{5, 1, 5, 5}, {0.005, 0, 0, 0.2}};
  for (const Case& k : cases) {
    g_radius = k.R;
    click(80, 30), input(1);  // the plane, accepted
    input(1);                 // its normal side
    click(50, 40), input(1);  // the line, accepted
    input(1);                 // the start
    EXPECT_EQ(BoundaryFromCurveOnSurface(0), k.made) << k.R;
    EXPECT_EQ(curve_fillet_state().R, k.state_R);
    EXPECT_EQ(CurveBallBuilderRadius(), k.builder_R);
  }
  EXPECT_EQ(committed_curves().size(), 1u);
}

// Mode 1: the ball's track as a fillet surface with its contact curve on
// the plane, in one undo step.
TEST_F(CurveBall, FilletSurfaceWithItsContactCurve) {
  Obj3D* plane = floor_plane();
  Obj3D* l = line({0, 0, 2}, {20, 0, 2});
  ball(5);
  input(1);
  const int steps = Undo_Current();
  ASSERT_EQ(CurveBallResult(1, plane, 1, l), 1);
  EXPECT_EQ(Undo_Current(), steps + 1);
  int surfaces = 0;
  for (Obj3D* e = zor::model::model_list().head; e; e = e->next)
    if (SurfaceOf(e) && e != plane) {
      ++surfaces;
      const SurfaceData* sd = SurfaceOf(e);
      for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
          double P[3];
          GeomQuery(sd, sd->u_range * i / 4, sd->v_range * j / 4, P, nullptr, nullptr, nullptr, nullptr, nullptr);
          EXPECT_GE(P[2], -0.05);
          EXPECT_LE(P[2], 2.05);
        }
    }
  EXPECT_EQ(surfaces, 1);
  const std::vector<Obj3D*> curves = committed_curves();
  ASSERT_EQ(curves.size(), 1u);
  const CurveRecord* c = CurveOf(curves[0]);
  for (int i = 0; i < c->count; i += 3) {
    EXPECT_NEAR(std::fabs(c->points[i].y), 4, 0.05);
    EXPECT_NEAR(c->points[i].z, 0, 0.05);
  }
}

}  // namespace
