// The fillet engine's entity utilities and point-to-chain distances.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "../../model/tests/model_fixture.h"
#include "fillet_engine_fixture.h"
#include "model/curve_eval.h"
#include "model/vec3.h"
#include "modelling/fillet_entities.h"

namespace {

using namespace zor::modelling;
using fillet_test::points_of;
using zor::model::len;
using zor::model::operator-;
using zor::model::test::make_polyline;

class FilletEntities : public zor::model::test::ModelTest {};

TEST_F(FilletEntities, JoiningPolylinesKeepsTheJointOnce) {
  Obj3D* a = make_polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  Obj3D* b = make_polyline({{2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}});
  Obj3D* j = JoinPolylinePair(a, b);
  ASSERT_NE(j, nullptr);
  const auto pts = points_of(j);
  ASSERT_EQ(pts.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(pts[i].x, i);
  // Nothing is joined, and nothing deleted, when one has no points.
  Obj3D* c = make_polyline({{0, 0, 0}, {1, 0, 0}});
  EXPECT_EQ(JoinPolylinePair(c, Obj3D_CreateChain()), nullptr);
  EXPECT_NE(CurveOf(c), nullptr);
}

TEST_F(FilletEntities, ReferencesConvertInPlace) {
  Obj3D* ref = nullptr;
  DeleteEntityRef(&ref);  // an empty reference: nothing happens
  ref = Obj3D_CreateChain();
  Obj3D_ChainAddPoint(ref, 1, 2, 3);
  Obj3D_ChainAddPoint(ref, 4, 5, 6);
  ASSERT_NE(ChainToPolylineInPlace(&ref), nullptr);
  EXPECT_TRUE(ref->type & kTypePolyline);
  ASSERT_NE(CurveToChainInPlace(&ref), nullptr);
  EXPECT_TRUE(ref->type & kTypeChain);
  EXPECT_EQ(points_of(ref).size(), 2u);
  Point3d* pts;
  int n;
  EXPECT_EQ(CurvePointArray(ref, &pts, &n), 0);  // a chain has no array
  DeleteEntityRef(&ref);
  EXPECT_EQ(ref, nullptr);
  Point3d p = PointFromCoords(1, 2, 3), q{};
  CopyPoint(&q, &p);
  EXPECT_DOUBLE_EQ(q.z, 3);
}

TEST_F(FilletEntities, ArcThroughThreePoints) {
  struct Case {
    Point3d p[3];
    Point3d centre;
    double radius;
  } cases[] = {
      {{{2, 0, 1}, {0, 2, 1}, {-2, 0, 1}}, {0, 0, 1}, 2},                                    // parallel to XY
      {{{2, 5, 0}, {2 - std::sqrt(2.0), 5, 2 - std::sqrt(2.0)}, {0, 5, 2}}, {2, 5, 2}, 2},  // vertical plane
      {{{1, 1, 1}, {2, 1, 3}, {1, 4, 2}}, {0, 0, 0}, -1},                                    // general plane
  };
  for (const Case& c : cases) {
    const Point3d before[3] = {c.p[0], c.p[1], c.p[2]};
    Obj3D* arc = ArcCurveThroughPoints(c.p, 0);
    ASSERT_NE(arc, nullptr);
    // The caller's points stay as they were.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(len(c.p[i] - before[i]), 0);
    const CurveRecord* r = CurveOf(arc);
    ASSERT_TRUE(arc->type & kTypeSpline);
    EXPECT_LT(len(r->points[0] - c.p[0]), 1e-9);
    EXPECT_LT(len(r->points[r->count - 1] - c.p[2]), 1e-9);
    if (c.radius > 0)
      for (int i = 0; i <= 20; ++i) {
        double P[3];
        curve_eval(r, (r->count - 1) / 3.0 * i / 20, P);
        EXPECT_NEAR(len(zor::model::P3(P) - c.centre), c.radius, 1e-3);
      }
  }
  const Point3d line[3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
  EXPECT_EQ(ArcCurveThroughPoints(line, 0), nullptr);
  const Point3d quarter[3] = {{1, 0, 0}, {std::sqrt(0.5), std::sqrt(0.5), 0}, {0, 1, 0}};
  Obj3D* arc = ArcCurveThroughPoints(quarter, 4);
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(CurveOf(arc)->count, 13);
}

TEST(FilletPointChain, ChordDistances) {
  const Point3d A{0, 0, 0}, B{10, 0, 0};
  struct Case {
    Point3d a, b, p;
    double d, want;
  } cases[] = {
      {A, B, {5, 1, 0}, 5, 1},
      {A, B, {5, 6, 0}, 5, 5},            // beyond the limit
      {A, B, {12, 0, 0}, 5, 2},           // past the end: to the end point
      {A, B, {-3, 4, 0}, 10, 5},          // before the start: to the start
      {A, A, {3, 4, 0}, 10, 5},           // a point segment: |PA|
      {A, A, {3, 4, 0}, 4, 4},            // ... beyond the limit
      {A, B, {5, 20, 0}, 5, 5},           // both ends far along y
      // On the chord's line, where the squared distance rounds below 0: a
      // pick on a contact chain lies on its segment, at distance 0.
      {{62, 20.832050294337844, 0}, {62, 21.664100588675687, 0}, {62, 21, 0}, 1, 0},
      {A, {1, 1, 1}, {1.3, 1.3, 1.3}, 1, 0.3 * std::sqrt(3.0)},
      {A, {2, 2, 2}, {1.3, 1.3, 1.3}, 1, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(PointChordDistance(c.a, c.b, c.p, c.d), c.want, 1e-12);
}

TEST_F(FilletEntities, PointNearAChain) {
  Obj3D* chain = Obj3D_CreateChain();
  Obj3D_ChainAddPoint(chain, 0, 0, 0);
  EXPECT_EQ(PointNearChain({0, 0, 0}, chain, 1), 0);  // one point: no segment
  Obj3D_ChainAddPoint(chain, 10, 0, 0);
  Obj3D_ChainAddPoint(chain, 10, 10, 0);
  EXPECT_EQ(PointNearChain({5, 0.5, 0}, chain, 1), 1);
  EXPECT_EQ(PointNearChain({9.5, 5, 0}, chain, 1), 1);
  EXPECT_EQ(PointNearChain({5, 5, 0}, chain, 1), 0);
  EXPECT_EQ(PointNearChain({5, 5, 0}, nullptr, 1), 0);
}

}  // namespace
