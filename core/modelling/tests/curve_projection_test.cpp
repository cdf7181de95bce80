// Curves traced onto surfaces and shells: pieces at the rectangle's edges
// and at holes, closed curves, shells joined or kept apart, the crossings
// in the plane; view projections checked against OpenCASCADE's
// curve-surface intersection.
#include <gtest/gtest.h>

#include <GeomAPI_IntCS.hxx>
#include <Geom_Line.hxx>
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/curve_eval.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/point_projection.h"
#include "model/views.h"
#include "modelling/curve_projection.h"
#include "occt_geometry.h"
#include "intersection_surfaces.h"
#include "projection_fixture.h"

namespace zor::model::test {
namespace {

// Checks traces of curves onto sheets and shells by building small models, running
// ProjectCurveOnSurface or ProjectEntity on them, and comparing the returned points with values
// worked out by hand or with OpenCASCADE. The projection state, tolerance, Esc probe and cutter
// source outlive a call, so SetUp gives each test a fresh state, tolerance 0.05 and work view 0,
// and TearDown removes the probe before the base class cleans up. The static helpers build the
// input and copy the engine's linked lists into vectors. Two plain tests at the end of the plane
// cases cover the 2D crossing routines without the fixture.
class CurveProjection : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    projection_state() = ProjectionState{};
    set_global_tolerance(0.05);
    SetWorkView(0);
  }
  void TearDown() override {
    set_esc_probe(nullptr);
    ModelTest::TearDown();
  }
  static std::vector<Point3d> points(Obj3D* chain) {
    std::vector<Point3d> out;
    for (PointNode* n = ChainOf(chain)->head; n; n = n->next) out.push_back(n->point);
    return out;
  }
  // Copies the entity pointers in list order; a null list gives an empty vector. The tests take
  // what they need through these pointers before they free the list.
  static std::vector<Obj3D*> entities(EntListNode* list) {
    std::vector<Obj3D*> out;
    for (EntListNode* n = list; n; n = n->next) out.push_back(n->entity);
    return out;
  }
  static Obj3D* line(Point3d a, Point3d b, int k = 1) { return make_spline(straight_points(a, b, k)); }
  // Moves a sheet sideways by adding dx to each of its n * m control points, which leaves shape
  // and parameter range as they were. It works only on a sheet stored as a Bezier grid.
  static void shift_x(Obj3D* sheet, double dx) {
    BezierGridPart& g = SurfaceOf(sheet)->h.bezier;
    for (int i = 0; i < g.n * g.m; ++i) g.points[i].x += dx;
  }
};

// The height stays between -2 and 2, so the curves traced over it at z 4 and 6 never meet it.
double bump(double x, double y) { return 2 * std::sin(x / 7) * std::cos(y / 9); }

TEST_F(CurveProjection, LineAbovePlaneGivesOnePieceAPointPerStep) {
  Obj3D* sheet = make_flat_sheet(2, 2, 20, 20);
  Obj3D* curve = line({2, 5, 3}, {18, 5, 3});
  Obj3D* chain = ProjectCurveOnSurface(sheet, curve, kProjectPlain);
  ASSERT_NE(chain, nullptr);
  const std::vector<Point3d> p = points(chain);
  // Eleven points are ten equal steps of 1.6 along the 16 units from x 2 to 18.
  ASSERT_EQ(p.size(), 11u);
  for (size_t i = 0; i < p.size(); ++i) {
    EXPECT_NEAR(p[i].x, 2 + 1.6 * i, 1e-6);
    EXPECT_NEAR(p[i].y, 5, 1e-6);
    EXPECT_NEAR(p[i].z, 0, 1e-9);
  }
  // The continue option takes up the state left by the call before. That trace had already reached
  // the curve's end, so nothing is left and the result is null.
  projection_state().restart_t += 0.0001;
  EXPECT_EQ(ProjectCurveOnSurface(sheet, curve, kProjectPlain | kProjectContinue), nullptr);
  EXPECT_DOUBLE_EQ(global_tolerance(), 0.05);
}

TEST_F(CurveProjection, ViewProjectionAgreesWithOpenCascade) {
  // The engine converges to the tolerance: a fine one for the comparison.
  set_global_tolerance(1e-6);
  Obj3D* sheet = make_bezier_sheet(3, 2, 30, 20, bump);
  Obj3D* curve = make_spline({{2, 3, 6}, {10, 18, 6}, {20, 1, 6}, {28, 17, 6}});
  Obj3D* chain = ProjectCurveOnSurface(sheet, curve, kProjectPlain);
  ASSERT_NE(chain, nullptr);
  const Handle(Geom_BSplineSurface) ref = occt_surface(SurfaceOf(sheet));
  const std::vector<Point3d> p = points(chain);
  EXPECT_GT(p.size(), 10u);
  // A vertical line through each traced point must meet the reference surface at the same height.
  // This alone would accept points anywhere on the surface; the check of the last point against
  // the curve's end (28, 17) ties the trace to the curve.
  for (const Point3d& s : p) {
    Handle(Geom_Line) down = new Geom_Line(gp_Pnt(s.x, s.y, 10), gp_Dir(0, 0, -1));
    GeomAPI_IntCS hit(down, ref);
    ASSERT_TRUE(hit.IsDone());
    ASSERT_GE(hit.NbPoints(), 1);
    EXPECT_NEAR(hit.Point(1).Z(), s.z, 1e-6);
  }
  // The points lie under the curve.
  const Point3d last = p.back();
  EXPECT_NEAR(last.x, 28, 1e-6);
  EXPECT_NEAR(last.y, 17, 1e-6);
}

TEST_F(CurveProjection, ClosedCurveClosesExactly) {
  Obj3D* sheet = make_bezier_sheet(3, 2, 30, 20, bump);
  std::vector<Point3d> ring;
  const Point3d corners[] = {{5, 5, 4}, {25, 5, 4}, {25, 15, 4}, {5, 15, 4}, {5, 5, 4}};
  for (int i = 0; i < 4; ++i) {
    const std::vector<Point3d> side = straight_points(corners[i], corners[i + 1], 1);
    // Each side after the first drops its first point, which repeats the corner ending the side
    // before; a doubled corner would upset the grouping of control points into cubic spans.
    ring.insert(ring.end(), side.begin() + (i ? 1 : 0), side.end());
  }
  Obj3D* chain = ProjectCurveOnSurface(sheet, make_spline(ring), kProjectPlain);
  ASSERT_NE(chain, nullptr);
  const std::vector<Point3d> p = points(chain);
  ASSERT_GT(p.size(), 4u);
  // Compared with EXPECT_EQ on purpose: the last point must be the first one to the bit, not
  // merely within tolerance.
  EXPECT_EQ(p.front().x, p.back().x);
  EXPECT_EQ(p.front().y, p.back().y);
  EXPECT_EQ(p.front().z, p.back().z);
}

TEST_F(CurveProjection, LeavingTheRectangleEndsOnItsEdge) {
  Obj3D* sheet = make_flat_sheet(2, 2, 20, 20);
  // Out across x = 20 and back.
  Obj3D* curve = make_spline({{5, 5, 3},
                              {12, 5, 3},
                              {19, 5, 3},
                              {26, 5, 3},
                              {26, 8, 3},
                              {26, 12, 3},
                              {26, 15, 3},
                              {19, 15, 3},
                              {12, 15, 3},
                              {5, 15, 3}});
  EntListNode* list = ProjectEntity(sheet, curve, kProjectPlain);
  const std::vector<Obj3D*> pieces = entities(list);
  ASSERT_EQ(pieces.size(), 2u);
  // The list holds the later piece first, so the stretch from the curve's start is pieces[1].
  const std::vector<Point3d> first = points(pieces[1]), second = points(pieces[0]);
  EXPECT_NEAR(first.front().x, 5, 1e-6);
  EXPECT_NEAR(first.back().x, 20, 1e-3);
  EXPECT_NEAR(second.front().x, 20, 1e-3);
  EXPECT_NEAR(second.back().x, 5, 1e-6);
  EntList_Free(&list);
}

TEST_F(CurveProjection, HoleSplitsTheImageAtItsLoop) {
  Obj3D* sheet = make_flat_sheet(2, 2, 20, 20);
  // The sheet is 20 long over a parameter range of 2, so one unit of u or v is 10 in space. The
  // first loop outlines the whole sheet, the second cuts the hole.
  add_loop(sheet, uv_square(0, 2, true));
  add_loop(sheet, uv_square(0.8, 1.2, false));  // x, y in [8, 12]
  set_global_tolerance(0.01);
  Obj3D* curve = line({2, 10, 3}, {18, 10, 3});
  EntListNode* list = ProjectEntity(sheet, curve, kProjectPlain);
  const std::vector<Obj3D*> pieces = entities(list);
  ASSERT_EQ(pieces.size(), 2u);
  const std::vector<Point3d> first = points(pieces[1]), second = points(pieces[0]);
  // Within 0.001 of the curve parameter (16 units long) of the loop.
  EXPECT_NEAR(first.back().x, 8, 0.016 + 1e-6);
  // The bound is one-sided: the piece may stop a little short of the hole but must not run into
  // it.
  EXPECT_LE(first.back().x, 8 + 1e-9);
  EXPECT_NEAR(second.front().x, 12, 0.02);
  EXPECT_DOUBLE_EQ(global_tolerance(), 0.01);
  EntList_Free(&list);
}

TEST_F(CurveProjection, CurveOffTheSurfaceLeavesNothing) {
  Obj3D* sheet = make_flat_sheet(2, 2, 20, 20);
  Obj3D* curve = line({30, 5, 3}, {40, 5, 3});
  // A failed projection must also leave no half-made entity behind in the pending list, hence the
  // size taken before and after.
  const int before = list_size(pending_list());
  EXPECT_EQ(ProjectEntity(sheet, curve, kProjectPlain), nullptr);
  EXPECT_EQ(list_size(pending_list()), before);
}

TEST_F(CurveProjection, EscStopsTheTraceAndKeepsTheTolerance) {
  Obj3D* sheet = make_flat_sheet(2, 2, 20, 20);
  // A value other than the fixture's 0.05 shows that the caller's own tolerance survives the
  // abort, not some fixed default.
  set_global_tolerance(0.02);
  set_esc_probe([] { return 1; });
  EXPECT_EQ(ProjectCurveOnSurface(sheet, line({2, 5, 3}, {18, 5, 3}), kProjectPlain), nullptr);
  EXPECT_DOUBLE_EQ(global_tolerance(), 0.02);
}

TEST_F(CurveProjection, ShellFacesGiveOneJoinedChainOrTwoSurfaceCurves) {
  Obj3D* a = make_flat_sheet(1, 1, 10, 10);
  Obj3D* b = make_flat_sheet(1, 1, 10, 10);
  shift_x(b, 10);
  Obj3D* shell = make_shell({a, b});
  Obj3D* curve = line({2, 5, 3}, {18, 5, 3}, 2);

  EntListNode* joined = ProjectEntity(shell, curve, kProjectPlain);
  std::vector<Obj3D*> pieces = entities(joined);
  ASSERT_EQ(pieces.size(), 1u);
  std::vector<Point3d> p = points(pieces[0]);
  // Joining may leave the chain running either way, so only the smaller and larger end are
  // compared.
  EXPECT_NEAR(std::min(p.front().x, p.back().x), 2, 1e-6);
  EXPECT_NEAR(std::max(p.front().x, p.back().x), 18, 1e-6);
  EntList_Free(&joined);

  EntListNode* on_faces = ProjectEntity(shell, curve, kProjectPlain | kProjectUV);
  pieces = entities(on_faces);
  ASSERT_EQ(pieces.size(), 2u);
  for (Obj3D* piece : pieces) {
    EXPECT_TRUE(piece->type & kTypeOnSurface);
    EXPECT_TRUE(ChainOf(piece)->carrier == a || ChainOf(piece)->carrier == b);
    for (const Point3d& q : points(piece)) {
      // With kProjectUV the points hold u and v instead of lengths, so x runs over the face's
      // range 0 to 1, not 0 to 10.
      EXPECT_GE(q.x, -1e-9);
      EXPECT_LE(q.x, 1 + 1e-9);
      EXPECT_EQ(q.z, 0);
    }
  }
  // Together with the carrier check in the loop, this proves that each face carries exactly one
  // piece.
  EXPECT_NE(ChainOf(pieces[0])->carrier, ChainOf(pieces[1])->carrier);
  EXPECT_EQ(projection_state().option_word, 2);
  EntList_Free(&on_faces);
}

TEST_F(CurveProjection, ShellFacesApartGiveTwoPieces) {
  Obj3D* a = make_flat_sheet(1, 1, 10, 10);
  Obj3D* b = make_flat_sheet(1, 1, 10, 10);
  // The second face now covers x 11 to 21, leaving a gap of 1 after the first. That is far wider
  // than the tolerance of 0.05, so the two images must stay separate.
  shift_x(b, 11);
  Obj3D* shell = make_shell({a, b});
  EntListNode* list = ProjectEntity(shell, line({2, 5, 3}, {19, 5, 3}, 2), kProjectPlain);
  EXPECT_EQ(entities(list).size(), 2u);
  EntList_Free(&list);
}

// The result is 1 for a crossing within both segments, 0 for parallels and 2 when only the
// extended lines meet: in the last case AB ends at x 1 but the point (3, 0) is still returned. The
// first case has its segments at z 5 and z 0 and still touches, so z plays no part.
TEST(PlaneCrossings, SegmentsTouchingParallelAndApart) {
  struct Case {
    Point3d a, b, c, d;
    int result;
    Point3d x;
  } cases[] = {
      {{0, 0, 5}, {2, 0, 5}, {2, 0, 0}, {2, 3, 0}, 1, {2, 0, 0}},  // touching at an end
      {{0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, 1, {1, 1, 0}},  // crossing
      {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, 0, {0, 0, 0}},  // parallel
      {{0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0}, 2, {3, 0, 0}}, // the lines cross beyond AB
  };
  for (const Case& k : cases) {
    // Starting from 9 shows that all three values are written, even for parallels, where zeros are
    // expected.
    double x[3] = {9, 9, 9};
    EXPECT_EQ(IntersectSegments2D(&k.a.x, &k.b.x, &k.c.x, &k.d.x, x), k.result);
    EXPECT_DOUBLE_EQ(x[0], k.x.x);
    EXPECT_DOUBLE_EQ(x[1], k.x.y);
    EXPECT_EQ(x[2], 0);
  }
}

TEST(PlaneCrossings, PolylinesStoreEveryCrossingTheyCount) {
  std::vector<Point3d> zigzag, axis = {{-1, 0, 0}, {200, 0, 0}};
  // The y value flips between -1 and 1, so each of the 150 segments cuts the axis at its middle:
  // the first at 0.5, the last at 149.5.
  for (int i = 0; i <= 150; ++i) zigzag.push_back({double(i), i % 2 ? 1.0 : -1.0, 0});
  std::vector<Point3d> out;
  const int n = zor::modelling::IntersectPolylines2D(zigzag.data(), int(zigzag.size()), axis.data(), 2, &out);
  EXPECT_EQ(n, 150);
  EXPECT_EQ(out.size(), 150u);
  EXPECT_NEAR(out[149].x, 149.5, 1e-12);
  // A single point makes no segment, so there is nothing to cross.
  EXPECT_EQ(zor::modelling::IntersectPolylines2D(zigzag.data(), 1, axis.data(), 2, &out), 0);
}

// A line over a hemisphere across its seam and its pole ends in a few
// pieces, for the surface itself, its parameters and the reference points
// (tips) of a ball of D 6, whose trace ends on the sphere's edge: each
// point on the sphere, or the ball's centre 3 above the tip not inside the
// sphere grown by 3. The ball's pieces run along the line and never turn
// back (the edge where the tips leave the sphere can be solved on the line
// before tips already taken).
TEST_F(CurveProjection, LineOverHemisphereAcrossSeamAndPoleEnds) {
  struct Case {
    int option;
    double ball_diameter;
    double y = 0, z = 30;
  };
  // Static so that the lambda given as the Esc probe can count without a capture.
  static int probes;
  set_global_tolerance(0.01);
  // Simulates Esc after 200000 polls, so a trace that never ends fails the test instead of hanging
  // it.
  set_esc_probe([] { return ++probes > 200000 ? 1 : 0; });
  for (const Case c : {Case{kProjectPlain, 0}, Case{kProjectUV | kProjectPlain, 0}, Case{0, 6}, Case{0, 6, -10, -1},
                       Case{0, 6, 10, -1}, Case{0, 6, 0, -1}}) {
    SCOPED_TRACE(testing::Message() << c.option << " y " << c.y << " z " << c.z);
    probes = 0;
    // SetUp runs once for the whole test, so each case has to clear the state left by the one
    // before.
    projection_state() = ProjectionState{};
    set_projection_cutter_source(c.ball_diameter > 0 ? +[] {
      ProjectionCutter out;
      out.offset = CutterOffset{3, 6, 0};
      return out;
    } : +[] { return ProjectionCutter{}; });
    Obj3D* dome = intersection_test::make_surface(intersection_test::hemisphere(20));
    EntListNode* list = ProjectEntity(dome, line({-30, c.y, c.z}, {30, c.y, c.z}), c.option);
    EXPECT_LT(probes, 200000) << "the trace did not end";
    const std::vector<Obj3D*> pieces = entities(list);
    EXPECT_GE(pieces.size(), 1u);
    EXPECT_LE(pieces.size(), 4u);
    for (Obj3D* piece : pieces) {
      // Starts again for each piece, because the order of the pieces in the list need not follow
      // the line.
      double x = -1e9;
      for (const Point3d& p : points(piece)) {
        // These points are parameters, so distances in space mean nothing; this case checks only
        // that the trace ends in one to four pieces.
        if (c.option & kProjectUV) continue;
        if (c.ball_diameter == 0) {
          EXPECT_NEAR(std::hypot(p.x, p.y, p.z), 20, 0.05);
          continue;
        }
        // The centre lies 3 above the tip: at the pole the tip (0, 0, 20) puts it at 23, which is
        // 20 + 3. Only sinking into the sphere fails, by more than 0.05.
        EXPECT_GE(std::hypot(p.x, p.y, p.z + 3), 23 - 0.05);
        EXPECT_GE(p.x, x - 0.01) << "the trace turned back";
        // Keeps the furthest x so far rather than the last one, so that many small steps back,
        // each within 0.01, cannot add up unnoticed.
        x = std::max(x, p.x);
      }
    }
    EntList_Free(&list);
  }
  // The fixture's own TearDown removes the Esc probe but not this source. The loop uses only
  // EXPECT checks, which do not return early, so a failed check cannot skip this line.
  set_projection_cutter_source(nullptr);
}

}  // namespace
}  // namespace zor::model::test
