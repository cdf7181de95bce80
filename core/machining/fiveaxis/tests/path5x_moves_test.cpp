#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/shell_state.h"
#include "eval_fixture.h"
#include "fiveaxis/path5x_moves.h"

namespace zor::fiveaxis {
namespace {

struct Points {
  Path5xPoint* head = nullptr;
  ~Points() { Path5xPoint_FreeList(&head); }
  std::vector<Path5xPoint> all() const {
    std::vector<Path5xPoint> out;
    for (auto* p = head; p; p = p->next) out.push_back(*p);
    return out;
  }
};

void expect_point(const Path5xPoint& p, double x, double y, double z, int code) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
  EXPECT_NEAR(p.z, z, 1e-9);
  EXPECT_EQ(p.code, code);
  EXPECT_EQ(p.kind, 1);
}

// Contact at the origin, axis up, the path running on along +x.
const double kP[3] = {0, 0, 0}, kA[3] = {0, 0, 1}, kQ[3] = {5, 0, 0};

TEST(LeadMove5x, PointsOfEachMode) {
  struct Case {
    LeadMove move;
    double at[3];  // the lead point at the part
  };
  // Lead frame: D = +x (approach) / -x (retract), F = A x D, G = D x F.
  const Case cases[] = {
      {{0, 0, 2, 3, 4, 10}, {2, 3, 4}},       // shift along D, F = +y, G = +z
      {{1, 0, 2, 3, 4, 10}, {-2, -3, 4}},     // retract: D = -x, F = -y
      {{0, 7, 2, 3, 4, 10}, {2, 3, 4}},       // plain shift by (d1, d2, d3)
      {{0, 1, 2, 0, 0, 10}, {-2, 0, 0}},      // backed off against the path
      {{1, 1, 2, 0, 0, 10}, {-2, 0, 0}},      // retract: P + d1 D with D = P - Q
      {{0, 1, 2, 90, 0, 10}, {0, 0, 2}},      // turned about F (+y) by 90 degrees
      {{0, 1, 2, 0, 90, 10}, {0, 2, 0}},      // turned about G (+z) by -90 degrees
  };
  for (const Case& c : cases) {
    Points list;
    ASSERT_EQ(append_lead_move_5x(kP, kA, kQ, c.move, &list.head), 0);
    const auto p = list.all();
    ASSERT_EQ(p.size(), 2u);
    const auto& lead = c.move.retract ? p[0] : p[1];
    const auto& clear = c.move.retract ? p[1] : p[0];
    SCOPED_TRACE(c.move.mode * 10 + c.move.retract);
    expect_point(lead, c.at[0], c.at[1], c.at[2], kMoveLead);
    expect_point(clear, c.at[0], c.at[1], c.at[2] + 10, kMoveClear);
    EXPECT_EQ(clear.k, 1);
  }
}

TEST(LeadMove5x, NoShiftGivesOnePointAbove) {
  for (int retract : {0, 1}) {
    Points list;
    LeadMove m;
    m.retract = retract;
    m.clearance = 25;
    const double A[3] = {0.6, 0, 0.8};
    ASSERT_EQ(append_lead_move_5x(kP, A, kQ, m, &list.head), 0);
    const auto p = list.all();
    ASSERT_EQ(p.size(), 1u);
    expect_point(p[0], 15, 0, 20, kMoveClear);
    EXPECT_EQ(p[0].i, 0.6);
  }
}

TEST(SurfaceLink5x, PointCountFromSag) {
  struct Case {
    double sag, tolerance;
    int n;
  };
  const Case cases[] = {
      {0.009, 0.01, 0}, {0.01, 0.01, 1}, {1, 0.01, 30}, {0.034, 0.01, 1}, {0.035, 0.01, 2}, {1, 0, 0}, {1, -1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(link_point_count(c.sag, c.tolerance), c.n) << c.sag;
}

class SurfaceLinkTest : public zor::model::test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ZorGetTolerance(&saved_);
    ZorSetTolerance(0.01);
  }
  void TearDown() override {
    ZorSetTolerance(saved_);
    ModelTest::TearDown();
  }
  double saved_ = 0;
};

TEST_F(SurfaceLinkTest, ClosedSurfaceIsCrossedTheShortWay) {
  // Cylinder R 50 about z: v runs round it. From v = 0.9 to v = 0.1 the
  // short way crosses v = 0, the point (50, 0, h).
  Obj3D* cylinder = zor::model::test::make_cylinder(50, 100);
  SurfaceLink link;
  link.u1 = link.u2 = 0.5;
  link.v1 = 0.9;
  link.v2 = 0.1;
  Points list;
  ASSERT_EQ(append_surface_link_5x(zor::model::test::data_of(cylinder), link, &list.head), 0);
  const auto p = list.all();
  const double sag = 50 * (1 - std::cos(0.2 * M_PI));
  ASSERT_EQ(static_cast<int>(p.size()), link_point_count(sag, 0.01));
  ASSERT_EQ(p.size() % 2, 1u);
  const auto& middle = p[p.size() / 2];
  expect_point(middle, 50, 0, 50, kMoveLink);
  for (const auto& q : p) {
    EXPECT_GT(q.x, 40);  // never the long way, through the far side
    EXPECT_NEAR(std::hypot(q.x, q.y), 50, 1e-6);
  }
}

TEST_F(SurfaceLinkTest, ToolOffsetAndAxisBlend) {
  Obj3D* cylinder = zor::model::test::make_cylinder(50, 100);
  SurfaceLink link;
  link.u1 = link.u2 = 0.5;
  link.v1 = 0.9;
  link.v2 = 0.1;
  link.axis1[0] = 1, link.axis1[2] = 0;
  link.axis2[0] = 1, link.axis2[2] = 0;
  link.r1 = 5, link.r2 = 0.5;
  const double sides[] = {1, -1};
  std::vector<double> centres;
  for (double side : sides) {
    link.side = side;
    Points list;
    ASSERT_EQ(append_surface_link_5x(zor::model::test::data_of(cylinder), link, &list.head), 0);
    const auto p = list.all();
    ASSERT_FALSE(p.empty());
    // The ball centre stands 5.5 off the surface on the chosen side; the
    // tool point lies 5 back along the axis from it.
    const auto& m = p[p.size() / 2];
    EXPECT_NEAR(std::fabs(m.x + 5 - 50), 5.5, 1e-6);
    EXPECT_NEAR(m.i, 1, 1e-12);
    centres.push_back(m.x + 5);
  }
  // The two sides put the ball centre on opposite sides of the surface.
  ASSERT_EQ(centres.size(), 2u);
  EXPECT_NEAR(std::fabs(centres[0] - centres[1]), 11, 1e-6);
}

TEST_F(SurfaceLinkTest, FlatOrMissingSurfaceAddsNothing) {
  // Corner to corner of an open plane: straight across, never wrapped.
  Obj3D* plane = zor::model::test::make_plane(10, 10);
  SurfaceLink link;
  link.u1 = link.v1 = 0.1;
  link.u2 = link.v2 = 0.9;
  Points list;
  EXPECT_EQ(append_surface_link_5x(zor::model::test::data_of(plane), link, &list.head), 0);
  EXPECT_EQ(append_surface_link_5x(nullptr, link, &list.head), 0);
  EXPECT_EQ(list.head, nullptr);
}

}  // namespace
}  // namespace zor::fiveaxis
