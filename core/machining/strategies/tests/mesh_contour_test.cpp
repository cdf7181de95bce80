#include "strategies/mesh_contour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mesh/machining_state.h"
#include "mesh_models.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "platform/ui_driver.h"

namespace zor::strategies {
namespace {

using Pts = ContourPoints;

MeshPoint Identity(const MeshPoint& p) { return MeshPoint{p.x, p.y, 0.0}; }
// The contact of x = 2 runs back to x = 1.
MeshPoint RunsBack(const MeshPoint& p) { return MeshPoint{p.x == 2.0 ? 1.0 : p.x, p.y, 0.0}; }
// A corner at x = 0: beyond it the contact swings 5 aside.
MeshPoint Corner(const MeshPoint& p) { return MeshPoint{p.x, p.x >= 0.0 ? p.y + 5.0 : p.y, 0.0}; }

void ExpectPoints(const Pts& got, const Pts& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << i;
    EXPECT_EQ(got[i].z, 0.0) << i;
  }
}

TEST(MeshContourGeometry, SegmentIntersectXY) {
  struct Case {
    MeshPoint a, b, c, d;
    int result;
    double t;
  } cases[] = {
      {{0, 0, 0}, {10, 0, 0}, {5, -5, 0}, {5, 5, 0}, 1, 0.5},
      {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 5, 0}, 1, 1.0},       // touching ends count
      {{0, 0, 0}, {10, 0, 0}, {0, 1, 0}, {10, 1, 0}, 0, 0.0},        // parallel
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 1e-8, 0}, 0, 0.0},       // |det| below 2^-23
      {{0, 0, 0}, {10, 0, 0}, {11, -5, 0}, {11, 5, 0}, 0, 0.0},      // beyond b
  };
  for (const Case& c : cases) {
    MeshPoint x{0, 0, 0};
    double t = -1;
    EXPECT_EQ(SegmentIntersectXY(c.a, c.b, c.c, c.d, &x, &t), c.result);
    if (c.result) {
      EXPECT_DOUBLE_EQ(t, c.t);
      EXPECT_DOUBLE_EQ(x.x, c.a.x + c.t * (c.b.x - c.a.x));
    }
  }
}

TEST(MeshContourGeometry, MaxDeviationFromChord) {
  const MeshPoint a{0, 0, 0}, b{10, 0, 0};
  const MeshPoint pts[] = {{5, 2, 7}, {-3, 4, 0}, {12, 0, 0}};
  EXPECT_EQ(MaxDeviationFromChord(a, b, pts, 0), -1000.0);
  EXPECT_DOUBLE_EQ(MaxDeviationFromChord(a, b, pts, 1), 2.0);
  EXPECT_DOUBLE_EQ(MaxDeviationFromChord(a, b, pts, 2), 5.0);  // nearest is a
  EXPECT_DOUBLE_EQ(MaxDeviationFromChord(a, a, pts, 1), std::hypot(5.0, 2.0));
}

TEST(MeshContourStages, StepFromDiameterAndTolerance) {
  EXPECT_DOUBLE_EQ(MeshContourStep(6.0, 0.0125), 2.0 * std::sqrt((3.0 - 0.0125) * 0.0125));
  EXPECT_DOUBLE_EQ(MeshContourStep(0.1, 0.05), 0.05);
  EXPECT_DOUBLE_EQ(MeshContourStep(0.1, 0.5), 0.5);
}

TEST(MeshContourStages, ResampleDropsRepeatsAndSpans) {
  const Pts in = {{0, 0, 3}, {0, 0, 3}, {1, 0, 0}, {1, 2.5, 0}};
  ExpectPoints(ContourResample(in, 1.0), {{0, 0, 0}, {1, 0, 0}, {1, 2.5 / 3, 0}, {1, 5.0 / 3, 0}, {1, 2.5, 0}});
}

TEST(MeshContourStages, DropReversalsUsesTheInputContacts) {
  const Pts in = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  ExpectPoints(ContourDropReversals(in, RunsBack), {{0, 0, 0}, {3, 0, 0}, {4, 0, 0}});
  // Two points stay, one point is given twice.
  ExpectPoints(ContourDropReversals({{1, 2, 3}, {4, 5, 6}}, Identity), {{1, 2, 0}, {4, 5, 0}});
  ExpectPoints(ContourDropReversals({{1, 2, 3}}, Identity), {{1, 2, 0}, {1, 2, 0}});
  ExpectPoints(ContourSmooth({{1, 2, 3}, {4, 5, 6}}), {{1, 2, 0}, {4, 5, 0}});
}

TEST(MeshContourStages, RefineSplitsWhereTheContactRunsAhead) {
  const Pts in = {{-0.1, 0, 0}, {0.1, 0, 0}};
  const Pts out = ContourRefine(in, 1.0, Corner);
  ASSERT_EQ(out.size(), 1u + 6u);  // |C1 - C0| = hypot(0.2, 5): 6 spans
  EXPECT_DOUBLE_EQ(out.back().x, 0.1);
  // Without the jump nothing is added.
  ExpectPoints(ContourRefine(in, 1.0, Identity), {{-0.1, 0, 0}, {0.1, 0, 0}});
}

TEST(MeshContourStages, ContactsSwingRoundACorner) {
  const Pts in = {{-0.1, 0, 0}, {0.1, 0, 0}};
  const Pts out = ContourToContacts(in, 1.0, Corner);
  ASSERT_EQ(out.size(), 7u);
  // The radius grows from 0 to 5 about the moving axis; the last is C1.
  for (size_t j = 1; j < out.size(); ++j) {
    const double x = -0.1 + 0.2 * j / 6.0;
    EXPECT_NEAR(std::hypot(out[j].x - x, out[j].y), 5.0 * j / 6.0, 1e-9) << j;
  }
  EXPECT_NEAR(out.back().x, 0.1, 1e-12);
  EXPECT_NEAR(out.back().y, 5.0, 1e-12);
  // A contact that moves with the axis is taken as it is.
  ExpectPoints(ContourToContacts({{0.5, 0, 0}, {3, 0, 0}}, 1.0, Corner), {{0.5, 5, 0}, {3, 5, 0}});
}

TEST(MeshContourStages, SmoothAveragesInteriorPoints) {
  ExpectPoints(ContourSmooth({{0, 0, 0}, {3, 6, 1}, {6, 0, 0}}), {{0, 0, 0}, {3, 4, 0}, {6, 0, 0}});
}

TEST(MeshContourStages, CutLoops) {
  // A figure-eight: the first segment is crossed by the fourth.
  const Pts eight = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, {5, -5, 0}, {5, -10, 0}, {5, -15, 0}, {5, -20, 0}};
  ExpectPoints(ContourCutLoops(eight), {{0, 0, 0}, {5, 0, 0}, {5, -5, 0}, {5, -10, 0}, {5, -15, 0}, {5, -20, 0}});
  // The same loop over 60 % of the points stays.
  const Pts wide = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, {5, -5, 0}};
  ExpectPoints(ContourCutLoops(wide), wide);
  // A closed line is not cut where its ends meet.
  const Pts closed = {{0, 0, 0}, {10, 0, 0}, {5, 5, 0}, {0, 0, 0}};
  ExpectPoints(ContourCutLoops(closed), closed);
}

TEST(MeshContourStages, SimplifyKeepsAStraightLinesEnds) {
  Pts line;
  for (int i = 0; i <= 20; ++i) line.push_back(MeshPoint{i * 0.5, i * 0.25, 0});
  ExpectPoints(ContourSimplify(line, 0.01), {{0, 0, 0}, {10, 5, 0}});
  const Pts bent = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}};
  ExpectPoints(ContourSimplify(bent, 0.01), {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
}

// The run on a model: a ball of D 6 over a hemisphere of R 20. The guide
// is a circle of radius 10 on the hemisphere; the cutter touching there
// has its axis at 10 (20 + 3) / 20 = 11.5 from the centre. (The circle
// starts off the facets' sides, which the fixture's facets, each with
// vertices of its own, do not share exactly.)
class MeshContourRun : public ::testing::Test {
 protected:
  void SetUp() override {
    mesh::ResetMeshMachining();
    plat::ui::reset();
  }
  void TearDown() override {
    Obj3D_Delete(result_);
    Obj3D_Delete(guide_);
    mesh::ResetMeshMachining();
    plat::ui::reset();
  }
  void Prepare(const mesh::test::Triangles& model) {
    mesh::test::AddTriangleMesh(model);
    mesh::test::Job job;
    job.D = 6;
    job.R = 3;
    job.accuracy = 0.05;
    ASSERT_EQ(mesh::test::PrepareTriangleModel(job), 1);
  }
  static Pts PointsOf(Obj3D* e) {
    Pts out;
    const CurveRecord* c = CurveOf(e);
    for (int i = 0; c && i < c->count; ++i) out.push_back(MeshPoint{c->points[i].x, c->points[i].y, c->points[i].z});
    return out;
  }
  Obj3D* guide_ = nullptr;
  Obj3D* result_ = nullptr;
};

TEST_F(MeshContourRun, CircleOnAHemisphere) {
  Prepare(mesh::test::Hemisphere(20, 24, 48));
  std::vector<double> pts;
  for (int i = 0; i <= 36; ++i) {
    const double a = 0.013 + 2 * M_PI * i / 36;
    pts.insert(pts.end(), {10 * std::cos(a), 10 * std::sin(a), 17.3});
  }
  guide_ = Obj3D_PolylineFromPoints(pts.data(), 37);

  result_ = MeshContourFromCurve(guide_, 0);
  ASSERT_NE(result_, nullptr);
  EXPECT_DOUBLE_EQ(mesh::MeshMachining().ContourTolerance, 0.0125);
  const Pts out = PointsOf(result_);
  ASSERT_GT(out.size(), 20u);
  for (const MeshPoint& p : out) {
    EXPECT_EQ(p.z, 0.0);
    // The facets lie inside the sphere by their sagitta.
    EXPECT_NEAR(std::hypot(p.x, p.y), 11.5, 0.15) << p.x << " " << p.y;
  }
  // The guide is left as it was.
  EXPECT_EQ(CurveOf(guide_)->count, 37);
}

TEST_F(MeshContourRun, StraightGuideOnAPlaneKeepsItsEnds) {
  Prepare(mesh::test::Rectangle(-20, 20, -20, 20, 5));
  const double pts[] = {-10, -5, 5, 0, 0, 5, 10, 5, 5};
  guide_ = Obj3D_PolylineFromPoints(pts, 3);
  result_ = MeshContourFromCurve(guide_, 0);
  ASSERT_NE(result_, nullptr);
  ExpectPoints(PointsOf(result_), {{-10, -5, 0}, {10, 5, 0}});
}

}  // namespace
}  // namespace zor::strategies
