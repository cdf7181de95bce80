// The contact chains of one surface pair: a floor z = 0 with a wall x = 0
// (a straight fillet from one parameter edge to the other) and a floor
// with a vertical cylinder (a fillet that closes on itself), the start
// searches, the covered starts and the thresholds of the engine.
#include <gtest/gtest.h>

#include <cmath>

#include "../../model/tests/model_fixture.h"
#include "fillet_engine_fixture.h"
#include "model/eval_services.h"
#include "model/vec3.h"
#include "modelling/fillet_entities.h"
#include "modelling/fillet_extension.h"
#include "platform/crt_random.h"
#include "trimmed_test_surfaces.h"

namespace {

using namespace zor::modelling;
using fillet_test::PairLists;
using fillet_test::plane_entity;
using fillet_test::points_of;
using fillet_test::set_pair;
using zor::model::len;
using zor::model::operator-;

const double kO[] = {0, 0, 0}, kX[] = {10, 0, 0}, kY[] = {0, 10, 0}, kZ[] = {0, 0, 10};
constexpr double kTol = 0.05;

class FilletChains : public fillet_test::FilletEngineTest {
 protected:
  // Floor z = 0 and wall x = 0 over y in [0, 10], ball on the side of both
  // normals.
  static void floor_and_wall(double R = 2) {
    set_pair(plane_entity(kO, kX, kY), 1, plane_entity(kO, kY, kZ), 1, R);
  }
};

TEST_F(FilletChains, StraightFilletBetweenTwoPlanesIsOnePieceFromEdgeToEdge) {
  floor_and_wall();
  PairLists lists;
  ASSERT_EQ(ContactChainsForPair(lists.l), 1);
  ASSERT_EQ(EntList_Count(lists.l[kListContacts]), 2);
  ASSERT_EQ(EntList_Count(lists.l[kListCentres]), 1);
  const auto c1 = points_of(lists.at(kListContacts, 0));
  const auto c2 = points_of(lists.at(kListContacts, 1));
  const auto cc = points_of(lists.at(kListCentres, 0));
  ASSERT_GT(c1.size(), 2u);
  ASSERT_EQ(c1.size(), c2.size());
  ASSERT_EQ(c1.size(), cc.size());
  for (size_t i = 0; i < c1.size(); ++i) {
    EXPECT_NEAR(c1[i].x, 2, kTol);
    EXPECT_NEAR(c1[i].z, 0, kTol);
    EXPECT_NEAR(c2[i].x, 0, kTol);
    EXPECT_NEAR(c2[i].z, 2, kTol);
    EXPECT_NEAR(cc[i].x, 2, kTol);
    EXPECT_NEAR(cc[i].z, 2, kTol);
  }
  // The chain runs from one parameter edge to the other.
  EXPECT_NEAR(std::min(c1.front().y, c1.back().y), 0, kTol);
  EXPECT_NEAR(std::max(c1.front().y, c1.back().y), 10, kTol);
  // The start found at the other end was passed and dropped as covered.
  EXPECT_EQ(fillet_state().start_count, 0);
}

TEST_F(FilletChains, FilletAroundACylinderClosesOnItself) {
  const double o[] = {-20, -20, 0}, a[] = {40, 0, 0}, b[] = {0, 40, 0};
  Obj3D* floor = plane_entity(o, a, b);
  Obj3D* wall = intersection_test::make_surface(intersection_test::cylinder(10, 0, 20));
  double P[3];
  GeomQuery(SurfaceOf(wall), 0.1, 0.2, P, nullptr, nullptr, nullptr, nullptr, nullptr);
  const Point3d away{2 * P[0], 2 * P[1], P[2]};
  set_pair(floor, 1, wall, fillet_test::side_towards(wall, 0.1, 0.2, away), 2);
  PairLists lists;
  ASSERT_EQ(ContactChainsForPair(lists.l), 1);
  ASSERT_EQ(EntList_Count(lists.l[kListContacts]), 2);
  const auto c1 = points_of(lists.at(kListContacts, 0));
  const auto c2 = points_of(lists.at(kListContacts, 1));
  const auto cc = points_of(lists.at(kListCentres, 0));
  ASSERT_GT(c1.size(), 20u);
  EXPECT_EQ(len(c1.back() - c1.front()), 0);
  EXPECT_EQ(len(c2.back() - c2.front()), 0);
  for (size_t i = 0; i < c1.size(); ++i) {
    EXPECT_NEAR(std::hypot(c1[i].x, c1[i].y), 12, 1e-4);
    EXPECT_NEAR(c2[i].z, 2, 1e-4);
    EXPECT_NEAR(cc[i].z, 2, 1e-4);
    EXPECT_NEAR(std::hypot(cc[i].x, cc[i].y), 12, 1e-4);
  }
}

TEST_F(FilletChains, FacingAwaySurfacesGiveNoStart) {
  set_pair(plane_entity(kO, kX, kY), -1, plane_entity(kO, kY, kZ), -1, 2);
  PairLists lists;
  EXPECT_EQ(ContactChainsForPair(lists.l), 0);
  EXPECT_EQ(EntList_Count(lists.l[kListContacts]), 0);
}

TEST_F(FilletChains, EscEndsTheSearchesAndTheMarch) {
  // Esc during a start search gives 0, during a march -1; either way the
  // tolerance is as it was.
  bool search = false, march = false;
  for (int polls = 0; polls < 3000; polls += 25) {
    floor_and_wall();
    PairLists lists;
    int r;
    {
      fillet_test::EscAfter esc(polls);
      r = ContactChainsForPair(lists.l);
    }
    if (r == 1) break;
    EXPECT_TRUE(r == 0 || r == -1) << polls;
    search = search || r == 0;
    march = march || r == -1;
    EXPECT_DOUBLE_EQ(zor::model::global_tolerance(), kTol);
  }
  EXPECT_TRUE(search);
  EXPECT_TRUE(march);
}

TEST(FilletThresholds, LimitsOfTheEngine) {
  EXPECT_DOUBLE_EQ(ChainCollapseLimit(0.005), 0.0001);
  EXPECT_DOUBLE_EQ(ChainCollapseLimit(0.6), 1);
  EXPECT_DOUBLE_EQ(ChainCollapseLimit(0.05), 0.01);
  EXPECT_DOUBLE_EQ(CoveredStartDistance(0.05, 10), 1);
  EXPECT_DOUBLE_EQ(CoveredStartDistance(0.05, 20), 2);
  EXPECT_DOUBLE_EQ(CoveredStartDistance(0.05, 2), 0.96);
  EXPECT_EQ(TangentMarchStepLimit(198), 600);
  EXPECT_EQ(TangentMarchStepLimit(300), 909);
}

TEST_F(FilletChains, CollapsedChains) {
  Obj3D* chain = Obj3D_CreateChain();
  EXPECT_EQ(ChainCollapsed(nullptr, 1), 1);
  EXPECT_EQ(ChainCollapsed(chain, 1), 1);  // no points
  for (double y : {0.0, 0.05, 0.1}) Obj3D_ChainAddPoint(chain, 0, y, 0);
  EXPECT_EQ(ChainCollapsed(chain, 0.013), 1);  // 0.0025 + 0.01 within
  EXPECT_EQ(ChainCollapsed(chain, 0.012), 0);
  Obj3D_ChainAddPoint(chain, 0, 0, 0);  // back at its start, but it went away
  EXPECT_EQ(ChainCollapsed(chain, 0.01), 0);
}

TEST_F(FilletChains, StartSearchesOnUntrimmedAndEmptyRegions) {
  floor_and_wall();
  FilletState& f = fillet_state();
  ASSERT_EQ(SeedStartPairs(), 1);
  EXPECT_EQ(f.seed_points, 11);
  EXPECT_EQ(f.seed_solves, 121);
  EXPECT_EQ(f.seed_draws, 11);
  // A first surface whose trimmed region is empty: every draw misses.
  set_pair(fillet_test::plane_with_hole(kO, kX, kY, 0, 0, 1, 1), 1, plane_entity(kO, kY, kZ), 1, 2);
  ASSERT_EQ(SeedStartPairs(), 1);
  EXPECT_EQ(f.seed_draws, 1602);
  EXPECT_EQ(f.seed_solves, 0);
  EXPECT_EQ(f.start_count, 0);
  // The edge scan: 20 samples on each of the eight edges at fraction 0.1.
  floor_and_wall();
  ASSERT_EQ(SearchEdgeStarts(), 1);
  EXPECT_EQ(f.edge_samples, 160);
  EXPECT_DOUBLE_EQ(f.scan_fraction, 0.05);
  // One start at each end of the fillet from each surface's edges.
  ASSERT_GE(f.start_count, 2);
  for (int i = 0; i < f.start_count; ++i) {
    EXPECT_NEAR(f.starts[i].p1.x, 2, 1e-3);
    EXPECT_NEAR(f.starts[i].p2.z, 2, 1e-3);
    EXPECT_TRUE(std::fabs(f.starts[i].p1.y) < 1e-3 || std::fabs(f.starts[i].p1.y - 10) < 1e-3);
  }
  EXPECT_EQ(f.s[0].surface, f.order_mark);
}

TEST_F(FilletChains, ARunStartsFromTheSameSignAndDraws) {
  fillet_state().parameter_sign = -1;
  plat::crt_rand();
  BeginFilletRun();
  EXPECT_EQ(fillet_state().parameter_sign, 1);
  EXPECT_EQ(plat::crt_rand(), 41);
  EXPECT_EQ(plat::crt_rand(), 18467);
}

TEST_F(FilletChains, CoveredStartsAreDroppedTheOthersKept) {
  floor_and_wall(10);
  FilletState& f = fillet_state();
  f.chains[0] = Obj3D_CreateChain();
  f.chains[1] = Obj3D_CreateChain();
  for (double y : {0.0, 5.0, 10.0}) {
    Obj3D_ChainAddPoint(f.chains[0], 2, y, 0);
    Obj3D_ChainAddPoint(f.chains[1], 0, y, 2);
  }
  // d = 1 at tolerance 0.05 and radius 10.
  struct Case {
    Point3d p1, p2;
    bool kept;
  } cases[] = {
      {{2, 3, 0}, {0, 3, 2}, false},
      {{2, 3, 0.9}, {0, 3, 2.9}, false},
      {{2, 3, 0}, {0, 3, 3.5}, true},  // second contact 1.5 from its chain
      {{2, 13, 0}, {0, 3, 2}, true},
  };
  f.start_count = 0;
  f.starts.clear();
  for (const Case& c : cases) AppendFilletStart({0, 0, 0, 0, c.p1, c.p2, {}});
  f.starts.push_back({});  // behind the count: never looked at
  f.start_count = 4;
  EXPECT_EQ(DropCoveredStarts(), 1);
  EXPECT_EQ(f.start_count, 2);
  EXPECT_EQ(f.starts.size(), 5u);
  EXPECT_DOUBLE_EQ(f.starts[0].p2.z, 3.5);
  EXPECT_DOUBLE_EQ(f.starts[1].p1.y, 13);
}

TEST_F(FilletChains, ChainsWhoseEndsMeetAreClosed) {
  floor_and_wall();
  FilletState& f = fillet_state();
  f.keep_param_chains = 0;
  for (int k = 0; k < 3; ++k) f.chains[k] = Obj3D_CreateChain();
  const double gap[2] = {0.05, 0.3};
  for (double g : gap) {
    for (int k = 0; k < 3; ++k) {
      Obj3D_Delete(f.chains[k]);
      f.chains[k] = Obj3D_CreateChain();
      for (double a = 0; a < 6.2; a += 0.5) Obj3D_ChainAddPoint(f.chains[k], std::cos(a), std::sin(a), k);
      Obj3D_ChainAddPoint(f.chains[k], 1, g, k);
    }
    int meets[2] = {-1, -1};
    const int r = CloseContactChains(meets);
    // e = (max(0.5 x 0.1, 2 x 0.05))^2 = 0.01: 0.05 apart meet, 0.3 do not.
    EXPECT_EQ(r, g < 0.1 ? 1 : 0);
    EXPECT_EQ(meets[0], g < 0.1 ? 1 : 0);
    const auto pts = points_of(f.chains[2]);
    EXPECT_EQ(len(pts.back() - pts.front()) == 0, g < 0.1);
  }
}

}  // namespace
