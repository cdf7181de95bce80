/*
 * Builds surfaces from profile and path curves and compares their control points with values
 * worked out by hand. Control points become entities through one helper, go through the surface
 * function under test, and are read back from the Bezier grid, where row i belongs to the profile
 * and column j to the path. The matching of two sections is tested on bare point lists, before the
 * surfaces that need curves. Spline reparametrization is a global mode, so the fixture switches it
 * to 0 for each test and puts the old value back.
 */
#include <cmath>

#include "../../model/tests/model_fixture.h"
#include "model/surface_eval.h"
#include "model/surface_uv_segment.h"
#include "model/views.h"
#include "modelling/geomobj/entity_bridge.h"
#include "modelling/net_surface_command.h"
#include "modelling/profile_surfaces.h"

namespace zor::modelling {
namespace {

using geomobj::PointObj;
using model::test::ModelTest;

// The points are taken by value, so the conversion works on a copy and constants such as kArc can
// be passed again and again.
Obj3D* entity(uint32_t type, std::vector<PointObj> pts) {
  return geomobj::PointNetToEntity(static_cast<int>(pts.size()), pts.data(), type, 0);
}

void expect_point(const Point3d& p, double x, double y, double z, double tol = 1e-12) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
  EXPECT_NEAR(p.z, z, tol);
}

// A straight run of k cubic spans along x has 3k + 1 control points. Spacing them evenly gives
// constant speed, so equal steps of the parameter are equal steps of length.
std::vector<Point3d> straight_spans(int k, double length) {
  std::vector<Point3d> p;
  for (int i = 0; i <= 3 * k; ++i) p.push_back({length * i / (3.0 * k), 0, 0});
  return p;
}

const double kQuarter = 10 * 0.5522847498;
// One cubic span that follows a quarter circle of radius 10 about (0, 10), leaving the origin
// along +x and arriving at (10, 10) along +y.
const std::vector<PointObj> kArc = {{0, 0, 0}, {kQuarter, 0, 0}, {10, 10 - kQuarter, 0}, {10, 10, 0}};

class ProfileSurfaces : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    saved_mode_ = SetSplineReparamMode(0);
  }
  void TearDown() override {
    SetSplineReparamMode(saved_mode_);
    ModelTest::TearDown();
  }
  int saved_mode_ = 1;
};

TEST_F(ProfileSurfaces, UniformMatchingGivesTheUnionOfSpanBreaks) {
  struct Case {
    // Two spans break at 1/2 and three at 1/3 and 2/3, which together make four spans. A break
    // common to both counts once, so 2 against 2 stays at 2.
    int ka, kb, spans;
  } cases[] = {{2, 3, 4}, {3, 2, 4}, {1, 3, 3}, {2, 2, 2}};
  for (const Case& c : cases) {
    std::vector<Point3d> a, b;
    ASSERT_TRUE(match_sections(straight_spans(c.ka, 6), straight_spans(c.kb, 3), false, &a, &b));
    EXPECT_EQ(a.size(), static_cast<size_t>(3 * c.spans + 1)) << c.ka << " " << c.kb;
    EXPECT_EQ(b.size(), a.size());
    expect_point(a.back(), 6, 0, 0);
    expect_point(b.back(), 3, 0, 0);
  }
}

TEST_F(ProfileSurfaces, ArcLengthMatchingCutsAtEqualFractions) {
  std::vector<Point3d> a, b;
  // Spans of lengths 1 and 3 against one span of 4: both get breaks at 1/4.
  const std::vector<Point3d> A = {{0, 0, 0}, {1 / 3.0, 0, 0}, {2 / 3.0, 0, 0}, {1, 0, 0},
                                  {2, 0, 0}, {3, 0, 0},        {4, 0, 0}};
  ASSERT_TRUE(match_sections(A, straight_spans(1, 8), true, &a, &b));
  ASSERT_EQ(a.size(), 7u);
  ASSERT_EQ(b.size(), 7u);
  // Index 3 is the joint between the two spans. The first section has its joint after 1 of 4
  // units, so the second is cut after a quarter of its 8 units, at x = 2.
  expect_point(b[3], 2, 0, 0, 1e-6);
  expect_point(b[6], 8, 0, 0, 1e-9);
}

TEST_F(ProfileSurfaces, ThreeCurveSurfaceBlendsAlongTheGuide) {
  Obj3D* section = entity(kTypeSpline, {{0, 0, 0}, {0, 1, 1}, {0, 2, 1}, {0, 3, 0}});
  Obj3D* guide = entity(kTypeSpline, kArc);
  Obj3D* s = SurfaceFromThreeCurves(section, section, guide);
  ASSERT_NE(s, nullptr);
  const SurfaceData* sd = SurfaceOf(s);
  ASSERT_EQ(sd->h.bezier.n, 4);
  ASSERT_EQ(sd->h.bezier.m, 4);
  EXPECT_EQ(sd->v_range, 1.0);
  // Two equal sections: each row is the guide moved by A[i] - A[0].
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const Point3d& p = sd->h.bezier.points[i * 4 + j];
      // The section starts at the origin and rises by 1 in y per control point, so row i is the
      // guide moved by i in y and by the section's own z.
      expect_point(p, kArc[j].x, kArc[j].y + i, CurveOf(section)->points[i].z);
    }
  // A different second section arrives at the guide's end.
  Obj3D* second = entity(kTypeLine, {{5, 5, 5}, {5, 5, 8}});
  Obj3D* s2 = SurfaceFromThreeCurves(section, second, guide);
  ASSERT_NE(s2, nullptr);
  const BezierGridPart& g = SurfaceOf(s2)->h.bezier;
  // Only the shape of the second section matters, not its place: its end lies (0, 0, 3) from its
  // start, and that added to the guide's end (10, 10, 0) gives (10, 10, 3).
  expect_point(g.points[(g.n - 1) * g.m + g.m - 1], 10, 10, 3);
}

TEST_F(ProfileSurfaces, AGuideWithoutLengthGivesNoSurface) {
  Obj3D* section = entity(kTypeSpline, {{0, 0, 0}, {0, 1, 1}, {0, 2, 1}, {0, 3, 0}});
  // All four control points coincide, so the length is zero and there are no relative lengths to
  // blend by. The answer has to be null.
  Obj3D* point_guide = entity(kTypeSpline, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
  EXPECT_EQ(SurfaceFromThreeCurves(section, section, point_guide), nullptr);
}

TEST_F(ProfileSurfaces, SweepRefinesThePathIntoFourPiecesPerSpan) {
  Obj3D* profile = entity(kTypeSpline, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}});
  for (int k = 1; k <= 2; ++k) {
    std::vector<PointObj> path;
    for (const Point3d& p : straight_spans(k, 6)) path.emplace_back(p.x, p.y, p.z);
    Obj3D* s = SweepSurface(profile, entity(kTypeSpline, path));
    ASSERT_NE(s, nullptr);
    // Four pieces per span with three control points each, plus the closing one: 13 columns for
    // one span and 25 for two. The v range counts pieces, so it is 4 and 8.
    EXPECT_EQ(SurfaceOf(s)->h.bezier.m, 12 * k + 1);
    EXPECT_EQ(SurfaceOf(s)->v_range, 4.0 * k);
    // A straight path: every line of constant v is the profile moved.
    const BezierGridPart& g = SurfaceOf(s)->h.bezier;
    for (int i = 0; i < g.n; ++i)
      for (int j = 0; j < g.m; ++j) expect_point(g.points[i * g.m + j], 6.0 * j / (g.m - 1), 0, i, 1e-12);
  }
  Obj3D* chain = Obj3D_CreateChain();
  for (int k = 0; k < 4; ++k) Obj3D_ChainAddPoint(chain, k, 0, 0);
  // A chain is not accepted as a path, even with enough points for a cubic span.
  EXPECT_EQ(SweepSurface(profile, chain), nullptr);
}

TEST_F(ProfileSurfaces, SweepAlongAQuarterCircleTurnsTheProfileAboutZ) {
  // The expected turn about z holds for work view 0, so the test stops here if another view is
  // set.
  ASSERT_EQ(GetWorkView(), 0);
  Obj3D* profile = entity(kTypeSpline, {{0, -1, 0}, {0, -2, 0}, {0, -3, 0}, {0, -4, 0}});
  Obj3D* s = SweepSurface(profile, entity(kTypeSpline, kArc));
  ASSERT_NE(s, nullptr);
  const BezierGridPart& g = SurfaceOf(s)->h.bezier;
  for (int i = 0; i < 4; ++i) {
    expect_point(g.points[i * g.m], 0, -1.0 - i, 0, 1e-9);
    // The profile point (0, -1 - i) lies 11 + i from the circle's centre (0, 10). After a quarter
    // turn it stands at that distance along +x, at (11 + i, 10).
    expect_point(g.points[i * g.m + g.m - 1], 11.0 + i, 10, 0, 1e-9);
  }
}

TEST_F(ProfileSurfaces, TranslatedProfileFollowsThePathsControlPoints) {
  const std::vector<PointObj> prof = {{0, 0, 0}, {0, 1, 2}, {0, 2, 2}, {0, 3, 0}};
  Obj3D* s = TranslatedProfileSurface(entity(kTypeSpline, prof), entity(kTypeSpline, kArc));
  ASSERT_NE(s, nullptr);
  const BezierGridPart& g = SurfaceOf(s)->h.bezier;
  ASSERT_EQ(g.n, 4);
  ASSERT_EQ(g.m, 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      expect_point(g.points[i * 4 + j], prof[i].x + kArc[j].x, prof[i].y + kArc[j].y, prof[i].z + kArc[j].z);
  Obj3D* line = entity(kTypeLine, {{0, 0, 0}, {0, 0, 9}});
  Obj3D* extrusion = TranslatedProfileSurface(entity(kTypeSpline, prof), line);
  ASSERT_NE(extrusion, nullptr);
  // A line has two end points but is raised to a cubic span, so the extrusion has four columns and
  // a v range of 1.
  EXPECT_EQ(SurfaceOf(extrusion)->h.bezier.m, 4);
  EXPECT_EQ(SurfaceOf(extrusion)->v_range, 1.0);
}

TEST_F(ProfileSurfaces, CurvePointRecordAndUVSegment) {
  Obj3D* c = entity(kTypeSpline, kArc);
  const CurvePointRecord r = MakeCurvePointRecord(c, 0);
  EXPECT_EQ(r.t, 0);
  expect_point({r.P[0], r.P[1], r.P[2]}, 0, 0, 0);
  EXPECT_GT(r.D1[0], 0);
  // The record carries a zero second derivative even though the arc bends here: its x part at the
  // start would be 6 * (10 - 2 * 5.523), about -6.3.
  EXPECT_EQ(r.D2[0], 0);
  EXPECT_EQ(r.D2[1], 0);
  EXPECT_EQ(r.D2[2], 0);
  const CurvePointRecord end = MakeCurvePointRecord(c, 1);
  expect_point({end.P[0], end.P[1], end.P[2]}, 10, 10, 0);

  Obj3D* s = TranslatedProfileSurface(entity(kTypeSpline, kArc), entity(kTypeLine, {{0, 0, 0}, {0, 0, 5}}));
  ASSERT_NE(s, nullptr);
  const SurfaceData* sd = SurfaceOf(s);
  // From the corner (0, 0) to (u max, 0): a polyline on the edge v = 0.
  Obj3D* edge = SurfaceUVSegmentCurve(s, 0, 0, sd->u_range, 0);
  ASSERT_NE(edge, nullptr);
  ASSERT_TRUE(edge->type & kTypePolyline);
  const CurveRecord* e = CurveOf(edge);
  EXPECT_GT(e->count, 3);
  for (int k = 0; k < e->count; ++k) {
    const Point3d& p = e->points[k];
    EXPECT_NEAR(p.z, 0, 1e-12);
    // The edge v = 0 is the arc itself, so each vertex must lie 10 from its centre (0, 10), within
    // the small error of the cubic and the polyline.
    EXPECT_NEAR(std::hypot(p.x - 0, p.y - 10), 10, 0.01);  // on the arc
  }
  // Between two inner points: a straight line.
  Obj3D* chord = SurfaceUVSegmentCurve(s, 0.2, 0.2, 0.8, 0.8);
  ASSERT_NE(chord, nullptr);
  EXPECT_TRUE(chord->type & kTypeLine);
  // Equal end points leave no segment, and the answer is null.
  EXPECT_EQ(SurfaceUVSegmentCurve(s, 0, 0, 0, 0), nullptr);
}

}  // namespace
}  // namespace zor::modelling
