// The engraving commands over the engraving core: the 3D engraving's
// generation from its blocks and a detail file (cutter radius, written
// diameter, z shift, which core entry runs, the tolerance it restores,
// refusals), the spider's step, the cone engraving's groove, and the ball
// groove's rings checked against the groove's own geometry.
#include "lib2d/machining/engraving_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "detail_fixture.h"
#include "lib2d/machining/ball_groove_engraving.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/machining/engraving_point_writer.h"
#include "lib2d/machining/pass_module_setup.h"
#include "lib2d/settings2d.h"
#include "passes/path_accumulator.h"

namespace {

using namespace zor2d;

// The rectangle (0,0)-(40,20) holding the circle of radius 4 about (20,10).
constexpr const char* kGeometry =
    "part engraving                          17-12-12617-12-126\n12\nColors 1 2 3 4 5 6 7\n30\n0 0\n40 0\n40 20\n"
    "0 20\n16 10\n24 10\n/\n1\n11 1\n1 2\n1\n11 1\n2 3\n1\n11 1\n3 4\n1\n11 1\n4 1\n2\n11 1\n5 6\n20 6\n2\n11 1\n"
    "6 5\n20 14\n20\n  8 1 0 0\n1 1\n1\n2\n3\n4\n/\n20\n  8 1 0 0\n5 5\n5\n6\n/\n90\n";

struct Toolpath {
  std::vector<double> start;  // D, R, L, position, clearance, konus, tip
  std::vector<std::vector<double>> points;
  bool operator==(const Toolpath& o) const { return start == o.start && points == o.points; }
};

Toolpath read_toolpath(const std::string& file) {
  Toolpath t;
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  if (std::getline(in, line)) {
    std::istringstream s(line);
    for (double v; s >> v;) t.start.push_back(v);
  }
  while (std::getline(in, line)) {
    // Moves are indented; the header records are not.
    if (line.empty() || line[0] != ' ') continue;
    std::istringstream s(line);
    std::vector<double> v;
    for (double x; s >> x;) v.push_back(x);
    if (v.size() == 4) t.points.push_back(v);
  }
  return t;
}

class EngravingCommands : public DetailTest {
 protected:
  void SetUp() override {
    DetailTest::SetUp();
    char cwd[4096];
    old_ = getcwd(cwd, sizeof cwd) ? cwd : "";
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    spit(path("geometry.det"), kGeometry);
    set_Zor_epsilon_2d(0.01);
    FreeMillCoreContours();
    spider_run_state() = SpiderRunState{};
  }
  void TearDown() override {
    FreeMillCoreContours();
    FreeBCntBuilder();
    if (!old_.empty()) { EXPECT_EQ(chdir(old_.c_str()), 0); }
    DetailTest::TearDown();
  }
  static Engraving3dParams Params() {
    Engraving3dParams p = DefaultEngraving3dParams();
    p.Depth = 1, p.Closed = 1, p.Hclr = 10;
    return p;
  }
  static Freza5Record Vee() {
    Freza5Record c = DefaultFreza5Record(CutterDefaults::Engraving3d);
    c.Diametr = 6, c.Konus = 30, c.Min_diametr = 0.3, c.Length = 10, c.Radius = 0;
    return c;
  }
  int Run(const Engraving3dParams& p, const Freza5Record& c, Toolpath* t = nullptr) {
    std::remove("path.tmp");
    const int r = Engraving3d_Generate(p, c, path("geometry.det").c_str());
    if (t) *t = read_toolpath("path.tmp");
    return r;
  }
  std::string old_;
};

TEST_F(EngravingCommands, CutterRadiusWrittenDiameterAndShift) {
  Toolpath base;
  ASSERT_EQ(Run(Params(), Vee(), &base), 1);
  ASSERT_GE(base.start.size(), 7u);
  EXPECT_DOUBLE_EQ(base.start[0], 6.0);
  EXPECT_DOUBLE_EQ(base.start[4], 10.0);
  // The profile radius at the depth: the tip radius and the flank at 30 degrees.
  EXPECT_NEAR(mill_core().radius, 0.15 + std::tan(30 * 0.017453292519943295), 1e-9);

  struct Case {
    const char* name;
    double dz;
    double shift;
  } cases[] = {{"within the tolerance: no shift", 0.005, 0}, {"a shift of 1", 1, 1}};
  for (const Case& k : cases) {
    Engraving3dParams p = Params();
    p.Dz = k.dz;
    Toolpath t;
    ASSERT_EQ(Run(p, Vee(), &t), 1) << k.name;
    EXPECT_DOUBLE_EQ(t.start[4], 10.0 + k.shift) << k.name;
    ASSERT_EQ(t.points.size(), base.points.size()) << k.name;
    for (size_t i = 0; i < t.points.size(); ++i) {
      EXPECT_NEAR(t.points[i][2], base.points[i][2] + k.shift, 1e-6) << k.name << " " << i;
      EXPECT_NEAR(t.points[i][0], base.points[i][0], 1e-9) << k.name << " " << i;
    }
  }

  // No diameter: the pass offset from 500 and the diameter written as 10.
  Freza5Record c = Vee();
  c.Diametr = 0, c.Length = 0;
  Engraving3dParams p = Params();
  p.Intool = 0.25;
  Toolpath t;
  Run(p, c, &t);
  EXPECT_DOUBLE_EQ(mill_core().radius, 500.25);
  ASSERT_GE(t.start.size(), 1u);
  EXPECT_DOUBLE_EQ(t.start[0], 10.0);
}

TEST_F(EngravingCommands, SweepAndOrderChooseTheCoreEntry) {
  auto run = [&](int sweep, int order) {
    Engraving3dParams p = Params();
    p.Sweep = sweep, p.Order = order, p.Step = 2;
    Toolpath t;
    EXPECT_EQ(Run(p, Vee(), &t), 1) << sweep << " " << order;
    return t;
  };
  // Order 2 runs the layered entry whatever the sweep.
  EXPECT_EQ(run(1, 2), run(0, 2));
  // Otherwise the sweep clears with rings.
  EXPECT_FALSE(run(1, 0) == run(0, 0));
}

TEST_F(EngravingCommands, TheToleranceComesBackAfterAFineStep) {
  Engraving3dParams p = Params();
  p.Step = 0.004;
  p.Depth = 0.2;
  EXPECT_EQ(Run(p, Vee()), 1);
  EXPECT_DOUBLE_EQ(get_Zor_epsilon_2d(), 0.01);
}

TEST_F(EngravingCommands, RefusalsAreSaid) {
  // Order 3 needs a corner radius or a taper.
  Freza5Record c = Vee();
  c.Konus = 0, c.Radius = 0;
  Engraving3dParams p = Params();
  p.Order = 3;
  std::remove("path.tmp");
  EXPECT_EQ(Run(p, c), 0);
  EXPECT_TRUE(error_was_shown(806));
  EXPECT_FALSE(std::ifstream("path.tmp").good());
  // Reusing the contours of a previous run when the core holds none.
  for (auto command : {&Engraving3dCommand, &SpiderCommand}) {
    plat::ui::reset();
    EXPECT_EQ(command(1), 0);
    EXPECT_TRUE(error_was_shown(815));
  }
}

TEST(SpiderStep, TheStepFollowsANewTipDiameter) {
  set_Zor_epsilon_2d(0.01);
  spider_run_state() = SpiderRunState{};
  struct Case {
    double tip, step;
  } cases[] = {{0.6, 0.3}, {0.6, 0.3}, {0.8, 0.4}, {0.02, 0.4}, {0.015, 0.4}, {0.8, 0.4}, {1.0, 0.5}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(SpiderStepForTip(c.tip), c.step) << c.tip;
}

TEST(ConeGroove, RadiusFromDepthAndLargestAngle) {
  EXPECT_NEAR(ConeGrooveRadius(0, 0.1, 20, 7), 1.6582, 1e-4);
  EXPECT_DOUBLE_EQ(ConeGrooveRadius(1, 0.1, 20, 7), 7);
}

// ---- The ball groove ----

class BallGrooveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_Zor_epsilon_2d(0.01);
    FreeBCntBuilder();
    saved_ = Engraving3dModuleVariables().cutter;
  }
  void TearDown() override {
    Engraving3dModuleVariables().cutter = saved_;
    FreeBCntBuilder();
  }
  // The ball of radius r, the groove of depth d and section radius Rb.
  static void Groove(double r, double d, double Rb, double step, double filling = 0.6) {
    Freza5Record& k = Engraving3dModuleVariables().cutter;
    k = Freza5Record{};
    k.Diametr = 2 * r, k.Radius = r, k.Length = 10, k.Length_max = r;
    SetContourMillPassParams(0, 0, 0, step, 0, 0, 0, 1);
    SetContourMillParams(r, 0, 1, 0, 1, 0);
    SetCornerEngraveParams(d, Rb, 20, 0, filling, 0);
  }
  static BCnt* Square(double s) {
    FreeBCntBuilder();
    BCntBuilderNewContour();
    const double p[5][2] = {{0, 0}, {s, 0}, {s, s}, {0, s}, {0, 0}};
    for (auto& q : p) BCntBuilderAddLine(q[0], q[1]);
    return TakeBCntBuilderList();
  }
  Freza5Record saved_;
};

TEST_F(BallGrooveTest, GrooveGeometryByType) {
  Groove(0.5, 0.1, 1.6582, 0.1, 0.6);
  struct Case {
    int type;
    double Rb, wr;
  };
  const double d = 0.1, M = 5;
  const double Rb1 = (0.36 * M * M + d * d) * 0.5 / d;
  const double w0 = std::sqrt((2 * 1.6582 - d) * d), w1 = std::sqrt((2 * Rb1 - d) * d);
  const Case cases[] = {{0, 1.6582, w0 * 0.5 / 1.6582},
                        {1, Rb1, w1 * 0.5 / Rb1},
                        {2, Rb1, std::sin(20 * 0.017453292519943295) * 0.5}};
  for (const Case& c : cases) {
    Groove(0.5, 0.1, 1.6582, 0.1, 0.6);
    const BallGroove g = PlanBallGroove(M, c.type);
    EXPECT_NEAR(g.Rb, c.Rb, 1e-9) << c.type;
    EXPECT_NEAR(g.wr, c.wr, 1e-9) << c.type;
    EXPECT_NEAR(g.first, M - 0.05, 1e-12) << "the first ring half a spacing inside the widest point";
  }
  // A ball wider than the section: its own footprint at the depth.
  Groove(3, 0.1, 1.6582, 0.1);
  const BallGroove g = PlanBallGroove(M, 0);
  EXPECT_NEAR(g.wr, std::sqrt((6 - 0.1) * 0.1), 1e-12);
  EXPECT_NEAR(g.w0, g.wr, 1e-12);
}

TEST_F(BallGrooveTest, RingsTouchTheGrooveSectionAndRunInwardsForOrderZero) {
  const double r = 0.5, d = 0.3, Rb = 1.6582, s = 0.05;
  for (int order : {0, 1}) {
    SCOPED_TRACE(order);
    Groove(r, d, Rb, s);
    PassModules2DScope modules;
    BCnt* contours = Square(10);
    BCnt* out = nullptr;
    ASSERT_EQ(EngraveBallContours(1, order, 0, 0, &contours, &out), 1);
    ASSERT_NE(out, nullptr);
    const double w0 = std::sqrt((2 * Rb - d) * d), wr = w0 * r / Rb;
    // Every cutting point of the rings: the ball's centre (x, z + r) at
    // Rb - r from the section's centre (w0, Rb - d) where the groove is
    // curved, at -d beyond; never at or above the surface.
    std::vector<double> lateral;
    int curved = 0;
    for (const BCntElement* e = out->first; e; e = e->next) {
      if (e->id != 0 || e->z >= 0) continue;
      const double x = std::min(std::min(e->x, 10 - e->x), std::min(e->y, 10 - e->y));
      lateral.push_back(x);
      EXPECT_GE(e->z, -d - 1e-9);
      if (x < w0 - 0.02 && x > wr + 0.02 && std::fabs(e->z + d) > 1e-6) {
        ++curved;
        const double gap = std::hypot(x - w0, e->z + r - (Rb - d));
        EXPECT_NEAR(gap, Rb - r, 0.02) << "(" << e->x << ", " << e->y << ", " << e->z << ")";
      }
    }
    ASSERT_FALSE(lateral.empty());
    EXPECT_GT(curved, 20) << "rings on the curved part of the section";
    // Order 0 starts next to the contours, the others at the middle.
    if (order == 0) EXPECT_LT(lateral.front(), 1.0);
    else EXPECT_GT(lateral.front(), 4.0);
    PathPointsFree(&out);
  }
}

TEST_F(BallGrooveTest, RingsNotBelowTheSurfaceAreNotCut) {
  // Every ring of a groove whose section stays above the tip gives z >= 0.
  Groove(0.5, 0.1, 1.6582, 0.1);
  const double w0 = std::sqrt((2 * 1.6582 - 0.1) * 0.1);
  EXPECT_LT(BallRingDepth(w0 + 0.1, w0), 0);
  EXPECT_GE(BallRingDepth(0.01, w0), 0);
  EXPECT_NEAR(BallRingDepth(w0, w0), -0.1, 1e-12);
  EXPECT_NEAR(BallGrooveDepth(w0), -0.1, 1e-12);
  EXPECT_DOUBLE_EQ(BallGrooveDepth(0.0), 0.0);
}

// One chain of two elements: contacts on the line y = 0 (P), axis points on
// y = 2 (S), radius 2 (V). A point inside the quad finds the axis point above
// it and the fraction of the way up; a point beyond every quad takes the
// nearest one and is counted.
TEST_F(BallGrooveTest, ChainQuadsAndPointsBesideThem) {
  Groove(0.5, 0.1, 1.6582, 0.1);
  FreeBCntBuilder();
  BCntBuilderNewContour();
  BCntElement k{};
  k.kind = 1;
  k.x = 0, k.y = 0, k.param = 0, k.paramIn = 2, k.cumLength = 2;
  BCntBuilderAddElementAlways(k);
  k.x = 10, k.y = 0, k.param = 10, k.paramIn = 2, k.cumLength = 2;
  BCntBuilderAddElementAlways(k);
  BCnt* chains = TakeBCntBuilderList();
  for (BCntElement* e = chains->first; e; e = e->next) e->cumLength = 2;  // V, which the builder measures over
  double x = 0, y = 0, v = 0, ratio = 0;
  ASSERT_EQ(FindChainQuad(1, chains, 4, 0.5, &x, &y, &v, &ratio), 1);
  EXPECT_NEAR(x, 4, 1e-9);
  EXPECT_NEAR(y, 2, 1e-9);
  EXPECT_NEAR(v, 2, 1e-9);
  EXPECT_NEAR(ratio, 0.25, 1e-9);
  EXPECT_EQ(FindChainQuad(1, chains, 4, 5, &x, &y, &v, &ratio), 0);
  BCntElement far{};
  far.x = 4, far.y = 5;
  const int before = ChainQuadMisses();
  ASSERT_EQ(SetPointDepthFromChains(1, 0, chains, &far), 1);
  EXPECT_EQ(ChainQuadMisses(), before + 1);
  EXPECT_TRUE(std::isfinite(far.z));
  EXPECT_LE(far.z, 0.5);
  FreeBCntList(&chains);
}

// The cone engraving's emitter: one start at the top, then every point at
// the depth its rule gives; an unknown rule cuts at 0.
TEST_F(BallGrooveTest, ConeEmitterDepthsByRule) {
  Groove(0.5, 0.1, 1.6582, 0.1);
  SetPassToolGeometry(3, 10, 0, 0, 0);
  FreeBCntBuilder();
  BCntBuilderNewContour();
  for (double x : {0.0, 1.0, 2.0}) {
    BCntElement k{};
    k.kind = 1, k.x = x, k.y = 0, k.radius = 1.0;
    BCntBuilderAddElementAlways(k);
  }
  BCnt* list = TakeBCntBuilderList();
  for (int rule : {0, 7}) {
    PassModules2DScope modules;
    BCnt* out = nullptr;
    ASSERT_EQ(PathPointsBegin(&out), 0);
    WriteConeEngravingContours(list, rule);
    const BCntElement* e = out->first;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->id, -6);
    EXPECT_EQ(e->z, 3.0) << "the start at the top";
    const double want = rule == 0 ? BallGrooveDepth(1.0) : 0.0;
    int n = 0;
    for (e = e->next; e; e = e->next, ++n) EXPECT_DOUBLE_EQ(e->z, want) << rule;
    EXPECT_GE(n, 3);
    PathPointsFree(&out);
  }
  FreeBCntList(&list);
}

TEST(BallGrooveLists, RingZAndIds) {
  FreeBCntBuilder();
  for (int i = 0; i < 3; ++i) {
    BCntBuilderNewContour();
    BCntBuilderAddLine(0, i);
    BCntBuilderAddLine(1, i);
  }
  BCnt* list = TakeBCntBuilderList();
  int id = 7;
  for (BCnt* c = list; c; c = c->next) c->id = id, id += 2;
  SetBCntListZ(list, -0.25, 3.5);
  RenumberBCntIds(list);
  int want = 1;
  for (BCnt* c = list; c; c = c->next, want += 2) {
    EXPECT_EQ(c->id, want);
    EXPECT_EQ(c->value1, 3.5);
    for (BCntElement* e = c->first; e; e = e->next) EXPECT_EQ(e->z, -0.25);
  }
  FreeBCntList(&list);
}

}  // namespace
