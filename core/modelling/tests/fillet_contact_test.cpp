// The fillet engine's contact solver and its tracing steps on a floor
// z = 0 and a wall x = 0 (both 10 wide), a ball of radius 2 on the sides
// of both normals: contacts (2, y, 0) and (0, y, 2), centre (2, y, 2).
#include <gtest/gtest.h>

#include <cmath>

#include "../../model/tests/model_fixture.h"
#include "model/entity_data.h"
#include "model/eval_services.h"
#include "model/vec3.h"
#include "modelling/fillet_state.h"
#include "trimmed_test_surfaces.h"

namespace {

using namespace zor::modelling;
using zor::model::len;
using zor::model::operator-;
using fillet_test::plane_entity;
using fillet_test::plane_with_hole;

const double kO[] = {0, 0, 0}, kX[] = {10, 0, 0}, kY[] = {0, 10, 0}, kZ[] = {0, 0, 10};

class FilletContact : public zor::model::test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    zor::model::set_global_tolerance(0.05);
    set(plane_entity(kO, kX, kY), plane_entity(kO, kY, kZ));
  }
  // Floor (x, y) and wall (y, z) into the state, u2 (along y) held.
  static void set(Obj3D* floor, Obj3D* wall) {
    FilletState& f = fillet_state();
    f = FilletState{};
    f.s[0] = {floor, SurfaceOf(floor), 1, 1, 1};
    f.s[1] = {wall, SurfaceOf(wall), 1, 1, 1};
    f.u2_high = f.v2_high = 1;
    f.R1 = f.r = 2;
    f.r_diameter = 4;
    f.damping_mode = 1;
    f.max_halvings = 5;
    f.strict_trim = 1;
    f.u1 = 0.5, f.v1 = 0.3;  // (5, 3, 0)
    f.u2 = 0.3, f.v2 = 0.6;  // (0, 3, 6)
  }
};

TEST_F(FilletContact, BallBetweenTwoPlanesAtRightAngles) {
  FilletState& f = fillet_state();
  ASSERT_EQ(SolveFilletContact(), 0);
  const double g = len(f.C1 - f.C2);
  EXPECT_LE(g * g, 1e-8);
  EXPECT_NEAR(f.P1.x, 2, 1e-4);
  EXPECT_NEAR(f.P1.y, 3, 1e-4);
  EXPECT_NEAR(f.P1.z, 0, 1e-9);
  EXPECT_NEAR(f.P2.x, 0, 1e-9);
  EXPECT_NEAR(f.P2.y, 3, 1e-9);  // the held u2
  EXPECT_NEAR(f.P2.z, 2, 1e-4);
  EXPECT_NEAR(f.C1.x, 2, 1e-4);
  EXPECT_NEAR(f.C1.z, 2, 1e-4);
  EXPECT_EQ(f.outside1, 0);
  EXPECT_EQ(f.outside2, 0);
}

TEST_F(FilletContact, ContactTrimmedAwayOnTheWall) {
  // The wall's contact (0, 3, 2) is (0.3, 0.2) of its parameters.
  set(plane_entity(kO, kX, kY), plane_with_hole(kO, kY, kZ, 0.2, 0.1, 0.4, 0.3));
  FilletState& f = fillet_state();
  EXPECT_EQ(SolveFilletContact(), -2);
  EXPECT_EQ(f.outside1, 0);
  EXPECT_EQ(f.outside2, 1);
}

TEST_F(FilletContact, NoBallFitsWhenTheWallFacesAway) {
  FilletState& f = fillet_state();
  f.s[1].side = -1;
  EXPECT_EQ(SolveFilletContact(), 1);
  for (double p : {f.u1, f.v1, f.u2, f.v2}) {
    EXPECT_GE(p, 0);
    EXPECT_LE(p, 1);
  }
}

TEST_F(FilletContact, StartValuesOutsideTheRangeAreClamped) {
  FilletState& f = fillet_state();
  f.u1 = -3, f.v1 = 0.3, f.u2 = 0.3, f.v2 = 7;
  EXPECT_EQ(SolveFilletContact(), 0);
  EXPECT_NEAR(f.P1.x, 2, 1e-4);
}

TEST_F(FilletContact, RadiusRetryNearTheRangeEnd) {
  // Facing planes 4.04 apart: no ball of radius 2 touches both, one of
  // 2.02 does. Near the end of a range the solver retries with it and keeps
  // that ball (its contact directions are opposite), marked as perturbed.
  const double top[] = {0, 0, 4.04};
  set(plane_entity(kO, kX, kY), plane_entity(top, kY, kX));
  FilletState& f = fillet_state();
  f.radius_retry = 1;
  f.radius_step = 0.05;
  f.u1 = 0.02, f.v1 = 0.3, f.u2 = 0.3, f.v2 = 0.02;
  EXPECT_EQ(SolveFilletContact(), 0);
  EXPECT_EQ(f.perturbed, 1);
  EXPECT_DOUBLE_EQ(f.R1, 2);
  EXPECT_DOUBLE_EQ(f.r, 2);
  EXPECT_NEAR(f.C1.z, 2.02, 1e-6);
  // Away from every range end there is no retry.
  f.perturbed = 0;
  f.u1 = 0.5, f.v1 = 0.3, f.u2 = 0.3, f.v2 = 0.5;
  EXPECT_EQ(SolveFilletContact(), 1);
  EXPECT_EQ(f.perturbed, 0);
}

TEST(FilletPatchRule, StepsStopAtTheBorderOfTheirPatch) {
  struct Case {
    double before, after, e, want;
  } cases[] = {
      {2.7, 4.2, 1e-13, 3},           {2.3, 1.5, 1e-13, 2 - 1e-13}, {2.3, 1.5, 1e-5, 2 - 1e-5},
      {2.3, 2.9, 1e-13, 2.9},         {2.3, 1.5, 0, 2},             {0.5, 0.0, 1e-13, 0.0},
  };
  for (const Case& k : cases) EXPECT_DOUBLE_EQ(PatchLimit(k.before, k.after, k.e), k.want) << k.before << " " << k.after;
}

TEST_F(FilletContact, TwoRadiusLawAtItsReferencePoints) {
  FilletState& f = fillet_state();
  f.R1 = 1, f.R2 = 3, f.D = 1;
  f.u1 = 0.2, f.v1 = 0.5;  // (2, 5, 0)
  f.u2 = 0.5, f.v2 = 0.2;  // (0, 5, 2): both centres at (2, 5, 2)
  struct Case {
    Point3d Q1, Q2;
    double want;
  } cases[] = {
      {{2, 5, 2}, {2, 15, 2}, 1},  // at Q1: R1
      {{2, -5, 2}, {2, 5, 2}, 3},  // at Q2: R2
      {{2, 0, 2}, {2, 10, 2}, 2},  // halfway: the mean
      {{2, 5, 2}, {2, 5, 2}, 2},   // both weights zero: the mean
  };
  for (const Case& k : cases) {
    f.r = 2;
    f.Q1 = k.Q1, f.Q2 = k.Q2;
    UpdateTwoRadiusRadius();
    EXPECT_DOUBLE_EQ(f.r, k.want);
    EXPECT_DOUBLE_EQ(f.r_diameter, 2 * k.want);
  }
}

TEST_F(FilletContact, MinimumNormVariantMovesAllFour) {
  FilletState& f = fillet_state();
  EXPECT_EQ(SolveFilletContactMinNorm(), 0);
  EXPECT_NEAR(len(f.C1 - f.C2), 0, 1e-4);
  EXPECT_NEAR(f.P1.z, 0, 1e-9);
  EXPECT_NEAR(len(f.C1 - f.P1), 2, 1e-4);
}

TEST_F(FilletContact, FrameAndMergedPoints) {
  FilletState& f = fillet_state();
  f.merge_test = 1;
  f.u1 = 0.2, f.v1 = 0.5;
  f.u2 = 0.5, f.v2 = 0.2;
  EvalContactFrame();
  EXPECT_NEAR(len(f.T), 1, 1e-12);
  EXPECT_NEAR(std::fabs(f.T.y), 1, 1e-12);  // along the edge
  EXPECT_EQ(f.normals_parallel, 0);
  EXPECT_EQ(f.points_merged, 0);
  // Contact points 0.09 and 0.1 apart at tolerance 0.05: 2t = 0.1.
  struct Case {
    double x;
    int merged;
  } cases[] = {{0.09, 1}, {0.1, 0}};
  for (const Case& k : cases) {
    f.points_merged = 0;
    f.u1 = k.x / 10, f.v1 = 0.5;
    f.u2 = 0.5, f.v2 = 0;
    EvalContactFrame();
    EXPECT_EQ(f.points_merged, k.merged) << k.x;
  }
}

TEST_F(FilletContact, ParallelNormalsGiveNoDirection) {
  set(plane_entity(kO, kX, kY), plane_entity(kZ, kX, kY));
  FilletState& f = fillet_state();
  EvalContactFrame();
  EXPECT_EQ(f.normals_parallel, 1);
  EXPECT_EQ(len(f.march), 0);
}

TEST_F(FilletContact, StepLengthOnFlatSurfacesAndAtPatchBorders) {
  FilletState& f = fillet_state();
  f.u1 = 0.2, f.v1 = 0.5, f.u2 = 0.5, f.v2 = 0.2;
  EvalContactFrame();
  f.du1 = 0, f.dv1 = 0.1;
  EXPECT_DOUBLE_EQ(ContactStepLength(1, nullptr), 0.5);  // flat: 0.05 x 10
  // From the fourth point on, a step that would leave the patch ends just
  // beyond its border: u = 0.95 moving by 0.4 per unit length.
  f.point_count = 3;
  f.u1 = 0.95, f.du1 = 0.4, f.dv1 = 0;
  EXPECT_NEAR(ContactStepLength(1, nullptr), 0.05 / 0.4 + 0.0001, 1e-12);
}

TEST_F(FilletContact, RecordedStepsFillTheChains) {
  FilletState& f = fillet_state();
  for (int k = 0; k < 3; ++k) f.chains[k] = Obj3D_CreateChain();
  f.P1 = {1, 2, 3}, f.P2 = {4, 5, 6}, f.C1 = {7, 8, 9};
  ASSERT_EQ(RecordContactStep(), 1);
  EXPECT_EQ(f.point_count, 1);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(ChainOf(f.chains[k])->count, 1);
  EXPECT_EQ(ChainOf(f.chains[2])->head->point.z, 9);
  EXPECT_EQ(f.drawn[1].x, 4);
}

TEST_F(FilletContact, TrimBoundaryIsApproachedFromInside) {
  // The wall's hole starts at y = 5 (u = 0.5): contacts beyond it are out.
  set(plane_entity(kO, kX, kY), plane_with_hole(kO, kY, kZ, 0.5, 0.0, 0.9, 1.0));
  FilletState& f = fillet_state();
  f.strict_trim = 0;
  f.second_phase = 0;
  f.hold_v2 = 1;  // v2 held at the contact height, u2 solved
  const double inside[4] = {0.2, 0.3, 0.3, 0.2}, outside[4] = {0.2, 0.7, 0.7, 0.2};
  for (int i = 0; i < 4; ++i) f.last_inside[i] = inside[i];
  f.u1 = outside[0], f.v1 = outside[1], f.u2 = outside[2], f.v2 = outside[3];
  ASSERT_EQ(SolveFilletContact(), -2);
  ASSERT_EQ(ApproachTrimBoundary(), 0);
  EXPECT_NEAR(f.u2, 0.5, 0.001);
  EXPECT_LE(f.u2, 0.5);
  EXPECT_EQ(f.strict_trim, 0);
  EXPECT_DOUBLE_EQ(zor::model::global_tolerance(), 0.05);
}

}  // namespace
