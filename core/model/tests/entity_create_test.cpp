// Constructors and the changes of type data.
#include <vector>

#include "model_fixture.h"
#include "platform/fault_injection.h"

namespace zor::model::test {
namespace {

using EntityCreateTest = ModelTest;

// Follows the next links from the head, so a lost link or a wrong order shows up as a different
// vector. The argument must be a non-null chain, since its data is read unchecked.
std::vector<int> chain_numbers(Obj3D* chain) {
  std::vector<int> numbers;
  for (PointNode* n = ChainOf(chain)->head; n; n = n->next) numbers.push_back(n->number);
  return numbers;
}

// Nothing is committed here, so each new entity is appended to the pending list and must be its
// tail right after its constructor returns.
TEST_F(EntityCreateTest, ConstructorsGiveTypeDataStateAndPendingPlace) {
  struct Case {
    Obj3D* (*make)();
    uint32_t type;
  };
  const Case cases[] = {
      {[] { return Obj3D_CreatePoint(1, 2, 3); }, kTypePoint},
      {[] { return Obj3D_CreatePolyline(5); }, kTypePolyline},
      {[] { return Obj3D_CreateChain(); }, kTypeChain},
      {[] { return Obj3D_CreateSurface(); }, kTypeSurface},
      {[] { return Obj3D_CreateShell(); }, kTypeShell},
      {[] { return Obj3D_CreatePlane(); }, kTypePlane},
  };
  for (const Case& c : cases) {
    Obj3D* e = c.make();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, c.type);
    EXPECT_EQ(e->state, kStateNew);
    EXPECT_EQ(e->level, 0);
    EXPECT_NE(e->data, nullptr);
    EXPECT_EQ(pending_list().tail, e);
  }
  Obj3D* poly = Obj3D_CreatePolyline(5);
  // The 5 given to the constructor does not become the point count: count starts at 0, and
  // strip_count at -1.
  EXPECT_EQ(CurveOf(poly)->count, 0);
  EXPECT_EQ(CurveOf(poly)->strip_count, -1);
  // The head is still the point of the first case, made at (1, 2, 3), so its box starts at 1 in x
  // and ends at 3 in z.
  Obj3D* point = pending_list().head;
  EXPECT_EQ(point->ext_min[0], 1);
  EXPECT_EQ(point->ext_max[2], 3);
  EXPECT_EQ(PointOf(point)->number, 0);
}

// The extremes are spread over the points, so an extent taken from one end alone fails: a gives
// the largest y (5) and smallest z (-2), b the smallest x (-3).
TEST_F(EntityCreateTest, LineAndPolylineFromPointsGetTheirExtent) {
  double a[3] = {1, 5, -2}, b[3] = {-3, 0, 4};
  Obj3D* line = Obj3D_CreateLine(a, b);
  EXPECT_EQ(CurveOf(line)->count, 2);
  EXPECT_EQ(line->ext_min[0], -3);
  EXPECT_EQ(line->ext_max[1], 5);
  EXPECT_EQ(line->ext_min[2], -2);
  Obj3D* poly = make_polyline({{0, 0, 0}, {2, 7, 1}, {-1, 3, 9}});
  EXPECT_EQ(CurveOf(poly)->count, 3);
  EXPECT_EQ(poly->ext_min[0], -1);
  EXPECT_EQ(poly->ext_max[1], 7);
  EXPECT_EQ(poly->ext_max[2], 9);
}

TEST_F(EntityCreateTest, CommittedPointEndsInTheModelOnTheWorkingLevel) {
  // Must come before the constructor, which commits the point within the same call and takes the
  // level from here.
  SetWorkingLevel(2);
  Obj3D* p = Obj3D_CreatePointInModel(0, 0, 0);
  EXPECT_EQ(model_list().head, p);
  EXPECT_EQ(p->level, 2);
  EXPECT_EQ(GetModelChanged(), 1);
}

// Fails the allocations of a point one at a time: with 0 the first fails, with 1 the first
// succeeds and the second fails. Either way no pending entity and no live id may remain.
TEST_F(EntityCreateTest, ConstructorWithoutMemoryFreesWhatItMadeAndGivesTheIdBack) {
  for (int failing = 0; failing < 2; ++failing) {
    // Without this, the 201 of the first pass would still satisfy the check in the second.
    clear_errors();
    plat::fault::fail_after(plat::fault::Point::allocation, failing);
    EXPECT_EQ(Obj3D_CreatePoint(0, 0, 0), nullptr);
    plat::fault::stop(plat::fault::Point::allocation);
    // Proves that the failure was really hit. The count is 1 on both passes, so it does not add up
    // from one fail_after to the next.
    EXPECT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1);
    EXPECT_EQ(last_error(), 201);
    EXPECT_EQ(pending_list().head, nullptr);
    EXPECT_EQ(Obj3D_LiveIdCount(), 0);
  }
  plat::fault::fail_after(plat::fault::Point::allocation, 2);  // record and curve record, not its points
  EXPECT_EQ(Obj3D_CreatePolyline(4), nullptr);
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1);
  EXPECT_EQ(Obj3D_LiveIdCount(), 0);
}

TEST_F(EntityCreateTest, ChainPointsAreNumberedAndTheFirstSetsTheExtent) {
  Obj3D* chain = Obj3D_CreateChain();
  ASSERT_EQ(Obj3D_ChainAddPoint(chain, 2, 3, 4), 1);
  EXPECT_EQ(chain->ext_min[0], 2);
  EXPECT_EQ(chain->ext_max[2], 4);
  Obj3D_ChainAddPoint(chain, 10, 10, 10);
  EXPECT_EQ(chain->ext_max[0], 2);  // later points do not widen it
  EXPECT_EQ(chain_numbers(chain), (std::vector<int>{1, 2}));
  // Two removals empty the chain and must also reset head; a third finds nothing and returns 0, as
  // does a null chain.
  EXPECT_EQ(Obj3D_ChainRemoveLast(chain), 1);
  EXPECT_EQ(Obj3D_ChainRemoveLast(chain), 1);
  EXPECT_EQ(ChainOf(chain)->count, 0);
  EXPECT_EQ(ChainOf(chain)->head, nullptr);
  EXPECT_EQ(Obj3D_ChainRemoveLast(chain), 0);
  EXPECT_EQ(Obj3D_ChainRemoveLast(nullptr), 0);
  // A polyline is refused because of its type, with error 302, although it is a valid entity.
  EXPECT_EQ(Obj3D_ChainAddPoint(Obj3D_CreatePolyline(1), 0, 0, 0), 0);
  EXPECT_EQ(last_error(), 302);
}

TEST_F(EntityCreateTest, CurveToChainAndBack) {
  Obj3D* spline = make_polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 1, 0}, {5, 1, 0}, {6, 1, 0}});
  // Changing the type in place is enough, as a spline uses the same curve record as a polyline.
  // Seven points fit the 3k + 1 rule with k = 2.
  spline->type = kTypeSpline;
  CurveOf(spline)->carried = 2.5;
  Obj3D* chain = Obj3D_CurveToChain(spline);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain_numbers(chain), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(ChainOf(chain)->carried, 2.5);
  EXPECT_EQ(ChainOf(chain)->tail->point.x, 6);

  Obj3D* poly = Obj3D_ChainToPolyline(chain);
  ASSERT_NE(poly, nullptr);
  EXPECT_EQ(poly->type, kTypePolyline);
  EXPECT_EQ(CurveOf(poly)->count, 7);
  EXPECT_EQ(CurveOf(poly)->carried, 2.5);
  // Compare gives 0 for equal records, so the round trip loses no point. Only the type differs:
  // the spline comes back as a polyline.
  EXPECT_EQ(CurveRecord_Compare(CurveOf(poly), CurveOf(spline)), 0);

  // Each converter refuses the other's input. The errors are cleared in between so that the second
  // 302 must be a new one.
  EXPECT_EQ(Obj3D_CurveToChain(chain), nullptr);
  EXPECT_EQ(last_error(), 302);
  clear_errors();
  EXPECT_EQ(Obj3D_ChainToPolyline(poly), nullptr);
  EXPECT_EQ(last_error(), 302);
}

TEST_F(EntityCreateTest, CurveToChainWithoutMemoryReturnsTheChainMadeSoFar) {
  Obj3D* poly = make_polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  // Each point takes a node of its own, so the fourth allocation is the second node. The result
  // holds one of three points: a caller must look at the error, since a non-null chain does not
  // mean a complete one.
  plat::fault::fail_after(plat::fault::Point::allocation, 3);  // record, chain data, first node
  Obj3D* chain = Obj3D_CurveToChain(poly);
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(ChainOf(chain)->count, 1);
  EXPECT_EQ(last_error(), 201);
}

TEST_F(EntityCreateTest, AttachingClampsParametersIntoTheSurface) {
  Obj3D* surface = Obj3D_CreateSurface();
  SurfaceOf(surface)->u_range = 1;
  SurfaceOf(surface)->v_range = 2;
  // x is clamped to [0, u_range] and y to [0, v_range], while z is left alone: (-0.5, 2.5, 7)
  // becomes (0, 2, 7), (0.5, 1, 3) stays, and (4, -1, 0) becomes (1, 0, 0).
  Obj3D* poly = make_polyline({{-0.5, 2.5, 7}, {0.5, 1, 3}, {4, -1, 0}});
  ASSERT_EQ(Obj3D_AttachToSurface(poly, surface), 1);
  const Point3d* p = CurveOf(poly)->points;
  EXPECT_EQ(p[0].x, 0);
  EXPECT_EQ(p[0].y, 2);
  EXPECT_EQ(p[0].z, 7);
  EXPECT_EQ(p[1].x, 0.5);
  EXPECT_EQ(p[2].x, 1);
  EXPECT_EQ(p[2].y, 0);
  EXPECT_TRUE(poly->type & kTypeOnSurface);
  EXPECT_EQ(CurveOf(poly)->carrier, surface);

  Obj3D* chain = Obj3D_CreateChain();
  Obj3D_ChainAddPoint(chain, 3, 3, 3);
  ASSERT_EQ(Obj3D_AttachToSurface(chain, surface), 1);
  EXPECT_EQ(ChainOf(chain)->head->point.x, 1);
  EXPECT_EQ(SurfaceOf(surface)->curves->entity, chain);  // at the head
  // The polyline attached earlier is still listed behind the chain.
  EXPECT_EQ(EntList_Count(SurfaceOf(surface)->curves), 2);

  EXPECT_EQ(Obj3D_AttachToSurface(nullptr, surface), 0);
  EXPECT_EQ(Obj3D_AttachToSurface(Obj3D_CreatePoint(0, 0, 0), surface), 0);
  EXPECT_EQ(last_error(), 302);
}

TEST_F(EntityCreateTest, ShellTakesSurfacesOffTheLists) {
  Obj3D* shell = Obj3D_CreateShell();
  Obj3D* s1 = Obj3D_CreateSurface();
  Obj3D* s2 = Obj3D_CreateSurface();
  // One surface is pending and the other in the model, so the shell has to take them off different
  // lists.
  Obj3D_Commit(s2);
  ASSERT_EQ(Obj3D_ShellAddSurface(shell, s1, 0), 1);
  ASSERT_EQ(Obj3D_ShellAddSurface(shell, s2, 1), 1);
  ShellData* sh = ShellOf(shell);
  EXPECT_EQ(sh->count, 2);
  EXPECT_EQ(sh->members[1], s2);
  EXPECT_EQ(sh->flags[1], 1);
  EXPECT_EQ(model_list().head, nullptr);
  // Head and tail are both the shell, so s1 has left the pending list and the shell itself stays
  // on it.
  EXPECT_EQ(pending_list().head, shell);
  EXPECT_EQ(pending_list().tail, shell);
}

TEST_F(EntityCreateTest, ShellThatCannotGrowKeepsItsMembers) {
  Obj3D* shell = Obj3D_CreateShell();
  Obj3D* s1 = Obj3D_CreateSurface();
  Obj3D* s2 = Obj3D_CreateSurface();
  ASSERT_EQ(Obj3D_ShellAddSurface(shell, s1, 0), 1);
  // Growing takes at least two allocations. Whichever of them fails, the count and the first
  // member must be as before.
  for (int failing : {0, 1}) {
    plat::fault::fail_after(plat::fault::Point::allocation, failing);
    EXPECT_EQ(Obj3D_ShellAddSurface(shell, s2, 0), 0);
    plat::fault::stop(plat::fault::Point::allocation);
    EXPECT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1);
    EXPECT_EQ(last_error(), 201);
    EXPECT_EQ(ShellOf(shell)->count, 1);
    EXPECT_EQ(ShellOf(shell)->members[0], s1);
    EXPECT_EQ(pending_list().tail, s2);  // refused: still the command's
  }
}

TEST_F(EntityCreateTest, PlanePositionGivesTheNormal) {
  struct Case {
    double x[3], y[3], v[3];
  };
  // The normal is the cross product x × y, in that order: x = (1, 0, 0) and y = (0, 0, 1) give (0,
  // -1, 0), where y × x would give (0, 1, 0).
  const Case cases[] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
                        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
  for (const Case& c : cases) {
    Obj3D* plane = Obj3D_CreatePlane();
    double origin[3] = {1, 2, 3};
    Obj3D_SetPlaneFrame(plane, origin, c.x, c.y);
    double o[3], v[3], x[3];
    GetPlanePosition_2D(plane, o, v, x);
    EXPECT_EQ(o[2], 3);
    EXPECT_EQ(x[0], c.x[0]);
    // Exact comparison works because the axes hold only 0 and 1, and a negative zero compares
    // equal to 0.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(v[k], c.v[k]) << k;
    double o2[3], x2[3], y2[3];
    Obj3D_GetPlaneFrame(plane, o2, x2, y2);
    EXPECT_EQ(y2[2], c.y[2]);
  }
}

}  // namespace
}  // namespace zor::model::test
