// Extension of fillet pieces to the surface boundaries: a wall that ends
// before the floor does, so that the fillet's floor side is lengthened
// over the floor to its edge; the exit point in the parameter plane; the
// march straight in the parameter plane of a ruled floor.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "../../model/tests/model_fixture.h"
#include "fillet_engine_fixture.h"
#include "model/eval_services.h"
#include "model/vec3.h"
#include "modelling/fillet_entities.h"
#include "modelling/fillet_extension.h"
#include "modelling/surfaces_from_curves.h"
#include "trimmed_test_surfaces.h"

namespace {

using namespace zor::modelling;
using fillet_test::PairLists;
using fillet_test::plane_entity;
using fillet_test::points_of;
using fillet_test::set_pair;
using zor::model::len;
using zor::model::operator-;

const double kO[] = {0, 0, 0}, kX[] = {10, 0, 0}, kY[] = {0, 10, 0}, kZ[] = {0, 0, 10}, kY8[] = {0, 8, 0};
constexpr double kTol = 0.05;

class FilletExtension : public fillet_test::FilletEngineTest {};

bool unset(const Point3d& p) { return p.x == DBL_MAX && p.y == DBL_MAX && p.z == DBL_MAX; }

TEST_F(FilletExtension, OnlyTheEndExtendedGivesUnsetPointsThenTheEndGroup) {
  // Floor over y in [0, 10], wall over y in [0, 8]: at y = 8 the wall
  // ends while the floor goes on.
  set_pair(plane_entity(kO, kX, kY), 1, plane_entity(kO, kY8, kZ), 1, 2);
  FilletState& f = fillet_state();
  f.surface_result = 1;
  f.options = kExtend | kTrimExt | kTrimBase;
  PairLists lists;
  ASSERT_EQ(ContactChainsForPair(lists.l), 1);
  ASSERT_EQ(EntList_Count(lists.l[kListEndPoints]), 1);
  const auto c1 = points_of(lists.at(kListContacts, 0));
  const auto c2 = points_of(lists.at(kListContacts, 1));
  const auto cc = points_of(lists.at(kListCentres, 0));
  ASSERT_GT(c1.size(), 2u);
  ASSERT_NEAR(c1.front().y, 0, kTol) << "the march runs from y = 0";
  // The floor side and the centres are lengthened to the floor's edge, the
  // wall side is carried along.
  EXPECT_NEAR(c1.back().y, 10, kTol);
  EXPECT_NEAR(c1.back().x, 2, 1e-3);
  EXPECT_NEAR(cc.back().y, 10, kTol);
  EXPECT_NEAR(cc.back().z, 2, 1e-3);
  EXPECT_NEAR(c2.back().y, 10, kTol);
  ASSERT_EQ(c1.size(), cc.size());
  ASSERT_EQ(c1.size(), c2.size());
  const auto ends = points_of(lists.at(kListEndPoints, 0));
  ASSERT_EQ(ends.size(), 8u);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(unset(ends[i])) << i;
  EXPECT_NEAR(len(ends[4] - Point3d{2, 8, 0}), 0, kTol);   // floor side before the extension
  EXPECT_NEAR(len(ends[5] - Point3d{2, 8, 2}), 0, kTol);   // centre
  EXPECT_NEAR(len(ends[6] - Point3d{0, 8, 2}), 0, kTol);   // wall side
  EXPECT_NEAR(len(ends[7] - Point3d{2, 10, 0}), 0, kTol);  // the far point on the floor's edge
  // Both sides now span their surfaces: their parameter chains are kept;
  // the boundary chains run along the lengthened sides.
  EXPECT_NE(lists.at(kListParams, 0), nullptr);
  EXPECT_NE(lists.at(kListParams, 1), nullptr);
  const auto b1 = points_of(lists.at(kListBoundaries, 0));
  ASSERT_FALSE(b1.empty());
  EXPECT_NEAR(b1.back().y, 10, kTol);
  const auto b2 = points_of(lists.at(kListBoundaries, 1));
  ASSERT_FALSE(b2.empty());
  EXPECT_NEAR(b2.back().y, 8, kTol);
}

TEST_F(FilletExtension, CurveResultLengthensOnlyTheBoundaryChains) {
  set_pair(plane_entity(kO, kX, kY), 1, plane_entity(kO, kY8, kZ), 1, 2);
  FilletState& f = fillet_state();
  f.surface_result = 0;
  f.options = kExtend | kMakeCurves;
  PairLists lists;
  ASSERT_EQ(ContactChainsForPair(lists.l), 1);
  const auto c1 = points_of(lists.at(kListContacts, 0));
  EXPECT_NEAR(std::max(c1.front().y, c1.back().y), 8, kTol);
  const auto b1 = points_of(lists.at(kListBoundaries, 0));
  ASSERT_FALSE(b1.empty());
  EXPECT_NEAR(std::max(b1.front().y, b1.back().y), 10, kTol);
  // No spanning flags without a surface result: no parameter chain kept.
  EXPECT_EQ(lists.at(kListParams, 0), nullptr);
  EXPECT_EQ(lists.at(kListParams, 1), nullptr);
  // The end-point list has no points without option bit 4.
  EXPECT_TRUE(points_of(lists.at(kListEndPoints, 0)).empty());
}

TEST_F(FilletExtension, ExitPointInTheParameterPlane) {
  Obj3D* plane = plane_entity(kO, kX, kY);
  struct Case {
    Point3d P, Q, exit;
  } cases[] = {
      {{0.5, 0.5, 0}, {0.25, 0.25, 0}, {1, 1, 0}},  // the corner: the edge v = 1 comes first
      {{0.5, 0.5, 0}, {0.5, 0.6, 0}, {0.5, 0, 0}},
      {{0.2, 0.5, 0}, {0.3, 0.5, 0}, {0, 0.5, 0}},
  };
  for (const Case& c : cases) {
    Point3d e{};
    ASSERT_EQ(ParameterExitPoint(SurfaceOf(plane), c.P, c.Q, &e), 1);
    EXPECT_NEAR(len(e - c.exit), 0, 1e-12);
  }
  Point3d e{};
  EXPECT_EQ(ParameterExitPoint(SurfaceOf(plane), {0.5, 0.5, 0}, {0.5, 0.5, 0}, &e), 0);
  // A trimmed plane: the continuation leaves through the hole's edge.
  Obj3D* holed = fillet_test::plane_with_hole(kO, kX, kY, 0.6, 0.2, 0.8, 0.8);
  ASSERT_EQ(ParameterExitPoint(SurfaceOf(holed), {0.3, 0.5, 0}, {0.2, 0.5, 0}, &e), 1);
  EXPECT_NEAR(e.x, 0.6, 1e-9);
  EXPECT_NEAR(e.y, 0.5, 1e-9);
}

TEST_F(FilletExtension, StraightMarchInTheParameterPlaneOfARuledFloor) {
  Obj3D* a = zor::model::test::make_polyline({{0, 0, 0}, {10.0 / 3, 0, 0}, {20.0 / 3, 0, 0}, {10, 0, 0}});
  Obj3D* b = zor::model::test::make_polyline({{0, 10, 0}, {10.0 / 3, 10, 0}, {20.0 / 3, 10, 0}, {10, 10, 0}});
  Obj3D_SetType(a, kTypeSpline);
  Obj3D_SetType(b, kTypeSpline);
  Obj3D* floor = RuledSurface(a, b);
  ASSERT_NE(floor, nullptr);
  ASSERT_EQ(SurfaceOf(floor)->kind, kSurfRuled);
  Obj3D* piece[3] = {Obj3D_CreateChain(), Obj3D_CreateChain(), Obj3D_CreateChain()};
  for (int i = 0; i <= 8; ++i) {
    Obj3D_ChainAddPoint(piece[0], 2, i, 0);
    Obj3D_ChainAddPoint(piece[1], 0, i, 2);
    Obj3D_ChainAddPoint(piece[2], 2, i, 2);
  }
  EndExtension ext;
  ASSERT_EQ(ExtendPieceEnd(0, 0, piece, SurfaceOf(floor), {0.2, 0.8, 0}, {0.2, 0.7, 0}, &ext, 2), 1);
  ASSERT_FALSE(ext.uv.empty());
  EXPECT_NEAR(ext.far.y, 10, 1e-6);
  EXPECT_NEAR(ext.far.x, 2, 1e-6);
  EXPECT_NEAR(ext.uv.back().y, 1, 1e-9);
  for (size_t i = 0; i < ext.c.size(); ++i) {
    EXPECT_NEAR(ext.c[i].z, 2, 1e-6);
    EXPECT_NEAR(ext.b[i].x, 0, 1e-6);  // the wall side carried with the centre
  }
  EXPECT_DOUBLE_EQ(zor::model::global_tolerance(), kTol);
}

TEST_F(FilletExtension, TangentMarchStopsAtATrimBoundaryRightAfterTheEnd) {
  // The floor's hole begins at y = 8.2, 0.2 past the chain's end: the first
  // step (0.33) falls into it and the bisection finds its edge.
  Obj3D* floor = fillet_test::plane_with_hole(kO, kX, kY, 0.1, 0.82, 0.3, 0.99);
  Obj3D* piece[3] = {Obj3D_CreateChain(), Obj3D_CreateChain(), Obj3D_CreateChain()};
  for (int i = 0; i <= 8; ++i) {
    Obj3D_ChainAddPoint(piece[0], 2, i, 0);
    Obj3D_ChainAddPoint(piece[1], 0, i, 2);
    Obj3D_ChainAddPoint(piece[2], 2, i, 2);
  }
  EndExtension ext;
  ASSERT_EQ(ExtendPieceEnd(0, 0, piece, SurfaceOf(floor), {0.2, 0.8, 0}, {0.2, 0.7, 0}, &ext, 2), 1);
  ASSERT_EQ(ext.uv.size(), 1u);
  EXPECT_NEAR(ext.far.y, 8.2, 1e-4);
  EXPECT_NEAR(ext.far.x, 2, 1e-6);
  EXPECT_NEAR(ext.c[0].z, 2, 1e-6);
  EXPECT_DOUBLE_EQ(zor::model::global_tolerance(), kTol);
}

TEST_F(FilletExtension, PrependingRunsFromTheOutermostPoint) {
  Obj3D* chain = Obj3D_CreateChain();
  for (int i = 0; i < 3; ++i) Obj3D_ChainAddPoint(chain, i, 0, 0);
  ASSERT_EQ(ExtendChainByPoints(1, &chain, {{-1, 0, 0}, {-2, 0, 0}}), 1);
  ASSERT_EQ(ExtendChainByPoints(0, &chain, {{3, 0, 0}}), 1);
  const auto pts = points_of(chain);
  ASSERT_EQ(pts.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(pts[i].x, i - 2);
}

}  // namespace
