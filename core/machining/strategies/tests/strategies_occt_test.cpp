// The curve strategies' geometry against OpenCASCADE: the boundary made of
// equal-length spans puts its knot j at the arc length j L / m of the
// flattened curve (GCPnts_AbscissaPoint), and the three-axis ball position
// on a wavy sheet is S + delta N + R (N - ez) with the unit normal of
// GeomLProp_SLProps; the surface-UV emitter's positions and chords against
// GeomAPI_ProjectPointOnSurf on the same patches, and the UV planner's span
// ends against the crossings of Geom2dAPI_InterCurveCurve.
#include <gtest/gtest.h>

#include <GCE2d_MakeSegment.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2dAPI_ProjectPointOnCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "occt_geometry.h"
#include "projection_fixture.h"
#include "strategies/profile_tables.h"
#include "strategies/surface_position.h"
#include "strategies/uv_pass_emitter.h"
#include "strategies/uv_plan.h"
#include "toolpath/path_list.h"

namespace zor::strategies {
namespace {

using model::test::occt_curve;
using model::test::occt_surface;

class StrategiesOcct : public model::test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    model::set_global_tolerance(0.01);
    surface_cutter() = SurfaceCutter{};
  }
};

// Smooth boundaries of one and of two spans (joined without a corner),
// raised off z = 0: the knots of the result lie at equal arc lengths of the
// curve flattened to z = 0, the ends exactly.
TEST_F(StrategiesOcct, BoundaryKnotsAtEqualArcLengths) {
  const std::vector<std::vector<Point3d>> curves = {
      {{0, 0, 2}, {10, 12, 4}, {25, -6, 1}, {40, 5, 3}},
      {{0, 0, 0}, {5, 10, 0}, {15, 10, 5}, {20, 0, 5}, {25, -10, 5}, {35, -10, 0}, {40, 0, 0}}};
  for (const auto& control : curves) {
    SCOPED_TRACE(control.size());
    Obj3D* curve = Obj3D_PolylineFromPoints(reinterpret_cast<const double*>(control.data()),
                                            static_cast<int>(control.size()));
    Obj3D_SetType(curve, kTypeSpline);
    Obj3D* b = ReparamBoundaryByLength(curve);
    ASSERT_NE(b, nullptr);
    const CurveRecord* r = CurveOf(b);
    const int m = (r->count - 1) / 3;
    EXPECT_GE(m, 16);
    std::vector<Point3d> flat = control;
    for (Point3d& p : flat) p.z = 0;
    CurveRecord* flat_record = model::test::spline_record(flat);
    GeomAdaptor_Curve reference(occt_curve(flat_record));
    const double L = GCPnts_AbscissaPoint::Length(reference);
    double worst = 0;
    EXPECT_EQ(r->points[0].x, control.front().x);
    EXPECT_EQ(r->points[r->count - 1].x, control.back().x);
    for (int j = 0; j <= m; ++j) {
      const double at = j * L / m;
      GCPnts_AbscissaPoint length(reference, at, reference.FirstParameter());
      ASSERT_TRUE(length.IsDone());
      const gp_Pnt p = reference.Value(length.Parameter());
      const Point3d& k = r->points[3 * j];
      worst = std::max(worst, std::hypot(k.x - p.X(), k.y - p.Y()));
      EXPECT_EQ(k.z, 0.0);
    }
    // The walk along the spans integrates the speed in second-order steps
    // of the global tolerance's size: its lengths agree to a few tenths of
    // a percent of the whole.
    EXPECT_LE(worst, 0.005 * L);
    Obj3D_Delete(b);
    Obj3D_Delete(curve);
  }
}

// A wavy sheet of 2 x 2 patches over [0, 40]^2; the ball of D 6 with an
// allowance of 0.5 on either side of it.
TEST_F(StrategiesOcct, BallPositionOnTheNormalOfTheSheet) {
  Obj3D* sheet = model::test::make_bezier_sheet(
      2, 2, 40, 40, [](double x, double y) { return 4 * std::sin(x / 9) * std::cos(y / 11) + 0.05 * x; });
  Handle(Geom_BSplineSurface) reference = occt_surface(SurfaceOf(sheet));
  SurfaceCutter& c = surface_cutter();
  c.D = 6;
  c.R = 3;
  c.allowance = 0.5;
  struct Case {
    double u, v;
    int side;
  };
  for (const Case k : {Case{0.3, 0.4, 1}, Case{1.0, 1.0, 1}, Case{1.7, 0.2, 1}, Case{0.9, 1.6, -1},
                       Case{1.95, 1.95, -1}}) {
    SCOPED_TRACE(testing::Message() << k.u << " " << k.v << " " << k.side);
    c.side = k.side;
    MeshPoint pos[2], n, a;
    ASSERT_EQ(SurfaceToolPosition(sheet, k.u, k.v, pos, &n, &a), 1);
    GeomLProp_SLProps props(reference, k.u, k.v, 1, 1e-12);
    ASSERT_TRUE(props.IsNormalDefined());
    const gp_Dir N0 = props.Normal();
    const gp_Pnt S = props.Value();
    const double N[3] = {k.side * N0.X(), k.side * N0.Y(), k.side * N0.Z()};
    EXPECT_NEAR(n.x, N[0], 1e-9);
    EXPECT_NEAR(n.y, N[1], 1e-9);
    EXPECT_NEAR(n.z, N[2], 1e-9);
    EXPECT_NEAR(pos[0].x, S.X() + 3.5 * N[0], 1e-9);
    EXPECT_NEAR(pos[0].y, S.Y() + 3.5 * N[1], 1e-9);
    EXPECT_NEAR(pos[0].z, S.Z() + 3.5 * N[2] - 3, 1e-9);
  }
}

}  // namespace
}  // namespace zor::strategies

namespace zor::strategies {
namespace {

// The surface point nearest to p on the reference and its parameters.
gp_Pnt nearest_on(const Handle(Geom_BSplineSurface) & s, const MeshPoint& p, double* u, double* v) {
  GeomAPI_ProjectPointOnSurf project(gp_Pnt(p.x, p.y, p.z), s);
  EXPECT_GT(project.NbPoints(), 0);
  project.LowerDistanceParameters(*u, *v);
  return project.NearestPoint();
}

class UvEmitterOcct : public StrategiesOcct {
 protected:
  void SetUp() override {
    StrategiesOcct::SetUp();
    sheet_ = model::test::make_bezier_sheet(
        2, 2, 40, 40, [](double x, double y) { return 4 * std::sin(x / 9) * std::cos(y / 11) + 0.05 * x; });
    reference_ = occt_surface(SurfaceOf(sheet_));
    SurfaceCutter& c = surface_cutter();
    c.D = 6, c.R = 3, c.accuracy = 0.01,
    c.orientation_mode = 3;  // the axis on the normal
    uv_emit_options() = UvEmitOptions{};
    auto& s = toolpath::path_writer_settings();
    s.slow_length = 1.0, s.safe_height = 30, s.entry_x = s.entry_y = 0;
    toolpath::free_path_list();
    UVTrackReset();
  }
  void TearDown() override {
    toolpath::free_path_list();
    surface_cutter() = SurfaceCutter{};
    uv_emit_options() = UvEmitOptions{};
    Obj3D_Delete(sheet_);
    StrategiesOcct::TearDown();
  }
  Obj3D* sheet_ = nullptr;
  Handle(Geom_BSplineSurface) reference_;
};

// A segment across the patch seam u = 1: every position is the ball's
// centre R along the normal from the surface, the chord between the
// contact points of neighbours stays within the accuracy of the surface,
// and one contact lies exactly on the seam.
TEST_F(UvEmitterOcct, SegmentChordsWithinTheAccuracy) {
  UVTrackSet(0.3, 0.2);
  UVTrackStep(1.7, 1.1);
  UvSegmentChain chain;
  const int n = EmitUVSegment(sheet_, &chain);
  ASSERT_GT(n, 10);
  ASSERT_EQ(chain.pos.size(), static_cast<size_t>(n));
  std::vector<gp_Pnt> contact;
  bool on_seam = false;
  for (int i = 0; i < n; ++i) {
    // The tip on the axis: the centre lies R above it along the axis.
    const MeshPoint centre{chain.pos[i].x + 3 * chain.axis[i].x, chain.pos[i].y + 3 * chain.axis[i].y,
                           chain.pos[i].z + 3 * chain.axis[i].z};
    double u = 0, v = 0;
    const gp_Pnt S = nearest_on(reference_, centre, &u, &v);
    EXPECT_NEAR(S.Distance(gp_Pnt(centre.x, centre.y, centre.z)), 3.0, 1e-6) << i;
    on_seam = on_seam || std::fabs(u - 1.0) < 1e-9;
    contact.push_back(S);
  }
  EXPECT_TRUE(on_seam);
  double worst = 0;
  for (size_t i = 1; i < contact.size(); ++i) {
    const gp_Pnt mid((contact[i - 1].XYZ() + contact[i].XYZ()) / 2);
    double u = 0, v = 0;
    worst = std::max(worst, nearest_on(reference_, MeshPoint{mid.X(), mid.Y(), mid.Z()}, &u, &v).Distance(mid));
  }
  EXPECT_LE(worst, 0.01);
  EXPECT_GT(worst, 0.0005);  // steps are as long as the accuracy allows
}

// Two passes joined by a kind-2 link with a jump height above the
// accuracy: the tool rises at the end of the first pass, moves over to
// the second and nothing is cut along the link.
TEST_F(UvEmitterOcct, JumpCutsNothingAlongTheLink) {
  uv_emit_options().jump_height = 5.0;
  const double U[] = {0.2, 1.8, 1.8, 0.2}, V[] = {0.2, 0.2, 0.6, 0.6};
  const int K[] = {0, 1, 2, 1};
  auto* u = static_cast<double*>(std::malloc(sizeof U)), *v = static_cast<double*>(std::malloc(sizeof V));
  auto* k = static_cast<int*>(std::malloc(sizeof K));
  std::copy(U, U + 4, u), std::copy(V, V + 4, v), std::copy(K, K + 4, k);
  ASSERT_EQ(EmitSurfacePasses(sheet_, u, v, k, 4, 0), 1);
  // Every position whose ball touches the sheet lies on one of the passes
  // (the slow-length point on a chord within a little of it).
  int touching = 0;
  for (const PathNode* p = toolpath::path_list_head(); p; p = p->next) {
    const MeshPoint centre{p->x + 3 * p->i, p->y + 3 * p->j, p->z + 3 * p->k};
    double pu = 0, pv = 0;
    const gp_Pnt S = nearest_on(reference_, centre, &pu, &pv);
    if (S.Distance(gp_Pnt(centre.x, centre.y, centre.z)) > 3.0 + 1e-6) continue;
    ++touching;
    EXPECT_TRUE(std::fabs(pv - 0.2) < 1e-3 || std::fabs(pv - 0.6) < 1e-3) << pu << " " << pv;
  }
  EXPECT_GT(touching, 20);
}

// The planner's span ends where OpenCASCADE puts the crossings of the
// passes with the region's contours: a square with a round island, passes
// at 0.3 rad; each end within 2 EPS of a crossing of the line through it
// along the passes with the contour edges (an end on the square is
// clamped EPS into it).
TEST(UvPlanOcct, SpanEndsAtTheCrossingsOfTheContours) {
  using namespace uvplan;
  const double a = 0.3, cs = std::cos(a), sn = std::sin(a);
  auto polyline = [](const std::vector<gp_Pnt2d>& p, UVCurve* next) {
    auto* c = new UVCurve{static_cast<int>(p.size()), new double[p.size()], new double[p.size()], next};
    for (size_t i = 0; i < p.size(); ++i) c->u[i] = p[i].X(), c->v[i] = p[i].Y();
    return c;
  };
  const std::vector<gp_Pnt2d> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  const std::vector<gp_Pnt2d> island = [] {
    std::vector<gp_Pnt2d> p;
    for (int i = 0; i <= 24; ++i) {
      const double t = -2 * M_PI * (i % 24) / 24;  // clockwise
      p.emplace_back(0.5 + 0.25 * std::cos(t), 0.45 + 0.2 * std::sin(t));
    }
    return p;
  }();
  UvPlanState& st = uv_plan_state();
  st.step_fn = +[](const SurfaceData*, double, double, double, double, double* out, short n) -> short {
    for (int i = 0; i < n; ++i) out[i] = 0.05;
    return 0;
  };
  st.extension = 0.0;
  double *u = nullptr, *v = nullptr;
  int count = 0;
  ASSERT_EQ(PlanSurfacePasses(nullptr, polyline(square, polyline(island, nullptr)), a, 0.05, &u, &v, &count), 0);
  std::free(u), std::free(v);
  std::vector<Handle(Geom2d_TrimmedCurve)> edges;
  for (const std::vector<gp_Pnt2d>* p : {&square, &island})
    for (size_t i = 1; i < p->size(); ++i) edges.push_back(GCE2d_MakeSegment((*p)[i - 1], (*p)[i]).Value());
  ASSERT_GT(st.spans.size(), 20u);
  double worst = 0;
  int clamped = 0;
  for (const UvSpan& span : st.spans)
    for (const UvSpanEnd& end : span.e) {
      const gp_Pnt2d P(end.u, end.v);
      double nearest = 1e9;
      if (end.u == kEps || end.v == kEps || end.u == 1 - kEps || end.v == 1 - kEps) {
        // Clamped into the box: it lies EPS off the square's side, which
        // along a slanted pass is farther.
        ++clamped;
        for (const auto& e : edges) {
          Geom2dAPI_ProjectPointOnCurve foot(P, e);
          if (foot.NbPoints() > 0) nearest = std::min(nearest, foot.LowerDistance());
        }
      } else {
        const Handle(Geom2d_Line) line = new Geom2d_Line(P, gp_Dir2d(cs, sn));
        for (const auto& e : edges) {
          Geom2dAPI_InterCurveCurve x(line, e, 1e-12);
          for (int i = 1; i <= x.NbPoints(); ++i) nearest = std::min(nearest, x.Point(i).Distance(P));
        }
      }
      worst = std::max(worst, nearest);
    }
  EXPECT_GT(clamped, 0);
  EXPECT_LE(worst, 2 * kEps);
  UvPlanFree();
  st.step_fn = nullptr;
  st.extension = 1.0;
}

// Three-axis: after the end of a group (kind 4) the next group starting
// within 0.05 of where the last one ended goes on without a retract; one
// starting farther off is left by a rapid retract and re-approach.
TEST_F(UvEmitterOcct, ThreeAxisGroupStartCloseByGoesOnWithoutRetract) {
  surface_cutter().orientation_mode = 0;
  const struct {
    double v;  // the second group's v (the first pass runs at v = 0.2)
    bool rapid;
  } cases[] = {{0.2005, false}, {0.6, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    toolpath::free_path_list();
    UVTrackReset();
    const double U[] = {0.2, 1.8, 1.8, 0.2}, V[] = {0.2, 0.2, c.v, c.v};
    const int K[] = {0, 1, 4, 1};
    auto *u = static_cast<double*>(std::malloc(sizeof U)), *v = static_cast<double*>(std::malloc(sizeof V));
    auto* k = static_cast<int*>(std::malloc(sizeof K));
    std::copy(U, U + 4, u), std::copy(V, V + 4, v), std::copy(K, K + 4, k);
    ASSERT_EQ(EmitSurfacePasses(sheet_, u, v, k, 4, 0), 1);
    // The rapid moves between the first cut and the last one.
    std::vector<int> feeds;
    for (const PathNode* p = toolpath::path_list_head(); p; p = p->next) feeds.push_back(p->feed);
    const auto first = std::find(feeds.begin(), feeds.end(), 4);
    const auto last = std::find(feeds.rbegin(), feeds.rend(), 4).base();
    ASSERT_TRUE(first < last);
    EXPECT_EQ(std::count(first, last, 6) > 0, c.rapid);
  }
}

}  // namespace
}  // namespace zor::strategies
