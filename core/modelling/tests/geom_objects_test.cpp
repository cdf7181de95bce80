/*
 * Checks the geometry objects from points and matrices up to curves and swept surfaces, and their
 * exchange with model entities. Curves convert into one another through Assign; a profile and a
 * path go into a CurveNetSurf, which a PatchNetSurf then turns into a grid of Bezier poles.
 * PointNetToEntity and EntityToCurveObj lead into the model and back. Expected values are worked
 * out by hand from small pole sets. Tests that touch entities run on the GeomObjEntities fixture,
 * while the corner rounding test sets the global tolerance and puts it back itself.
 */
#include <cmath>
#include <numbers>

#include "base/shell_state.h"
#include "model/undo.h"
#include "../../model/tests/model_fixture.h"
#include "modelling/geomobj/entity_bridge.h"
#include "modelling/geomobj/surface_objects.h"

namespace zor::geomobj {
namespace {

using model::test::ModelTest;
constexpr double kPi = std::numbers::pi;

void expect_near(const PointObj& p, double x, double y, double z, double tol = 1e-12) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
  EXPECT_NEAR(p.z, z, tol);
}

template <class C>
C curve(std::vector<PointObj> pts) {
  // C must be named at the call, as the arguments cannot give it. The points come in by value, so
  // a vector passed by name stays usable in the test.
  C c;
  c.SetPoints(std::move(pts));
  return c;
}

// The limit itself is still a valid divisor, and the magnitude counts, not the sign: dividing by
// -0.5 must give -2, -4, -6.
TEST(PointObj, DivisionRefusesOnlyDivisorsBelowTheTolerance) {
  const PointObj p(1, 2, 3);
  EXPECT_THROW(p / 1e-8, DividingByZero);
  EXPECT_NO_THROW(p / kEps);
  expect_near(p / -0.5, -2, -4, -6);
}

TEST(Matrix4Obj, RotationsTakeRowVectors) {
  struct Case {
    PointObj p;
    void (Matrix4Obj::*rot)(double);
    double x, y, z;
  } cases[] = {
      {{0, 1, 0}, &Matrix4Obj::RotX, 0, 0, 1},
      {{1, 0, 0}, &Matrix4Obj::RotX, 1, 0, 0},
      {{1, 0, 0}, &Matrix4Obj::RotY, 0, 0, -1},
      {{1, 0, 0}, &Matrix4Obj::RotZ, 0, 1, 0},
  };
  for (const Case& c : cases) {
    // A fresh matrix for each case keeps the rotations from building on one another.
    Matrix4Obj m;
    (m.*c.rot)(kPi / 2);
    expect_near(c.p.Transform(m), c.x, c.y, c.z, 1e-15);
  }
  Matrix4Obj t;
  t.Translation({10, 20, 30});
  expect_near(PointObj(1, 2, 3).Transform(t), 11, 22, 33);
  Matrix4Obj a, b;
  a.RotZ(0.7);
  b.RotZ(-0.7);
  const Matrix4Obj id = a.Product(b);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(id.m[i][j], i == j ? 1 : 0, 1e-15);
}

// The sign follows the cross product's component along the plane's normal. X to Z is negative
// because x cross z is -y, while Y to Z is positive because y cross z is +x.
TEST(PointObj, PlaneAnglesAreSignedByTheNormalComponent) {
  EXPECT_NEAR(PointObj(1, 0, 0).SignedAngleXY({0, 1, 0}), kPi / 2, 1e-15);
  EXPECT_NEAR(PointObj(0, 1, 0).SignedAngleXY({1, 0, 0}), -kPi / 2, 1e-15);
  EXPECT_NEAR(PointObj(1, 0, 0).SignedAngleXZ({0, 0, 1}), -kPi / 2, 1e-15);
  EXPECT_NEAR(PointObj(0, 0, 1).SignedAngleXZ({1, 0, 0}), kPi / 2, 1e-15);
  EXPECT_NEAR(PointObj(0, 1, 0).SignedAngleYZ({0, 0, 1}), kPi / 2, 1e-15);
  // (0, 0, 1) has no length left in the XY plane, so there is no angle to measure.
  EXPECT_THROW(PointObj(0, 0, 1).SignedAngleXY({1, 0, 0}), DividingByZero);
}

// A Bezier curve has one parameter unit per span of three poles: 7 poles give (7 - 1) / 3 = 2. A
// polyline has one per segment, so 5 points give 4.
TEST(CurveObj, ParameterRangesByKind) {
  std::vector<PointObj> seven(7), five(5);
  EXPECT_EQ(curve<BezierCurveObj>(seven).ParamMax(), 2.0);
  EXPECT_EQ(curve<PolylineObj>(five).ParamMax(), 4.0);
  EXPECT_EQ(curve<LineObj>({{0, 0, 0}, {5, 5, 5}}).ParamMax(), 1.0);
}

TEST(CurveObj, AssignmentConvertsAndRefusesEmptySources) {
  BezierCurveObj b;
  PolylineObj empty;
  EXPECT_THROW(b.Assign(empty), UsingOfEmptyData);
  EXPECT_TRUE(b.IsEmpty());
  b.Assign(curve<LineObjUI>({{0, 0, 0}, {3, 0, 0}}));
  ASSERT_EQ(b.Count(), 4);
  // A line becomes one span with its inner poles at the thirds, hence x = 1 on a line of length 3.
  expect_near(b.Points()[1], 1, 0, 0);
  LineObj chord;
  chord.Assign(curve<BezierCurveObj>({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}));
  expect_near(chord.Points()[1], 3, 0, 0);
  // A clone keeps its class and owns its points.
  auto source = std::make_unique<LineObjUI>(curve<LineObjUI>({{0, 0, 0}, {1, 2, 3}}));
  auto clone = source->Clone();
  // The source goes before the clone is read, so a clone that shared its points would show up
  // here.
  source.reset();
  EXPECT_NE(dynamic_cast<LineObjUI*>(clone.get()), nullptr);
  expect_near(clone->Point(1, false), 1, 2, 3);
  EXPECT_THROW(LineObj().Show(1), Error);
  EXPECT_THROW(BezierCurveObj().Pick(1), Error);
}

TEST(CurveObj, BezierJointsAndRangeEnds) {
  const auto b = curve<BezierCurveObj>({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 2, 0}, {3, 4, 0}, {3, 6, 0}});
  expect_near(b.Deriv1(1, false), 0, 6, 0);  // start of span 1
  expect_near(b.Deriv1(1, true), 3, 0, 0);   // end of span 0
  expect_near(b.Deriv1(2, false), 0, 6, 0);  // the end: always the last span
  // Parameters outside the range are held to the nearest end instead of extrapolating.
  expect_near(b.Point(-1, false), 0, 0, 0);
  expect_near(b.Point(9, false), 3, 6, 0);
  const auto poly = curve<PolylineObj>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  expect_near(poly.Deriv1(1, false), 0, 1, 0);
  expect_near(poly.Point(5, false), 1, 1, 0);
}

TEST(CurveObj, RefineSplitsEverySpanOnTheSameCurve) {
  const auto b = curve<BezierCurveObjUI>({{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}});
  const auto r = b.Refine(4);
  // One span cut in four shares its joints: 3 * 4 + 1 = 13 poles.
  ASSERT_EQ(r->Count(), 13);
  EXPECT_NE(dynamic_cast<BezierCurveObjUI*>(r.get()), nullptr);
  for (double t = 0; t <= 1; t += 0.05) {
    // Each new span is again one unit long, so t on the original is 4 * t on the refined curve.
    const PointObj d = r->Point(4 * t, false) - b.Point(t, false);
    EXPECT_LT(d.Length(), 1e-12);
  }
}

TEST(CurveObj, PolylineCornersAreRoundedWithinTheTolerance) {
  double saved = 0;
  ZorGetTolerance(&saved);
  ZorSetTolerance(0.05);
  BezierCurveObj b;
  b.Assign(curve<PolylineObj>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
  // The tolerance is global, so it is restored before the checks, where a failed ASSERT would
  // leave the test.
  ZorSetTolerance(saved);
  const double want[10][2] = {{0, 0},     {0.95 / 3, 0}, {1.9 / 3, 0}, {0.95, 0}, {0.95 + 0.05 / 1.5, 0},
                              {1, 0.05 / 3}, {1, 0.05},   {1, 0.05 + 0.95 / 3}, {1, 0.05 + 1.9 / 3}, {1, 1}};
  // Three spans: a straight run, the rounded corner, a straight run. The corner span starts and
  // ends 0.05 from the vertex, and its inner poles lie two thirds of the way to it, as at x = 0.95
  // + 0.05 / 1.5.
  ASSERT_EQ(b.Count(), 10);
  for (int k = 0; k < 10; ++k) expect_near(b.Points()[k], want[k][0], want[k][1], 0, 1e-12);
  // A straight run keeps no inner vertex.
  b.Assign(curve<PolylineObj>({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
  EXPECT_EQ(b.Count(), 4);
}

TEST(CurveObj, TessellationOfAStraightSpanKeepsItsEnds) {
  PolylineObj p;
  p.Assign(curve<BezierCurveObj>({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
  // Collinear poles need no inner points, so only the two ends remain.
  ASSERT_EQ(p.Count(), 2);
  expect_near(p.Points()[1], 3, 0, 0);
}

class GeomObjEntities : public ModelTest {};

// The 28 points serve both nets. Ranges count whole spans: 7 poles give 2, and 5 give (5 - 1) / 3
// rounded down to 1, though the entity still records 5 by 5.
TEST_F(GeomObjEntities, PointNetToEntityByType) {
  std::vector<PointObj> pts(28);
  for (int k = 0; k < 28; ++k) pts[k] = {double(k / 7), double(k % 7), 0};
  struct Case {
    int n1, n2;
    double u_end, v_end;
  } cases[] = {{4, 7, 1.0, 2.0}, {5, 5, 1.0, 1.0}};
  for (const Case& c : cases) {
    Obj3D* e = PointNetToEntity(c.n1, pts.data(), kTypeSurface, c.n2);
    const SurfaceData* s = SurfaceOf(e);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, kSurfBezierGrid);
    EXPECT_EQ(s->u_range, c.u_end);
    EXPECT_EQ(s->v_range, c.v_end);
    EXPECT_EQ(s->h.bezier.n, c.n1);
    EXPECT_EQ(s->h.bezier.m, c.n2);
  }
  EXPECT_THROW(PointNetToEntity(4, pts.data(), kTypePoint, 0), Error);
  EXPECT_THROW(PointNetToEntity(4, pts.data(), kTypeChain, 0), Error);
  Obj3D* c = PointNetToEntity(4, pts.data(), kTypeSpline, 0);
  EXPECT_EQ(c->type, 2u);
  EXPECT_EQ(CurveOf(c)->count, 4);
}

TEST_F(GeomObjEntities, EntitiesBecomeCurveObjectsOfTheirKind) {
  const PointObj five[5] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, {4, 0, 0}};
  auto poly = EntityToCurveObj(PointNetToEntity(5, five, kTypePolyline, 0));
  EXPECT_NE(dynamic_cast<PolylineObjUI*>(poly.get()), nullptr);
  EXPECT_EQ(poly->Count(), 5);
  auto line = EntityToCurveObj(PointNetToEntity(2, five, kTypeLine, 0));
  EXPECT_NE(dynamic_cast<LineObjUI*>(line.get()), nullptr);
  expect_near(line->Points()[1], 1, 0, 0);
  Obj3D* chain = Obj3D_CreateChain();
  Obj3D_ChainAddPoint(chain, 0, 0, 0);
  EXPECT_THROW(EntityToCurveObj(chain), Error);
}

// ---- The curve-net sweep ----

std::unique_ptr<CurveObj> bezier(std::vector<PointObj> pts) {
  // The caller holds the curve, because SetData is handed bare pointers from get().
  auto c = std::make_unique<BezierCurveObj>();
  c->SetPoints(std::move(pts));
  return c;
}

// The profile lies in the plane x = 0, so on a path along +x the x of a swept point is just the
// distance travelled.
const std::vector<PointObj> kProfile = {{0, 0, 0}, {0, 1, 1}, {0, 2, -1}, {0, 3, 0}};

TEST(CurveNetSweep, OneProfileSpanAndTwoPathSpansGiveFourByTwentyFive) {
  CurveNetSurf net;
  auto path = bezier({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}});
  auto prof = bezier(kProfile);
  net.SetData({prof.get()}, {path.get()});
  PatchNetSurf patches;
  EXPECT_THROW(patches.Assign(CurveNetSurf()), UsingOfEmptyData);
  patches.Assign(net);
  ASSERT_EQ(patches.UCount(), 4);
  // 25 columns are 3 * 8 + 1 poles, four patches for each path span. The path is 6 long over 24
  // steps, which gives the 0.25 per column below.
  ASSERT_EQ(patches.VCount(), 25);
  // A straight path along +x moves the profile without turning it: the
  // net is the profile translated, exactly.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 25; ++j) {
      // Poles are stored profile row by profile row, 25 to a row.
      const PointObj& p = patches.Points()[i * 25 + j];
      expect_near(p, kProfile[i].x + j * 0.25, kProfile[i].y, kProfile[i].z, 1e-12);
    }
}

TEST(CurveNetSweep, AQuarterTurnOfThePathTurnsTheProfile) {
  // A quarter circle of radius 10 about (0, 10, 0) from the origin.
  const double k = 10 * 0.5522847498;
  auto path = bezier({{0, 0, 0}, {k, 0, 0}, {10, 10 - k, 0}, {10, 10, 0}});
  auto prof = bezier({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}});
  CurveNetSurf net;
  net.SetData({prof.get()}, {path.get()});
  // A profile along z is parallel to the turning axis, so its derivative, 3 * (0, 0, 1), comes
  // through unchanged.
  const PointObj du_end = net.DerivU(0, 1, false, false);
  expect_near(du_end, 0, 0, 3, 1e-9);
  auto side = bezier({{0, -1, 0}, {0, -2, 0}, {0, -3, 0}, {0, -4, 0}});
  net.SetData({side.get()}, {path.get()});
  // The profile's direction (0, -1, 0) has turned to (1, 0, 0).
  expect_near(net.DerivU(0, 1, false, false), 3, 0, 0, 1e-9);
  // The path's end (10, 10, 0) plus the profile's first point (0, -1, 0), turned to (1, 0, 0).
  expect_near(net.Point(0, 1, false, false), 11, 10, 0, 1e-9);
}

// SetData itself refuses both paths: the first two poles of one coincide, and the other starts
// along z, which has no direction in the XY plane.
TEST(CurveNetSweep, DegenerateStartTangentsThrow) {
  CurveNetSurf net;
  auto prof = bezier(kProfile);
  auto still = bezier({{1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  EXPECT_THROW(net.SetData({prof.get()}, {still.get()}), DividingByZero);
  auto vertical = bezier({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}});
  EXPECT_THROW(net.SetData({prof.get()}, {vertical.get()}), DividingByZero);
}

TEST(CurveNetSweep, WorkViewXZTurnsAboutY) {
  CurveNetSurf net;
  // The view is set before the data because SetData already examines the path's start tangent.
  net.SetWorkView(1);
  auto path = bezier({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  auto prof = bezier({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}});
  net.SetData({prof.get()}, {path.get()});
  expect_near(net.Point(1, 1, false, false), 3, 3, 0, 1e-12);
  EXPECT_TRUE(CurveNetSurf().IsEmpty());
  EXPECT_FALSE(net.IsEmpty());
}

// The start tangent along +x lets SetData pass. Only the end tangent is vertical, so the error
// comes when Assign evaluates the sweep along the path.
TEST(CurveNetSweep, APathTurningVerticalHasNoHeading) {
  CurveNetSurf net;
  auto prof = bezier(kProfile);
  auto rising = bezier({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 1}});
  net.SetData({prof.get()}, {rising.get()});
  PatchNetSurf patches;
  EXPECT_THROW(patches.Assign(net), DividingByZero);
}

class CountingNet : public CurveNetSurfUI {
 public:
  int shown = 0;
  // Counts the calls instead of drawing, which works because ShowGrid goes through this virtual
  // method.
  void ShowPoint(const PointObj&, int) override { ++shown; }
};
class CountingPatches : public PatchNetSurfUI {
 public:
  int shown = 0;
  void ShowPoint(const PointObj& p, int) override {
    EXPECT_EQ(p.Length(), 0);
    ++shown;
  }
};

TEST_F(GeomObjEntities, GridsShowPointsInAddedSteps) {
  CountingNet net;
  auto path = bezier({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  auto prof = bezier(kProfile);
  net.SetData({prof.get()}, {path.get()});
  net.ShowGrid(0.5, 0.5, 3);
  // Steps of 0.5 over a range of 1 stop at 0, 0.5 and 1 in each direction, so 3 * 3 points.
  EXPECT_EQ(net.shown, 9);
  CountingPatches patches;
  std::vector<PointObj> grid(16, PointObj(1, 2, 3));
  patches.SetData(4, 4, grid.data());
  patches.ShowGrid(0.5, 0.5, 3);
  EXPECT_EQ(patches.shown, 9);
  PatchNetSurf plain;
  plain.SetData(4, 4, grid.data());
  EXPECT_THROW(plain.ShowGrid(0.5, 0.5, 3), Error);
}

TEST_F(GeomObjEntities, CurvesOnSurfacesAreTakenInModelSpace) {
  std::vector<PointObj> grid;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) grid.emplace_back(10.0 * i / 3, 100 + 10.0 * j / 3, 0);
  // The surface starts at y = 100 so that model coordinates cannot be mistaken for parameters: (1,
  // 1) must come out as (10, 110, 0).
  Obj3D* surface = PointNetToEntity(4, grid.data(), kTypeSurface, 4);
  const PointObj uv[2] = {{0, 0, 0}, {1, 1, 0}};
  Obj3D* line = PointNetToEntity(2, uv, kTypeLine, 0);
  ASSERT_EQ(Obj3D_AttachToSurface(line, surface), 1);
  const auto c = EntityToCurveObj(line);
  expect_near(c->Points().front(), 0, 100, 0, 1e-9);
  expect_near(c->Points().back(), 10, 110, 0, 1e-9);
}

// Show puts one entity in the model and records one undo step, so a single undo must empty the
// list again.
TEST_F(GeomObjEntities, ShownCurvesCanBeUndone) {
  LineObjUI line = curve<LineObjUI>({{0, 0, 0}, {1, 1, 0}});
  const int before = Undo_Current();
  line.Show(5);
  EXPECT_EQ(Undo_Current(), before + 1);
  EXPECT_EQ(model::test::list_size(model::model_list()), 1);
  EXPECT_EQ(model::model_list().head->colour, 5);
  Undo_Undo();
  EXPECT_EQ(model::test::list_size(model::model_list()), 0);
}

}  // namespace
}  // namespace zor::geomobj
