/*
 * Checks the plane geometry behind trim loops: orientation, segment intersection, point in loop,
 * and the clean-up that PrepareTrimLoop makes in place. Most tests run tables of small shapes
 * whose answers can be worked out by hand. SetLoop fills a curve and tags each point with its
 * index, and ExpectPoints compares what a call left in it. The mesh predicates and PrepareTrimLoop
 * depend on the mesh's tolerances, so SetTolerances comes before them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "mesh/surface_mesh.h"
#include "mesh_test_support.h"
#include "model/entity_ops.h"

namespace zor::mesh {
namespace {

void SetLoop(SampledCurve& c, const std::vector<Point2>& pts) {
  const int n = static_cast<int>(pts.size());
  Point2ArrayResize(c.Params, n);
  PointArrayResize(c.Points, n);
  // The attributes are indexed by point, so each array needs the same length as the parameters.
  for (IntArray& a : c.Attributes) IntArrayResize(a, n);
  for (int i = 0; i < n; ++i) {
    c.Params[i] = pts[static_cast<std::size_t>(i)];
    // Tags each point with its first index, so a test can see whether the data still belong to
    // their point afterwards.
    c.Attributes[0][i] = i;
  }
  c.PointCount = n;
}

void ExpectPoints(const SampledCurve& c, const std::vector<Point2>& want) {
  // Asserted first because a shorter curve would be read past its end below. The ASSERT leaves
  // only this helper, not the calling test.
  ASSERT_EQ(c.PointCount, static_cast<int>(want.size()));
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(c.Params[static_cast<int>(i)].u, want[i].u, 1e-12) << i;
    EXPECT_NEAR(c.Params[static_cast<int>(i)].v, want[i].v, 1e-12) << i;
  }
}

// A mesh with parameter tolerances of the size the grid builder sets.
void SetTolerances(SurfaceMesh& m) {
  m.UvNearTol = 1e-9;
  m.ParamEps = 1e-13;
  m.ParamAreaEps = 1e-13;
  m.UvMergeTol = 1e-7;
  m.MergeAccuracy = 1e-6;
  // The parameter domain is the unit square; the loops given to PrepareTrimLoop lie within it.
  m.UvMin = Point2{0, 0};
  m.UvMax = Point2{1, 1};
}

// Counter-clockwise and closed: the first corner is repeated, so four corners take five points.
const std::vector<Point2> kSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};

TEST(LoopPredicatesTest, Orientation) {
  struct Case {
    const char* name;
    std::vector<Point2> pts;
    // 0 is counter-clockwise and 1 is clockwise.
    int orientation;
  };
  const Case cases[] = {
      {"counter-clockwise unit square", kSquare, 0},
      {"clockwise unit square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, 1},
      {"counter-clockwise diamond", {{1, 0}, {2, 1}, {1, 2}, {0, 1}, {1, 0}}, 0},
      {"clockwise diamond", {{1, 0}, {0, 1}, {1, 2}, {2, 1}, {1, 0}}, 1},
      {"repeated points are skipped", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SampledCurve loop;
    SetLoop(loop, c.pts);
    const LoopBox box = loop.LoopOrientation();
    EXPECT_EQ(loop.Orientation, c.orientation);
    EXPECT_EQ(box.UMin, 0);
    // Only the diamonds reach v = 2, with (1, 2) as their third point; the squares end at 1.
    EXPECT_EQ(box.VMax, c.pts[2].v == 2 || c.pts[3].v == 2 ? 2 : 1);
  }
  SurfaceMesh mesh;
  SetTolerances(mesh);
  // PolygonOrientation takes the corners without the repeated closing point.
  Point2Array open;
  Point2ArrayResize(open, 4);
  for (int i = 0; i < 4; ++i) open[i] = kSquare[static_cast<std::size_t>(i)];
  EXPECT_EQ(mesh.PolygonOrientation(4, open), 0);
}

TEST(SampledCurveTest, AssignmentCopiesPointsAndEmptiesOnFailure) {
  SampledCurve source;
  SetLoop(source, kSquare);
  SampledCurve copy;
  copy = source;
  ExpectPoints(copy, kSquare);
  EXPECT_EQ(copy.Attributes[0][3], 3);
  SampledCurve same_size;
  // Same length but other values, so points left over from before would be noticed.
  SetLoop(same_size, {{5, 5}, {6, 6}, {7, 7}, {8, 8}, {5, 5}});
  test::FailNextAllocations(1);  // same count: nothing to allocate
  // Had this assignment allocated, the armed failure would have struck and the points would not
  // match.
  same_size = source;
  ExpectPoints(same_size, kSquare);
  SampledCurve starved;
  test::FailNextAllocations(1);
  // The function form returns the failure code, which the assignment operator is not used for
  // here.
  EXPECT_EQ(SampledCurveAssign(starved, source), 1);
  test::FailNextAllocations(0);
  EXPECT_EQ(starved.PointCount, 0);
  EXPECT_EQ(starved.Params.data, nullptr);
}

TEST(LoopPredicatesTest, SegmentIntersection) {
  SurfaceMesh mesh;
  SetTolerances(mesh);
  struct Case {
    const char* name;
    Point2 A, B, C, D;
    int status, side;
    // With status 2, X is no point but tells what t and s measure. In the overlap, (1, 1) means A
    // and B along CD: (0 - 1) / 2 = -0.5 and (2 - 1) / 2 = 0.5. In the point case, (2, 2) means C
    // and D along AB, both at 1 / 2 = 0.5.
    Point2 X;
    double t, s;
  };
  const Case cases[] = {
      {"crossing, second turns clockwise", {0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, 1, {1, 1}, 0.5, 0.5},
      {"crossing, second turns counter-clockwise", {0, 0}, {2, 2}, {2, 0}, {0, 2}, 1, 0, {1, 1}, 0.5, 0.5},
      {"apart", {0, 0}, {1, 0}, {0, 1}, {1, 1}, 0, 0, {0, 0}, 0, 0},
      {"would cross beyond the end", {0, 0}, {1, 1}, {3, 0}, {2, 1}, 0, 0, {0, 0}, 0, 0},
      {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, 2, 0, {1, 1}, -0.5, 0.5},
      {"point on a segment", {0, 0}, {2, 0}, {1, 0}, {1, 0}, 2, 0, {2, 2}, 0.5, 0.5},
      {"parallel", {0, 0}, {2, 0}, {0, 1e-3}, {2, 1e-3}, 0, 0, {0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SegmentHit hit = mesh.SegmentIntersect2D(c.A, c.B, c.C, c.D);
    EXPECT_EQ(hit.status, c.status);
    // Without a hit the other fields are not compared.
    if (c.status == 0) continue;
    EXPECT_EQ(hit.side, c.side);
    EXPECT_NEAR(hit.X.u, c.X.u, 1e-12);
    EXPECT_NEAR(hit.X.v, c.X.v, 1e-12);
    EXPECT_NEAR(hit.t, c.t, 1e-12);
    EXPECT_NEAR(hit.s, c.s, 1e-12);
  }

  // The clamped test always answers with the nearest points.
  const SegmentHit near_end = mesh.SegmentCrossing({0, 0}, {1, 1}, {0.9, 0}, {1, 0.5});
  // The lines would meet at s = 2.25, beyond D, so s is held at 1 and X is D itself. Its nearest
  // point on AB has t = (1 + 0.5) / 2 = 0.75. Status 1 here does not mean that the segments touch.
  EXPECT_EQ(near_end.status, 1);
  EXPECT_EQ(near_end.s, 1);
  EXPECT_EQ(near_end.X.u, 1);
  EXPECT_EQ(near_end.X.v, 0.5);
  EXPECT_NEAR(near_end.t, 0.75, 1e-12);
  // Parallel segments are the exception and give status 0.
  EXPECT_EQ(mesh.SegmentCrossing({0, 0}, {1, 0}, {0, 1}, {1, 1}).status, 0);
}

TEST(LoopPredicatesTest, PointInLoop) {
  SampledCurve square;
  SetLoop(square, kSquare);
  struct Case {
    const char* name;
    double u, v;
    // 1 is inside, 0 outside and -1 on the border within the tolerance; both methods must agree on
    // every case.
    int answer;
  };
  const Case cases[] = {
      {"inside", 0.5, 0.5, 1},
      {"outside to the right", 1.5, 0.5, 0},
      {"outside to the left", -0.5, 0.5, 0},
      {"outside above", 0.5, 1.5, 0},
      {"on the bottom edge", 0.5, 0, -1},
      {"on the right edge", 1, 0.5, -1},
      {"at a vertex", 1, 1, -1},
      {"level with the bottom, left of it", -1, 0, 0},
      {"level with the top, right of it", 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(square.PointInClosedLoop(c.u, c.v, 1e-9), c.answer);
    EXPECT_EQ(square.PointInLoopWinding(c.u, c.v, 1e-9), c.answer);
  }
  // A point level with a vertex is counted once.
  SampledCurve diamond;
  SetLoop(diamond, {{1, 0}, {2, 1}, {1, 2}, {0, 1}, {1, 0}});
  // The level line through the centre meets the vertices (0, 1) and (2, 1), where two edges end
  // each. Counting both edges would make two crossings on one side and call the centre outside.
  EXPECT_EQ(diamond.PointInClosedLoop(1, 1, 1e-9), 1);
  EXPECT_EQ(diamond.PointInClosedLoop(3, 1, 1e-9), 0);
  Point2Array open;
  Point2ArrayResize(open, 4);
  for (int i = 0; i < 4; ++i) open[i] = kSquare[static_cast<std::size_t>(i)];
  EXPECT_EQ(PointInPolygon(0.5, 0.5, 4, open, 1e-9), 1);
  // This point lies on the edge from the last corner back to the first, which the function has to
  // close by itself.
  EXPECT_EQ(PointInPolygon(0, 0.5, 4, open, 1e-9), -1);
  EXPECT_EQ(PointInPolygonWinding(0.5, 0.5, 4, open, 1e-9), 1);
  EXPECT_EQ(PointInPolygonWinding(2, 0.5, 4, open, 1e-9), 0);
  EXPECT_EQ(diamond.PointInLoopWinding(1, 1, 1e-9), 1);
}

class PrepareTrimLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plane_ = test::MakeUnitPlane();
    // The surface is taken from the plane, so the plane must stay alive while the mesh is used.
    mesh_.Surface = SurfaceOf(plane_);
    SetTolerances(mesh_);
  }
  void TearDown() override {
    test::FailNextAllocations(0);
    Obj3D_Delete(plane_);
  }
  Obj3D* plane_ = nullptr;
  SurfaceMesh mesh_;
};

// Figure-eight: a large lobe of few segments on the left, a small lobe of
// many segments on the right, crossing at (0.44, 0.44).
std::vector<Point2> FigureEight() {
  const double raw[][2] = {{-10, -10}, {1, 1}, {1.2, 0.5}, {1.3, 0}, {1.2, -0.5}, {1, -1}, {-10, 10}, {-10, -10}};
  std::vector<Point2> pts;
  // Maps the raw points into the unit square: -10 becomes 0.04, 10 becomes 0.84 and the crossing
  // at 0 becomes 11 / 25 = 0.44.
  for (const auto& p : raw) pts.push_back(Point2{(p[0] + 11) / 25, (p[1] + 11) / 25});
  return pts;
}

TEST_F(PrepareTrimLoopTest, Cases) {
  const std::vector<Point2> eight = FigureEight();
  std::vector<Point2> small_lobe = {{0.44, 0.44}};
  // Points 1 to 5 between two copies of the crossing make six segments; the other lobe has only
  // three.
  small_lobe.insert(small_lobe.end(), eight.begin() + 1, eight.begin() + 6);
  small_lobe.push_back({0.44, 0.44});
  struct Case {
    const char* name;
    std::vector<Point2> in;
    int result;
    std::vector<Point2> out;  // empty: not checked
  };
  // The result -2 means too few points for a loop: without its duplicate the first case has three
  // left, closing point included. The straight-sided loop goes from nine points to five.
  const Case cases[] = {
      {"a 1e-14 duplicate among 4 points", {{0.1, 0.1}, {0.1 + 1e-14, 0.1}, {0.5, 0.5}, {0.1, 0.1}}, -2, {}},
      {"three points", {{0.1, 0.1}, {0.5, 0.5}, {0.1, 0.1}}, -2, {}},
      {"straight sides keep only the corners",
       {{0.1, 0.1}, {0.5, 0.1}, {0.9, 0.1}, {0.9, 0.5}, {0.9, 0.9}, {0.5, 0.9}, {0.1, 0.9}, {0.1, 0.5}, {0.1, 0.1}},
       0,
       {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}, {0.1, 0.1}}},
      {"figure-eight keeps the lobe of more segments", eight, 0, small_lobe},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SampledCurve loop;
    SetLoop(loop, c.in);
    EXPECT_EQ(mesh_.PrepareTrimLoop(&loop), c.result);
    if (!c.out.empty()) ExpectPoints(loop, c.out);
  }
  EXPECT_EQ(mesh_.PrepareTrimLoop(nullptr), 2);
}

TEST_F(PrepareTrimLoopTest, SnapsOntoMeshVertices) {
  mesh_.VertexCount = 1;
  Point2ArrayResize(mesh_.VertexParams, 1);
  // 3e-8 away from the corner (0.9, 0.1), which is within UvMergeTol but beyond UvNearTol.
  mesh_.VertexParams[0] = Point2{0.9 + 3e-8, 0.1};
  SampledCurve loop;
  SetLoop(loop, {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}, {0.1, 0.1}});
  ASSERT_EQ(mesh_.PrepareTrimLoop(&loop), 0);
  // The loop point takes over the vertex's exact value rather than a mean of the two.
  EXPECT_EQ(loop.Params[1].u, 0.9 + 3e-8);
  EXPECT_EQ(loop.Attributes[0][2], 2);  // per-point data moves with its point
}

TEST_F(PrepareTrimLoopTest, WithoutTheTurnArrayOnlyMerges) {
  SampledCurve loop;
  SetLoop(loop, {{0.1, 0.1}, {0.5, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}, {0.1, 0.1}});
  test::FailNextAllocations(1);
  // Running out of memory here is no error: the point (0.5, 0.1) in the middle of a straight side
  // merely stays, leaving six points instead of five.
  EXPECT_EQ(mesh_.PrepareTrimLoop(&loop), 0);
  EXPECT_EQ(loop.PointCount, 6);
}

}  // namespace
}  // namespace zor::mesh
