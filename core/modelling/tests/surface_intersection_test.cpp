// The cases of the surface intersection's tracing, clipping and joining:
// open and closed branches, a hole, tangential contact, far-apart pairs,
// the tolerance cap, Esc (the comparison with OpenCASCADE's is in
// surface_intersection_occt_test.cpp).
#include "modelling/surface_intersection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../model/tests/model_fixture.h"
#include "intersection_surfaces.h"
#include "model/eval_services.h"
#include "model/surface_eval.h"
#include "platform/fault_injection.h"

namespace {

using namespace intersection_test;
using zor::model::global_tolerance;
using zor::model::set_global_tolerance;
using zor::model::ToleranceScope;

class SurfaceIntersection : public zor::model::test::ModelTest {
 protected:
  // Removes the Esc probe that a test may have installed, even when a failed ASSERT left that test
  // early. Otherwise the probe would go on being polled in later tests and could stop their
  // intersections.
  void TearDown() override {
    zor::model::set_esc_probe(nullptr);
    ModelTest::TearDown();
  }
};

// A corner and the two full edge vectors, so flat() covers x and y from -2 to 2. A parameter u
// maps to x = -2 + 4u.
const double kO1[] = {-2, -2, 0}, kA1[] = {4, 0, 0}, kB1[] = {0, 4, 0};  // the plane z = 0

SplineNet flat(double z) {
  const double o[] = {-2, -2, z};
  return plane(o, kA1, kB1);
}
// Reaches from -3 to 3 in y, past the plate of flat() on both sides, so it is the plate's border
// at y = -2 and y = 2 that ends a curve between the two.
SplineNet wall(double x) {  // the plane x = const across z = 0
  const double o[] = {x, -3, -1}, a[] = {0, 6, 0}, b[] = {0, 0, 2};
  return plane(o, a, b);
}

// The tolerance holds only until this returns; the branches outlive it in the caller's collector.
int trace(Obj3D* a, Obj3D* b, double tol, TraceCollector& c) {
  ToleranceScope scope(tol);
  return TraceSurfaceIntersection(a, b, c);
}

// Looks at all four parameters of the point, two for each surface, and takes both domains to be
// the unit square. A surface with another parameter range would need its own limits here.
bool on_domain_side(const TracePoint* n) {
  for (double v : n->p)
    if (std::fabs(v) < 1e-9 || std::fabs(v - 1) < 1e-9) return true;
  return false;
}

TEST_F(SurfaceIntersection, CrossingPlanesGiveOneBranchEndingOnDomainSides) {
  TraceCollector c;
  trace(make_surface(flat(0)), make_surface(wall(0.3)), 0.01, c);
  ASSERT_EQ(c.branches.size(), 1u);
  const TraceList* br = c.branches[0];
  EXPECT_TRUE(on_domain_side(br->first));
  EXPECT_TRUE(on_domain_side(br->last));
  // The plate bounds the common line to y from -2 to 2, a length of 4. The absolute value is
  // needed because the tracing may run either way along it.
  EXPECT_NEAR(std::fabs(br->first->P[1] - br->last->P[1]), 4, 1e-6);
}

TEST_F(SurfaceIntersection, ACylinderLoopClosesExactly) {
  TraceCollector c;
  trace(make_surface(cylinder(1, -1, 1)), make_surface(flat(0.2)), 0.01, c);
  ASSERT_EQ(c.branches.size(), 1u);
  const TraceList* br = c.branches[0];
  // The loop starts on the cylinder's seam, where its two ends meet with
  // u at 0 and at 1.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(br->first->P[k], br->last->P[k]);
  // On a circle of radius 1 a chord strays 0.01 from the arc when it spans about 0.283 radians, so
  // a full turn takes some 22 chords. A much smaller count would mean that the loop is too coarse
  // or was cut short.
  EXPECT_GT(br->count, 20);
}

TEST_F(SurfaceIntersection, ALoopInsideTheDomainClosesOnItsStart) {
  TraceCollector c;
  const double o[] = {-1, -1, 1}, a[] = {6, 0, 0}, b[] = {0, 6, 0};
  trace(make_surface(bump(4, 2)), make_surface(plane(o, a, b)), 0.01, c);
  ASSERT_EQ(c.branches.size(), 1u);
  const TraceList* br = c.branches[0];
  for (int k = 0; k < 3; ++k) EXPECT_EQ(br->first->P[k], br->last->P[k]);
  // Unlike the loop through the cylinder's seam, this one must return to the same parameters as
  // well as to the same point in space, since it crosses no border where u could jump.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(br->first->p[k], br->last->p[k]);
  EXPECT_FALSE(on_domain_side(br->first));
}

TEST_F(SurfaceIntersection, TangentialContactGivesNothing) {
  TraceCollector c;
  // The plane x = 1 touches the cylinder of radius 1 along a single line without crossing it.
  const double o[] = {1, -3, -1}, a[] = {0, 6, 0}, b[] = {0, 0, 2};
  trace(make_surface(cylinder(1, -1, 1)), make_surface(plane(o, a, b)), 0.01, c);
  EXPECT_TRUE(c.branches.empty());
}

TEST_F(SurfaceIntersection, FarApartPairsAreNeverEvaluated) {
  ToleranceScope scope(0.01);
  Obj3D* a = make_surface(flat(0));
  // A parameter range that no evaluation can meet: any would report 509.
  auto unevaluable = [](Obj3D* e) {
    SurfaceOf(e)->u_range = -1;
    return e;
  };
  // The gap of 1.02 lies just beyond the limit of 0.01 + 1 = 1.01; the gap of 1.0 used further
  // down lies just inside it.
  Obj3D* far = unevaluable(make_surface(flat(1.02)));
  EXPECT_FALSE(SurfaceBoxesNear(a, far, 0.01));
  zor::model::clear_errors();
  EXPECT_EQ(IntersectSurfaceEntities(a, far), nullptr);
  EXPECT_EQ(zor::model::last_error(), 0);
  // Within tolerance + 1 the pair is evaluated (and the probe reports).
  Obj3D* near = unevaluable(make_surface(flat(1.0)));
  EXPECT_TRUE(SurfaceBoxesNear(a, near, 0.01));
  IntersectSurfaceEntities(a, near);
  EXPECT_EQ(zor::model::last_error(), 509);
  zor::model::clear_errors();
}

// The tolerance in force when the Esc probe was last polled. The probes take no arguments, so they
// hand it to the test through this variable. A probe that returns 1 stops the intersection, one
// that returns 0 lets it go on.
double g_seen_tolerance = 0;
int esc_after_recording() {
  g_seen_tolerance = global_tolerance();
  return 1;
}
int no_esc_recording() {
  g_seen_tolerance = global_tolerance();
  return 0;
}

// The probe looks at the global tolerance from inside the call, where 0.5 must have become 0.1.
// The caller's 0.5 must be back afterwards on both ways out: the finished run and the one stopped
// by Esc.
TEST_F(SurfaceIntersection, ToleranceIsCappedForTheCallAndRestored) {
  ToleranceScope scope(0.5);
  Obj3D* a = make_surface(flat(0));
  Obj3D* b = make_surface(wall(0.3));
  zor::model::set_esc_probe(no_esc_recording);
  EntListNode* r = IntersectSurfaceEntities(a, b);
  EXPECT_EQ(g_seen_tolerance, 0.1);
  EXPECT_EQ(global_tolerance(), 0.5);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->next, nullptr);
  EntList_Free(&r);
  zor::model::set_esc_probe(esc_after_recording);
  EXPECT_EQ(IntersectSurfaceEntities(a, b), nullptr);
  EXPECT_EQ(g_seen_tolerance, 0.1);
  EXPECT_EQ(global_tolerance(), 0.5);
}

// The plate of flat(0) with a square hole in the middle of its parameter
// square (so |x|, |y| < 0.4 in space).
Obj3D* plate_with_hole() {
  // The loops are given as u, v, 0 triples with the first point repeated to close them. The hole
  // from 0.4 to 0.6 maps to -2 + 4 * 0.4 = -0.4 up to 0.4 in space.
  Obj3D* plate = make_surface(flat(0));
  const double outer[] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0};      // clockwise
  const double hole[] = {0.4, 0.4, 0, 0.6, 0.4, 0, 0.6, 0.6, 0, 0.4, 0.6, 0, 0.4, 0.4, 0};  // counter-clockwise
  Obj3D* lo = Obj3D_PolylineFromPoints(outer, 5);
  Obj3D* lh = Obj3D_PolylineFromPoints(hole, 5);
  // Each loop goes to the head of the surface's list: the outer one last.
  Obj3D_AttachToSurface(lh, plate);
  Obj3D_AttachToSurface(lo, plate);
  // Attaching the loops is followed by setting the flag by hand, as it is what marks the surface
  // as trimmed.
  plate->type |= kTypeTrimmed;
  return plate;
}

TEST_F(SurfaceIntersection, AHoleSplitsTheCurveInTwo) {
  ToleranceScope scope(0.01);
  Obj3D* plate = plate_with_hole();
  EntListNode* loops = SurfaceOf(plate)->curves;
  ASSERT_NE(loops, nullptr);
  ASSERT_EQ(CurveOf(loops->entity)->count, 5);
  // Tells the loops apart by their second point, which is (0, 1) on the outer loop and (0.6, 0.4)
  // on the hole. This checks the set-up before the result is judged.
  ASSERT_EQ(CurveOf(loops->entity)->points[1].y, 1.0) << "the outer loop comes first";
  // x = 0.1 is u = 0.525 on the plate, between 0.4 and 0.6, so the line runs into the hole. What
  // remains is y from -2 to -0.4 and from 0.4 to 2.
  EntListNode* r = IntersectSurfacePair(plate, make_surface(wall(0.1)));
  ASSERT_EQ(EntList_Count(r), 2);
  for (EntListNode* n = r; n; n = n->next) {
    const CurveRecord* cr = CurveOf(n->entity);
    const double y0 = cr->points[0].y, y1 = cr->points[cr->count - 1].y;
    // Neither the order of the two pieces nor their direction is fixed, so the ends are compared
    // by size: the nearer one lies on the hole, the farther one on the plate's border.
    EXPECT_NEAR(std::min(std::fabs(y0), std::fabs(y1)), 0.4, 1e-6);
    EXPECT_NEAR(std::max(std::fabs(y0), std::fabs(y1)), 2, 1e-6);
    for (int i = 0; i < cr->count; ++i) EXPECT_NEAR(cr->points[i].x, 0.1, 1e-9);
  }
  EntList_Free(&r);
  // A plane that misses the hole gives one curve.
  r = IntersectSurfacePair(plate, make_surface(wall(1.5)));
  // x = 1.5 is u = 0.875, past the hole's side at 0.6.
  EXPECT_EQ(EntList_Count(r), 1);
  EntList_Free(&r);
}

// The middle point gives each line three points, so that the count after a join shows whether the
// shared end was merged.
Obj3D* line(double x0, double y0, double x1, double y1) {
  const double p[] = {x0, y0, 0, (x0 + x1) / 2, (y0 + y1) / 2, 0, x1, y1, 0};
  return Obj3D_PolylineFromPoints(p, 3);
}

TEST_F(SurfaceIntersection, JoiningNeedsMeetingEndsLeavingOppositeWays) {
  ToleranceScope scope(0.01);
  const struct {
    double x0, y0, x1, y1;
    int curves;
  } cases[] = {
      {1, 0, 2, 0, 1},          // continues: joined
      {2, 0, 1.005, 0, 1},      // reversed, ends within the tolerance
      {1, 0, 0.5, 0, 2},        // folds back onto the first
      {1.02, 0, 2, 0, 2},       // ends too far apart
  };
  for (const auto& k : cases) {
    EntListNode* list = nullptr;
    EntList_Prepend(&list, line(k.x0, k.y0, k.x1, k.y1));
    // Prepending puts this line from (0, 0) to (1, 0) ahead of the case's line. The ends to be
    // joined therefore meet at x = 1, with gaps of 0, 0.005, 0 and 0.02 against a tolerance of
    // 0.01.
    EntList_Prepend(&list, line(0, 0, 1, 0));
    JoinIntersectionCurves(&list);
    EXPECT_EQ(EntList_Count(list), k.curves) << k.x0 << " " << k.x1;
    if (k.curves == 1) {
      // Three points and three points with the meeting ends merged into one: 3 + 3 - 1 = 5.
      EXPECT_EQ(CurveOf(list->entity)->count, 5);
    }
    EntList_Free(&list);
  }
}

// The two sheets share the border x = 0, and the plane y = 0.3 cuts a piece of length 2 from each.
// Only a join across the border gives one curve of length 4.
TEST_F(SurfaceIntersection, ShellCurvesJoinAcrossSurfaceBorders) {
  ToleranceScope scope(0.01);
  const double o1[] = {-2, -2, 0}, o2[] = {0, -2, 0}, a[] = {2, 0, 0}, b[] = {0, 4, 0};
  Obj3D* shell = Obj3D_CreateShell();
  Obj3D_ShellAddSurface(shell, make_surface(plane(o1, a, b)), 1);
  Obj3D_ShellAddSurface(shell, make_surface(plane(o2, a, b)), 1);
  const double wo[] = {-3, 0.3, -1}, wa[] = {6, 0, 0}, wb[] = {0, 0, 2};
  EntListNode* r = IntersectSurfaceEntities(shell, make_surface(plane(wo, wa, wb)));
  ASSERT_EQ(EntList_Count(r), 1);
  const CurveRecord* cr = CurveOf(r->entity);
  EXPECT_NEAR(std::fabs(cr->points[0].x - cr->points[cr->count - 1].x), 4, 1e-6);
  EntList_Free(&r);
}

TEST_F(SurfaceIntersection, OutOfMemoryStopsThePairWithOneMessage) {
  ToleranceScope scope(0.01);
  // Both surfaces are made before the fault is armed, so their own allocations do not use up the
  // nine that succeed.
  Obj3D* a = make_surface(cylinder(1, -1, 1));
  Obj3D* b = make_surface(flat(0.2));
  zor::model::clear_errors();
  // The tenth point of the first branch finds no memory.
  plat::fault::fail_after(plat::fault::Point::allocation, 9, plat::fault::Repeat::once);
  TraceCollector c;
  // The call returns 1 even though memory ran out. The failure shows only in the error list and in
  // the missing branches, as the half-traced one is dropped too.
  EXPECT_EQ(TraceSurfaceIntersection(a, b, c), 1);
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_TRUE(c.branches.empty());
  EXPECT_EQ(zor::model::error_count(), 1);
  EXPECT_EQ(zor::model::last_error(), 201);
}

TEST(SurfaceTrace, StepsAreClippedToTheDomain) {
  TraceDomain dom;
  // Only the first parameter runs to 2; the others keep the default upper limit of 1. From u = 1.9
  // a step has 0.1 left, so a step of 0.2 is halved as a whole, v included, to keep its direction.
  dom.max[0] = 2;
  const double p[4] = {1.9, 0.5, 0.5, 0.5};
  const struct {
    double step[4];
    int side;
    double out[4];
  } cases[] = {
      {{0.05, 0.1, 0, 0}, -1, {0.05, 0.1, 0, 0}},      // inside
      {{0.2, 0.1, 0, 0}, 0, {0.1, 0.05, 0, 0}},        // scaled onto u = 2
      {{0, -0.6, 0, 0}, 1, {0, -0.5, 0, 0}},           // onto v = 0
      {{0.1005, 0.1, 0, 0}, 0, {0.1, 0.1, 0, 0}},      // a small overshoot is cut, not scaled
  };
  for (const auto& k : cases) {
    double out[4];
    EXPECT_EQ(ClipStepToDomain(dom, p, k.step, out), k.side);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], k.out[i], 1e-12) << k.side << " " << i;
  }
  double q[4] = {-0.1, 0.5, 1.2, 0.3};
  // Two parameters are out of range here, yet the result is 1: it tells that something was
  // clamped, not how much.
  EXPECT_EQ(ClampToDomain(dom, q), 1);
  EXPECT_EQ(q[0], 0);
  EXPECT_EQ(q[2], 1);
}

TEST(SurfaceTrace, NearnessOfPointsToSegments) {
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  const struct {
    double X[3];
    bool near;
  } cases[] = {
      {{0.5, 0.009, 0}, true}, {{0.5, 0.011, 0}, false}, {{-0.009, 0, 0}, true},
      {{1.0, 0.0, 0.01}, false},  // strict: exactly the tolerance away
      {{1.011, 0, 0}, false},
  };
  // The points at x = -0.009 and x = 1.011 both lie on the segment's line, so they show that the
  // distance is taken to the end points beyond either end.
  for (const auto& k : cases) EXPECT_EQ(PointNearSegment(a, b, k.X, 0.01), k.near) << k.X[0] << " " << k.X[1];
  TraceList branch;
  for (int i = 0; i < 12; ++i) {
    auto* n = static_cast<TracePoint*>(zor::model::model_malloc(sizeof(TracePoint)));
    // The memory from model_malloc is raw, so the node is constructed in place before its fields
    // are set.
    new (n) TracePoint;
    // The points keep advancing by 0.1 in space, so the stall is one of the parameters alone.
    n->P[0] = i * 0.1;
    n->p[0] = i < 2 ? i * 0.1 : 0.1;  // stalls after the second point
    branch.link(n, 0);
  }
  EXPECT_FALSE(BranchKeepsMoving(branch, 0));
  EXPECT_TRUE(BranchKeepsMoving(branch, 1));
  const double back[4] = {0, 0, 0, 0};
  TraceList two;
  for (int i = 0; i < 2; ++i) {
    auto* n = static_cast<TracePoint*>(zor::model::model_malloc(sizeof(TracePoint)));
    new (n) TracePoint;
    n->p[0] = 0.1 * (i + 1);
    two.link(n, 0);
  }
  // The branch goes from 0.1 to 0.2 in its first parameter. A next point at 0 turns back, while
  // one at 0.3 carries on.
  EXPECT_FALSE(BranchKeepsDirection(two, back, 0));
  const double on[4] = {0.3, 0, 0, 0};
  EXPECT_TRUE(BranchKeepsDirection(two, on, 0));
}

}  // namespace
